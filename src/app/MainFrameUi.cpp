// The main frame's bars and menus: actions, toolbar, status bar, the two menu bars, the
// recent-file entries and the list of child windows.

#include "app/ChildFrame.h"
#include "app/CommandTable.h"
#include "app/MainFrame.h"
#include "app/PakrunApp.h"
#include "app/PortPane.h"
#include "app/RecentFileList.h"
#include "res/PakrunIcons.h"
#include "shell/CommandIds.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace pakrun {

// Makes one action for each entry of the command table and files it in m_actions by command ID.
// GetAction looks actions up there, so the toolbar, both menu bars and the recent-file entries
// reuse these same actions, and this must run before CreateToolBar and BuildMenuBar.
void CMainFrame::CreateActions()
{
    for (const SCommandInfo& info : GetCommandTable()) {
        auto* pAction = new QAction(this);
        pAction->setObjectName(QString::fromLatin1(info.pszName));
        pAction->setData(info.nID);
        if (info.pszPrompt)
            pAction->setStatusTip(CommandText(info.pszPrompt));
        // A command without a tooltip is left without text here; a menu item can give it text
        // later in BuildPopup.
        if (info.pszToolTip) {
            pAction->setText(CommandText(info.pszToolTip));
            pAction->setToolTip(CommandText(info.pszToolTip));
        }
        QList<QKeySequence> keys;
        for (const char* pszKey : info.shortcuts)
            keys.append(QKeySequence(QString::fromLatin1(pszKey)));
        pAction->setShortcuts(keys);
        // Accelerators work in every window of the frame, menu shown or not.
        addAction(pAction);
        const int nID = info.nID;
        // Every action, whether from a menu, the toolbar or a key, goes through OnActionTriggered
        // with its own ID captured by value.
        connect(pAction, &QAction::triggered, this, [this, nID] { OnActionTriggered(nID); });
        m_actions[nID] = pAction;
    }
}

void CMainFrame::CreateToolBar()
{
    auto* pToolBar = new QToolBar(this);
    pToolBar->setObjectName(QStringLiteral("m_wndToolBar"));
    pToolBar->setIconSize(QSize(kToolImageWidth, kToolImageHeight));
    pToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // A floating toolbar is a frameless palette: it has no close box.
    pToolBar->setMovable(true);
    pToolBar->setFloatable(true);
    // An ID of 0 marks a separator, and its image is never read.
    const std::pair<int, EToolImage> buttons[] = {
        {ID_FILE_NEW, EToolImage::New},
        {ID_FILE_OPEN, EToolImage::Open},
        {ID_FILE_SAVE, EToolImage::Save},
        {0, EToolImage::New},
        {ID_COMM_START, EToolImage::Run},
        {ID_CLOSE_NOSAVE, EToolImage::CloseNoSave},
    };
    for (const auto& [nID, image] : buttons) {
        if (nID == 0) {
            pToolBar->addSeparator();
            continue;
        }
        // The button shares the menu's action, so the enabled state that the command's route sets
        // shows on both.
        QAction* pAction = GetAction(nID);
        pAction->setIcon(GetToolIcon(image));
        pToolBar->addAction(pAction);
    }
    addToolBar(Qt::TopToolBarArea, pToolBar);
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* pStatusBar = statusBar();
    m_pMessagePane = new QLabel(CommandText(kReadyText), pStatusBar);
    m_pMessagePane->setObjectName(QStringLiteral("ID_SEPARATOR"));
    // A long message is cut off rather than widening the window.
    m_pMessagePane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The message pane, with a stretch of 1, takes the rest of the bar. The permanent panes sit at
    // the right in this order: position, port, then the four indicators.
    pStatusBar->addWidget(m_pMessagePane, 1);
    m_pPositionPane = new QLabel(pStatusBar);
    m_pPositionPane->setObjectName(QStringLiteral("PositionPane"));
    // As wide as the widest position it is meant to show, in this language's font, so that
    // the pane never shows part of its text while the bar's layout catches up.
    const int nWidest = m_pPositionPane->fontMetrics().horizontalAdvance(PositionText(kWidestLine, kWidestColumn));
    // The width is the text width of PositionText(99999999, 99999), plus both margins, both frame
    // widths and 8 pixels of room.
    m_pPositionPane->setMinimumWidth(nWidest + 2 * m_pPositionPane->margin() + 2 * m_pPositionPane->frameWidth() + 8);
    pStatusBar->addPermanentWidget(m_pPositionPane);
    m_pPortPane = new CPortPane(pStatusBar);
    pStatusBar->addPermanentWidget(m_pPortPane);
    const std::pair<const char*, const char*> indicators[] = {
        {"ID_INDICATOR_KANA", QT_TRANSLATE_NOOP("Command", "ｶﾅ")},
        {"ID_INDICATOR_CAPS", "CAP"},
        {"ID_INDICATOR_NUM", "NUM"},
        {"ID_INDICATOR_SCRL", "SCRL"},
    };
    for (const auto& [pszName, pszText] : indicators) {
        auto* pPane = new QLabel(CommandText(pszText), pStatusBar);
        pPane->setObjectName(QString::fromLatin1(pszName));
        pPane->setAlignment(Qt::AlignCenter);
        pPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Each indicator is 12 pixels wider than its own text.
        pPane->setMinimumWidth(pPane->fontMetrics().horizontalAdvance(pPane->text()) + 12);
        // The lock keys' states cannot be read portably: the panes stay shown in grey.
        pPane->setEnabled(false);
        pStatusBar->addPermanentWidget(pPane);
    }
}

