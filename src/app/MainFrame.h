#pragma once
// The program's one top-level window: MDI area, menus, toolbar and status bar; the owner of
// the values that the run, the result log, new documents and the port dialog share; the
// place that routes commands and finds out which of them are enabled.
//
// Nothing happens at rest: the command states, the title and the status panes are found
// again only when one of their inputs changes (a document's modified flag or title, the
// active window, the run lock, the port, the cursor, selection and undo, the clipboard, a
// window opened or closed, the recent files, the keeping of logs, a command carried out).
// Each change schedules one update from the event loop, however many come at once, and an
// update writes a property only where its value differs.
//
// Errors: the shell is where boxes are shown. The view shows the engine's alerts and its
// run's outcome; a CCommError or other exception that leaves a command handler is shown by
// SendCommand, so nothing is thrown through Qt's event loop.

#include "shell/CommandRouter.h"
#include "shell/CommandTarget.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QMdiArea;
class QMenu;

namespace pakrun {

class CChildFrame;
class CPortPane;
class CRunSession;
class CTrafficPane;
class CWindowPlacer;
struct SMenuPopup;

class CMainFrame : public QMainWindow, public CCommandTarget {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    /// The main frame of the program, or nullptr while there is none.
    static CMainFrame* GetMainFrame();

    int m_nCommPort = 1;  ///< serial port number, 1..16, chosen in the port dialog (kept for the next start); set through SetCommPort
    /// Chooses port nPort (not kept for the next start: the port dialog does that).
    void SetCommPort(int nPort);

    /// Greys (false) or restores (true) every top-level item of the menu bar.
    void EnableMenuBar(bool bEnable);
    bool IsMenuBarEnabled() const { return m_bMenuBarEnabled; }
    /// An input of the command states, the title or the status panes changed: one update
    /// follows from the event loop, however often this is called before it.
    void ScheduleUpdate();
    /// Carries out a scheduled update now, so that a key, a click or a menu meets current
    /// states; nothing when none is scheduled.
    void ApplyPendingUpdate();
    /// Queues fnCall for when no command is being carried out any more (at once when none
    /// is): a run's log window opens after its command has returned. Dropped if pContext is
    /// gone by then.
    void CallAfterCommand(QObject* pContext, std::function<void()> fnCall);
    /// Carries out command nID along the route active view -> document -> child frame ->
    /// main frame -> application; false when nothing on the route handles it. A failure of
    /// the serial line that leaves the handler is shown in a box here.
    bool SendCommand(int nID);
    /// True while a command sent through SendCommand is being carried out.
    bool IsCommandExecuting() const { return m_nCommandDepth > 0; }

    /// The action of command nID, or nullptr.
    QAction* GetAction(int nID) const;
    QMdiArea* GetMdiArea() const { return m_pMdiArea; }
    /// The active child frame (also while another top-level window has the focus).
    CChildFrame* MDIGetActive() const;
    QList<CChildFrame*> GetChildFrames() const;
    /// Adds a new child frame, then shows and activates it.
    void InitialUpdateFrame(CChildFrame* pFrame);
    /// IDR_MAINFRAME while no child window exists, IDR_PAKRUNTYPE otherwise.
    int GetCurrentMenuID() const { return m_nMenuID; }
    /// Writes the recent-file entries into the File menu.
    void UpdateRecentFileMenu();
    /// Rebuilds the list of child windows at the end of the window menu.
    void UpdateWindowList();
    /// Tells in the message pane that a run's log could not be kept in the log folder, and
    /// why (strError); an empty strError takes that back.
    void ShowLogKeepFailure(const QString& strError);
    /// Shows where the running script's served device is reached ("pty: /dev/pts/7") in the
    /// message pane, until it is let go (empty).
    void ShowServedDevice(const QString& strWhere);
    QLabel* GetMessagePane() const { return m_pMessagePane; }
    QLabel* GetPositionPane() const { return m_pPositionPane; }
    QLabel* GetPortPane() const;
    /// No context menu that could hide the toolbar.
    QMenu* createPopupMenu() override { return nullptr; }
    /// A scheduled update is carried out before a key press or a click is handled.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

