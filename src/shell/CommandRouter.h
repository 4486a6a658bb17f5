#pragma once
// Routing of one command along its route of targets, for carrying it out and for enabling it.

#include "shell/CommandTarget.h"

#include <vector>

namespace pakrun {

/// The targets a command passes, first to last (view, document, child frame, main frame,
/// application). Null entries are skipped.
using CommandRoute = std::vector<CCommandTarget*>;

/// Carries out nID at the first target that handles it; false when none does.
bool RouteCommand(const CommandRoute& route, int nID);

/// True when some target on the route has a command handler for nID.
bool HasHandlerOnRoute(const CommandRoute& route, int nID);

/// The enabled state of nID: the first update handler on the route decides when it calls
/// Enable; otherwise nID is enabled exactly when a command handler exists on the route.
bool RouteUpdate(const CommandRoute& route, int nID);
/// The same, with the check mark the update handler gave (m_nCheck); m_bEnabled holds the
/// enabled state found.
CCmdUI RouteUpdateState(const CommandRoute& route, int nID);

} // namespace pakrun
