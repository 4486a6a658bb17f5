#pragma once
// A serial device found when the port opens: a usb: identity resolved through the port list
// to its path, or a path that may not be there yet. With a wait (--wait-device) the open
// looks again until the device appears, for at most the wait, and stops at once when the
// port is closed meanwhile (a cancel); then the device's own port opens the path found.

#include "run/CommPort.h"
#include "serial/ModemLines.h"
#include "serial/PortList.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pakrun {

class CAwaitedPort : public ICommPort {
public:
    /// The path of the device, or nothing with strMissing saying what is not there.
    using Finder = std::function<std::optional<std::string>(std::string& strMissing)>;

    /// strDevice names the device in messages until it is found; nWaitMs: 0 looks once.
    CAwaitedPort(std::string strDevice, ModemLines lines, int nWaitMs, Finder fnFind);
    ~CAwaitedPort() override;

    /// A path that must exist when the port opens.
    static Finder PathFinder(const std::string& strPath);
    /// The one port of lister's list that the usb: identity of strDevice names.
    static Finder UsbFinder(const std::string& strDevice, PortLister lister);

    void OpenPort(const LineSettings& settings) override;
    void ClosePort() override;
    bool IsOpen() const override { return m_pLine && m_pLine->IsOpen(); }
    /// The path found once the open has found it; before, the name the port was made for.
    std::string DeviceName() const override { return m_pLine ? m_pLine->DeviceName() : m_strDevice; }
    int InBufferCount() override { return Line().InBufferCount(); }
    int OutBufferCount() override { return Line().OutBufferCount(); }
    int ReadBytes(unsigned char* pDst, int n) override { return Line().ReadBytes(pDst, n); }
    void WriteBytes(const unsigned char* pData, int nLength) override { Line().WriteBytes(pData, nLength); }
    void DiscardInput() override { Line().DiscardInput(); }
    void SetModemLine(EModemLine eLine, bool bOn) override { Line().SetModemLine(eLine, bOn); }
    void SetBreak(bool bOn) override { Line().SetBreak(bOn); }

private:
    /// The path, looked for until found, the wait has passed or the port is closed.
    std::string Find();
    ICommPort& Line();

    std::string m_strDevice;
    ModemLines m_lines;
    int m_nWaitMs;
    Finder m_fnFind;
    bool m_bClosed = true;  ///< ClosePort since the open began: the wait ends
    std::unique_ptr<ICommPort> m_pLine;
};

} // namespace pakrun
