#pragma once
// The serial line as the run sees it. Implemented on Qt SerialPort (src/serial), by the
// built-in loopback device, and by fakes in tests.
//
// Errors: a port reports every failure by throwing CCommError with the device and the cause,
// and nothing else; it neither shows nor logs it. The run catches it (see RunHost.h).

#include "script/LineSettings.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace pakrun {

/// What kind of failure a CCommError reports.
enum class ECommFailure {
    Refused,   ///< an operation was refused: open, settings, a write the driver would not take
    LineLost,  ///< the line went away while open: hang-up, device removed, connection closed
};

/// A failure of the serial line: the device it concerns and the cause, in plain words (UTF-8).
class CCommError : public std::runtime_error {
public:
    CCommError(std::string strDevice, std::string strCause, ECommFailure eKind = ECommFailure::Refused)
        : std::runtime_error(strDevice + ": " + strCause), m_strDevice(std::move(strDevice)),
          m_strCause(std::move(strCause)), m_eKind(eKind) {}
    const std::string& Device() const { return m_strDevice; }
    const std::string& Cause() const { return m_strCause; }
    bool IsLineLost() const { return m_eKind == ECommFailure::LineLost; }

private:
    std::string m_strDevice;
    std::string m_strCause;
    ECommFailure m_eKind;
};

/// A modem line that a script sets.
enum class EModemLine { Dtr, Rts };

/// Every operation but ClosePort may throw CCommError.
///
/// A lost line (the device hung up or was removed, the connection closed): the port keeps
/// the bytes that arrived before, InBufferCount and ReadBytes still hand them over, and then
/// every operation throws CCommError with ECommFailure::LineLost until the port is closed.
/// A receive or >WAIT that the failure interrupts logs what it took with "LINE LOST".
class ICommPort {
public:
    virtual ~ICommPort() = default;
    /// Opens the device the port was made for (a path, a Windows name or a URL, chosen before
    /// the run) with the line settings the script gave, parsed before the run. DTR and RTS
    /// are raised.
    virtual void OpenPort(const LineSettings& settings) = 0;
    /// Closes the port when it is open; never throws.
    virtual void ClosePort() = 0;
    virtual bool IsOpen() const = 0;
    /// The device that the last OpenPort opened or tried to open (for messages).
    virtual std::string DeviceName() const = 0;
    /// Bytes received and not yet read.
    virtual int InBufferCount() = 0;
    /// Bytes written and not yet on the wire: the port's own queue and the driver's.
    virtual int OutBufferCount() = 0;
    /// Removes up to n waiting bytes, in arrival order, into pDst; returns how many.
    virtual int ReadBytes(unsigned char* pDst, int n) = 0;
    /// Queues nLength bytes for sending.
    virtual void WriteBytes(const unsigned char* pData, int nLength) = 0;
    /// Drops every byte received and not yet read.
    virtual void DiscardInput() = 0;
    /// Raises (bOn) or lowers a modem line of the open port. A device that cannot carry the
    /// line (a raw TCP connection, a replayed log) throws CCommError saying so; one that only
    /// plays a line (loop://, a pseudo-terminal, which has no modem lines) takes it as done.
    virtual void SetModemLine(EModemLine eLine, bool bOn) = 0;
    /// Starts (bOn) or ends a break on the line; a device that cannot send one fails as
    /// SetModemLine does.
    virtual void SetBreak(bool bOn) = 0;
    /// True when written bytes leave as a peer takes them (a network device), not at the
    /// pace of a line: a send then looks at OutBufferCount at every pump, and the port
    /// itself fails a peer that has gone or takes nothing.
    virtual bool IsPacedByPeer() const { return false; }
    /// How many bytes of the last WriteBytes have left for certain, when the port can tell
    /// (also after a failure or a close); a send cut short logs that many.
    virtual std::optional<int> SentOfLastWrite() const { return std::nullopt; }
    /// Where the client of a device that Pakrun serves reaches it, once open ("pty: /dev/pts/7",
    /// "listen: 127.0.0.1:5000"); empty for a device that Pakrun opens as its client.
    virtual std::string ServedAt() const { return {}; }
};

} // namespace pakrun
