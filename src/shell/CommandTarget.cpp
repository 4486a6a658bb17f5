/*
 * Each lookup searches the target's table from the start for the first row with the id. A row
 * whose function is empty counts as no handler, so a target can give only the enabled state of a
 * command that another target carries out.
 */
#include "shell/CommandTarget.h"

#include <algorithm>

namespace pakrun {

bool CCommandTarget::OnCommand(int nID)
{
    const SCommandEntry* pEntry = FindEntry(nID);
    if (!pEntry || !pEntry->fnCommand)
        return false;
    pEntry->fnCommand();
    return true;
}

bool CCommandTarget::HasCommandHandler(int nID) const
{
    const SCommandEntry* pEntry = FindEntry(nID);
    return pEntry && pEntry->fnCommand;
}

bool CCommandTarget::OnUpdateCommand(CCmdUI& cmdUI) const
{
    const SCommandEntry* pEntry = FindEntry(cmdUI.m_nID);
    if (!pEntry || !pEntry->fnUpdate)
        return false;
    pEntry->fnUpdate(cmdUI);
    return true;
}

const SCommandEntry* CCommandTarget::FindEntry(int nID) const
{
    auto it = std::find_if(m_commands.begin(), m_commands.end(),
                           [nID](const SCommandEntry& entry) { return entry.nID == nID; });
    return it == m_commands.end() ? nullptr : &*it;
}

} // namespace pakrun
