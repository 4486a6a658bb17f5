// The log folder: the names of its files, writing them (never over another, never in part),
// the logs of finished, cancelled and failed runs on a pty device kept there with the bytes a
// save of the window writes, and the prompt before an unkept log window closes.

#include "GuiTestSupport.h"
#include "ViewTests.h"

#include "PortOneDevice.h"
#include "PtyDevice.h"
#include "SmallDisk.h"
#include "app/ChildFrame.h"
#include "app/CommandTable.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "app/PakrunApp.h"
#include "app/RunHistory.h"
#include "dlg/RecentRunsDlg.h"
#include "dlg/CommDlg.h"
#include "doc/LogFolder.h"
#include "text/FileName.h"
#include "doc/LogWindowText.h"
#include "doc/PakrunDoc.h"
#include "doc/PakrunView.h"
#include "serial/AppSettings.h"
#include "shell/CommandIds.h"
#include "shell/FileDialog.h"
#include "shell/RunLock.h"
#include "text/Cp932Codec.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <memory>

namespace pakrun::test {

namespace {

const QString kScript = QStringLiteral(
    "#Pakrun log folder test\n"
    "$Setting \"9600,n,8,1\"\n"
    "$[0] 02H,41H,42H,03H\n"
    "$[1] 06H\n"
    ">START\n"
    ">SEND[0]\n"
    ">RECEIVE[1]\n"
    ">END\n");

const QByteArray kRequest("\x02" "AB\x03");

/// How a run of the test ends.
enum class EEnd { Finished, Cancelled, LineLost, TimedOut };

/// How a log window is closed.
enum class EClose { FileClose, CloseBox, CloseNoSave, Quit };

/// The files of a folder, hidden ones included, by name.
QStringList FolderFiles(const QString& strPath)
{
    return QDir(strPath).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

/// A log of a few lines as a run writes it (CP932, CR LF), with a character column of any bytes.
QByteArray SomeLog()
{
    return QByteArray("Pakrun - \x8e\xc0\x8d\x73\x8c\x8b\x89\xca [ probe.txt ]\r\n\r\n>START  at 2026-12-17 07:11:05\r\n"
                      "\t0000 ; 81 FF 80                                        : \x81\xff\x80\r\n");
}

/// A log as a run keeps it in the folder, for the script baScript started at baStart
/// ("2026-12-03 10:00:00"), whose last lines are baEnd.
QByteArray KeptLog(const QByteArray& baScript, const QByteArray& baStart, const QByteArray& baEnd)
{
    const QByteArray baStars(78, '*');
    const QByteArray baDashes(78, '-');
    return "Pakrun - \x8e\xc0\x8d\x73\x8c\x8b\x89\xca [ " + baScript + " ]\r\n\r\n" + baStars + "\r\n"
        " $Setting \"9600,n,8,1\"\r\n" + baStars + "\r\n\r\n>START  at " + baStart + "\r\n>SEND[0]\r\n" + baDashes +
        "\r\n0000 ; 02 41 03                                        : .A.\r\n" + baDashes + "\r\n" + baEnd;
}

/// The rows of pList as the user reads them: the texts of the given columns (all when none
/// are given), joined by '|'.
QStringList ListRows(const QTreeWidget* pList, QList<int> columns = {})
{
    if (columns.isEmpty()) {
        for (int nColumn = 0; nColumn < pList->columnCount(); ++nColumn)
            columns << nColumn;
    }
    QStringList rows;
    for (int i = 0; i < pList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* pItem = pList->topLevelItem(i);
        QStringList texts;
        for (const int nColumn : columns)
            texts << pItem->text(nColumn);
        rows << texts.join(u'|');
    }
    return rows;
}

} // namespace

class CLogFolderTest : public QObject {
    Q_OBJECT
public slots:
    /// Stands in for a file manager, so that a test never starts the desktop's own.
    void OpenUrl(const QUrl& url) { m_openedUrls.append(url); }

private slots:
    void init();
    void cleanup();
    void NamesOfTheFiles_data();
    void NamesOfTheFiles();
    void KeepNeverReplacesAFile();
    void KeepFailsWhole_data();
    void KeepFailsWhole();
    void ALongLogNamesItsKeptFile();
    void RunsLeaveTheirLogInTheFolder_data();
    void RunsLeaveTheirLogInTheFolder();
    void ClosingAsksOnlyForAnUnkeptLog_data();
    void ClosingAsksOnlyForAnUnkeptLog();
    void SaveFromThePromptKeepsTheLog();
    void AFolderThatCannotBeWrittenLosesNoWindow();
    void KeepingIsAMenuSettingOnByDefault();
    void MenuOpensTheFolder_data();
    void MenuOpensTheFolder();
    void RecentRunsOpenTheirLogsByKeyboard();
    void RecentRunsAreBoundedAndKept();
    void RecentRunsListTheFolderAndShowIt();

private:
    /// Runs the script of pView to its end against a device that answers it.
    bool RunToEnd(CPakrunView* pView);
    /// A log window as a run of the script named strScript opens it; its view.
    CPakrunView* HandOverLog(const QByteArray& baLog, const QString& strScript = QStringLiteral("probe"));
    /// Closes the window of pView as eClose does; true when it is gone.
    bool Close(CPakrunView* pView, EClose eClose);

