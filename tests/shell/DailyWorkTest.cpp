// A working day's keys and windows on the real main window: Redo, the platform's MDI keys
// (Ctrl+F4, Ctrl+F6), Replace All's count, the modified mark in the child titles, Cascade and
// Tile with many windows, the About box, Qt's own texts in the program's language, a file
// named that does not exist, and the settings kept under the program's own name.

#include "GuiTestSupport.h"
#include "Screenshot.h"
#include "ShellTests.h"

#include "app/AboutDlg.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/PakrunApp.h"
#include "dlg/FindReplaceDlg.h"
#include "doc/PakrunDoc.h"
#include "doc/PakrunView.h"
#include "shell/CommandIds.h"
#include "PakrunConfig.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QMdiArea>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QTextCursor>
#include <QTest>

namespace pakrun::test {

// Each private slot is one Qt Test case run by QTest::qExec in declaration order; init and cleanup
// run around every case, so each case starts on a freshly restarted main frame and ends with the
// shell stopped.
class CDailyWorkTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void RedoTakesBackAnUndo_data();
    void RedoTakesBackAnUndo();
    void MdiKeysCloseAndSwitch();
    void ReplaceAllTellsTheCount();
    void ChildTitleShowsTheModifiedMark();
    void CascadeShowsEveryTitle_data();
    void CascadeShowsEveryTitle();
    void TileKeepsEveryWindowReadable_data();
    void TileKeepsEveryWindowReadable();
    void AboutBoxTellsVersionLicenceAndReadme();
    void QtOwnTextsFollowTheLanguage();
    void MissingFileIsToldInTheProgramsWords();
    void SettingsLiveUnderTheProgramsName();

private:
    // Set anew by init before each case and read by the case bodies.
    CMainFrame* m_pFrame = nullptr;
};

void CDailyWorkTest::init()
{
    m_pFrame = RestartMainFrame(QByteArray("#Pakrun\r\n"));
    // A failed check in init means the case body is not run, so the bodies use m_pFrame without a
    // null test.
    QVERIFY(m_pFrame);
}

void CDailyWorkTest::cleanup()
{
    StopShell();
}

void CDailyWorkTest::RedoTakesBackAnUndo_data()
{
    // Both redo keys run the same body, one row each.
    QTest::addColumn<QKeySequence>("redo");
    QTest::newRow("Ctrl+Y") << QKeySequence(QStringLiteral("Ctrl+Y"));
    QTest::newRow("Ctrl+Shift+Z") << QKeySequence(QStringLiteral("Ctrl+Shift+Z"));
}

// The two typed characters come back and go away as one step: a single Ctrl+Z turns "abcde" into
// "abc", and a single redo restores "abcde". Redo is enabled only between the undo and the redo.
void CDailyWorkTest::RedoTakesBackAnUndo()
{
    QFETCH(QKeySequence, redo);
    CPakrunView* pView = NewWindowWithText(QStringLiteral("abc"));
    pView->moveCursor(QTextCursor::End);
    QTest::keyClicks(pView, QStringLiteral("de"));
    QVERIFY(!IsCommandEnabled(ID_EDIT_REDO));
    QTest::keySequence(pView, QKeySequence(QStringLiteral("Ctrl+Z")));
    QCOMPARE(ViewText(pView), QStringLiteral("abc"));
    QVERIFY(IsCommandEnabled(ID_EDIT_REDO));
    QTest::keySequence(pView, redo);
    QCOMPARE(ViewText(pView), QStringLiteral("abcde"));
    QVERIFY(!IsCommandEnabled(ID_EDIT_REDO));
}

