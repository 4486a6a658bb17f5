#pragma once
// Scanning helpers shared by the script parsers: a cursor over one fetched line and the
// number readers. Private to src/script.

#include <optional>
#include <string_view>

namespace pakrun {

/// White space for trimming: space, tab, CR, LF, vertical tab, form feed.
inline bool IsWhiteSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f';
}

inline bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

/// ASCII lower-case letters as upper case, for comparisons without case.
inline char FoldCase(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

/// A read position in a line. The line ends at CR or at the end of the text.
class CLineCursor {
public:
    CLineCursor(std::string_view text, std::size_t nPos = 0)
        : m_text(text), m_nPos(nPos < text.size() ? nPos : text.size()) {}

    bool AtEnd() const { return m_nPos >= m_text.size(); }
    std::size_t Position() const { return m_nPos; }
    bool AtLineEnd() const { return AtEnd() || m_text[m_nPos] == '\r'; }
    bool Is(char ch) const { return !AtEnd() && m_text[m_nPos] == ch; }
    bool AtBlank() const { return Is(' ') || Is('\t'); }
    bool AtDigit() const { return !AtEnd() && IsDigit(m_text[m_nPos]); }
    /// The line end or the start of a trailing comment.
    bool AtLineEndOrComment() const { return AtLineEnd() || Is('#'); }

    void Next() { if (!AtEnd()) ++m_nPos; }
    void SkipBlanks() { while (AtBlank()) ++m_nPos; }
    /// Skips blanks: true when only the line end or a comment is left.
    bool AtLineEndAfterBlanks() { SkipBlanks(); return AtLineEndOrComment(); }
    /// Skips blanks and the closing ']' of a packet number: false when the ']' is missing.
    bool SkipClosingBracket()
    {
        SkipBlanks();
        if (!Is(']'))
            return false;
        Next();
        return true;
    }
    std::size_t Pos() const { return m_nPos; }
    std::string_view Rest() const { return m_text.substr(m_nPos); }

    /// Reads the decimal digits at the cursor and steps over all of them. Empty when there
    /// is no digit or when their value exceeds nMax; nothing wraps.
    std::optional<unsigned long long> ReadDigits(unsigned long long nMax)
    {
        if (!AtDigit())
            return std::nullopt;
        unsigned long long nValue = 0;
        bool bOverflow = false;
        for (; AtDigit(); ++m_nPos) {
            const unsigned d = static_cast<unsigned>(m_text[m_nPos] - '0');
            if (d > nMax || nValue > (nMax - d) / 10)
                bOverflow = true;
            else
                nValue = nValue * 10 + d;
        }
        if (bOverflow)
            return std::nullopt;
        return nValue;
    }

private:
    std::string_view m_text;
    std::size_t m_nPos;
};

/// Reads the number at the start of a packet field as the conversions "%d" or "%x" would:
/// an optional sign, for hexadecimal an optional "0x", then digits; what follows is ignored.
/// Empty when no digit can be read. Values too large for an int come back as a magnitude
/// above 0xFFFFFFFF, never wrapped.
std::optional<long long> ReadFieldNumber(std::string_view field, bool bHex);

/// The piece of text from nPos up to the next chDelim (or the end), and steps nPos past that
/// delimiter. Once the text is used up every further piece is empty.
std::string_view NextField(std::string_view text, char chDelim, std::size_t& nPos);

} // namespace pakrun
