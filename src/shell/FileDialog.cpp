#include "shell/FileDialog.h"

#include <QFileDialog>

namespace pakrun {

std::optional<QString> CFileDialog::s_nextFileName;

// No type filter: every file is offered, and nothing is appended to a name.
static const char* const kAllFilesFilter = "すべてのﾌｧｲﾙ (*)";

QString CFileDialog::GetOpenFileName(QWidget* pParent)
{
    if (auto next = TakeNextFileName())
        return *next;
    return QFileDialog::getOpenFileName(pParent, QStringLiteral("開く"), QString(),
                                        QString::fromUtf8(kAllFilesFilter));
}

QString CFileDialog::GetSaveFileName(QWidget* pParent, const QString& strPath)
{
    if (auto next = TakeNextFileName())
        return *next;
    return QFileDialog::getSaveFileName(pParent, QStringLiteral("名前を付けて保存"), strPath,
                                        QString::fromUtf8(kAllFilesFilter));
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
