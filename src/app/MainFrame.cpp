/*
 * Holds the main window: an MDI area of child frames, a toolbar, status panes, a traffic dock pane
 * and the menu bar. Commands go along a route, from most specific to least: the log viewer, view,
 * document and child frame of the active window, then this frame and the application. The same
 * route decides each action's enabled and checked state. State changes are batched through
 * ScheduleUpdate into one queued UpdateStates. An application-wide event filter applies a pending
 * update before a key shortcut or click can act on stale states. SendCommand counts how deeply
 * commands are nested and releases the CallAfterCommand queue only after the outermost command
 * returns.
 */
#include "app/MainFrame.h"

#include "app/ChildFrame.h"
#include "app/CommandTable.h"
#include "app/PakrunApp.h"
#include "app/PortPane.h"
#include "app/WindowPlacer.h"
#include "dlg/RecentRunsDlg.h"
#include "app/PortSetting.h"
#include "app/TrafficPane.h"
#include "doc/LogViewer.h"
#include "doc/PakrunDoc.h"
#include "doc/PakrunView.h"
#include "res/PakrunIcons.h"
#include "run/CommPort.h"
#include "serial/AppSettings.h"
#include "shell/CommandIds.h"
#include "shell/FileDialog.h"
#include "shell/RunLock.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QTextCursor>

#include <exception>

namespace pakrun {

// Set by the constructor and cleared by the destructor only when it still points at this frame.
static CMainFrame* s_pMainFrame = nullptr;

namespace {

/// Counts a command as executing for as long as it lives.
class CCommandScope {
public:
    // RAII counter: the depth drops when the scope ends, even if an exception other than the ones
    // SendCommand catches escapes.
    explicit CCommandScope(int& nDepth) : m_nDepth(nDepth) { ++m_nDepth; }
    ~CCommandScope() { --m_nDepth; }
    CCommandScope(const CCommandScope&) = delete;
    CCommandScope& operator=(const CCommandScope&) = delete;

private:
    int& m_nDepth;
};

} // namespace

CMainFrame::CMainFrame() : m_pMdiArea(new QMdiArea(this)), m_pPlacer(new CWindowPlacer(m_pMdiArea, this))
{
    // Set first, so code reached during construction can already find the frame through
    // GetMainFrame.
    s_pMainFrame = this;
    DeclareCommands();
    m_nCommPort = LoadCommPort();
    setWindowTitle(QString::fromLatin1(kAppName));
    setWindowIcon(GetAppIcon());
    setCentralWidget(m_pMdiArea);
    CreateActions();
    CreateToolBar();
    CreateStatusBar();
    BuildMenuBar(IDR_MAINFRAME);
    CreateTrafficPane();
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::OnActiveWindowChanged);
    connect(&CRunLock::Instance(), &CRunLock::Changed, this, &CMainFrame::OnRunLockChanged);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &CMainFrame::ScheduleUpdate);
    if (CPakrunApp* pApp = CPakrunApp::GetApp())
        connect(pApp, &CPakrunApp::KeepingLogsChanged, this, &CMainFrame::ScheduleUpdate);
    // Watches every event in the application, so that eventFilter can apply a pending update
    // before input is handled.
    qApp->installEventFilter(this);
    UpdateStates();
}

void CMainFrame::CreateTrafficPane()
{
    m_pTrafficPane = new CTrafficPane(this);
    addDockWidget(Qt::BottomDockWidgetArea, m_pTrafficPane);
    // The pane starts shown or hidden as it was saved. Closing it by hand saves it as hidden.
    m_pTrafficPane->setVisible(CTrafficPane::LoadShown());
    connect(m_pTrafficPane, &CTrafficPane::ClosedByUser, this, [this] {
        CTrafficPane::SaveShown(false);
        ScheduleUpdate();
    });
}

void CMainFrame::OnViewTraffic()
{
    // Toggle: a hidden pane is shown and saved as shown; a visible one is hidden and saved as
    // hidden.
    const bool bShow = m_pTrafficPane->isHidden();
    m_pTrafficPane->setVisible(bShow);
    CTrafficPane::SaveShown(bShow);
    ScheduleUpdate();
}

void CMainFrame::FollowRun(CRunSession* pRun)
{
    m_pTrafficPane->Follow(pRun);
}

void CMainFrame::OnRunLockChanged(bool bRunning)
{
    // While a run holds the lock, the menu titles are greyed, so no popup can be opened.
    EnableMenuBar(!bRunning);
    UpdateStates();
    // Once more when the run that let go has finished its own bookkeeping.
    ScheduleUpdate();
}

