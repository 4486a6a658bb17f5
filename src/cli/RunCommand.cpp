#include "cli/RunCommand.h"

#include "cli/CliRunHost.h"
#include "cli/Console.h"
#include "cli/ExitCodes.h"
#include "cli/RunCancel.h"
#include "cli/ScriptSource.h"
#include "run/RunEngine.h"
#include "serial/SerialPort.h"

#include <QFileInfo>
#include <QSaveFile>

#include <memory>

namespace pakrun::cli {

namespace {

std::unique_ptr<CSerialPort> MakePort(const CliOptions& opts)
{
    if (opts.strDevice.isEmpty())
        return std::make_unique<CSerialPort>();
    return std::make_unique<CSerialPort>(opts.strDevice.toStdString());
}

/// Opens the --log file before the run, so that a run is not made for a log that
/// cannot be kept. Gives nothing without --log.
bool OpenLogFile(const CliOptions& opts, std::unique_ptr<QSaveFile>& pFile)
{
    if (opts.strLogFile.isEmpty())
        return true;
    pFile = std::make_unique<QSaveFile>(opts.strLogFile);
    if (pFile->open(QIODevice::WriteOnly))
        return true;
    PrintError(QStringLiteral("cannot write log '%1': %2").arg(opts.strLogFile, pFile->errorString()));
    return false;
}

/// Writes the log's CP932 bytes, exactly as the GUI saves them, and replaces the file at once.
bool SaveLog(QSaveFile& file, const std::string& strLog)
{
    const qint64 nSize = static_cast<qint64>(strLog.size());
    if (file.write(strLog.data(), nSize) == nSize && file.commit())
        return true;
    PrintError(QStringLiteral("cannot write log '%1': %2").arg(file.fileName(), file.errorString()));
    return false;
}

QString PortFailure(const RunOutcome& outcome)
{
    return QStringLiteral("%1: %2").arg(QString::fromStdString(outcome.strDevice), QString::fromStdString(outcome.strCause));
}

/// The exit code of a run that passed its checks, with its message on stderr.
int ReportOutcome(const RunOutcome& outcome, const CRunCancel& cancel)
{
    switch (outcome.eEnd) {
    case ERunEnd::Finished:
        return kExitOk;
    case ERunEnd::Cancelled:
        PrintError(QStringLiteral("run cancelled: %1").arg(cancel.Reason()));
        return kExitCancelled;
    case ERunEnd::ScriptError:
        return kExitScriptError;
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
    QString strError;
    const std::optional<std::string> bytes = ReadScriptFile(opts.strScript, strError);
    if (!bytes) {
        PrintError(strError);
        return kExitIoFailed;
    }
    std::string strLog;
    CCliRunHost host(ToCp932(QFileInfo(opts.strScript).fileName()), strLog);
    CCliScriptText text(*bytes);
    CConsoleAlerts alerts(opts.strScript, text);
    // No pump for the header scan: nothing needs to run meanwhile, and the run's pump
    // waits for events, which would hold every pass of the packet compiler.
    CScript script(text, alerts);
    if (!script.PrepareRun())
        return kExitScriptError;

    std::unique_ptr<QSaveFile> pLogFile;
    if (!OpenLogFile(opts, pLogFile))
        return kExitIoFailed;
    const std::unique_ptr<CSerialPort> pPort = MakePort(opts);
    CRunEngine engine(script, *pPort, host, alerts, strLog);
    CRunCancel cancel(opts.nTimeoutMs, [&engine] { engine.OnCommCancel(); });
    const RunOutcome outcome = engine.RunBody(opts.nPort);
    host.FlushLog();

    int nExit = ReportOutcome(outcome, cancel);
    if (pLogFile && outcome.ShowLog() && !SaveLog(*pLogFile, strLog))
        nExit = kExitIoFailed;
    return nExit;
}

} // namespace pakrun::cli