void CDailyWorkTest::MdiKeysCloseAndSwitch()
{
    if (QGuiApplication::platformName() == QLatin1String("minimal"))
        QSKIP("the minimal platform makes a window active only as it is made, never again after a box");
    NewWindowWithText(QStringLiteral("one"));
    NewWindowWithText(QStringLiteral("two"));
    CPakrunView* pThird = NewWindowWithText(QStringLiteral("three"));
    QCOMPARE(ChildFrames().size(), 3);
    // With three windows, Ctrl+F6 must move away from the third and Ctrl+Shift+F6 must bring it
    // back, so each key undoes the other.
    QTest::keySequence(pThird, QKeySequence(QStringLiteral("Ctrl+F6")));
    QVERIFY(WaitForIdle());
    CPakrunView* pNext = ActiveView();
    QVERIFY(pNext != pThird);
    QTest::keySequence(pNext, QKeySequence(QStringLiteral("Ctrl+Shift+F6")));
    QVERIFY(WaitForIdle());
    QCOMPARE(ActiveView(), pThird);
    // Ctrl+F4 closes the active window as File>Close does: a modified one asks first.
    QTest::keyClicks(pThird, QStringLiteral("!"));
    // The answer is set before the key because the box comes up while Ctrl+F4 is handled; Cancel
    // must leave all three windows open, as checked below.
    AnswerNextBox(QStringLiteral("キャンセル"));
    QTest::keySequence(pThird, QKeySequence(QStringLiteral("Ctrl+F4")));
    QVERIFY(WaitFor([] { return AllAnswered(); }));
    QCOMPARE(TakeSeenBoxes().size(), 1);
    QCOMPARE(ChildFrames().size(), 3);
    // Keys reach the frame's commands once it is the active window again after the box.
    QVERIFY(WaitFor([] { return !QApplication::activeModalWidget(); }));
    m_pFrame->activateWindow();
    QVERIFY(WaitForActiveWindow(m_pFrame));
    // "No" discards the typed "!" and lets the window close, so the count drops from 3 to 2.
    AnswerNextBox(QStringLiteral("いいえ"));
    QTest::keySequence(pThird, QKeySequence(QStringLiteral("Ctrl+F4")));
    // The failure message tells a box never seen apart from a box answered whose window stayed.
    QVERIFY2(WaitFor([] { return ChildFrames().size() == 2; }, 5000),
             qPrintable(QStringLiteral("%1 boxes, %2 answered").arg(TakeSeenBoxes().size()).arg(AllAnswered())));
}

void CDailyWorkTest::ReplaceAllTellsTheCount()
{
    // Two lines hold ">SEND" and one holds ">send"; the expected text turns all three into ">S",
    // so the match ignores case, and ">RECEIVE" stays because it does not contain ">SEND".
    CPakrunView* pView = NewWindowWithText(QStringLiteral(">SEND[0]\n>SEND[1]\n>send[2]\n>RECEIVE"));
    Trigger(ID_EDIT_REPLACE);
    auto* pDlg = pView->findChild<CFindReplaceDlg*>();
    QVERIFY(pDlg);
    FindOptions options;
    options.strFind = QStringLiteral(">SEND");
    options.strReplace = QStringLiteral(">S");
    pDlg->SetOptions(options);
    QPushButton* pReplaceAll = FindButton(pDlg, QStringLiteral("すべて置換(&A)"));
    QVERIFY(pReplaceAll);
    pReplaceAll->click();
    QCOMPARE(ViewText(pView), QStringLiteral(">S[0]\n>S[1]\n>S[2]\n>RECEIVE"));
    QCOMPARE(pDlg->GetResultText(), QStringLiteral("3 か所を置換しました。"));
    // The first click left no ">SEND" in any case, so the second one finds nothing and says so.
    pReplaceAll->click();
    QCOMPARE(pDlg->GetResultText(), QStringLiteral("「>SEND」が見つかりません。"));
    pDlg->close();
}

void CDailyWorkTest::ChildTitleShowsTheModifiedMark()
{
    CPakrunView* pView = NewWindowWithText(QStringLiteral("#Pakrun"));
    CChildFrame* pChild = ActiveChildFrame();
    // The first untitled window of a fresh frame is numbered 1.
    QCOMPARE(pChild->windowTitle(), QStringLiteral("Pakrun1"));
    QTest::keyClicks(pView, QStringLiteral("x"));
    QCOMPARE(pChild->windowTitle(), QStringLiteral("Pakrun1 *"));
    // Undoing back to the unchanged text takes the " *" away again, so the mark follows the
    // modified state and not just whether anything was typed.
    QTest::keySequence(pView, QKeySequence(QStringLiteral("Ctrl+Z")));
    QCOMPARE(pChild->windowTitle(), QStringLiteral("Pakrun1"));
}

