/*
 * Test doubles for running the script engine without hardware. CFakePort keeps byte queues and
 * counters in memory and throws CCommError once a test sets a failure string. CFakeHost plays the
 * message loop: each pump runs one queued event, else fires the single pending wait timer, else
 * counts as idle, and too many idle pumps on one line count as a hang. OnRunProgress with
 * nReceived -1 releases what AtLine queued for that line, and CRunRig wires text, script, port,
 * host and alerts into one engine.
 */
#include "FakeRun.h"

#include <algorithm>

namespace pakrun::test {

namespace {
/// Pumps with nothing to deliver within one line before a wait counts as hanging.
constexpr int kMaxIdlePumps = 1000;
} // namespace

// Turns a failed parse into an exception so a mistyped settings string fails the test loudly; the
// fault details are dropped.
LineSettings Settings(const std::string& strText)
{
    SettingsFault fault;
    const std::optional<LineSettings> settings = ParseLineSettings(strText, fault);
    if (!settings)
        throw std::invalid_argument("no settings: " + strText);
    return *settings;
}

// ---- CFakePort

void CFakePort::Check()
{
    // Use while closed is counted rather than thrown so a test can check it afterwards; a set
    // failure throws as a lost line on every call.
    if (!m_bOpen)
        ++m_nUsedWhileClosed;
    if (!m_strFailure.empty())
        throw CCommError(DeviceName(), m_strFailure, ECommFailure::LineLost);
}

void CFakePort::OpenPort(const LineSettings& settings)
{
    // Recorded before the error check, so a test sees the requested settings even when the open
    // fails.
    m_strOpenedSettings = SettingsText(settings);
    if (!m_strOpenError.empty())
        throw CCommError(DeviceName(), m_strOpenError);
    m_bOpen = true;
    // The hook runs with the port already open; if it closed the port, the open fails.
    if (m_fnDuringOpen) {
        m_fnDuringOpen();
        if (!m_bOpen)
            throw CCommError(DeviceName(), "the port is not open");
    }
}

void CFakePort::ClosePort()
{
    // Only a transition from open to closed is counted, so repeated closes count once.
    if (m_bOpen)
        ++m_nCloses;
    m_bOpen = false;
}

int CFakePort::InBufferCount()
{
    Check();
    ++m_nPolls;
    return static_cast<int>(m_in.size());
}

int CFakePort::OutBufferCount()
{
    Check();
    // The driver queue drains at the set rate in virtual time: 100 bytes written at 1000 B/s after
    // 40 ms gives 40 sent and 60 still queued, never below zero.
    const long long nSent = m_nDriverMs * m_nDriverBytesPerSecond / 1000;
    const long long nDriverQueue = std::max(0LL, m_nDriverWritten - nSent);
    return m_nOutPending + m_nOutExtra + static_cast<int>(nDriverQueue);
}

void CFakePort::SetModemLine(EModemLine eLine, bool bOn)
{
    SetControl(eLine == EModemLine::Dtr ? "DTR" : "RTS", bOn);
    if (m_fnOnModemLine)
        m_fnOnModemLine(eLine, bOn);
}

void CFakePort::SetBreak(bool bOn)
{
    SetControl("BREAK", bOn);
}

void CFakePort::SetControl(const char* pszName, bool bOn)
{
    Check();
    if (!m_strControlError.empty())
        throw CCommError(DeviceName(), m_strControlError);
    // Records e.g. "DTR 1 @250" with the virtual time, so tests can check both order and timing.
    m_controls.push_back(std::string(pszName) + (bOn ? " 1 @" : " 0 @") + std::to_string(m_nDriverMs));
}

void CFakePort::Elapse(unsigned int ms)
{
    m_nDriverMs += ms;
}

int CFakePort::ReadBytes(unsigned char* pDst, int n)
{
    Check();
    m_reads.push_back(n);
    int nRead = 0;
    // Takes at most n bytes, fewer when the input runs short; the requested size is logged even
    // for an empty read.
    for (; nRead < n && !m_in.empty(); ++nRead) {
        pDst[nRead] = m_in.front();
        m_in.pop_front();
    }
    return nRead;
}

void CFakePort::WriteBytes(const unsigned char* pData, int nLength)
{
    Check();
    if (!m_strWriteError.empty())
        throw CCommError(DeviceName(), m_strWriteError);
    m_written.insert(m_written.end(), pData, pData + nLength);
    if (m_bEcho)
        m_in.insert(m_in.end(), pData, pData + nLength);
    // With a driver rate set, bytes enter the timed driver queue; otherwise they count in
    // m_nOutPending.
    if (m_nDriverBytesPerSecond > 0)
        m_nDriverWritten += nLength;
    else
        m_nOutPending += nLength;
}

void CFakePort::DiscardInput()
{
    Check();
    m_in.clear();
}

// ---- CFakeHost

void CFakeHost::PumpOneMessage()
{
    // Transmit runs on every pump; the timer fires only when no event is queued, and advances the
    // port's clock by its length before its callback runs.
    ++m_nPumps;
    m_port.Transmit();
    if (!m_events.empty()) {
        auto fnEvent = std::move(m_events.front());
        m_events.pop_front();
        fnEvent();
        return;
    }
    if (m_fnTimer) {
        auto fnExpired = std::move(m_fnTimer);
        m_fnTimer = nullptr;
        m_port.Elapse(m_nTimerMs);
        fnExpired();
        return;
    }
    // Only empty pumps count, and OnRunProgress resets the count when a line starts, so more than
    // 1000 idle pumps on one line throw RunHangs.
    if (++m_nIdlePumps > kMaxIdlePumps)
        throw RunHangs();
}

// A new timer replaces any pending one; m_timers keeps every requested length in order.
void CFakeHost::StartWaitTimer(unsigned int ms, std::function<void()> fnExpired)
{
    m_timers.push_back(ms);
    m_nTimerMs = ms;
    m_fnTimer = std::move(fnExpired);
}

void CFakeHost::OnRunProgress(int nLine, int nReceived)
{
    m_progress.emplace_back(nLine, nReceived);
    // Only -1 marks reaching a line; other reports are just recorded.
    if (nReceived != -1)
        return;
    m_nIdlePumps = 0;
    auto itNow = m_atLineStart.find(nLine);
    // Start actions run at once, inside this call; AtLine events are queued and run one per later
    // pump. Both fire once and are then erased.
    if (itNow != m_atLineStart.end()) {
        for (auto& fnAction : itNow->second)
            fnAction();
        m_atLineStart.erase(itNow);
    }
    auto it = m_atLine.find(nLine);
    if (it == m_atLine.end())
        return;
    for (auto& fnEvent : it->second)
        m_events.push_back(std::move(fnEvent));
    m_atLine.erase(it);
}

void CFakeHost::AtLine(int nLine, std::vector<std::function<void()>> events)
{
    // Appends to any events already queued for the line instead of replacing them.
    auto& queued = m_atLine[nLine];
    for (auto& fnEvent : events)
        queued.push_back(std::move(fnEvent));
}

// ---- CRunRig

CRunRig::CRunRig(const std::string& strScript)
    : m_text(strScript), m_script(m_text), m_host(m_port),
      m_engine(m_script, m_port, m_host, m_alerts, m_strPending)
{
}

RunOutcome CRunRig::Run()
{
    // A true result from PrepareRun means its checks failed.
    if (m_script.PrepareRun())
        throw std::logic_error("the script's checks failed");
    return m_engine.RunBody();
}

std::string CRunRig::MaskedLog() const
{
    return MaskTimeStamps(m_strPending);
}

// True when every packet has a null pointer and zero length, and also when there are no packets.
bool CRunRig::PacketsReleased() const
{
    for (const PacketDef& packet : m_script.m_packets) {
        if (packet.pData || packet.nLength != 0)
            return false;
    }
    return true;
}

} // namespace pakrun::test
