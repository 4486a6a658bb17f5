#pragma once
// One run of a script: the object that owns everything a run holds (the serial port, the
// engine, its host and the program's run lock) and lets it all go, by RAII, on every way
// out. It reports progress and its end by signals; whoever starts it shows the outcome.
//
// Errors at this seam: the engine reports script errors through the alerts it is given and
// port failures in its outcome. Anything else thrown (by the alerts, or out of memory) leaves
// Execute after the lock has gone, for the command boundary to show.

#include "run/RunEngine.h"
#include "serial/QtRunHost.h"
#include "serial/SerialPort.h"
#include "shell/RunLock.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <optional>
#include <string>

namespace pakrun {

class CScriptRun : public QObject {
    Q_OBJECT
public:
    /// The most log lines one LogWritten carries.
    static constexpr int kFollowedLines = 200;

    /// A run of script (checked already) titled strTitle (CP932) in the log; script errors
    /// go to alerts. Takes the run lock at once.
    CScriptRun(CScript& script, IAlerts& alerts, std::string strTitle, QObject* pParent = nullptr);
    ~CScriptRun() override;

    /// Carries out the body on port nCommPort and returns how it ended; events are handled
    /// inside (Cancel, the wait timer, repainting). Emits Ended, then lets the lock go (after
    /// a failed open: at the next idle moment), then emits LogReady when the log is to be
    /// shown.
    RunOutcome Execute(int nCommPort);
    /// True while the run holds the lock (its dialog is shown).
    bool IsActive() const { return m_lock.has_value(); }

    /// Ends the run now: the lock goes (and with it the dialog), the port closes, and the
    /// engine stops at its next check.
    void Cancel();

signals:
    /// The line being carried out and the bytes a waiting receive has taken (-1: none).
    void Progress(int nLine, int nReceived);
    /// A body command starts, with what it waits for.
    void StepStarted(const pakrun::StepStart& step);
    /// Whole lines of the log written since the last emission (at most kFollowedLines of
    /// the newest, '\n' between them), for a view that follows the run.
    void LogWritten(const QString& strLines);
    /// The run is over; the lock is still held (a failure can be told with the dialog up).
    void Ended(const pakrun::RunOutcome& outcome);
    /// The run let its lock go: the port is closed.
    void Released();
    /// The log of a finished or cancelled run (CP932), for a window of its own.
    void LogReady(const QByteArray& baLog);

private:
    /// The Qt pump and timer, with the title and progress of this run.
    class CHost : public CQtRunHost {
    public:
        CHost(CScriptRun& run, std::string strTitle) : m_run(run), m_strTitle(std::move(strTitle)) {}
        std::string GetTitle() const override { return m_strTitle; }
        void OnRunProgress(int nLine, int nReceived) override { emit m_run.Progress(nLine, nReceived); }
        void OnStepStart(const StepStart& step) override { emit m_run.StepStarted(step); }

    private:
        CScriptRun& m_run;
        std::string m_strTitle;
    };

    void Release();
    /// Lets the lock go at the next pass of the event loop.
    void ReleaseLater();
    /// Emits LogWritten with the lines written since the last time, if any.
    void FollowLog();

    std::optional<CRunLockGuard> m_lock;
    std::string m_strLog;
    CFollowedLogSink m_logSink;  ///< writes m_strLog
    QTimer m_followTimer;         ///< hands the new log lines out in batches
    CSerialPort m_port;
    CHost m_host;
    CRunEngine m_engine;
    bool m_bExecuting = false;
};

} // namespace pakrun