    CPortOneDevice m_device;
    QTemporaryDir m_dir;
    QList<QUrl> m_openedUrls;
};

void CLogFolderTest::init()
{
    // The folder is emptied: it must be the test program's own, never a user's.
    const QString strDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    QVERIFY(!strDataHome.isEmpty());
    QVERIFY(CLogFolder::DefaultPath().startsWith(strDataHome + QLatin1Char('/')));
    if (QFileInfo(CLogFolder::DefaultPath()).isDir())
        QVERIFY(QDir(CLogFolder::DefaultPath()).removeRecursively());
    else
        QFile::remove(CLogFolder::DefaultPath());
    CPakrunApp::GetApp()->SetKeepingLogs(true);
    RestartMainFrame(QByteArray("#Pakrun\r\n"));
    m_device.Plug();
    m_openedUrls.clear();
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "OpenUrl");
}

void CLogFolderTest::cleanup()
{
    m_device.Unplug();
    CPakrunApp::GetApp()->SetKeepingLogs(true);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

CPakrunView* CLogFolderTest::HandOverLog(const QByteArray& baLog, const QString& strScript)
{
    const qsizetype nBefore = ChildFrames().size();
    RunRecord record;
    record.strScript = strScript;
    CPakrunApp::GetApp()->GetDocTemplate()->HandOverText(baLog, record);
    if (!WaitFor([nBefore] { return ChildFrames().size() == nBefore + 1; }))
        return nullptr;
    return ActiveView();
}

bool CLogFolderTest::Close(CPakrunView* pView, EClose eClose)
{
    QPointer<CChildFrame> pFrame = CChildFrame::FromWidget(pView);
    CMainFrame::GetMainFrame()->GetMdiArea()->setActiveSubWindow(pFrame);
    switch (eClose) {
    case EClose::FileClose: Trigger(ID_FILE_CLOSE); break;
    case EClose::CloseBox: pFrame->close(); break;
    case EClose::CloseNoSave: Trigger(ID_CLOSE_NOSAVE); break;
    case EClose::Quit: CMainFrame::GetMainFrame()->close(); break;
    }
    auto isGone = [pFrame] { return !pFrame || !pFrame->isVisible(); };
    // Close without saving posts the close; the others close (or ask) before they return.
    if (eClose == EClose::CloseNoSave)
        WaitFor(isGone);
    return isGone();
}

void CLogFolderTest::NamesOfTheFiles_data()
{
    QTest::addColumn<QString>("strPathName");
    QTest::addColumn<QString>("strTitle");
    QTest::addColumn<QString>("strExpected");
    QTest::newRow("file") << QStringLiteral("/w/probe.txt") << QStringLiteral("probe.txt") << QStringLiteral("probe");
    QTest::newRow("only the last extension goes") << QStringLiteral("/w/board.v2.txt") << QStringLiteral("board.v2.txt")
                                                  << QStringLiteral("board.v2");
    QTest::newRow("untitled") << QString() << QStringLiteral("Pakrun3") << QStringLiteral("Pakrun3");
    QTest::newRow("Japanese") << QStringLiteral("/w/通信テスト.txt") << QStringLiteral("通信テスト.txt")
                              << QStringLiteral("通信テスト");
    QTest::newRow("separators and refused characters") << QStringLiteral("/w/a\\b:c*d?e\"f<g>h|i.txt") << QString()
                                                      << QStringLiteral("a_b_c_d_e_f_g_h_i");
    QTest::newRow("control characters") << QString() << QStringLiteral("tab\there\nnew\x7f") << QStringLiteral("tab_here_new_");
    QTest::newRow("dots and blanks at the ends") << QString() << QStringLiteral(" ..x.. ") << QStringLiteral("x");
    QTest::newRow("a name that is not UTF-8") << FileNameFromBytes("/w/\x83" "e\x83X\x83g.txt")
                                              << QStringLiteral("\\x83e\\x83X\\x83g.txt") << QStringLiteral("_x83e_x83X_x83g");
    QTest::newRow("nothing left") << QStringLiteral("/w/.txt") << QString() << QStringLiteral("Pakrun");
    QTest::newRow("only dots") << QString() << QStringLiteral("...") << QStringLiteral("Pakrun");
    QTest::newRow("long") << QString() << QString(100, QLatin1Char('x')) << QString(64, QLatin1Char('x'));
    // A cut never splits a character outside the basic plane.
    QTest::newRow("long, cut before a surrogate pair")
        << QString() << QString(63, QLatin1Char('x')) + QStringLiteral("\U0001F600yz") << QString(63, QLatin1Char('x'));
}

void CLogFolderTest::NamesOfTheFiles()
{
    QFETCH(QString, strPathName);
    QFETCH(QString, strTitle);
    QFETCH(QString, strExpected);
    const QDateTime when(QDate(2026, 12, 7), QTime(17, 1, 5));
    QCOMPARE(CLogFolder::BaseName(CLogFolder::ScriptName(strPathName, strTitle), when),
             strExpected + QStringLiteral("-20261207-170105"));
}

void CLogFolderTest::KeepNeverReplacesAFile()
{
    const CLogFolder folder(m_dir.filePath(QStringLiteral("keep/logs")));
    const QDateTime when(QDate(2026, 12, 17), QTime(7, 11, 5));
    QString strError;
    // The folder is made when missing.
    const QString strFirst = folder.Keep(QStringLiteral("probe"), "first", when, strError);
    QCOMPARE(strFirst, folder.GetPath() + QStringLiteral("/probe-20261217-071105.log"));
    QVERIFY(strError.isEmpty());
    QCOMPARE(folder.Keep(QStringLiteral("probe"), "second", when, strError),
             folder.GetPath() + QStringLiteral("/probe-20261217-071105-2.log"));
    QCOMPARE(folder.Keep(QStringLiteral("probe"), SomeLog(), when, strError),
             folder.GetPath() + QStringLiteral("/probe-20261217-071105-3.log"));
    QCOMPARE(ReadBytes(strFirst), QByteArray("first"));
    QCOMPARE(ReadBytes(folder.GetPath() + QStringLiteral("/probe-20261217-071105-3.log")), SomeLog());
    // Nothing else is left in the folder (no temporary file).
    QCOMPARE(FolderFiles(folder.GetPath()),
             QStringList({QStringLiteral("probe-20261217-071105-2.log"), QStringLiteral("probe-20261217-071105-3.log"),
                          QStringLiteral("probe-20261217-071105.log")}));
}

void CLogFolderTest::KeepFailsWhole_data()
{
    QTest::addColumn<bool>("bFullDisk");
    QTest::newRow("a file where the folder should be") << false;
    QTest::newRow("a full disk") << true;
}

void CLogFolderTest::KeepFailsWhole()
{
    QFETCH(bool, bFullDisk);
    std::unique_ptr<CSmallDisk> pDisk;
    QString strPath = m_dir.filePath(QStringLiteral("file-not-folder"));
    if (bFullDisk) {
        pDisk = std::make_unique<CSmallDisk>(64 * 1024);
        if (!pDisk->IsMounted())
            QSKIP(pDisk->Failure().c_str());
        strPath = QString::fromStdString(pDisk->Path()) + QStringLiteral("/logs");
    } else {
        QVERIFY(WriteBytes(strPath, "a file"));
    }
    const CLogFolder folder(strPath);
    QString strError;
    const QString strKept = folder.Keep(QStringLiteral("probe"), QByteArray(512 * 1024, 'x'), QDateTime::currentDateTime(), strError);
    QVERIFY(strKept.isEmpty());
    QVERIFY2(strError.contains(strPath), qPrintable(strError));
    if (bFullDisk) {
        QVERIFY2(strError.contains(QStringLiteral("ディスクに空きがありません")), qPrintable(strError));
        // Not even a part of it stays.
        QCOMPARE(FolderFiles(strPath), QStringList());
    } else {
        QCOMPARE(ReadBytes(strPath), QByteArray("a file"));
    }
}

void CLogFolderTest::ALongLogNamesItsKeptFile()
{
    QByteArray baLog;
    for (int i = 0; i < 2000; ++i)
        baLog += "line " + QByteArray::number(i) + "\r\n";
    const CLogFolder folder(m_dir.filePath(QStringLiteral("long")));
    QString strError;
    const QString strKept = folder.Keep(QStringLiteral("long"), baLog, QDateTime::currentDateTime(), strError);
    QVERIFY2(!strKept.isEmpty(), qPrintable(strError));
    // The window's note names the kept file, and no second copy goes to the temporary folder.
    const QString strTemp = m_dir.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(strTemp));
    const QByteArray baOldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(strTemp));
    const QByteArray baText = LogWindowText(baLog, 4096, strKept);
    if (baOldTemp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", baOldTemp);
    QVERIFY(baText.size() <= 4096);
    QVERIFY2(FromCp932(baText).contains(QStringLiteral("ログ全体: ") + strKept + QStringLiteral("\r\n")), baText.constData());
    QCOMPARE(FolderFiles(strTemp), QStringList());
    QCOMPARE(ReadBytes(strKept), baLog);
}

void CLogFolderTest::RunsLeaveTheirLogInTheFolder_data()
{
    QTest::addColumn<EEnd>("eEnd");
    QTest::addColumn<bool>("bSavedScript");
    QTest::addColumn<QString>("strStatus");
    QTest::newRow("finished, script in a file") << EEnd::Finished << true << QStringLiteral("Status:OK");
    QTest::newRow("cancelled") << EEnd::Cancelled << false << QStringLiteral("Status:CANCELED");
    QTest::newRow("line lost") << EEnd::LineLost << false << QStringLiteral("Status:LINE LOST");
    QTest::newRow("timed out") << EEnd::TimedOut << false << QStringLiteral("Status:TIMEOUT");
}

void CLogFolderTest::RunsLeaveTheirLogInTheFolder()
{
    QFETCH(EEnd, eEnd);
    QFETCH(bool, bSavedScript);
    QFETCH(QString, strStatus);
    QString strScript = kScript;
    if (eEnd == EEnd::TimedOut)
        strScript.replace(QStringLiteral(">START\n"), QStringLiteral(">START\n$Timeout 300\n"));
    if (eEnd == EEnd::LineLost)
        strScript.replace(QStringLiteral(">RECEIVE[1]"), QStringLiteral(">RECEIVE 5"));

    CPakrunView* pScript = nullptr;
    if (bSavedScript) {
        const QString strPath = m_dir.filePath(QStringLiteral("probe.txt"));
        QVERIFY(WriteBytes(strPath, strScript.toLatin1().replace("\n", "\r\n")));
        QVERIFY(CPakrunApp::GetApp()->OpenDocumentFile(&strPath));
        pScript = ActiveView();
    } else {
        pScript = NewWindowWithText(strScript);
    }
    QVERIFY(pScript);
    auto receiving = [pScript](const QString& strText) {
        return [pScript, strText] { return pScript->GetCommDlg() && pScript->GetCommDlg()->GetProgressText().contains(strText); };
    };
    switch (eEnd) {
    case EEnd::Finished: m_device->Answer(kRequest.toStdString(), std::string("\x06")); break;
    case EEnd::Cancelled:
        DoWhen(pScript, receiving(QStringLiteral(">RECEIVE[1]")), [pScript] { pScript->GetCommDlg()->GetCancelButton()->click(); });
        break;
    case EEnd::LineLost:
        m_device->Answer(kRequest.toStdString(), std::string("\x15\x16"));
        DoWhen(pScript, receiving(QStringLiteral("2 / 5 バイト")), [this] { m_device->HangUp(); });
        AnswerNextBox();
        break;
    case EEnd::TimedOut: AnswerNextBox(); break;
    }

    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    Trigger(ID_COMM_START);
    QVERIFY(WaitFor([] { return ChildFrames().size() == 2; }));
    const QDateTime after = QDateTime::currentDateTime();
    QVERIFY(AllAnswered());
    CPakrunView* pLog = ActiveView();
    QVERIFY(pLog != pScript);

    const QStringList files = FolderFiles(CLogFolder::DefaultPath());
    QCOMPARE(files.size(), 1);
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^(.*)-(\\d{8}-\\d{6})\\.log$")).match(files[0]);
    QVERIFY2(match.hasMatch(), qPrintable(files[0]));
    QCOMPARE(match.captured(1), bSavedScript ? QStringLiteral("probe") : QStringLiteral("Pakrun1"));
    const QDateTime kept = QDateTime::fromString(match.captured(2), QStringLiteral("yyyyMMdd-HHmmss"));
    QVERIFY2(kept >= before && kept <= after, qPrintable(match.captured(2)));
    const QByteArray baKept = ReadBytes(QDir(CLogFolder::DefaultPath()).filePath(files[0]));
    QVERIFY2(baKept.contains(strStatus.toLatin1()), baKept.constData());
    // The window is titled after the script and the run's start, the time the file is named by.
    QCOMPARE(pLog->GetDocument()->GetTitle(),
             (bSavedScript ? QStringLiteral("probe.txt") : QStringLiteral("Pakrun1")) + QLatin1Char(' ') + kept.toString(QStringLiteral("HH:mm:ss")));

    // The very bytes a save of the window writes; Save proposes the kept file's name and place.
    const QString strSaved = m_dir.filePath(QStringLiteral("saved.log"));
    CFileDialog::SetNextFileName(strSaved);
    Trigger(ID_FILE_SAVE_AS);
    QCOMPARE(CFileDialog::LastProposedName(), QDir(CLogFolder::DefaultPath()).filePath(files[0]));
    QCOMPARE(ReadBytes(strSaved), baKept);
    QCOMPARE(CMainFrame::GetMainFrame()->GetMessagePane()->text(), CommandText(kReadyText));
}

void CLogFolderTest::ClosingAsksOnlyForAnUnkeptLog_data()
{
    QTest::addColumn<bool>("bKeeping");
    QTest::addColumn<bool>("bSavedFirst");
    QTest::addColumn<EClose>("eClose");
    QTest::addColumn<bool>("bAsks");
    QTest::newRow("kept, File>Close") << true << false << EClose::FileClose << false;
    QTest::newRow("kept, close box") << true << false << EClose::CloseBox << false;
    QTest::newRow("kept, quit") << true << false << EClose::Quit << false;
    QTest::newRow("not kept, File>Close") << false << false << EClose::FileClose << true;
    QTest::newRow("not kept, close box") << false << false << EClose::CloseBox << true;
    QTest::newRow("not kept, quit") << false << false << EClose::Quit << true;
    // The button's name is the answer already.
    QTest::newRow("not kept, close without saving") << false << false << EClose::CloseNoSave << false;
    QTest::newRow("not kept but saved, File>Close") << false << true << EClose::FileClose << false;
    QTest::newRow("not kept but saved, quit") << false << true << EClose::Quit << false;
}

void CLogFolderTest::ClosingAsksOnlyForAnUnkeptLog()
{
    QFETCH(bool, bKeeping);
    QFETCH(bool, bSavedFirst);
    QFETCH(EClose, eClose);
    QFETCH(bool, bAsks);
    CPakrunApp::GetApp()->SetKeepingLogs(bKeeping);
    CPakrunView* pLog = HandOverLog(SomeLog());
    QVERIFY(pLog);
    QCOMPARE(FolderFiles(CLogFolder::DefaultPath()).size(), bKeeping ? 1 : 0);
    if (bSavedFirst) {
        CFileDialog::SetNextFileName(m_dir.filePath(QStringLiteral("saved-first.log")));
        Trigger(ID_FILE_SAVE);
        QCOMPARE(ReadBytes(m_dir.filePath(QStringLiteral("saved-first.log"))), SomeLog());
    }

    // Cancel keeps the window; a box that should not come is cancelled and fails the test.
    AnswerNextBox(QStringLiteral("キャンセル"));
    QCOMPARE(Close(pLog, eClose), !bAsks);
    QCOMPARE(AllAnswered(), bAsks);
    const QList<SeenBox> boxes = TakeSeenBoxes();
    if (!bAsks) {
        QVERIFY(boxes.isEmpty());
        return;
    }
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].strCaption, QStringLiteral("Pakrun"));
    QCOMPARE(boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(boxes[0].strText, QStringLiteral("%1 の実行ログは保存されていません。ログフォルダーにも残っていません。\n保存しますか?")
                                   .arg(pLog->GetDocument()->GetTitle()));
    QVERIFY(CMainFrame::GetMainFrame()->isVisible());
    // Discard lets it go, once asked.
    AnswerNextBox(QStringLiteral("破棄"));
    QVERIFY(Close(pLog, eClose));
    QVERIFY(AllAnswered());
    QCOMPARE(TakeSeenBoxes().size(), 1);
}

