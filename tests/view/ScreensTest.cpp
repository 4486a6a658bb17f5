// The screens a user sees in one language (PAKRUN_LANG, Japanese by default), rendered to
// PNG in $PAKRUN_SCREENSHOT_DIR for a person to look at: the main window with a script and
// its log, the port dialog, the communicating dialog during a receive, the box of a port
// that fails to open, and the traffic pane during an ACK exchange and during a flood. In English no text of these screens is Japanese; in Japanese
// they show the specified texts.

#include "GuiTestMain.h"
#include "GuiTestSupport.h"
#include "PortOneDevice.h"
#include "PtyDevice.h"
#include "Screenshot.h"

#include "app/MainFrame.h"
#include "app/TrafficPane.h"
#include "dlg/CommDlg.h"
#include "dlg/PortDlg.h"
#include "dlg/RecentRunsDlg.h"
#include "app/ChildFrame.h"
#include "doc/PakrunView.h"
#include "serial/PortMap.h"
#include "shell/CommandIds.h"
#include "shell/RunLock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QStatusBar>
#include <QTest>

namespace pakrun::test {

namespace {

// The script every run-based test uses: it sets 9600,n,8,1, defines block 0 (STX, "ABC", ETX and a
// BCC over positions 1 to 4) and block 1 (ACK), sends block 0, receives block 1, then waits 10.
// The tests that run it either set the device to answer block 0's bytes with the ACK byte before
// starting, or write that byte themselves.
const QString kScript = QStringLiteral(
    "#Pakrun  ACK test\n"
    "# send STX \"ABC\" ETX BCC, then wait for ACK\n"
    "$Setting \"9600,n,8,1\"\n"
    "$[0] 02H,\"ABC\",03H,BCC(1:4)   # STX ABC ETX BCC\n"
    "$[1] 06H                      # ACK\n"
    ">START\n"
    ">SEND[0]\n"
    ">RECEIVE[1]\n"
    ">WAIT 10\n"
    ">END\n");

// True only when PAKRUN_LANG, trimmed and lower-cased, equals "en". For example, " EN " counts as
// English, while "en-US" or an unset variable means Japanese. main makes the same test, so the
// language checked matches the language the tests run in.
bool IsEnglish()
{
    return qEnvironmentVariable("PAKRUN_LANG").trimmed().toLower() == u"en";
}

/// The texts pWidget shows: its title and those of its visible labels, buttons and boxes.
QStringList ShownTexts(const QWidget* pWidget)
{
    // The title comes first. Empty entries are dropped at the end, so a label with no text or a
    // button without a tooltip adds nothing.
    QStringList texts{pWidget->windowTitle()};
    for (const QLabel* pLabel : pWidget->findChildren<QLabel*>())
        if (pLabel->isVisible())
            texts << pLabel->text();
    // A button gives both its text and its tooltip, so tooltips are language-checked too.
    for (const QAbstractButton* pButton : pWidget->findChildren<QAbstractButton*>())
        if (pButton->isVisible())
            texts << pButton->text() << pButton->toolTip();
    for (const QGroupBox* pBox : pWidget->findChildren<QGroupBox*>())
        if (pBox->isVisible())
            texts << pBox->title();
    // QString compares null and empty as equal, so this removes both kinds of blank entry.
    texts.removeAll(QString());
    return texts;
}

/// In English, fails on a text with Japanese in it; in Japanese, on a specified text that
/// is missing.
void CheckLanguage(const QStringList& texts, const QStringList& japanese)
{
    // In English every text is checked. In Japanese only the presence of each specified text is
    // checked, and the other texts are not looked at. A failing QVERIFY2 returns from this helper
    // only; the test is already marked failed.
    if (IsEnglish()) {
        for (const QString& str : texts)
            QVERIFY2(!HasJapanese(str), qPrintable(str));
        return;
    }
    // The match is on the whole string, so a specified text must include its mnemonic, as "実行(&R)"
    // does.
    for (const QString& str : japanese)
        QVERIFY2(texts.contains(str), qPrintable(str + QStringLiteral(" not in: ") + texts.join(u'|')));
}

/// Fails unless the status bar's position pane is wide enough for the whole of its text.
void CheckPositionPaneFits()
{
    const QLabel* pPane = CMainFrame::GetMainFrame()->GetPositionPane();
    // A non-empty text is required, so an empty pane cannot pass the width check trivially.
    QVERIFY(!pPane->text().isEmpty());
    // The width the text needs in the pane's own font is compared with the contents rectangle,
    // which excludes the frame and margins.
    const int nNeeded = pPane->fontMetrics().horizontalAdvance(pPane->text());
    QVERIFY2(pPane->contentsRect().width() >= nNeeded,
             qPrintable(QStringLiteral("\"%1\" needs %2 px, has %3").arg(pPane->text()).arg(nNeeded).arg(pPane->contentsRect().width())));
}

QString ShotName(const QString& strScreen)
{
    // Both languages write to the same folder, so the suffix keeps their files apart, for example
    // "port-dialog-ja" and "port-dialog-en".
    return strScreen + (IsEnglish() ? QStringLiteral("-en") : QStringLiteral("-ja"));
}

} // namespace

class CScreensTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void mainWindowWithScriptAndLog();
    void portDialog();
    void commDialogDuringAReceive();
    void portFailureBox();
    void portDialogFocusInTabOrder();
    void scriptErrorBoxNamesTheLine();
    void trafficPaneDuringARun();
    void positionPaneShowsItsWholeText();
    void recentRunsAndTitledLogWindow();

private:
    // Plugged in init and unplugged in cleanup, so each test starts with the device mapped. Tests
    // reach it through operator-> to script its answers or write to it.
    CPortOneDevice m_device;
};

