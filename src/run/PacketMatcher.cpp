/*
 * Finds a packet in a byte stream fed one byte at a time. A packet of known bytes only runs a
 * Knuth-Morris-Pratt automaton: the constructor builds the border table and Feed advances
 * m_nMatched along it. A packet with any-bytes is matched by shift-and over per-position bit sets,
 * and once every known byte agrees, its checksums are checked over the newest bytes, which a ring
 * keeps. BytesBeforeMatch tells a reader how many bytes it can take without reading past a
 * possible match.
 */
#include "run/PacketMatcher.h"

#include <algorithm>
#include <cstring>

namespace pakrun {

namespace {

/// Index of the highest set bit of a nonzero word.
int HighestBit(std::uint64_t nWord)
{
#if defined(__GNUC__)
    // Counts leading zeros, which is undefined for zero, hence the nonzero precondition; 0b1000
    // gives 60 zeros, so bit 3.
    return 63 - __builtin_clzll(nWord);
#else
    int n = 0;
    while (nWord >>= 1)
        ++n;
    return n;
#endif
}

} // namespace

CPacketMatcher::CPacketMatcher(const unsigned char* pPacket, int nLength)
    : m_pPacket(pPacket), m_nLength(std::max(nLength, 0)), m_failure(static_cast<size_t>(m_nLength), 0)
{
    // k is the border length carried from the previous prefix; for "ABAB" the table comes out 0,
    // 0, 1, 2.
    int k = 0;
    for (int i = 1; i < m_nLength; ++i) {
        while (k > 0 && m_pPacket[i] != m_pPacket[k])
            k = m_failure[k - 1];
        if (m_pPacket[i] == m_pPacket[k])
            ++k;
        m_failure[i] = k;
    }
}

// Delegating with length 0 skips the border table for any-bytes; m_nLength is set again below.
CPacketMatcher::CPacketMatcher(const PacketDef& packet)
    : CPacketMatcher(packet.pData.get(), packet.HasAnyByte() ? 0 : packet.nLength)
{
    if (!packet.HasAnyByte())
        return;
    m_nLength = packet.nLength;
    m_pChecked = &packet.checkedSums;
    // Rounded up: 65 positions need 2 words.
    m_nWords = (static_cast<std::size_t>(m_nLength) + 63) / 64;
    m_accepts.assign(256 * m_nWords, 0);
    m_state.assign(m_nWords, 0);
    for (int i = 0; i < m_nLength; ++i) {
        const std::uint64_t nBit = std::uint64_t{1} << (i % 64);
        const std::size_t nWord = static_cast<std::size_t>(i / 64);
        for (int b = 0; b < 256; ++b) {
            if (packet.IsAnyByte(i) || m_pPacket[i] == b)
                m_accepts[static_cast<std::size_t>(b) * m_nWords + nWord] |= nBit;
        }
    }
    if (!m_pChecked->empty()) {
        // A power-of-two size lets the index be masked: length 5 gives 8 slots, mask 7.
        std::size_t nRing = 1;
        while (nRing < static_cast<std::size_t>(m_nLength))
            nRing *= 2;
        m_ring.resize(nRing);
        m_nRingMask = nRing - 1;
        m_window.resize(static_cast<std::size_t>(m_nLength));
    }
}

int CPacketMatcher::BytesBeforeMatch() const
{
    if (m_pChecked == nullptr)
        return std::max(1, m_nLength - m_nMatched);
    // The longest packet prefix the stream ends with, short of the whole packet, decides.
    const int nWhole = m_nLength - 1;
    // Bit nWhole, the full match, is left out; for length 10 with bit 3 highest (4 bytes matched),
    // 6 more may be taken.
    for (std::size_t w = m_nWords; w-- > 0;) {
        std::uint64_t nWord = m_state[w];
        if (w == static_cast<std::size_t>(nWhole / 64))
            nWord &= ~(std::uint64_t{1} << (nWhole % 64));
        if (nWord != 0)
            return m_nLength - (static_cast<int>(w) * 64 + HighestBit(nWord) + 1);
    }
    return m_nLength;
}

bool CPacketMatcher::Feed(unsigned char b)
{
    // An empty packet is found at the first byte, as the newest zero bytes always match.
    if (m_nLength == 0)
        return true;
    if (m_pChecked == nullptr) {
        while (m_nMatched > 0 && b != m_pPacket[m_nMatched])
            m_nMatched = m_failure[m_nMatched - 1];
        if (b == m_pPacket[m_nMatched])
            ++m_nMatched;
        return m_nMatched == m_nLength;
    }
    const std::uint64_t* pAccepts = m_accepts.data() + static_cast<std::size_t>(b) * m_nWords;
    std::uint64_t* pState = m_state.data();
    if (m_nWords == 1) {
        // Packets up to 64 bytes, the usual case: one shift and one mask.
        pState[0] = ((pState[0] << 1) | 1) & pAccepts[0];
    } else {
        std::uint64_t nCarry = 1;  // every byte may begin the packet
        for (std::size_t w = 0; w < m_nWords; ++w) {
            const std::uint64_t nOld = pState[w];
            pState[w] = ((nOld << 1) | nCarry) & pAccepts[w];
            // A word's top bit becomes the next word's bit 0.
            nCarry = nOld >> 63;
        }
    }
    if (!m_ring.empty())
        m_ring[m_nFed & m_nRingMask] = b;
    ++m_nFed;
    const int nLast = m_nLength - 1;
    // The last position's bit is set only once the newest m_nLength bytes all agree with the known
    // bytes.
    if ((m_state[static_cast<std::size_t>(nLast / 64)] >> (nLast % 64) & 1) == 0)
        return false;
    return ChecksumsHold();
}

bool CPacketMatcher::ChecksumsHold() const
{
    if (m_ring.empty())
        return true;
    // Only here, where every known byte agrees, are the newest bytes put in order.
    const std::size_t nFirst = m_nFed - static_cast<std::size_t>(m_nLength);
    for (std::size_t i = 0; i < m_window.size(); ++i)
        m_window[i] = m_ring[(nFirst + i) & m_nRingMask];
    const unsigned char* pStart = m_window.data();
    unsigned char sum[4];
    for (const CheckedSum& check : *m_pChecked) {
        ComputeChecksum(check.eKind, pStart, check.a, check.b, sum);
        if (std::memcmp(sum, pStart + check.nPos, static_cast<size_t>(check.nWidth)) != 0)
            return false;
    }
    return true;
}

} // namespace pakrun
