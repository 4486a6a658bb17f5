#include "cli/RunCommand.h"

#include "cli/AtomicFile.h"
#include "cli/CaptureFile.h"
#include "cli/CliLogSink.h"
#include "cli/CliRunWatch.h"
#include "cli/CliText.h"
#include "cli/Console.h"
#include "cli/ExitCodes.h"
#include "cli/RepeatRuns.h"
#include "cli/RunCancel.h"
#include "cli/ReportSpool.h"
#include "cli/RunReport.h"
#include "cli/ScriptSource.h"
#include "lang/Translation.h"
#include "run/RunEngine.h"
#include "serial/PortMap.h"
#include "serial/DeviceChoice.h"
#include "session/RunSession.h"

#include <QEventLoop>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace pakrun::cli {

namespace {

/// The device a run of these options opens, chosen before the run: --device, or the port
/// map's device for --port. --no-dtr and --no-rts keep their lines low whatever the map says.
DeviceChoice ChooseDevice(const CliOptions& opts)
{
    DeviceChoice choice =
        opts.strDevice.isEmpty() ? CPortMap().ChoiceFor(opts.nPort) : DeviceChoice{opts.strDevice.toStdString(), {}};
    choice.lines.bRaiseDtr = choice.lines.bRaiseDtr && !opts.bNoDtr;
    choice.lines.bRaiseRts = choice.lines.bRaiseRts && !opts.bNoRts;
    choice.nWaitDeviceMs = opts.nWaitDeviceMs;
    // Where a served device can be reached, one line on stderr before the run starts.
    choice.fnAnnounce = [](const std::string& strWhere) { PrintErr(QString::fromStdString(strWhere) + u'\n'); };
    return choice;
}

QString PortFailure(const RunOutcome& outcome)
{
    return QStringLiteral("%1: %2").arg(QString::fromStdString(outcome.strDevice), QString::fromStdString(outcome.strCause));
}

/// Starts session and handles this thread's events until its run has ended; its outcome.
RunOutcome RunToEnd(CRunSession& session, CRunSession::PortMaker fnMakePort)
{
    RunOutcome outcome;
    QString strFailure;
    QEventLoop loop;
    QObject::connect(&session, &CRunSession::Ended, &loop, [&](const RunOutcome& ended) {
        outcome = ended;
        loop.quit();
    });
    QObject::connect(&session, &CRunSession::Failed, &loop, [&](const QString& strWhat) {
        strFailure = strWhat;
        loop.quit();
    });
    session.Start(std::move(fnMakePort));
    loop.exec();
    if (!strFailure.isEmpty())
        throw std::runtime_error(strFailure.toStdString());
    return outcome;
}

/// One script of the call: its run, its messages on stderr, its exit code, and what the
/// report says of it.
class CScriptRun {
public:
    /// pSpool (null without a report) keeps what the report carries of the run.
    CScriptRun(const CliOptions& opts, const QString& strScript, const QString& strLogFile, CRunCancel& cancel,
               CReportSpool* pSpool)
        : m_opts(opts), m_device(ChooseDevice(opts)), m_strScript(strScript), m_strLogFile(strLogFile),
          m_cancel(cancel), m_pSpool(pSpool)
    {
        m_record.strFile = strScript;
        m_record.strDevice = QString::fromStdString(m_device.strDevice);
        m_record.started = QDateTime::currentDateTimeUtc();
    }

    /// Runs the script; its exit code.
    int Run()
    {
        const int nExit = RunChecked();
        m_record.nExit = nExit;
        m_record.ended = QDateTime::currentDateTimeUtc();
        return nExit;
    }

    /// The run as pass nPass of --repeat: the report names the pass.
    void AsPass(int nPass) { m_record.nPass = nPass; }

    /// The step that took longest, if the run had one.
    std::optional<StepRecord> SlowestStep() const
    {
        return m_slowest ? std::optional<StepRecord>(ToStepRecord(*m_slowest)) : std::nullopt;
    }

    /// Captures the bytes of the run into pCapture (--capture); it must outlive the run.
    void CaptureInto(CCaptureFile* pCapture) { m_pCapture = pCapture; }