void CScreensTest::init()
{
    // The device is mapped first, so that the status bar names it from the start.
    m_device.Plug();
    // Each test gets a fresh main frame. The fixed size gives screenshots the same dimensions from
    // run to run.
    CMainFrame* pFrame = RestartMainFrame(QByteArray("#Pakrun\r\n"));
    QVERIFY(pFrame);
    pFrame->resize(1280, 720);
}

void CScreensTest::cleanup()
{
    m_device.Unplug();
}

void CScreensTest::mainWindowWithScriptAndLog()
{
    CMainFrame* pFrame = CMainFrame::GetMainFrame();
    NewWindowWithText(kScript);
    // The answer is set before the run starts, so the reply is ready when block 0 arrives.
    m_device->Answer(std::string("\x02" "ABC\x03"), std::string("\x06"));
    Trigger(ID_COMM_START);
    // Two child frames means the script window plus the log window the run opens. The wait also
    // lasts until the run lock is released.
    QVERIFY(WaitFor([] { return ChildFrames().size() == 2 && !CRunLock::IsRunning(); }));
    // Tiling puts both windows in the picture. WaitForIdle lets layout and painting settle before
    // the capture.
    pFrame->GetMdiArea()->tileSubWindows();
    QVERIFY(WaitForIdle());
    QVERIFY(!SaveScreenshot(pFrame, ShotName(QStringLiteral("main-window"))).isEmpty());

    QStringList texts = AllMenuTexts();
    // The language menu entry is bilingual on purpose, so it would contain Japanese even in
    // English and is left out of the check.
    texts.removeIf([](const QString& str) { return str.startsWith(QStringLiteral("言語 / Language")); });
    texts += ShownTexts(pFrame->statusBar());
    for (const QMdiSubWindow* pWindow : pFrame->GetMdiArea()->subWindowList())
        texts << pWindow->windowTitle();
    // In Japanese only these three menu texts are required, with their half-width katakana and
    // mnemonics exactly as written.
    CheckLanguage(texts, {QStringLiteral("実行(&R)"), QStringLiteral("通信ｽﾀｰﾄ (&S)"), QStringLiteral("ﾎﾟｰﾄ番号の設定 (&P)...")});
}

void CScreensTest::portDialog()
{
    bool bSeen = false;
    // The handler is set before Trigger because the modal dialog opens from within it. bSeen shows
    // that the handler ran at all.
    AnswerNextDialog([&](QWidget* pModal) {
        auto* pDlg = qobject_cast<CPortDlg*>(pModal);
        QVERIFY(pDlg);
        bSeen = true;
        QVERIFY(!SavePicture(FrameWithDialog(CMainFrame::GetMainFrame(), pDlg), ShotName(QStringLiteral("port-dialog-over-frame"))).isEmpty());
        QVERIFY(!SaveScreenshot(pDlg, ShotName(QStringLiteral("port-dialog"))).isEmpty());
        CheckLanguage(ShownTexts(pDlg), {QStringLiteral("Pakrun"), QStringLiteral("通信ポート番号の設定"), QStringLiteral("OK"),
                                         QStringLiteral("キャンセル")});
        pDlg->reject();
    });
    Trigger(ID_PORT_SETTING);
    QVERIFY(bSeen);
}

