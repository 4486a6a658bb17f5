// Documents as the application makes them: File>New with the template text, untitled
// numbering, windows opened from the event loop for a handed-over log, the end of a run whose port
// failed to open, File>Open, the recent-file list and the command line.

#include "GuiTestSupport.h"
#include "ShellTests.h"

#include "app/ChildFrame.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "app/PakrunApp.h"
#include "app/RecentFileList.h"
#include "doc/LogFolder.h"
#include "doc/LogWindowText.h"
#include "doc/PakrunDoc.h"
#include "doc/PakrunView.h"
#include "script/Script.h"
#include "serial/AppSettings.h"
#include "shell/CommandIds.h"
#include "shell/FileDialog.h"
#include "text/Cp932Codec.h"
#include "text/FileName.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace pakrun::test {

class CDocumentTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void shippedTemplateIsAScript();
    void fileNewTemplate_data();
    void fileNewTemplate();
    void untitledNumbering();
    void pendingTextOpensOneWindow();
    void handOverWaitsWhileACommandRuns();
    void fileOpenShowsFileText();
    void missingFileOnTheCommandLine();
    void longLogShowsHeadAndTail_data();
    void longLogShowsHeadAndTail();
    void recentFilesKeepFourNewestFirst();
    void recentFileThatVanishedIsDropped();
    void savedAsFileJoinsRecentFiles();
    void saveAsProposesATextFileName();
    void runLogsAreKeptWholeUnderTheirNames();
    void saveFailureTellsTheCauseInTheProgramsLanguage();
    void abbreviateName_data();
    void abbreviateName();
    void commandLine_data();
    void commandLine();
    void fileNameThatIsNotUtf8();

private:
    /// A file in the test's folder holding bytes; its path.
    QString WriteFile(const QString& strName, const QByteArray& bytes);
    void OpenThroughDialog(const QString& strPath);
    QStringList RecentMenuTexts() const;

    CPakrunApp* m_pApp = nullptr;
    CMainFrame* m_pFrame = nullptr;
    std::unique_ptr<QTemporaryDir> m_pDir;
};

void CDocumentTest::init()
{
    m_pApp = CPakrunApp::GetApp();
    m_pDir = std::make_unique<QTemporaryDir>();
    QSettings().clear();
    OpenAppSettings().clear();
    m_pFrame = StartShell(m_pDir->path());
    QVERIFY(m_pFrame);
}

void CDocumentTest::cleanup()
{
    StopShell();
    m_pDir.reset();
}

QString CDocumentTest::WriteFile(const QString& strName, const QByteArray& bytes)
{
    const QString strPath = QDir(m_pDir->path()).filePath(strName);
    return WriteBytes(strPath, bytes) ? strPath : QString();
}

void CDocumentTest::OpenThroughDialog(const QString& strPath)
{
    CFileDialog::SetNextFileName(strPath);
    Trigger(ID_FILE_OPEN);
    WaitForIdle();
}

QStringList CDocumentTest::RecentMenuTexts() const
{
    QStringList texts;
    for (int nID = ID_FILE_MRU_FILE1; nID <= ID_FILE_MRU_FILE4; ++nID) {
        QAction* pAction = m_pFrame->GetAction(nID);
        if (pAction->isVisible())
            texts.append(pAction->text());
    }
    return texts;
}

