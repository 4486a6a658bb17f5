#include "session/RunSession.h"

#include "serial/CapturePort.h"
#include "serial/QtRunHost.h"
#include "session/ScriptRelay.h"
#include "text/Cp932Codec.h"

#include <QScopeGuard>
#include <QThread>

#include <algorithm>

namespace pakrun {

namespace {
/// How often the new lines of the log are handed out while a run goes on.
constexpr int kFollowIntervalMs = 100;
} // namespace

/// The log a session keeps: written on the run's thread, followed from the session's. Kept
/// in blocks that never move: a growing string copies itself into fresh pages at every
/// doubling, which cost a flood's dump more than the dump itself. Followed through a window
/// of the newest text, as only the newest lines are ever handed out.
class CRunSession::CFollowedLog : public ILogSink {
public:
    void Restart() override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_blocks.clear();
        m_recent.Restart();
    }
    void Append(const char* pData, std::size_t nSize) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        Keep(pData, nSize);
        m_recent.Append(pData, nSize);
        if (m_strRecent.size() > kRecentBytes)
            CompactRecent();
    }
    std::string TakeNewLines(std::size_t nMaxLines)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_recent.TakeNewLines(nMaxLines);
    }
    QByteArray Text()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        qsizetype nSize = 0;
        for (const std::string& strBlock : m_blocks)
            nSize += static_cast<qsizetype>(strBlock.size());
        QByteArray baLog;
        baLog.reserve(nSize);
        for (const std::string& strBlock : m_blocks)
            baLog.append(strBlock.data(), static_cast<qsizetype>(strBlock.size()));
        return baLog;
    }

private:
    static constexpr std::size_t kBlockBytes = 8 * 1024 * 1024;
    static constexpr std::size_t kRecentBytes = 1024 * 1024;

    /// Appends to the last block, and to new ones as each fills up.
    void Keep(const char* pData, std::size_t nSize)
    {
        while (nSize > 0) {
            if (m_blocks.empty() || m_blocks.back().size() == kBlockBytes) {
                m_blocks.emplace_back();
                m_blocks.back().reserve(kBlockBytes);
            }
            std::string& strBlock = m_blocks.back();
            const std::size_t nTaken = std::min(nSize, kBlockBytes - strBlock.size());
            strBlock.append(pData, nTaken);
            pData += nTaken;
            nSize -= nTaken;
        }
    }
    /// Leaves in the window only the newest lines not yet handed out (as many as one hand-over
    /// takes) and the unfinished line after them.
    void CompactRecent()
    {
        const std::size_t nLastBreak = m_strRecent.rfind('\n');
        if (nLastBreak == std::string::npos)
            return;
        std::string strKept = m_recent.TakeNewLines(static_cast<std::size_t>(kFollowedLines));
        strKept.append(m_strRecent, nLastBreak + 1, std::string::npos);
        m_recent.Restart();
        m_recent.Append(strKept.data(), strKept.size());
    }

    std::mutex m_mutex;
    std::vector<std::string> m_blocks;
    std::string m_strRecent;
    CFollowedLogSink m_recent{m_strRecent};
};

/// The pump and the wait timer of the run's thread, with the title, the progress signals
/// and the watch of this session; a cancel asked between lines that do not wait stops the
/// run before its next line.
class CRunSession::CHost : public CQtRunHost {
public:
    explicit CHost(CRunSession& session) : m_session(session) {}

    std::string GetTitle() const override { return m_session.m_strTitle; }
    void PumpOneMessage() override
    {
        if (m_session.m_pWatch != nullptr)
            m_session.m_pWatch->BeforeWait();
        CQtRunHost::PumpOneMessage();
    }
    void OnRunProgress(int nLine, int nReceived) override
    {
        m_session.m_nLine.store(nLine, std::memory_order_relaxed);
        if (nReceived < 0 && m_session.m_bCancelAsked.load(std::memory_order_relaxed))
            m_session.ApplyCancel();
        m_session.QueueProgress({nLine, nReceived, std::nullopt});
    }
    void OnStepStart(const StepStart& step) override { m_session.QueueProgress({step.nLine, -1, step}); }
    void OnStepDone(const RunStep& step) override
    {
        if (m_session.m_pWatch != nullptr)
            m_session.m_pWatch->OnStepDone(step);
    }

private:
    CRunSession& m_session;
};