void CScreensTest::commDialogDuringAReceive()
{
    CPakrunView* pScript = NewWindowWithText(kScript);
    bool bSeen = false;
    bool bDetails = false;
    // The condition holds once the dialog shows the receive line. This test sets no answer on the
    // device, so the run is still receiving when the pictures are taken, until the write below
    // supplies the ACK byte.
    DoWhen(pScript, [pScript] { return pScript->GetCommDlg() && pScript->GetCommDlg()->GetProgressText().contains(QStringLiteral(">RECEIVE[1]")); },
           [&] {
               CCommDlg* pDlg = pScript->GetCommDlg();
               bSeen = true;
               // The details of the run are shown open, with the log up to the receive.
               pDlg->GetDetailsButton()->click();
               // The result is stored rather than verified here: a failing QVERIFY would leave the
               // lambda before the ACK write, and the run could not finish. It is checked after
               // the run instead.
               bDetails = WaitFor([pDlg] { return pDlg->GetDetailsText().endsWith(QStringLiteral(">RECEIVE[1]")); });
               SaveScreenshot(pDlg, ShotName(QStringLiteral("comm-dialog")));
               SavePicture(FrameWithDialog(CMainFrame::GetMainFrame(), pDlg), ShotName(QStringLiteral("comm-dialog-over-frame")));
               CheckLanguage(ShownTexts(pDlg), {QStringLiteral("通信中 …"), QStringLiteral("Pakrun"), QStringLiteral("キャンセル")});
               m_device->Write(std::string("\x06"));
           });
    Trigger(ID_COMM_START);
    QVERIFY(WaitFor([] { return ChildFrames().size() == 2 && !CRunLock::IsRunning(); }));
    QVERIFY(bSeen);
    QVERIFY(bDetails);
}

void CScreensTest::portFailureBox()
{
    // Port 1 is mapped to a path with no device, so opening it fails. The box must name that path
    // and the language's cause text.
    CPortMap().SetDevice(1, "/dev/ttyPAKRUN-none");
    NewWindowWithText(kScript);
    AnswerNextBox(QString(), [] {
        QWidget* pBox = QApplication::activeModalWidget();
        QVERIFY(pBox);
        SaveScreenshot(pBox, ShotName(QStringLiteral("port-failure-box")));
        SavePicture(FrameWithDialog(CMainFrame::GetMainFrame(), pBox), ShotName(QStringLiteral("port-failure-box-over-frame")));
    });
    Trigger(ID_COMM_START);
    // The run is left to end first, and AllAnswered then confirms that the box handler ran.
    QVERIFY(WaitForRunEnd());
    QVERIFY(AllAnswered());
    const QList<SeenBox> boxes = TakeSeenBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].strText.contains(QStringLiteral("/dev/ttyPAKRUN-none")), qPrintable(boxes[0].strText));
    const QString strCause = IsEnglish() ? QStringLiteral("the device does not exist") : QStringLiteral("デバイスがありません");
    QVERIFY2(boxes[0].strText.contains(strCause), qPrintable(boxes[0].strText));
    // No Japanese texts are specified, so this only checks anything in English, where the caption
    // and text must hold no Japanese.
    CheckLanguage({boxes[0].strCaption, boxes[0].strText}, {});
    QVERIFY(WaitFor([] { return !CRunLock::IsRunning(); }));
}

void CScreensTest::portDialogFocusInTabOrder()
{
    bool bSeen = false;
    AnswerNextDialog([&](QWidget* pModal) {
        auto* pDlg = qobject_cast<CPortDlg*>(pModal);
        QVERIFY(pDlg);
        bSeen = true;
        // Focus starts in the edit. A picture is taken before each Tab, so picture 1 shows the
        // edit focused and picture 8 shows the eighth stop.
        QVERIFY(WaitFor([pDlg] { return pDlg->GetEdit()->hasFocus(); }));
        // One picture for each field as Tab reaches it, from the number to Cancel.
        for (int nStep = 1; nStep <= 8; ++nStep) {
            QVERIFY(!SaveScreenshot(pDlg, ShotName(QStringLiteral("port-dialog-focus-%1").arg(nStep))).isEmpty());
            // The key goes to whichever widget holds focus now, which is how Tab order is
            // followed.
            QTest::keyClick(pDlg->focusWidget(), Qt::Key_Tab);
        }
        pDlg->reject();
    });
    Trigger(ID_PORT_SETTING);
    QVERIFY(bSeen);
}

