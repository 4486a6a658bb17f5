#pragma once
// The log folder: every run's log is also kept there, as a file of its own, so that no log
// is lost whatever becomes of its window. The folder is "logs" in the platform's place for
// the program's data; each file is named after its script and the time it was kept
// (SCRIPT-YYYYMMDD-HHMMSS.log) and holds the bytes a save of the log window writes.

#include "dlg/RunRecord.h"

#include <QByteArray>
#include <QList>
#include <QDateTime>
#include <QString>

namespace pakrun {

class CLogFolder {
public:
    /// "logs" in the platform's application-data place (~/.local/share/Pakrun/logs on Linux,
    /// %LOCALAPPDATA%\Pakrun\logs on Windows).
    static QString DefaultPath();

    explicit CLogFolder(QString strPath = DefaultPath());
    const QString& GetPath() const { return m_strPath; }

    /// The most logs ListKeptRuns reads.
    static constexpr int kMaxListed = 500;

    /// The runs whose logs the folder holds (its *.log files), the newest nMax of them by
    /// their files' times, as ReadKeptRun finds them.
    QList<RunRecord> ListKeptRuns(int nMax = kMaxListed) const;
    /// What the log at strPath tells of its run, from its first and last few kilobytes: the
    /// script from its title line (else from the file's name), the start from its >START
    /// line (else the name's time, else the file's), the end and duration from its last
    /// entries when they say (else bEndKnown false, nMsecs -1).
    static RunRecord ReadKeptRun(const QString& strPath);

    /// Makes the folder when it is missing; false with strError set.
    bool Create(QString& strError) const;
    /// Writes baLog (CP932, as its window saves it) to a new file for the script named
    /// strScriptName, kept at when. The file appears whole or not at all, and no file of the
    /// folder is ever replaced: a name in use gets a number (SCRIPT-...-2.log). The path
    /// written, or an empty string with strError set.
    QString Keep(const QString& strScriptName, const QByteArray& baLog, const QDateTime& when,
                 QString& strError) const;

    /// The name a script gives its logs: the file's name without its extension (a byte of a
    /// name that is not UTF-8 as \xNN), or the document's title when it has no file.
    static QString ScriptName(const QString& strPathName, const QString& strTitle);
    /// strScriptName made safe as part of a file name on every platform: no path separators,
    /// no control characters or characters Windows refuses, no leading or trailing dots and
    /// blanks, at most 64 characters; "Pakrun" when nothing is left.
    static QString SafeName(const QString& strScriptName);
    /// "SCRIPT-YYYYMMDD-HHMMSS" (without ".log") for the script named strScriptName.
    static QString BaseName(const QString& strScriptName, const QDateTime& when);

private:
    /// Writes baLog to a new hidden file of the folder, closed; its path, or "" with strError.
    QString WriteHidden(const QByteArray& baLog, QString& strError) const;

    QString m_strPath;
};

} // namespace pakrun
