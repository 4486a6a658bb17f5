/*
 * Finds checksum kinds by name and computes each kind's value over an inclusive byte range into a
 * caller's buffer. FindChecksumName and ChecksumName look up the kChecksums table in both
 * directions. ComputeChecksum switches on the kind and writes one, two or four bytes, using Boost
 * CRC engines for the CRC kinds.
 */
#include "script/Checksums.h"

#include "script/Keywords.h"
#include "script/ScriptScan.h"

#include <boost/crc.hpp>

#include <cstddef>
#include <cstdint>

namespace pakrun {

namespace {

using CCrc8Smbus = boost::crc_optimal<8, 0x07, 0, 0, false, false>;
using CCrc16Modbus = boost::crc_optimal<16, 0x8005, 0xFFFF, 0, true, true>;
using CCrc16Ibm3740 = boost::crc_optimal<16, 0x1021, 0xFFFF, 0, false, false>;
using CCrc32 = boost::crc_32_type;

// Both sides are folded with FoldCase, and the lengths must match, so a prefix never matches.
bool EqualsNoCase(std::string_view text, std::string_view name)
{
    if (text.size() != name.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (FoldCase(text[i]) != FoldCase(name[i]))
            return false;
    }
    return true;
}

template <typename TCrc>
std::uint32_t Crc(const unsigned char* pFirst, std::size_t nCount)
{
    TCrc crc;
    crc.process_bytes(pFirst, nCount);
    return static_cast<std::uint32_t>(crc.checksum());
}

// Writes nWidth bytes, lowest first: 0x1234 with width 2 gives 0x34 then 0x12.
void StoreLowFirst(std::uint32_t nValue, int nWidth, unsigned char* pDst)
{
    for (int i = 0; i < nWidth; ++i)
        pDst[i] = static_cast<unsigned char>(nValue >> (8 * i));
}

// Writes highest first: 0x1234 with width 2 gives 0x12 then 0x34.
void StoreHighFirst(std::uint32_t nValue, int nWidth, unsigned char* pDst)
{
    for (int i = 0; i < nWidth; ++i)
        pDst[i] = static_cast<unsigned char>(nValue >> (8 * (nWidth - 1 - i)));
}

} // namespace

// Only the leading word characters name the kind, so "crc16 rest" is looked up as "crc16",
// ignoring case.
const ChecksumKind* FindChecksumName(std::string_view field)
{
    std::size_t nEnd = 0;
    while (nEnd < field.size() && IsWordChar(field[nEnd]))
        ++nEnd;
    const std::string_view word = field.substr(0, nEnd);
    for (const ChecksumKind& kind : kChecksums) {
        if (EqualsNoCase(word, kind.pszName))
            return &kind;
    }
    return nullptr;
}

std::string_view ChecksumName(EChecksum eKind)
{
    for (const ChecksumKind& kind : kChecksums) {
        if (kind.eKind == eKind)
            return kind.pszName;
    }
    // A kind that is not in the table is named by kBccKeyword.
    return kBccKeyword;
}

// a and b are inclusive offsets, so a=2 and b=5 cover 4 bytes. The caller needs b >= a and room in
// pDst for the kind's width.
void ComputeChecksum(EChecksum eKind, const unsigned char* pData, int a, int b, unsigned char* pDst)
{
    const unsigned char* pFirst = pData + a;
    const std::size_t nCount = static_cast<std::size_t>(b - a + 1);
    switch (eKind) {
    case EChecksum::Sum: {
        unsigned int nSum = 0;
        for (std::size_t i = 0; i < nCount; ++i)
            nSum += pFirst[i];
        // Only the low byte of the sum is kept: bytes 0xFF and 0x02 give 0x01.
        pDst[0] = static_cast<unsigned char>(nSum);
        break;
    }
    case EChecksum::Crc8:
        pDst[0] = static_cast<unsigned char>(Crc<CCrc8Smbus>(pFirst, nCount));
        break;
    case EChecksum::Crc16:
        // This CRC is stored low byte first, the Ccitt one high byte first, and the 32-bit one low
        // byte first.
        StoreLowFirst(Crc<CCrc16Modbus>(pFirst, nCount), 2, pDst);
        break;
    case EChecksum::Ccitt:
        StoreHighFirst(Crc<CCrc16Ibm3740>(pFirst, nCount), 2, pDst);
        break;
    case EChecksum::Crc32:
        StoreLowFirst(Crc<CCrc32>(pFirst, nCount), 4, pDst);
        break;
    case EChecksum::Bcc: {
        unsigned char nXor = 0;
        for (std::size_t i = 0; i < nCount; ++i)
            nXor = static_cast<unsigned char>(nXor ^ pFirst[i]);
        pDst[0] = nXor;
        break;
    }
    }
}

} // namespace pakrun