void CScreensTest::scriptErrorBoxNamesTheLine()
{
    NewWindowWithText(QStringLiteral("#Pakrun\n$[0] 05H\n>START\n>SEND[0]\n>WAIT 10\n>SEND[7]\n>END"));
    AnswerNextBox(QString(), [] {
        QWidget* pBox = QApplication::activeModalWidget();
        QVERIFY(pBox);
        SavePicture(FrameWithDialog(CMainFrame::GetMainFrame(), pBox), ShotName(QStringLiteral("script-error-box-over-frame")));
        SaveScreenshot(pBox, ShotName(QStringLiteral("script-error-box")));
    });
    // Checking the script starts no run, so there is no run end to wait for before AllAnswered.
    Trigger(ID_CHECK_SCRIPT);
    QVERIFY(AllAnswered());
    const QList<SeenBox> boxes = TakeSeenBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].strInformative, IsEnglish() ? QStringLiteral("Line 6") : QStringLiteral("6 行目"));
    CheckLanguage({boxes[0].strCaption, boxes[0].strText, boxes[0].strInformative}, {QStringLiteral("エラー")});
}

// The traffic pane under the documents, during an ACK exchange (taken while the run waits
// after the reply) and during a flood of 400 kB, with the communicating dialog over the frame.
void CScreensTest::trafficPaneDuringARun()
{
    CMainFrame* pFrame = CMainFrame::GetMainFrame();
    // This shows the traffic pane for the runs. The same command at the end of the test toggles it
    // off again.
    Trigger(ID_VIEW_TRAFFIC);
    CTrafficPane* pPane = pFrame->GetTrafficPane();
    QPlainTextEdit* pRows = pPane->GetText();
    // Translated from its Japanese source, this is the row label in the current language. The
    // condition counts it to know how many received rows are shown.
    const QString strReceived = pPane->tr("受信");
    const struct {
        const char* pszShot;
        QString strScript;
        std::string strRequest;
        std::string strReply;
        // In the exchange, the WAIT 1500 after the reply keeps the run going while its single
        // received row is photographed.
        int nReceivedRows;  ///< the picture is taken once this many received rows are shown
        PtyTiming timing;
    } runs[] = {
        {"traffic-pane-exchange",
         QStringLiteral("#Pakrun  ACK test\n$Setting \"9600,n,8,1\"\n$[0] 02H,\"ABC\",03H,BCC(1:4)\n$[1] 06H\n"
                        ">START\n>SEND[0]\n>RECEIVE[1]\n>WAIT 1500\n>SEND[1]\n>END\n"),
         std::string("\x02" "ABC\x03"), std::string("\x06"), 1, {}},
        {"traffic-pane-flood",
         QStringLiteral("#Pakrun  flood\n$Setting \"115200,n,8,1\"\n$[0] 54H\n>START\n>SEND[0]\n>RECEIVE 400000\n>END\n"),
         // In pieces for about a second, so that the flood is still going when it is taken.
         std::string("T"), CPtyDevice::FloodBytes(400000), 200, PtyTiming{{}, 4000, std::chrono::milliseconds(10)}},
    };
    // Each run sets the device's answer before its window and start. Silent() is called after each
    // run, before the next answer is set.
    for (const auto& run : runs) {
        m_device->Answer(run.strRequest, run.strReply, run.timing);
        CPakrunView* pScript = NewWindowWithText(run.strScript);
        bool bShot = false;
        DoWhen(pScript, [&] { return pScript->GetCommDlg() && pRows->toPlainText().count(strReceived) >= run.nReceivedRows; },
               [&] {
                   bShot = !SavePicture(FrameWithDialog(pFrame, pScript->GetCommDlg()), ShotName(QString::fromLatin1(run.pszShot)))
                                .isEmpty();
               });
        Trigger(ID_COMM_START);
        // Only the run lock is waited on here, not a count of child frames.
        QVERIFY(WaitFor([] { return !CRunLock::IsRunning(); }));
        QVERIFY(bShot);
        m_device->Silent();
    }
    QStringList texts = ShownTexts(pPane);
    // ShownTexts does not collect a line edit's placeholder or the row label, so both are added by
    // hand.
    texts << pPane->findChild<QLineEdit*>(QStringLiteral("TrafficFind"))->placeholderText() << strReceived;
    CheckLanguage(texts, {QStringLiteral("通信モニター"), QStringLiteral("受信")});
    Trigger(ID_VIEW_TRAFFIC);
}

