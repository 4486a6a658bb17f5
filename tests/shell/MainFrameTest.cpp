// The main window as the user meets it: menus, accelerators, prompts, toolbar, status bar,
// which commands are enabled when, the lock during a run, the window menu, the About box.

#include "Screenshot.h"
#include "GuiTestSupport.h"
#include "ShellTests.h"

#include "app/ChildFrame.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "app/PakrunApp.h"
#include "app/PortSetting.h"
#include "dlg/PortDlg.h"
#include "dlg/UpDownCtrl.h"
#include "doc/PakrunDoc.h"
#include "doc/PakrunView.h"
#include "log/HexDump.h"
#include "log/ResultLog.h"
#include "script/Messages.h"
#include "serial/AppSettings.h"
#include "serial/PortMap.h"
#include "shell/CommandIds.h"
#include "shell/FileDialog.h"
#include "shell/RunLock.h"

#include <functional>
#include <optional>

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace pakrun::test {

// Each slot starts from a freshly started shell in m_appDir and ends with StopShell. The expected
// menu, pane and dialog texts are the Japanese ones, so the whole class depends on the program's
// default language.
class CMainFrameTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startsMaximizedWithoutDocument();
    void menuBars_data();
    void menuBars();
    void menuItems_data();
    void menuItems();
    void menuItemsDoWhatTheySay();
    void editingKeys_data();
    void editingKeys();
    void keysOpenWindows_data();
    void keysOpenWindows();
    void acceleratorOpensDocument();
    void f5RunsTheActiveScript();
    void titleNamesTheActiveDocument();
    void restDoesNoWork();
    void statesFollowTheirInputs();
    void statusBarShowsPositionAndPort();
    void editorShowsLineNumbers();
    void escapeDoesNothing();
    void everyItemExplainsItself();
    void promptInStatusBar();
    void toolbarButtons();
    void statusBarPanes();
    void commandStates_data();
    void commandStates();
    void runLocksClosing();
    void exitAsksAboutModifiedDocuments_data();
    void exitAsksAboutModifiedDocuments();
    void menuBarGreying();
    void windowMenuListsChildren();
    void tileHorizontally();
    void openedWindowIsReadable_data();
    void openedWindowIsReadable();
    void cascadeKeepsWindowsReadable();
    void aboutBox();
    void portSetting();
    void portNumberSurvivesRestart();
    void screenshotWithTwoChildren();

private:
    /// Opens an untitled document through File>New and waits until the program is at rest.
    CChildFrame* NewDocument();
    /// The title as shown, the position pane, the port's number, the enabled and the checked
    /// commands of a few, and whether the menu bar is grey, as one line.
    QString ShownStates() const;

    CPakrunApp* m_pApp = nullptr;
    CMainFrame* m_pFrame = nullptr;
    // Because this folder holds no template, File>New gives an empty window. A slot that needs the
    // real template points the application directory at the source tree instead.
    QTemporaryDir m_appDir;  ///< no template here: File>New gives an empty window
};

void CMainFrameTest::init()
{
    m_pApp = CPakrunApp::GetApp();
    m_pFrame = StartShell(m_appDir.path());
    QVERIFY(m_pFrame);
}

void CMainFrameTest::cleanup()
{
    StopShell();
}

// The result of WaitForIdle is ignored here. A null return, when no child became active, is left
// for the callers to catch with QVERIFY.
CChildFrame* CMainFrameTest::NewDocument()
{
    Trigger(ID_FILE_NEW);
    WaitForIdle();
    return m_pFrame->MDIGetActive();
}

// The state straight after start: maximized, the title without a document name, no child windows,
// the bare menu bar, port 1, and no run in progress.
void CMainFrameTest::startsMaximizedWithoutDocument()
{
    QVERIFY(m_pFrame->isVisible());
    QVERIFY(m_pFrame->windowState() & Qt::WindowMaximized);
    QCOMPARE(m_pFrame->windowTitle(), QStringLiteral("Pakrun"));
    QVERIFY(m_pFrame->GetChildFrames().isEmpty());
    QCOMPARE(m_pFrame->GetCurrentMenuID(), IDR_MAINFRAME);
    QCOMPARE(m_pFrame->m_nCommPort, 1);
    QVERIFY(!CRunLock::IsRunning());
}

// The row names carry the two menu resource numbers; the child's bar adds the Edit and Window
// menus to the bare one.
void CMainFrameTest::menuBars_data()
{
    QTest::addColumn<bool>("withChild");
    QTest::addColumn<int>("menuID");
    QTest::addColumn<QString>("titles");
    QTest::newRow("128 without child") << false << IDR_MAINFRAME << "ﾌｧｲﾙ(&F)|表示(&V)|実行(&R)|ﾍﾙﾌﾟ(&H)";
    QTest::newRow("129 with child") << true << IDR_PAKRUNTYPE
                                    << "ﾌｧｲﾙ(&F)|編集(&E)|表示(&V)|実行(&R)|ｳｨﾝﾄﾞｳ(&W)|ﾍﾙﾌﾟ(&H)";
}

void CMainFrameTest::menuBars()
{
    QFETCH(bool, withChild);
    QFETCH(int, menuID);
    QFETCH(QString, titles);
    if (withChild)
        QVERIFY(NewDocument());
    QCOMPARE(m_pFrame->GetCurrentMenuID(), menuID);
    QCOMPARE(MenuBarTitles().join(QLatin1Char('|')), titles);

    // Closing the last child brings menu 128 back.
    if (withChild) {
        QVERIFY(m_pFrame->MDIGetActive()->close());
        WaitForIdle();
        QCOMPARE(m_pFrame->GetCurrentMenuID(), IDR_MAINFRAME);
    }
}

// Items are joined with '|'. A separator shows as '-', and a tab comes before the shortcut text.
// The About item differs between the two bars by a space before (&A), and each row expects its
// bar's text as it stands. The window row ends with the one child listed as "&1 Pakrun1".
void CMainFrameTest::menuItems_data()
{
    QTest::addColumn<bool>("withChild");
    QTest::addColumn<QString>("popup");
    QTest::addColumn<QString>("items");

    QTest::newRow("128 file") << false << "ﾌｧｲﾙ(&F)"
                              << "新規作成(&N)\tCtrl+N|開く(&O)...\tCtrl+O|-|最新のﾌｧｲﾙ|-|終了(&X)";
    QTest::newRow("128 run") << false << "実行(&R)"
                             << "-|ﾎﾟｰﾄ番号の設定 (&P)...|-|実行ログをログフォルダーに残す(&K)|ログフォルダーを開く(&L)|最近の実行(&U)...";
    QTest::newRow("128 view") << false << "表示(&V)" << "通信モニター(&T)";
    QTest::newRow("128 help") << false << "ﾍﾙﾌﾟ(&H)" << "ﾊﾞｰｼﾞｮﾝ情報(&A)...|-|言語 / Language (&L)...";
    QTest::newRow("129 file") << true << "ﾌｧｲﾙ(&F)"
                              << "新規作成(&N)\tCtrl+N|開く(&O)...\tCtrl+O|閉じる(&C)|上書き保存(&S)\tCtrl+S|"
                                 "名前を付けて保存(&A)...|-|最新のﾌｧｲﾙ|-|終了(&X)";
    QTest::newRow("129 edit") << true << "編集(&E)"
                              << "元に戻す(&U)\tCtrl+Z|やり直し(&R)\tCtrl+Y|-|切り取り(&T)\tCtrl+X|ｺﾋﾟｰ(&C)\tCtrl+C|"
                                 "貼り付け(&P)\tCtrl+V|すべて選択(&L)\tCtrl+A|-|検索(&F)...\tCtrl+F|"
                                 "次を検索(&I)\tF3|置換(&E)\tCtrl+H";
    QTest::newRow("129 run") << true << "実行(&R)"
                             << "通信ｽﾀｰﾄ (&S)|ｽｸﾘﾌﾟﾄの検査 (&C)\tCtrl+F7|-|ﾎﾟｰﾄ番号の設定 (&P)...|-|実行ログをログフォルダーに残す(&K)|ログフォルダーを開く(&L)|最近の実行(&U)...";
    QTest::newRow("129 window") << true << "ｳｨﾝﾄﾞｳ(&W)" << "重ねて表示(&C)|並べて表示(&T)|-|次のｳｨﾝﾄﾞｳ(&N)\tCtrl+F6|前のｳｨﾝﾄﾞｳ(&P)\tCtrl+Shift+F6|-|&1 Pakrun1";
    QTest::newRow("129 view") << true << "表示(&V)" << "通信モニター(&T)";
    QTest::newRow("129 help") << true << "ﾍﾙﾌﾟ(&H)" << "ﾊﾞｰｼﾞｮﾝ情報 (&A)...|-|言語 / Language (&L)...";
}