    void OnUpdateFileNewOpen(CCmdUI& cmdUI);
    void OnUpdateCommStartSave(CCmdUI& cmdUI);
    void OnPortSetting();
    /// Switches the keeping of every run's log in the log folder on or off.
    void OnLogKeep();
    void OnUpdateLogKeep(CCmdUI& cmdUI);
    /// Opens the log folder in the platform's file manager, making it when it is missing.
    void OnLogFolder();
    /// Shows or hides the traffic pane, and keeps the choice for the next start.
    void OnViewTraffic();
    /// The traffic pane follows pRun, which is about to start.
    void FollowRun(CRunSession* pRun);
    CTrafficPane* GetTrafficPane() const { return m_pTrafficPane; }
    /// The Recent runs dialog; opens the log of the run chosen there.
    void OnRecentRuns();
    void OnWindowCascade();
    void OnWindowTileHorz();

signals:
    /// The command states, the title and the status panes were found again (for watchers
    /// that check the program does nothing at rest).
    void StatesUpdated();

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    /// The frame's commands, and the update handlers of the commands a run locks.
    void DeclareCommands();
    void CreateActions();
    void CreateToolBar();
    void CreateStatusBar();
    /// The traffic pane, docked at the bottom, shown as kept in the settings.
    void CreateTrafficPane();
    void BuildMenuBar(int nMenuID);
    QMenu* BuildPopup(const SMenuPopup& popup);
    /// Shows menu 129 while a child window is active, menu 128 otherwise.
    void SyncMenuBar();
    void OnActionTriggered(int nID);
    /// A run took (true) or let go of the run lock: the menu bar greys or comes back, and
    /// the commands are updated at once, before anything else can be clicked.
    void OnRunLockChanged(bool bRunning);
    void OnActiveWindowChanged();
    /// Follows the inputs of pFrame's document and view.
    void WatchChildFrame(CChildFrame* pFrame);
    /// The command states, the title and the status panes, each written only where it differs.
    void UpdateStates();
    /// Every action is enabled (and checked) by its command's route.
    void UpdateCommandStates();
    /// "Pakrun - TITLE" for the active document, marked "*" while it is modified; "Pakrun"
    /// without one.
    void UpdateTitle();
    /// The cursor's line and column in the active script, and the port a run opens with the
    /// settings of the active script.
    void UpdateStatusPanes();
    /// The position pane's text: "12 行, 5 桁".
    static QString PositionText(int nLine, int nColumn);
    /// The widest position the pane is sized for: a 256 MiB file of short lines, a long line.
    static constexpr int kWidestLine = 99999999;
    static constexpr int kWidestColumn = 99999;
    /// Posts the calls that waited for the command to end.
    void PostCallsAfterCommand();
    CommandRoute GetRoute() const;
    bool IsAnyViewRunning() const;
    void ReportCommandFailure(const char* pszWhat);

    QMdiArea* m_pMdiArea;
    CWindowPlacer* m_pPlacer;
    QLabel* m_pMessagePane = nullptr;
    QString m_strServed;  ///< the served device shown in the message pane, if any
    QLabel* m_pPositionPane = nullptr;
    CPortPane* m_pPortPane = nullptr;
    CTrafficPane* m_pTrafficPane = nullptr;
    std::map<int, QAction*> m_actions;
    QList<QMenu*> m_menus;
    QMenu* m_pWindowMenu = nullptr;
    QList<QAction*> m_windowListActions;
    int m_nMenuID = 0;
    bool m_bMenuBarEnabled = true;
    int m_nCommandDepth = 0;
    bool m_bUpdatePending = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_callsAfterCommand;
};

} // namespace pakrun
