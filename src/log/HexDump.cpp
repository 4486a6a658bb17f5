#include "log/HexDump.h"

#include <cstdio>
#include <cstring>

namespace pakrun {

namespace {

constexpr int kBytesPerLine = 16;
constexpr int kHexCellWidth = 3;
// Prefix excluded: up to 8 offset digits, " ; ", hex column, " : ", 17 characters, CR LF.
constexpr std::size_t kMaxLineWidth = 8 + 3 + kBytesPerLine * kHexCellWidth + 3 + 17 + 2;

// How the character column shows a byte in code page 932.
enum ECharKind : unsigned char {
    kCopy,  // printable ASCII and half-width katakana: the byte itself
    kDot,   // control bytes and bytes that are no character on their own
    kLead,  // lead byte of a double-byte character: the byte and its partner
};

struct CDumpTables {
    char hexCell[256][4];  // "XX " plus one spare byte, so a cell is copied as four bytes
    ECharKind kind[256];
};

constexpr bool IsLeadByte(int b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

constexpr CDumpTables MakeTables()
{
    constexpr char digits[] = "0123456789ABCDEF";
    CDumpTables t{};
    for (int b = 0; b < 256; ++b) {
        t.hexCell[b][0] = digits[b >> 4];
        t.hexCell[b][1] = digits[b & 0x0F];
        t.hexCell[b][2] = ' ';
        t.hexCell[b][3] = ' ';
        if ((b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF))
            t.kind[b] = kCopy;
        else if (IsLeadByte(b))
            t.kind[b] = kLead;
        else
            t.kind[b] = kDot;
    }
    return t;
}

constexpr CDumpTables kTables = MakeTables();

// The offset as uppercase hex, at least four digits.
char* WriteOffset(char* pOut, unsigned int nOffset)
{
    int nDigits = 4;
    while (nDigits < 8 && (nOffset >> (4 * nDigits)) != 0)
        ++nDigits;
    for (int k = nDigits - 1; k >= 0; --k) {
        pOut[k] = "0123456789ABCDEF"[nOffset & 0x0F];
        nOffset >>= 4;
    }
    return pOut + nDigits;
}

char* WriteHexColumn(char* pOut, const unsigned char* pLine, int nCells)
{
    for (int i = 0; i < nCells; ++i) {
        std::memcpy(pOut, kTables.hexCell[pLine[i]], 4);
        pOut += kHexCellWidth;
    }
    const std::size_t nPad = static_cast<std::size_t>(kBytesPerLine - nCells) * kHexCellWidth;
    std::memset(pOut, ' ', nPad);
    return pOut + nPad;
}

// The character column of the nCells bytes at nStart. bPending says the byte at nStart was
// already shown as the second half of a pair; it carries the state to the next line.
// A pair whose second byte is 0x00 ends the column after its lead byte, so that no NUL
// byte ever reaches the text.
char* WriteCharColumn(char* pOut, const unsigned char* pData, int nCount, int nStart,
                      int nCells, bool& bPending)
{
    char* pCut = nullptr;
    for (int i = 0; i < nCells; ++i) {
        const int j = nStart + i;
        const unsigned char b = pData[j];
        if (bPending) {
            bPending = false;
            if (i == 0)
                *pOut++ = ' ';
            continue;
        }
        switch (kTables.kind[b]) {
        case kCopy:
            *pOut++ = static_cast<char>(b);
            break;
        case kDot:
            *pOut++ = '.';
            break;
        case kLead:
            *pOut++ = static_cast<char>(b);
            if (j + 1 < nCount) {
                const unsigned char chNext = pData[j + 1];
                if (chNext == 0 && pCut == nullptr)
                    pCut = pOut;
                *pOut++ = static_cast<char>(chNext);
                bPending = true;
            }
            break;
        }
    }
    return pCut != nullptr ? pCut : pOut;
}

} // namespace

void AppendHexDump(const unsigned char* pData, int nCount, std::string& strOut, const char* pszPrefix)
{
    if (nCount <= 0 || pData == nullptr)
        return;
    const std::size_t nPrefix = pszPrefix != nullptr ? std::strlen(pszPrefix) : 0;
    const std::size_t nLines = (static_cast<std::size_t>(nCount) + kBytesPerLine - 1) / kBytesPerLine;
    const std::size_t nOld = strOut.size();
    // Room for the widest lines plus the spare byte of the last hex cell; trimmed below.
    strOut.resize(nOld + nLines * (nPrefix + kMaxLineWidth) + 1);
    char* const pBegin = &strOut[0];
    char* pOut = pBegin + nOld;

    bool bPending = false;
    for (std::size_t nLine = 0; nLine < nLines; ++nLine) {
        const int nStart = static_cast<int>(nLine * kBytesPerLine);
        const int nCells = nCount - nStart < kBytesPerLine ? nCount - nStart : kBytesPerLine;
        if (nPrefix > 0)
            std::memcpy(pOut, pszPrefix, nPrefix);
        pOut = WriteOffset(pOut + nPrefix, static_cast<unsigned int>(nStart));
        std::memcpy(pOut, " ; ", 3);
        pOut = WriteHexColumn(pOut + 3, pData + nStart, nCells);
        std::memcpy(pOut, " : ", 3);
        pOut = WriteCharColumn(pOut + 3, pData, nCount, nStart, nCells, bPending);
        std::memcpy(pOut, "\r\n", 2);
        pOut += 2;
    }
    strOut.resize(static_cast<std::size_t>(pOut - pBegin));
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