    ScriptRecord TakeRecord() { return std::move(m_record); }

private:
    /// Reads and checks the script, then runs it.
    int RunChecked()
    {
        QString strError;
        std::optional<std::string> bytes = ReadScriptFile(m_strScript, strError, [this] { return m_cancel.Poll(); });
        if (m_cancel.IsCancelled())
            return Cancelled(0);
        if (!bytes)
            return Failed(EScriptOutcome::ScriptError, strError, kExitIoFailed);
        CCliScriptText text(std::move(*bytes));
        CConsoleAlerts alerts(m_strScript, text);
        // No pump for the header scan: nothing needs to run meanwhile, and the run's pump
        // waits for events, which would hold every pass of the packet compiler.
        CScript script(text);
        script.m_nDefaultTimeout = m_opts.nReceiveTimeoutMs;
        const std::optional<ScriptError> error = script.CheckBeforeRun();
        m_record.strSettings = FromCp932(script.m_strSettings);
        if (error) {
            alerts.ShowScriptError(*error);
            return AlertShown(EScriptOutcome::ScriptError, alerts, kExitScriptError);
        }
        if (m_cancel.Poll())
            return Cancelled(0);
        return RunWithLogFile(script, alerts);
    }

    /// Opens the log file (before the port, so that no run is made for a log that cannot be
    /// kept), runs the checked script, and puts the log in place when the run has one.
    int RunWithLogFile(CScript& script, CConsoleAlerts& alerts)
    {
        QString strError;
        std::unique_ptr<CAtomicFile> pLogFile;
        if (!m_strLogFile.isEmpty()) {
            pLogFile = std::make_unique<CAtomicFile>(m_strLogFile, CCliText::tr("ログ"));
            if (!m_opts.strLogDir.isEmpty())
                pLogFile->ReplaceLinks();
            if (!pLogFile->Open(strError, [this] { return m_cancel.Poll(); })) {
                if (m_cancel.IsCancelled())
                    return Cancelled(0);
                return Failed(EScriptOutcome::ScriptError, strError, kExitIoFailed);
            }
        }
        if (m_cancel.Poll())
            return Cancelled(0);
        int nLine = 0;
        const RunOutcome outcome = RunOnPort(script, alerts, pLogFile.get(), nLine);
        int nExit = Outcome(outcome, alerts, nLine);
        if (!pLogFile)
            return nExit;
        // A run without a log to show (the port did not open, a script error) keeps no file.
        if (!outcome.ShowLog()) {
            pLogFile->Discard();
            return nExit;
        }
        if (!pLogFile->Commit(strError)) {
            PrintError(strError);
            if (!m_record.error)
                m_record.error = ErrorRecord{std::nullopt, strError};
            nExit = kExitIoFailed;
        }
        return nExit;
    }

    /// The run on the port, its log streamed to the console and pLogFile (may be null);
    /// nLine gets the line (from 1) it was on when it ended. The run goes on a thread of its
    /// own; this one meanwhile takes the signals and the time-out that cancel it.
    RunOutcome RunOnPort(CScript& script, CConsoleAlerts& alerts, CAtomicFile* pLogFile, int& nLine)
    {
        // A JUnit report carries the log, a JSON report the steps: they go to the report's
        // spool as the run makes them, never to memory.
        const bool bJunit = IsJunitPath(m_opts.strReport);
        QIODevice* pPart = m_pSpool != nullptr ? m_pSpool->BeginPart() : nullptr;
        CCliLogSink sink(pLogFile, bJunit ? pPart : nullptr);
        CCliRunWatch watch(sink, bJunit ? nullptr : pPart);
        CRunSession session(script, alerts, TitleOf(m_strScript), &sink, &watch);
        // Nothing here shows the run's progress: this thread sleeps while the run goes.
        session.IgnoreProgress();
        if (m_opts.nReceiveLimit > 0)
            session.SetReceiveLimit(m_opts.nReceiveLimit);
        alerts.SetBeforeAlert([&sink] { sink.Flush(true); });
        m_cancel.SetHandler([&session] { session.Cancel(); });
        const RunOutcome outcome = RunToEnd(session, [this] { return CapturedPort(MakeDevicePort(m_device)); });
        alerts.SetBeforeAlert(nullptr);
        m_cancel.SetHandler(nullptr);
        sink.Flush(true);
        if (m_pSpool != nullptr)
            (bJunit ? m_record.pLog : m_record.pSteps) = m_pSpool->EndPart();
        nLine = session.CurrentLine() + 1;
        m_slowest = watch.Slowest();
        return outcome;
    }

