/*
 * Provides the doubles a run is driven through: a port that records its calls and serves bytes
 * from an input queue, a host whose pump delivers queued events, and a rig that wires script,
 * port, host and engine together. Events are queued per body line and released when progress
 * reports that line starting, so a test schedules arrivals against lines. An expected-log builder
 * writes the engine's log with a fixed mask in place of each time stamp. MaskTimeStamps masks a
 * real log the same way, so the two compare as text.
 */
#include "FakeRun.h"

#include <cctype>

namespace pakrun::test {

namespace {
/// Pumps with nothing to deliver before a wait counts as hanging.
constexpr int kMaxIdlePumps = 1000;
// Same length as a stamp, so masking never shifts the rest of the log.
constexpr const char* kMask = "####-##-## ##:##:##";
} // namespace

// ---- CFakePort

void CFakePort::Check()
{
    // A call on a closed port is counted, not refused, so a test can assert none happened; a set
    // failure makes every such call throw.
    if (!m_bOpen)
        ++m_nUsedWhileClosed;
    if (!m_strFailure.empty())
        throw CCommError(DeviceName(), m_strFailure);
}

void CFakePort::OpenPort(int nPort, const std::string& strSettings)
{
    // Recorded before the open error is checked, so a test sees what a failed open asked for.
    m_nOpenedPort = nPort;
    m_strOpenedSettings = strSettings;
    if (!m_strOpenError.empty())
        throw CCommError(DeviceName(), m_strOpenError);
    m_bOpen = true;
}

void CFakePort::ClosePort()
{
    // Counted only when open, so closing twice counts once.
    if (m_bOpen)
        ++m_nCloses;
    m_bOpen = false;
}

int CFakePort::InBufferCount()
{
    Check();
    // Each poll counts, letting a test check that a waiting receive asks once per pump at most.
    ++m_nPolls;
    return static_cast<int>(m_in.size());
}

int CFakePort::OutBufferCount()
{
    Check();
    return m_nOutPending + m_nOutExtra;
}

int CFakePort::ReadBytes(unsigned char* pDst, int n)
{
    Check();
    // The requested size is recorded even when fewer bytes wait; asking 5 with 3 waiting returns
    // 3.
    m_reads.push_back(n);
    int nRead = 0;
    for (; nRead < n && !m_in.empty(); ++nRead) {
        pDst[nRead] = m_in.front();
        m_in.pop_front();
    }
    return nRead;
}

void CFakePort::WriteBytes(const unsigned char* pData, int nLength)
{
    Check();
    m_written.insert(m_written.end(), pData, pData + nLength);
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
    ++m_nPumps;
    // Pending output goes first; then one queued event, or else the timer, which is moved out and
    // cleared before it fires so its callback may start a new one.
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
        fnExpired();
        return;
    }
    // Past 1000 pumps with nothing to deliver, RunHangs ends a wait no event would end.
    if (++m_nIdlePumps > kMaxIdlePumps)
        throw RunHangs();
}

void CFakeHost::StartWaitTimer(unsigned int ms, std::function<void()> fnExpired)
{
    m_timers.push_back(ms);
    // Only one callback is kept, so a new timer replaces the old one; every length is still
    // recorded.
    m_fnTimer = std::move(fnExpired);
}

void CFakeHost::OnRunProgress(int nLine, int nReceived)
{
    m_progress.emplace_back(nLine, nReceived);
    // Only a line's start (-1) releases anything; byte counts are just recorded.
    if (nReceived != -1)
        return;
    auto itNow = m_atLineStart.find(nLine);
    if (itNow != m_atLineStart.end()) {
        // Start actions run at once, inside the callback, while the line's events go to the pump
        // one per call.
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
    // Further events for the same line queue behind those already there.
    auto& queued = m_atLine[nLine];
    for (auto& fnEvent : events)
        queued.push_back(std::move(fnEvent));
}

// ---- CRunRig

CRunRig::CRunRig(const std::string& strScript)
    : m_text(strScript), m_script(m_text, m_alerts), m_host(m_port),
      m_engine(m_script, m_port, m_host, m_alerts, m_strPending)
{
}

RunOutcome CRunRig::Run()
{
    if (!m_script.PrepareRun())
        throw std::logic_error("the script's checks failed");
    return m_engine.RunBody(1);
}

std::string CRunRig::MaskedLog() const
{
    return MaskTimeStamps(m_strPending);
}

bool CRunRig::PacketsReleased() const
{
    for (const PacketDef& packet : m_script.m_packets) {
        if (packet.pData || packet.nLength != 0)
            return false;
    }
    return true;
}

// ---- CExpectedLog

CExpectedLog::CExpectedLog(const std::string& strSettings, const std::string& strTitle)
{
    m_log.LogStart(strTitle, strSettings, kMask);
}

CExpectedLog& CExpectedLog::Send(int n, const Bytes& bytes)
{
    m_log.LogSend(n, bytes.data(), static_cast<int>(bytes.size()));
    return *this;
}

CExpectedLog& CExpectedLog::Result(const Bytes& bytes, bool bOk)
{
    m_log.LogReceiveResult(bytes.data(), static_cast<int>(bytes.size()), bOk);
    return *this;
}

CExpectedLog& CExpectedLog::Drain(const Bytes& bytes)
{
    const int n = static_cast<int>(bytes.size());
    // The count logged is the number of bytes drained.
    m_log.LogDrainResult(n, bytes.data(), n);
    return *this;
}

CExpectedLog& CExpectedLog::End()
{
    m_log.LogEnd(kMask);
    return *this;
}

std::string MakeScript(const std::vector<std::string>& header, const std::vector<std::string>& body)
{
    std::string strText = "#Pakrun\r\n";
    for (const std::string& strLine : header)
        strText += strLine + "\r\n";
    strText += ">START";
    // Each body line is preceded by CRLF, so the text ends without one.
    for (const std::string& strLine : body)
        strText += "\r\n" + strLine;
    return strText;
}

std::string MaskTimeStamps(const std::string& strLog)
{
    // '9' stands for a digit; every other character must match as it is.
    static const std::string strShape = "9999-99-99 99:99:99";
    auto matchesAt = [&](size_t nPos) {
        for (size_t i = 0; i < strShape.size(); ++i) {
            const char ch = strLog[nPos + i];
            if (strShape[i] == '9' ? !std::isdigit(static_cast<unsigned char>(ch)) : ch != strShape[i])
                return false;
        }
        return true;
    };
    std::string strMasked = strLog;
    // Matching reads the unmasked strLog while writes go to strMasked.
    for (size_t nPos = 0; nPos + strShape.size() <= strLog.size(); ++nPos) {
        if (matchesAt(nPos))
            strMasked.replace(nPos, strShape.size(), kMask);
    }
    return strMasked;
}

Bytes Range(int nFirst, int nCount)
{
    Bytes bytes(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(nFirst + i);
    return bytes;
}

} // namespace pakrun::test