void CDocumentTest::shippedTemplateIsAScript()
{
    // The copy beside the program is the one in the sources: CP932 with CR LF lines.
    QFile shipped(QStringLiteral(PAKRUN_PROGRAM_DIR "/Pakrun.txt"));
    QFile source(QStringLiteral(PAKRUN_SOURCE_DIR "/src/res/Pakrun.txt"));
    QVERIFY(shipped.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
    const QByteArray bytes = shipped.readAll();
    QCOMPARE(bytes, source.readAll());
    QVERIFY(bytes.startsWith("#Pakrun"));
    QVERIFY(bytes.endsWith("\r\n"));
    const Cp932File decoded = DecodeCp932File(bytes);
    QVERIFY(decoded.IsValid());
    QVERIFY(!decoded.bMixedBreaks);
    QCOMPARE(decoded.eBreak, ELineBreak::CrLf);

    // File>New shows it, and it passes the checks of a run, body lines included.
    m_pApp->SetAppDirectory(QStringLiteral(PAKRUN_PROGRAM_DIR));
    Trigger(ID_FILE_NEW);
    CPakrunView* pView = m_pFrame->MDIGetActive()->GetActiveView();
    QCOMPARE(pView->toPlainText(), decoded.strText);
    CScript script(*pView);
    QVERIFY(!script.PrepareRun());
    int nCommands = 0;
    for (int nLine = script.m_nBodyLine; nLine < script.GetLineCount(); ++nLine) {
        std::string strLine;
        script.GetScriptLine(nLine, strLine);
        QVERIFY2(script.ParseBodyLine(strLine, nLine), strLine.c_str());
        nCommands += strLine[0] == '>';
    }
    QCOMPARE(nCommands, 4);
}

void CDocumentTest::fileNewTemplate_data()
{
    QTest::addColumn<QString>("kind");  // "file", "missing", "directory" or "device"
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("pending");

    QTest::newRow("LF lines become CR LF") << "file" << QByteArray("#Pakrun\n>START\n>END\n")
                                           << QByteArray("#Pakrun\r\n>START\r\n>END\r\n");
    QTest::newRow("CR LF lines stay") << "file" << QByteArray("#Pakrun\r\n>END\r\n")
                                      << QByteArray("#Pakrun\r\n>END\r\n");
    QTest::newRow("last line without break") << "file" << QByteArray("a\r\nb\nc")
                                             << QByteArray("a\r\nb\r\nc\r\n");
    QTest::newRow("empty lines kept") << "file" << QByteArray("a\n\n\nb\n")
                                      << QByteArray("a\r\n\r\n\r\nb\r\n");
    QTest::newRow("CP932 bytes unchanged") << "file" << QByteArray("# \x83\x65\x83\x58\x83\x67\n")
                                           << QByteArray("# \x83\x65\x83\x58\x83\x67\r\n");
    QTest::newRow("empty file") << "file" << QByteArray() << QByteArray();
    QTest::newRow("missing file") << "missing" << QByteArray() << QByteArray();
    QTest::newRow("unreadable file") << "directory" << QByteArray() << QByteArray();
    // A link to a device that never ends: refused before it is read.
    QTest::newRow("device") << "device" << QByteArray() << QByteArray();
}

void CDocumentTest::fileNewTemplate()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, pending);
    if (kind == QLatin1String("file"))
        QVERIFY(!WriteFile(QStringLiteral("Pakrun.txt"), content).isEmpty());
    else if (kind == QLatin1String("directory"))
        QVERIFY(QDir(m_pDir->path()).mkdir(QStringLiteral("Pakrun.txt")));
    else if (kind == QLatin1String("device")) {
#ifndef Q_OS_UNIX
        QSKIP("a link to /dev/zero is Unix's own; QFile::link makes a shortcut file on Windows");
#endif
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_pDir->filePath(QStringLiteral("Pakrun.txt"))));
    }
    Trigger(ID_FILE_NEW);
    QVERIFY(WaitForIdle());

    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(m_pFrame->GetChildFrames().size(), 1);
    CChildFrame* pChild = m_pFrame->MDIGetActive();
    QCOMPARE(pChild->windowTitle(), QStringLiteral("Pakrun1"));
    QCOMPARE(pChild->GetDocument()->GetTitle(), QStringLiteral("Pakrun1"));
    QVERIFY(!pChild->GetDocument()->IsModified());
    // The view holds the same lines (the editor keeps its own line breaks).
    const QString strShown = pChild->GetActiveView()->toPlainText();
    if (pending.contains('\x83'))
        QCOMPARE(strShown, QStringLiteral("# テスト\n"));
    else
        QCOMPARE(strShown, QString::fromLatin1(pending).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Saved unchanged, the document writes the template's lines as they were handed over.
    const QString strSaved = QDir(m_pDir->path()).filePath(QStringLiteral("saved.txt"));
    QVERIFY(pChild->GetDocument()->OnSaveDocument(strSaved));
    QFile saved(strSaved);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), pending);
}

