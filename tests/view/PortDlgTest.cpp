// The port number dialog: the number it starts at, its arrows without wrap-around, the
// number typed or stepped from the keyboard, Tab in reading order, OK and Cancel, and the device the number opens, which the
// next run then uses.

#include "GuiTestSupport.h"
#include "Screenshot.h"
#include "ViewTests.h"

#include "PtyDevice.h"
#include "app/MainFrame.h"
#include "dlg/PortDlg.h"
#include "dlg/UpDownCtrl.h"
#include "doc/PakrunDoc.h"
#include "doc/PakrunView.h"
#include "serial/PortMap.h"
#include "shell/CommandIds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace pakrun::test {

namespace {

/// Opens the dialog with the Run menu's command and hands it to fnUse while it is shown.
void WithPortDialog(const std::function<void(CPortDlg*)>& fnUse)
{
    // Set only inside the answer callback, so the check at the end fails if the command never
    // showed a dialog and none of fnUse's checks ran.
    bool bSeen = false;
    // The answer is registered before the command is triggered, so the callback runs while the
    // dialog is showing.
    AnswerNextDialog([&](QWidget* pModal) {
        auto* pDlg = qobject_cast<CPortDlg*>(pModal);
        QVERIFY(pDlg);
        bSeen = true;
        fnUse(pDlg);
        // A failed QVERIFY inside fnUse only returns from this lambda, and a test may simply
        // inspect the dialog, so a dialog still showing is rejected here to end it.
        if (pDlg->isVisible())
            pDlg->reject();
    });
    Trigger(ID_PORT_SETTING);
    QVERIFY(bSeen);
}

// A positive nSteps clicks the up arrow and a negative one clicks the down arrow |nSteps| times;
// zero picks the down button but clicks nothing.
void ClickArrow(CPortDlg* pDlg, int nSteps)
{
    QToolButton* pButton = nSteps > 0 ? pDlg->GetSpin()->GetUpButton() : pDlg->GetSpin()->GetDownButton();
    for (int i = 0; i < std::abs(nSteps); ++i)
        pButton->click();
}

} // namespace

class CPortDlgTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void ArrowsStepWithoutWrap_data();
    void ArrowsStepWithoutWrap();
    void TabFollowsReadingOrder();
    void TheNumberIsTypedOrStepped_data();
    void TheNumberIsTypedOrStepped();
    void CaptionHasNoCloseBox();
    void ChosenDeviceIsWhatTheNextRunOpens();
    void DeviceUrlsAreKeptAndDescribed_data();
    void DeviceUrlsAreKeptAndDescribed();
    void UnlistedPathSaysWhetherItExists_data();
    void UnlistedPathSaysWhetherItExists();
    void ModemLinesAreKeptWithTheEntry();
    void TheWaitForTheDeviceIsKeptWithTheEntry();
};

void CPortDlgTest::init()
{
    RestartMainFrame(QByteArray("#Pakrun\r\n"));
}

// Every port from kFirstPort to kLastPort goes back to its default device, default-constructed
// ModemLines and no wait, so entries saved by one test do not carry into the next. Each call
// builds a temporary CPortMap, and the tests rely on an entry written through one temporary being
// read back through another.
void CPortDlgTest::cleanup()
{
    for (int nPort = CPortMap::kFirstPort; nPort <= CPortMap::kLastPort; ++nPort) {
        CPortMap().ResetDevice(nPort);
        CPortMap().SetLines(nPort, ModemLines());
        CPortMap().SetWaitSeconds(nPort, 0);
    }
}

// nStart is put in force before the dialog opens and nSteps arrow clicks follow; bOk chooses OK or
// Escape, and nAfter is the port in force afterwards. The range is 1 to 16 and does not wrap: 3
// plus 20 steps stops at 16 instead of coming round to a low number.
void CPortDlgTest::ArrowsStepWithoutWrap_data()
{
    QTest::addColumn<int>("nStart");
    QTest::addColumn<int>("nSteps");
    QTest::addColumn<bool>("bOk");
    QTest::addColumn<int>("nAfter");
    QTest::newRow("first use shows 1, down stays") << 1 << -1 << true << 1;
    QTest::newRow("up at 16 stays") << 16 << 3 << true << 16;
    QTest::newRow("up to 5 and OK") << 1 << 4 << true << 5;
    QTest::newRow("up to the top") << 3 << 20 << true << 16;
    QTest::newRow("down and OK") << 5 << -2 << true << 3;
    QTest::newRow("Cancel keeps the number") << 5 << 4 << false << 5;
}

