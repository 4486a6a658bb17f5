#pragma once
// A device name split into its kind: a serial device (a path or a name such as COM3), or a
// URL of another kind of device behind the same port seam.

#include <optional>
#include <string>

namespace pakrun {

enum class EDeviceKind { Serial, Loop, Rfc2217, Socket, Replay };

struct DeviceUrl {
    EDeviceKind eKind = EDeviceKind::Serial;
    std::string strHost;  ///< Rfc2217, Socket: host name or address (IPv6 without brackets)
    int nPort = 0;        ///< Rfc2217, Socket: TCP port 1..65535
    std::string strPath;  ///< Serial: the device; Replay: the log file

    /// "host:port" for messages, with brackets around an IPv6 address.
    std::string HostPort() const;
};

/// Splits strDevice by its scheme. On a malformed URL or an unknown scheme gives nothing and
/// sets strError to what is wrong and which forms are known.
std::optional<DeviceUrl> ParseDeviceUrl(const std::string& strDevice, std::string& strError);

} // namespace pakrun