void CLogFolderTest::SaveFromThePromptKeepsTheLog()
{
    CPakrunApp::GetApp()->SetKeepingLogs(false);
    CPakrunView* pLog = HandOverLog(SomeLog());
    QVERIFY(pLog);
    const QString strSaved = m_dir.filePath(QStringLiteral("from-prompt.log"));
    AnswerNextBox(QStringLiteral("保存"), [strSaved] { CFileDialog::SetNextFileName(strSaved); });
    QVERIFY(Close(pLog, EClose::Quit));
    QVERIFY(AllAnswered());
    QCOMPARE(ReadBytes(strSaved), SomeLog());
}

void CLogFolderTest::AFolderThatCannotBeWrittenLosesNoWindow()
{
    const QString strFolder = CLogFolder::DefaultPath();
    QVERIFY(WriteBytes(strFolder, "not a folder"));
    QLabel* pPane = CMainFrame::GetMainFrame()->GetMessagePane();

    // The window opens all the same, the status bar tells, and the log asks before it goes.
    CPakrunView* pLog = HandOverLog(SomeLog());
    QVERIFY(pLog);
    QVERIFY(ViewText(pLog).startsWith(QStringLiteral("Pakrun - 実行結果 [ probe.txt ]\n")));
    QVERIFY(TakeSeenBoxes().isEmpty());
    QVERIFY2(pPane->text().startsWith(QStringLiteral("★ 実行ログをログフォルダーに残せませんでした")), qPrintable(pPane->text()));
    QVERIFY2(pPane->text().contains(strFolder), qPrintable(pPane->text()));
    AnswerNextBox(QStringLiteral("キャンセル"));
    QVERIFY(!Close(pLog, EClose::FileClose));
    QCOMPARE(TakeSeenBoxes().size(), 1);

    // Once the folder can be written again, the next log is kept and the message goes.
    QVERIFY(QFile::remove(strFolder));
    QVERIFY(HandOverLog(SomeLog()));
    QCOMPARE(FolderFiles(strFolder).size(), 1);
    QCOMPARE(pPane->text(), CommandText(kReadyText));
}

