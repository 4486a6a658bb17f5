#include "shell/FileDialog.h"

#include <QCoreApplication>
#include <QFileDialog>

namespace pakrun {

std::optional<QString> CFileDialog::s_nextFileName;
QString CFileDialog::s_strLastProposed;

// No type filter: every file is offered, and nothing is appended to a name.
static const char* const kAllFilesFilter = QT_TRANSLATE_NOOP("CFileDialog", "すべてのﾌｧｲﾙ (*)");

QString CFileDialog::GetOpenFileName(QWidget* pParent)
{
    if (auto next = TakeNextFileName())
        return *next;
    return QFileDialog::getOpenFileName(pParent, QCoreApplication::translate("CFileDialog", "開く"), QString(),
                                        QCoreApplication::translate("CFileDialog", kAllFilesFilter));
}

QString CFileDialog::GetSaveFileName(QWidget* pParent, const QString& strPath)
{
    s_strLastProposed = strPath;
    if (auto next = TakeNextFileName())
        return *next;
    return QFileDialog::getSaveFileName(pParent, QCoreApplication::translate("CFileDialog", "名前を付けて保存"), strPath,
                                        QCoreApplication::translate("CFileDialog", kAllFilesFilter));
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
