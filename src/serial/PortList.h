#pragma once
// The serial devices this machine offers, for the port dialog and pakrun-cli --list-ports.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pakrun {

struct PortInfo {
    std::string strPath;          ///< what to open: /dev/ttyUSB0, COM3, loop://
    std::string strDescription;   ///< as the system describes it; may be empty
    std::string strManufacturer;  ///< may be empty
    int nVendorId = -1;           ///< USB vendor id, -1 when unknown
    int nProductId = -1;          ///< USB product id, -1 when unknown
    std::string strSerial;        ///< USB serial number; may be empty
};

struct DeviceUrl;

/// Where the ports come from: ListPorts, or a fixed list in tests.
using PortLister = std::function<std::vector<PortInfo>()>;

/// The detected serial devices, then the built-in loop://.
std::vector<PortInfo> ListPorts();

/// "vvvv:pppp" in lower-case hex, or "" when the ids are unknown.
std::string FormatUsbId(const PortInfo& info);
/// The identity that opens the device: "usb:vvvv:pppp", with ":SERIAL" when it has a serial
/// number, or "" when the ids are unknown.
std::string FormatUsbIdentity(const PortInfo& info);

/// The path of the one port of ports that a usb: identity names (the serial number, when
/// given, compared exactly). Nothing when none or several match, with strError naming what
/// was looked for and, for several, the paths that matched.
std::optional<std::string> FindUsbDevice(const DeviceUrl& url, const std::vector<PortInfo>& ports,
                                         std::string& strError);

} // namespace pakrun