namespace {

/// True when the left of pWindow's title bar is inside the area and no window covers it.
bool TitleInView(QMdiArea* pArea, QMdiSubWindow* pWindow)
{
    // The point sits 12 pixels in from the left edge and half a title bar down: a window at (40,
    // 60) with a 20-pixel title bar is probed at (52, 70). Sub-window geometry is in viewport
    // coordinates, which is why the viewport rectangle is the one tested.
    const QPoint pt = pWindow->geometry().topLeft() + QPoint(12, pWindow->style()->pixelMetric(QStyle::PM_TitleBarHeight) / 2);
    if (!pArea->viewport()->rect().contains(pt))
        return false;
    // childAt returns the deepest widget under the point; climbing its parents to the first
    // sub-window finds the window on top there, and a different one means this title is covered.
    for (QWidget* p = pArea->viewport()->childAt(pt); p; p = p->parentWidget()) {
        if (auto* pFound = qobject_cast<QMdiSubWindow*>(p))
            return pFound == pWindow;
    }
    // No sub-window under the point counts as not shown.
    return false;
}

} // namespace

void CDailyWorkTest::CascadeShowsEveryTitle_data()
{
    QTest::addColumn<int>("nWindows");
    QTest::newRow("3") << 3;
    QTest::newRow("12") << 12;
    QTest::newRow("40") << 40;
}

void CDailyWorkTest::CascadeShowsEveryTitle()
{
    QFETCH(int, nWindows);
    for (int i = 0; i < nWindows; ++i)
        NewWindowWithText(QStringLiteral("window %1").arg(i));
    // Cascade must keep the same child active, so it is noted before the command.
    CChildFrame* pActive = ActiveChildFrame();
    Trigger(ID_WINDOW_CASCADE);
    QVERIFY(WaitForIdle());
    QMdiArea* pArea = m_pFrame->GetMdiArea();
    for (CChildFrame* pChild : ChildFrames())
        QVERIFY2(TitleInView(pArea, pChild), qPrintable(pChild->windowTitle()));
    QCOMPARE(ActiveChildFrame(), pActive);
    // Only the largest row leaves a screenshot.
    if (nWindows == 40)
        SaveScreenshot(m_pFrame, QStringLiteral("shell-cascade-40"));
}

void CDailyWorkTest::TileKeepsEveryWindowReadable_data()
{
    QTest::addColumn<int>("nWindows");
    QTest::newRow("2") << 2;
    QTest::newRow("9") << 9;
    QTest::newRow("30") << 30;
}

void CDailyWorkTest::TileKeepsEveryWindowReadable()
{
    QFETCH(int, nWindows);
    for (int i = 0; i < nWindows; ++i)
        NewWindowWithText(QStringLiteral("window %1").arg(i));
    Trigger(ID_WINDOW_TILE_HORZ);
    QVERIFY(WaitForIdle());
    const QRect rectArea = m_pFrame->GetMdiArea()->viewport()->rect();
    const QList<CChildFrame*> children = ChildFrames();
    for (CChildFrame* pChild : children) {
        // Every window shows some lines of its text, and no window covers another.
        const CPakrunView* pView = pChild->GetActiveView();
        // At least three lines of text must fit in each window's view.
        QVERIFY2(pView->viewport()->height() >= 3 * pView->fontMetrics().lineSpacing(), qPrintable(pChild->windowTitle()));
        QVERIFY(rectArea.contains(pChild->geometry()));
        // Every pair is checked both ways: 30 windows make 900 comparisons.
        for (CChildFrame* pOther : children)
            QVERIFY(pOther == pChild || !pOther->geometry().intersects(pChild->geometry()));
    }
    if (nWindows == 30)
        SaveScreenshot(m_pFrame, QStringLiteral("shell-tile-30"));
}

