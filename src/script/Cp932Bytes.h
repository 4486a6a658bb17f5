#pragma once
// The byte classes of code page 932 (Shift-JIS with the NEC and IBM extensions), for the
// hex dump's character column and the CP932 text codec alike. CR and LF belong to no pair.

namespace pakrun {

/// A byte that is a character by itself: ASCII and the half-width katakana.
constexpr bool IsCp932SingleByte(unsigned char c)
{
    return c < 0x80 || (c >= 0xA1 && c <= 0xDF);
}

/// A byte that begins a double-byte character.
constexpr bool IsCp932LeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

/// A byte that can be the second byte of a double-byte character.
constexpr bool IsCp932TrailByte(unsigned char c)
{
    return c >= 0x40 && c <= 0xFC && c != 0x7F;
}

} // namespace pakrun