void CDocumentTest::untitledNumbering()
{
    Trigger(ID_FILE_NEW);
    Trigger(ID_FILE_NEW);
    QCOMPARE(m_pFrame->MDIGetActive()->windowTitle(), QStringLiteral("Pakrun2"));

    // A file that is opened takes no number.
    OpenThroughDialog(WriteFile(QStringLiteral("script.txt"), "#Pakrun\r\n"));
    QCOMPARE(m_pFrame->MDIGetActive()->windowTitle(), QStringLiteral("script.txt"));

    // A run's log is titled after its script and start, and takes no number either.
    RunRecord record;
    record.strScript = QStringLiteral("script.txt");
    record.start = QDateTime(QDate(2026, 5, 1), QTime(10, 22, 5));
    m_pApp->GetDocTemplate()->HandOverText("log\r\n", record);
    QVERIFY(WaitForIdle());
    QCOMPARE(m_pFrame->MDIGetActive()->windowTitle(), QStringLiteral("script.txt 10:22:05"));
    Trigger(ID_FILE_NEW);

    QStringList titles;
    for (CChildFrame* pChild : m_pFrame->GetChildFrames())
        titles.append(pChild->windowTitle());
    QCOMPARE(titles.join(QLatin1Char('|')), QStringLiteral("Pakrun1|Pakrun2|script.txt|script.txt 10:22:05|Pakrun3"));
}

void CDocumentTest::pendingTextOpensOneWindow()
{
    m_pApp->GetDocTemplate()->HandOverText("[ result ]\r\nline 2\r\n");
    // Not at once: from the event loop.
    QVERIFY(m_pFrame->GetChildFrames().isEmpty());
    QVERIFY(WaitForIdle());
    QVERIFY(WaitForIdle());
    QCOMPARE(m_pFrame->GetChildFrames().size(), 1);
    CChildFrame* pChild = m_pFrame->MDIGetActive();
    QCOMPARE(pChild->GetActiveView()->toPlainText(), QStringLiteral("[ result ]\nline 2\n"));
    QCOMPARE(m_pFrame->GetCurrentMenuID(), IDR_PAKRUNTYPE);
}

void CDocumentTest::handOverWaitsWhileACommandRuns()
{
    // The About box runs its own loop inside its command; pending text raised meanwhile
    // opens its window only after the command has returned.
    int nChildrenWhileUp = -1;
    AnswerNextModal([this, &nChildrenWhileUp](QWidget* pModal) {
        m_pApp->GetDocTemplate()->HandOverText("log\r\n");
        auto nWaits = std::make_shared<int>(0);
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, pModal,
                              [this, pModal, nWaits, connection, &nChildrenWhileUp] {
                                  if (++*nWaits < 3) {
                                      // Wake the loop again at once instead of waiting for a timer.
                                      QTimer::singleShot(0, pModal, [] {});
                                      return;
                                  }
                                  disconnect(*connection);
                                  nChildrenWhileUp = static_cast<int>(m_pFrame->GetChildFrames().size());
                                  pModal->close();
                              });
    });
    Trigger(ID_APP_ABOUT);
    QVERIFY(AllAnswered());
    QCOMPARE(nChildrenWhileUp, 0);
    QVERIFY(m_pFrame->GetChildFrames().isEmpty());
    QVERIFY(WaitForIdle());
    QCOMPARE(m_pFrame->GetChildFrames().size(), 1);
}

void CDocumentTest::missingFileOnTheCommandLine()
{
    // As "pakrun FILE" starts: the main window comes up, the box is shown over it, and the
    // program goes on with no document.
    m_pApp->ExitInstance();
    const QString strMissing = QDir(m_pDir->path()).filePath(QStringLiteral("missing.txt"));
    QString strBox;
    bool bFrameShown = false;
    AnswerNextModal([&](QWidget* pModal) {
        if (auto* pBox = qobject_cast<QMessageBox*>(pModal))
            strBox = pBox->text();
        bFrameShown = m_pApp->GetMainWnd() && m_pApp->GetMainWnd()->isVisible();
        pModal->close();
    });
    QVERIFY(m_pApp->InitInstance({strMissing}));
    m_pFrame = m_pApp->GetMainWnd();
    QVERIFY(AllAnswered());
    QVERIFY(bFrameShown);
    QVERIFY2(strBox.contains(strMissing), qPrintable(strBox));
    QVERIFY(m_pFrame->isVisible());
    QVERIFY(m_pFrame->GetChildFrames().isEmpty());
}