void CDailyWorkTest::AboutBoxTellsVersionLicenceAndReadme()
{
    bool bSeen = false;
    // The handler is registered before Trigger because the About box is modal; bSeen proves it ran
    // at all, since checks inside it cannot stop the case on their own.
    AnswerNextDialog([&](QWidget* pModal) {
        auto* pDlg = qobject_cast<CAboutDlg*>(pModal);
        QVERIFY(pDlg);
        bSeen = true;
        QStringList texts;
        for (const QLabel* pLabel : pDlg->findChildren<QLabel*>())
            texts << pLabel->text();
        const QString strAll = texts.join(u'\n');
        // The name and "Ver" are separated by two spaces.
        QVERIFY(strAll.contains(QStringLiteral("Pakrun  Ver %1").arg(QLatin1String(kPakrunVersion))));
        QVERIFY2(!strAll.contains(QStringLiteral("http")) && !strAll.contains(QStringLiteral("example")), qPrintable(strAll));
        QVERIFY(pDlg->findChild<QLabel*>(QStringLiteral("licence")));
        // The readme path is worked out from the application's folder, must exist, and must appear
        // in the "readme" label with native separators.
        const QString strReadme = CAboutDlg::FindReadme(CPakrunApp::GetApp()->GetAppDirectory());
        QVERIFY2(QFileInfo::exists(strReadme), qPrintable(strReadme));
        QVERIFY(pDlg->findChild<QLabel*>(QStringLiteral("readme"))->text().contains(QDir::toNativeSeparators(strReadme)));
        SaveScreenshot(pDlg, QStringLiteral("shell-about-ja"));
        // Accepting closes the box so that Trigger can return.
        pDlg->accept();
    });
    Trigger(ID_APP_ABOUT);
    QVERIFY(bSeen);
}

void CDailyWorkTest::QtOwnTextsFollowTheLanguage()
{
    // Qt's own buttons and file dialog speak Japanese in the Japanese program.
#ifdef Q_OS_WIN
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm")))
        QSKIP("this Qt for Windows holds no translations of its own; the installer lays out Qt's Japanese ones beside the program");
#endif
    // Qt's own translation is checked by its context and source text, apart from any dialog.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
    QFileDialog dialog(m_pFrame, QString(), QDir::tempPath());
    // Qt's widget dialog is forced so its labels and buttons are child widgets that findChildren
    // can see.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    // The dialog must be exposed before its texts are read and its screenshot taken.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QStringList texts;
    for (const QLabel* pLabel : dialog.findChildren<QLabel*>())
        texts << pLabel->text();
    for (const QPushButton* pButton : dialog.findChildren<QPushButton*>())
        texts << pButton->text();
    QVERIFY2(texts.contains(QStringLiteral("キャンセル")), qPrintable(texts.join(u'|')));
    QVERIFY2(HasJapanese(texts.join(QString())), qPrintable(texts.join(u'|')));
    SaveScreenshot(&dialog, QStringLiteral("shell-file-dialog-ja"));
    dialog.close();
}

void CDailyWorkTest::MissingFileIsToldInTheProgramsWords()
{
    AnswerNextBox();
    // The folder does not exist, so the open fails with the system's "no such file" error.
    const QString strPath = QDir::temp().filePath(QStringLiteral("pakrun-no-such-dir/none.txt"));
    QVERIFY(!CPakrunApp::GetApp()->OpenDocumentFile(&strPath));
    const QList<SeenBox> boxes = TakeSeenBoxes();
    QCOMPARE(boxes.size(), 1);
    // The box must carry the program's Japanese wording and not the system's English text.
    QVERIFY2(boxes[0].strText.contains(QStringLiteral("ファイルまたはフォルダがありません")), qPrintable(boxes[0].strText));
    QVERIFY2(!boxes[0].strText.contains(QStringLiteral("No such")), qPrintable(boxes[0].strText));
}

void CDailyWorkTest::SettingsLiveUnderTheProgramsName()
{
    CPakrunApp* pApp = CPakrunApp::GetApp();
    // The option is toggled twice, here and at the end, so the following cases see the value it
    // had before.
    const bool bKeep = pApp->IsKeepingLogs();
    Trigger(ID_LOG_KEEP);
    const QSettings settings(QStringLiteral("Pakrun"), QStringLiteral("Pakrun"));
    QCOMPARE(settings.value(QStringLiteral("Settings/KeepLogs")).toBool(), !bKeep);
    // The key must be stored under the program's own name and never under the old generated
    // organisation name.
    const QSettings old(QStringLiteral("Local AppWizard-Generated Applications"), QStringLiteral("Pakrun"));
    QVERIFY(!old.contains(QStringLiteral("Settings/KeepLogs")));
    Trigger(ID_LOG_KEEP);
}

// Returns QTest::qExec's result, which is zero when every case passed.
int RunDailyWorkTests(int argc, char** argv)
{
    CDailyWorkTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace pakrun::test

#include "DailyWorkTest.moc"
