#pragma once
// The serial devices this machine offers, for the port dialog and pakrun-cli --list-ports.

#include <string>
#include <vector>

namespace pakrun {

struct PortInfo {
    std::string strPath;          ///< what to open: /dev/ttyUSB0, COM3, loop://
    std::string strDescription;   ///< as the system describes it; may be empty
    std::string strManufacturer;  ///< may be empty
    int nVendorId = -1;           ///< USB vendor id, -1 when unknown
    int nProductId = -1;          ///< USB product id, -1 when unknown
};

/// The detected serial devices, then the built-in loop://.
std::vector<PortInfo> ListPorts();

/// "vvvv:pppp" in lower-case hex, or "" when the ids are unknown.
std::string FormatUsbId(const PortInfo& info);

} // namespace pakrun
