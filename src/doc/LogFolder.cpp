#include "doc/LogFolder.h"

#include "lang/SystemText.h"
#include "log/LogFormat.h"
#include "text/Cp932Codec.h"
#include "text/FileName.h"
#include "text/InputFile.h"
#include "text/OutputFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <optional>
#include <string_view>

namespace pakrun {

namespace {

/// The most characters of a script's name in a file name: with the time and the number it
/// stays well within the 255 bytes a name may take (UTF-8 on Linux).
constexpr qsizetype kMaxNameLength = 64;
/// How many numbered names are tried before a name in use counts as a failure.
constexpr int kMaxNumber = 1000;

bool IsUnsafe(QChar ch)
{
    static const QString s_strRefused = QStringLiteral("/\\:*?\"<>|");
    return ch.category() == QChar::Other_Control || s_strRefused.contains(ch);
}

/// What is read of a kept log's start (its header) and of its end (its last entries).
constexpr qint64 kHeadBytes = 2048;
constexpr qint64 kTailBytes = 4096;

/// The run's time stamp on the line that starts with head: the first such line, or the last
/// when bLast. A stamp with milliseconds is read to the second.
QDateTime StampAfter(const QByteArray& baText, std::string_view head, bool bLast)
{
    const QByteArrayView headView(head.data(), static_cast<qsizetype>(head.size()));
    const qsizetype n = bLast ? baText.lastIndexOf(headView) : baText.indexOf(headView);
    if (n < 0 || (n > 0 && baText[n - 1] != '\n'))
        return {};
    const QByteArray baStamp = baText.mid(n + headView.size(), 19);
    return QDateTime::fromString(QString::fromLatin1(baStamp), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

/// How a run ended, from the last entries of its log: its >END entry, or the status that
/// stopped its last receive; nothing when the log does not say (a script error, a port
/// that did not open).
std::optional<ERunEnd> EndOf(const QByteArray& baTail)
{
    if (StampAfter(baTail, logformat::kEndHead, true).isValid())
        return ERunEnd::Finished;
    const QByteArrayView status(logformat::kStatusHead.data(), static_cast<qsizetype>(logformat::kStatusHead.size()));
    const qsizetype n = baTail.lastIndexOf(status);
    if (n < 0)
        return std::nullopt;
    const QByteArray baWord = baTail.mid(n + status.size()).split('\r').value(0).split('\n').value(0);
    for (const logformat::StatusWord& word : logformat::kStatusWords) {
        if (baWord != word.pszWord)
            continue;
        switch (word.eStatus) {
        case EReceiveStatus::Canceled: return ERunEnd::Cancelled;
        case EReceiveStatus::Timeout: return ERunEnd::TimedOut;
        case EReceiveStatus::LineLost: return ERunEnd::PortFailed;
        case EReceiveStatus::Overflow: return ERunEnd::OutOfMemory;
        case EReceiveStatus::Ok: break;
        }
    }
    return std::nullopt;
}

/// The script's title from the log's first line ("Pakrun - 実行結果 [ ack.txt ]").
QString TitleOf(const QByteArray& baHead)
{
    const QByteArray baLine = baHead.left(baHead.indexOf('\r'));
    const QByteArrayView start(logformat::kTitleStart.data(), static_cast<qsizetype>(logformat::kTitleStart.size()));
    const QByteArrayView end(logformat::kTitleEnd.data(), static_cast<qsizetype>(logformat::kTitleEnd.size()));
    if (!baLine.startsWith(start) || !baLine.endsWith(end))
        return QString();
    return FromCp932(baLine.mid(start.size(), baLine.size() - start.size() - end.size()));
}

/// The script's name and the time a kept log's name gives ("ack-20261217-102205-2").
QDateTime TimeOfName(const QString& strBaseName, QString& strScript)
{
    static const QRegularExpression s_name(QStringLiteral("^(.+)-(\\d{8}-\\d{6})(?:-\\d+)?$"));
    const QRegularExpressionMatch match = s_name.match(strBaseName);
    if (!match.hasMatch()) {
        strScript = strBaseName;
        return {};
    }
    strScript = match.captured(1);
    return QDateTime::fromString(match.captured(2), QStringLiteral("yyyyMMdd-HHmmss"));
}

/// Up to nBytes of file from nOffset.
QByteArray ReadPart(QFile& file, qint64 nOffset, qint64 nBytes)
{
    if (!file.seek(nOffset))
        return QByteArray();
    return file.read(nBytes);
}

} // namespace

RunRecord CLogFolder::ReadKeptRun(const QString& strPath)
{
    const QFileInfo info(strPath);
    RunRecord record;
    record.strLogPath = strPath;
    record.start = TimeOfName(info.completeBaseName(), record.strScript);
    record.nMsecs = -1;
    record.bEndKnown = false;
    QFile file;
    InputFailure failure;
    if (!OpenRegularInputFile(strPath, file, failure))
        return record;
    const QByteArray baHead = ReadPart(file, 0, kHeadBytes);
    const QByteArray baTail = ReadPart(file, std::max<qint64>(0, file.size() - kTailBytes), kTailBytes);
    if (const QString strTitle = TitleOf(baHead); !strTitle.isEmpty())
        record.strScript = strTitle;
    if (const QDateTime start = StampAfter(baHead, logformat::kStartHead, false); start.isValid())
        record.start = start;
    if (!record.start.isValid())
        record.start = info.lastModified();
    if (const std::optional<ERunEnd> eEnd = EndOf(baTail)) {
        record.eEnd = *eEnd;
        record.bEndKnown = true;
    }
    const QDateTime end = StampAfter(baTail, logformat::kEndHead, true);
    if (end.isValid() && end >= record.start)
        record.nMsecs = record.start.msecsTo(end);
    return record;
}

QList<RunRecord> CLogFolder::ListKeptRuns(int nMax) const
{
    QList<RunRecord> records;
    const QFileInfoList files = QDir(m_strPath).entryInfoList({QStringLiteral("*.log")}, QDir::Files, QDir::Time);
    for (const QFileInfo& info : files.mid(0, nMax))
        records.append(ReadKeptRun(info.absoluteFilePath()));
    return records;
}

QString CLogFolder::DefaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("logs"));
}

CLogFolder::CLogFolder(QString strPath) : m_strPath(std::move(strPath))
{
}

bool CLogFolder::Create(QString& strError) const
{
    const QFileInfo info(m_strPath);
    if (info.isDir() || QDir().mkpath(m_strPath))
        return true;
    strError = info.exists() && !info.isDir() ? QCoreApplication::translate("CLogFolder", "%1 はフォルダーではありません。").arg(m_strPath)
                                              : QCoreApplication::translate("CLogFolder", "フォルダー %1 を作れません。").arg(m_strPath);
    return false;
}

QString CLogFolder::Keep(const QString& strScriptName, const QByteArray& baLog, const QDateTime& when,
                         QString& strError) const
{
    if (!Create(strError))
        return QString();
    // The bytes go to a hidden file of the folder first, which takes its name only when it
    // is whole; a rename never replaces a file that has the name already.
    const QDir dir(m_strPath);
    const QString strTemp = WriteHidden(baLog, strError);
    if (strTemp.isEmpty())
        return QString();
    const QString strBase = BaseName(strScriptName, when);
    for (int nNumber = 1; nNumber <= kMaxNumber; ++nNumber) {
        const QString strName = nNumber == 1 ? strBase : strBase + QLatin1Char('-') + QString::number(nNumber);
        const QString strPath = dir.filePath(strName + QStringLiteral(".log"));
        QFile temp(strTemp);
        if (temp.rename(strPath))
            return strPath;
        if (!QFileInfo::exists(strPath)) {
            strError = QCoreApplication::translate("CLogFolder", "%1 に書けません: %2").arg(strPath, CSystemText::FileCause(temp.errorString()));
            QFile::remove(strTemp);
            return QString();
        }
    }
    QFile::remove(strTemp);
    strError = QCoreApplication::translate("CLogFolder", "%1 に書けません: 同じ名前のファイルが多すぎます。").arg(dir.filePath(strBase + QStringLiteral(".log")));
    return QString();
}

QString CLogFolder::WriteHidden(const QByteArray& baLog, QString& strError) const
{
    QTemporaryFile file(QDir(m_strPath).filePath(QStringLiteral(".pakrun-XXXXXX.tmp")));
    if (!file.open()) {
        strError = QCoreApplication::translate("CLogFolder", "%1 に書けません: %2").arg(m_strPath, CSystemText::FileCause(file.errorString()));
        return QString();
    }
    QString strCause;
    if (!WriteAll(file, baLog.constData(), baLog.size(), strCause)) {
        strError = QCoreApplication::translate("CLogFolder", "%1 に書けません: %2").arg(file.fileName(), CSystemText::FileCause(strCause));
        return QString();
    }
    // Named now (Linux may hold it unnamed until then) and kept; the object goes at the end of
    // this function, which is what closes the file: a temporary file stays open after close(),
    // and Windows renames no open file.
    const QString strTemp = file.fileName();
    file.setAutoRemove(false);
    return strTemp;
}

QString CLogFolder::ScriptName(const QString& strPathName, const QString& strTitle)
{
    // A byte of a name that is not UTF-8 as \xNN: Qt writes the log, and it cannot write such a name.
    return strPathName.isEmpty() ? strTitle : ShownFileName(QFileInfo(strPathName).completeBaseName());
}

QString CLogFolder::SafeName(const QString& strScriptName)
{
    QString strName;
    for (QChar ch : strScriptName)
        strName += IsUnsafe(ch) ? QLatin1Char('_') : ch;
    // Windows drops trailing dots and blanks; a leading dot hides a file on Linux.
    auto isTrimmed = [](QChar ch) { return ch == QLatin1Char('.') || ch.isSpace(); };
    while (!strName.isEmpty() && isTrimmed(strName.front()))
        strName.remove(0, 1);
    if (strName.size() > kMaxNameLength)
        strName.truncate(strName[kMaxNameLength - 1].isHighSurrogate() ? kMaxNameLength - 1 : kMaxNameLength);
    while (!strName.isEmpty() && isTrimmed(strName.back()))
        strName.chop(1);
    return strName.isEmpty() ? QStringLiteral("Pakrun") : strName;
}

QString CLogFolder::BaseName(const QString& strScriptName, const QDateTime& when)
{
    return SafeName(strScriptName) + QLatin1Char('-') + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

} // namespace pakrun
