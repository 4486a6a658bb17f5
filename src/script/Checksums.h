#pragma once
// The checksum fields of packet definitions beyond BCC: their names, widths and byte order.
// One table serves the packet compiler and the editor's highlighting.

#include <array>
#include <string_view>

namespace pakrun {

/// Bcc is the XOR of BCC fields (named by kBccKeyword); the others are in kChecksums.
enum class EChecksum { Sum, Crc8, Crc16, Ccitt, Crc32, Bcc };

struct ChecksumKind {
    EChecksum eKind;
    const char* pszName;  ///< the field's name, compared whole and without case
    int nWidth;           ///< bytes the field stores
};

inline constexpr std::array<ChecksumKind, 5> kChecksums{{
    {EChecksum::Sum, "SUM", 1},
    {EChecksum::Crc8, "CRC8", 1},
    {EChecksum::Crc16, "CRC16", 2},
    {EChecksum::Ccitt, "CCITT", 2},
    {EChecksum::Crc32, "CRC32", 4},
}};

/// The checksum whose name the field begins with as a whole word (the name ends where the
/// letters and digits end), or nullptr. "CRC160(0:1)" names none.
const ChecksumKind* FindChecksumName(std::string_view field);

/// The field name of a checksum kind ("CRC16", "BCC").
std::string_view ChecksumName(EChecksum eKind);

/// Computes the checksum over pData[a..b] and stores its nWidth bytes at pDst:
/// BCC the XOR; SUM the sum modulo 256; CRC8 CRC-8/SMBUS; CRC16 CRC-16/MODBUS, low byte first;
/// CCITT CRC-16/IBM-3740, high byte first; CRC32 CRC-32/ISO-HDLC, low byte first.
void ComputeChecksum(EChecksum eKind, const unsigned char* pData, int a, int b, unsigned char* pDst);

} // namespace pakrun
