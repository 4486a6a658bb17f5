// The Run command in the window, end to end on a pty device: the log window, Cancel, script
// errors, the locked commands during a run, a port that will not open, a port lost during
// the run, the progress in the communicating dialog, and a screenshot for a person to see.

#include "GuiTestSupport.h"
#include "Screenshot.h"
#include "ViewTests.h"

#include "PortOneDevice.h"
#include "PtyDevice.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/PakrunApp.h"
#include "dlg/CommDlg.h"
#include "doc/PakrunDoc.h"
#include "doc/PakrunView.h"
#include "script/Messages.h"
#include "serial/PortMap.h"
#include "shell/CommandIds.h"
#include "shell/RunLock.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace pakrun::test {

namespace {

using namespace std::chrono_literals;

const QString kScript = QStringLiteral(
    "#Pakrun run test\n"
    "$Setting \"9600,n,8,1\"\n"
    "$[0] 02H,41H,42H,03H   # STX A B ETX\n"
    "$[1] 06H\n"
    ">START\n"
    ">SEND[0]\n"
    ">RECEIVE[1]\n"
    ">END\n");

const QString kStars(78, QLatin1Char('*'));
const QString kDashes(78, QLatin1Char('-'));

/// One dump line: "0000 ; " then the bytes in hex, padded to sixteen, then " : " and the
/// characters.
QString DumpLine(const QString& strPrefix, const QString& strHex, const QString& strChars)
{
    return strPrefix + QStringLiteral("0000 ; ") + strHex.leftJustified(48) + QStringLiteral(" : ") + strChars;
}

QString LogHeader(const QString& strTitle)
{
    return QStringList{QStringLiteral("Pakrun - 実行結果 [ %1 ]").arg(strTitle), QString(), kStars,
                       QStringLiteral(" $Setting \"9600,n,8,1\""), kStars, QString(),
                       QStringLiteral(">START  at ####-##-## ##:##:##"), QStringLiteral(">SEND[0]"), kDashes,
                       DumpLine(QString(), QStringLiteral("02 41 42 03 "), QStringLiteral(".AB.")), kDashes}
        .join(QLatin1Char('\n'));
}

/// Calls fnAct once, inside the run's own waiting, as soon as pView's run is going and
/// fnReady holds.
void WhenRunning(CPakrunView* pView, std::function<bool()> fnReady, std::function<void()> fnAct)
{
    DoWhen(pView, [pView, fnReady] { return pView->GetCommDlg() && fnReady(); }, std::move(fnAct));
}

/// Presses the Cancel button of pView's communicating dialog.
void PressCancel(CPakrunView* pView)
{
    pView->GetCommDlg()->GetCancelButton()->click();
}

bool ProgressShows(CPakrunView* pView, const QString& strText)
{
    return pView->GetCommDlg() && pView->GetCommDlg()->GetProgressText().contains(strText);
}

/// The lines of the dialog's progress, in the order shown.
enum EProgressPart { kLinePart, kReceivedPart, kTimeLeftPart, kElapsedPart };

QString ProgressPart(CPakrunView* pView, EProgressPart ePart)
{
    if (!pView->GetCommDlg())
        return QString();
    return pView->GetCommDlg()->GetProgressText().split(QLatin1Char('\n')).value(ePart);
}

/// The seconds of "残り 12.3 秒", or a null string while the time left is not shown so.
QString TimeLeftSeconds(CPakrunView* pView)
{
    static const QRegularExpression reSeconds(QStringLiteral("^残り (\\d+\\.\\d) 秒$"));
    const QRegularExpressionMatch match = reSeconds.match(ProgressPart(pView, kTimeLeftPart));
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

class CRunTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void RunOpensTheLogWindow();
    void AServedDeviceIsToldInTheStatusBar();
    void CancelDuringReceiveShowsTheLog();
    void CancelGoesToTheRunningView();
    void EscCancelsAndEnterDoesNot();
    void SendsTheBytesTheFileHolds();
    void LogTitleAsPakrunCliWritesIt();
    void ScriptErrorsSelectTheirLine_data();
    void ScriptErrorsSelectTheirLine();
    void LineEditedIntoAnErrorDuringTheRunIsSelected();
    void CommandStatesThroughARun();
    void FailedOpenEndsAtTheNextIdleMoment();
    void PortLostDuringTheRunShowsTheLogSoFar();
    void ReceiveTimeoutShowsItsBoxThenTheLog();
    void ProgressShowsTheLineAndTheBytes_data();
    void ProgressShowsTheLineAndTheBytes();
    void ProgressShowsThePassOfARepeat();
    void WaitCountsDownWhileTheRunTimeGrows();
    void QuickLinesEndOnTheLineThatWaits();
    void DetailsShowTheLogAsItIsWritten();
    void DetailsKeepTheNewestLines();
    void ScriptAndLogSideBySide();

private:
    /// File>New (Pakrun1, the template) with the script put in, as the user would have it.
    CPakrunView* NewScriptWindow(const QString& strScript = kScript);
    /// Waits until the log window has opened; its view.
    CPakrunView* WaitForLogWindow(int nFramesBefore);
    /// Run in the active window, and the wait until the run has ended; false when it had not
    /// ended within the bound.
    bool RunToTheEnd();
    /// The text of the log window that the run opened, time stamps masked; null when none
    /// opened.
    QString LogWindowText();

    CPortOneDevice m_device;
};

void CRunTest::init()
{
    RestartMainFrame(QByteArray("#Pakrun\r\n"));
    m_device.Plug();
}

void CRunTest::cleanup()
{
    m_device.Unplug();
}

CPakrunView* CRunTest::NewScriptWindow(const QString& strScript)
{
    return NewWindowWithText(strScript);
}

CPakrunView* CRunTest::WaitForLogWindow(int nFramesBefore)
{
    if (!WaitFor([nFramesBefore] { return ChildFrames().size() == nFramesBefore + 1; }))
        return nullptr;
    return ActiveView();
}

bool CRunTest::RunToTheEnd()
{
    Trigger(ID_COMM_START);
    return WaitForRunEnd();
}

QString CRunTest::LogWindowText()
{
    CPakrunView* pLog = WaitForLogWindow(1);
    return pLog ? MaskTimeStamps(ViewText(pLog)) : QString();
}

void CRunTest::RunOpensTheLogWindow()
{
    m_device->Answer(std::string("\x02" "AB\x03"), std::string("\x06"));
    CPakrunView* pScript = NewScriptWindow();
    QCOMPARE(ActiveChildFrame()->windowTitle(), QStringLiteral("Pakrun1"));
    QVERIFY(RunToTheEnd());
    CPakrunView* pLog = WaitForLogWindow(1);
    QVERIFY(pLog);
    QVERIFY(pLog != pScript);
    // Titled after its script and the run's start, not numbered.
    QVERIFY2(QRegularExpression(QStringLiteral("^Pakrun1 \\d\\d:\\d\\d:\\d\\d$")).match(ActiveChildFrame()->windowTitle()).hasMatch(),
             qPrintable(ActiveChildFrame()->windowTitle()));
    const QString strExpected = LogHeader(QStringLiteral("Pakrun1")) + QLatin1Char('\n')
        + QStringList{QStringLiteral(">RECEIVE[1]"), QStringLiteral("\t<< 1 byte(s) received. Status:OK"),
                      QLatin1Char('\t') + kDashes, DumpLine(QStringLiteral("\t"), QStringLiteral("06 "), QStringLiteral(".")),
                      QLatin1Char('\t') + kDashes, QStringLiteral(">END  at ####-##-## ##:##:##"), QString()}
              .join(QLatin1Char('\n'));
    QCOMPARE(MaskTimeStamps(ViewText(pLog)), strExpected);
    QVERIFY(!pLog->IsHighlightedAsScript());
    QVERIFY(!pLog->GetDocument()->IsModified());
    QCOMPARE(QByteArray::fromStdString(m_device->ReadAvailable()), QByteArray("\x02" "AB\x03"));
    QVERIFY(TakeSeenBoxes().isEmpty());
    // The log is a result window: it may be closed without saving; the script may not.
    QVERIFY(IsCommandEnabled(ID_CLOSE_NOSAVE));
    CMainFrame::GetMainFrame()->GetMdiArea()->setActiveSubWindow(CChildFrame::FromWidget(pScript));
    QVERIFY(!IsCommandEnabled(ID_CLOSE_NOSAVE));
}

void CRunTest::AServedDeviceIsToldInTheStatusBar()
{
    QTemporaryDir dir;
    const QString strLink = dir.filePath(QStringLiteral("board"));
    CPortMap().SetDevice(1, "pty://" + strLink.toStdString());
    QLabel* pPane = CMainFrame::GetMainFrame()->GetMessagePane();
    const QString strReady = pPane->text();
    CPakrunView* pScript = NewScriptWindow();
    // The script plays the device on a new pty: where it is shows while the run waits.
    QString strShown;
    WhenRunning(
        pScript,
        [pScript, pPane, strLink] {
            return ProgressShows(pScript, QStringLiteral(">RECEIVE[1]")) && pPane->text().startsWith(QLatin1String("pty: "))
                && QFileInfo(strLink).isSymLink();
        },
        [pScript, pPane, &strShown] {
            strShown = pPane->text();
            PressCancel(pScript);
        });
    QVERIFY(RunToTheEnd());
    QVERIFY(WaitForLogWindow(1));
    QVERIFY2(strShown.startsWith(QLatin1String("pty: /dev/pts/")), qPrintable(strShown));
    // The log's header tells it too, on the line before >START.
    QVERIFY2(LogWindowText().contains(QStringLiteral("\n ") + strShown + QStringLiteral("\n>START  at ")), qPrintable(LogWindowText()));
    QTRY_COMPARE(pPane->text(), strReady);
    QVERIFY(!QFileInfo(strLink).isSymLink());
}

void CRunTest::CancelDuringReceiveShowsTheLog()
{
    CPakrunView* pScript = NewScriptWindow();
    // The device stays silent: the receive waits until Cancel.
    WhenRunning(pScript, [pScript] { return ProgressShows(pScript, QStringLiteral(">RECEIVE[1]")); },
                [pScript] { PressCancel(pScript); });
    QVERIFY(RunToTheEnd());
    QVERIFY(!pScript->IsRunning());
    const QString strExpected = LogHeader(QStringLiteral("Pakrun1"))
        + QStringLiteral("\n>RECEIVE[1]\n\t<< 0 byte(s) received. Status:CANCELED\n");
    QCOMPARE(LogWindowText(), strExpected);
    QVERIFY(IsMenuBarEnabled());
}

void CRunTest::CancelGoesToTheRunningView()
{
    CPakrunView* pScript = NewScriptWindow();
    CPakrunView* pOther = NewWindowWithText(QStringLiteral("other window"));
    CMainFrame* pFrame = CMainFrame::GetMainFrame();
    pFrame->GetMdiArea()->setActiveSubWindow(CChildFrame::FromWidget(pScript));
    // While the script runs, the user activates the other window and then presses Cancel.
    WhenRunning(pScript, [pScript] { return ProgressShows(pScript, QStringLiteral(">RECEIVE[1]")); },
                [pScript, pOther, pFrame] {
                    pFrame->GetMdiArea()->setActiveSubWindow(CChildFrame::FromWidget(pOther));
                    PressCancel(pScript);
                });
    QVERIFY(RunToTheEnd());
    QVERIFY(!pScript->IsRunning());
    QVERIFY(!CRunLock::IsRunning());
    CPakrunView* pLog = WaitForLogWindow(2);
    QVERIFY(pLog);
    QVERIFY(ViewText(pLog).contains(QStringLiteral("Status:CANCELED")));
}

void CRunTest::EscCancelsAndEnterDoesNot()
{
    CPakrunView* pScript = NewScriptWindow();
    bool bStillRunningAfterEnter = false;
    bool bFocused = false;
    WhenRunning(pScript, [pScript] { return ProgressShows(pScript, QStringLiteral(">RECEIVE[1]")); }, [&] {
        // The dialog has the keyboard, whatever had it before the run.
        // (The window system activates the dialog a moment after it shows.)
        (void)WaitForActiveWindow(pScript->GetCommDlg());
        QWidget* pFocus = QApplication::focusWidget();
        bFocused = pFocus && pScript->GetCommDlg()->isAncestorOf(pFocus);
        if (!bFocused) {
            PressCancel(pScript);
            return;
        }
        QTest::keyClick(pFocus, Qt::Key_Return);
        QTest::keyClick(pFocus, Qt::Key_Enter);
        bStillRunningAfterEnter = pScript->IsRunning();
        QTest::keyClick(pFocus, Qt::Key_Escape);
    });
    QVERIFY(RunToTheEnd());
    QVERIFY(bFocused);
    QVERIFY(bStillRunningAfterEnter);
    QVERIFY(!pScript->IsRunning());
    CPakrunView* pLog = WaitForLogWindow(1);
    QVERIFY(pLog);
    QVERIFY(ViewText(pLog).contains(QStringLiteral("Status:CANCELED")));
}

void CRunTest::SendsTheBytesTheFileHolds()
{
    // Characters that CP932 writes in two ways, in both forms: NEC row 13 (87 90, also
    // 81 E0), an NEC-selected IBM extension (ED 40, also FA 5C) and an IBM extension (FA 5B,
    // also 81 E6).
    const QByteArray baPacket("\x87\x90\x81\xe0\xed\x40\xfa\x5c\xfa\x5b\x81\xe6");
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("forms.txt"));
    QVERIFY(WriteBytes(strPath, "#Pakrun\r\n$[0] 02H,\"" + baPacket + "\"\r\n>START\r\n>SEND[0]\r\n>END\r\n"));
    QVERIFY(CPakrunApp::GetApp()->OpenDocumentFile(&strPath));
    QVERIFY(RunToTheEnd());
    QVERIFY(WaitForLogWindow(1));
    // The device's reader takes the bytes in on its own thread: wait for all of them.
    const auto nSent = static_cast<std::size_t>(baPacket.size()) + 1;
    QCOMPARE(QByteArray::fromStdString(m_device->ReadExactly(nSent, std::chrono::seconds(30))), "\x02" + baPacket);

