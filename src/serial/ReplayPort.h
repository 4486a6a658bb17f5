#pragma once
// "replay://FILE": a saved run log played back as the device. Each packet the script sends
// must be the next packet the log shows sent; the bytes the log shows received after that
// send (up to the next one) then become readable. Bytes logged before the first send are
// readable from the first use of the line after the open. A send that differs, or one
// beyond the log's sends, is a port failure that names the step and both byte strings.
// The log must be a regular file (InputFile.h); anything else fails the open at once, naming
// why. The log is read as a stream: the open reads its header and what came before the first
// send, and each send reads the next recorded send from the file, so a log of any length
// opens at once and memory holds one send's worth (at most kMaxRecordedBytes).

#include "log/LogReader.h"
#include "run/CommPort.h"
#include "serial/ByteQueue.h"

#include <QFile>
#include <QObject>

#include <memory>

namespace pakrun {

class CReplayPort : public ICommPort {
public:
    CReplayPort(std::string strDevice, std::string strFile);

    void OpenPort(const LineSettings& settings) override;
    void ClosePort() override;
    bool IsOpen() const override { return m_bOpen; }
    std::string DeviceName() const override { return m_strDevice; }
    int InBufferCount() override;
    int OutBufferCount() override;
    int ReadBytes(unsigned char* pDst, int n) override;
    void WriteBytes(const unsigned char* pData, int nLength) override;
    void DiscardInput() override;
    /// A log holds no modem lines: both throw, saying so.
    void SetModemLine(EModemLine eLine, bool bOn) override;
    void SetBreak(bool bOn) override;

private:
    void CheckOpen() const;
    [[noreturn]] void RefuseControl(std::optional<EModemLine> line) const;
    /// Opens the log into m_file; throws CCommError when it is missing or not a regular file.
    void OpenLogFile();
    /// Up to nMax bytes of the log; throws CCommError when it cannot be read.
    std::size_t ReadLog(char* pDst, std::size_t nMax);
    [[noreturn]] void ThrowNotALog(const msg::Message& error) const;
    /// Makes the bytes logged before the first send readable, once per open.
    void StartPlaying();
    void MakeReadable(const std::string& strBytes);

    std::string m_strDevice;
    std::string m_strFile;
    QFile m_file;
    std::unique_ptr<CRunLogReader> m_pReader;
    std::string m_strReceivedFirst;
    std::size_t m_nNextSend = 0;  ///< how many sends were played
    bool m_bPlaying = false;
    bool m_bOpen = false;
    CByteQueue m_input;
    QObject m_waker;  ///< receives the event that wakes a waiting event loop
};

} // namespace pakrun
