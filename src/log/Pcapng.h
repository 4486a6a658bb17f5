#pragma once
// The blocks of a pcapng capture of a serial line, as Wireshark and tshark read them: a
// section header, one interface per direction ("sent" and "received", link type USER0 so
// that the bytes show as data), and one enhanced packet block per chunk of bytes, with its
// time in microseconds and the direction also in the packet's flags.

#include <cstddef>
#include <cstdint>
#include <string>

namespace pakrun {

enum class ECaptureDirection { Sent, Received };

/// LINKTYPE_USER0: bytes without a protocol, shown as data.
inline constexpr std::uint16_t kPcapngLinkType = 147;
/// The most bytes one packet block carries; a longer chunk is split into several blocks, as
/// Wireshark refuses packets over 256 KiB.
inline constexpr std::size_t kPcapngMaxPacket = 65536;

/// The section header and the two interface descriptions; strApplication names the writer.
std::string PcapngHeader(const std::string& strApplication);

/// The packet blocks of nLength bytes going in eDirection at nMicroseconds since 1970.
std::string PcapngPackets(ECaptureDirection eDirection, std::uint64_t nMicroseconds, const unsigned char* pData,
                          std::size_t nLength);

} // namespace pakrun