void CMainFrameTest::menuItems()
{
    QFETCH(bool, withChild);
    QFETCH(QString, popup);
    QFETCH(QString, items);
    if (withChild)
        QVERIFY(NewDocument());
    QMenu* pMenu = MenuBarPopup(popup);
    QVERIFY(pMenu);
    // Emitting aboutToShow lets any handler that fills or updates the menu run before the items
    // are read, just as when the user opens the menu.
    emit pMenu->aboutToShow();
    QCOMPARE(MenuItems(pMenu).join(QLatin1Char('|')), items);
    // The placeholder of the recent files stays grey while the list is empty.
    if (popup == QLatin1String("ﾌｧｲﾙ(&F)"))
        QVERIFY(!m_pFrame->GetAction(ID_FILE_MRU_FILE1)->isEnabled());
}

namespace {

/// The item strItem of the menu bar's menu strPopup, found as the user finds it: by its text
/// in the menu as it is about to show; null when there is none.
QAction* MenuItem(const QString& strPopup, const QString& strItem)
{
    QMenu* pMenu = MenuBarPopup(strPopup);
    if (!pMenu)
        return nullptr;
    emit pMenu->aboutToShow();
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->isVisible() && pAction->text() == strItem)
            return pAction;
    }
    return nullptr;
}

} // namespace

// The steps build on each other in order. Select All and then Copy replace "XY" on the clipboard
// with "abc def". Cut empties the text, Undo brings it back, and Redo empties it again. Paste then
// inserts "abc def". New opens a second window. The Window list names the first one "&1 Pakrun1 *"
// because it is modified. Next Window and Tile follow, then Close removes the second window, and
// About comes last.
void CMainFrameTest::menuItemsDoWhatTheySay()
{
    // Each item clicked in its menu, one after the other, and what the user sees it do.
    CChildFrame* pFirst = NewDocument();
    QVERIFY(pFirst);
    CPakrunView* pView = pFirst->GetActiveView();
    pView->setPlainText(QStringLiteral("abc def"));
    QApplication::clipboard()->setText(QStringLiteral("XY"));
    QString strModal;
    const struct {
        const char* pszPopup;
        const char* pszItem;
        std::function<bool()> fnDone;
    } steps[] = {
        {"編集(&E)", "すべて選択(&L)\tCtrl+A", [&] { return pView->textCursor().selectedText() == u"abc def"; }},
        {"編集(&E)", "ｺﾋﾟｰ(&C)\tCtrl+C", [&] { return QApplication::clipboard()->text() == u"abc def"; }},
        {"編集(&E)", "切り取り(&T)\tCtrl+X", [&] { return pView->toPlainText().isEmpty(); }},
        {"編集(&E)", "元に戻す(&U)\tCtrl+Z", [&] { return pView->toPlainText() == u"abc def"; }},
        {"編集(&E)", "やり直し(&R)\tCtrl+Y", [&] { return pView->toPlainText().isEmpty(); }},
        {"編集(&E)", "貼り付け(&P)\tCtrl+V", [&] { return pView->toPlainText() == u"abc def"; }},
        {"ﾌｧｲﾙ(&F)", "新規作成(&N)\tCtrl+N",
         [&] { return m_pFrame->GetChildFrames().size() == 2 && m_pFrame->MDIGetActive() != pFirst; }},
        {"ｳｨﾝﾄﾞｳ(&W)", "&1 Pakrun1 *", [&] { return m_pFrame->MDIGetActive() == pFirst; }},
        {"ｳｨﾝﾄﾞｳ(&W)", "次のｳｨﾝﾄﾞｳ(&N)\tCtrl+F6", [&] { return m_pFrame->MDIGetActive() != pFirst; }},
        {"ｳｨﾝﾄﾞｳ(&W)", "並べて表示(&T)",
         [&] { return pFirst->width() == m_pFrame->GetMdiArea()->viewport()->width(); }},
        {"ﾌｧｲﾙ(&F)", "閉じる(&C)",
         [&] { return m_pFrame->GetChildFrames().size() == 1 && m_pFrame->MDIGetActive() == pFirst; }},
        {"ﾍﾙﾌﾟ(&H)", "ﾊﾞｰｼﾞｮﾝ情報 (&A)...", [&] { return strModal == u"バージョン情報"; }},
    };
    // One handler is registered for the only modal that appears, the About box at the last step;
    // AllAnswered at the end confirms that it was used.
    AnswerNextModal([&](QWidget* pModal) {
        strModal = pModal->windowTitle();
        pModal->close();
    });
    for (const auto& step : steps) {
        const QString strWhere = QString::fromUtf8(step.pszPopup) + QStringLiteral(" > ") + QString::fromUtf8(step.pszItem);
        QAction* pItem = MenuItem(QString::fromUtf8(step.pszPopup), QString::fromUtf8(step.pszItem));
        QVERIFY2(pItem, qPrintable(strWhere + QStringLiteral(" in ") + MenuItems(MenuBarPopup(QString::fromUtf8(step.pszPopup))).join(u'|')));
        // Pending state updates are applied before the enabled check, so the check does not depend
        // on when the event loop next runs them.
        m_pFrame->ApplyPendingUpdate();
        QVERIFY2(pItem->isEnabled(), qPrintable(strWhere));
        pItem->trigger();
        // WaitFor keeps polling the step's condition, so effects that take hold only after the
        // event loop runs are still seen.
        QVERIFY2(WaitFor(step.fnDone), qPrintable(strWhere));
    }
    QVERIFY(AllAnswered());
}

// Alt+Backspace, Shift+Del, Ctrl+Ins and Shift+Ins are the second keys for Undo, Cut, Copy and
// Paste, and they must give the same results. Undo yields "abc" because setPlainText clears the
// undo history, so only the typed " def" can be undone. Cut of "def" leaves "abc " and puts "def"
// on the clipboard.
void CMainFrameTest::editingKeys_data()
{
    // What a key does to "abc def" in the active script, with " def" typed last, "def"
    // selected and "XY" on the clipboard.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("clipboard");
    struct Row { const char* pszKey; const char* pszText; const char* pszSelection; const char* pszClipboard; };
    const Row rows[] = {
        {"Ctrl+Z", "abc", "", "XY"},           {"Alt+Backspace", "abc", "", "XY"},
        {"Ctrl+X", "abc ", "", "def"},         {"Shift+Del", "abc ", "", "def"},
        {"Ctrl+C", "abc def", "def", "def"},   {"Ctrl+Ins", "abc def", "def", "def"},
        {"Ctrl+V", "abc XY", "", "XY"},        {"Shift+Ins", "abc XY", "", "XY"},
        {"Ctrl+A", "abc def", "abc def", "XY"},
        // Keys of commands that nothing on the route carries out.
        {"F6", "abc def", "def", "XY"},        {"Shift+F6", "abc def", "def", "XY"},
        {"Alt+Return", "abc def", "def", "XY"}, {"Esc", "abc def", "def", "XY"},
    };
    for (const Row& row : rows) {
        QTest::newRow(row.pszKey) << QString::fromLatin1(row.pszKey) << QString::fromLatin1(row.pszText)
                                  << QString::fromLatin1(row.pszSelection) << QString::fromLatin1(row.pszClipboard);
    }
}

