#include "app/MainFrame.h"

#include "app/ChildFrame.h"
#include "app/CommandTable.h"
#include "app/PakrunApp.h"
#include "app/PortPane.h"
#include "app/WindowPlacer.h"
#include "app/PortSetting.h"
#include "doc/PakrunDoc.h"
#include "doc/PakrunView.h"
#include "res/PakrunIcons.h"
#include "run/CommPort.h"
#include "serial/AppSettings.h"
#include "shell/CommandIds.h"
#include "shell/RunLock.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QTextCursor>
#include <QUrl>

#include <exception>

namespace pakrun {

static CMainFrame* s_pMainFrame = nullptr;

namespace {

/// Counts a command as executing for as long as it lives.
class CCommandScope {
public:
    explicit CCommandScope(int& nDepth) : m_nDepth(nDepth) { ++m_nDepth; }
    ~CCommandScope() { --m_nDepth; }
    CCommandScope(const CCommandScope&) = delete;
    CCommandScope& operator=(const CCommandScope&) = delete;

private:
    int& m_nDepth;
};

} // namespace

CMainFrame::CMainFrame() : m_pMdiArea(new QMdiArea(this)), m_pPlacer(new CWindowPlacer(m_pMdiArea))
{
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
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::SyncMenuBar);
    connect(&CRunLock::Instance(), &CRunLock::Changed, this, &CMainFrame::OnRunLockChanged);
}

void CMainFrame::OnRunLockChanged(bool bRunning)
{
    EnableMenuBar(!bRunning);
    UpdateCommandStates();
}

CMainFrame::~CMainFrame()
{
    // Child frames go before the frame's own members.
    for (CChildFrame* pChild : GetChildFrames())
        delete pChild;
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
    for (QMenu* pMenu : std::as_const(m_menus))
        pMenu->menuAction()->setEnabled(bEnable);
}

void CMainFrame::UpdateCommandStates()
{
    SyncMenuBar();
    const CommandRoute route = GetRoute();
    for (const auto& [nID, pAction] : m_actions) {
        const CCmdUI cmdUI = RouteUpdateState(route, nID);
        pAction->setEnabled(cmdUI.m_bEnabled);
        if (cmdUI.m_nCheck >= 0) {
            pAction->setCheckable(true);
            pAction->setChecked(cmdUI.m_nCheck == 1);
        }
    }
}

void CMainFrame::UpdateTitle()
{
    const CChildFrame* pChild = MDIGetActive();
    const CPakrunDoc* pDoc = pChild ? pChild->GetDocument() : nullptr;
    const QString strApp = QString::fromLatin1(kAppName);
    setWindowTitle(pDoc ? strApp + QStringLiteral(" - ") + pDoc->GetTitle() + QStringLiteral("[*]") : strApp);
    setWindowModified(pDoc && pDoc->IsModified());
}

void CMainFrame::UpdateStatusPanes()
{
    const CChildFrame* pChild = MDIGetActive();
    const CPakrunView* pView = pChild ? pChild->GetActiveView() : nullptr;
    if (pView) {
        const QTextCursor cursor = pView->textCursor();
        m_pPositionPane->setText(tr("%1 行, %2 桁").arg(cursor.blockNumber() + 1).arg(cursor.positionInBlock() + 1));
    } else {
        m_pPositionPane->clear();
    }
    m_pPortPane->Show(m_nCommPort, pChild ? pChild->GetActiveView() : nullptr);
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
    m_pMessagePane->setToolTip(strError);
}

bool CMainFrame::SendCommand(int nID)
{
    CCommandScope scope(m_nCommandDepth);
    try {
        return RouteCommand(GetRoute(), nID);
    } catch (const CCommError& e) {
        ReportCommandFailure(e.what());
    } catch (const std::exception& e) {
        ReportCommandFailure(e.what());
    }
    return true;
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
    const bool bMaximized = pActive && pActive->isMaximized();
    const int nCount = static_cast<int>(m_pMdiArea->subWindowList().size());
    m_pMdiArea->addSubWindow(pFrame);

    m_pPlacer->PlaceNew(pFrame, nCount);

    if (bMaximized)
        pFrame->showMaximized();
    else
        pFrame->show();
    m_pMdiArea->setActiveSubWindow(pFrame);
    pFrame->GetActiveView()->setFocus();
    SyncMenuBar();
}