void CDocumentTest::longLogShowsHeadAndTail_data()
{
    QTest::addColumn<int>("nLines");
    QTest::addColumn<int>("nLimit");
    QTest::addColumn<bool>("bCut");
    QTest::newRow("within the limit") << 40 << 4096 << false;
    QTest::newRow("exactly the limit") << 64 << 4096 << false;  // 64 lines of 64 bytes
    QTest::newRow("one line over") << 65 << 4096 << true;
    QTest::newRow("far over") << 5000 << 4096 << true;
}

void CDocumentTest::longLogShowsHeadAndTail()
{
    QFETCH(int, nLines);
    QFETCH(int, nLimit);
    QFETCH(bool, bCut);
    QByteArray baLog;
    for (int i = 0; i < nLines; ++i)
        baLog += QByteArray("line ").append(QByteArray::number(i).rightJustified(6, '0')).leftJustified(62, '.') + "\r\n";
    const QByteArray baText = LogWindowText(baLog, nLimit);
    QVERIFY(baText.size() <= nLimit);
    if (!bCut) {
        QCOMPARE(baText, baLog);
        return;
    }
    // Head and tail are whole lines of the log; the line between them names the file that
    // holds the whole log.
    const QList<QByteArray> shown = baText.split('\n');
    const qsizetype nNote = std::find_if(shown.begin(), shown.end(), [](const QByteArray& l) { return !l.startsWith("line "); }) - shown.begin();
    QVERIFY(nNote > 0);
    QVERIFY(baLog.startsWith(baText.left(baText.indexOf(shown[nNote]))));
    QVERIFY(baLog.endsWith(baText.mid(baText.indexOf(shown[nNote]) + shown[nNote].size() + 1)));
    QVERIFY(shown.last().isEmpty() && shown[shown.size() - 2].startsWith("line "));
    const QString strNote = FromCp932(shown[nNote]);
    const qsizetype nPath = strNote.indexOf(QDir::tempPath());
    QVERIFY2(nPath > 0, qPrintable(strNote));
    QFile whole(strNote.mid(nPath).trimmed());
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QCOMPARE(whole.readAll(), baLog);
    whole.remove();
}

void CDocumentTest::fileOpenShowsFileText()
{
    const QString strPath = WriteFile(QStringLiteral("open me.txt"), "#Pakrun\r\n>END\r\n");
    OpenThroughDialog(strPath);
    QCOMPARE(m_pFrame->GetChildFrames().size(), 1);
    CChildFrame* pChild = m_pFrame->MDIGetActive();
    QCOMPARE(pChild->GetActiveView()->toPlainText(), QStringLiteral("#Pakrun\n>END\n"));
    QCOMPARE(pChild->GetDocument()->GetPathName(), QFileInfo(strPath).absoluteFilePath());

    // Opening it again brings up the same window.
    OpenThroughDialog(strPath);
    QCOMPARE(m_pFrame->GetChildFrames().size(), 1);

    // A cancelled dialog opens nothing.
    OpenThroughDialog(QString());
    QCOMPARE(m_pFrame->GetChildFrames().size(), 1);
}

void CDocumentTest::savedAsFileJoinsRecentFiles()
{
    const QString strOpened = WriteFile(QStringLiteral("opened.txt"), "#Pakrun\r\n");
    OpenThroughDialog(strOpened);
    Trigger(ID_FILE_NEW);
    QVERIFY(WaitForIdle());

    const QString strSaved = QDir(m_pDir->path()).filePath(QStringLiteral("saved.txt"));
    CFileDialog::SetNextFileName(strSaved);
    Trigger(ID_FILE_SAVE_AS);
    QVERIFY(WaitForIdle());

    QVERIFY(QFileInfo::exists(strSaved));
    QCOMPARE(m_pApp->GetRecentFileList().GetFiles(), (QStringList{strSaved, strOpened}));
}

