#pragma once
// Command routing: a command id goes along the route active view -> document -> child frame
// -> main frame -> application, and the first target that handles it carries it out.
// The enabled state of a command is found the same way, once per update pass.

namespace pakrun {

/// The state an update handler gives a command.
class CCmdUI {
public:
    explicit CCmdUI(int nID) : m_nID(nID) {}
    void Enable(bool bOn = true) { m_bEnabled = bOn; m_bEnableChanged = true; }
    int m_nID;
    bool m_bEnabled = false;
    bool m_bEnableChanged = false;
};

/// One stop on the command route.
class ICommandTarget {
public:
    virtual ~ICommandTarget() = default;
    /// Carries out command nID; false when this target has no handler for it.
    virtual bool OnCommand(int nID) { (void)nID; return false; }
    /// True when this target has a handler for command nID (used for enabling).
    virtual bool HasCommandHandler(int nID) const { (void)nID; return false; }
    /// Runs the update handler of command nID, if this target has one; false when it has none.
    /// A handler that does not call Enable leaves the decision to the command handlers on
    /// the route: enabled when one exists, disabled otherwise.
    virtual bool OnUpdateCommand(CCmdUI& cmdUI) { (void)cmdUI; return false; }
};

} // namespace pakrun
