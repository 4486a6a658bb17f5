#pragma once
// What a log window shows of a run's log. A window holds at most kLogWindowLimit bytes, so
// that it opens at once and stays responsive: a longer log is kept whole in a file, and the
// window shows its head and its tail with one line between them naming that file.

#include <QByteArray>
#include <QString>

namespace pakrun {

/// The most bytes of a log that a window holds.
inline constexpr qsizetype kLogWindowLimit = 16 * 1024 * 1024;

/// The text for a window showing baLog (CP932, CR LF lines), at most nLimit bytes. A log
/// within the limit is returned as it is; for a longer one the text is its head and tail
/// cut at line breaks, with a line between them naming the file that holds it whole:
/// strWholeLog when the log is kept there already, else a new file in the temporary folder
/// (or saying that it could not be written).
QByteArray LogWindowText(const QByteArray& baLog, qsizetype nLimit = kLogWindowLimit,
                         const QString& strWholeLog = QString());

} // namespace pakrun