void CDocumentTest::saveAsProposesATextFileName()
{
    const QString strOpened = WriteFile(QStringLiteral("script.dat"), "#Pakrun\r\n");
    OpenThroughDialog(strOpened);
    Trigger(ID_FILE_NEW);
    QVERIFY(WaitForIdle());
    RunRecord record;
    record.strScript = QStringLiteral("script.dat");
    record.strScriptPath = strOpened;
    record.start = QDateTime(QDate(2024, 5, 1), QTime(10, 15, 30));
    m_pApp->GetDocTemplate()->HandOverText("[2024/05/01 10:15:30] START\r\n", record);
    QVERIFY(WaitForIdle());
    const QList<CChildFrame*> windows = m_pFrame->GetChildFrames();
    QCOMPARE(windows.size(), 3);
    // A run's log: its script and start, in the log folder while logs are kept there.
    const QString strLogName = QStringLiteral("script-20240501-101530.log");
    const QString strKeptLog = QDir(CLogFolder::DefaultPath()).filePath(strLogName);

    // Each window's Save As (and Save of an untitled one) starts at this name; the dialog is
    // cancelled.
    const std::tuple<CChildFrame*, int, QString> cases[] = {
        {windows[0], ID_FILE_SAVE_AS, strOpened},
        {windows[1], ID_FILE_SAVE_AS, QStringLiteral("Pakrun1.txt")},
        {windows[1], ID_FILE_SAVE, QStringLiteral("Pakrun1.txt")},
        {windows[2], ID_FILE_SAVE_AS, strKeptLog},
        {windows[2], ID_FILE_SAVE, strKeptLog},
    };
    for (const auto& [pWindow, nID, strProposed] : cases) {
        m_pFrame->GetMdiArea()->setActiveSubWindow(pWindow);
        QVERIFY(WaitForIdle());
        CFileDialog::SetNextFileName(QString());
        Trigger(nID);
        QCOMPARE(CFileDialog::LastProposedName(), strProposed);
    }
    QCOMPARE(QDir(m_pDir->path()).entryList(QDir::Files), QStringList{QStringLiteral("script.dat")});

    // Without the log folder, the name alone.
    m_pApp->SetKeepingLogs(false);
    m_pApp->GetDocTemplate()->HandOverText("[2024/05/01 10:15:30] START\r\n", record);
    QVERIFY(WaitForIdle());
    CFileDialog::SetNextFileName(QString());
    Trigger(ID_FILE_SAVE);
    QCOMPARE(CFileDialog::LastProposedName(), strLogName);
    m_pApp->SetKeepingLogs(true);
}

void CDocumentTest::runLogsAreKeptWholeUnderTheirNames()
{
    // Each log handed over takes its name in the log folder once it is whole (a second run of
    // the same second the next number), with its bytes, and no hidden file stays behind.
    RunRecord record;
    record.strScript = QStringLiteral("kept.txt");
    record.strScriptPath = QDir(m_pDir->path()).filePath(record.strScript);
    record.start = QDateTime(QDate(2024, 5, 2), QTime(9, 0, 1));
    const QDir folder(m_pApp->GetLogFolder().GetPath());
    const QStringList names = {QStringLiteral("kept-20240502-090001.log"), QStringLiteral("kept-20240502-090001-2.log")};
    const auto removeKept = [&] {
        for (const QString& strName : names)
            QFile::remove(folder.filePath(strName));
    };
    removeKept();
    const auto cleanup = qScopeGuard(removeKept);
    const QByteArray logs[] = {"[2024/05/02 09:00:01] START\r\n", "[2024/05/02 09:00:01] START\r\n>END\r\n"};
    for (const QByteArray& baLog : logs) {
        m_pApp->GetDocTemplate()->HandOverText(baLog, record);
        QVERIFY(WaitForIdle());
    }
    QCOMPARE(ReadBytes(folder.filePath(names[0])), logs[0]);
    QCOMPARE(ReadBytes(folder.filePath(names[1])), logs[1]);
    QCOMPARE(folder.entryList({QStringLiteral(".pakrun-*")}, QDir::Files | QDir::Hidden), QStringList());
}

