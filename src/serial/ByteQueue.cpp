#include "serial/ByteQueue.h"

#include <climits>
#include <cstring>

namespace pakrun {

void CByteQueue::Append(const char* pData, std::size_t nLength)
{
    if (nLength == 0)
        return;
    // Drop the bytes already taken once they fill half the storage: each byte is moved at
    // most once on average.
    if (m_nHead > 0 && m_nHead >= m_bytes.size() / 2) {
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_nHead));
        m_nHead = 0;
    }
    const auto* pBytes = reinterpret_cast<const unsigned char*>(pData);
    m_bytes.insert(m_bytes.end(), pBytes, pBytes + nLength);
}

std::size_t CByteQueue::Take(unsigned char* pDst, std::size_t nMax)
{
    const std::size_t n = nMax < Size() ? nMax : Size();
    if (n > 0)
        std::memcpy(pDst, m_bytes.data() + m_nHead, n);
    m_nHead += n;
    if (m_nHead == m_bytes.size())
        Clear();
    return n;
}

void CByteQueue::Clear()
{
    m_bytes.clear();
    m_nHead = 0;
}

int CByteQueue::Count() const
{
    return Size() > INT_MAX ? INT_MAX : static_cast<int>(Size());
}

int CByteQueue::Read(unsigned char* pDst, int n)
{
    return n > 0 ? static_cast<int>(Take(pDst, static_cast<std::size_t>(n))) : 0;
}

} // namespace pakrun
