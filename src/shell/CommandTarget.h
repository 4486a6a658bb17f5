#pragma once
// Command routing: a command id goes along the route active view -> document -> child frame
// -> main frame -> application, and the first target that handles it carries it out.
// The enabled state of a command is found the same way, whenever one of its inputs changes.
//
// Each target declares its commands once, in one table of SCommandEntry rows.

#include <functional>
#include <utility>
#include <vector>

namespace pakrun {

/// The state an update handler gives a command.
class CCmdUI {
public:
    explicit CCmdUI(int nID) : m_nID(nID) {}
    void Enable(bool bOn = true) { m_bEnabled = bOn; m_bEnableChanged = true; }
    /// Shows the command's item checked or not; an item no handler checks has no check mark.
    void SetCheck(bool bChecked = true) { m_nCheck = bChecked ? 1 : 0; }
    int m_nID;
    bool m_bEnabled = false;
    bool m_bEnableChanged = false;
    int m_nCheck = -1;  ///< 1 checked, 0 not, -1 not a checked item
};

/// One command of a target: its id, what it does, and when it is enabled.
struct SCommandEntry {
    int nID;
    /// Carries the command out; empty in an entry that only decides the enabled state of a
    /// command that another target on the route carries out.
    std::function<void()> fnCommand;
    /// The update handler; empty: none here, and a later one on the route decides, or else
    /// the command is enabled exactly when a handler exists on the route. An update handler
    /// that does not call Enable leaves the decision to that last rule.
    std::function<void(CCmdUI&)> fnUpdate = {};
};

/// One stop on the command route: the table of the commands a target declares.
class CCommandTarget {
public:
    CCommandTarget() = default;
    CCommandTarget(const CCommandTarget&) = delete;
    CCommandTarget& operator=(const CCommandTarget&) = delete;
    virtual ~CCommandTarget() = default;

    /// Carries out command nID; false when this target has no handler for it.
    bool OnCommand(int nID);
    /// True when this target has a handler for command nID (used for enabling).
    bool HasCommandHandler(int nID) const;
    /// Runs the update handler of command nID, if this target has one; false when it has none.
    bool OnUpdateCommand(CCmdUI& cmdUI) const;

protected:
    /// Declares the target's commands, one entry per id; called once, by the constructor.
    void SetCommands(std::vector<SCommandEntry> commands) { m_commands = std::move(commands); }

private:
    const SCommandEntry* FindEntry(int nID) const;

    std::vector<SCommandEntry> m_commands;
};

} // namespace pakrun