void CMainFrameTest::editingKeys()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, selection);
    QFETCH(QString, clipboard);
    CChildFrame* pChild = NewDocument();
    QVERIFY(pChild);
    CPakrunView* pView = pChild->GetActiveView();
    pView->setPlainText(QStringLiteral("abc"));
    pView->moveCursor(QTextCursor::End);
    pView->insertPlainText(QStringLiteral(" def"));
    QTextCursor cursor = pView->textCursor();
    // In "abc def" positions 4 to 7 cover "def": position 3 is the space and 7 is the end.
    cursor.setPosition(4);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    pView->setTextCursor(cursor);
    QApplication::clipboard()->setText(QStringLiteral("XY"));
    // The loop is let run before the key, so command states reflect the selection and the
    // clipboard when the key arrives.
    QVERIFY(WaitForIdle());

    QTest::keySequence(pView, QKeySequence(key));
    QVERIFY(WaitForIdle());
    QCOMPARE(pView->toPlainText(), text);
    QCOMPARE(pView->textCursor().selectedText(), selection);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
    // Neither a second child nor a modal dialog may appear: none of these keys opens a window.
    QCOMPARE(m_pFrame->GetChildFrames().size(), 1);
    QVERIFY(!QApplication::activeModalWidget());
}

void CMainFrameTest::keysOpenWindows_data()
{
    // A key pressed in the untitled script Pakrun1, the file its file dialog answers (in the
    // test's folder; opened.txt exists), and the title of the window the key brings up.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    // Pakrun2 because the slot's own untitled script already took the name Pakrun1. The Find and
    // Replace rows match the titles of the dialogs those keys open.
    QTest::newRow("Ctrl+N") << "Ctrl+N" << "" << "Pakrun2";
    QTest::newRow("Ctrl+O") << "Ctrl+O" << "opened.txt" << "opened.txt";
    QTest::newRow("Ctrl+S") << "Ctrl+S" << "saved.txt" << "saved.txt";
    QTest::newRow("Ctrl+F") << "Ctrl+F" << "" << "検索";
    QTest::newRow("Ctrl+H") << "Ctrl+H" << "" << "置換";
}

void CMainFrameTest::keysOpenWindows()
{
    QFETCH(QString, key);
    QFETCH(QString, file);
    QFETCH(QString, title);
    QTemporaryDir dir;
    // opened.txt must exist so that Ctrl+O has a real file to open.
    QFile opened(dir.filePath(QStringLiteral("opened.txt")));
    QVERIFY(opened.open(QIODevice::WriteOnly) && opened.write("#Pakrun\r\n") > 0);
    opened.close();
    // The files opened or saved here leave the recent-file list as it was.
    CRecentFileList& recent = m_pApp->GetRecentFileList();
    // The guard removes entries from the top until the list is back to its former size. For
    // example, 2 entries before and one file opened gives 3, so one entry is removed. It also runs
    // when a QVERIFY returns early.
    const auto forget = qScopeGuard([&recent, nBefore = recent.GetSize()] {
        while (recent.GetSize() > nBefore)
            recent.Remove(0);
    });
    CChildFrame* pChild = NewDocument();
    QVERIFY(pChild);
    CPakrunView* pView = pChild->GetActiveView();
    pView->setPlainText(QStringLiteral("#Pakrun"));
    if (!file.isEmpty())
        CFileDialog::SetNextFileName(dir.filePath(file));
    QVERIFY(WaitForIdle());

    QTest::keySequence(pView, QKeySequence(key));
    QVERIFY(WaitForIdle());
    // The active child and every visible top-level window are collected, so the expected title can
    // match either a new document window or a dialog.
    QStringList titles{m_pFrame->MDIGetActive()->windowTitle()};
    for (QWidget* pWindow : QApplication::topLevelWidgets()) {
        if (pWindow->isVisible())
            titles.append(pWindow->windowTitle());
    }
    QVERIFY2(titles.contains(title), qPrintable(titles.join(QLatin1Char('|'))));
}

void CMainFrameTest::acceleratorOpensDocument()
{
    // The key goes to the frame itself, with no view focused, so the accelerator must work without
    // a document open.
    QTest::keyClick(m_pFrame, Qt::Key_N, Qt::ControlModifier);
    WaitForIdle();
    QCOMPARE(m_pFrame->GetChildFrames().size(), 1);
    QCOMPARE(m_pFrame->MDIGetActive()->windowTitle(), QStringLiteral("Pakrun1"));
}

void CMainFrameTest::f5RunsTheActiveScript()
{
    CChildFrame* pChild = NewDocument();
    QVERIFY(pChild);
    // A text without the signature: the run's check answers with its box, no port needed.
    pChild->GetActiveView()->setPlainText(QStringLiteral("no script"));
    AnswerNextBox();
    QTest::keyClick(pChild->GetActiveView(), Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(AllAnswered(), 30000);
    const QList<SeenBox> boxes = TakeSeenBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].strText, QString::fromUtf8(msg::kNoSignature));
}

void CMainFrameTest::titleNamesTheActiveDocument()
{
    // What the title bar shows: Qt puts "*" in place of "[*]" while the window is modified.
    const auto shownTitle = [this] {
        QString strTitle = m_pFrame->windowTitle();
        // The same replacement of "[*]" appears in ShownStates, where it works in the same way.
        return strTitle.replace(QStringLiteral("[*]"), m_pFrame->isWindowModified() ? QStringLiteral("*") : QString());
    };
    CChildFrame* pFirst = NewDocument();
    QVERIFY(pFirst);
    // After typing, the marker appears; a new document takes over the title; bringing Pakrun1 back
    // restores its name together with its modified mark.
    QCOMPARE(shownTitle(), QStringLiteral("Pakrun - Pakrun1"));
    pFirst->GetActiveView()->insertPlainText(QStringLiteral("#Pakrun"));
    QVERIFY(WaitForIdle());
    QCOMPARE(shownTitle(), QStringLiteral("Pakrun - Pakrun1*"));
    QVERIFY(NewDocument());
    QCOMPARE(shownTitle(), QStringLiteral("Pakrun - Pakrun2"));
    m_pFrame->findChild<QMdiArea*>()->setActiveSubWindow(pFirst);
    QVERIFY(WaitForIdle());
    QCOMPARE(shownTitle(), QStringLiteral("Pakrun - Pakrun1*"));
}

namespace {

/// Counts what the main frame writes: its update passes, title and modified-mark writes,
/// and changes of its actions.
class CWriteCounter : public QObject {
public:
    explicit CWriteCounter(CMainFrame* pFrame)
    {
        connect(pFrame, &CMainFrame::StatesUpdated, this, [this] { ++m_nPasses; });
        for (QAction* pAction : pFrame->findChildren<QAction*>())
            connect(pAction, &QAction::changed, this, [this] { ++m_nWrites; });
        pFrame->installEventFilter(this);
    }
    int Passes() const { return m_nPasses; }
    int Writes() const { return m_nWrites; }

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::WindowTitleChange || pEvent->type() == QEvent::ModifiedChange)
            ++m_nWrites;
        return QObject::eventFilter(pObject, pEvent);
    }

private:
    int m_nPasses = 0;
    int m_nWrites = 0;
};

} // namespace

// Four windows give the active one the name Pakrun4. After the changes have settled, 600 ms of
// event loop with no input must bring no update pass and no write to the title, the mark or any
// action.
void CMainFrameTest::restDoesNoWork()
{
    // Several windows, the active one modified with a selection and the cursor moved.
    for (int i = 0; i < 4; ++i)
        QVERIFY(NewDocument());
    CPakrunView* pView = ActiveView();
    QTest::keyClicks(pView, QStringLiteral("#Pakrun"));
    QTest::keyClick(pView, Qt::Key_Return);
    QTest::keyClicks(pView, QStringLiteral(">START"));
    pView->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("XY"));
    // Each change is followed.
    CWriteCounter changes(m_pFrame);
    QVERIFY(WaitForIdle());
    QVERIFY(changes.Passes() > 0);

    // The second counter is created only after the loop is idle, so it counts the resting period
    // alone.
    CWriteCounter rest(m_pFrame);
    SpinEventLoop(600);
    QCOMPARE(rest.Passes(), 0);
    QCOMPARE(rest.Writes(), 0);
    // The raw title still holds "[*]", since Qt substitutes that marker only when the title is
    // drawn.
    QCOMPARE(m_pFrame->windowTitle(), QStringLiteral("Pakrun - Pakrun4[*]"));
    // For a person to look at: the states as the changes left them.
    QVERIFY(!SaveScreenshot(m_pFrame, QStringLiteral("pakrun-at-rest")).isEmpty());
}