    // pakrun-cli sends the same bytes for the same file.
    QProcess cli;
    cli.start(QStringLiteral(PAKRUN_CLI_PATH), {QStringLiteral("--device"), QString::fromStdString(m_device->SlavePath()), strPath});
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);
    QCOMPARE(QByteArray::fromStdString(m_device->ReadExactly(nSent, std::chrono::seconds(30))), "\x02" + baPacket);
}

void CRunTest::LogTitleAsPakrunCliWritesIt()
{
    // A file name with a character CP932 lacks: both programs title the log with the same
    // bytes ('?' for it).
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("caf\u00e9.txt"));
    QVERIFY(WriteBytes(strPath, "#Pakrun\r\n>START\r\n>END\r\n"));
    QVERIFY(CPakrunApp::GetApp()->OpenDocumentFile(&strPath));
    QVERIFY(RunToTheEnd());
    CPakrunView* pLog = WaitForLogWindow(1);
    QVERIFY(pLog);
    const QString strTitleLine = ViewText(pLog).section(QLatin1Char('\n'), 0, 0);
    const QByteArray baGuiTitle = pLog->GetDocument()->GetLineBytes(0, strTitleLine);
    QVERIFY2(baGuiTitle.endsWith(" [ caf?.txt ]"), baGuiTitle.constData());

    const QString strCliLog = dir.filePath(QStringLiteral("cli.log"));
    QProcess cli;
    cli.start(QStringLiteral(PAKRUN_CLI_PATH), {QStringLiteral("--device"), QString::fromStdString(m_device->SlavePath()),
                                                QStringLiteral("--log"), strCliLog, strPath});
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);
    const QByteArray baCliLog = ReadBytes(strCliLog);
    QCOMPARE(baCliLog.left(baCliLog.indexOf("\r\n")), baGuiTitle);
}