void CLogFolderTest::KeepingIsAMenuSettingOnByDefault()
{
    QAction* pKeep = CMainFrame::GetMainFrame()->GetAction(ID_LOG_KEEP);
    QVERIFY(IsCommandEnabled(ID_LOG_KEEP));
    QVERIFY(pKeep->isCheckable());
    QVERIFY(pKeep->isChecked());

    // Switched off, it stays off after a restart, and a log is no longer kept.
    Trigger(ID_LOG_KEEP);
    QVERIFY(WaitForIdle());
    QVERIFY(!pKeep->isChecked());
    QCOMPARE(OpenAppSettings().value(QStringLiteral("Settings/KeepLogs")), QVariant(false));
    RestartMainFrame(QByteArray("#Pakrun\r\n"));
    pKeep = CMainFrame::GetMainFrame()->GetAction(ID_LOG_KEEP);
    QVERIFY(WaitForIdle());
    QVERIFY(!pKeep->isChecked());
    QVERIFY(HandOverLog(SomeLog()));
    QCOMPARE(FolderFiles(CLogFolder::DefaultPath()), QStringList());

    // Switched on again, the next log is kept.
    Trigger(ID_LOG_KEEP);
    QVERIFY(WaitForIdle());
    QVERIFY(pKeep->isChecked());
    QVERIFY(HandOverLog(SomeLog()));
    QCOMPARE(FolderFiles(CLogFolder::DefaultPath()).size(), 1);
}

