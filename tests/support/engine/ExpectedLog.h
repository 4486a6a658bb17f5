#pragma once
// What a run's log should read, composed with the log's own writers, and small helpers for
// making scripts and byte strings. Shared by the engine tests and the end-to-end tests.

#include "log/ResultLog.h"

#include <optional>
#include <string>
#include <vector>

namespace pakrun::test {

using Bytes = std::vector<unsigned char>;

/// The log a run should have written, composed with the log's own writers.
class CExpectedLog {
public:
    explicit CExpectedLog(const std::string& strSettings = "9600,n,8,1", const std::string& strTitle = "test.txt");
    CExpectedLog& Send(int n, const Bytes& bytes);
    CExpectedLog& ReceivePacket(int n) { m_log.LogReceivePacket(n); return *this; }
    CExpectedLog& ReceiveCount(int n) { m_log.LogReceiveCount(n); return *this; }
    CExpectedLog& ReceiveBare() { m_log.LogReceiveBare(); return *this; }
    CExpectedLog& Result(const Bytes& bytes, EReceiveStatus eStatus, std::optional<ByteTimes> times = std::nullopt);
    /// OK when bOk, else CANCELED.
    CExpectedLog& Result(const Bytes& bytes, bool bOk) { return Result(bytes, bOk ? EReceiveStatus::Ok : EReceiveStatus::Canceled); }
    CExpectedLog& Wait(unsigned int ms) { m_log.LogWait(ms); return *this; }
    CExpectedLog& Drain(const Bytes& bytes, std::optional<EReceiveStatus> status = std::nullopt);
    CExpectedLog& End();
    CExpectedLog& Pass(unsigned int nPass, unsigned int nCount) { m_log.LogRepeatPass(nPass, nCount); return *this; }
    CExpectedLog& Dtr(bool bOn) { m_log.LogModemLine(true, bOn); return *this; }
    CExpectedLog& Rts(bool bOn) { m_log.LogModemLine(false, bOn); return *this; }
    CExpectedLog& Break(unsigned int ms) { m_log.LogBreak(ms); return *this; }
    /// The heads from now on carry "@ ms" (a log of "$LogTime ms").
    CExpectedLog& At(long long ms)
    {
        m_nAtMs = ms;
        m_log.TimeEntries([this] { return m_nAtMs; });
        return *this;
    }
    const std::string& Text() const { return m_strText; }

private:
    std::string m_strText;
    CResultLog m_log{m_strText};
    long long m_nAtMs = 0;
};

/// A script: signature, the header lines, >START, the body lines, joined by CR LF.
std::string MakeScript(const std::vector<std::string>& header, const std::vector<std::string>& body);
/// The line index of body line i of such a script.
inline int BodyLine(const std::vector<std::string>& header, int i) { return 2 + static_cast<int>(header.size()) + i; }

/// The documented example run's log, written out in full (time stamps masked): packet
/// 02 41 42 03 sent, 06 arriving during >WAIT 100, 02 31 03 for >RECEIVE 3, an empty drain.
std::string ExampleRunLog();

/// Replaces every "YYYY-MM-DD hh:mm:ss" with a fixed mask.
std::string MaskTimeStamps(const std::string& strLog);
Bytes Range(int nFirst, int nCount);

} // namespace pakrun::test
