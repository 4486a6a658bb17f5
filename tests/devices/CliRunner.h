#pragma once
// Runs the real pakrun-cli for the device tests: a script written to a temporary folder,
// the process's exit code, stdout and stderr, and its --log file.

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace pakrun::test {

struct CliResult {
    int nExit = -1;
    QByteArray out;
    QByteArray err;
};

class CCliRunner {
public:
    /// Writes a script file (ASCII text, lines joined with CR LF); returns its path.
    QString WriteScript(const QString& strName, const QStringList& lines);
    QString Path(const QString& strName) const { return m_dir.filePath(strName); }

    /// Starts pakrun-cli with the arguments; the caller waits with Finish. fnInChild, when
    /// given, runs in the child before the program (to set its limits).
    std::unique_ptr<QProcess> Start(const QStringList& args, const std::function<void()>& fnInChild = {}) const;
    /// Waits (bounded) for a started run to end.
    static CliResult Finish(QProcess& process);
    CliResult Run(const QStringList& args) const;

    /// The log text with its time stamps masked, for comparing two runs.
    static QByteArray MaskTimeStamps(const QByteArray& log);
    static QByteArray ReadFile(const QString& strPath);

private:
    QTemporaryDir m_dir;
};

} // namespace pakrun::test