void CLogFolderTest::MenuOpensTheFolder_data()
{
    QTest::addColumn<bool>("bFileInItsPlace");
    QTest::newRow("a missing folder is made") << false;
    QTest::newRow("a file in its place is told") << true;
}

void CLogFolderTest::MenuOpensTheFolder()
{
    QFETCH(bool, bFileInItsPlace);
    const QString strFolder = CLogFolder::DefaultPath();
    const QString strChosen = m_dir.filePath(QStringLiteral("chosen.log"));
    if (bFileInItsPlace) {
        QVERIFY(WriteBytes(strFolder, "not a folder"));
        AnswerNextBox();
    } else {
        // No file manager in the test's world: the folder is shown in the program's own
        // Open dialog, and the file chosen there opens.
        QVERIFY(WriteBytes(strChosen, SomeLog()));
        CFileDialog::SetNextFileName(strChosen);
    }
    // With no child window as with one.
    QVERIFY(IsCommandEnabled(ID_LOG_FOLDER));
    Trigger(ID_LOG_FOLDER);
    QVERIFY(AllAnswered());
    const QList<SeenBox> boxes = TakeSeenBoxes();
    QCOMPARE(m_openedUrls, QList<QUrl>());
    if (bFileInItsPlace) {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].strText, QStringLiteral("%1 はフォルダーではありません。").arg(strFolder));
        QVERIFY(ChildFrames().isEmpty());
        return;
    }
    QVERIFY(boxes.isEmpty());
    QVERIFY(QFileInfo(strFolder).isDir());
    QCOMPARE(CFileDialog::LastOpenFolder(), strFolder);
    QVERIFY(WaitForIdle());
    QCOMPARE(ActiveView()->GetDocument()->GetPathName(), strChosen);
}

