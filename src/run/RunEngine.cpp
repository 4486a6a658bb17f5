#include "run/RunEngine.h"

#include "log/HexDump.h"
#include "run/WaitTimerGuard.h"
#include "script/Messages.h"

#include <algorithm>

namespace pakrun {

namespace {

/// Empties the packet table and closes the port when a run is left, by any path.
class CRunCleanup {
public:
    CRunCleanup(CScript& script, CRunEngine& engine) : m_script(script), m_engine(engine) {}
    ~CRunCleanup()
    {
        m_script.FreePackets();
        m_engine.ClosePort();
    }
    CRunCleanup(const CRunCleanup&) = delete;
    CRunCleanup& operator=(const CRunCleanup&) = delete;

private:
    CScript& m_script;
    CRunEngine& m_engine;
};

} // namespace

CRunEngine::CRunEngine(CScript& script, ICommPort& port, IRunHost& host, IAlerts& alerts,
                       ILogSink& sink)
    : m_script(script), m_port(port), m_host(host), m_alerts(alerts), m_log(sink)
{
}

CRunEngine::CRunEngine(CScript& script, ICommPort& port, IRunHost& host, IAlerts& alerts,
                       std::string& strPendingText)
    : m_script(script), m_port(port), m_host(host), m_alerts(alerts), m_log(strPendingText)
{
}

RunOutcome CRunEngine::RunBody()
{
    CRunCleanup cleanup(m_script, *this);
    RunOutcome outcome;
    m_bCommActive = true;
    m_bReceiveTimedOut = false;
    try {
        if (!ExecuteBody())
            outcome.eEnd = ERunEnd::ScriptError;
        else if (m_bReceiveTimedOut)
            outcome.eEnd = ERunEnd::TimedOut;
        else if (!m_bCommActive)
            outcome.eEnd = ERunEnd::Cancelled;
    } catch (const CCommError& e) {
        if (!m_bCommActive) {
            // A cancel closed the port under an operation that waited (a network open).
            outcome.eEnd = ERunEnd::Cancelled;
            outcome.bBeforeLog = m_bOpeningPort;
            m_bOpeningPort = false;
            return outcome;
        }
        outcome.eEnd = m_bOpeningPort ? ERunEnd::OpenFailed : ERunEnd::PortFailed;
        outcome.strDevice = e.Device();
        outcome.strCause = e.Cause();
    } catch (const CRunOverflow& e) {
        outcome.eEnd = ERunEnd::OutOfMemory;
        outcome.cause = e.Cause();
    } catch (const std::bad_alloc&) {
        // Whatever the run was doing has been unwound, its memory given back: the log so far
        // stays, and the host can keep it.
        outcome.eEnd = ERunEnd::OutOfMemory;
        outcome.cause = msg::kOutOfMemory;
    }
    return outcome;
}

bool CRunEngine::ExecuteBody()
{
    m_nCurLine = m_script.m_nBodyLine;
    m_nReceiveTimeout = m_script.m_nHeaderTimeout;
    m_repeats.clear();
    try {
        OpenPort(m_script.m_lineSettings);
        m_log.TimeEntries(nullptr);
        m_log.LogStart(m_host.GetTitle(), m_script.m_strSettings, GetTimeStamp('-'), m_port.ServedAt());
        m_startAt = m_host.Now();
        m_lastSendAt = m_startAt;
        if (m_script.m_bLogTime)
            m_log.TimeEntries([this] {
                return std::chrono::duration_cast<std::chrono::milliseconds>(m_host.Now() - m_startAt).count();
            });
        m_port.DiscardInput();
        return WalkBody();
    } catch (...) {
        ClosePort();
        throw;
    }
}

bool CRunEngine::WalkBody()
{
    // The line count is taken once; each line is read as it stands when it is reached.
    const int nLines = m_script.GetLineCount();
    std::string strLine;
    while (m_bCommActive) {
        if (m_nCurLine >= nLines)
            return true;
        m_host.OnRunProgress(m_nCurLine, -1);
        // The host may have cancelled the run between lines that do not wait.
        if (!m_bCommActive)
            break;
        m_script.GetScriptLine(m_nCurLine, strLine);
        const Expected<BodyCommand> cmd = m_script.ParseBodyLine(strLine, m_nCurLine);
        if (!cmd) {
            ShowError(cmd.Error());
            return false;
        }
        if (cmd->eKind == EBodyCommand::Repeat || cmd->eKind == EBodyCommand::Next) {
            if (!ExecuteRepeat(*cmd))
                return false;
            ++m_nCurLine;
            continue;
        }
        if (!ExecuteStep(*cmd, strLine))
            return true;
        ++m_nCurLine;
    }
    return true;
}

bool CRunEngine::ExecuteRepeat(const BodyCommand& cmd)
{
    if (std::optional<msg::Message> error = CheckRepeatNesting(cmd.eKind, static_cast<int>(m_repeats.size()))) {
        ShowError({m_nCurLine, std::move(*error)});
        return false;
    }
    if (cmd.eKind == EBodyCommand::Repeat) {
        m_repeats.push_back({m_nCurLine, cmd.ms, 1});
        BeginPass();
        return true;
    }
    RepeatPass& repeat = m_repeats.back();
    if (repeat.nPass >= repeat.nCount) {
        m_repeats.pop_back();
        return true;
    }
    ++repeat.nPass;
    m_nCurLine = repeat.nLine;
    BeginPass();
    return true;
}

void CRunEngine::BeginPass()
{
    const RepeatPass& repeat = m_repeats.back();
    m_log.LogRepeatPass(repeat.nPass, repeat.nCount);
    m_host.OnRepeatPass(repeat.nLine, repeat.nPass, repeat.nCount);
}

bool CRunEngine::ExecuteStep(const BodyCommand& cmd, const std::string& strLine)
{
    if (cmd.eKind == EBodyCommand::Comment)
        return true;
    m_step = RunStep();
    m_step.nLine = m_nCurLine;
    m_step.strCommand = strLine.substr(0, strLine.find_last_not_of(" \t\r\n") + 1);
    m_host.OnStepStart(DescribeStep(cmd));
    const auto start = std::chrono::steady_clock::now();
    bool bGoOn = true;
    try {
        bGoOn = ExecuteCommand(cmd);
    } catch (const CCommError&) {
        FinishStep(EReceiveStatus::LineLost, start);
        throw;
    } catch (const CRunOverflow&) {
        FinishStep(EReceiveStatus::Overflow, start);
        throw;
    } catch (const std::bad_alloc&) {
        FinishStep(EReceiveStatus::Overflow, start);
        throw;
    }
    m_step.duration = std::chrono::steady_clock::now() - start;
    if (!m_step.status && !m_bCommActive)
        m_step.status = EReceiveStatus::Canceled;
    m_host.OnStepDone(m_step);
    if (m_bReceiveTimedOut) {
        // The run stops on the receive's line, which the box names.
        ShowError({m_nCurLine, msg::ReceiveTimeout(m_nReceiveTimeout)});
        return false;
    }
    return bGoOn;
}

void CRunEngine::FinishStep(EReceiveStatus eStatus, std::chrono::steady_clock::time_point start)
{
    m_step.status = eStatus;
    m_step.duration = std::chrono::steady_clock::now() - start;
    m_host.OnStepDone(m_step);
}

void CRunEngine::ShowError(const ScriptError& error)
{
    if (error.nLine >= 0)
        m_script.SelectScriptLine(error.nLine);
    m_alerts.ShowAlert(error.text, EAlertIcon::Warning);
}

StepStart CRunEngine::DescribeStep(const BodyCommand& cmd) const
{
    StepStart step;
    step.nLine = m_nCurLine;
    step.eKind = cmd.eKind;
    if (!m_repeats.empty()) {
        step.nPass = m_repeats.back().nPass;
        step.nPasses = m_repeats.back().nCount;
    }
    const auto PacketLength = [this](int n) { return m_script.m_packets[static_cast<size_t>(n)].nLength; };
    if (cmd.eKind == EBodyCommand::Send) {
        step.nExpected = PacketLength(cmd.n);
    } else if (cmd.eKind == EBodyCommand::Receive) {
        step.bPacket = cmd.bPacket;
        step.nExpected = cmd.bPacket ? PacketLength(cmd.n) : cmd.n;
        // The bare >RECEIVE (and >RECEIVE 0) does not wait, so no time-out applies.
        if (step.nExpected > 0 || cmd.bPacket)
            step.nTimeoutMs = m_nReceiveTimeout;
    } else if (cmd.eKind == EBodyCommand::Wait || cmd.eKind == EBodyCommand::Break) {
        step.nWaitMs = cmd.ms;
    }
    return step;
}

bool CRunEngine::ExecuteCommand(const BodyCommand& cmd)
{
    switch (cmd.eKind) {
    case EBodyCommand::Send:
        ExecuteSend(cmd.n);
        break;
    case EBodyCommand::Receive:
        ExecuteReceive(cmd);
        break;
    case EBodyCommand::Wait:
        ExecuteWait(cmd.ms);
        break;
    case EBodyCommand::End:
        m_log.LogEnd(GetTimeStamp('-'));
        return false;
    case EBodyCommand::Timeout:
        m_nReceiveTimeout = cmd.ms;
        break;
    case EBodyCommand::Dtr:
    case EBodyCommand::Rts:
        ExecuteModemLine(cmd.eKind == EBodyCommand::Dtr ? EModemLine::Dtr : EModemLine::Rts, cmd.ms != 0);
        break;
    case EBodyCommand::Break:
        ExecuteBreak(cmd.ms);
        break;
    case EBodyCommand::Repeat:
    case EBodyCommand::Next:
    case EBodyCommand::Comment:
    case EBodyCommand::Unknown:
        break;
    }
    return true;
}

void CRunEngine::ExecuteSend(int n)
{
    const PacketDef& packet = m_script.m_packets[static_cast<size_t>(n)];
    // Logged once the bytes have left. A port failure throws past the entry, or logs what
    // left when the port can tell; so does a cancel that cut the packet short.
    try {
        SendBytes(packet.pData.get(), packet.nLength);
    } catch (const CCommError&) {
        LogSendCut(n, EReceiveStatus::LineLost);
        throw;
    }
    const std::optional<int> nSent = m_bCommActive ? std::nullopt : m_port.SentOfLastWrite();
    if (nSent && *nSent < packet.nLength) {
        LogSendCut(n, EReceiveStatus::Canceled);
        return;
    }
    m_step.nBytes = packet.nLength;
    if (m_script.m_bLogTime)
        m_lastSendAt = m_host.Now();
    m_log.LogSend(n, packet.pData.get(), packet.nLength);
}

void CRunEngine::LogSendCut(int n, EReceiveStatus eStatus)
{
    const std::optional<int> nSent = m_port.SentOfLastWrite();
    if (!nSent)
        return;
    const PacketDef& packet = m_script.m_packets[static_cast<size_t>(n)];
    m_step.nBytes = std::min(*nSent, packet.nLength);
    m_log.LogSendCut(n, packet.pData.get(), m_step.nBytes, eStatus);
}

void CRunEngine::ExecuteReceive(const BodyCommand& cmd)
{
    if (cmd.bPacket) {
        const PacketDef& packet = m_script.m_packets[static_cast<size_t>(cmd.n)];
        m_log.LogReceivePacket(cmd.n);
        ReceiveUntil(packet);
    } else if (cmd.n > 0) {
        m_log.LogReceiveCount(cmd.n);
        ReceiveUntil(nullptr, cmd.n);
    } else {
        m_log.LogReceiveBare();
        DrainInput();
    }
}

void CRunEngine::ExecuteWait(unsigned int ms)
{
    // Bytes are taken as they come, so that a wait that is cancelled or loses its line
    // still logs them (a cancel closes the port, and a lost line its buffer).
    std::vector<unsigned char> received;
    {
        m_bTimerExpired = false;
        CWaitTimerGuard timer(m_host);
        m_host.StartWaitTimer(ms, [this] { OnTimer(IDT_WAIT); });
        m_log.LogWait(ms);
        try {
            m_host.OnRunProgress(m_nCurLine, 0);
            while (!m_bTimerExpired && m_bCommActive) {
                m_host.PumpOneMessage();
                if (!m_bCommActive)
                    break;
                const std::size_t nBefore = received.size();
                TakeAllWaiting(received);
                if (received.size() != nBefore)
                    m_host.OnRunProgress(m_nCurLine, static_cast<int>(received.size()));
                if (static_cast<int>(received.size()) >= m_nReceiveLimit)
                    StopOnOverflow(received, true, msg::Message(msg::kReceiveLimit, {std::to_string(m_nReceiveLimit >> 20)}));
            }
        } catch (const CCommError&) {
            const int nCount = static_cast<int>(received.size());
            m_step.nBytes = nCount;
            m_log.LogDrainResult(nCount, received.data(), nCount, EReceiveStatus::LineLost);
            throw;
        } catch (const std::bad_alloc&) {
            StopOnOverflow(received, true, msg::kOutOfMemory);
        }
    }
    if (!m_bCommActive) {
        const int nCount = static_cast<int>(received.size());
        m_step.nBytes = nCount;
        m_log.LogDrainResult(nCount, received.data(), nCount, EReceiveStatus::Canceled);
        return;
    }
    DrainAfter(received);
}

void CRunEngine::ExecuteModemLine(EModemLine eLine, bool bOn)
{
    m_port.SetModemLine(eLine, bOn);
    m_log.LogModemLine(eLine == EModemLine::Dtr, bOn);
}

void CRunEngine::ExecuteBreak(unsigned int ms)
{
    m_port.SetBreak(true);
    try {
        m_log.LogBreak(ms);
        Sleep(ms);
    } catch (...) {
        // A break is never left on; the failure on its way says what went wrong.
        try {
            m_port.SetBreak(false);
        } catch (const CCommError&) {
        }
        throw;
    }
    // A cancel has closed the port, which ends the break there.
    if (m_bCommActive)
        m_port.SetBreak(false);
}

void CRunEngine::Sleep(unsigned int ms)
{
    bool bDue = false;
    CWaitTimerGuard timer(m_host);
    m_host.StartWaitTimer(ms, [&bDue] { bDue = true; });
    while (!bDue && m_bCommActive)
        m_host.PumpOneMessage();
}

bool CRunEngine::OpenPort(const LineSettings& settings)
{
    m_lineSettings = settings;
    // Left set when the open throws: the host ends such a run at its next idle moment.
    m_bOpeningPort = true;
    m_port.OpenPort(settings);
    m_bOpeningPort = false;
    return true;
}

void CRunEngine::ClosePort()
{
    m_port.ClosePort();
}

bool CRunEngine::SendBytes(const unsigned char* pData, int nLength)
{
    // The port takes the whole packet and hands it to the driver in pieces as it takes them.
    m_port.WriteBytes(pData, nLength);
    WaitUntilSent();
    return true;
}

void CRunEngine::WaitUntilSent()
{
    if (m_port.IsPacedByPeer()) {
        WaitUntilTaken();
        return;
    }
    // Sleeps for the time the line needs for what is still queued, then looks again: no
    // spin, and no faster look than the line can empty the queue.
    while (m_bCommActive) {
        const int nQueued = m_port.OutBufferCount();
        if (nQueued <= 0)
            return;
        Sleep(LineTimeMs(m_lineSettings, nQueued));
    }
}

void CRunEngine::WaitUntilTaken()
{
    // The pump wakes when the socket can take more, or within its short bound; the port
    // throws for a peer that has gone or has taken nothing for too long.
    while (m_bCommActive && m_port.OutBufferCount() > 0)
        m_host.PumpOneMessage();
}

std::optional<ByteTimes> CRunEngine::TimesOf(int nBytes, TimePoint firstAt, TimePoint lastAt) const
{
    if (!m_script.m_bLogTime || nBytes <= 0)
        return std::nullopt;
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    return ByteTimes{duration_cast<milliseconds>(firstAt - m_lastSendAt).count(),
                     duration_cast<milliseconds>(lastAt - m_lastSendAt).count()};
}

void CRunEngine::OnCommCancel()
{
    ClosePort();
    m_bCommActive = false;
}

void CRunEngine::OnTimer(int nIDEvent)
{
    if (nIDEvent == IDT_WAIT)
        m_bTimerExpired = true;
}

} // namespace pakrun