void CRunTest::ScriptErrorsSelectTheirLine_data()
{
    QTest::addColumn<QString>("strScript");
    QTest::addColumn<QString>("strMessage");
    QTest::addColumn<QString>("strSelected");
    QTest::newRow("no signature") << QStringLiteral("# Pakrun\n>START\n>END")
                                  << QString::fromUtf8(msg::kNoSignature) << QString();
    QTest::newRow("no >START") << QStringLiteral("#Pakrun\n$[0] 01H\n")
                               << QString::fromUtf8(msg::kStartNotFound) << QString();
    QTest::newRow("setting no port opens") << QStringLiteral("#Pakrun\n$Setting \"9600,n,9,1\"\n$[0] 01H\n>START\n>SEND[0]")
                                           << QString::fromUtf8(msg::kSettingError) + QStringLiteral("\nデータビット \"9\" は使えません。5, 6, 7, 8 のいずれかで指定して下さい。")
                                           << QStringLiteral("$Setting \"9600,n,9,1\"");
    QTest::newRow("command before >START") << QStringLiteral("#Pakrun\n$[0] 01H\n >SEND[0]\n>START")
                                           << QString::fromUtf8(msg::kStartMissing) << QStringLiteral(" >SEND[0]");
    QTest::newRow("unknown body line") << QStringLiteral("#Pakrun\n$[0] 01H\n>START\n>SEND[0]\nhello\n>END")
                                       << QString::fromUtf8(msg::kUnknownLine) << QStringLiteral("hello");
    QTest::newRow("character without a CP932 form")
        << QStringLiteral("#Pakrun\n$[0] 41H,\"caf\u00e9\"\n>START\n>SEND[0]")
        << QStringLiteral("★ CP932 (Shift-JIS) で表せない文字があります！") << QStringLiteral("\u00e9");
    QTest::newRow("send of an undefined packet")
        << QStringLiteral("#Pakrun\n$[0] 01H\n>START\n  >SEND[7]\n>END") << QString::fromUtf8(msg::kBadPacketNumber)
        << QStringLiteral("  >SEND[7]");
}

