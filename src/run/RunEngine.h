#pragma once
// Carries out the body of a checked script against the serial line and writes its log.

#include "log/ResultLog.h"
#include "run/CommPort.h"
#include "run/RunHost.h"
#include "script/LineSettings.h"
#include "script/Script.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace pakrun {

class CPacketMatcher;

inline constexpr int IDT_WAIT = 61218;

/// The most bytes one receive or >WAIT keeps by default: 256 MiB.
inline constexpr int kDefaultReceiveLimit = 256 * 1024 * 1024;

/// How a run that passed its checks ended.
enum class ERunEnd {
    Finished,     ///< >END, or the lines ran out
    Cancelled,    ///< OnCommCancel during the run
    ScriptError,  ///< a body line was rejected (its box shown); no log to show
    OpenFailed,   ///< the port could not be opened; no log was written
    PortFailed,   ///< the port failed during the run; the log so far is kept
    TimedOut,     ///< a receive ran out of time (its box shown); the log is shown as after a cancel
    OutOfMemory,  ///< a receive passed its limit, or memory ran out; the log so far is kept
};

struct RunOutcome {
    ERunEnd eEnd = ERunEnd::Finished;
    std::string strDevice;  ///< OpenFailed, PortFailed: the device
    std::string strCause;   ///< OpenFailed, PortFailed: what went wrong (UTF-8)
    msg::Message cause;     ///< OutOfMemory: what stopped the run
    bool bBeforeLog = false;  ///< Cancelled while the port opened: no log was begun
    /// True when the run's log is to be shown, as after a cancel.
    bool ShowLog() const
    {
        return eEnd == ERunEnd::Finished || (eEnd == ERunEnd::Cancelled && !bBeforeLog)
            || eEnd == ERunEnd::PortFailed || eEnd == ERunEnd::TimedOut || eEnd == ERunEnd::OutOfMemory;
    }
};

/// Ends a run whose receive reached its limit or that ran out of memory; Cause() is the
/// engine text that says which. The receive's bytes are logged with "OVERFLOW" first.
class CRunOverflow : public std::runtime_error {
public:
    explicit CRunOverflow(msg::Message cause) : std::runtime_error(msg::Compose(cause)), m_cause(std::move(cause)) {}
    const msg::Message& Cause() const { return m_cause; }

private:
    msg::Message m_cause;
};

class CRunEngine {
public:
    /// The log goes to sink as it is written.
    CRunEngine(CScript& script, ICommPort& port, IRunHost& host, IAlerts& alerts, ILogSink& sink);
    /// The log is collected in strPendingText.
    CRunEngine(CScript& script, ICommPort& port, IRunHost& host, IAlerts& alerts,
               std::string& strPendingText);

    /// Opens the port with the script's settings, writes the log header, discards waiting
    /// input and walks the body from m_nCurLine (the script's first body line). True when the log is to be shown
    /// (>END, lines used up, cancel); false after a script error (its box shown).
    /// A port failure throws CCommError; the port is closed then and whatever was logged
    /// stays in the log, a waiting receive's bytes included.
    bool ExecuteBody();
    /// The run after its checks: sets m_bCommActive, calls ExecuteBody, and on every path
    /// releases the packet table and closes the port. Port failures end up in the outcome.
    RunOutcome RunBody();
    /// Logs and removes the bytes waiting now (a snapshot); does nothing after a cancel.
    void DrainInput();
    /// Waits for the nCount bytes at pExpected, or for nCount bytes when pExpected is null,
    /// taking no byte past the match; logs every byte it took with its status: OK, CANCELED,
    /// TIMEOUT when the script's time-out (m_nReceiveTimeout) ran out first, or LINE LOST
    /// when the port failed while it waited. Reaching m_nReceiveLimit bytes without the match
    /// or the count, or running out of memory, logs them with OVERFLOW and throws CRunOverflow.
    void ReceiveUntil(const unsigned char* pExpected, int nCount);
    /// The same for a packet of the table, whose any-bytes match any byte and whose checked
    /// checksums must hold over the bytes received.
    void ReceiveUntil(const PacketDef& packet);

    // Port operations of the communicating dialog.
    /// Opens the port with the settings the header scan read.
    bool OpenPort(const LineSettings& settings);
    void ClosePort();
    /// Writes the whole packet and returns when it has left the driver (or on a cancel).
    /// A failure of the port throws; the packet is then not logged as sent.
    bool SendBytes(const unsigned char* pData, int nLength);

    /// Cancel of the run: closes the port and clears m_bCommActive.
    void OnCommCancel();
    void OnTimer(int nIDEvent);

