#include "run/PacketMatcher.h"

#include <algorithm>

namespace pakrun {

CPacketMatcher::CPacketMatcher(const unsigned char* pPacket, int nLength)
    : m_pPacket(pPacket), m_nLength(std::max(nLength, 0)), m_failure(static_cast<size_t>(m_nLength), 0)
{
    int k = 0;
    for (int i = 1; i < m_nLength; ++i) {
        while (k > 0 && m_pPacket[i] != m_pPacket[k])
            k = m_failure[k - 1];
        if (m_pPacket[i] == m_pPacket[k])
            ++k;
        m_failure[i] = k;
    }
}

int CPacketMatcher::BytesBeforeMatch() const
{
    return std::max(1, m_nLength - m_nMatched);
}

bool CPacketMatcher::Feed(unsigned char b)
{
    // An empty packet is found at the first byte, as the newest zero bytes always match.
    if (m_nLength == 0)
        return true;
    while (m_nMatched > 0 && b != m_pPacket[m_nMatched])
        m_nMatched = m_failure[m_nMatched - 1];
    if (b == m_pPacket[m_nMatched])
        ++m_nMatched;
    return m_nMatched == m_nLength;
}

} // namespace pakrun
