#pragma once
// The device a run opens, chosen before the run: the GUI resolves its port number through the
// port map, the headless runner its --device or --port; the run's thread makes the port from it.

#include "run/CommPort.h"
#include "serial/ModemLines.h"

#include <memory>
#include <string>

namespace pakrun {

struct DeviceChoice {
    std::string strDevice;  ///< a path, a Windows name such as COM3, or a URL (DeviceUrl.h)
    ModemLines lines;       ///< the modem lines a serial line raises at open
};

/// A port for the chosen device, by its kind (see DeviceUrl.h); throws CCommError for a
/// malformed URL or an unknown scheme.
std::unique_ptr<ICommPort> MakeDevicePort(const DeviceChoice& choice);

} // namespace pakrun
