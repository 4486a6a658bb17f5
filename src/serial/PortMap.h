#pragma once
// Which device each port number 1..16 opens, and which modem lines it raises. Kept in the
// program's settings as "Ports/COM<n>" (the device) and "Ports/COM<n>.DTR", "Ports/COM<n>.RTS"
// (false when the line stays low) and "Ports/COM<n>.Wait" (seconds to wait for the device
// to appear; 0 or none: no wait); a number without an entry opens its platform default
// with both lines raised.

#include "serial/DeviceChoice.h"
#include "serial/ModemLines.h"

#include <string>

namespace pakrun {

class CPortMap {
public:
    static constexpr int kFirstPort = 1;
    static constexpr int kLastPort = 16;

    static bool IsValidPort(int nPort) { return nPort >= kFirstPort && nPort <= kLastPort; }
    /// COMn on Windows, /dev/ttyS<n-1> elsewhere.
    static std::string DefaultDevice(int nPort);

    /// The device that port nPort opens (its entry, or the default). nPort must be valid.
    std::string DeviceFor(int nPort) const;
    /// True when port nPort has an entry of its own.
    bool HasOverride(int nPort) const;
    /// Makes port nPort open strDevice; an empty name or the default removes the entry.
    void SetDevice(int nPort, const std::string& strDevice);
    void ResetDevice(int nPort);

    /// The modem lines port nPort raises at open. nPort must be valid.
    ModemLines LinesFor(int nPort) const;
    /// What port nPort opens: its device, its modem lines and the wait for the device to
    /// appear. nPort must be valid.
    DeviceChoice ChoiceFor(int nPort) const
    {
        return DeviceChoice{DeviceFor(nPort), LinesFor(nPort), WaitSecondsFor(nPort) * 1000};
    }
    void SetLines(int nPort, ModemLines lines);

    /// How long port nPort's open waits for its device to appear, in seconds (0: not at
    /// all; at most kMaxWaitSeconds), as pakrun-cli --wait-device does.
    int WaitSecondsFor(int nPort) const;
    void SetWaitSeconds(int nPort, int nSeconds);
    static constexpr int kMaxWaitSeconds = 3600;
};

} // namespace pakrun