void CPortDlgTest::ArrowsStepWithoutWrap()
{
    QFETCH(int, nStart);
    QFETCH(int, nSteps);
    QFETCH(bool, bOk);
    QFETCH(int, nAfter);
    CMainFrame* pFrame = CMainFrame::GetMainFrame();
    pFrame->SetCommPort(nStart);
    WithPortDialog([&](CPortDlg* pDlg) {
        QCOMPARE(pDlg->GetEdit()->text(), QString::number(nStart));
        ClickArrow(pDlg, nSteps);
        QCOMPARE(pDlg->GetEdit()->text(), QString::number(bOk ? nAfter : qBound(1, nStart + nSteps, 16)));
        if (bOk)
            pDlg->GetOkButton()->click();
        else
            QTest::keyClick(pDlg, Qt::Key_Escape);
    });
    QCOMPARE(pFrame->m_nCommPort, nAfter);
    // Shown again, the dialog starts from the number in force.
    WithPortDialog([&](CPortDlg* pDlg) { QCOMPARE(pDlg->GetEdit()->text(), QString::number(nAfter)); });
}

void CPortDlgTest::TabFollowsReadingOrder()
{
    WithPortDialog([](CPortDlg* pDlg) {
        // The number has the focus first; Tab visits every field as it is read, and round.
        QVERIFY(WaitFor([pDlg] { return pDlg->GetEdit()->hasFocus(); }));
        // Tab leaves the edit for the arrows and ends back on the edit, which shows that focus
        // comes round. The check also accepts an inner child that holds focus, since a combo or
        // spin box can pass focus to a widget inside it.
        const QList<QWidget*> order{pDlg->GetSpin(), pDlg->GetDeviceBox(), pDlg->GetRaiseDtrBox(),
                                    pDlg->GetRaiseRtsBox(), pDlg->GetWaitBox(), pDlg->GetOkButton(), pDlg->GetCancelButton(),
                                    pDlg->GetEdit()};
        for (QWidget* pNext : order) {
            QTest::keyClick(pDlg->focusWidget(), Qt::Key_Tab);
            QVERIFY2(pNext->hasFocus() || pNext->isAncestorOf(pDlg->focusWidget()),
                     qPrintable(pDlg->focusWidget()->metaObject()->className()));
        }
        // Shift+Tab from the edit moves back to Cancel, the last field in the order.
        QTest::keyClick(pDlg->focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY2(pDlg->GetCancelButton()->hasFocus(), qPrintable(pDlg->focusWidget()->metaObject()->className()));
    });
}

// Each row types text over the selected number, presses the listed keys and then Enter. "ab3"
// yields 3 because only the digit is accepted. 17 and 0 fall outside 1 to 16, so Enter leaves the
// dialog open and port 1 stays in force. Typing 7 and pressing Up twice gives 9.
void CPortDlgTest::TheNumberIsTypedOrStepped_data()
{
    QTest::addColumn<QString>("typed");      // typed over the selected number
    QTest::addColumn<QList<int>>("keys");    // then these keys in the number
    QTest::addColumn<bool>("bTaken");        // Enter takes it
    QTest::addColumn<int>("nAfter");         // the port then in force
    QTest::newRow("typed 12") << "12" << QList<int>{} << true << 12;
    QTest::newRow("typed 7, Up twice") << "7" << QList<int>{Qt::Key_Up, Qt::Key_Up} << true << 9;
    QTest::newRow("Down at 1 stays") << "" << QList<int>{Qt::Key_Down} << true << 1;
    QTest::newRow("typed 16, Up stays") << "16" << QList<int>{Qt::Key_Up} << true << 16;
    QTest::newRow("17 is not taken") << "17" << QList<int>{} << false << 1;
    QTest::newRow("letters cannot be typed") << "ab3" << QList<int>{} << true << 3;
    QTest::newRow("0 is not taken") << "0" << QList<int>{} << false << 1;
}

void CPortDlgTest::TheNumberIsTypedOrStepped()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, keys);
    QFETCH(bool, bTaken);
    QFETCH(int, nAfter);
    CMainFrame* pFrame = CMainFrame::GetMainFrame();
    pFrame->SetCommPort(1);
    WithPortDialog([&](CPortDlg* pDlg) {
        QVERIFY(WaitFor([pDlg] { return pDlg->GetEdit()->hasFocus(); }));
        QLineEdit* pEdit = pDlg->GetEdit();
        if (!typed.isEmpty())
            QTest::keyClicks(pEdit, typed);
        for (int nKey : keys)
            QTest::keyClick(pEdit, static_cast<Qt::Key>(nKey));
        // Return acts as OK, so the dialog's visibility afterwards tells whether the number was
        // taken.
        QTest::keyClick(pEdit, Qt::Key_Return);
        QCOMPARE(pDlg->isVisible(), !bTaken);
        if (!bTaken) {
            // Kept open with the number to mend, which still has the focus.
            QVERIFY(pEdit->hasFocus());
            pDlg->reject();
        }
    });
    QCOMPARE(pFrame->m_nCommPort, nAfter);
}

