/*
 * Builds a pcapng capture as byte strings. PcapngHeader gives a section header block and two
 * interface blocks, and PcapngPackets gives enhanced packet blocks that refer to those interfaces
 * by index. Every value goes through Put16 or Put32 as little-endian bytes. Every block goes
 * through Block, which frames an already padded body with its total length at both ends. The
 * header's output must come before any packet blocks, because a packet names its interface only by
 * the order in which the header wrote it.
 */
#include "log/Pcapng.h"

#include <algorithm>

namespace pakrun {

namespace {

constexpr std::uint32_t kSectionHeaderBlock = 0x0A0D0D0A;
constexpr std::uint32_t kInterfaceBlock = 1;
constexpr std::uint32_t kEnhancedPacketBlock = 6;
constexpr std::uint32_t kByteOrderMagic = 0x1A2B3C4D;

constexpr std::uint16_t kOptEnd = 0;
constexpr std::uint16_t kShbUserApplication = 4;
constexpr std::uint16_t kIfName = 2;
constexpr std::uint16_t kIfTsResol = 9;
constexpr std::uint16_t kEpbFlags = 2;

/// The epb_flags direction bits: 1 inbound, 2 outbound.
constexpr std::uint32_t kInbound = 1;
constexpr std::uint32_t kOutbound = 2;

/// Values go out in the writer's byte order, which the byte-order magic tells the reader;
/// they are written little-endian here so that every build writes the same file.
void Put16(std::string& str, std::uint16_t n)
{
    // Low byte first: 0x1234 goes out as the bytes 0x34, 0x12.
    str += static_cast<char>(n & 0xFF);
    str += static_cast<char>(n >> 8);
}

void Put32(std::string& str, std::uint32_t n)
{
    // Low half first, so the byte-order magic goes out as 4D 3C 2B 1A, and a reader learns from it
    // that the whole file is little-endian.
    Put16(str, static_cast<std::uint16_t>(n & 0xFFFF));
    Put16(str, static_cast<std::uint16_t>(n >> 16));
}

void PadTo32Bits(std::string& str)
{
    // Zeros up to the next multiple of 4: a size of 5 gets 3 bytes, and a size of 8 gets none
    // because the outer % 4 turns 4 into 0.
    str.append((4 - str.size() % 4) % 4, '\0');
}

void PutOption(std::string& str, std::uint16_t nCode, const std::string& strValue)
{
    Put16(str, nCode);
    // The length is that of the value alone; the padding that follows is not counted in it.
    Put16(str, static_cast<std::uint16_t>(strValue.size()));
    str += strValue;
    PadTo32Bits(str);
}

void PutEndOfOptions(std::string& str)
{
    Put16(str, kOptEnd);
    Put16(str, 0);
}

/// A block: type, total length, body (a multiple of 4 bytes), total length again.
std::string Block(std::uint32_t nType, const std::string& strBody)
{
    // The 12 counts the type and the two length fields: a 20-byte body gives 32. Callers pad every
    // part of the body, so the total stays a multiple of 4.
    const auto nTotal = static_cast<std::uint32_t>(12 + strBody.size());
    std::string str;
    str.reserve(nTotal);
    Put32(str, nType);
    Put32(str, nTotal);
    str += strBody;
    Put32(str, nTotal);
    return str;
}

std::string InterfaceBlock(const std::string& strName)
{
    std::string strBody;
    Put16(strBody, kPcapngLinkType);
    Put16(strBody, 0);  // reserved
    Put32(strBody, 0);  // no snapshot length: every byte is kept
    PutOption(strBody, kIfName, strName);
    // The option value is one byte, which PutOption pads out to 4.
    PutOption(strBody, kIfTsResol, std::string(1, '\x06'));  // microseconds
    PutEndOfOptions(strBody);
    return Block(kInterfaceBlock, strBody);
}

std::string PacketBlock(ECaptureDirection eDirection, std::uint64_t nMicroseconds, const unsigned char* pData,
                        std::size_t nLength)
{
    std::string strBody;
    // Room for the 20 bytes of fixed fields, up to 3 bytes of data padding, the 8-byte flags
    // option and the 4-byte end.
    strBody.reserve(nLength + 40);
    // The index follows the order of PcapngHeader's interface blocks: 0 is "sent" and 1 is
    // "received".
    Put32(strBody, eDirection == ECaptureDirection::Sent ? 0 : 1);  // the interface
    // The 64-bit time goes out as its high 32 bits, then its low 32 bits, in the microsecond units
    // set by InterfaceBlock.
    Put32(strBody, static_cast<std::uint32_t>(nMicroseconds >> 32));
    Put32(strBody, static_cast<std::uint32_t>(nMicroseconds & 0xFFFFFFFF));
    Put32(strBody, static_cast<std::uint32_t>(nLength));  // captured
    Put32(strBody, static_cast<std::uint32_t>(nLength));  // on the line
    strBody.append(reinterpret_cast<const char*>(pData), nLength);
    // The data is padded before the options, so that they start on a 4-byte boundary.
    PadTo32Bits(strBody);
    std::string strFlags;
    Put32(strFlags, eDirection == ECaptureDirection::Sent ? kOutbound : kInbound);
    PutOption(strBody, kEpbFlags, strFlags);
    PutEndOfOptions(strBody);
    return Block(kEnhancedPacketBlock, strBody);
}

} // namespace

std::string PcapngHeader(const std::string& strApplication)
{
    std::string strBody;
    Put32(strBody, kByteOrderMagic);
    Put16(strBody, 1);  // major version
    Put16(strBody, 0);  // minor version
    // Two all-ones words make the 64-bit length "not given", so blocks can be appended without
    // knowing the section's size.
    Put32(strBody, 0xFFFFFFFF);  // section length not given
    Put32(strBody, 0xFFFFFFFF);
    PutOption(strBody, kShbUserApplication, strApplication);
    PutEndOfOptions(strBody);
    return Block(kSectionHeaderBlock, strBody) + InterfaceBlock("sent") + InterfaceBlock("received");
}

std::string PcapngPackets(ECaptureDirection eDirection, std::uint64_t nMicroseconds, const unsigned char* pData,
                          std::size_t nLength)
{
    std::string str;
    // Splits the bytes into blocks of at most kPcapngMaxPacket: 150000 bytes become 65536, 65536
    // and 18928, all with the same time. With nLength 0 the result is empty.
    for (std::size_t nDone = 0; nDone < nLength;) {
        const std::size_t nChunk = std::min(kPcapngMaxPacket, nLength - nDone);
        str += PacketBlock(eDirection, nMicroseconds, pData + nDone, nChunk);
        nDone += nChunk;
    }
    return str;
}

} // namespace pakrun
