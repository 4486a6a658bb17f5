#pragma once
// "pty://[LINK]": a new pseudo-terminal on which the script plays the device. The run talks
// on the master side; a client opens the other end, whose path is announced once the pty is
// made ("pty: /dev/pts/7") and, with LINK, named by a symbolic link for as long as the port
// is open (an existing file of that name is refused, never replaced). The line settings go
// to the pty in raw mode as far as it keeps them: Linux keeps the speed and the stop bits,
// and holds every pty at 8 data bits without parity.
// This port holds the other end open too, so that a client's coming and going is no
// hang-up: a run waits for its client as it waits for data. A close first removes the link,
// then lets the client read what was sent to it (bounded), then ends the pty. Unix only.

#include "run/CommPort.h"
#include "serial/ByteQueue.h"
#include "serial/DeviceChoice.h"

#include <QSocketNotifier>

#include <chrono>
#include <memory>
#include <string>

namespace pakrun {

class CPtyPort : public ICommPort {
public:
    /// Received bytes held at most; beyond, the client's writes wait in the system.
    static constexpr std::size_t kMaxHeld = kMaxInputHeld;
    /// How long a close waits for the client to read what was sent to it.
    static constexpr std::chrono::milliseconds kCloseLinger{1000};

    /// strLink: the symbolic link to make (empty: none).
    CPtyPort(std::string strDevice, std::string strLink, DeviceAnnouncer fnAnnounce);
    ~CPtyPort() override;

    void OpenPort(const LineSettings& settings) override;
    void ClosePort() override;
    bool IsOpen() const override { return m_nMaster >= 0; }
    std::string DeviceName() const override { return m_strDevice; }
    std::string ServedAt() const override { return IsOpen() ? "pty: " + m_strSlavePath : std::string(); }
    int InBufferCount() override;
    /// Bytes the system has not taken yet; what the pty holds for a client that does not
    /// read is not counted, so that a send never waits for a client to come.
    int OutBufferCount() override;
    int ReadBytes(unsigned char* pDst, int n) override;
    void WriteBytes(const unsigned char* pData, int nLength) override;
    /// Drops the bytes received, but not at the first call after the open: nothing can
    /// have come before the client was told where the pty is, so the run's drop of stale
    /// input keeps what the client sent at once.
    void DiscardInput() override;
    /// A pseudo-terminal has no modem lines and sends no break: both are taken as done.
    void SetModemLine(EModemLine eLine, bool bOn) override { (void)eLine; (void)bOn; CheckOpen(); }
    void SetBreak(bool bOn) override { (void)bOn; CheckOpen(); }

    /// The path of the other end while open.
    const std::string& SlavePath() const { return m_strSlavePath; }

private:
    void MakePty();
    void ApplySettings(const LineSettings& settings);
    void MakeLink();
    void RemoveLink();
    /// Waits, up to kCloseLinger, until the client has read every byte sent to it.
    void LetClientRead();
    /// Takes what the client has written, up to kMaxHeld.
    void ReadMaster();
    /// Writes queued bytes as far as the system takes them.
    void WritePending();
    void CheckOpen() const;
    [[noreturn]] void Fail(const QString& strCause) const;

    std::string m_strDevice;
    std::string m_strLink;
    DeviceAnnouncer m_fnAnnounce;
    int m_nMaster = -1;
    int m_nSlave = -1;
    std::string m_strSlavePath;
    bool m_bLinkMade = false;
    bool m_bJustOpened = false;  ///< opened, and no DiscardInput since
    CByteQueue m_input;
    std::string m_strPending;  ///< written bytes the system has not taken yet
    std::unique_ptr<QSocketNotifier> m_pReadNotifier;
    std::unique_ptr<QSocketNotifier> m_pWriteNotifier;
};

} // namespace pakrun