void CMainFrame::OnActiveWindowChanged()
{
    SyncMenuBar();
    ScheduleUpdate();
}

CMainFrame::~CMainFrame()
{
    // The application-wide filter is removed first, so no event reaches a frame that is being torn
    // down.
    qApp->removeEventFilter(this);
    // The placer's filter goes before the area it watches; the child frames and the area go
    // while this is still a main frame, as their last signals reach it.
    delete m_pPlacer;
    m_pPlacer = nullptr;
    // GetChildFrames returns a list built beforehand, so deleting frames does not disturb the
    // loop.
    for (CChildFrame* pChild : GetChildFrames())
        delete pChild;
    delete m_pMdiArea;
    m_pMdiArea = nullptr;
    if (s_pMainFrame == this)
        s_pMainFrame = nullptr;
}

CMainFrame* CMainFrame::GetMainFrame()
{
    return s_pMainFrame;
}

void CMainFrame::EnableMenuBar(bool bEnable)
{
    m_bMenuBarEnabled = bEnable;
    // Disabling a popup's menuAction greys its title in the menu bar and stops the popup from
    // opening.
    for (QMenu* pMenu : std::as_const(m_menus))
        pMenu->menuAction()->setEnabled(bEnable);
}

void CMainFrame::SetCommPort(int nPort)
{
    m_nCommPort = nPort;
    ScheduleUpdate();
}

void CMainFrame::ScheduleUpdate()
{
    if (m_bUpdatePending)
        return;
    m_bUpdatePending = true;
    // Batching: any number of calls before the event loop turns give a single queued
    // ApplyPendingUpdate. For example, three signals from one handler cause one UpdateStates.
    QMetaObject::invokeMethod(this, &CMainFrame::ApplyPendingUpdate, Qt::QueuedConnection);
}

void CMainFrame::ApplyPendingUpdate()
{
    // The event filter may have applied the update already. The queued call then finds the flag
    // clear and does nothing.
    if (!m_bUpdatePending)
        return;
    m_bUpdatePending = false;
    UpdateStates();
}

bool CMainFrame::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // A key goes to the shortcuts after its ShortcutOverride; a click on a button or a menu
    // begins with a press.
    if (m_bUpdatePending && (pEvent->type() == QEvent::ShortcutOverride || pEvent->type() == QEvent::MouseButtonPress))
        ApplyPendingUpdate();
    return QMainWindow::eventFilter(pWatched, pEvent);
}

void CMainFrame::UpdateStates()
{
    UpdateCommandStates();
    UpdateTitle();
    UpdateStatusPanes();
    emit StatesUpdated();
}

void CMainFrame::UpdateCommandStates()
{
    SyncMenuBar();
    const CommandRoute route = GetRoute();
    for (const auto& [nID, pAction] : m_actions) {
        // A negative m_nCheck means no handler set a check state, so the checked state is left
        // alone. A value of 1 means checked, and any other value means unchecked. Only changed
        // values are written.
        const CCmdUI cmdUI = RouteUpdateState(route, nID);
        if (pAction->isEnabled() != cmdUI.m_bEnabled)
            pAction->setEnabled(cmdUI.m_bEnabled);
        if (cmdUI.m_nCheck < 0)
            continue;
        // Once made checkable, an action stays checkable.
        if (!pAction->isCheckable())
            pAction->setCheckable(true);
        if (pAction->isChecked() != (cmdUI.m_nCheck == 1))
            pAction->setChecked(cmdUI.m_nCheck == 1);
    }
}

void CMainFrame::UpdateTitle()
{
    const CChildFrame* pChild = MDIGetActive();
    const CPakrunDoc* pDoc = pChild ? pChild->GetDocument() : nullptr;
    const QString strApp = QString::fromLatin1(kAppName);
    // Qt replaces the "[*]" placeholder with '*' only while windowModified is set, so the title
    // shows the modified mark through setWindowModified below.
    const QString strTitle = pDoc ? strApp + QStringLiteral(" - ") + pDoc->GetTitle() + QStringLiteral("[*]") : strApp;
    // Each write reaches the window system (a property of the window there), so only a
    // change is written.
    if (windowTitle() != strTitle)
        setWindowTitle(strTitle);
    const bool bModified = pDoc && pDoc->IsModified();
    if (isWindowModified() != bModified)
        setWindowModified(bModified);
}

