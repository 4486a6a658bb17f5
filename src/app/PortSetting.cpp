/*
 * Wraps the port number dialog and the port number kept in the application settings.
 */
#include "app/PortSetting.h"

#include "dlg/PortDlg.h"
#include "serial/AppSettings.h"
#include "serial/PortMap.h"

namespace pakrun {

std::optional<int> AskPortNumber(QWidget* pParent, int nPort)
{
    CPortDlg dlg(nPort, pParent);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.m_nPort;
}

int LoadCommPort()
{
    bool bNumber = false;
    const int nPort = OpenAppSettings().value(QString::fromLatin1(kCommPortKey)).toInt(&bNumber);
    // A missing, non-numeric or invalid stored value falls back to the first port instead of
    // failing.
    return bNumber && CPortMap::IsValidPort(nPort) ? nPort : CPortMap::kFirstPort;
}

void SaveCommPort(int nPort)
{
    OpenAppSettings().setValue(QString::fromLatin1(kCommPortKey), nPort);
}

} // namespace pakrun
