#pragma once
// What every CP932 byte and byte pair stands for, read once from the codec (ICU's
// Windows-31J, one character at a time as CCp932CharReader reads it) and kept for the life
// of the program, so that long texts are decoded by look-ups instead of converter calls.

#include <array>
#include <cstdint>
#include <vector>

namespace pakrun {

class CCp932CharTable {
public:
    /// What stands for no character reads as this (a caller keeps the bytes or shows it).
    static constexpr char16_t kNone = 0xFFFD;

    /// The table, made at the first call from any thread.
    static const CCp932CharTable& Get();

    /// The character of byte b read on its own (b not a lead byte followed by a trail byte).
    char16_t Single(unsigned char b) const { return m_single[b]; }
    /// The character of lead byte b followed by trail byte t.
    char16_t Pair(unsigned char b, unsigned char t) const { return m_pairs[Index(b, t)]; }
    /// The pair stands for a character that CP932 can write in two ways (NEC and IBM
    /// extensions): bSecond says whether it is the form the encoder does not choose.
    bool IsTwoFormPair(unsigned char b, unsigned char t, bool& bSecond) const
    {
        const std::uint8_t nFlags = m_flags[Index(b, t)];
        bSecond = (nFlags & kSecondForm) != 0;
        return nFlags != 0;
    }

private:
    CCp932CharTable();
    static constexpr std::size_t Index(unsigned char b, unsigned char t) { return std::size_t{b} << 8 | t; }

    static constexpr std::uint8_t kFirstForm = 1;   ///< the encoder's form of a two-form character
    static constexpr std::uint8_t kSecondForm = 2;  ///< the other form

    std::array<char16_t, 256> m_single{};
    std::vector<char16_t> m_pairs;     ///< by Index; kNone where no character
    std::vector<std::uint8_t> m_flags;  ///< by Index
};

} // namespace pakrun
