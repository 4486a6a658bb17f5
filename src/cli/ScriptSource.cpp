#include "cli/ScriptSource.h"

#include "cli/Console.h"

#include <QFile>
#include <QFileInfo>

namespace pakrun::cli {

std::optional<std::string> ReadScriptFile(const QString& strPath, QString& strError)
{
    if (QFileInfo(strPath).isDir()) {
        strError = QStringLiteral("cannot read '%1': it is a directory").arg(strPath);
        return std::nullopt;
    }
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly)) {
        strError = QStringLiteral("cannot read '%1': %2").arg(strPath, file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        strError = QStringLiteral("cannot read '%1': %2").arg(strPath, file.errorString());
        return std::nullopt;
    }
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

int CCliScriptText::TakeSelection()
{
    const int nSelected = m_nSelected;
    m_nSelected = -1;
    return nSelected;
}

void CConsoleAlerts::ShowAlert(const std::string& strText, EAlertIcon /*icon*/)
{
    PrintErr(FormatAlert(m_strFile, m_text.TakeSelection(), strText) + u'\n');
}

QString CConsoleAlerts::FormatAlert(const QString& strFile, int nSelected, const std::string& strText)
{
    QString strMessage = QString::fromUtf8(strText.data(), static_cast<qsizetype>(strText.size()));
    strMessage.remove(u'\r');
    strMessage.remove(u'\n');
    if (nSelected < 0)
        return QStringLiteral("%1: %2").arg(strFile, strMessage);
    return QStringLiteral("%1:%2: %3").arg(strFile, QString::number(nSelected + 1), strMessage);
}

} // namespace pakrun::cli
