#pragma once
// Finds the first occurrence of a packet in a byte stream that arrives in pieces.

#include "script/Script.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pakrun {

/// Knuth-Morris-Pratt automaton over the packet's bytes. It knows how many of the packet's
/// first bytes the stream ends with, so a reader can take exactly as many bytes as cannot
/// yet complete a match and never reads past the first occurrence.
///
/// A packet with any-bytes ("??" and the checksums over them) is matched by shift-and: a
/// bit per packet position tells whether the stream ends with the packet's first bytes up to
/// it, any-bytes agreeing with every byte. Where the known bytes all agree, the checksums are
/// computed over the newest bytes and compared with the bytes that arrived in their place.
class CPacketMatcher {
public:
    CPacketMatcher(const unsigned char* pPacket, int nLength);
    /// The packet of a definition, any-bytes and checked checksums included; it must outlive
    /// the matcher.
    explicit CPacketMatcher(const PacketDef& packet);

    /// How many more bytes may be taken before a match can complete: at least one.
    int BytesBeforeMatch() const;
    /// Feeds one byte; true when it completes the packet (the matcher is done then).
    bool Feed(unsigned char b);

private:
    /// Any-bytes: the newest m_nLength bytes hold every checked checksum.
    bool ChecksumsHold() const;

    const unsigned char* m_pPacket;
    int m_nLength;
    std::vector<int> m_failure;  ///< longest proper border of each prefix of the packet
    int m_nMatched = 0;          ///< length of the packet prefix the stream ends with

    // A packet with any-bytes: m_pChecked is set.
    const std::vector<CheckedSum>* m_pChecked = nullptr;
    std::size_t m_nWords = 0;              ///< 64-bit words of a position set
    std::vector<std::uint64_t> m_accepts;  ///< per byte value: the positions it may stand at
    std::vector<std::uint64_t> m_state;    ///< the prefixes the stream ends with (bit i: i + 1 bytes)
    std::vector<unsigned char> m_ring;     ///< the newest bytes, when there are checksums
    std::size_t m_nRingMask = 0;           ///< m_ring's size (a power of two) less one
    std::size_t m_nFed = 0;                ///< bytes fed so far
    mutable std::vector<unsigned char> m_window;  ///< the newest m_nLength bytes, in order
};

} // namespace pakrun
