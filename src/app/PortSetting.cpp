#include "app/PortSetting.h"

namespace pakrun {

std::optional<int> AskPortNumber(QWidget* pParent, int nPort)
{
    (void)pParent;
    (void)nPort;
    return std::nullopt;
}

} // namespace pakrun