// A zero ID becomes a separator. The first recent-file ID stands for all four recent-file actions.
// Any other ID gets the item's text. The popup that holds ID_WINDOW_CASCADE becomes the window
// menu, where UpdateWindowList appends the child windows.
QMenu* CMainFrame::BuildPopup(const SMenuPopup& popup)
{
    auto* pMenu = new QMenu(CommandText(popup.pszTitle), this);
    for (const SMenuItem& item : popup.items) {
        if (item.nID == 0) {
            pMenu->addSeparator();
        } else if (item.nID == ID_FILE_MRU_FILE1) {
            // The texts and visibility of these entries come from UpdateRecentFileMenu, not from
            // the table.
            for (int nID = ID_FILE_MRU_FILE1; nID <= ID_FILE_MRU_FILE4; ++nID)
                pMenu->addAction(GetAction(nID));
        } else {
            QAction* pAction = GetAction(item.nID);
            pAction->setText(CommandText(item.pszText));
            pMenu->addAction(pAction);
            if (item.nID == ID_WINDOW_CASCADE)
                m_pWindowMenu = pMenu;
        }
    }
    return pMenu;
}

// Clearing the bar alone would not free the menus, which belong to the frame, so each is deleted.
// The window-list actions and m_pWindowMenu belong to the old menus and are forgotten before
// rebuilding. Afterwards the recent-file entries and the window list are filled in again, and
// nMenuID is recorded for SyncMenuBar.
void CMainFrame::BuildMenuBar(int nMenuID)
{
    QMenuBar* pMenuBar = menuBar();
    pMenuBar->clear();
    // Later: the swap may come from a command chosen in one of these menus.
    for (QMenu* pMenu : std::as_const(m_menus))
        pMenu->deleteLater();
    m_menus.clear();
    m_windowListActions.clear();
    m_pWindowMenu = nullptr;
    for (const SMenuPopup& popup : GetMenuTable(nMenuID)) {
        QMenu* pMenu = BuildPopup(popup);
        // A menu bar rebuilt while a run holds the lock comes up greyed, like the one it replaces.
        pMenu->menuAction()->setEnabled(m_bMenuBarEnabled);
        pMenuBar->addMenu(pMenu);
        m_menus.append(pMenu);
    }
    // The window list is also rebuilt each time the window menu opens.
    if (m_pWindowMenu)
        connect(m_pWindowMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateWindowList);
    m_nMenuID = nMenuID;
    UpdateRecentFileMenu();
    UpdateWindowList();
}

void CMainFrame::SyncMenuBar()
{
    // Closing the last child window leaves MDIGetActive null, so the bar swaps to IDR_MAINFRAME.
    // Nothing is rebuilt while the wanted menu already shows.
    const int nMenuID = MDIGetActive() ? IDR_PAKRUNTYPE : IDR_MAINFRAME;
    if (nMenuID != m_nMenuID)
        BuildMenuBar(nMenuID);
}

// There are four fixed slots, and slot i shows the list's i-th file as GetMenuText gives it for
// the current directory. Slots past the end of the list are hidden, except the first, which shows
// a placeholder while the list is empty. With two files, slots 0 and 1 show them and slots 2 and 3
// are hidden.
void CMainFrame::UpdateRecentFileMenu()
{
    CPakrunApp* pApp = CPakrunApp::GetApp();
    // Without the application object, the list counts as empty.
    const int nCount = pApp ? pApp->GetRecentFileList().GetSize() : 0;
    const QString strCurDir = QDir::currentPath();
    for (int i = 0; ID_FILE_MRU_FILE1 + i <= ID_FILE_MRU_FILE4; ++i) {
        QAction* pAction = GetAction(ID_FILE_MRU_FILE1 + i);
        if (i < nCount)
            pAction->setText(pApp->GetRecentFileList().GetMenuText(i, strCurDir));
        else if (i == 0)
            pAction->setText(CommandText(kRecentPlaceholder));
        pAction->setVisible(i < nCount || i == 0);
    }
}

void CMainFrame::UpdateWindowList()
{
    if (!m_pWindowMenu)
        return;
    // The previous entries are removed first, so that entries never pile up across rebuilds.
    for (QAction* pAction : std::as_const(m_windowListActions)) {
        m_pWindowMenu->removeAction(pAction);
        pAction->deleteLater();
    }
    m_windowListActions.clear();
    const QList<CChildFrame*> children = GetChildFrames();
    if (children.isEmpty())
        return;
    m_windowListActions.append(m_pWindowMenu->addSeparator());
    const CChildFrame* pActive = MDIGetActive();
    int nNumber = 0;
    for (CChildFrame* pChild : children) {
        ++nNumber;
        QString strTitle = pChild->windowTitle();
        // An ampersand in a title is doubled so that it shows as itself and makes no mnemonic.
        strTitle.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The first nine windows get a mnemonic digit, so the third reads "&3 title". From the
        // tenth on, an entry shows only its number.
        const QString strText = nNumber <= 9 ? QStringLiteral("&%1 %2").arg(nNumber).arg(strTitle)
                                             : QStringLiteral("%1 %2").arg(nNumber).arg(strTitle);
        QAction* pAction = m_pWindowMenu->addAction(strText);
        pAction->setCheckable(true);
        pAction->setChecked(pChild == pActive);
        // With pChild as the context, the entry's connection ends if that window is destroyed
        // first.
        connect(pAction, &QAction::triggered, pChild,
                [this, pChild] { m_pMdiArea->setActiveSubWindow(pChild); });
        m_windowListActions.append(pAction);
    }
}

} // namespace pakrun
