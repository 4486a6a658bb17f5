#pragma once
// One run of a script: the object that owns everything a run holds (the port, the engine,
// its host and the log sink) and the one source of "a run is active" (IsActive and
// ActiveChanged, which the GUI's run lock follows). The engine runs on a thread of its own,
// where the port is made and lives and where every wait blocks in that thread's event
// dispatcher; the thread that made the session (the GUI's, the runner's main thread) stays
// free, and hears of the run by queued signals. Made, started, cancelled and destroyed on
// that one thread.
//
// Errors at this seam: the engine reports script errors through the alerts it is given (on
// the run's thread) and port failures in its outcome. Anything else thrown on the run's
// thread (by the alerts, or out of memory) ends the run and comes back by Failed.

#include "run/RunEngine.h"
#include "serial/DeviceChoice.h"
#include "session/RunWatch.h"
#include "session/TrafficQueue.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QThread;

namespace pakrun {

class CScriptRelay;

class CRunSession : public QObject {
    Q_OBJECT
public:
    /// The most log lines one LogWritten carries.
    static constexpr int kFollowedLines = 200;
    /// Makes the port of a run for the device chosen before it, on the run's thread; may
    /// throw CCommError (a malformed device name), which ends the run as a failed open.
    using PortMaker = std::function<std::unique_ptr<ICommPort>()>;

    /// A run of script (checked already), titled strTitle (CP932) in the log; script errors
    /// go to alerts, on the run's thread. The log goes to pSink (on the run's thread), or,
    /// when it is null, is kept by the session and handed out by LogWritten and LogReady.
    /// pWatch (may be null) hears of the run on its thread. pRelay, when script or alerts
    /// reach a window through it, is opened for the run and shut at its end and when the
    /// session goes, so that the run never waits on a window that waits on it.
    CRunSession(CScript& script, IAlerts& alerts, std::string strTitle, ILogSink* pSink = nullptr,
                IRunWatch* pWatch = nullptr, CScriptRelay* pRelay = nullptr, QObject* pParent = nullptr);
    /// A session that goes while its run goes on cancels the run and waits for its thread.
    ~CRunSession() override;

    /// The most bytes one receive of the run keeps (CRunEngine::m_nReceiveLimit); before Start.
    void SetReceiveLimit(int nBytes) { m_nReceiveLimit = nBytes; }
    /// Hands the bytes sent and received out by TrafficSeen while the run goes on, as long as
    /// they are wanted; before Start.
    void FollowTraffic();
    /// Whether the traffic is wanted now (a pane that shows it is shown); at any time. While
    /// it is not, the run's port captures nothing and costs the run nothing.
    void SetTrafficWanted(bool bWanted) { m_bTrafficWanted.store(bWanted, std::memory_order_relaxed); }
    /// Leaves Progress and StepStarted out, for an owner that shows neither (pakrun-cli):
    /// the run's thread then never wakes this thread for them; before Start.
    void IgnoreProgress() { m_bProgressFollowed = false; }
    /// Starts the run on its own thread with the port that fnMakePort makes there; returns
    /// at once. The session is active from here until Released.
    void Start(PortMaker fnMakePort);
    /// Starts the run on the chosen device (see Start).
    void Start(const DeviceChoice& device);
    /// True from Start until the run has ended and let everything go.
    bool IsActive() const { return m_bActive; }
    /// Asks the run to stop as the Cancel button does: the port closes and the engine stops
    /// at once; Ended and Released follow when its thread has ended.
    void Cancel();
    /// The line being carried out, or carried out last (0-based; -1 before the body).
    int CurrentLine() const { return m_nLine.load(); }

signals:
    /// Start (true) and Released (false).
    void ActiveChanged(bool bActive);
    /// The line being carried out and the bytes a waiting receive has taken (-1: none). Every
    /// new line is told; of the counts of one receive that come faster than this thread takes
    /// them, only the newest is.
    void Progress(int nLine, int nReceived);
    /// A body command starts, with what it waits for.
    void StepStarted(const pakrun::StepStart& step);
    /// Whole lines of the log written since the last emission (at most kFollowedLines of
    /// the newest, '\n' between them), for a view that follows the run. Only when the
    /// session keeps the log.
    void LogWritten(const QString& strLines);
    /// The bytes sent and received since the last emission, in batches (a few times a second
    /// while the run goes on, and once more at its end), never one per byte. Only after
    /// FollowTraffic, of the times the traffic was wanted.
    void TrafficSeen(const pakrun::TrafficBatch& batch);
    /// The run is over and its thread has ended; the session is still active (a failure can
    /// be told with the dialog up).
    void Ended(const pakrun::RunOutcome& outcome);
    /// Something unforeseen was thrown on the run's thread (strWhat); the run is over, and
    /// Released follows. No Ended.
    void Failed(const QString& strWhat);
    /// The session let everything go: the port is closed. After a failed open at the next
    /// pass of the event loop, so that the failure is told with the dialog up.
    void Released();
    /// The log of a finished or cancelled run (CP932), for a window of its own. Only when
    /// the session keeps the log.
    void LogReady(const QByteArray& baLog);

private:
    class CHost;
    class CFollowedLog;