bool CLogFolderTest::RunToEnd(CPakrunView* pView)
{
    const qsizetype nBefore = ChildFrames().size();
    CMainFrame::GetMainFrame()->GetMdiArea()->setActiveSubWindow(CChildFrame::FromWidget(pView));
    m_device->Answer(kRequest.toStdString(), std::string("\x06"));
    Trigger(ID_COMM_START);
    return WaitFor([nBefore] { return ChildFrames().size() == nBefore + 1 && !CRunLock::IsRunning(); });
}

void CLogFolderTest::RecentRunsOpenTheirLogsByKeyboard()
{
    {
        QSettings settings = OpenAppSettings();
        settings.remove(QStringLiteral("Recent Runs"));
    }
    RestartMainFrame(QByteArray("#Pakrun\r\n"));
    // A run of a script file with its log kept, then one of an untitled script without.
    const QString strPath = m_dir.filePath(QStringLiteral("probe.txt"));
    QVERIFY(WriteBytes(strPath, kScript.toLatin1().replace("\n", "\r\n")));
    QVERIFY(CPakrunApp::GetApp()->OpenDocumentFile(&strPath));
    QVERIFY(RunToEnd(ActiveView()));
    const QStringList files = FolderFiles(CLogFolder::DefaultPath());
    QCOMPARE(files.size(), 1);
    const QString strKept = QDir(CLogFolder::DefaultPath()).filePath(files[0]);
    CPakrunApp::GetApp()->SetKeepingLogs(false);
    QVERIFY(RunToEnd(NewWindowWithText(kScript)));
    QCOMPARE(FolderFiles(CLogFolder::DefaultPath()).size(), 1);

    QStringList rows;
    bool bOpenForUnkept = true;
    bool bOpenForKept = false;
    AnswerNextDialog([&](QWidget* pModal) {
        auto* pDlg = qobject_cast<CRecentRunsDlg*>(pModal);
        QVERIFY(pDlg);
        // Closed on every way out, so that a failed check cannot leave it waiting.
        const auto closer = qScopeGuard([pModal] { pModal->close(); });
        QTreeWidget* pList = pDlg->GetList();
        rows = ListRows(pList, {0, 3, 4});
        // The newest run is current, and has no log to open.
        QVERIFY(WaitFor([pDlg] { return pDlg->GetSearchEdit()->hasFocus(); }));
        bOpenForUnkept = pDlg->GetOpenButton()->isEnabled();
        // Typed into the search: only the script's run is left, and current.
        QTest::keyClicks(pDlg->GetSearchEdit(), QStringLiteral("PROBE"));
        QVERIFY(pList->topLevelItem(0)->isHidden());
        QCOMPARE(pList->currentItem(), pList->topLevelItem(1));
        bOpenForKept = pDlg->GetOpenButton()->isEnabled();
        // Down goes to the list, Enter opens its run's log.
        QTest::keyClick(pDlg->GetSearchEdit(), Qt::Key_Down);
        QVERIFY(pList->hasFocus());
        QTest::keyClick(pList, Qt::Key_Return);
    });
    Trigger(ID_RECENT_RUNS);
    QVERIFY(AllAnswered());
    QCOMPARE(rows, (QStringList{QStringLiteral("Pakrun1|完了|(残していません)"),
                                QStringLiteral("probe.txt|完了|") + QDir::toNativeSeparators(strKept)}));
    QVERIFY(!bOpenForUnkept);
    QVERIFY(bOpenForKept);
    QVERIFY(WaitForIdle());
    QCOMPARE(ActiveView()->GetDocument()->GetPathName(), strKept);
}