void CPortDlgTest::CaptionHasNoCloseBox()
{
    WithPortDialog([](CPortDlg* pDlg) {
        QCOMPARE(pDlg->windowTitle(), QStringLiteral("Pakrun"));
        QVERIFY(!(pDlg->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(pDlg->windowFlags() & Qt::WindowSystemMenuHint));
        QVERIFY(pDlg->GetDeviceBox()->findText(QStringLiteral("loop://")) >= 0);
        SaveScreenshot(pDlg, QStringLiteral("view-port-dialog"));
    });
}

void CPortDlgTest::ChosenDeviceIsWhatTheNextRunOpens()
{
    // The pty answers 05H with 06H. Port 1 is given a missing path so the device the dialog starts
    // with is known.
    CPtyDevice device;
    device.Answer(std::string("\x05"), std::string("\x06"));
    CPortMap().SetDevice(1, "/nonexistent/ttyPAKRUN");
    CMainFrame* pFrame = CMainFrame::GetMainFrame();
    const QString strPty = QString::fromStdString(device.SlavePath());
    WithPortDialog([&](CPortDlg* pDlg) {
        QCOMPARE(pDlg->GetDeviceBox()->currentText(), QStringLiteral("/nonexistent/ttyPAKRUN"));
        // Stepping to port 2 makes the device box show port 2's default device, so the box follows
        // the number.
        ClickArrow(pDlg, 1);
        QCOMPARE(pDlg->GetDeviceBox()->currentText(), QString::fromStdString(CPortMap::DefaultDevice(2)));
        pDlg->GetDeviceBox()->setEditText(strPty);
        pDlg->GetOkButton()->click();
    });
    QCOMPARE(pFrame->m_nCommPort, 2);
    // OK stores the typed pty for port 2 only; port 1 keeps the entry it had.
    QCOMPARE(QString::fromStdString(CPortMap().DeviceFor(2)), strPty);
    QCOMPARE(QString::fromStdString(CPortMap().DeviceFor(1)), QStringLiteral("/nonexistent/ttyPAKRUN"));
    WithPortDialog([&](CPortDlg* pDlg) { QCOMPARE(pDlg->GetDeviceBox()->currentText(), strPty); });

    // A script that sends 05H and expects 06H is then run on port 2. Two child frames mean the
    // script window plus its log, and the log reports the byte received. The device read back the
    // single 05H that was sent, and no message box appeared.
    Trigger(ID_FILE_NEW);
    ActiveView()->GetDocument()->SetText(QStringLiteral("#Pakrun\n$[0] 05H\n$[1] 06H\n>START\n>SEND[0]\n>RECEIVE[1]\n>END"));
    Trigger(ID_COMM_START);
    QVERIFY(WaitFor([] { return ChildFrames().size() == 2; }));
    QVERIFY(ViewText(ActiveView()).contains(QStringLiteral("<< 1 byte(s) received. Status:OK")));
    QCOMPARE(QByteArray::fromStdString(device.ReadAvailable()), QByteArray("\x05"));
    QVERIFY(TakeSeenBoxes().isEmpty());
}

void CPortDlgTest::DeviceUrlsAreKeptAndDescribed_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("note");
    QTest::newRow("rfc2217") << "rfc2217://rack-3:7001" << "RFC 2217 サーバ rack-3:7001";
    QTest::newRow("socket") << "socket://192.0.2.7:4001" << "TCP 192.0.2.7:4001";
    QTest::newRow("replay") << "replay:///srv/logs/board.log" << "/srv/logs/board.log";
    QTest::newRow("malformed") << "rfc2217://rack-3" << "この URL は使えません";
    QTest::newRow("pty") << "pty:///tmp/board" << "疑似端末";
    QTest::newRow("listen") << "listen://:5000" << "127.0.0.1:5000";
    QTest::newRow("usb, none here") << "usb:fffe:fffd" << "usb:fffe:fffd に当たる USB シリアルデバイスがありません";
}

void CPortDlgTest::DeviceUrlsAreKeptAndDescribed()
{
    QFETCH(QString, device);
    QFETCH(QString, note);
    WithPortDialog([&](CPortDlg* pDlg) {
        pDlg->GetDeviceBox()->setEditText(device);
        const QString strNote = pDlg->GetDeviceNote()->text();
        QVERIFY2(strNote.contains(note), qPrintable(strNote));
        QVERIFY(!strNote.contains(QStringLiteral("見つかっていません")));
        pDlg->GetOkButton()->click();
    });
    // The device is kept exactly as typed, including the malformed URL, which OK still accepts.
    QCOMPARE(QString::fromStdString(CPortMap().DeviceFor(1)), device);
    WithPortDialog([&](CPortDlg* pDlg) { QCOMPARE(pDlg->GetDeviceBox()->currentText(), device); });
}