// The fields are joined with '|' in a fixed order, for example "Pakrun - Pakrun2*|1 行, 3 桁|ポート
// 1|FILE_NEW ...|LOG_KEEP|menus". The port pane is cut at its first ':', so only "ポート N" is kept
// and the device name is left out.
QString CMainFrameTest::ShownStates() const
{
    QString strTitle = m_pFrame->windowTitle();
    strTitle.replace(QStringLiteral("[*]"), m_pFrame->isWindowModified() ? QStringLiteral("*") : QString());
    QStringList enabled;
    QStringList checked;
    for (int nID : {ID_FILE_NEW, ID_FILE_SAVE, ID_EDIT_UNDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_SELECT_ALL,
                    ID_WINDOW_CASCADE, ID_FILE_MRU_FILE1, ID_LOG_KEEP}) {
        const QAction* pAction = m_pFrame->GetAction(nID);
        // Dropping the first three characters turns an object name such as "ID_FILE_NEW" into
        // "FILE_NEW".
        const QString strName = pAction->objectName().mid(3);
        if (pAction->isEnabled())
            enabled.append(strName);
        if (pAction->isChecked())
            checked.append(strName);
    }
    return QStringList{strTitle, m_pFrame->GetPositionPane()->text(), m_pFrame->GetPortPane()->text().section(u':', 0, 0),
                       enabled.join(u' '), checked.join(u' '), IsMenuBarEnabled() ? QStringLiteral("menus") : QStringLiteral("grey")}
        .join(u'|');
}

// The guard puts back the recent-file list and the keep-logs setting even if a QVERIFY returns
// early, so later slots see them unchanged.
void CMainFrameTest::statesFollowTheirInputs()
{
    // Each input changes what is shown once the loop has run, with no update asked for.
    CRecentFileList& recent = m_pApp->GetRecentFileList();
    const QStringList recentBefore = recent.GetFiles();
    const bool bKeepingBefore = m_pApp->IsKeepingLogs();
    const auto restore = qScopeGuard([&] {
        while (recent.GetSize() > 0)
            recent.Remove(0);
        for (auto it = recentBefore.crbegin(); it != recentBefore.crend(); ++it)
            recent.Add(*it);
        m_pApp->SetKeepingLogs(bKeepingBefore);
    });
    // With the list emptied, FILE_MRU_FILE1 stays disabled until the "named" step gives the
    // document a path.
    while (recent.GetSize() > 0)
        recent.Remove(0);
    m_pApp->SetKeepingLogs(true);
    QApplication::clipboard()->setText(QStringLiteral("XY"));
    CChildFrame* pFirst = NewDocument();
    CChildFrame* pSecond = NewDocument();
    QVERIFY(pFirst && pSecond);
    CPakrunView* pView = pSecond->GetActiveView();
    // The lock is held in an optional so that one step can take it and a later step can let it go.
    std::optional<CRunLockGuard> lock;
    QTemporaryDir dir;

    struct Step {
        const char* pszInput;
        std::function<void()> fnChange;
        const char* pszShown;
    };
    // Typing "ab" puts the cursor at column 3. The first window is empty and unmodified, so it has
    // no Undo and nothing for Select All. Taking the run lock removes FILE_NEW and FILE_SAVE and
    // greys the menu bar, but leaves the editing commands. Not keeping logs unchecks LOG_KEEP but
    // leaves it enabled. Closing both windows empties the position pane.
    const Step steps[] = {
        {"typing", [&] { QTest::keyClicks(pView, QStringLiteral("ab")); },
         "Pakrun - Pakrun2*|1 行, 3 桁|ポート 1|FILE_NEW FILE_SAVE EDIT_UNDO EDIT_PASTE EDIT_SELECT_ALL WINDOW_CASCADE LOG_KEEP|LOG_KEEP|menus"},
        {"selection", [&] { pView->selectAll(); },
         "Pakrun - Pakrun2*|1 行, 3 桁|ポート 1|FILE_NEW FILE_SAVE EDIT_UNDO EDIT_CUT EDIT_COPY EDIT_PASTE EDIT_SELECT_ALL WINDOW_CASCADE LOG_KEEP|LOG_KEEP|menus"},
        {"cursor moved", [&] { pView->moveCursor(QTextCursor::Left); },
         "Pakrun - Pakrun2*|1 行, 1 桁|ポート 1|FILE_NEW FILE_SAVE EDIT_UNDO EDIT_PASTE EDIT_SELECT_ALL WINDOW_CASCADE LOG_KEEP|LOG_KEEP|menus"},
        {"clipboard emptied", [] { QApplication::clipboard()->clear(); },
         "Pakrun - Pakrun2*|1 行, 1 桁|ポート 1|FILE_NEW FILE_SAVE EDIT_UNDO EDIT_SELECT_ALL WINDOW_CASCADE LOG_KEEP|LOG_KEEP|menus"},
        {"clipboard filled", [] { QApplication::clipboard()->setText(QStringLiteral("XY")); },
         "Pakrun - Pakrun2*|1 行, 1 桁|ポート 1|FILE_NEW FILE_SAVE EDIT_UNDO EDIT_PASTE EDIT_SELECT_ALL WINDOW_CASCADE LOG_KEEP|LOG_KEEP|menus"},
        {"other window", [&] { m_pFrame->GetMdiArea()->setActiveSubWindow(pFirst); },
         "Pakrun - Pakrun1|1 行, 1 桁|ポート 1|FILE_NEW FILE_SAVE EDIT_PASTE WINDOW_CASCADE LOG_KEEP|LOG_KEEP|menus"},
        {"back", [&] { m_pFrame->GetMdiArea()->setActiveSubWindow(pSecond); },
         "Pakrun - Pakrun2*|1 行, 1 桁|ポート 1|FILE_NEW FILE_SAVE EDIT_UNDO EDIT_PASTE EDIT_SELECT_ALL WINDOW_CASCADE LOG_KEEP|LOG_KEEP|menus"},
        {"run lock taken", [&] { lock.emplace(); },
         "Pakrun - Pakrun2*|1 行, 1 桁|ポート 1|EDIT_UNDO EDIT_PASTE EDIT_SELECT_ALL WINDOW_CASCADE LOG_KEEP|LOG_KEEP|grey"},
        {"run lock let go", [&] { lock.reset(); },
         "Pakrun - Pakrun2*|1 行, 1 桁|ポート 1|FILE_NEW FILE_SAVE EDIT_UNDO EDIT_PASTE EDIT_SELECT_ALL WINDOW_CASCADE LOG_KEEP|LOG_KEEP|menus"},
        {"port chosen", [&] { m_pFrame->SetCommPort(4); },
         "Pakrun - Pakrun2*|1 行, 1 桁|ポート 4|FILE_NEW FILE_SAVE EDIT_UNDO EDIT_PASTE EDIT_SELECT_ALL WINDOW_CASCADE LOG_KEEP|LOG_KEEP|menus"},
        {"logs not kept", [&] { m_pApp->SetKeepingLogs(false); },
         "Pakrun - Pakrun2*|1 行, 1 桁|ポート 4|FILE_NEW FILE_SAVE EDIT_UNDO EDIT_PASTE EDIT_SELECT_ALL WINDOW_CASCADE LOG_KEEP||menus"},
        {"saved", [&] { pView->GetDocument()->SetModifiedFlag(false); },
         "Pakrun - Pakrun2|1 行, 1 桁|ポート 4|FILE_NEW FILE_SAVE EDIT_UNDO EDIT_PASTE EDIT_SELECT_ALL WINDOW_CASCADE LOG_KEEP||menus"},
        {"named", [&] { pView->GetDocument()->SetPathName(dir.filePath(QStringLiteral("named.txt"))); },
         "Pakrun - named.txt|1 行, 1 桁|ポート 4|FILE_NEW FILE_SAVE EDIT_UNDO EDIT_PASTE EDIT_SELECT_ALL WINDOW_CASCADE FILE_MRU_FILE1 LOG_KEEP||menus"},
        {"undone to empty", [&] { pView->document()->clear(); },
         "Pakrun - named.txt|1 行, 1 桁|ポート 4|FILE_NEW FILE_SAVE EDIT_PASTE WINDOW_CASCADE FILE_MRU_FILE1 LOG_KEEP||menus"},
        {"windows closed", [&] { pFirst->DestroyFrame(); pSecond->DestroyFrame(); },
         "Pakrun||ポート 4|FILE_NEW FILE_MRU_FILE1 LOG_KEEP||menus"},
    };
    // Every step must change what is shown only through the event loop; on failure the message
    // prints the states actually shown.
    for (const Step& step : steps) {
        step.fnChange();
        QVERIFY2(WaitForIdle(), step.pszInput);
        QVERIFY2(ShownStates() == QString::fromUtf8(step.pszShown),
                 qPrintable(QStringLiteral("%1: %2").arg(QString::fromLatin1(step.pszInput), ShownStates())));
    }
}

