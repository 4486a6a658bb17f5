#include "shell/CommandRouter.h"

namespace pakrun {

bool RouteCommand(const CommandRoute& route, int nID)
{
    for (CCommandTarget* pTarget : route) {
        if (pTarget && pTarget->OnCommand(nID))
            return true;
    }
    return false;
}

bool HasHandlerOnRoute(const CommandRoute& route, int nID)
{
    for (CCommandTarget* pTarget : route) {
        if (pTarget && pTarget->HasCommandHandler(nID))
            return true;
    }
    return false;
}

bool RouteUpdate(const CommandRoute& route, int nID)
{
    CCmdUI cmdUI(nID);
    for (CCommandTarget* pTarget : route) {
        if (pTarget && pTarget->OnUpdateCommand(cmdUI))
            break;
    }
    if (!cmdUI.m_bEnableChanged)
        return HasHandlerOnRoute(route, nID);
    return cmdUI.m_bEnabled;
}

} // namespace pakrun
