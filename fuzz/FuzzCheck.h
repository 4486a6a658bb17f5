#pragma once
// Shared checks of the fuzz targets: a broken promise aborts, which the fuzzer reports with
// the input that broke it.

#include "log/LogSink.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace pakrun::fuzz {

/// A log kept in a plain string, without the room a run's log starts with (which would
/// cost every fuzz run a large allocation).
class CPlainLogSink : public ILogSink {
public:
    void Restart() override { m_strText.clear(); }
    void Append(const char* pData, std::size_t nSize) override { m_strText.append(pData, nSize); }
    std::string m_strText;
};

inline void Require(bool bHolds)
{
    if (!bHolds)
        std::abort();
}

/// The log's lines: each must end with CR LF, hold no other CR or LF, and no control byte
/// but TAB (nor DEL). Gives the lines without their CR LF.
inline std::vector<std::string> RequireLogLines(const std::string& strText)
{
    std::vector<std::string> lines;
    std::size_t nStart = 0;
    while (nStart < strText.size()) {
        const std::size_t nEnd = strText.find("\r\n", nStart);
        Require(nEnd != std::string::npos);
        lines.emplace_back(strText, nStart, nEnd - nStart);
        for (const char ch : lines.back()) {
            const auto b = static_cast<unsigned char>(ch);
            Require((b >= 0x20 && b != 0x7F) || b == '\t');
        }
        nStart = nEnd + 2;
    }
    return lines;
}

inline int HexValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

/// Whether line is a dump line (after strPrefix): "%04X ; " then 16 cells of "XX " or
/// blanks, " : " and a column. Appends the bytes its cells spell; nOffset gets its offset.
inline bool ParseDumpLine(const std::string& line, const std::string& strPrefix, std::string& bytes, unsigned long& nOffset)
{
    if (line.compare(0, strPrefix.size(), strPrefix) != 0)
        return false;
    const std::size_t nSep = line.find(" ; ", strPrefix.size());
    if (nSep == std::string::npos || nSep - strPrefix.size() < 4 || nSep - strPrefix.size() > 8)
        return false;
    nOffset = 0;
    for (std::size_t i = strPrefix.size(); i < nSep; ++i) {
        const int v = HexValue(line[i]);
        if (v < 0)
            return false;
        nOffset = nOffset * 16 + static_cast<unsigned long>(v);
    }
    const std::size_t nHex = nSep + 3;
    if (line.size() < nHex + 48 + 3 || line.compare(nHex + 48, 3, " : ") != 0)
        return false;
    for (std::size_t c = 0; c < 16; ++c) {
        const std::size_t at = nHex + 3 * c;
        if (line[at] == ' ')
            break;
        const int hi = HexValue(line[at]);
        const int lo = HexValue(line[at + 1]);
        Require(hi >= 0 && lo >= 0 && line[at + 2] == ' ');
        bytes += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

} // namespace pakrun::fuzz
