#pragma once
// The --log file of a run. A regular file (or a new one) is replaced at once when the log is
// complete, so a failed or cut-off save never leaves half a log; a device or a pipe (such as
// /dev/null) is written directly, since it cannot be replaced.

#include <QFileDevice>
#include <QString>

#include <memory>
#include <string>

namespace pakrun::cli {

class CLogFile {
public:
    explicit CLogFile(QString strPath) : m_strPath(std::move(strPath)) {}

    /// Opens the file for writing; false with strError set when it cannot be written.
    bool Open(QString& strError);
    /// Writes the whole log and completes the file; false with strError set on failure.
    bool Save(const std::string& strLog, QString& strError);

private:
    QString Failure() const;

    QString m_strPath;
    std::unique_ptr<QFileDevice> m_pFile;
};

} // namespace pakrun::cli
