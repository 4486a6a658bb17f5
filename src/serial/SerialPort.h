#pragma once
// The port a run opens: either the device that the port map gives for the port number (the
// GUI) or one fixed device (the headless runner's --device). "loop://" opens the built-in
// loopback device, any other name a serial device.

#include "run/CommPort.h"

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

    void OpenPort(int nPort, const std::string& strSettings) override;
    void ClosePort() override;
    bool IsOpen() const override;
    std::string DeviceName() const override { return m_strDevice; }
    int InBufferCount() override;
    int OutBufferCount() override;
    int ReadBytes(unsigned char* pDst, int n) override;
    void WriteBytes(const unsigned char* pData, int nLength) override;
    void DiscardInput() override;

private:
    /// The device to open for nPort; "COM<n>" names a number outside the map.
    std::string ResolveDevice(int nPort) const;
    ICommPort& Line();

    std::optional<std::string> m_fixedDevice;
    std::string m_strDevice;
    std::unique_ptr<ICommPort> m_pLine;  ///< the device last opened, or none
};

/// A port for one device name: the loopback device for "loop://", else a serial device.
std::unique_ptr<ICommPort> MakeDevicePort(const std::string& strDevice);

} // namespace pakrun