void CRunTest::ScriptErrorsSelectTheirLine()
{
    QFETCH(QString, strScript);
    QFETCH(QString, strMessage);
    QFETCH(QString, strSelected);
    CPakrunView* pScript = NewScriptWindow(strScript);
    pScript->moveCursor(QTextCursor::Start);
    AnswerNextBox();
    QVERIFY(RunToTheEnd());
    QVERIFY(AllAnswered());
    const QList<SeenBox> boxes = TakeSeenBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].strCaption, QStringLiteral("エラー"));
    QCOMPARE(boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(boxes[0].strText, strMessage);
    if (!strSelected.isEmpty())
        QCOMPARE(pScript->textCursor().selectedText(), strSelected);
    QVERIFY(!pScript->IsRunning());
    QVERIFY(IsMenuBarEnabled());
    // The whole body is checked before the port opens: the >SEND before a bad line sent nothing.
    QCOMPARE(QByteArray::fromStdString(m_device->ReadAvailable()), QByteArray());
    // No log window: the loop runs on and the script window stays the only one.
    SpinEventLoop(100);
    QCOMPARE(ChildFrames().size(), 1);
}

void CRunTest::LineEditedIntoAnErrorDuringTheRunIsSelected()
{
    // While the receive waits, the >END after it becomes a send of a packet the header does
    // not define: the run meets the error there, selects the line and shows its box.
    CPakrunView* pScript = NewScriptWindow();
    WhenRunning(pScript, [pScript] { return ProgressShows(pScript, QStringLiteral(">RECEIVE[1]")); }, [&] {
        QTextCursor cursor(pScript->document()->findBlockByNumber(7));
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(QStringLiteral(">SEND[9]"));
        m_device->Write(std::string("\x06"));
    });
    AnswerNextBox();
    QVERIFY(RunToTheEnd());
    QVERIFY(AllAnswered());
    const QList<SeenBox> boxes = TakeSeenBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].strCaption, QStringLiteral("エラー"));
    QCOMPARE(boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(boxes[0].strText, QString::fromUtf8(msg::kBadPacketNumber));
    QCOMPARE(pScript->textCursor().selectedText(), QStringLiteral(">SEND[9]"));
    QVERIFY(!pScript->IsRunning());
    QVERIFY(IsMenuBarEnabled());
}