void CMainFrame::UpdateStatusPanes()
{
    const CChildFrame* pChild = MDIGetActive();
    CPakrunView* pView = pChild ? pChild->GetActiveView() : nullptr;
    QString strPosition;
    if (const CLogViewer* pViewer = pChild ? pChild->GetLogViewer() : nullptr) {
        // A log viewer reports only a 0-based line; the column is always shown as 1.
        strPosition = PositionText(pViewer->GetCurrentLine() + 1, 1);
    } else if (pView) {
        const QTextCursor cursor = pView->textCursor();
        strPosition = PositionText(cursor.blockNumber() + 1, cursor.positionInBlock() + 1);
    }
    if (m_pPositionPane->text() != strPosition)
        m_pPositionPane->setText(strPosition);
    // Without a document window, the port pane is given a null view.
    m_pPortPane->Show(m_nCommPort, pView);
}

QString CMainFrame::PositionText(int nLine, int nColumn)
{
    return tr("%1 行, %2 桁").arg(nLine).arg(nColumn);
}

QLabel* CMainFrame::GetPortPane() const
{
    return m_pPortPane;
}

void CMainFrame::ShowLogKeepFailure(const QString& strError)
{
    // It stays until a log is kept again: a log window that is kept nowhere asks before it
    // closes, and this says why.
    if (strError.isEmpty() && m_pMessagePane->toolTip().isEmpty())
        return;
    m_pMessagePane->setText(strError.isEmpty() ? CommandText(kReadyText)
                                               : tr("★ 実行ログをログフォルダーに残せませんでした: %1").arg(strError));
    // The tooltip holds the raw error. Its being non-empty is what marks a failure as currently
    // shown.
    m_pMessagePane->setToolTip(strError);
}

void CMainFrame::ShowServedDevice(const QString& strWhere)
{
    // Letting go restores the pane only when it still shows the device.
    if (strWhere.isEmpty() && m_pMessagePane->text() != m_strServed)
        return;
    m_strServed = strWhere;
    m_pMessagePane->setText(strWhere.isEmpty() ? CommandText(kReadyText) : strWhere);
}

bool CMainFrame::SendCommand(int nID)
{
    // bHandled stays true when an exception is caught, so the caller treats a failed command as
    // handled.
    bool bHandled = true;
    {
        CCommandScope scope(m_nCommandDepth);
        try {
            bHandled = RouteCommand(GetRoute(), nID);
        } catch (const CCommError& e) {
            ReportCommandFailure(e.what());
        } catch (const std::exception& e) {
            ReportCommandFailure(e.what());
        }
    }
    // A command is an input of the states too (a find text, the recent files, a choice).
    ScheduleUpdate();
    // Only the outermost command releases the deferred calls. A command sent from inside another
    // leaves them queued until the outer one returns.
    if (m_nCommandDepth == 0)
        PostCallsAfterCommand();
    return bHandled;
}

void CMainFrame::CallAfterCommand(QObject* pContext, std::function<void()> fnCall)
{
    m_callsAfterCommand.emplace_back(pContext, std::move(fnCall));
    // With no command running, the call is posted at once.
    if (!IsCommandExecuting())
        PostCallsAfterCommand();
}

void CMainFrame::PostCallsAfterCommand()
{
    // The list is moved out and then cleared, so calls added while these are being posted go into
    // a fresh list.
    auto calls = std::move(m_callsAfterCommand);
    m_callsAfterCommand.clear();
    for (auto& [pContext, fnCall] : calls) {
        // Each call is queued on its context, so it runs from the event loop after the current
        // handler has returned. Qt drops it if the context is destroyed before delivery. Entries
        // with a null context are discarded.
        if (pContext)
            QMetaObject::invokeMethod(pContext, std::move(fnCall), Qt::QueuedConnection);
    }
}

void CMainFrame::ReportCommandFailure(const char* pszWhat)
{
    QMessageBox::warning(this, QString::fromLatin1(kAppName), QString::fromUtf8(pszWhat));
}

QAction* CMainFrame::GetAction(int nID) const
{
    auto it = m_actions.find(nID);
    return it == m_actions.end() ? nullptr : it->second;
}

CChildFrame* CMainFrame::MDIGetActive() const
{
    // Gives nullptr when no window is active or when the active subwindow is not a CChildFrame.
    return qobject_cast<CChildFrame*>(m_pMdiArea->currentSubWindow());
}

