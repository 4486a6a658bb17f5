#include "cli/RunCommand.h"

#include "cli/CliRunHost.h"
#include "cli/Console.h"
#include "cli/ExitCodes.h"
#include "cli/AtomicFile.h"
#include "cli/CliLogSink.h"
#include "cli/RunCancel.h"
#include "cli/ScriptSource.h"
#include "run/RunEngine.h"
#include "serial/SerialPort.h"

#include <QFileInfo>

#include <memory>

namespace pakrun::cli {

namespace {

std::unique_ptr<CSerialPort> MakePort(const CliOptions& opts)
{
    auto pPort = opts.strDevice.isEmpty() ? std::make_unique<CSerialPort>()
                                          : std::make_unique<CSerialPort>(opts.strDevice.toStdString());
    ModemLines lines;
    lines.bRaiseDtr = !opts.bNoDtr;
    lines.bRaiseRts = !opts.bNoRts;
    pPort->LimitModemLines(lines);
    return pPort;
}

QString PortFailure(const RunOutcome& outcome)
{
    return QStringLiteral("%1: %2").arg(QString::fromStdString(outcome.strDevice), QString::fromStdString(outcome.strCause));
}

int ReportCancelled(const CRunCancel& cancel)
{
    PrintError(QStringLiteral("run cancelled: %1").arg(cancel.Reason()));
    return kExitCancelled;
}

/// The exit code of a run that passed its checks, with its message on stderr.
int ReportOutcome(const RunOutcome& outcome, const CRunCancel& cancel)
{
    switch (outcome.eEnd) {
    case ERunEnd::Finished:
        return kExitOk;
    case ERunEnd::Cancelled:
        return ReportCancelled(cancel);
    case ERunEnd::ScriptError:
        return kExitScriptError;
    case ERunEnd::TimedOut:
        return kExitTimedOut;
    case ERunEnd::OpenFailed:
        PrintError(QStringLiteral("cannot open %1").arg(PortFailure(outcome)));
        return kExitIoFailed;
    case ERunEnd::PortFailed:
        PrintError(QStringLiteral("port failed during the run: %1").arg(PortFailure(outcome)));
        return kExitIoFailed;
    }
    return kExitIoFailed;
}

} // namespace

int RunHeadless(const CliOptions& opts)
{
    // The time-out counts from here, through reading, checking and opening; the signals
    // cancel from here on too. Until the run starts, a cancel ends the program without one.
    CRunCancel cancel(opts.nTimeoutMs);
    const auto fnCancelled = [&cancel] { return cancel.Poll(); };
    QString strError;
    std::optional<std::string> bytes = ReadScriptFile(opts.strScript, strError, fnCancelled);
    if (cancel.IsCancelled())
        return ReportCancelled(cancel);
    if (!bytes) {
        PrintError(strError);
        return kExitIoFailed;
    }
    CCliScriptText text(std::move(*bytes));
    CConsoleAlerts alerts(opts.strScript, text);
    // No pump for the header scan: nothing needs to run meanwhile, and the run's pump
    // waits for events, which would hold every pass of the packet compiler.
    CScript script(text, alerts);
    script.m_nDefaultTimeout = opts.nReceiveTimeoutMs;
    if (!script.CheckBeforeRun())
        return kExitScriptError;
    if (cancel.Poll())
        return ReportCancelled(cancel);

    // The log file is opened before the port, so no run is made for a log that cannot be kept.
    // It is written as the run goes and takes its place only when the run is over.
    std::unique_ptr<CAtomicFile> pLogFile;
    if (!opts.strLogFile.isEmpty()) {
        pLogFile = std::make_unique<CAtomicFile>(opts.strLogFile, QStringLiteral("log"));
        if (!pLogFile->Open(strError, fnCancelled)) {
            if (cancel.IsCancelled())
                return ReportCancelled(cancel);
            PrintError(strError);
            return kExitIoFailed;
        }
    }
    if (cancel.Poll())
        return ReportCancelled(cancel);
    CCliLogSink sink(pLogFile.get());
    CCliRunHost host(ToCp932(QFileInfo(opts.strScript).fileName()), sink, cancel);
    const std::unique_ptr<CSerialPort> pPort = MakePort(opts);
    CRunEngine engine(script, *pPort, host, alerts, sink);
    cancel.SetHandler([&engine] { engine.OnCommCancel(); });
    const RunOutcome outcome = engine.RunBody(opts.nPort);
    sink.Flush(true);

    int nExit = ReportOutcome(outcome, cancel);
    if (!pLogFile)
        return nExit;
    // A run without a log to show (the port did not open, a script error) keeps no file.
    if (!outcome.ShowLog()) {
        pLogFile->Discard();
        return nExit;
    }
    if (!pLogFile->Commit(strError)) {
        PrintError(strError);
        nExit = kExitIoFailed;
    }
    return nExit;
}

} // namespace pakrun::cli