void CScreensTest::recentRunsAndTitledLogWindow()
{
    NewWindowWithText(kScript);
    m_device->Answer(std::string("\x02" "ABC\x03"), std::string("\x06"));
    Trigger(ID_COMM_START);
    QVERIFY(WaitFor([] { return ChildFrames().size() == 2 && !CRunLock::IsRunning(); }));
    QVERIFY(WaitForIdle());
    // The log window is active once the run ends. Its title must be "Pakrun1 " followed by a time
    // as hh:mm:ss.
    CChildFrame* pLog = ActiveChildFrame();
    pLog->resize(720, 420);
    QVERIFY(WaitForIdle());
    QVERIFY(!SaveScreenshot(pLog, ShotName(QStringLiteral("log-window-titled"))).isEmpty());
    QVERIFY2(QRegularExpression(QStringLiteral("^Pakrun1 \\d\\d:\\d\\d:\\d\\d$")).match(pLog->windowTitle()).hasMatch(),
             qPrintable(pLog->windowTitle()));
    bool bSeen = false;
    AnswerNextDialog([&](QWidget* pModal) {
        // The guard closes the dialog on every exit from the handler, including an early return
        // from a failing QVERIFY, so Trigger is not left waiting on an open modal.
        const auto closer = qScopeGuard([pModal] { pModal->close(); });
        auto* pDlg = qobject_cast<CRecentRunsDlg*>(pModal);
        QVERIFY(pDlg);
        bSeen = true;
        QVERIFY(pDlg->GetList()->topLevelItemCount() > 0);
        QVERIFY(!SaveScreenshot(pDlg, ShotName(QStringLiteral("recent-runs"))).isEmpty());
        QVERIFY(!SavePicture(FrameWithDialog(CMainFrame::GetMainFrame(), pDlg), ShotName(QStringLiteral("recent-runs-over-frame"))).isEmpty());
        QStringList texts = ShownTexts(pDlg);
        // Column 3 of the first run's row is added, and in Japanese it must read "完了".
        texts << pDlg->GetSearchEdit()->placeholderText() << pDlg->GetList()->topLevelItem(0)->text(3);
        for (int i = 0; i < pDlg->GetList()->columnCount(); ++i)
            texts << pDlg->GetList()->headerItem()->text(i);
        CheckLanguage(texts, {QStringLiteral("最近の実行"), QStringLiteral("スクリプト"), QStringLiteral("完了")});
    });
    Trigger(ID_RECENT_RUNS);
    QVERIFY(bSeen);
}

void CScreensTest::positionPaneShowsItsWholeText()
{
    // While a box that selected a line is up, before the bar's layout has run again.
    NewWindowWithText(QStringLiteral("#Pakrun\n$[0] 05H\n>START\n>SEND[0]\n>WAIT 10\n>SEND[7]\n>END"));
    // The check runs inside the box handler, while the box is still up.
    AnswerNextBox(QString(), [] { CheckPositionPaneFits(); });
    Trigger(ID_CHECK_SCRIPT);
    QVERIFY(AllAnswered());
    QCOMPARE(TakeSeenBoxes().size(), 1);
    // At rest, with a line number and a column of many digits.
    CPakrunView* pView = NewWindowWithText(QStringLiteral("a\n").repeated(123456) +
                                           QStringLiteral("b").repeated(12344));
    for (QTextCursor::MoveOperation eMove : {QTextCursor::Start, QTextCursor::End}) {
        pView->moveCursor(eMove);
        QVERIFY(WaitForIdle());
        CheckPositionPaneFits();
    }
    // The loop finishes at End, so the pane must show the End position worked out above.
    QCOMPARE(CMainFrame::GetMainFrame()->GetPositionPane()->text(),
             IsEnglish() ? QStringLiteral("Ln 123457, Col 12345") : QStringLiteral("123457 行, 12345 桁"));
}

} // namespace pakrun::test

int main(int argc, char** argv)
{
    using namespace pakrun::test;
    // This uses the same test as IsEnglish and passes "en" or "ja" to the test runner.
    const char* pszLanguage = qEnvironmentVariable("PAKRUN_LANG").trimmed().toLower() == u"en" ? "en" : "ja";
    return RunGuiTests(argc, argv, pszLanguage, {RunTestObject<CScreensTest>});
}

#include "ScreensTest.moc"