void CLogFolderTest::RecentRunsAreBoundedAndKept()
{
    CRunHistory history;
    for (int i = 0; i < CRunHistory::kMaxRuns + 5; ++i) {
        RunRecord record;
        record.strScript = QStringLiteral("run%1.txt").arg(i);
        record.strScriptPath = m_dir.filePath(record.strScript);
        record.start = QDateTime(QDate(2026, 12, 17), QTime(10, 0, 0)).addSecs(i);
        record.nMsecs = 1000 + i;
        record.eEnd = i % 2 ? ERunEnd::TimedOut : ERunEnd::Finished;
        record.strLogPath = m_dir.filePath(QStringLiteral("run%1.log").arg(i));
        history.Add(record);
    }
    QCOMPARE(history.GetRecords().size(), CRunHistory::kMaxRuns);
    QCOMPARE(history.GetRecords().front().strScript, QStringLiteral("run%1.txt").arg(CRunHistory::kMaxRuns + 4));
    QCOMPARE(history.GetRecords().back().strScript, QStringLiteral("run5.txt"));
    // Read back from the settings as they were written.
    CRunHistory readBack;
    QSettings settings = OpenAppSettings();
    readBack.ReadList(settings);
    QCOMPARE(readBack.GetRecords().size(), history.GetRecords().size());
    for (qsizetype i = 0; i < history.GetRecords().size(); ++i) {
        const RunRecord& a = history.GetRecords()[i];
        const RunRecord& b = readBack.GetRecords()[i];
        QCOMPARE(b.strScript, a.strScript);
        QCOMPARE(b.strScriptPath, a.strScriptPath);
        QCOMPARE(b.start, a.start);
        QCOMPARE(b.nMsecs, a.nMsecs);
        QCOMPARE(b.eEnd, a.eEnd);
        QCOMPARE(b.strLogPath, a.strLogPath);
    }
}

