#pragma once
// A port opened by number: the device that the port map gives for the number when it opens,
// or one fixed device. The programs choose the device before a run instead (DeviceChoice.h);
// this serves tools and tests that open ports by number.
//
// Errors: every port of this folder throws CCommError (CommPort.h) naming the device and the
// cause, in the language of the program's texts; none shows a box or writes to stderr.

#include "run/CommPort.h"
#include "serial/DeviceChoice.h"
#include "serial/ModemLines.h"

#include <memory>
#include <optional>
#include <string>

namespace pakrun {

class CSerialPort : public ICommPort {
public:
    /// Opens the device that the port map gives for the port number.
    CSerialPort();
    /// Opens strDevice whatever the port number.
    explicit CSerialPort(std::string strDevice);
    ~CSerialPort() override;

    /// Keeps low the modem lines that lines does not raise, whatever the port map says
    /// (pakrun-cli --no-dtr, --no-rts).
    void LimitModemLines(ModemLines lines) { m_lines = lines; }

    void OpenPort(int nPort, const std::string& strSettings) override;
    void ClosePort() override;
    bool IsOpen() const override;
    std::string DeviceName() const override { return m_strDevice; }
    int InBufferCount() override;
    int OutBufferCount() override;
    int ReadBytes(unsigned char* pDst, int n) override;
    void WriteBytes(const unsigned char* pData, int nLength) override;
    void DiscardInput() override;
    void SetModemLine(EModemLine eLine, bool bOn) override { Line().SetModemLine(eLine, bOn); }
    void SetBreak(bool bOn) override { Line().SetBreak(bOn); }
    bool IsPacedByPeer() const override { return m_pLine && m_pLine->IsPacedByPeer(); }
    std::optional<int> SentOfLastWrite() const override
    {
        return m_pLine ? m_pLine->SentOfLastWrite() : std::nullopt;
    }

private:
    /// The device to open for nPort; "COM<n>" names a number outside the map.
    std::string ResolveDevice(int nPort) const;
    ICommPort& Line();

    /// The modem lines to raise for nPort: the limit, and the port map's entry.
    ModemLines ResolveLines(int nPort) const;

    std::optional<std::string> m_fixedDevice;
    ModemLines m_lines;
    std::string m_strDevice;
    std::unique_ptr<ICommPort> m_pLine;  ///< the device last opened, or none
};

/// A port for one device name, by its kind (see DeviceUrl.h); throws CCommError for a
/// malformed URL or an unknown scheme. lines: the modem lines a serial line raises at open.
inline std::unique_ptr<ICommPort> MakeDevicePort(const std::string& strDevice, ModemLines lines = {})
{
    return MakeDevicePort(DeviceChoice{strDevice, lines});
}

} // namespace pakrun
