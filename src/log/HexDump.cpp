#include "log/HexDump.h"

#include "log/LogFormat.h"
#include "script/Cp932Bytes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace pakrun {

namespace {

using namespace logformat;

// After the prefix: the widest offset, " ; ", hex column, " : ", character column, CR LF.
constexpr std::size_t kMaxLineWidth = kMaxOffsetDigits + kOffsetEnd.size() + kHexColumnWidth + kHexEnd.size() +
                                      kLongestCharColumn + kLineBreak.size();
constexpr char kHexDigits[] = "0123456789ABCDEF";

struct CDumpTables {
    char hexCell[256][4];       // "XX " and a spare blank, so that a cell is copied as four bytes
    char shown[256];            // a byte outside a pair in the character column: itself or '.'
    unsigned char isLead[256];  // 1 for a lead byte of a double-byte character of code page 932
    unsigned char isTrail[256]; // 1 for a byte that can be the second byte of such a character
};

constexpr CDumpTables MakeTables()
{
    CDumpTables t{};
    for (int b = 0; b < 256; ++b) {
        t.hexCell[b][0] = kHexDigits[b >> 4];
        t.hexCell[b][1] = kHexDigits[b & 0x0F];
        t.hexCell[b][2] = ' ';
        t.hexCell[b][3] = ' ';
        const auto c = static_cast<unsigned char>(b);
        // Printable ASCII and half-width katakana stand for themselves; a lead byte does
        // only as the first half of a pair.
        const bool bShown = IsCp932SingleByte(c) && c >= 0x20 && c != 0x7F;
        t.shown[b] = bShown ? static_cast<char>(b) : '.';
        t.isLead[b] = IsCp932LeadByte(c) ? 1 : 0;
        t.isTrail[b] = IsCp932TrailByte(c) ? 1 : 0;
    }
    return t;
}

constexpr CDumpTables kTables = MakeTables();

// The offset as uppercase hex, at least four digits.
char* WriteOffset(char* pOut, unsigned int nOffset)
{
    int nDigits = kMinOffsetDigits;
    while (nDigits < kMaxOffsetDigits && (nOffset >> (4 * nDigits)) != 0)
        ++nDigits;
    for (int k = nDigits - 1; k >= 0; --k) {
        pOut[k] = kHexDigits[nOffset & 0x0F];
        nOffset >>= 4;
    }
    return pOut + nDigits;
}

// Writes one more byte than it returns (the spare blank of the last cell).
char* WriteHexColumn(char* pOut, const unsigned char* pLine, int nCells)
{
    if (nCells == kBytesPerLine) {  // every line but the last: a loop the compiler unrolls
        for (int i = 0; i < kBytesPerLine; ++i)
            std::memcpy(pOut + i * kHexCellWidth, kTables.hexCell[pLine[i]], 4);
        return pOut + kBytesPerLine * kHexCellWidth;
    }
    for (int i = 0; i < nCells; ++i)
        std::memcpy(pOut + i * kHexCellWidth, kTables.hexCell[pLine[i]], 4);
    pOut += nCells * kHexCellWidth;
    const std::size_t nPad = static_cast<std::size_t>(kBytesPerLine - nCells) * kHexCellWidth;
    std::memset(pOut, ' ', nPad);
    return pOut + nPad;
}

// The character column of the nCells bytes at pLine. bPartner says the first byte is the
// second half of a pair shown on the line before (here a blank); on return it says the same
// of the byte after the line. bMore says a byte follows the line in the buffer.
// A lead byte opens a pair only when the byte after it can be a second byte; otherwise it
// shows as '.' and that byte stands on its own. So no control byte ever reaches the text.
// A lead byte that ends the buffer shows as itself.
char* WriteCharColumn(char* pOut, const unsigned char* pLine, int nCells, bool bMore, bool& bPartner)
{
    int i = 0;
    if (bPartner) {
        pOut[0] = ' ';
        i = 1;
    }
    // The byte after the last cell; past the buffer's end a stand-in that any lead accepts.
    const unsigned int nAfter = bMore ? pLine[nCells] : 0x40u;
    // Branch-free on purpose: whether a byte opens a pair is as random as the data.
    unsigned int nPartner = 0;  // 1 while the byte at i completes a pair
    for (; i < nCells; ++i) {
        const unsigned int b = pLine[i];
        const unsigned int nNext = i + 1 < nCells ? pLine[i + 1] : nAfter;
        const unsigned int nOpens = (nPartner ^ 1u) & kTables.isLead[b] & kTables.isTrail[nNext];
        const unsigned int nShown = static_cast<unsigned char>(kTables.shown[b]);
        pOut[i] = static_cast<char>(nShown ^ ((nShown ^ b) & (0u - (nOpens | nPartner))));
        nPartner = nOpens;
    }
    // A pair begun in the last cell shows its second byte on this line as well.
    int nLength = nCells;
    bPartner = nPartner != 0 && bMore;
    if (bPartner)
        pOut[nLength++] = static_cast<char>(pLine[nCells]);
    return pOut + nLength;
}

char* Copy(char* pOut, std::string_view str)
{
    std::memcpy(pOut, str.data(), str.size());
    return pOut + str.size();
}

// Room for nMore characters, growing geometrically so that a log of many dumps stays linear.
void Reserve(std::string& strOut, std::size_t nMore)
{
    const std::size_t nNeeded = strOut.size() + nMore;
    if (nNeeded > strOut.capacity())
        strOut.reserve(std::max(nNeeded, 2 * strOut.capacity()));
}

} // namespace