CommandRoute CMainFrame::GetRoute() const
{
    CommandRoute route;
    if (CChildFrame* pChild = MDIGetActive()) {
        route.push_back(pChild->GetActiveView());
        route.push_back(pChild->GetDocument());
        route.push_back(pChild);
    }
    route.push_back(const_cast<CMainFrame*>(this));
    route.push_back(CPakrunApp::GetApp());
    return route;
}

void CMainFrame::OnActionTriggered(int nID)
{
    // The state is found again before the command is carried out, as it may have changed
    // since the last update pass.
    QAction* pAction = GetAction(nID);
    const bool bEnabled = RouteUpdate(GetRoute(), nID);
    if (pAction)
        pAction->setEnabled(bEnabled);
    if (bEnabled)
        SendCommand(nID);
}

void CMainFrame::DeclareCommands()
{
    const auto fnNewOpen = [this](CCmdUI& cmdUI) { OnUpdateFileNewOpen(cmdUI); };
    const auto fnStartSave = [this](CCmdUI& cmdUI) { OnUpdateCommStartSave(cmdUI); };
    const auto fnWindows = [this](CCmdUI& cmdUI) { cmdUI.Enable(MDIGetActive() != nullptr); };
    SetCommands({
        {ID_PORT_SETTING, [this] { OnPortSetting(); }},
        {ID_LOG_KEEP, [this] { OnLogKeep(); }, [this](CCmdUI& cmdUI) { OnUpdateLogKeep(cmdUI); }},
        {ID_LOG_FOLDER, [this] { OnLogFolder(); }},
        {ID_WINDOW_CASCADE, [this] { OnWindowCascade(); }, fnWindows},
        {ID_WINDOW_TILE_HORZ, [this] { OnWindowTileHorz(); }, fnWindows},
        // The run lock greys commands that the application, the view and the document carry out.
        {ID_FILE_NEW, nullptr, fnNewOpen},
        {ID_FILE_OPEN, nullptr, fnNewOpen},
        {ID_COMM_START, nullptr, fnStartSave},
        {ID_FILE_SAVE, nullptr, fnStartSave},
    });
}

void CMainFrame::OnUpdateFileNewOpen(CCmdUI& cmdUI)
{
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
    if (auto nPort = AskPortNumber(this, m_nCommPort)) {
        m_nCommPort = *nPort;
        SaveCommPort(m_nCommPort);
    }
    m_pPortPane->ForgetDevice();  // the dialog may have changed the port's device
}

void CMainFrame::OnLogKeep()
{
    CPakrunApp* pApp = CPakrunApp::GetApp();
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
    if (!folder.Create(strError)) {
        QMessageBox::warning(this, QString::fromLatin1(kAppName), strError);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder.GetPath())))
        QMessageBox::warning(this, QString::fromLatin1(kAppName),
                             tr("ログフォルダーを開けませんでした。\n%1").arg(QDir::toNativeSeparators(folder.GetPath())));
}

void CMainFrame::OnWindowCascade()
{
    m_pPlacer->Cascade();
}

void CMainFrame::OnWindowTileHorz()
{
    // One window above the other, each as wide as the area.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* pWindow : m_pMdiArea->subWindowList()) {
        if (pWindow->isVisible() && !pWindow->isMinimized())
            windows.append(pWindow);
    }
    if (windows.isEmpty())
        return;
    const QSize size = m_pMdiArea->viewport()->size();
    const int nHeight = size.height() / static_cast<int>(windows.size());
    int y = 0;
    for (QMdiSubWindow* pWindow : windows) {
        pWindow->showNormal();
        pWindow->setGeometry(0, y, size.width(), nHeight);
        y += nHeight;
    }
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
    if (CRunLock::IsRunning() || IsAnyViewRunning()) {
        pEvent->ignore();
        return;
    }
    const QList<CChildFrame*> children = GetChildFrames();
    for (CChildFrame* pChild : children) {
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