    /// pPort, wrapped to record its bytes when the call has a capture.
    std::unique_ptr<ICommPort> CapturedPort(std::unique_ptr<ICommPort> pPort) const
    {
        return m_pCapture ? m_pCapture->Wrap(std::move(pPort)) : std::move(pPort);
    }

    /// The exit code of a run that passed its checks, with its message on stderr.
    int Outcome(const RunOutcome& outcome, const CConsoleAlerts& alerts, int nLine)
    {
        switch (outcome.eEnd) {
        case ERunEnd::Finished:
            return kExitOk;
        case ERunEnd::Cancelled:
            return Cancelled(nLine);
        case ERunEnd::ScriptError:
            return AlertShown(EScriptOutcome::ScriptError, alerts, kExitScriptError);
        case ERunEnd::TimedOut:
            return AlertShown(EScriptOutcome::Timeout, alerts, kExitTimedOut);
        case ERunEnd::OpenFailed:
            return Failed(EScriptOutcome::PortFailed, CCliText::tr("通信ポートを開けません: %1").arg(PortFailure(outcome)),
                          kExitIoFailed);
        case ERunEnd::PortFailed:
            return Failed(EScriptOutcome::PortFailed,
                          CCliText::tr("実行中に通信ポートが使えなくなりました: %1").arg(PortFailure(outcome)), kExitIoFailed,
                          nLine);
        case ERunEnd::OutOfMemory:
            return Failed(EScriptOutcome::OutOfMemory,
                          CCliText::tr("%1 行目で実行を止めました: %2。ここまでのログは残します")
                              .arg(QString::number(nLine), TranslateMessage(outcome.cause)),
                          kExitIoFailed, nLine);
        }
        return kExitIoFailed;
    }

    /// A failure the runner reports itself: "pakrun-cli: MESSAGE" on stderr.
    int Failed(EScriptOutcome eOutcome, const QString& strMessage, int nExit, int nLine = 0)
    {
        PrintError(strMessage);
        m_record.eOutcome = eOutcome;
        m_record.error = ErrorRecord{nLine > 0 ? std::optional<int>(nLine) : std::nullopt, strMessage};
        return nExit;
    }

    /// A failure whose box the script's alerts have printed (FILE:LINE: MESSAGE).
    int AlertShown(EScriptOutcome eOutcome, const CConsoleAlerts& alerts, int nExit)
    {
        m_record.eOutcome = eOutcome;
        const int nLine = alerts.LastLine();
        m_record.error = ErrorRecord{nLine > 0 ? std::optional<int>(nLine) : std::nullopt, alerts.LastMessage()};
        return nExit;
    }

    /// Cancelled on line nLine (0: before the run began).
    int Cancelled(int nLine)
    {
        return Failed(EScriptOutcome::Cancelled, CCliText::tr("実行をキャンセルしました: %1").arg(m_cancel.Reason()),
                      kExitCancelled, nLine);
    }

