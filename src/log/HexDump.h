#pragma once
// Hex dumps of byte buffers and time stamps of the local clock, as the result log shows them.

#include <cstddef>
#include <ctime>
#include <string>

namespace pakrun {

/// Renders nCount bytes as dump lines of sixteen bytes ("%04X ; hex : chars" and CR LF),
/// each line preceded by pszPrefix (may be null). Replaces what strOut held.
/// The character column shows CP932 pairs whole; a lead byte followed by a byte that cannot
/// be a second byte shows as '.', so no control byte ever reaches the log text.
void HexDump(const unsigned char* pData, int nCount, std::string& strOut, const char* pszPrefix);
/// The same dump appended to what strOut holds.
void AppendHexDump(const unsigned char* pData, int nCount, std::string& strOut, const char* pszPrefix);

/// The same dump written piece by piece, so that a long one can be passed on (to a file, say)
/// without holding all of its text: the pieces together are exactly what HexDump gives.
class CHexDumper {
public:
    /// The buffer must outlive the dumper; pszPrefix is copied.
    CHexDumper(const unsigned char* pData, int nCount, const char* pszPrefix);
    /// Appends the next nLines lines (fewer at the end) to strOut; returns how many.
    std::size_t AppendLines(std::size_t nLines, std::string& strOut);
    std::size_t LineCount() const { return m_nLines; }

private:
    const unsigned char* m_pData;
    int m_nCount;
    std::size_t m_nPrefix = 0;
    std::size_t m_nLines = 0;
    std::size_t m_nNextLine = 0;
    bool m_bPartner = false;  ///< the next line's first byte ends a pair shown on the line before
    std::string m_strLine;    ///< the prefix, then room for one line
};

/// "YYYY<sep>MM<sep>DD hh:mm:ss" for the given broken-down time.
std::string FormatTimeStamp(const std::tm& time, char chSeparator);
/// The same for the local time now.
std::string GetTimeStamp(char chSeparator);

} // namespace pakrun
