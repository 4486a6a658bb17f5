#pragma once
// A serial device: a path such as /dev/ttyUSB0 on QSerialPort (DevicePort.cpp), or a name
// such as COM3 through the Win32 comm calls (DevicePortWin.cpp).
// Received bytes wait in the port's buffer, up to kMaxInputHeld; while it is full the
// driver holds what comes next, and the buffer is topped up from it as the run reads. A line
// that fails (hang-up, removal) is closed at once; the bytes received before
// are still handed over, and then every operation reports the failure until the port is
// closed or opened again.

#include "run/CommPort.h"
#include "serial/ModemLines.h"

#ifdef _WIN32
#include "serial/WinComm.h"

#include <QObject>
#include <QString>

#include <atomic>
#else
#include <QSerialPort>
#endif

namespace pakrun {

class CDevicePort : public ICommPort {
public:
    explicit CDevicePort(std::string strDevice, ModemLines lines = {});
    ~CDevicePort() override;

    void OpenPort(const LineSettings& settings) override;
    void ClosePort() override;
    bool IsOpen() const override;
    std::string DeviceName() const override { return m_strDevice; }
    int InBufferCount() override;
    /// Bytes not yet on the wire: QSerialPort's queue and the driver's (TIOCOUTQ; on
    /// Windows the comm driver's output queue). A pseudo-terminal counts only the first.
    int OutBufferCount() override;
    int ReadBytes(unsigned char* pDst, int n) override;
    void WriteBytes(const unsigned char* pData, int nLength) override;
    void DiscardInput() override;
    /// A device without modem lines takes them as done: a pseudo-terminal, or on Windows a
    /// driver that does not support them.
    void SetModemLine(EModemLine eLine, bool bOn) override;
    void SetBreak(bool bOn) override;

private:
    void ApplySettings(const LineSettings& settings);
    void RaiseModemLines();
    void CheckUsable() const;

    std::string m_strDevice;
    ModemLines m_lines;
#ifdef _WIN32
    /// Closes the port and throws strCause, with the system's text of dwError after it.
    [[noreturn]] void FailOpen(const QString& strCause, unsigned long dwError);
    /// Throws the refusal of a modem line (or of the break, for none) with the system's cause.
    [[noreturn]] void FailControl(std::optional<EModemLine> line, unsigned long dwError);
    std::string DescribeOpenFailure(unsigned long dwError) const;
    /// Called on the I/O thread: ends the wait of the thread that uses the port, with one
    /// queued call at a time.
    void WakeUser();

    CWinComm m_comm;
    QObject m_user;  ///< lives on the thread that made the port; the wake-ups go to it
    std::atomic<bool> m_bWakePosted{false};
#else
    [[noreturn]] void FailOpen(const QString& strCause);
    /// Throws the refusal of a modem line (or of the break, for none) with Qt's cause.
    [[noreturn]] void FailControl(std::optional<EModemLine> line);
    std::string DescribeOpenFailure() const;
    /// Writes what the driver takes at once straight to the device, bypassing QSerialPort's
    /// queue, whose write notifier costs extra system calls and a pass of the event loop for
    /// every write. nSent gets how many bytes went. True when the rest is only to be queued:
    /// the driver is full (or bytes wait already), and QSerialPort sends it once the driver
    /// takes more; asking the driver again now would fail as if the line were lost. False
    /// when QSerialPort is to write the rest itself now, and meet and report any failure.
    bool WriteDirect(const unsigned char* pData, int nLength, int& nSent);
    /// After a read from a full buffer: takes what the driver holds into the room made,
    /// as QSerialPort stops reading the driver while its buffer is full.
    void TopUp();
    void OnErrorOccurred(QSerialPort::SerialPortError error);
    /// Bytes the driver holds that have not gone out on the line.
    qint64 DriverQueue();

    QSerialPort m_port;
    std::string m_strFailure;  ///< why the line was lost while open; empty when it was not
    QByteArray m_lastBytes;    ///< bytes received before the line was lost, not yet read
    bool m_bHasLine = true;    ///< false for a pseudo-terminal, whose driver queue is no line
#endif
};

} // namespace pakrun
