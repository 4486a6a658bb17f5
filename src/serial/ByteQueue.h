#pragma once
// Received bytes waiting to be read: appended in batches, taken from the front in arrival
// order. Storage grows geometrically and is reused, so no byte costs a reallocation.

#include <cstddef>
#include <vector>

namespace pakrun {

/// The most received bytes a port holds for the run, not yet read: 16 MiB. A port that holds
/// them takes nothing more from the device until the run reads, and the device is held back
/// by what lies before it (TCP's window, a pseudo-terminal's full buffer, the driver's).
inline constexpr std::size_t kMaxInputHeld = std::size_t{16} << 20;

class CByteQueue {
public:
    void Append(const char* pData, std::size_t nLength);
    /// Moves up to nMax bytes from the front into pDst; returns how many.
    std::size_t Take(unsigned char* pDst, std::size_t nMax);
    void Clear();
    std::size_t Size() const { return m_bytes.size() - m_nHead; }

    // The same for a port's InBufferCount and ReadBytes, which count in int.
    /// Size(), at most INT_MAX.
    int Count() const;
    /// Moves up to n bytes (none when n <= 0) into pDst; returns how many.
    int Read(unsigned char* pDst, int n);

private:
    std::vector<unsigned char> m_bytes;
    std::size_t m_nHead = 0;  ///< index of the first byte not yet taken
};

} // namespace pakrun