CHexDumper::CHexDumper(const unsigned char* pData, int nCount, const char* pszPrefix)
    : m_pData(pData), m_nCount(pData != nullptr && nCount > 0 ? nCount : 0)
{
    m_nPrefix = pszPrefix != nullptr ? std::strlen(pszPrefix) : 0;
    m_nLines = (static_cast<std::size_t>(m_nCount) + kBytesPerLine - 1) / kBytesPerLine;
    // The widest line behind the prefix, plus the spare byte of the last hex cell.
    m_strLine.assign(m_nPrefix + kMaxLineWidth + 1, ' ');
    if (m_nPrefix > 0)
        m_strLine.replace(0, m_nPrefix, pszPrefix, m_nPrefix);
}

std::size_t CHexDumper::AppendLines(std::size_t nLines, std::string& strOut)
{
    nLines = std::min(nLines, m_nLines - m_nNextLine);
    Reserve(strOut, nLines * (m_nPrefix + kMaxLineWidth));
    char* const pLine = &m_strLine[0];
    for (std::size_t n = 0; n < nLines; ++n, ++m_nNextLine) {
        const int nStart = static_cast<int>(m_nNextLine * kBytesPerLine);
        const int nCells = std::min(kBytesPerLine, m_nCount - nStart);
        char* pOut = WriteOffset(pLine + m_nPrefix, static_cast<unsigned int>(nStart));
        pOut = Copy(pOut, kOffsetEnd);
        pOut = WriteHexColumn(pOut, m_pData + nStart, nCells);
        pOut = Copy(pOut, kHexEnd);
        pOut = WriteCharColumn(pOut, m_pData + nStart, nCells, m_nCount - nStart > nCells, m_bPartner);
        pOut = Copy(pOut, kLineBreak);
        strOut.append(pLine, static_cast<std::size_t>(pOut - pLine));
    }
    return nLines;
}

void AppendHexDump(const unsigned char* pData, int nCount, std::string& strOut, const char* pszPrefix)
{
    CHexDumper dumper(pData, nCount, pszPrefix);
    dumper.AppendLines(dumper.LineCount(), strOut);
}

void HexDump(const unsigned char* pData, int nCount, std::string& strOut, const char* pszPrefix)
{
    strOut.clear();
    AppendHexDump(pData, nCount, strOut, pszPrefix);
}

std::string FormatTimeStamp(const std::tm& time, char chSeparator)
{
    char szStamp[80];
    // Widened, so that no field of an odd std::tm can overflow.
    std::snprintf(szStamp, sizeof szStamp, "%04lld%c%02lld%c%02d %02d:%02d:%02d",
                  time.tm_year + 1900LL, chSeparator, time.tm_mon + 1LL, chSeparator, time.tm_mday,
                  time.tm_hour, time.tm_min, time.tm_sec);
    return szStamp;
}

std::string GetTimeStamp(char chSeparator)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return FormatTimeStamp(local, chSeparator);
}

} // namespace pakrun