void CRunTest::CommandStatesThroughARun()
{
    CMainFrame* pFrame = CMainFrame::GetMainFrame();
    QVERIFY(IsCommandEnabled(ID_FILE_NEW));
    QVERIFY(IsCommandEnabled(ID_FILE_OPEN));
    QVERIFY(!IsCommandEnabled(ID_COMM_START));
    QVERIFY(!IsCommandEnabled(ID_FILE_SAVE));
    CPakrunView* pLogLike = NewWindowWithText(QStringLiteral("not a script"));
    CPakrunView* pScript = NewScriptWindow();
    const int nIds[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_COMM_START};
    for (int nID : nIds)
        QVERIFY(IsCommandEnabled(nID));
    QVERIFY(!IsCommandEnabled(ID_CLOSE_NOSAVE));

    bool bChecked = false;
    WhenRunning(pScript, [pScript] { return ProgressShows(pScript, QStringLiteral(">RECEIVE[1]")); }, [&] {
        // As the run's explicit update pass left them, without a new one:
        for (int nID : nIds)
            QVERIFY2(!pFrame->GetAction(nID)->isEnabled(), qPrintable(QString::number(nID)));
        QVERIFY(!pFrame->GetAction(ID_CLOSE_NOSAVE)->isEnabled());
        QVERIFY(!IsMenuBarEnabled());
        QVERIFY(CRunLock::IsRunning());
        // Still so after any update pass, even with line 0 of the running script edited.
        QTextCursor cursor(pScript->document());
        cursor.insertText(QStringLiteral("x"));
        for (int nID : nIds)
            QVERIFY(!IsCommandEnabled(nID));
        QVERIFY(!IsCommandEnabled(ID_CLOSE_NOSAVE));
        pFrame->GetMdiArea()->setActiveSubWindow(CChildFrame::FromWidget(pLogLike));
        QVERIFY(!IsCommandEnabled(ID_CLOSE_NOSAVE));
        pFrame->GetMdiArea()->setActiveSubWindow(CChildFrame::FromWidget(pScript));
        // Neither the script's window nor the main window can be closed now.
        QVERIFY(!CChildFrame::FromWidget(pScript)->close());
        QVERIFY(!pFrame->close());
        bChecked = true;
        PressCancel(pScript);
    });
    QVERIFY(RunToTheEnd());
    QVERIFY(bChecked);
    QVERIFY(WaitForLogWindow(2));
    QVERIFY(IsMenuBarEnabled());
    for (int nID : nIds)
        QVERIFY(IsCommandEnabled(nID));
    // The log window is active now; back on the script, its rule holds again.
    pFrame->GetMdiArea()->setActiveSubWindow(CChildFrame::FromWidget(pScript));
    QVERIFY(IsCommandEnabled(ID_CLOSE_NOSAVE));  // line 0 now begins "x#Pakrun"
}

void CRunTest::FailedOpenEndsAtTheNextIdleMoment()
{
    CPortMap().SetDevice(1, "/nonexistent/ttyPAKRUN");
    CPakrunView* pScript = NewScriptWindow();
    // The dialog is up while the failure is told.
    bool bLockedWhileTold = false;
    AnswerNextBox(QString(), [&bLockedWhileTold] { bLockedWhileTold = CRunLock::IsRunning(); });
    QVERIFY(RunToTheEnd());
    QVERIFY(AllAnswered());
    QVERIFY(bLockedWhileTold);
    const QList<SeenBox> boxes = TakeSeenBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    QVERIFY2(boxes[0].strText.contains(QStringLiteral("/nonexistent/ttyPAKRUN")), qPrintable(boxes[0].strText));
    // The dialog goes at the next idle moment; no log window follows.
    QVERIFY(!pScript->IsRunning());
    QVERIFY(IsMenuBarEnabled());
    SpinEventLoop(100);
    QCOMPARE(ChildFrames().size(), 1);
}

