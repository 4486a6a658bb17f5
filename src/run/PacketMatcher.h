#pragma once
// Finds the first occurrence of a packet in a byte stream that arrives in pieces.

#include <vector>

namespace pakrun {

/// Knuth-Morris-Pratt automaton over the packet's bytes. It knows how many of the packet's
/// first bytes the stream ends with, so a reader can take exactly as many bytes as cannot
/// yet complete a match and never reads past the first occurrence.
class CPacketMatcher {
public:
    CPacketMatcher(const unsigned char* pPacket, int nLength);

    /// How many more bytes may be taken before a match can complete: at least one.
    int BytesBeforeMatch() const;
    /// Feeds one byte; true when it completes the packet (the matcher is done then).
    bool Feed(unsigned char b);

private:
    const unsigned char* m_pPacket;
    int m_nLength;
    std::vector<int> m_failure;  ///< longest proper border of each prefix of the packet
    int m_nMatched = 0;          ///< length of the packet prefix the stream ends with
};

} // namespace pakrun
