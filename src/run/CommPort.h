#pragma once
// The serial line as the run sees it. Implemented on Qt SerialPort (src/serial), by the
// built-in loopback device, and by fakes in tests.

#include <stdexcept>
#include <string>

namespace pakrun {

/// A failure of the serial line: the device it concerns and the cause, in plain words (UTF-8).
class CCommError : public std::runtime_error {
public:
    CCommError(std::string strDevice, std::string strCause)
        : std::runtime_error(strDevice + ": " + strCause), m_strDevice(std::move(strDevice)),
          m_strCause(std::move(strCause)) {}
    const std::string& Device() const { return m_strDevice; }
    const std::string& Cause() const { return m_strCause; }

private:
    std::string m_strDevice;
    std::string m_strCause;
};

/// Every operation but ClosePort may throw CCommError.
class ICommPort {
public:
    virtual ~ICommPort() = default;
    /// Opens port number nPort (1..16, through the port map) or the device the port was made
    /// for, with a settings string "baud,parity,data,stop". DTR and RTS are raised.
    virtual void OpenPort(int nPort, const std::string& strSettings) = 0;
    /// Closes the port when it is open; never throws.
    virtual void ClosePort() = 0;
    virtual bool IsOpen() const = 0;
    /// The device that the last OpenPort opened or tried to open (for messages).
    virtual std::string DeviceName() const = 0;
    /// Bytes received and not yet read.
    virtual int InBufferCount() = 0;
    /// Bytes written and not yet sent.
    virtual int OutBufferCount() = 0;
    /// Removes up to n waiting bytes, in arrival order, into pDst; returns how many.
    virtual int ReadBytes(unsigned char* pDst, int n) = 0;
    /// Queues nLength bytes for sending.
    virtual void WriteBytes(const unsigned char* pData, int nLength) = 0;
    /// Drops every byte received and not yet read.
    virtual void DiscardInput() = 0;
};

} // namespace pakrun
