#include "doc/LogWindowText.h"

#include "text/Cp932Codec.h"

#include <QDir>
#include <QTemporaryFile>

#include <algorithm>

namespace pakrun {

namespace {

/// Writes baLog to a new file in the temporary folder that outlives the program; its path,
/// or an empty string with strError set.
QString SaveWholeLog(const QByteArray& baLog, QString& strError)
{
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("pakrun-log-XXXXXX.txt")));
    file.setAutoRemove(false);
    if (file.open() && file.write(baLog) == baLog.size() && file.flush())
        return file.fileName();
    strError = file.errorString();
    file.remove();
    return QString();
}

/// The line between head and tail (CP932, CR LF).
QByteArray NoteLine(qsizetype nLeftOut, const QString& strPath, const QString& strError)
{
    const QString strNote = strPath.isEmpty()
        ? QStringLiteral("★ 長いログのため、ここで %1 バイトを省略しました（ログ全体をファイルに書けませんでした: %2）")
              .arg(nLeftOut).arg(strError)
        : QStringLiteral("★ 長いログのため、ここで %1 バイトを省略しました。ログ全体: %2").arg(nLeftOut).arg(strPath);
    return ToCp932(strNote) + "\r\n";
}

} // namespace

QByteArray LogWindowText(const QByteArray& baLog, qsizetype nLimit, const QString& strWholeLog)
{
    if (baLog.size() <= nLimit)
        return baLog;
    QString strError;
    const QString strPath = strWholeLog.isEmpty() ? SaveWholeLog(baLog, strError) : strWholeLog;
    // The note takes a few hundred bytes; head and tail share the rest, each cut at a line
    // break so that no line (or double-byte character) is shown in part.
    const qsizetype nHalf = std::max<qsizetype>((nLimit - 1024) / 2, 0);
    qsizetype nHeadEnd = baLog.lastIndexOf('\n', nHalf - 1) + 1;
    qsizetype nTailStart = baLog.indexOf('\n', baLog.size() - nHalf) + 1;
    if (nTailStart <= 0 || nTailStart < nHeadEnd)
        nTailStart = baLog.size();
    const QByteArray baNote = NoteLine(nTailStart - nHeadEnd, strPath, strError);
    QByteArray baText;
    baText.reserve(nHeadEnd + baNote.size() + (baLog.size() - nTailStart));
    baText.append(baLog.constData(), nHeadEnd);
    baText.append(baNote);
    baText.append(baLog.constData() + nTailStart, baLog.size() - nTailStart);
    return baText;
}

} // namespace pakrun
