#pragma once
// A device name split into its kind: a serial device (a path or a name such as COM3), or a
// URL of another kind of device behind the same port seam.

#include <optional>
#include <string>

namespace pakrun {

enum class EDeviceKind { Serial, Loop, Rfc2217, Socket, Replay, Pty, Listen, Usb };

struct DeviceUrl {
    EDeviceKind eKind = EDeviceKind::Serial;
    std::string strHost;  ///< Rfc2217, Socket, Listen: host name or address (IPv6 without brackets)
    int nPort = 0;        ///< Rfc2217, Socket, Listen: TCP port 1..65535
    std::string strPath;  ///< Serial: the device; Replay: the log file; Pty: the link (or empty)
    int nVendorId = -1;   ///< Usb: the USB vendor id
    int nProductId = -1;  ///< Usb: the USB product id
    std::string strSerial;  ///< Usb: the serial number, or empty for any

    /// "host:port" for messages, with brackets around an IPv6 address.
    std::string HostPort() const;
};

/// Splits strDevice by its scheme. On a malformed URL or an unknown scheme gives nothing and
/// sets strError to what is wrong and which forms are known.
std::optional<DeviceUrl> ParseDeviceUrl(const std::string& strDevice, std::string& strError);

} // namespace pakrun