CRunSession::CRunSession(CScript& script, IAlerts& alerts, std::string strTitle, ILogSink* pSink,
                         IRunWatch* pWatch, CScriptRelay* pRelay, QObject* pParent)
    : QObject(pParent), m_script(script), m_alerts(alerts), m_strTitle(std::move(strTitle)), m_pWatch(pWatch),
      m_pRelay(pRelay), m_pSink(pSink)
{
    if (m_pSink == nullptr) {
        m_pOwnLog = std::make_unique<CFollowedLog>();
        m_pSink = m_pOwnLog.get();
    }
    m_followTimer.setInterval(kFollowIntervalMs);
    connect(&m_followTimer, &QTimer::timeout, this, &CRunSession::FollowLog);
    connect(&m_followTimer, &QTimer::timeout, this, &CRunSession::EmitTraffic);
}

void CRunSession::FollowTraffic()
{
    if (!m_pThread && !m_pTraffic)
        m_pTraffic = std::make_unique<CTrafficQueue>();
}

CRunSession::~CRunSession()
{
    // A run waiting on a window's answer gives up the wait at once: this thread will not
    // answer while it waits for the run's thread to end.
    if (m_bActive && m_pRelay != nullptr)
        m_pRelay->SetOpen(false);
    Cancel();
    if (m_pThread)
        m_pThread->wait();
    Release();
}

void CRunSession::Start(const DeviceChoice& device)
{
    Start([device] { return MakeDevicePort(device); });
}

void CRunSession::Start(PortMaker fnMakePort)
{
    if (m_bActive || m_pThread)
        return;
    m_bActive = true;
    emit ActiveChanged(true);
    if (m_pRelay != nullptr)
        m_pRelay->SetOpen(true);
    if (m_pOwnLog || m_pTraffic)
        m_followTimer.start();
    m_pThread.reset(QThread::create([this, fnMakePort = std::move(fnMakePort)] { RunOnThread(fnMakePort); }));
    m_pThread->setObjectName(QStringLiteral("pakrun run"));
    m_pThread->start();
}

void CRunSession::Cancel()
{
    if (!m_bActive)
        return;
    m_bCancelAsked = true;
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pRunContext != nullptr)
        QMetaObject::invokeMethod(m_pRunContext, [this] { ApplyCancel(); }, Qt::QueuedConnection);
}

void CRunSession::RunOnThread(const PortMaker& fnMakePort)
{
    RunOutcome outcome;
    QString strFailure;
    try {
        QObject context;  // a cancel is queued to it, and runs inside the run's next wait
        CHost host(*this);
        std::unique_ptr<ICommPort> pPort = MakePort(fnMakePort, outcome);
        if (pPort && m_pTraffic) {
            // The recorder at the port seam sees every byte with its time, as it comes, while
            // the traffic is wanted.
            pPort = std::make_unique<CCapturePort>(
                std::move(pPort),
                [pTraffic = m_pTraffic.get()](ECaptureDirection eDirection, std::uint64_t nTime, const unsigned char* pData,
                                              int nLength) { pTraffic->Push(eDirection, nTime, pData, nLength); },
                CCapturePort::Clock(), [this] { return m_bTrafficWanted.load(std::memory_order_relaxed); });
        }
        if (!pPort) {
            m_script.FreePackets();  // as the engine does when a run ends
            EndOnThread(outcome, strFailure);
            return;
        }
        CRunEngine engine(m_script, *pPort, host, m_alerts, *m_pSink);
        engine.m_nReceiveLimit = m_nReceiveLimit;
        m_pEngine = &engine;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_pRunContext = &context;
        }
        const auto forget = qScopeGuard([this] {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_pRunContext = nullptr;
            m_pEngine = nullptr;
        });
        outcome = engine.RunBody();
    } catch (const std::exception& e) {
        // Our code throws nothing else; an empty text still marks the failure.
        strFailure = QString::fromUtf8(e.what());
        if (strFailure.isEmpty())
            strFailure = QStringLiteral("std::exception");
    }
    EndOnThread(outcome, strFailure);
}

