// The traffic pane on the real main window: it follows a run on a pty as the bytes go, keeps
// its shown state in the settings, stays within its bound under a flood, finds text and hex,
// and copies what is selected.

#include "GuiTestSupport.h"
#include "ViewTests.h"

#include "PortOneDevice.h"
#include "PtyDevice.h"
#include "app/MainFrame.h"
#include "app/TrafficPane.h"
#include "dlg/CommDlg.h"
#include "doc/PakrunView.h"
#include "serial/AppSettings.h"
#include "shell/CommandIds.h"
#include "shell/RunLock.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

namespace pakrun::test {

namespace {

/// A script that sends, is answered, and waits far longer than any test (it is cancelled).
const QString kExchange = QStringLiteral(
    "#Pakrun traffic test\n"
    "$Setting \"9600,n,8,1\"\n"
    "$[0] 02H,41H,42H,03H   # STX A B ETX\n"
    "$[1] 06H\n"
    ">START\n"
    ">SEND[0]\n"
    ">RECEIVE[1]\n"
    ">WAIT 600000\n"
    ">END\n");

constexpr int kFloodBytes = 2'000'000;

CTrafficPane* Pane()
{
    return CMainFrame::GetMainFrame()->GetTrafficPane();
}

QStringList PaneRows()
{
    return Pane()->GetText()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

/// The rows of the pane that match a dump row of the given direction.
QStringList RowsOf(const QString& strDirection)
{
    const QRegularExpression reRow(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} %1 [0-9A-F]{4} ; ").arg(strDirection));
    return PaneRows().filter(reRow);
}

/// The hex bytes of a dump row ("02 41 42 03").
QString HexOf(const QString& strRow)
{
    const qsizetype nStart = strRow.indexOf(QStringLiteral(" ; ")) + 3;
    return strRow.mid(nStart, strRow.indexOf(QStringLiteral(" : "), nStart) - nStart).trimmed();
}

QString Hex(const std::string& strBytes)
{
    return QByteArray::fromStdString(strBytes).toHex(' ').toUpper();
}

bool SettingShown()
{
    return OpenAppSettings().value(QString::fromLatin1(kTrafficPaneKey), false).toBool();
}

TrafficChunk Chunk(ECaptureDirection eDirection, const QByteArray& baBytes)
{
    return {eDirection, 1'700'000'000'000'000, baBytes};
}

} // namespace

class CTrafficPaneTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void HiddenByDefaultAndTheToggleIsKept();
    void FollowsARunAsItGoes();
    void StaysBoundedUnderAFlood();
    void FindsTextAndHex_data();
    void FindsTextAndHex();
    void HiddenPaneShowsTheNewestBytesWhenShown();
    void RunCapturesOnlyWhileThePaneIsShown();
    void SelectedRowsAreCopied();

private:
    CPortOneDevice m_device;
};

void CTrafficPaneTest::init()
{
    RestartMainFrame(QByteArray("#Pakrun\r\n"));
    m_device.Plug();
}

void CTrafficPaneTest::cleanup()
{
    m_device.Unplug();
    CTrafficPane::SaveShown(false);
}

// Hidden at the first start; View > Traffic shows and hides it, its check mark follows, and
// the choice holds for the next start, as does closing it by its own button.
void CTrafficPaneTest::HiddenByDefaultAndTheToggleIsKept()
{
    OpenAppSettings().remove(QString::fromLatin1(kTrafficPaneKey));
    RestartMainFrame(QByteArray("#Pakrun\r\n"));
    QAction* pToggle = CMainFrame::GetMainFrame()->GetAction(ID_VIEW_TRAFFIC);
    QVERIFY(Pane()->isHidden());
    QVERIFY(MenuBarTitles().contains(QStringLiteral("表示(&V)")));
    Trigger(ID_VIEW_TRAFFIC);
    QVERIFY(WaitForIdle());
    QVERIFY(Pane()->isVisible());
    QVERIFY(pToggle->isChecked());
    QVERIFY(SettingShown());

    RestartMainFrame(QByteArray("#Pakrun\r\n"));
    QVERIFY(!Pane()->isHidden());
    Pane()->close();
    QVERIFY(WaitForIdle());
    QVERIFY(!CMainFrame::GetMainFrame()->GetAction(ID_VIEW_TRAFFIC)->isChecked());
    QVERIFY(!SettingShown());
    RestartMainFrame(QByteArray("#Pakrun\r\n"));
    QVERIFY(Pane()->isHidden());
}

// The bytes show while the run still waits, each row with its time, direction and dump, in
// the order they went, coloured by direction.
void CTrafficPaneTest::FollowsARunAsItGoes()
{
    m_device->Answer(std::string("\x02" "AB\x03"), std::string("\x06"));
    Trigger(ID_VIEW_TRAFFIC);
    CPakrunView* pScript = NewWindowWithText(kExchange);
    Trigger(ID_COMM_START);
    QVERIFY(WaitFor([] { return RowsOf(QStringLiteral("受信")).size() == 1 || !CRunLock::IsRunning(); }));
    QVERIFY2(CRunLock::IsRunning(), "the rows came only at the end of the run");
    const QStringList rows = PaneRows();
    QVERIFY(pScript->GetCommDlg());
    pScript->GetCommDlg()->GetCancelButton()->click();
    QVERIFY(WaitForRunEnd());
    QCOMPARE(rows.size(), 2);
    QCOMPARE(HexOf(rows[0]), QStringLiteral("02 41 42 03"));
    QVERIFY(rows[0].contains(QStringLiteral(" 送信 ")) && rows[0].endsWith(QStringLiteral(" : .AB.")));
    QCOMPARE(HexOf(rows[1]), QStringLiteral("06"));
    QVERIFY(rows[1].contains(QStringLiteral(" 受信 ")));
    QVERIFY(rows[0].left(12) <= rows[1].left(12));
    QCOMPARE(PaneRows(), rows);
    // Sent and received rows have colours of their own.
    const QTextBlock first = Pane()->GetText()->document()->firstBlock();
    QVERIFY(!first.layout()->formats().isEmpty() && !first.next().layout()->formats().isEmpty());
    const QColor sent = first.layout()->formats().first().format.foreground().color();
    const QColor received = first.next().layout()->formats().first().format.foreground().color();
    QVERIFY(sent != received);
    QVERIFY(Pane()->GetNote().isEmpty());
}

// A flood of megabytes: the pane never holds more than its rows, says that rows were left
// out or dropped, and its last row holds the flood's last bytes.
void CTrafficPaneTest::StaysBoundedUnderAFlood()
{
    // The flood begins once the port is open and the request has gone.
    m_device->Answer(std::string("\x01"), CPtyDevice::FloodBytes(kFloodBytes));
    Trigger(ID_VIEW_TRAFFIC);
    NewWindowWithText(
        QStringLiteral("#Pakrun flood\n$Setting \"9600,n,8,1\"\n$[0] 01H\n>START\n>SEND[0]\n>RECEIVE %1\n>END\n")
            .arg(kFloodBytes));
    Trigger(ID_COMM_START);
    QVERIFY(WaitFor([] { return !CRunLock::IsRunning(); }));
    QVERIFY(WaitForRunEnd());
    QVERIFY(WaitForIdle());

    QPlainTextEdit* pText = Pane()->GetText();
    QVERIFY(pText->document()->blockCount() <= CTrafficPane::kMaxLines);
    QVERIFY(pText->toPlainText().contains(QStringLiteral("バイトは表示していません")));
    // Every byte value came: none shows as a replacement character.
    QVERIFY(!pText->toPlainText().contains(QChar::ReplacementCharacter));
    const QStringList received = RowsOf(QStringLiteral("受信"));
    QVERIFY(!received.isEmpty());
    const QString strLast = HexOf(received.last());
    const std::string strFlood = CPtyDevice::FloodBytes(kFloodBytes);
    const int nLastBytes = static_cast<int>(strLast.count(QLatin1Char(' ')) + 1);
    QCOMPARE(strLast, Hex(strFlood.substr(strFlood.size() - nLastBytes)));

    // Batches far beyond the bound keep the rows at the cap and say so.
    for (int i = 0; i < CTrafficPane::kMaxLines / CTrafficPane::kRowsPerBatch + 10; ++i)
        Pane()->AddTraffic({{Chunk(ECaptureDirection::Received, QByteArray(64 * 1024, 'x'))}, 0});
    QCOMPARE(pText->document()->blockCount(), CTrafficPane::kMaxLines);
    QVERIFY(Pane()->GetNote().contains(QString::number(CTrafficPane::kMaxLines)));
}

void CTrafficPaneTest::FindsTextAndHex_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("selected");  // empty: not found
    QTest::newRow("text") << "HELLO" << "HELLO";
    QTest::newRow("hex as shown") << "48 45 4C" << "48 45 4C";
    QTest::newRow("hex run together, lower case") << "48454c4c" << "48 45 4C 4C";
    QTest::newRow("hex with 0x") << "0x06" << "06";
    QTest::newRow("absent") << "WORLD" << "";
    QTest::newRow("absent hex") << "FF FE" << "";
}

// The find field looks for the text as typed and for hex bytes in the hex column, once round
// the rows; what it did not find is said beside it.
void CTrafficPaneTest::FindsTextAndHex()
{
    QFETCH(QString, typed);
    QFETCH(QString, selected);
    Trigger(ID_VIEW_TRAFFIC);
    Pane()->AddTraffic({{Chunk(ECaptureDirection::Sent, QByteArray("\x02HELLO\x03")),
                         Chunk(ECaptureDirection::Received, QByteArray("\x06"))},
                        0});
    // From the end, so that finding must go round.
    Pane()->GetText()->moveCursor(QTextCursor::End);
    auto* pFind = Pane()->findChild<QLineEdit*>(QStringLiteral("TrafficFind"));
    pFind->setText(typed);
    QTest::keyClick(pFind, Qt::Key_Return);
    QCOMPARE(Pane()->GetText()->textCursor().selectedText(), selected);
    QCOMPARE(Pane()->GetNote().isEmpty(), !selected.isEmpty());
}

// While hidden the pane lays nothing out; shown again, it has the newest bytes and says how
// many older ones it did not keep.
void CTrafficPaneTest::HiddenPaneShowsTheNewestBytesWhenShown()
{
    QVERIFY(Pane()->isHidden());
    for (int i = 0; i < 8; ++i)
        Pane()->AddTraffic({{Chunk(ECaptureDirection::Received, QByteArray(64 * 1024, static_cast<char>('a' + i)))}, 0});
    QVERIFY(Pane()->GetText()->document()->isEmpty());
    Trigger(ID_VIEW_TRAFFIC);
    QVERIFY(WaitFor([] { return !Pane()->GetText()->document()->isEmpty(); }));
    const QStringList rows = PaneRows();
    QVERIFY(rows.first().contains(QStringLiteral("バイトは表示していません")));
    QVERIFY(rows.last().endsWith(QStringLiteral(" : hhhhhhhhhhhhhhhh")));
    QVERIFY(rows.size() <= CTrafficPane::kRowsPerBatch + 1);
}

// A run captures nothing for a hidden pane; shown during the run, the pane shows the bytes
// from then on.
void CTrafficPaneTest::RunCapturesOnlyWhileThePaneIsShown()
{
    m_device->Answer(std::string("\x02" "AB\x03"), std::string("\x06"));
    QVERIFY(Pane()->isHidden());
    CPakrunView* pScript = NewWindowWithText(QStringLiteral(
        "#Pakrun\n$[0] 02H,41H,42H,03H\n$[1] 06H\n>START\n>SEND[0]\n>RECEIVE[1]\n>RECEIVE 1\n>END\n"));
    Trigger(ID_COMM_START);
    QVERIFY(WaitFor([pScript] {
        return pScript->GetCommDlg() && pScript->GetCommDlg()->GetProgressText().contains(QStringLiteral(">RECEIVE 1"));
    }));
    Pane()->show();
    m_device->Write("Z");
    QVERIFY(WaitForRunEnd());
    QVERIFY(WaitForIdle());
    QCOMPARE(RowsOf(QStringLiteral("送信")).size(), 0);
    const QStringList received = RowsOf(QStringLiteral("受信"));
    QCOMPARE(received.size(), 1);
    QCOMPARE(HexOf(received[0]), QStringLiteral("5A"));
}

// Rows can be selected and copied with the keyboard, as from the log.
void CTrafficPaneTest::SelectedRowsAreCopied()
{
    Trigger(ID_VIEW_TRAFFIC);
    Pane()->AddTraffic({{Chunk(ECaptureDirection::Sent, QByteArray("\x02" "AB\x03"))}, 0});
    QPlainTextEdit* pText = Pane()->GetText();
    pText->setFocus();
    pText->selectAll();
    QApplication::clipboard()->clear();
    QTest::keyClick(pText, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(WaitFor([] { return QApplication::clipboard()->text().contains(QStringLiteral("02 41 42 03")); }, 5000));
}

int RunTrafficPaneTests(int argc, char** argv)
{
    CTrafficPaneTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace pakrun::test

#include "TrafficPaneTest.moc"