void CLogFolderTest::RecentRunsListTheFolderAndShowIt()
{
    {
        QSettings settings = OpenAppSettings();
        settings.remove(QStringLiteral("Recent Runs"));
    }
    RestartMainFrame(QByteArray("#Pakrun\r\n"));
    CPakrunApp* pApp = CPakrunApp::GetApp();
    pApp->GetRunHistory() = CRunHistory();
    // Files of the folder that the settings do not remember, but one: a finished run, a
    // cancelled one, a log that does not say how its run ended, a file that is no log.
    QString strError;
    QVERIFY2(CLogFolder().Create(strError), qPrintable(strError));
    const QDir folder(CLogFolder::DefaultPath());
    const QString strAck = folder.filePath(QStringLiteral("ack-20261203-100000.log"));
    const QString strSlow = folder.filePath(QStringLiteral("slow-20261202-090000.log"));
    const QString strOdd = folder.filePath(QStringLiteral("odd-20261201-080000-2.log"));
    const QString strRemembered = folder.filePath(QStringLiteral("kept-20261204-070000.log"));
    QVERIFY(WriteBytes(strAck, KeptLog("ack.txt", "2026-12-03 10:00:00", ">END  at 2026-12-03 10:00:05\r\n")));
    QVERIFY(WriteBytes(strSlow, KeptLog("slow.txt", "2026-12-02 09:00:00",
                                        "\t<< 3 byte(s) received. Status:CANCELED\r\n")));
    QVERIFY(WriteBytes(strOdd, "not a log\r\n"));
    QVERIFY(WriteBytes(folder.filePath(QStringLiteral("notes.txt")), "not listed\r\n"));
    QVERIFY(WriteBytes(strRemembered, KeptLog("kept.txt", "2026-12-04 07:00:00", ">END  at 2026-12-04 07:00:01\r\n")));
    RunRecord record;
    record.strScript = QStringLiteral("kept.txt");
    record.start = QDateTime(QDate(2026, 12, 4), QTime(7, 0, 0));
    record.nMsecs = 1234;
    record.eEnd = ERunEnd::TimedOut;
    record.strLogPath = strRemembered;
    pApp->GetRunHistory().Add(record);

    QStringList rows;
    AnswerNextDialog([&](QWidget* pModal) {
        auto* pDlg = qobject_cast<CRecentRunsDlg*>(pModal);
        QVERIFY(pDlg);
        const auto closer = qScopeGuard([pModal] { pModal->close(); });
        rows = ListRows(pDlg->GetList());
        // No file manager in the test's world: the folder is shown in the program's own Open
        // dialog, and the file chosen there opens.
        CFileDialog::SetNextFileName(strSlow);
        QTest::mouseClick(pDlg->GetShowFolderButton(), Qt::LeftButton);
    });
    Trigger(ID_RECENT_RUNS);
    QVERIFY(AllAnswered());
    const auto shown = [](const QString& strPath) { return QDir::toNativeSeparators(strPath); };
    QCOMPARE(rows, (QStringList{
        QStringLiteral("kept.txt|2026-12-04 07:00:00|1.2 秒|タイムアウト|") + shown(strRemembered),
        QStringLiteral("ack.txt|2026-12-03 10:00:00|5.0 秒|完了|") + shown(strAck),
        QStringLiteral("slow.txt|2026-12-02 09:00:00||キャンセル|") + shown(strSlow),
        QStringLiteral("odd|2026-12-01 08:00:00||不明|") + shown(strOdd),
    }));
    QCOMPARE(CFileDialog::LastOpenFolder(), CLogFolder::DefaultPath());
    QVERIFY(WaitForIdle());
    QCOMPARE(ActiveView()->GetDocument()->GetPathName(), strSlow);
}

int RunLogFolderTests(int argc, char** argv)
{
    CLogFolderTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace pakrun::test

#include "LogFolderTest.moc"