void CRunTest::PortLostDuringTheRunShowsTheLogSoFar()
{
    m_device->Answer(std::string("\x02" "AB\x03"), std::string("\x15\x16"));
    CPakrunView* pScript = NewScriptWindow(QString(kScript).replace(QStringLiteral(">RECEIVE[1]"), QStringLiteral(">RECEIVE 5")));
    WhenRunning(pScript, [pScript] { return ProgressShows(pScript, QStringLiteral("2 / 5 バイト")); },
                [this] { m_device->HangUp(); });
    AnswerNextBox();
    QVERIFY(RunToTheEnd());
    QVERIFY(AllAnswered());
    const QList<SeenBox> boxes = TakeSeenBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    QVERIFY2(boxes[0].strText.contains(QString::fromStdString(m_device->SlavePath())), qPrintable(boxes[0].strText));
    QVERIFY(!CRunLock::IsRunning());
    const QString strExpected = LogHeader(QStringLiteral("Pakrun1")) + QLatin1Char('\n')
        + QStringList{QStringLiteral(">RECEIVE 5"), QStringLiteral("\t<< 2 byte(s) received. Status:LINE LOST"),
                      QLatin1Char('\t') + kDashes, DumpLine(QStringLiteral("\t"), QStringLiteral("15 16 "), QStringLiteral("..")),
                      QLatin1Char('\t') + kDashes, QString()}
              .join(QLatin1Char('\n'));
    QCOMPARE(LogWindowText(), strExpected);
}

void CRunTest::ReceiveTimeoutShowsItsBoxThenTheLog()
{
    // The device acknowledges nothing: the receive runs out of its 300 ms, its line is
    // selected, the box names the time, and the log opens as after a cancel.
    CPakrunView* pScript = NewScriptWindow(QString(kScript).replace(QStringLiteral(">START\n"), QStringLiteral(">START\n$Timeout 300\n")));
    pScript->moveCursor(QTextCursor::Start);
    AnswerNextBox();
    QVERIFY(RunToTheEnd());
    QVERIFY(AllAnswered());
    const QList<SeenBox> boxes = TakeSeenBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].strCaption, QStringLiteral("エラー"));
    QCOMPARE(boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(boxes[0].strText, QStringLiteral("★ 受信タイムアウト（300 ms）"));
    QCOMPARE(pScript->textCursor().selectedText(), QStringLiteral(">RECEIVE[1]"));
    QVERIFY(!pScript->IsRunning());
    const QString strExpected = LogHeader(QStringLiteral("Pakrun1"))
        + QStringLiteral("\n>RECEIVE[1]\n\t<< 0 byte(s) received. Status:TIMEOUT\n");
    QCOMPARE(LogWindowText(), strExpected);
    QVERIFY(IsMenuBarEnabled());
}

void CRunTest::ProgressShowsTheLineAndTheBytes_data()
{
    QTest::addColumn<QString>("strHeader");   // put before >START
    QTest::addColumn<QString>("strReceive");
    QTest::addColumn<QString>("strFirst");    // the byte count as the receive starts
    QTest::addColumn<QString>("strThree");    // after three bytes
    QTest::addColumn<bool>("bTimeLeft");
    QTest::newRow("count") << QString() << QStringLiteral(">RECEIVE 8") << QStringLiteral("0 / 8 バイト")
                           << QStringLiteral("3 / 8 バイト") << false;
    QTest::newRow("count with time-out") << QStringLiteral("$Timeout 600000\n") << QStringLiteral(">RECEIVE 8")
                                         << QStringLiteral("0 / 8 バイト") << QStringLiteral("3 / 8 バイト") << true;
    QTest::newRow("packet") << QString() << QStringLiteral(">RECEIVE[1]") << QStringLiteral("受信 0 バイト")
                            << QStringLiteral("受信 3 バイト") << false;
}

void CRunTest::ProgressShowsTheLineAndTheBytes()
{
    QFETCH(QString, strHeader);
    QFETCH(QString, strReceive);
    QFETCH(QString, strFirst);
    QFETCH(QString, strThree);
    QFETCH(bool, bTimeLeft);
    QString strScript = QString(kScript).replace(QStringLiteral(">RECEIVE[1]"), strReceive);
    strScript.replace(QStringLiteral(">START\n"), strHeader + QStringLiteral(">START\n"));
    CPakrunView* pScript = NewScriptWindow(strScript);
    const int nLine = strHeader.isEmpty() ? 7 : 8;
    const QString strLine = QStringLiteral("%1 行目: %2").arg(nLine).arg(strReceive);
    QStringList seen;
    WhenRunning(pScript, [=] { return ProgressShows(pScript, strLine); }, [&] {
        seen << ProgressPart(pScript, kReceivedPart) << ProgressPart(pScript, kTimeLeftPart);
        m_device->Write(std::string("\x31\x32\x33"));
        WhenRunning(pScript, [=] { return ProgressPart(pScript, kReceivedPart) == strThree; }, [&] {
            seen << ProgressPart(pScript, kLinePart) << ProgressPart(pScript, kTimeLeftPart);
            m_device->Write(std::string("\x34\x35\x36\x37\x06"));
        });
    });
    QVERIFY(RunToTheEnd());
    QCOMPARE(seen.size(), 4);
    QCOMPARE(seen[0], strFirst);
    QCOMPARE(seen[2], strLine);
    QCOMPARE(seen[1].startsWith(QStringLiteral("残り ")), bTimeLeft);
    QCOMPARE(seen[3].startsWith(QStringLiteral("残り ")), bTimeLeft);
    CPakrunView* pLog = WaitForLogWindow(1);
    QVERIFY(pLog);
    QVERIFY(ViewText(pLog).contains(QStringLiteral("byte(s) received. Status:OK")));
}

