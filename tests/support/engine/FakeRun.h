#pragma once
// Fakes around the run engine: a scripted serial port, a host whose pump delivers scripted
// events, and a rig that runs a script text through CRunEngine with them and CFakeAlerts.

#include "ExpectedLog.h"
#include "FakeAlerts.h"
#include "run/CommPort.h"
#include "run/RunEngine.h"
#include "run/RunHost.h"
#include "script/Script.h"
#include "script/TextLines.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pakrun::test {

/// The line settings that a settings string a test writes ("19200,o,7,2") gives; throws
/// std::invalid_argument for a string that no port opens with.
LineSettings Settings(const std::string& strText);

/// A port whose incoming bytes the test feeds; it records what is written and read.
class CFakePort : public ICommPort {
public:
    void OpenPort(const LineSettings& settings) override;
    void ClosePort() override;
    bool IsOpen() const override { return m_bOpen; }
    std::string DeviceName() const override { return "/dev/fake0"; }
    int InBufferCount() override;
    int OutBufferCount() override;
    int ReadBytes(unsigned char* pDst, int n) override;
    void WriteBytes(const unsigned char* pData, int nLength) override;
    void DiscardInput() override;
    void SetModemLine(EModemLine eLine, bool bOn) override;
    void SetBreak(bool bOn) override;
    bool IsPacedByPeer() const override { return m_nPeerTook.has_value(); }
    std::optional<int> SentOfLastWrite() const override { return m_nPeerTook; }

    /// Bytes that the device sends now.
    void Arrive(const Bytes& bytes) { m_in.insert(m_in.end(), bytes.begin(), bytes.end()); }
    /// The line is lost: from now on every operation but ClosePort throws CCommError with
    /// this cause.
    void Fail(const std::string& strCause) { m_strFailure = strCause; }
    /// Sends what was written (the host's pump calls this), unless a driver queue holds it.
    void Transmit() { m_nOutPending = 0; }
    /// The fake clock moves by ms (the host's wait timer moves it): the driver queue drains.
    void Elapse(unsigned int ms);
    Bytes Waiting() const { return Bytes(m_in.begin(), m_in.end()); }
    /// The fake clock, in ms since the port was made.
    long long FakeMs() const { return m_nDriverMs; }

    std::string m_strOpenError;        ///< when set, OpenPort throws with it
    std::string m_strWriteError;       ///< when set, WriteBytes throws with it (a refusal)
    /// Called after each SetModemLine that took (a device that answers a line, say).
    std::function<void(EModemLine eLine, bool bOn)> m_fnOnModemLine;
    std::string m_strControlError;     ///< when set, SetModemLine and SetBreak throw with it
    /// Every modem line and break set, with the fake time in ms when it was made:
    /// "DTR 1 @0", "BREAK 0 @250".
    std::vector<std::string> m_controls;
    int m_nOutExtra = 0;               ///< unsent bytes that never leave (a stuck line)
    /// When above 0, written bytes wait in a driver queue that sends this many bytes a
    /// second of the fake clock, as a UART's does.
    int m_nDriverBytesPerSecond = 0;
    /// When set, a network device: bytes leave as a peer takes them, and this many of the
    /// last write have (the test moves it; m_nOutExtra holds back the rest).
    std::optional<int> m_nPeerTook;
    /// When set, every byte written arrives back at once, as on a looped-back line.
    bool m_bEcho = false;
    /// When set, OpenPort runs it (as a pump while connecting would) and then throws
    /// when the port was closed meanwhile.
    std::function<void()> m_fnDuringOpen;
    bool m_bOpen = false;
    std::string m_strOpenedSettings;  ///< the settings of the last OpenPort, as text
    Bytes m_written;
    std::vector<int> m_reads;          ///< the n of every ReadBytes
    int m_nPolls = 0;                  ///< InBufferCount calls
    int m_nUsedWhileClosed = 0;        ///< operations on a closed port
    int m_nCloses = 0;

private:
    void Check();
    void SetControl(const char* pszName, bool bOn);

    std::deque<unsigned char> m_in;
    int m_nOutPending = 0;
    long long m_nDriverWritten = 0;  ///< bytes that went into the driver queue
    long long m_nDriverMs = 0;       ///< fake time since the driver queue began
    std::string m_strFailure;
};

/// Thrown by the fake pump when a run would wait forever.
struct RunHangs : std::logic_error {
    RunHangs() : std::logic_error("the run waits for an event that never comes") {}
};

/// A host whose pump hands out one scripted event per call. Events queued for a line are
/// added when that line starts. With no event left, a running wait timer fires; with
/// nothing at all to deliver, the pump throws RunHangs after a bound within one line.
class CFakeHost : public IRunHost {
public:
    explicit CFakeHost(CFakePort& port) : m_port(port) {}

    void PumpOneMessage() override;
    void StartWaitTimer(unsigned int ms, std::function<void()> fnExpired) override;
    void KillWaitTimer() override { m_fnTimer = nullptr; }
    /// The port's fake clock: it moves with the wait timer and with CFakePort::Elapse.
    std::chrono::steady_clock::time_point Now() const override
    {
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(m_port.FakeMs()));
    }
    std::string GetTitle() const override { return m_strTitle; }
    void OnRunProgress(int nLine, int nReceived) override;
    void OnStepStart(const StepStart& step) override { m_starts.push_back(step); }
    void OnStepDone(const RunStep& step) override { m_steps.push_back(step); }

    /// Queues events to be pumped, one per pump, once line nLine starts.
    void AtLine(int nLine, std::vector<std::function<void()>> events);
    /// Runs fnAction at once when line nLine starts (bytes already waiting, say).
    void AtLineStart(int nLine, std::function<void()> fnAction) { m_atLineStart[nLine].push_back(std::move(fnAction)); }

    std::string m_strTitle = "test.txt";
    int m_nPumps = 0;
    std::vector<unsigned int> m_timers;               ///< every timer started, in ms
    std::vector<std::pair<int, int>> m_progress;      ///< every OnRunProgress
    std::vector<StepStart> m_starts;                  ///< every step announced
    std::vector<RunStep> m_steps;                     ///< every step reported
    bool TimerRunning() const { return static_cast<bool>(m_fnTimer); }

private:
    CFakePort& m_port;
    unsigned int m_nTimerMs = 0;  ///< of the running wait timer
    std::deque<std::function<void()>> m_events;
    std::map<int, std::vector<std::function<void()>>> m_atLine;
    std::map<int, std::vector<std::function<void()>>> m_atLineStart;
    std::function<void()> m_fnTimer;
    int m_nIdlePumps = 0;
};

/// One script run through the engine with fakes all around.
struct CRunRig {
    explicit CRunRig(const std::string& strScript);

    /// The run's checks, then RunBody.
    RunOutcome Run();
    /// The log with every time stamp masked.
    std::string MaskedLog() const;
    bool PacketsReleased() const;

    CTextLines m_text;
    CFakeAlerts m_alerts;
    CScript m_script;
    CFakePort m_port;
    CFakeHost m_host;
    std::string m_strPending;
    CRunEngine m_engine;
};

} // namespace pakrun::test