void CDocumentTest::saveFailureTellsTheCauseInTheProgramsLanguage()
{
    // The system says "No such file or directory"; the box says it in the program's words.
    Trigger(ID_FILE_NEW);
    QVERIFY(WaitForIdle());
    const QString strTarget = QDir(m_pDir->path()).filePath(QStringLiteral("missing/saved.txt"));
    CFileDialog::SetNextFileName(strTarget);
    AnswerNextBox();
    Trigger(ID_FILE_SAVE_AS);
    QVERIFY(WaitForIdle());
    QVERIFY(AllAnswered());

    const QList<SeenBox> boxes = TakeSeenBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes[0].strText, QStringLiteral("%1 に保存できません。\nファイルまたはフォルダがありません").arg(strTarget));
    QVERIFY(!QFileInfo::exists(strTarget));
}

void CDocumentTest::recentFilesKeepFourNewestFirst()
{
    QStringList paths;
    for (int i = 1; i <= 5; ++i)
        paths.append(WriteFile(QStringLiteral("f%1.txt").arg(i), "#Pakrun\r\n"));
    for (const QString& strPath : paths)
        OpenThroughDialog(strPath);
    const QStringList newest = {paths[4], paths[3], paths[2], paths[1]};
    QCOMPARE(m_pApp->GetRecentFileList().GetFiles(), newest);

    // The menu shows them numbered, newest first, the file name at the end.
    const QStringList texts = RecentMenuTexts();
    QCOMPARE(texts.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QVERIFY2(texts[i].startsWith(QStringLiteral("&%1 ").arg(i + 1)), qPrintable(texts[i]));
        QVERIFY2(texts[i].endsWith(QFileInfo(newest[i]).fileName()), qPrintable(texts[i]));
        QVERIFY(texts[i].size() <= 3 + 30);
    }

    // Using one again moves it to the front without a second entry.
    for (CChildFrame* pChild : m_pFrame->GetChildFrames())
        QVERIFY(pChild->close());
    OpenThroughDialog(paths[2]);
    QCOMPARE(m_pApp->GetRecentFileList().GetFiles(), (QStringList{paths[2], paths[4], paths[3], paths[1]}));

    // Kept in the settings at exit and read back at the next start.
    m_pApp->ExitInstance();
    const QSettings settings = OpenAppSettings();
    QCOMPARE(settings.value(QStringLiteral("Recent File List/File1")).toString(), paths[2]);
    QCOMPARE(settings.value(QStringLiteral("Recent File List/File4")).toString(), paths[1]);
    QVERIFY(m_pApp->InitInstance(QStringList()));
    m_pFrame = m_pApp->GetMainWnd();
    QVERIFY(WaitForIdle());
    QCOMPARE(m_pApp->GetRecentFileList().GetFiles(), (QStringList{paths[2], paths[4], paths[3], paths[1]}));
    QVERIFY(m_pFrame->GetAction(ID_FILE_MRU_FILE1)->isEnabled());

    // Choosing the second entry opens that file.
    Trigger(ID_FILE_MRU_FILE1 + 1);
    QVERIFY(WaitForIdle());
    QCOMPARE(m_pFrame->MDIGetActive()->GetDocument()->GetPathName(), paths[4]);
}

void CDocumentTest::recentFileThatVanishedIsDropped()
{
    const QString strKeep = WriteFile(QStringLiteral("keep.txt"), "#Pakrun\r\n");
    const QString strGone = WriteFile(QStringLiteral("gone.txt"), "#Pakrun\r\n");
    OpenThroughDialog(strKeep);
    OpenThroughDialog(strGone);
    QVERIFY(m_pFrame->MDIGetActive()->close());
    QVERIFY(QFile::remove(strGone));
    WaitForIdle();

    // The document reports the failure in its box; the entry then leaves the list.
    AnswerNextModal([](QWidget* pModal) { pModal->close(); });
    Trigger(ID_FILE_MRU_FILE1);
    QVERIFY(AllAnswered());
    QCOMPARE(m_pApp->GetRecentFileList().GetFiles(), QStringList{strKeep});
    QCOMPARE(RecentMenuTexts().size(), 1);
}