// Hundreds of lines that do not wait go by faster than the window follows them; the dialog
// then shows the line that waits, with its byte count.
void CRunTest::QuickLinesEndOnTheLineThatWaits()
{
    QString strScript = QStringLiteral("#Pakrun\n$[0] 02H\n>START\n");
    for (int i = 0; i < 300; ++i)
        strScript += QStringLiteral(">SEND[0]\n");
    strScript += QStringLiteral(">RECEIVE 2\n>END\n");
    CPakrunView* pScript = NewScriptWindow(strScript);
    QString strSeen;
    WhenRunning(pScript, [=] { return ProgressShows(pScript, QStringLiteral("304 行目: >RECEIVE 2")); }, [&] {
        strSeen = ProgressPart(pScript, kReceivedPart);
        m_device->Write(std::string("\x06\x06"));
    });
    QVERIFY(RunToTheEnd());
    QCOMPARE(strSeen, QStringLiteral("0 / 2 バイト"));
}

void CRunTest::ProgressShowsThePassOfARepeat()
{
    // The device answers a pass only once the progress shows it, so each pass is seen.
    CPakrunView* pScript = NewScriptWindow(QString(kScript).replace(QStringLiteral(">RECEIVE[1]"),
                                                                    QStringLiteral(">REPEAT 3\n>RECEIVE 1\n>NEXT")));
    QStringList seen;
    std::function<void(int)> fnAnswerPass = [&](int nPass) {
        const QString strLine = QStringLiteral("%1/3 回目 8 行目: >RECEIVE 1").arg(nPass);
        WhenRunning(pScript, [=] { return ProgressPart(pScript, kLinePart) == strLine; }, [&, nPass, strLine] {
            seen << strLine;
            m_device->Write(std::string(1, static_cast<char>('0' + nPass)));
            if (nPass < 3)
                fnAnswerPass(nPass + 1);
        });
    };
    fnAnswerPass(1);
    QVERIFY(RunToTheEnd());
    QCOMPARE(seen, QStringList({QStringLiteral("1/3 回目 8 行目: >RECEIVE 1"), QStringLiteral("2/3 回目 8 行目: >RECEIVE 1"),
                                QStringLiteral("3/3 回目 8 行目: >RECEIVE 1")}));
    const QString strLog = LogWindowText();
    QVERIFY2(strLog.contains(QStringLiteral(">REPEAT  3/3\n>RECEIVE 1\n\t<< 1 byte(s) received. Status:OK")), qPrintable(strLog));
}

void CRunTest::WaitCountsDownWhileTheRunTimeGrows()
{
    CPakrunView* pScript = NewScriptWindow(QString(kScript).replace(QStringLiteral(">RECEIVE[1]"), QStringLiteral(">WAIT 30000")));
    QStringList first;
    QStringList later;
    WhenRunning(pScript, [=] { return !TimeLeftSeconds(pScript).isNull(); }, [&] {
        first << ProgressPart(pScript, kTimeLeftPart) << ProgressPart(pScript, kElapsedPart);
        const double fFirstLeft = TimeLeftSeconds(pScript).toDouble();
        const QString strFirstElapsed = ProgressPart(pScript, kElapsedPart);
        WhenRunning(pScript, [=] {
            return TimeLeftSeconds(pScript).toDouble() < fFirstLeft
                && ProgressPart(pScript, kElapsedPart) != strFirstElapsed;
        }, [&] {
            later << ProgressPart(pScript, kTimeLeftPart) << ProgressPart(pScript, kElapsedPart);
            PressCancel(pScript);
        });
    });
    QVERIFY(RunToTheEnd());
    QCOMPARE(first.size(), 2);
    QVERIFY2(later.size() == 2, qPrintable(first.join(QLatin1Char('|'))));
    static const QRegularExpression reLeft(QStringLiteral("^残り \\d+\\.\\d 秒$"));
    static const QRegularExpression reElapsed(QStringLiteral("^経過 \\d+:\\d\\d$"));
    for (const QStringList& texts : {first, later}) {
        QVERIFY2(reLeft.match(texts[0]).hasMatch(), qPrintable(texts[0]));
        QVERIFY2(reElapsed.match(texts[1]).hasMatch(), qPrintable(texts[1]));
    }
    QVERIFY(WaitForLogWindow(1));
}