void CPortDlgTest::UnlistedPathSaysWhetherItExists_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("note");
    // /dev/null exists but is not among the listed devices, so its note differs from the one for a
    // path that does not exist. Both notes are compared whole, and reject keeps either entry from
    // being saved.
    QTest::newRow("a path that is there") << "/dev/null" << "(検索には出ないデバイスです。この名前で開きます)";
    QTest::newRow("a path that is not") << "/nonexistent/ttyPAKRUN" << "(このデバイスは見つかっていません)";
}

void CPortDlgTest::UnlistedPathSaysWhetherItExists()
{
    QFETCH(QString, device);
    QFETCH(QString, note);
    WithPortDialog([&](CPortDlg* pDlg) {
        pDlg->GetDeviceBox()->setEditText(device);
        QCOMPARE(pDlg->GetDeviceNote()->text(), note);
        pDlg->reject();
    });
}

// Both lines start raised. DTR is cleared on port 1, then the arrow moves to port 2, which shows
// its own raised state, and RTS is cleared there. Stepping back shows port 1 as it was left, so
// one OK saves both ports' changes and not only the port shown.
void CPortDlgTest::ModemLinesAreKeptWithTheEntry()
{
    WithPortDialog([](CPortDlg* pDlg) {
        QVERIFY(pDlg->GetRaiseDtrBox()->isChecked());
        QVERIFY(pDlg->GetRaiseRtsBox()->isChecked());
        pDlg->GetRaiseDtrBox()->click();
        ClickArrow(pDlg, 1);
        QVERIFY(pDlg->GetRaiseDtrBox()->isChecked());
        pDlg->GetRaiseRtsBox()->click();
        ClickArrow(pDlg, -1);
        QVERIFY(!pDlg->GetRaiseDtrBox()->isChecked());
        QVERIFY(pDlg->GetRaiseRtsBox()->isChecked());
        pDlg->GetOkButton()->click();
    });
    QVERIFY(!CPortMap().LinesFor(1).bRaiseDtr);
    QVERIFY(CPortMap().LinesFor(1).bRaiseRts);
    QVERIFY(CPortMap().LinesFor(2).bRaiseDtr);
    QVERIFY(!CPortMap().LinesFor(2).bRaiseRts);
    // Reopening shows port 1's saved DTR state. Changing it and then rejecting leaves the saved
    // entry unchanged.
    WithPortDialog([](CPortDlg* pDlg) {
        QVERIFY(!pDlg->GetRaiseDtrBox()->isChecked());
        pDlg->GetRaiseDtrBox()->click();
        pDlg->reject();
    });
    QVERIFY(!CPortMap().LinesFor(1).bRaiseDtr);
}

// At 0 the wait box shows its special text instead of a number. The 30 set for port 1 is hidden
// while port 2, at 0, is shown, and it returns when the arrow steps back.
void CPortDlgTest::TheWaitForTheDeviceIsKeptWithTheEntry()
{
    WithPortDialog([](CPortDlg* pDlg) {
        QCOMPARE(pDlg->GetWaitBox()->text(), QStringLiteral("待たない"));
        pDlg->GetWaitBox()->setValue(30);
        ClickArrow(pDlg, 1);
        QCOMPARE(pDlg->GetWaitBox()->value(), 0);
        ClickArrow(pDlg, -1);
        QCOMPARE(pDlg->GetWaitBox()->text(), QStringLiteral("30 秒"));
        pDlg->GetOkButton()->click();
    });
    // The run opens port 1 waiting up to 30 s for its device, as --wait-device 30 does.
    QCOMPARE(CPortMap().ChoiceFor(1).nWaitDeviceMs, 30000);
    // Port 1's choice holds 30 s as 30 × 1000 = 30000 ms; port 2 was never changed and stays 0.
    QCOMPARE(CPortMap().ChoiceFor(2).nWaitDeviceMs, 0);
    WithPortDialog([](CPortDlg* pDlg) {
        QCOMPARE(pDlg->GetWaitBox()->value(), 30);
        pDlg->GetWaitBox()->setValue(0);
        pDlg->GetOkButton()->click();
    });
    QCOMPARE(CPortMap().WaitSecondsFor(1), 0);
}

// Runs every slot of CPortDlgTest with the given arguments; qExec returns 0 when all tests pass.
int RunPortDlgTests(int argc, char** argv)
{
    CPortDlgTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace pakrun::test

#include "PortDlgTest.moc"