namespace {

/// The port pane's text for port nPort, with strSettings after the device when given.
QString PortPaneText(int nPort, const QString& strSettings = QString())
{
    QString strText = QStringLiteral("ポート %1: ").arg(nPort) + QString::fromStdString(CPortMap::DefaultDevice(nPort));
    return strSettings.isEmpty() ? strText : strText + QStringLiteral(", ") + strSettings;
}

/// Replaces the first line of pView that starts with strStart by strLine, as typing does.
void ReplaceLine(CPakrunView* pView, const QString& strStart, const QString& strLine)
{
    for (QTextBlock block = pView->document()->begin(); block.isValid(); block = block.next()) {
        if (!block.text().startsWith(strStart))
            continue;
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        pView->setTextCursor(cursor);
        pView->insertPlainText(strLine);
        return;
    }
    QFAIL("no such line");
}

} // namespace

void CMainFrameTest::statusBarShowsPositionAndPort()
{
    // With no document the position pane is empty while the port pane already shows port 1 and its
    // device.
    QCOMPARE(m_pFrame->GetPositionPane()->text(), QString());
    QCOMPARE(m_pFrame->GetPortPane()->text(), PortPaneText(1));
    CChildFrame* pChild = NewDocument();
    QVERIFY(pChild);
    CPakrunView* pView = pChild->GetActiveView();
    QCOMPARE(m_pFrame->GetPositionPane()->text(), QStringLiteral("1 行, 1 桁"));
    pView->insertPlainText(QStringLiteral("#Pakrun\n$Setting \"19200,e,7,2\"\n>START\n>WAIT 10"));
    QTextCursor cursor = pView->textCursor();
    cursor.setPosition(cursor.block().previous().position() + 3);
    pView->setTextCursor(cursor);
    m_pFrame->SetCommPort(3);
    QVERIFY(WaitForIdle());
    QCOMPARE(m_pFrame->GetPositionPane()->text(), QStringLiteral("3 行, 4 桁"));
    // The header is read again a moment after it was edited.
    QTRY_COMPARE_WITH_TIMEOUT(m_pFrame->GetPortPane()->text(), PortPaneText(3, QStringLiteral("19200 bps 7E2")), 10000);

    // Parity 'x' is not accepted, so only the port number and device are shown. Stop bits of 1.5
    // are kept as written.
    const std::pair<const char*, const char*> edits[] = {
        {"$Setting \"4800,O,8,1.5\"", "4800 bps 8O1.5"},
        {"$Setting \"9600,x,8,1\"", ""},  // a run would refuse it: number and device only
        {"$Setting \"115200,s,5,2\"", "115200 bps 5S2"},
    };
    for (const auto& [pszLine, pszShown] : edits) {
        ReplaceLine(pView, QStringLiteral("$Setting"), QString::fromUtf8(pszLine));
        QTRY_COMPARE_WITH_TIMEOUT(m_pFrame->GetPortPane()->text(), PortPaneText(3, QString::fromUtf8(pszShown)), 10000);
    }
    // Edits of the body leave the settings shown.
    ReplaceLine(pView, QStringLiteral(">WAIT"), QStringLiteral(">WAIT 20"));
    QVERIFY(WaitForIdle());
    QCOMPARE(m_pFrame->GetPortPane()->text(), PortPaneText(3, QStringLiteral("115200 bps 5S2")));

    // A log window has no settings; the script's come back with its window.
    CChildFrame* pLog = NewDocument();
    QVERIFY(pLog && pLog != pChild);
    // A text in the form of a result log's start line also carries port settings, but the pane
    // must not take settings from a log window.
    pLog->GetActiveView()->insertPlainText(QStringLiteral("[2024/05/01 10:15:30] START Pakrun1 (9600,n,8,1)"));
    QVERIFY(WaitForIdle());
    QCOMPARE(m_pFrame->GetPortPane()->text(), PortPaneText(3));
    m_pFrame->GetMdiArea()->setActiveSubWindow(pChild);
    QVERIFY(WaitForIdle());
    QCOMPARE(m_pFrame->GetPortPane()->text(), PortPaneText(3, QStringLiteral("115200 bps 5S2")));
    // The settings part comes from the script and the number part from the frame, so changing the
    // port keeps "115200 bps 5S2".
    m_pFrame->SetCommPort(1);
    QVERIFY(WaitForIdle());
    QCOMPARE(m_pFrame->GetPortPane()->text(), PortPaneText(1, QStringLiteral("115200 bps 5S2")));
}

void CMainFrameTest::editorShowsLineNumbers()
{
    CChildFrame* pChild = NewDocument();
    QVERIFY(pChild);
    CPakrunView* pView = pChild->GetActiveView();
    QWidget* pArea = pView->GetLineNumberArea();
    QVERIFY(pArea->isVisible());
    const int nNarrow = pArea->width();
    QVERIFY(nNarrow > 0);
    // The text starts right of the margin.
    QVERIFY(pView->viewport()->geometry().left() >= pArea->geometry().right());
    // Numbers are drawn: the margin holds pixels other than its background.
    const QImage image = pArea->grab().toImage();
    bool bDrawn = false;
    // The top-left pixel is taken as the background; any pixel of a different colour counts as a
    // drawn digit.
    for (int y = 0; y < image.height() && !bDrawn; ++y) {
        for (int x = 0; x < image.width() && !bDrawn; ++x)
            bDrawn = image.pixelColor(x, y) != image.pixelColor(0, 0);
    }
    QVERIFY(bDrawn);
    // A fourth digit widens the margin.
    pView->setPlainText(QString(u'\n').repeated(1200));
    QVERIFY(WaitForIdle());
    QVERIFY(pArea->width() > nNarrow);
    QVERIFY(pView->viewport()->geometry().left() >= pArea->geometry().right());
}

void CMainFrameTest::escapeDoesNothing()
{
    CChildFrame* pChild = NewDocument();
    QVERIFY(pChild);
    CPakrunView* pView = pChild->GetActiveView();
    pView->setPlainText(QStringLiteral("#Pakrun\nline"));
    QTest::keyClick(pView, Qt::Key_Escape);
    WaitForIdle();
    QCOMPARE(m_pFrame->GetChildFrames().size(), 1);
    QCOMPARE(pView->toPlainText(), QStringLiteral("#Pakrun\nline"));
    QVERIFY(!QApplication::activeModalWidget());
    // The Escape command must also stay disabled, so no handler can act on the key.
    QVERIFY(!m_pFrame->GetAction(ID_CANCEL_EDIT_CNTR)->isEnabled());
}