void CRunTest::DetailsShowTheLogAsItIsWritten()
{
    CPakrunView* pScript = NewScriptWindow();
    QString strBefore;
    QString strDetails;
    bool bShown = false;
    WhenRunning(pScript, [=] { return ProgressShows(pScript, QStringLiteral(">RECEIVE[1]")); }, [&] {
        CCommDlg* pDlg = pScript->GetCommDlg();
        strBefore = pDlg->GetDetailsText();
        pDlg->GetDetailsButton()->click();
        bShown = pDlg->findChild<QWidget*>(QStringLiteral("Details"))->isVisible();
        WhenRunning(pScript, [=] { return pScript->GetCommDlg()->GetDetailsText().contains(QStringLiteral(">RECEIVE[1]")); }, [&] {
            strDetails = pScript->GetCommDlg()->GetDetailsText();
            SaveScreenshot(pScript->GetCommDlg(), QStringLiteral("view-comm-dialog-details"));
            PressCancel(pScript);
        });
    });
    QVERIFY(RunToTheEnd());
    QVERIFY(bShown);
    QVERIFY(WaitForLogWindow(1));
    // Lines come whole, as the log has them, and each once.
    const QStringList lines = strDetails.split(QLatin1Char('\n'));
    QCOMPARE(lines.count(QStringLiteral(">SEND[0]")), 1);
    QVERIFY(lines.contains(DumpLine(QString(), QStringLiteral("02 41 42 03 "), QStringLiteral(".AB."))));
    QCOMPARE(lines.last(), QStringLiteral(">RECEIVE[1]"));
    QVERIFY(!strDetails.contains(QLatin1Char('\r')));
    QVERIFY(lines.first().startsWith(QStringLiteral("Pakrun - 実行結果 [ Pakrun1 ]")));
    QVERIFY(strBefore.isEmpty() || strDetails.startsWith(strBefore));
}

void CRunTest::DetailsKeepTheNewestLines()
{
    // 4096 bytes make a dump of 256 lines, more than the details keep.
    m_device->Answer(std::string("\x02" "AB\x03"), CPtyDevice::FloodBytes(4096));
    CPakrunView* pScript = NewScriptWindow(QString(kScript).replace(QStringLiteral(">RECEIVE[1]"),
                                                                    QStringLiteral(">RECEIVE 4096\n>RECEIVE[1]")));
    QString strDetails;
    WhenRunning(pScript, [=] { return pScript->GetCommDlg()->GetDetailsText().endsWith(QStringLiteral("\n>RECEIVE[1]")); }, [&] {
        strDetails = pScript->GetCommDlg()->GetDetailsText();
        PressCancel(pScript);
    });
    QVERIFY(RunToTheEnd());
    QVERIFY(WaitForLogWindow(1));
    const QStringList lines = strDetails.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), CCommDlg::kDetailLines);
    QCOMPARE(lines[lines.size() - 2], QLatin1Char('\t') + kDashes);
    QVERIFY(lines[lines.size() - 3].startsWith(QStringLiteral("\t0FF0 ; ")));
    QVERIFY(!strDetails.contains(QStringLiteral(">SEND[0]")));
}

void CRunTest::ScriptAndLogSideBySide()
{
    CMainFrame* pFrame = CMainFrame::GetMainFrame();
    pFrame->resize(1280, 720);
    CPakrunView* pScript = NewScriptWindow(QStringLiteral(
        "#Pakrun  通信テスト\n"
        "# STX \"ABC\" ETX BCC を送り、ACK を待つ\n"
        "$Setting \"9600,n,8,1\"\n"
        "$[0] 02H,\"ABC\",03H,BCC(1:4)   # STX ABC ETX BCC\n"
        "$[1] 06H                      # ACK\n"
        ">START\n"
        ">SEND[0]\n"
        ">RECEIVE[1]\n"
        ">WAIT 10\n"
        ">END\n"));
    m_device->Answer(std::string("\x02" "ABC\x03"), std::string("\x06"));
    QString strDialogShot;
    WhenRunning(pScript, [pScript] { return ProgressShows(pScript, QStringLiteral(">RECEIVE[1]")); }, [&] {
        CCommDlg* pDlg = pScript->GetCommDlg();
        strDialogShot = SaveScreenshot(pDlg, QStringLiteral("view-comm-dialog"));
        SavePicture(FrameWithDialog(pFrame, pDlg), QStringLiteral("view-during-run"));
    });
    QVERIFY(RunToTheEnd());
    QVERIFY(WaitForLogWindow(1));
    pFrame->GetMdiArea()->tileSubWindows();
    SpinEventLoop(50);
    const QString strPath = SaveScreenshot(pFrame, QStringLiteral("view-script-and-log"));
    QVERIFY(!strPath.isEmpty());
    qInfo("screenshots: %s, %s", qPrintable(strPath), qPrintable(strDialogShot));
}

int RunRunTests(int argc, char** argv)
{
    CRunTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace pakrun::test

#include "RunTest.moc"