void CDocumentTest::abbreviateName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shown");
    QTest::newRow("short path unchanged") << "/home/u/a.txt" << "/home/u/a.txt";
    QTest::newRow("exactly 30") << "/abcdefghij/klmnopqrst/uvw.txt" << "/abcdefghij/klmnopqrst/uvw.txt";
    QTest::newRow("leading folders dropped") << "/home/user/projects/pakrun/scripts/test.txt"
                                             << "/.../pakrun/scripts/test.txt";
    QTest::newRow("only the name fits") << "/home/user/a-very-long-folder-name/script.txt"
                                        << "/.../script.txt";
    QTest::newRow("name alone too long") << "/x/an-extremely-long-script-file-name.txt"
                                         << "an-extremely-long-script-file-name.txt";
}

void CDocumentTest::abbreviateName()
{
    QFETCH(QString, path);
    QFETCH(QString, shown);
    QCOMPARE(AbbreviateName(path, 30, true), shown);
}

void CDocumentTest::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("titles");
    QTest::newRow("nothing opens nothing") << QStringList() << "";
    QTest::newRow("one file") << QStringList{"a.txt"} << "a.txt";
    QTest::newRow("only the first file") << QStringList{"a.txt", "b.txt"} << "a.txt";
    QTest::newRow("options are skipped") << QStringList{"-x", "b.txt"} << "b.txt";
}

void CDocumentTest::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, titles);
    m_pApp->ExitInstance();
    WriteFile(QStringLiteral("a.txt"), "#Pakrun\r\n");
    WriteFile(QStringLiteral("b.txt"), "log\r\n");
    for (QString& strArg : args) {
        if (!strArg.startsWith(QLatin1Char('-')))
            strArg = QDir(m_pDir->path()).filePath(strArg);
    }
    QVERIFY(m_pApp->InitInstance(args));
    m_pFrame = m_pApp->GetMainWnd();
    QVERIFY(WaitForIdle());
    QStringList shown;
    for (CChildFrame* pChild : m_pFrame->GetChildFrames())
        shown.append(pChild->windowTitle());
    QCOMPARE(shown.join(QLatin1Char(' ')), titles);
    QVERIFY(m_pFrame->windowState() & Qt::WindowMaximized);
}

