#pragma once
// The device a run opens, chosen before the run: the GUI resolves its port number through the
// port map, the headless runner its --device or --port; the run's thread makes the port from it.

#include "run/CommPort.h"
#include "serial/ModemLines.h"

#include <functional>
#include <memory>
#include <string>

namespace pakrun {

/// Told once a device that Pakrun serves can be reached: "pty: /dev/pts/7" for pty://,
/// "listen: 127.0.0.1:5000" for listen://. Called on the run's thread.
using DeviceAnnouncer = std::function<void(const std::string& strWhere)>;

struct DeviceChoice {
    std::string strDevice;  ///< a path, a Windows name such as COM3, or a URL (DeviceUrl.h)
    ModemLines lines;       ///< the modem lines a serial line raises at open
    int nWaitDeviceMs = 0;  ///< how long the open waits for a path or a usb: identity to appear
    DeviceAnnouncer fnAnnounce{};  ///< where a served device (pty://, listen://) is told; may be empty
};

/// A port for the chosen device, by its kind (see DeviceUrl.h); throws CCommError for a
/// malformed URL or an unknown scheme.
std::unique_ptr<ICommPort> MakeDevicePort(const DeviceChoice& choice);

/// The same for one device name; lines: the modem lines a serial line raises at open.
inline std::unique_ptr<ICommPort> MakeDevicePort(const std::string& strDevice, ModemLines lines = {})
{
    return MakeDevicePort(DeviceChoice{strDevice, lines});
}

} // namespace pakrun