    /// The line being carried out (0-based); ExecuteBody starts it on the script's first body line.
    int m_nCurLine = 0;
    /// Time-out of every >RECEIVE n and >RECEIVE[n] carried out from now on, in ms; 0: none.
    /// ExecuteBody starts it at the header's; a "$Timeout" line of the body replaces it.
    unsigned int m_nReceiveTimeout = 0;
    bool m_bCommActive = false;
    bool m_bTimerExpired = false;
    /// Set while the port opens; stays set when the open failed, for the host to clear.
    bool m_bOpeningPort = false;
    /// Set when the time-out of the last receive ran out before its bytes came.
    bool m_bReceiveTimedOut = false;
    /// The most bytes a receive or a >WAIT keeps; reaching it stops the run (the bytes past
    /// it stay in the port), so that a flood cannot take all memory.
    int m_nReceiveLimit = kDefaultReceiveLimit;

private:
    /// Selects the error's line and shows its box.
    void ShowError(const ScriptError& error);
    /// Waits until the port has no byte left to send, at the pace of the line.
    void WaitUntilSent();
    /// Waits until a peer has taken every byte sent, looking at every pump.
    void WaitUntilTaken();
    /// The entry of a send that ended before the whole packet had left: as many bytes as
    /// the port says left, else none.
    void LogSendCut(int n, EReceiveStatus eStatus);
    /// Walks the body lines from m_nCurLine; ExecuteBody's loop.
    bool WalkBody();
    /// Carries out one recognised line as a step reported to the host; false when the run
    /// stops there (>END, or a receive that timed out, whose box is then shown).
    bool ExecuteStep(const BodyCommand& cmd, const std::string& strLine);
    /// What the step of cmd on the current line will wait for.
    StepStart DescribeStep(const BodyCommand& cmd) const;
    /// Ends the step with eStatus unless it has one, and reports it to the host.
    void FinishStep(EReceiveStatus eStatus, std::chrono::steady_clock::time_point start);
    /// Logs the bytes a receive (or a >WAIT when bDrain) kept with OVERFLOW and throws
    /// CRunOverflow with cause.
    [[noreturn]] void StopOnOverflow(const std::vector<unsigned char>& received, bool bDrain, const msg::Message& cause);
    /// >REPEAT opens its first pass; >NEXT opens the next pass of the innermost one (moving
    /// m_nCurLine back to its line) or closes it after its last. False, with the box shown,
    /// for a nesting the check refuses (the text may have been edited since).
    bool ExecuteRepeat(const BodyCommand& cmd);
    /// Logs the beginning of the innermost >REPEAT's pass and tells the host.
    void BeginPass();
    /// Carries out one recognised line; false when the run stops there (>END).
    bool ExecuteCommand(const BodyCommand& cmd);
    void ExecuteSend(int n);
    void ExecuteReceive(const BodyCommand& cmd);
    void ExecuteWait(unsigned int ms);
    /// >DTR or >RTS: sets the line, then logs it.
    void ExecuteModemLine(EModemLine eLine, bool bOn);
    /// >BREAK: holds a break on the line for ms (cut short by a cancel), logged as it begins.
    void ExecuteBreak(unsigned int ms);
    /// Pumps until ms have passed or the run is cancelled.
    void Sleep(unsigned int ms);
    /// ReceiveUntil with the packet's matcher, or none for a count.
    void ReceiveWith(CPacketMatcher* pMatcher, int nCount);
    /// Takes the bytes waiting now into received, up to the match or the count; true on a match.
    bool TakeWaiting(std::vector<unsigned char>& received, CPacketMatcher* pMatcher, int nCount);
    /// Appends every byte waiting now to bytes, up to m_nReceiveLimit.
    void TakeAllWaiting(std::vector<unsigned char>& bytes);
    /// The drain after bytes taken earlier (during a >WAIT): logs them with those waiting now.
    void DrainAfter(std::vector<unsigned char>& bytes);
    /// Appends up to n waiting bytes to received; returns how many came.
    int ReadInto(std::vector<unsigned char>& received, int n);

    CScript& m_script;
    ICommPort& m_port;
    IRunHost& m_host;
    IAlerts& m_alerts;
    CResultLog m_log;
    LineSettings m_lineSettings;  ///< of the open port: how fast its line sends
    RunStep m_step;  ///< the step being carried out; the commands fill in bytes and status

    /// A >REPEAT being carried out: its line, its count and the pass under way (from 1).
    struct RepeatPass {
        int nLine;
        unsigned int nCount;
        unsigned int nPass;
    };
    std::vector<RepeatPass> m_repeats;  ///< innermost last; at most kMaxRepeatDepth

    // The times of a run with "$LogTime ms", on the host's clock.
    using TimePoint = std::chrono::steady_clock::time_point;
    TimePoint m_startAt;     ///< when >START was logged
    TimePoint m_lastSendAt;  ///< when the last send ended (>START before the first)
    /// The byte times of bytes taken at firstAt and lastAt, for a timed run that took any.
    std::optional<ByteTimes> TimesOf(int nBytes, TimePoint firstAt, TimePoint lastAt) const;
};

} // namespace pakrun