QList<CChildFrame*> CMainFrame::GetChildFrames() const
{
    QList<CChildFrame*> frames;
    for (QMdiSubWindow* pWindow : m_pMdiArea->subWindowList()) {
        if (auto* pChild = qobject_cast<CChildFrame*>(pWindow))
            frames.append(pChild);
    }
    return frames;
}

void CMainFrame::InitialUpdateFrame(CChildFrame* pFrame)
{
    const CChildFrame* pActive = MDIGetActive();
    // A new window opens maximized when the active one is maximized.
    const bool bMaximized = pActive && pActive->isMaximized();
    // The count is taken before adding the frame: the placer gets the number of windows that were
    // already there.
    const int nCount = static_cast<int>(m_pMdiArea->subWindowList().size());
    m_pMdiArea->addSubWindow(pFrame);

    m_pPlacer->PlaceNew(pFrame, nCount);

    if (bMaximized)
        pFrame->showMaximized();
    else
        pFrame->show();
    m_pMdiArea->setActiveSubWindow(pFrame);
    // The view gets focus, so typing goes into the new document at once.
    pFrame->GetActiveView()->setFocus();
    SyncMenuBar();
    WatchChildFrame(pFrame);
    ScheduleUpdate();
}

void CMainFrame::WatchChildFrame(CChildFrame* pFrame)
{
    const CPakrunDoc* pDoc = pFrame->GetDocument();
    connect(pDoc, &CPakrunDoc::ModifiedChanged, this, &CMainFrame::ScheduleUpdate);
    connect(pDoc, &CPakrunDoc::TitleChanged, this, &CMainFrame::ScheduleUpdate);
    connect(pDoc, &CPakrunDoc::ReadOnlyChanged, this, &CMainFrame::ScheduleUpdate);
    connect(pFrame->GetActiveView(), &CPakrunView::StatesChanged, this, &CMainFrame::ScheduleUpdate);
    // A destroyed frame also schedules an update, so the title, panes and commands stop referring
    // to the closed window.
    connect(pFrame, &QObject::destroyed, this, &CMainFrame::ScheduleUpdate);
}

CommandRoute CMainFrame::GetRoute() const
{
    // Order is most specific first. The log viewer, when one exists, comes ahead of the view, so
    // it handles and updates commands before the view. The frame and the application always end
    // the route, with or without a window.
    CommandRoute route;
    if (CChildFrame* pChild = MDIGetActive()) {
        if (CLogViewer* pViewer = pChild->GetLogViewer())
            route.push_back(pViewer);
        route.push_back(pChild->GetActiveView());
        route.push_back(pChild->GetDocument());
        route.push_back(pChild);
    }
    // The route holds non-const targets, so this is cast from the const method.
    route.push_back(const_cast<CMainFrame*>(this));
    route.push_back(CPakrunApp::GetApp());
    return route;
}

void CMainFrame::OnActionTriggered(int nID)
{
    // The state is found again before the command is carried out, in case an input changed
    // without telling.
    QAction* pAction = GetAction(nID);
    // If the recomputed state is disabled, the action is greyed and the command is not sent.
    const bool bEnabled = RouteUpdate(GetRoute(), nID);
    if (pAction && pAction->isEnabled() != bEnabled)
        pAction->setEnabled(bEnabled);
    if (bEnabled)
        SendCommand(nID);
}

void CMainFrame::DeclareCommands()
{
    // These update handlers are shared by several commands, so they are made once here.
    const auto fnNewOpen = [this](CCmdUI& cmdUI) { OnUpdateFileNewOpen(cmdUI); };
    const auto fnStartSave = [this](CCmdUI& cmdUI) { OnUpdateCommStartSave(cmdUI); };
    const auto fnWindows = [this](CCmdUI& cmdUI) { cmdUI.Enable(MDIGetActive() != nullptr); };
    SetCommands({
        {ID_PORT_SETTING, [this] { OnPortSetting(); }},
        {ID_LOG_KEEP, [this] { OnLogKeep(); }, [this](CCmdUI& cmdUI) { OnUpdateLogKeep(cmdUI); }},
        {ID_LOG_FOLDER, [this] { OnLogFolder(); }},
        {ID_VIEW_TRAFFIC, [this] { OnViewTraffic(); },
         [this](CCmdUI& cmdUI) {
             cmdUI.Enable();
             cmdUI.SetCheck(!m_pTrafficPane->isHidden());
         }},
        {ID_RECENT_RUNS, [this] { OnRecentRuns(); }, fnNewOpen},
        {ID_WINDOW_CASCADE, [this] { OnWindowCascade(); }, fnWindows},
        {ID_WINDOW_TILE_HORZ, [this] { OnWindowTileHorz(); }, fnWindows},
        {ID_WINDOW_NEXT, [this] { m_pMdiArea->activateNextSubWindow(); }, fnWindows},
        {ID_WINDOW_PREV, [this] { m_pMdiArea->activatePreviousSubWindow(); }, fnWindows},
        // The run lock greys commands that the application, the view and the document carry out.
        {ID_FILE_NEW, nullptr, fnNewOpen},
        {ID_FILE_OPEN, nullptr, fnNewOpen},
        {ID_COMM_START, nullptr, fnStartSave},
        {ID_FILE_SAVE, nullptr, fnStartSave},
    });
}