void CMainFrameTest::everyItemExplainsItself()
{
    // Pointing at a command in either menu bar or on the toolbar puts its prompt in the
    // status bar; a toolbar button also names itself in a tooltip.
    QStatusBar* pStatusBar = m_pFrame->statusBar();
    const auto checkPrompt = [&](QAction* pAction, QWidget* pWidget) {
        const QString strName = pAction->objectName();
        QVERIFY2(pAction->showStatusText(pWidget), qPrintable(strName));
        QVERIFY2(!pStatusBar->currentMessage().isEmpty(), qPrintable(strName));
        QCOMPARE(pStatusBar->currentMessage(), pAction->statusTip());
        // An empty status-tip event clears the message, as leaving the item would, so the next
        // item's check starts from an empty status bar.
        QStatusTipEvent leave{QString()};
        QApplication::sendEvent(pWidget, &leave);
    };
    for (bool bWithChild : {false, true}) {
        if (bWithChild)
            QVERIFY(NewDocument());
        for (QAction* pPopup : m_pFrame->menuBar()->actions()) {
            for (QAction* pAction : pPopup->menu()->actions()) {
                // Separators and the window list are no commands.
                if (pAction->isVisible() && pAction->data().toInt() != 0)
                    checkPrompt(pAction, m_pFrame->menuBar());
            }
        }
    }
    auto* pToolBar = m_pFrame->findChild<QToolBar*>(QStringLiteral("m_wndToolBar"));
    for (QAction* pAction : pToolBar->actions()) {
        if (pAction->isSeparator())
            continue;
        checkPrompt(pAction, pToolBar);
        QVERIFY2(!pToolBar->widgetForAction(pAction)->toolTip().isEmpty(), qPrintable(pAction->objectName()));
    }
}

void CMainFrameTest::promptInStatusBar()
{
    QStatusBar* pStatusBar = m_pFrame->statusBar();
    // The message pane is a separate label from the status bar's temporary message. It keeps its
    // text and stays visible while a prompt is shown over it.
    QCOMPARE(m_pFrame->GetMessagePane()->text(), QStringLiteral("ﾚﾃﾞｨ"));
    QVERIFY(pStatusBar->currentMessage().isEmpty());

    // A menu shows the prompt of the item under the pointer this way.
    QAction* pAction = m_pFrame->GetAction(ID_PORT_SETTING);
    QVERIFY(pAction->showStatusText(m_pFrame->menuBar()));
    // The prompt is compared exactly as it is stored, including the part after the backslash.
    QCOMPARE(pStatusBar->currentMessage(), QStringLiteral("通信ポートを選択します。\\ｎ通信ポートの選択"));
    QStatusTipEvent leave{QString()};
    QApplication::sendEvent(m_pFrame->menuBar(), &leave);
    QVERIFY(pStatusBar->currentMessage().isEmpty());
    QVERIFY(m_pFrame->GetMessagePane()->isVisible());
}

void CMainFrameTest::toolbarButtons()
{
    auto* pToolBar = m_pFrame->findChild<QToolBar*>(QStringLiteral("m_wndToolBar"));
    QVERIFY(pToolBar);
    QStringList layout;
    for (QAction* pAction : pToolBar->actions())
        layout.append(pAction->isSeparator() ? QStringLiteral("-") : pAction->objectName());
    // The layout is read by object name, with '-' for each separator, so both the order and the
    // grouping of the buttons are checked.
    QCOMPARE(layout.join(QLatin1Char('|')),
             QStringLiteral("ID_FILE_NEW|ID_FILE_OPEN|ID_FILE_SAVE|-|ID_COMM_START|ID_CLOSE_NOSAVE"));

    const std::pair<int, const char*> tips[] = {
        {ID_FILE_NEW, "新規ﾌｧｲﾙ"}, {ID_FILE_OPEN, "開く"}, {ID_FILE_SAVE, "保存"},
        {ID_COMM_START, "通信スタート"}, {ID_CLOSE_NOSAVE, "ﾌｧｲﾙを保存せず閉じる"},
    };
    for (const auto& [nID, pszTip] : tips) {
        QAction* pAction = m_pFrame->GetAction(nID);
        auto* pButton = qobject_cast<QToolButton*>(pToolBar->widgetForAction(pAction));
        QVERIFY(pButton);
        QCOMPARE(pButton->toolTip(), QString::fromUtf8(pszTip));
        // The button's tooltip is its short name, while its status-bar prompt is the action's own.
        QCOMPARE(pButton->statusTip(), pAction->statusTip());
        QVERIFY(!pAction->icon().isNull());
    }
    QCOMPARE(pToolBar->iconSize(), QSize(44, 33));
    QVERIFY(pToolBar->isFloatable());
    // No context menu of the frame offers to hide the toolbar.
    QVERIFY(!m_pFrame->createPopupMenu());
}

void CMainFrameTest::statusBarPanes()
{
    QStringList panes;
    for (const char* pszName : {"ID_INDICATOR_KANA", "ID_INDICATOR_CAPS", "ID_INDICATOR_NUM", "ID_INDICATOR_SCRL"}) {
        auto* pPane = m_pFrame->statusBar()->findChild<QLabel*>(QString::fromLatin1(pszName));
        QVERIFY(pPane);
        panes.append(pPane->text());
        // Each indicator must lie to the right of the message pane, which takes the left side of
        // the status bar.
        QVERIFY(pPane->x() > m_pFrame->GetMessagePane()->x());
    }
    QCOMPARE(panes.join(QLatin1Char('|')), QStringLiteral("ｶﾅ|CAP|NUM|SCRL"));
}

void CMainFrameTest::commandStates_data()
{
    QTest::addColumn<bool>("withChild");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QString>("disabled");

    // The lists are object names separated by spaces. During a run, Cascade stays enabled while
    // File and Run commands are disabled, so the windows can still be arranged.
    QTest::newRow("no child")
        << false << false
        << "ID_FILE_NEW ID_FILE_OPEN ID_APP_EXIT ID_APP_ABOUT ID_PORT_SETTING"
        << "ID_FILE_SAVE ID_COMM_START ID_FILE_CLOSE ID_FILE_SAVE_AS ID_WINDOW_CASCADE ID_WINDOW_TILE_HORZ "
           "ID_FILE_MRU_FILE1 ID_NEXT_PANE ID_CANCEL_EDIT_CNTR";
    QTest::newRow("child active")
        << true << false
        << "ID_FILE_NEW ID_FILE_OPEN ID_FILE_SAVE ID_COMM_START ID_FILE_CLOSE ID_FILE_SAVE_AS "
           "ID_WINDOW_CASCADE ID_WINDOW_TILE_HORZ ID_APP_ABOUT"
        << "ID_NEXT_PANE ID_CANCEL_EDIT_CNTR";
    QTest::newRow("run with child") << true << true << "ID_APP_ABOUT ID_WINDOW_CASCADE"
                                    << "ID_FILE_NEW ID_FILE_OPEN ID_FILE_SAVE ID_COMM_START";
    QTest::newRow("run without child") << false << true << "ID_APP_ABOUT"
                                       << "ID_FILE_NEW ID_FILE_OPEN ID_FILE_SAVE ID_COMM_START";
}

void CMainFrameTest::commandStates()
{
    QFETCH(bool, withChild);
    QFETCH(bool, running);
    QFETCH(QString, enabled);
    QFETCH(QString, disabled);
    if (withChild)
        QVERIFY(NewDocument());
    // The guard is released when the slot returns, so later slots never start with a run in
    // progress.
    std::optional<CRunLockGuard> lock;
    if (running)
        lock.emplace();
    QVERIFY(WaitForIdle());

    auto* pToolBar = m_pFrame->findChild<QToolBar*>(QStringLiteral("m_wndToolBar"));
    auto check = [&](const QString& strNames, bool bEnabled) {
        for (const QString& strName : strNames.split(QLatin1Char(' '))) {
            auto* pAction = m_pFrame->findChild<QAction*>(strName);
            QVERIFY2(pAction, qPrintable(strName));
            QVERIFY2(pAction->isEnabled() == bEnabled, qPrintable(strName));
            // Where the action also has a toolbar button, the button must agree with the action's
            // state.
            if (QWidget* pButton = pToolBar->widgetForAction(pAction))
                QVERIFY2(pButton->isEnabled() == bEnabled, qPrintable(strName));
        }
    };
    check(enabled, true);
    check(disabled, false);

    // The accelerator of a disabled command does nothing.
    const int nChildren = static_cast<int>(m_pFrame->GetChildFrames().size());
    QTest::keyClick(m_pFrame, Qt::Key_N, Qt::ControlModifier);
    WaitForIdle();
    // During a run, Ctrl+N must leave the number of children unchanged; otherwise it adds exactly
    // one.
    QCOMPARE(static_cast<int>(m_pFrame->GetChildFrames().size()), running ? nChildren : nChildren + 1);
}

