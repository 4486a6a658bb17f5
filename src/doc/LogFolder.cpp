#include "doc/LogFolder.h"

#include "lang/SystemText.h"
#include "text/FileName.h"
#include "text/OutputFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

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

} // namespace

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
    QTemporaryFile file(dir.filePath(QStringLiteral(".pakrun-XXXXXX.tmp")));
    if (!file.open()) {
        strError = QCoreApplication::translate("CLogFolder", "%1 に書けません: %2").arg(m_strPath, CSystemText::FileCause(file.errorString()));
        return QString();
    }
    QString strCause;
    if (!WriteAll(file, baLog.constData(), baLog.size(), strCause)) {
        strError = QCoreApplication::translate("CLogFolder", "%1 に書けません: %2").arg(file.fileName(), CSystemText::FileCause(strCause));
        return QString();
    }
    // Named now (Linux may hold it unnamed until then), so that a failed rename leaves it whole.
    const QString strTemp = file.fileName();
    file.close();
    const QString strBase = BaseName(strScriptName, when);
    for (int nNumber = 1; nNumber <= kMaxNumber; ++nNumber) {
        const QString strName = nNumber == 1 ? strBase : strBase + QLatin1Char('-') + QString::number(nNumber);
        const QString strPath = dir.filePath(strName + QStringLiteral(".log"));
        QFile temp(strTemp);
        if (temp.rename(strPath)) {
            file.setAutoRemove(false);
            return strPath;
        }
        if (!QFileInfo::exists(strPath)) {
            strError = QCoreApplication::translate("CLogFolder", "%1 に書けません: %2").arg(strPath, CSystemText::FileCause(temp.errorString()));
            return QString();
        }
    }
    strError = QCoreApplication::translate("CLogFolder", "%1 に書けません: 同じ名前のファイルが多すぎます。").arg(dir.filePath(strBase + QStringLiteral(".log")));
    return QString();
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