void CMainFrame::OnUpdateFileNewOpen(CCmdUI& cmdUI)
{
    // New and Open are greyed while any run holds the lock.
    cmdUI.Enable(!CRunLock::IsRunning());
}

void CMainFrame::OnUpdateCommStartSave(CCmdUI& cmdUI)
{
    if (CRunLock::IsRunning())
        cmdUI.Enable(false);
    else if (MDIGetActive())
        cmdUI.Enable(true);
    // Otherwise no view or document is on the route, and the command stays disabled.
}

void CMainFrame::OnPortSetting()
{
    // The optional is empty when the dialog is cancelled. The port is saved only when one was
    // chosen.
    if (auto nPort = AskPortNumber(this, m_nCommPort)) {
        SetCommPort(*nPort);
        SaveCommPort(m_nCommPort);
    }
    m_pPortPane->ForgetDevice();  // the dialog may have changed the port's device
    ScheduleUpdate();
}

void CMainFrame::OnLogKeep()
{
    CPakrunApp* pApp = CPakrunApp::GetApp();
    // The toggle's signal is connected to ScheduleUpdate in the constructor, so the menu check
    // follows.
    pApp->SetKeepingLogs(!pApp->IsKeepingLogs());
}

void CMainFrame::OnUpdateLogKeep(CCmdUI& cmdUI)
{
    cmdUI.SetCheck(CPakrunApp::GetApp()->IsKeepingLogs());
}

void CMainFrame::OnLogFolder()
{
    const CLogFolder folder = CPakrunApp::GetApp()->GetLogFolder();
    QString strError;
    // The folder is created first; if that fails, the error is shown and nothing opens.
    if (!folder.Create(strError)) {
        QMessageBox::warning(this, QString::fromLatin1(kAppName), strError);
        return;
    }
    // Where no file manager shows the folder, the file chosen in the open dialog opens.
    const QString strLog = CFileDialog::ShowFolder(this, folder.GetPath());
    if (!strLog.isEmpty())
        CPakrunApp::GetApp()->OpenDocumentFile(&strLog);
}

void CMainFrame::OnRecentRuns()
{
    CPakrunApp* pApp = CPakrunApp::GetApp();
    const CLogFolder folder = pApp->GetLogFolder();
    // The dialog lists the remembered runs combined with the runs found kept in the folder.
    CRecentRunsDlg dlg(pApp->GetRunHistory().WithKeptRuns(folder.ListKeptRuns()), folder.GetPath(), this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QString strLog = dlg.GetChosenLog();
    pApp->OpenDocumentFile(&strLog);
}

void CMainFrame::OnWindowCascade()
{
    m_pPlacer->Cascade();
}

void CMainFrame::OnWindowTileHorz()
{
    m_pPlacer->TileHorizontally();
}

bool CMainFrame::IsAnyViewRunning() const
{
    for (CChildFrame* pChild : GetChildFrames()) {
        if (pChild->IsCloseLocked())
            return true;
    }
    return false;
}

void CMainFrame::closeEvent(QCloseEvent* pEvent)
{
    // While any run goes on, in the program or in a window, the main window refuses to close.
    if (CRunLock::IsRunning() || IsAnyViewRunning()) {
        pEvent->ignore();
        return;
    }
    const QList<CChildFrame*> children = GetChildFrames();
    for (CChildFrame* pChild : children) {
        // Every document is asked first. Cancelling any one refuses the close and leaves every
        // window open, including those already answered.
        if (!pChild->GetDocument()->SaveModified()) {
            pEvent->ignore();
            return;
        }
    }
    for (CChildFrame* pChild : children)
        pChild->DestroyFrame();
    pEvent->accept();
}

} // namespace pakrun
