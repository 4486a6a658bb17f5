#include "app/PortSetting.h"

#include "dlg/PortDlg.h"

namespace pakrun {

std::optional<int> AskPortNumber(QWidget* pParent, int nPort)
{
    CPortDlg dlg(nPort, pParent);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.m_nPort;
}

} // namespace pakrun