    /// The run's thread: makes the port, the host and the engine, and runs the body.
    void RunOnThread(const PortMaker& fnMakePort);
    /// On the run's thread: the port from fnMakePort, or null with outcome a failed open.
    static std::unique_ptr<ICommPort> MakePort(const PortMaker& fnMakePort, RunOutcome& outcome);
    /// On the run's thread, last: hands the end back to the session's thread.
    void EndOnThread(const RunOutcome& outcome, const QString& strFailure);
    /// On the run's thread: stops the engine once, when a cancel was asked.
    void ApplyCancel();
    /// Back on the session's thread once the run's thread has ended.
    void OnThreadEnded(const RunOutcome& outcome, const QString& strFailure);
    void Release();
    /// Emits LogWritten with the lines written since the last time, if any.
    void FollowLog();
    /// Emits TrafficSeen with the bytes seen since the last time, if any.
    void EmitTraffic();
    /// What the run's thread tells the session's of the run's progress, in order: a
    /// Progress, or a StepStarted when step is set.
    struct ProgressNote {
        int nLine = 0;
        int nReceived = -1;
        std::optional<StepStart> step;
    };
    /// On the run's thread: keeps note for the session's thread, the newest count of a
    /// receive in place of one not yet handed over, and asks for one hand-over at most.
    void QueueProgress(ProgressNote note);
    /// On the session's thread: emits the signals of what QueueProgress kept, in order.
    void EmitProgress();

    CScript& m_script;
    IAlerts& m_alerts;
    std::string m_strTitle;
    int m_nReceiveLimit = kDefaultReceiveLimit;
    IRunWatch* m_pWatch;
    CScriptRelay* m_pRelay;
    std::unique_ptr<CFollowedLog> m_pOwnLog;  ///< the log when the session keeps it
    ILogSink* m_pSink;
    std::unique_ptr<CTrafficQueue> m_pTraffic;  ///< the bytes on the line, when followed
    std::atomic<bool> m_bTrafficWanted{true};
    QTimer m_followTimer;  ///< hands the new log lines and the traffic out in batches
    std::unique_ptr<QThread> m_pThread;
    bool m_bActive = false;
    std::atomic<bool> m_bCancelAsked{false};
    std::atomic<int> m_nLine{-1};
    // Reached from both threads under m_mutex: what a cancel stops, on the run's thread.
    std::mutex m_mutex;
    QObject* m_pRunContext = nullptr;  ///< lives on the run's thread while the engine runs
    CRunEngine* m_pEngine = nullptr;   ///< touched only on the run's thread
    bool m_bCancelApplied = false;     ///< run's thread only
    bool m_bProgressFollowed = true;  ///< set before Start, read on the run's thread
    std::mutex m_progressMutex;
    std::vector<ProgressNote> m_pendingProgress;  ///< under m_progressMutex
};

} // namespace pakrun
