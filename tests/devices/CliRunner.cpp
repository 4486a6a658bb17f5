/*
 * Drives the pakrun-cli binary found at PAKRUN_CLI_PATH for the device tests. Scripts are written
 * into the runner's temporary folder. Start launches the process with English messages and a
 * closed standard input. Finish waits a bounded time and collects the exit code and both outputs.
 * Run is simply Start followed by Finish.
 */
#include "CliRunner.h"

#include "ExpectedLog.h"

#include <QFile>

namespace pakrun::test {

namespace {
constexpr int kProcessBoundMs = 60000;
}

QString CCliRunner::WriteScript(const QString& strName, const QStringList& lines)
{
    QFile file(m_dir.filePath(strName));
    if (file.open(QIODevice::WriteOnly))
        file.write(lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    return file.fileName();
}

std::unique_ptr<QProcess> CCliRunner::Start(const QStringList& args, const std::function<void()>& fnInChild) const
{
    auto pProcess = std::make_unique<QProcess>();
    // On Unix, Qt runs the modifier in the child after fork and before exec.
    if (fnInChild)
        pProcess->setChildProcessModifier(fnInChild);
    // The causes of port failures are checked in English, as in the tests of the port.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PAKRUN_LANG"), QStringLiteral("en"));
    pProcess->setProcessEnvironment(env);
    pProcess->start(QStringLiteral(PAKRUN_CLI_PATH), args);
    pProcess->waitForStarted(kProcessBoundMs);
    // A closed standard input means a read in the child sees end of file instead of waiting.
    pProcess->closeWriteChannel();
    return pProcess;
}

CliResult CCliRunner::Finish(QProcess& process)
{
    if (!process.waitForFinished(kProcessBoundMs)) {
        process.kill();
        // A killed process is waited for again, so its outputs can be read.
        process.waitForFinished();
    }
    CliResult result;
    // A crash or kill gives -1 instead of an exit code.
    result.nExit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

CliResult CCliRunner::Run(const QStringList& args) const
{
    return Finish(*Start(args));
}

QByteArray CCliRunner::MaskTimeStamps(const QByteArray& log)
{
    return QByteArray::fromStdString(test::MaskTimeStamps(log.toStdString()));
}

QByteArray CCliRunner::ReadFile(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace pakrun::test
