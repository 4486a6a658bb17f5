#include "shell/FileDialog.h"

#include "text/FileName.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace pakrun {

std::optional<QString> CFileDialog::s_nextFileName;
QString CFileDialog::s_strLastProposed;
QString CFileDialog::s_strLastFolder;

// No type filter: every file is offered, and nothing is appended to a name.
static const char* const kAllFilesFilter = QT_TRANSLATE_NOOP("CFileDialog", "すべてのﾌｧｲﾙ (*)");

QString CFileDialog::GetOpenFileName(QWidget* pParent, const QString& strFolder)
{
    s_strLastFolder = strFolder;
    // The dialog shows a name that is not UTF-8 as Qt decodes it; its file is found again.
    if (auto next = TakeNextFileName())
        return FileNameOnDisk(*next);
    return FileNameOnDisk(QFileDialog::getOpenFileName(pParent, QCoreApplication::translate("CFileDialog", "開く"),
                                                       strFolder, QCoreApplication::translate("CFileDialog", kAllFilesFilter)));
}

QString CFileDialog::GetSaveFileName(QWidget* pParent, const QString& strPath)
{
    s_strLastProposed = strPath;
    if (auto next = TakeNextFileName())
        return FileNameOnDisk(*next);
    // A name that is not UTF-8 is proposed as the dialog shows it; chosen, it is found again.
    const QString strShown = HasKeptBytes(strPath) ? QFile::decodeName(FileNameBytes(strPath)) : strPath;
    return FileNameOnDisk(QFileDialog::getSaveFileName(pParent, QCoreApplication::translate("CFileDialog", "名前を付けて保存"),
                                                       strShown, QCoreApplication::translate("CFileDialog", kAllFilesFilter)));
}

QString CFileDialog::ShowFolder(QWidget* pParent, const QString& strFolder)
{
    if (HasFolderViewer() && QDesktopServices::openUrl(QUrl::fromLocalFile(strFolder)))
        return QString();
    return GetOpenFileName(pParent, strFolder);
}

bool CFileDialog::HasFolderViewer()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return true;
#else
    // A folder URL goes to xdg-open, which hands it to the program registered for folders;
    // with none, the open fails after Qt has reported success. Asked first, briefly.
    const QString strMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (strMime.isEmpty())
        return false;
    QProcess query;
    query.start(strMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("inode/directory")});
    return query.waitForFinished(2000) && query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
#endif
}

void CFileDialog::SetNextFileName(const QString& strName)
{
    s_nextFileName = strName;
}

std::optional<QString> CFileDialog::TakeNextFileName()
{
    std::optional<QString> next;
    next.swap(s_nextFileName);
    return next;
}

} // namespace pakrun