#ifdef Q_OS_UNIX
namespace {

/// Writes bytes to the file of the name's own bytes, which Qt could not reach.
bool WriteByName(const QByteArray& baPath, const QByteArray& baBytes)
{
    const int fd = ::open(baPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool bOk = fd >= 0 && ::write(fd, baBytes.constData(), static_cast<size_t>(baBytes.size())) == baBytes.size();
    return fd >= 0 && ::close(fd) == 0 && bOk;
}

QByteArray ReadByName(const QByteArray& baPath)
{
    QByteArray baBytes;
    const int fd = ::open(baPath.constData(), O_RDONLY | O_CLOEXEC);
    char buffer[4096];
    for (ssize_t n = fd < 0 ? 0 : ::read(fd, buffer, sizeof buffer); n > 0; n = ::read(fd, buffer, sizeof buffer))
        baBytes.append(buffer, n);
    if (fd >= 0)
        ::close(fd);
    return baBytes;
}

/// The entries of a folder, by their bytes (Qt lists no name it cannot reach).
int CountEntries(const QString& strDir)
{
    int nCount = 0;
    DIR* pDir = ::opendir(QFile::encodeName(strDir).constData());
    while (const dirent* pEntry = pDir ? ::readdir(pDir) : nullptr)
        nCount += pEntry->d_name[0] != '.';
    if (pDir)
        ::closedir(pDir);
    return nCount;
}

} // namespace

#endif

void CDocumentTest::fileNameThatIsNotUtf8()
{
#ifndef Q_OS_UNIX
    QSKIP("file names are bytes only on Unix; Windows names files in UTF-16");
#else
    // "テスト.txt" in CP932, as a file from Windows is named: not UTF-8, so Qt shows each
    // stray byte as U+FFFD and cannot reach the file by that text. Qt cannot remove it either.
    struct CRemoveByName {
        QByteArray baPath;
        ~CRemoveByName() { ::unlink(baPath.constData()); }
    };
    const QByteArray baPath = QFile::encodeName(m_pDir->path()) + "/\x83\x65\x83\x58\x83\x67.txt";
    const QString strShownTitle = QStringLiteral("\\x83e\\x83X\\x83g.txt");
    const CRemoveByName removeAtEnd{baPath};
    QVERIFY(WriteByName(baPath, "#Pakrun\r\n"));
    const QString strPath = FileNameFromBytes(baPath);
    auto activeDocument = [this] { return m_pFrame->MDIGetActive() ? m_pFrame->MDIGetActive()->GetDocument() : nullptr; };

    // Open: the dialog gives the name as Qt shows it; the file it means is opened.
    OpenThroughDialog(QFile::decodeName(baPath));
    QVERIFY(activeDocument());
    QCOMPARE(activeDocument()->GetPathName(), strPath);
    QCOMPARE(m_pFrame->MDIGetActive()->windowTitle(), strShownTitle);
    QVERIFY2(m_pFrame->windowTitle().contains(strShownTitle), qPrintable(m_pFrame->windowTitle()));
    QCOMPARE(activeDocument()->GetLogTitle(), QByteArray("\x83\x65\x83\x58\x83\x67.txt"));

    // Save writes that file, and no other.
    CPakrunView* pView = m_pFrame->MDIGetActive()->GetActiveView();
    pView->moveCursor(QTextCursor::End);
    pView->insertPlainText(QStringLiteral(">END"));
    Trigger(ID_FILE_SAVE);
    QVERIFY(WaitForIdle());
    QVERIFY(!activeDocument()->IsModified());
    QCOMPARE(ReadByName(baPath), QByteArray("#Pakrun\r\n>END"));
    QCOMPARE(CountEntries(m_pDir->path()), 1);

    // Save As onto it, chosen in the dialog, from another document.
    Trigger(ID_FILE_NEW);
    QVERIFY(WaitForIdle());
    m_pFrame->MDIGetActive()->GetActiveView()->setPlainText(QStringLiteral("#Pakrun2"));
    CFileDialog::SetNextFileName(QFile::decodeName(baPath));
    Trigger(ID_FILE_SAVE_AS);
    QVERIFY(WaitForIdle());
    QCOMPARE(activeDocument()->GetPathName(), strPath);
    QCOMPARE(ReadByName(baPath), QByteArray("#Pakrun2"));
    QCOMPARE(CountEntries(m_pDir->path()), 1);

    // The recent files keep the name through the settings, and reopen it.
    QCOMPARE(m_pApp->GetRecentFileList().GetFile(0), strPath);
    QVERIFY2(RecentMenuTexts().value(0).endsWith(strShownTitle), qPrintable(RecentMenuTexts().value(0)));
    m_pApp->ExitInstance();
    QVERIFY(m_pApp->InitInstance(QStringList()));
    m_pFrame = m_pApp->GetMainWnd();
    QVERIFY(WaitForIdle());
    QCOMPARE(m_pApp->GetRecentFileList().GetFile(0), strPath);
    Trigger(ID_FILE_MRU_FILE1);
    QVERIFY(WaitForIdle());
    QVERIFY(activeDocument());
    QCOMPARE(activeDocument()->GetPathName(), strPath);

    // The command line names it by its bytes.
    m_pApp->ExitInstance();
    QVERIFY(m_pApp->InitInstance(QStringList{strPath}));
    m_pFrame = m_pApp->GetMainWnd();
    QVERIFY(WaitForIdle());
    QVERIFY(activeDocument());
    QCOMPARE(m_pFrame->MDIGetActive()->windowTitle(), strShownTitle);
#endif
}

int RunDocumentTests(int argc, char** argv)
{
    CDocumentTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace pakrun::test

#include "DocumentTest.moc"
