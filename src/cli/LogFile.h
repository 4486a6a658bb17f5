#pragma once
// The --log file of a run. A regular file (or a new one) is replaced at once when the log is
// complete, so a failed or cut-off save never leaves half a log; a device or a pipe (such as
// /dev/null) is written directly, since it cannot be replaced. A pipe with no reader yet is
// waited for, as long as the caller allows.

#include <QFileDevice>
#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace pakrun::cli {

class CLogFile {
public:
    explicit CLogFile(QString strPath) : m_strPath(std::move(strPath)) {}

    /// Opens the file for writing; false with strError set when it cannot be written.
    /// fnCancelled (if given) is asked while a pipe waits for its reader: true gives up,
    /// with strError empty.
    bool Open(QString& strError, const std::function<bool()>& fnCancelled = {});
    /// Writes the whole log and completes the file; false with strError set on failure.
    bool Save(const std::string& strLog, QString& strError);

private:
    QString Failure() const;

    QString m_strPath;
    std::unique_ptr<QFileDevice> m_pFile;
};

} // namespace pakrun::cli