std::unique_ptr<ICommPort> CRunSession::MakePort(const PortMaker& fnMakePort, RunOutcome& outcome)
{
    try {
        return fnMakePort();
    } catch (const CCommError& e) {
        // A device name that names no device ends the run as a port that did not open.
        outcome.eEnd = ERunEnd::OpenFailed;
        outcome.strDevice = e.Device();
        outcome.strCause = e.Cause();
        return nullptr;
    }
}

void CRunSession::EndOnThread(const RunOutcome& outcome, const QString& strFailure)
{
    QMetaObject::invokeMethod(
        this, [this, outcome, strFailure] { OnThreadEnded(outcome, strFailure); }, Qt::QueuedConnection);
}

void CRunSession::ApplyCancel()
{
    if (m_bCancelApplied || m_pEngine == nullptr)
        return;
    m_bCancelApplied = true;
    m_pEngine->OnCommCancel();
}

void CRunSession::OnThreadEnded(const RunOutcome& outcome, const QString& strFailure)
{
    m_pThread->wait();
    m_followTimer.stop();
    // The lines written since the timer's last pass, so that the details end where the run did.
    FollowLog();
    EmitTraffic();
    if (m_pRelay != nullptr)
        m_pRelay->SetOpen(false);
    if (!strFailure.isEmpty()) {
        emit Failed(strFailure);
        Release();
        return;
    }
    emit Ended(outcome);
    // After a failed open the dialog stays while the failure is told, and goes at the next
    // pass of the event loop; otherwise it goes now.
    if (outcome.eEnd == ERunEnd::OpenFailed)
        QMetaObject::invokeMethod(this, &CRunSession::Release, Qt::QueuedConnection);
    else
        Release();
    if (outcome.ShowLog() && m_pOwnLog)
        emit LogReady(m_pOwnLog->Text());
}

void CRunSession::Release()
{
    if (!m_bActive)
        return;
    m_bActive = false;
    emit ActiveChanged(false);
    emit Released();
}

void CRunSession::QueueProgress(ProgressNote note)
{
    if (!m_bProgressFollowed)
        return;
    const std::lock_guard<std::mutex> lock(m_progressMutex);
    const bool bFirst = m_pendingProgress.empty();
    // A flood gives a count for every batch it reads; a window wants only the newest.
    const bool bCount = !note.step && note.nReceived >= 0;
    ProgressNote* pLast = bFirst ? nullptr : &m_pendingProgress.back();
    if (bCount && pLast != nullptr && !pLast->step && pLast->nLine == note.nLine && pLast->nReceived >= 0)
        pLast->nReceived = note.nReceived;
    else
        m_pendingProgress.push_back(std::move(note));
    if (bFirst)
        QMetaObject::invokeMethod(this, &CRunSession::EmitProgress, Qt::QueuedConnection);
}

void CRunSession::EmitProgress()
{
    std::vector<ProgressNote> notes;
    {
        const std::lock_guard<std::mutex> lock(m_progressMutex);
        notes.swap(m_pendingProgress);
    }
    for (const ProgressNote& note : notes) {
        if (note.step)
            emit StepStarted(*note.step);
        else
            emit Progress(note.nLine, note.nReceived);
    }
}

void CRunSession::EmitTraffic()
{
    if (!m_pTraffic)
        return;
    const TrafficBatch batch = m_pTraffic->Take();
    if (!batch.chunks.empty() || batch.nDropped > 0)
        emit TrafficSeen(batch);
}

void CRunSession::FollowLog()
{
    if (!m_pOwnLog)
        return;
    const std::string strLines = m_pOwnLog->TakeNewLines(kFollowedLines);
    if (strLines.empty())
        return;
    // The log's CR LF breaks become the '\n' of a text; the last one ends the batch.
    QString strText = FromCp932(QByteArray::fromStdString(strLines));
    strText.remove(QLatin1Char('\r'));
    strText.chop(1);
    emit LogWritten(strText);
}

} // namespace pakrun