void CMainFrameTest::runLocksClosing()
{
    CChildFrame* pChild = NewDocument();
    QVERIFY(pChild);
    QPointer<CChildFrame> pGuard(pChild);
    // The lock is taken at once through std::in_place and released by reset further down.
    std::optional<CRunLockGuard> lock(std::in_place);

    // While the lock is held, closing the frame, closing the child and Exit are all refused, and
    // the child must survive.
    QVERIFY(!m_pFrame->close());
    QVERIFY(m_pFrame->isVisible());
    QVERIFY(!pChild->close());
    Trigger(ID_APP_EXIT);
    WaitForIdle();
    QVERIFY(pGuard);
    QVERIFY(m_pFrame->isVisible());

    lock.reset();
    QVERIFY(pChild->close());
    // Polled, because the child may be destroyed only after close returns and the event loop runs.
    QTRY_VERIFY(!pGuard);
    QVERIFY(m_pFrame->close());
}

void CMainFrameTest::exitAsksAboutModifiedDocuments_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closed");
    QTest::newRow("cancel keeps everything open") << "キャンセル" << false;
    QTest::newRow("no closes without saving") << "いいえ" << true;
}

void CMainFrameTest::exitAsksAboutModifiedDocuments()
{
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    CChildFrame* pChild = NewDocument();
    QVERIFY(pChild);
    QPointer<CChildFrame> pGuard(pChild);
    QTest::keyClicks(pChild->GetActiveView(), QStringLiteral("edited"));
    QVERIFY(pChild->GetDocument()->IsModified());

    QString strAsked;
    // All label text of the question box is gathered to check that it names the document. The
    // button whose text equals the row's answer is clicked. If there is none, the box is simply
    // closed.
    AnswerNextModal([&](QWidget* pModal) {
        for (QLabel* pLabel : pModal->findChildren<QLabel*>())
            strAsked += pLabel->text();
        for (QPushButton* pButton : pModal->findChildren<QPushButton*>()) {
            if (pButton->text() == answer)
                return QTest::mouseClick(pButton, Qt::LeftButton);
        }
        pModal->close();
    });
    Trigger(ID_APP_EXIT);
    QVERIFY(AllAnswered());
    QVERIFY2(strAsked.contains(QStringLiteral("Pakrun1")), qPrintable(strAsked));
    QCOMPARE(m_pFrame->isVisible(), !closed);
    // Polled, because the child is destroyed only after the "No" answer has been handled in the
    // loop.
    QTRY_COMPARE(pGuard.isNull(), closed);
}

void CMainFrameTest::menuBarGreying()
{
    auto topItemsEnabled = [this] {
        QList<bool> states;
        for (QAction* pAction : m_pFrame->menuBar()->actions())
            states.append(pAction->isEnabled());
        return states;
    };
    m_pFrame->EnableMenuBar(false);
    // The bare bar has 4 menus and the child's bar has 6. A bar switched in while greying is on
    // must come up grey as well.
    QCOMPARE(topItemsEnabled(), QList<bool>(4, false));
    // A menu that comes up while the bar is grey is grey too.
    QVERIFY(NewDocument());
    QCOMPARE(m_pFrame->GetCurrentMenuID(), IDR_PAKRUNTYPE);
    QCOMPARE(topItemsEnabled(), QList<bool>(6, false));
    m_pFrame->EnableMenuBar(true);
    QCOMPARE(topItemsEnabled(), QList<bool>(6, true));
}

void CMainFrameTest::windowMenuListsChildren()
{
    CChildFrame* pFirst = NewDocument();
    CChildFrame* pSecond = NewDocument();
    QVERIFY(pFirst && pSecond && pFirst != pSecond);
    QMenu* pMenu = MenuBarPopup(QStringLiteral("ｳｨﾝﾄﾞｳ(&W)"));
    QVERIFY(pMenu);
    emit pMenu->aboutToShow();
    QCOMPARE(MenuItems(pMenu).join(QLatin1Char('|')),
             QStringLiteral("重ねて表示(&C)|並べて表示(&T)|-|次のｳｨﾝﾄﾞｳ(&N)\tCtrl+F6|前のｳｨﾝﾄﾞｳ(&P)\tCtrl+Shift+F6|-|&1 Pakrun1|&2 Pakrun2"));
    const QList<QAction*> items = pMenu->actions();
    // Items 6 and 7 are the two window entries after the second separator. Only the active Pakrun2
    // is checked.
    QVERIFY(!items[6]->isChecked());
    QVERIFY(items[7]->isChecked());

    items[6]->trigger();
    QCOMPARE(m_pFrame->MDIGetActive(), pFirst);
}

void CMainFrameTest::tileHorizontally()
{
    CChildFrame* pFirst = NewDocument();
    CChildFrame* pSecond = NewDocument();
    QVERIFY(pFirst && pSecond);
    Trigger(ID_WINDOW_TILE_HORZ);
    const int nWidth = m_pFrame->GetMdiArea()->viewport()->width();
    QCOMPARE(pFirst->width(), nWidth);
    QCOMPARE(pSecond->width(), nWidth);
    // Horizontal tiling stacks the windows at full width, the first at the top and the second
    // directly below it.
    QCOMPARE(pFirst->y(), 0);
    QCOMPARE(pSecond->y(), pFirst->height());

    Trigger(ID_WINDOW_CASCADE);
    QVERIFY(pSecond->y() != pFirst->y());
}

namespace {

/// True when the editor of pWindow shows at least 60 columns and 15 lines.
bool ShowsReadablePage(const CChildFrame* pWindow)
{
    const QFontMetrics metrics(pWindow->GetActiveView()->font());
    const QSize sizeText = pWindow->GetActiveView()->viewport()->size();
    // The editor must fit 60 average character widths and 15 line spacings. The geometry is logged
    // on failure to help find the cause.
    const bool bReadable = sizeText.width() >= 60 * metrics.averageCharWidth() && sizeText.height() >= 15 * metrics.lineSpacing();
    if (!bReadable)
        qWarning() << pWindow->windowTitle() << pWindow->geometry() << "shows" << sizeText;
    return bReadable;
}

/// True when pWindow covers at least 60 % of the width and height of the MDI area.
bool CoversMostOfArea(const CChildFrame* pWindow, const QMdiArea* pArea)
{
    const QSize sizeArea = pArea->viewport()->size();
    // Integer arithmetic compares ten times the size with six times the area. For example, an area
    // 1000 wide needs a window at least 600 wide.
    const bool bCovers = pWindow->width() * 10 >= sizeArea.width() * 6 && pWindow->height() * 10 >= sizeArea.height() * 6;
    if (!bCovers)
        qWarning() << pWindow->windowTitle() << pWindow->geometry() << "in an area of" << sizeArea;
    return bCovers;
}

} // namespace

void CMainFrameTest::openedWindowIsReadable_data()
{
    QTest::addColumn<bool>("fromCommandLine");
    QTest::newRow("named on the command line") << true;
    QTest::newRow("File>Open") << false;
}

void CMainFrameTest::openedWindowIsReadable()
{
    QFETCH(bool, fromCommandLine);
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("script.txt"));
    QVERIFY(WriteBytes(strPath, "#Pakrun\r\n>START\r\n>END\r\n"));
    // The shell is restarted with the path as a start argument, so the file opens while the main
    // window has only just been shown.
    if (fromCommandLine) {
        // As the program starts: the main window is only just shown when the file opens.
        StopShell();
        m_pApp->SetAppDirectory(m_appDir.path());
        QVERIFY(m_pApp->InitInstance({strPath}));
        m_pFrame = m_pApp->GetMainWnd();
    } else {
        CFileDialog::SetNextFileName(strPath);
        Trigger(ID_FILE_OPEN);
    }
    // Waiting for the main window to become active matters, since a file opened at start must
    // still get a readable window once the frame settles.
    QVERIFY(WaitFor([this] { return m_pFrame->MDIGetActive() && m_pFrame->isActiveWindow(); }));
    QVERIFY(WaitForIdle());
    CChildFrame* pChild = m_pFrame->MDIGetActive();
    QCOMPARE(pChild->GetDocument()->GetPathName(), QFileInfo(strPath).absoluteFilePath());
    QVERIFY(CoversMostOfArea(pChild, m_pFrame->GetMdiArea()));
    QVERIFY(ShowsReadablePage(pChild));
}