    const CliOptions& m_opts;
    DeviceChoice m_device;
    QString m_strScript;
    QString m_strLogFile;
    CRunCancel& m_cancel;
    CReportSpool* m_pSpool;
    CCaptureFile* m_pCapture = nullptr;
    std::optional<RunStep> m_slowest;
    ScriptRecord m_record;
};

/// The log file of strScript's run in pass nPass (0: the call does not repeat).
QString LogFileOf(const CliOptions& opts, const QString& strScript, int nPass)
{
    if (!opts.strLogDir.isEmpty()) {
        const QString strLog = LogPathInDir(opts.strLogDir, strScript);
        return nPass > 0 ? NumberedLogPath(strLog, nPass) : strLog;
    }
    return opts.strLogFile;
}

/// Writes the report of the scripts run into its file; false with its message printed.
bool WriteReport(CAtomicFile& file, const QString& strPath, const std::vector<ScriptRecord>& records)
{
    // A failed write is kept by the file and reported by Commit.
    CAtomicFileDevice device(file);
    WriteReportForPath(strPath, records, device);
    QString strError;
    if (file.Commit(strError))
        return true;
    PrintError(strError);
    return false;
}

/// Puts the capture in place; false with its message printed.
bool CommitCapture(CCaptureFile& capture)
{
    QString strError;
    if (capture.Commit(strError))
        return true;
    PrintError(strError);
    return false;
}

} // namespace

int RunScripts(const CliOptions& opts)
{
    // The time-out counts from here for the first script, through reading, checking and
    // opening, and from its start for each later one; the signals cancel from here on too.
    CRunCancel cancel(opts.nTimeoutMs);
    // The report file is made first, so that no run is made for a report that cannot be kept.
    std::unique_ptr<CAtomicFile> pReport;
    if (!opts.strReport.isEmpty()) {
        pReport = std::make_unique<CAtomicFile>(opts.strReport, CCliText::tr("報告"));
        QString strError;
        if (!pReport->Open(strError, [&cancel] { return cancel.Poll(); })) {
            if (!cancel.IsCancelled())
                PrintError(strError);
            return cancel.IsCancelled() ? kExitCancelled : kExitIoFailed;
        }
    }
    std::unique_ptr<CCaptureFile> pCapture;
    if (!opts.strCapture.isEmpty()) {
        pCapture = std::make_unique<CCaptureFile>(opts.strCapture);
        QString strError;
        if (!pCapture->Open(strError, [&cancel] { return cancel.Poll(); })) {
            if (!cancel.IsCancelled())
                PrintError(strError);
            return cancel.IsCancelled() ? kExitCancelled : kExitIoFailed;
        }
    }
    CReportSpool spool;
    if (pReport)
        spool.Open();
    std::vector<ScriptRecord> records;
    int nExit = kExitOk;
    const bool bRepeat = opts.nRepeat != 1;
    CRepeatSummary summary;
    bool bStop = false;
    for (int nPass = 1; !bStop && (opts.nRepeat == 0 || nPass <= opts.nRepeat); ++nPass) {
        for (qsizetype i = 0; !bStop && i < opts.scripts.size(); ++i) {
            if (nPass > 1 || i > 0)
                cancel.NextRun();
            const int nRunPass = bRepeat ? nPass : 0;
            CScriptRun run(opts, opts.scripts[i], LogFileOf(opts, opts.scripts[i], nRunPass), cancel,
                           pReport ? &spool : nullptr);
            run.CaptureInto(pCapture.get());
            if (bRepeat)
                run.AsPass(nPass);
            const int nScriptExit = run.Run();
            // Runs until cancelled end by a signal: the run it stopped counts for nothing.
            const bool bEndOfEndless = opts.nRepeat == 0 && cancel.IsInterrupted() && nScriptExit != kExitOk;
            if (bRepeat && !bEndOfEndless)
                summary.Add(opts.scripts[i], nPass, nScriptExit == kExitOk, run.SlowestStep());
            if (pReport)
                records.push_back(run.TakeRecord());
            if (nExit == kExitOk && !bEndOfEndless)
                nExit = nScriptExit;
            bStop = cancel.IsInterrupted() || (opts.bFailFast && nScriptExit != kExitOk);
        }
    }
    if (bRepeat)
        PrintError(summary.Text());
    if (pReport && !WriteReport(*pReport, opts.strReport, records) && nExit == kExitOk)
        nExit = kExitIoFailed;
    if (pCapture && !CommitCapture(*pCapture) && nExit == kExitOk)
        nExit = kExitIoFailed;
    return nExit;
}

} // namespace pakrun::cli
