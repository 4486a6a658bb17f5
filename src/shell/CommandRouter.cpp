/*
 * Each route is walked first to last: a command runs at the first target that has a command
 * function for it, and its enabled state is decided by the first target that has an update
 * function.
 */
#include "shell/CommandRouter.h"

#include <algorithm>

namespace pakrun {

/// The first target on the route with a command handler for nID, or nullptr.
static CCommandTarget* FindHandler(const CommandRoute& route, int nID)
{
    auto it = std::find_if(route.begin(), route.end(),
                           [nID](const CCommandTarget* pTarget) { return pTarget && pTarget->HasCommandHandler(nID); });
    return it == route.end() ? nullptr : *it;
}

bool RouteCommand(const CommandRoute& route, int nID)
{
    CCommandTarget* pTarget = FindHandler(route, nID);
    return pTarget && pTarget->OnCommand(nID);
}

bool HasHandlerOnRoute(const CommandRoute& route, int nID)
{
    return FindHandler(route, nID) != nullptr;
}

bool RouteUpdate(const CommandRoute& route, int nID)
{
    return RouteUpdateState(route, nID).m_bEnabled;
}

CCmdUI RouteUpdateState(const CommandRoute& route, int nID)
{
    CCmdUI cmdUI(nID);
    for (const CCommandTarget* pTarget : route) {
        // Only the first update handler runs. If that handler only calls SetCheck, Enable is never
        // called, no later handler is asked, and the fallback below decides.
        if (pTarget && pTarget->OnUpdateCommand(cmdUI))
            break;
    }
    if (!cmdUI.m_bEnableChanged)
        cmdUI.m_bEnabled = HasHandlerOnRoute(route, nID);
    return cmdUI;
}

} // namespace pakrun