void CMainFrameTest::cascadeKeepsWindowsReadable()
{
    QList<CChildFrame*> windows;
    for (int i = 0; i < 6; ++i)
        windows.append(NewDocument());
    // Maximized, and in a main window too small for three quarters of its area to be readable.
    for (bool bSmall : {false, true}) {
        if (bSmall) {
            m_pFrame->showNormal();
            QVERIFY(WaitFor([this] { return !m_pFrame->isMaximized(); }));
            // At 480 by 360, three quarters of the area's width holds fewer than 60 characters.
            // Cascade must then keep each window readable rather than shrink it to fit.
            m_pFrame->resize(480, 360);
            const QFontMetrics metrics(windows[0]->GetActiveView()->font());
            QVERIFY(WaitFor([this, &metrics] {
                return m_pFrame->GetMdiArea()->viewport()->width() * 3 / 4 < 60 * metrics.averageCharWidth();
            }));
        }
        // Tiling first makes Cascade start from windows that are not already cascaded.
        Trigger(ID_WINDOW_TILE_HORZ);
        Trigger(ID_WINDOW_CASCADE);
        QVERIFY(WaitForIdle());
        const QSize sizeArea = m_pFrame->GetMdiArea()->viewport()->size();
        QSet<int> tops;
        for (CChildFrame* pWindow : std::as_const(windows)) {
            QVERIFY(ShowsReadablePage(pWindow));
            // Each title bar stays in sight below the one before.
            tops.insert(pWindow->y());
            QVERIFY(pWindow->y() < sizeArea.height() && pWindow->x() < sizeArea.width());
        }
        // As many distinct top edges as windows means no title bar hides behind another.
        QCOMPARE(tops.size(), windows.size());
    }
}

void CMainFrameTest::aboutBox()
{
    QString strTitle;
    QStringList texts;
    bool bIcon = false;
    AnswerNextModal([&](QWidget* pModal) {
        strTitle = pModal->windowTitle();
        for (QLabel* pLabel : pModal->findChildren<QLabel*>()) {
            // A label with a pixmap counts as the icon, and every other label as text.
            if (pLabel->pixmap().isNull())
                texts.append(pLabel->text());
            else
                bIcon = true;
        }
        auto* pButtons = pModal->findChild<QDialogButtonBox*>();
        QPushButton* pOk = pButtons ? pButtons->button(QDialogButtonBox::Ok) : nullptr;
        // OK is clicked only when its text is "OK". If it is not, the box stays open and the later
        // checks fail.
        if (pOk && pOk->text() == QLatin1String("OK"))
            QTest::mouseClick(pOk, Qt::LeftButton);
    });
    Trigger(ID_APP_ABOUT);
    QVERIFY(AllAnswered());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(strTitle, QStringLiteral("バージョン情報"));
    QVERIFY(texts.contains(QStringLiteral("Pakrun  Ver 1.0.0")));
    // Version, licence, rights notice and the README's place; no web address.
    QCOMPARE(texts.size(), 4);
    QVERIFY(bIcon);
}

void CMainFrameTest::portSetting()
{
    // OK keeps the number chosen; Cancel keeps the number before.
    const std::tuple<int, bool, int> steps[] = {{5, true, 5}, {9, false, 5}, {16, true, 16}};
    for (const auto& [nChoose, bOk, nExpected] : steps) {
        int nShown = 0;
        AnswerNextModal([&, nChoose = nChoose, bOk = bOk](QWidget* pModal) {
            auto* pDlg = qobject_cast<CPortDlg*>(pModal);
            // Any other modal is closed, so an unexpected box cannot block Trigger.
            if (!pDlg) {
                pModal->close();
                return;
            }
            nShown = pDlg->GetSpin()->GetPos();
            pDlg->GetSpin()->SetPos(nChoose);
            if (bOk)
                pDlg->accept();
            else
                pDlg->reject();
        });
        const int nBefore = m_pFrame->m_nCommPort;
        Trigger(ID_PORT_SETTING);
        QVERIFY(AllAnswered());
        // The dialog must open showing the current port.
        QCOMPARE(nShown, nBefore);
        QCOMPARE(m_pFrame->m_nCommPort, nExpected);
    }
}

void CMainFrameTest::portNumberSurvivesRestart()
{
    AnswerNextModal([](QWidget* pModal) {
        if (auto* pDlg = qobject_cast<CPortDlg*>(pModal)) {
            pDlg->GetSpin()->SetPos(7);
            pDlg->accept();
        } else {
            pModal->close();
        }
    });
    Trigger(ID_PORT_SETTING);
    QVERIFY(AllAnswered());
    QCOMPARE(m_pFrame->m_nCommPort, 7);

    // The application's main frame goes and comes back, as at the next start of the program.
    m_pApp->ExitInstance();
    m_pFrame = StartShell(m_appDir.path());
    QVERIFY(m_pFrame);
    QCOMPARE(m_pFrame->m_nCommPort, 7);
    QCOMPARE(m_pFrame->GetPortPane()->text(), PortPaneText(7));
    int nShown = 0;
    AnswerNextModal([&](QWidget* pModal) {
        if (auto* pDlg = qobject_cast<CPortDlg*>(pModal))
            nShown = pDlg->GetSpin()->GetPos();
        pModal->close();
    });
    Trigger(ID_PORT_SETTING);
    QVERIFY(AllAnswered());
    QCOMPARE(nShown, 7);

    // A kept value that is no port number of the dialog starts with port 1.
    for (const QVariant& value : {QVariant(17), QVariant(0), QVariant(QStringLiteral("COM3"))}) {
        m_pApp->ExitInstance();
        OpenAppSettings().setValue(QString::fromLatin1(kCommPortKey), value);
        m_pFrame = StartShell(m_appDir.path());
        QVERIFY(m_pFrame);
        QCOMPARE(m_pFrame->m_nCommPort, 1);
    }
}

void CMainFrameTest::screenshotWithTwoChildren()
{
    // The real template beside the sources, and a result log as a run leaves it.
    m_pApp->SetAppDirectory(QStringLiteral(PAKRUN_SOURCE_DIR "/src/res"));
    QVERIFY(NewDocument());
    std::string strLog;
    // CResultLog writes into strLog, so the log text is built without a port or a run.
    CResultLog log(strLog);
    const unsigned char packet[] = {0x02, 0x41, 0x42, 0x43, 0x03, 0x43};
    const unsigned char ack[] = {0x06};
    log.LogStart("Pakrun1", "9600,n,8,1", "2024/05/01 10:15:30");
    log.LogSend(0, packet, sizeof packet);
    log.LogReceivePacket(1);
    log.LogReceiveResult(ack, sizeof ack, EReceiveStatus::Ok);
    log.LogWait(100);
    log.LogDrainResult(0, nullptr, 0);
    log.LogEnd("2024/05/01 10:15:31");
    // Handing the text over opens it as a second child, whose title starts with "Pakrun ".
    m_pApp->GetDocTemplate()->HandOverText(QByteArray::fromStdString(strLog));
    QVERIFY(WaitForIdle());
    QCOMPARE(m_pFrame->GetChildFrames().size(), 2);
    QVERIFY(m_pFrame->MDIGetActive()->windowTitle().startsWith(QStringLiteral("Pakrun ")));
    Trigger(ID_WINDOW_TILE_HORZ);
    WaitForIdle();

    const QString strPath = SaveScreenshot(m_pFrame, QStringLiteral("pakrun-main-window"));
    QVERIFY(!strPath.isEmpty());
    // A screenshot that is empty or was not written at all fails the slot.
    QVERIFY(QFileInfo(strPath).size() > 0);
}

int RunMainFrameTests(int argc, char** argv)
{
    // QTest::qExec returns 0 when every slot passes and a nonzero value otherwise, which becomes
    // this function's result.
    CMainFrameTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace pakrun::test

#include "MainFrameTest.moc"
