// Documents on disk: CP932 files open and save byte for byte, their line breaks and
// character forms are kept, and files or texts that CP932 cannot carry are never changed
// without the user's say.

#include "SmallDisk.h"
#include "GuiTestSupport.h"
#include "ViewTests.h"

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/PakrunApp.h"
#include "dlg/FindReplaceDlg.h"
#include "doc/LogLines.h"
#include "doc/LogViewer.h"
#include "doc/PakrunDoc.h"
#include "doc/PakrunView.h"
#include "shell/CommandIds.h"
#include "shell/FileDialog.h"
#include "text/Cp932Codec.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pakrun::test {

class CCp932FileTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void RoundTripUnchanged_data();
    void RoundTripUnchanged();
    void RoundTripEdited_data();
    void RoundTripEdited();
    void DecodesKnownCharacters();
    void WhatTheDecoderRemembers_data();
    void WhatTheDecoderRemembers();
    void InvalidFileOpensOnlyWhenAsked_data();
    void InvalidFileOpensOnlyWhenAsked();
    void ReadOnlyDocumentNeverOverwritesItsFile();
    void Utf8FileIsOfferedAConversion_data();
    void Utf8FileIsOfferedAConversion();
    void ConvertedWindowSavesCp932();
    void UnencodableTextIsNotSavedAsCp932();
    void UnencodableTextCanBeWrittenAsUtf8Elsewhere();
    void MixedBreaksAreNormalisedOnlyWhenConfirmed();
    void SavePromptAnswers_data();
    void SavePromptAnswers();
    void FailedSaveKeepsTheOldFile();
    void SaveOnFullDiskKeepsTheOldFile();
    void OversizedOrSpecialFileIsRefused_data();
    void OversizedOrSpecialFileIsRefused();
    void HandedOverLogSavesItsOwnBytes();
    void OwnLogOpensEditableAndSavesItsBytes();
    void ReadOnlyWindowTakesTheCaretKeys();
    void LongLogOpensInTheViewer();

private:
    QString Path(const QString& strName) const { return m_dir.filePath(strName); }
    QTemporaryDir m_dir;
};

void CCp932FileTest::init()
{
    RestartMainFrame();
}

namespace {

/// True when str shows bytes that stand for no CP932 character.
bool HasKeptBytes(const QString& str)
{
    const QList<uint> codePoints = str.toUcs4();
    return std::any_of(codePoints.begin(), codePoints.end(), [](uint n) { return IsKeptBytes(n); });
}

/// Files that must come back byte for byte. bEditable: also after an edit elsewhere.
void AddRoundTripRows(bool bEditableOnly)
{
    QTest::addColumn<QByteArray>("baFile");
    struct Row {
        const char* pszName;
        QByteArray baBytes;
        bool bEditable;
    };
    const Row rows[] = {
        {"script with CR LF", QByteArray("#Pakrun\r\n$Setting \"9600,n,8,1\"\r\n>START\r\n"), true},
        {"LF only", QByteArray("a\nb\n"), true},
        {"CR only", QByteArray("a\rb"), true},
        {"no break after the last line", QByteArray("a\r\nb"), true},
        {"empty", QByteArray(), true},
        {"blank lines", QByteArray("\r\n\r\n\r\n"), true},
        {"half-width katakana", QByteArray("\xb1\xb2\xb3 \xdf\xa1\r\n"), true},
        {"backslash and tilde", QByteArray("C:\\dir\\~x\r\n"), true},
        {"hiragana and kanji", QByteArray("\x82\xa0\x8a\xbf\x8e\x9a\r\n"), true},
        {"NEC special characters", QByteArray("\x87\x40\x87\x54\x87\x82\r\n"), true},
        {"NEC-selected IBM extensions", QByteArray("\xed\x40\xee\xec\r\n"), true},
        {"IBM extensions", QByteArray("\xfa\x40\xfa\x55\xfb\xfc\r\n"), true},
        {"NEC duplicates of JIS symbols", QByteArray("\x87\x90\x87\x91\x87\x92\r\n"), true},
        {"user-defined area", QByteArray("\xf0\x40\xf9\xfc\r\n"), true},
        {"tabs and control bytes", QByteArray("\t>SEND[0]\x01\x7f\r\n"), true},
        // A last line with a second form that ends in a trail byte that could also lead is
        // decoded a character at a time; the control bytes that CP932 maps to other control
        // characters (1A, 1C, 7F) keep their bytes there too.
        {"second form beside swapped control bytes", QByteArray("\xee\x45\x1a\x1c\x7f\xe4\xee"), true},
        {"mixed line breaks", QByteArray("a\r\nb\nc\rd"), false},
        {"one character in two forms", QByteArray("\x87\x90\x81\xe0\r\n"), false},
    };
    for (const Row& row : rows) {
        if (!bEditableOnly || row.bEditable)
            QTest::newRow(row.pszName) << row.baBytes;
    }
}

} // namespace

void CCp932FileTest::RoundTripUnchanged_data()
{
    AddRoundTripRows(false);
}

void CCp932FileTest::RoundTripUnchanged()
{
    QFETCH(QByteArray, baFile);
    QVERIFY(WriteBytes(Path("in.txt"), baFile));
    CPakrunDoc doc;
    QVERIFY(doc.OnOpenDocument(Path("in.txt")));
    QVERIFY(!doc.IsReadOnly());
    QVERIFY(doc.OnSaveDocument(Path("out.txt")));
    QCOMPARE(ReadBytes(Path("out.txt")), baFile);
    QVERIFY(TakeSeenBoxes().isEmpty());
}

void CCp932FileTest::RoundTripEdited_data()
{
    AddRoundTripRows(true);
}

void CCp932FileTest::RoundTripEdited()
{
    // An edit at the end goes through the encoder: the rest keeps its bytes and breaks.
    QFETCH(QByteArray, baFile);
    QVERIFY(WriteBytes(Path("in.txt"), baFile));
    CPakrunDoc doc;
    QVERIFY(doc.OnOpenDocument(Path("in.txt")));
    QTextCursor cursor(doc.GetTextDocument());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("x"));
    QVERIFY(doc.IsModified());
    QVERIFY(doc.OnSaveDocument(Path("out.txt")));
    QCOMPARE(ReadBytes(Path("out.txt")), baFile + "x");
    QVERIFY(!doc.IsModified());
}

void CCp932FileTest::DecodesKnownCharacters()
{
    // Windows-31J, not JIS Shift_JIS: 0x5C is '\', 0x8160 is U+FF5E, 0x815F is U+FF3C.
    const Cp932File file = DecodeCp932File(QByteArray("\x5c\x7e\x81\x60\x81\x5f\x87\x40\xb1"));
    QVERIFY(file.IsValid());
    QCOMPARE(file.strText, QString::fromUtf16(u"\\~\uFF5E\uFF3C\u2460\uFF71"));
}

void CCp932FileTest::WhatTheDecoderRemembers_data()
{
    QTest::addColumn<QByteArray>("baFile");
    QTest::addColumn<int>("nBreak");  // ELineBreak
    QTest::addColumn<bool>("bMixedBreaks");
    QTest::addColumn<int>("nForms");
    QTest::addColumn<bool>("bMixedForms");
    const int nCrLf = static_cast<int>(ELineBreak::CrLf);
    const int nLf = static_cast<int>(ELineBreak::Lf);
    const int nCr = static_cast<int>(ELineBreak::Cr);
    QTest::newRow("no break at all") << QByteArray("abc") << nCrLf << false << 0 << false;
    QTest::newRow("LF") << QByteArray("a\nb\n") << nLf << false << 0 << false;
    QTest::newRow("CR") << QByteArray("a\rb\r") << nCr << false << 0 << false;
    QTest::newRow("mostly LF") << QByteArray("a\nb\nc\r\n") << nLf << true << 0 << false;
    QTest::newRow("second form only") << QByteArray("\x87\x90\r\n\xed\x40\r\n") << nCrLf << false << 2 << false;
    QTest::newRow("both forms, one line") << QByteArray("\x87\x90\x81\xe0") << nCrLf << false << 1 << true;
    QTest::newRow("both forms, two lines") << QByteArray("\x81\xe0 ok\r\n\x87\x90\r\n") << nCrLf << false << 1 << true;
    QTest::newRow("two second forms of one character")
        << QByteArray("\xee\xf9\r\n\xfa\x54\r\n") << nCrLf << false << 1 << true;
}

void CCp932FileTest::WhatTheDecoderRemembers()
{
    QFETCH(QByteArray, baFile);
    QFETCH(int, nBreak);
    QFETCH(bool, bMixedBreaks);
    QFETCH(int, nForms);
    QFETCH(bool, bMixedForms);
    const Cp932File file = DecodeCp932File(baFile);
    QVERIFY(file.IsValid());
    QCOMPARE(static_cast<int>(file.eBreak), nBreak);
    QCOMPARE(file.bMixedBreaks, bMixedBreaks);
    QCOMPARE(static_cast<int>(file.forms.size()), nForms);
    QCOMPARE(file.bMixedForms, bMixedForms);
}

void CCp932FileTest::InvalidFileOpensOnlyWhenAsked_data()
{
    QTest::addColumn<QByteArray>("baFile");
    QTest::addColumn<int>("nBadLine");
    QTest::newRow("unassigned double byte") << QByteArray("ok\r\n\x85\x40\r\n") << 2;
    QTest::newRow("lead byte at the end") << QByteArray("A\x81") << 1;
    QTest::newRow("lead byte before a break") << QByteArray("a\r\nb\r\n\x82\r\nc") << 3;
    QTest::newRow("byte 80") << QByteArray("\x80") << 1;
    QTest::newRow("byte A0") << QByteArray("x\xa0") << 1;
    QTest::newRow("byte FD") << QByteArray("\r\n\xfd") << 2;
    QTest::newRow("bad trail byte") << QByteArray("\x81\x20") << 1;
    // The decoder's own substitute: decoded and encoded again it comes back the same.
    QTest::newRow("unassigned FC FC") << QByteArray("ok\r\nFE\xfc\xfc") << 2;
}

void CCp932FileTest::InvalidFileOpensOnlyWhenAsked()
{
    QFETCH(QByteArray, baFile);
    QFETCH(int, nBadLine);
    QVERIFY(WriteBytes(Path("bad.txt"), baFile));
    {
        CPakrunDoc doc;
        AnswerNextBox(QStringLiteral("キャンセル"));
        QVERIFY(!doc.OnOpenDocument(Path("bad.txt")));
        const QList<SeenBox> boxes = TakeSeenBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].icon, QMessageBox::Warning);
        QVERIFY2(boxes[0].strText.contains(QStringLiteral("%1 行目").arg(nBadLine)), qPrintable(boxes[0].strText));
    }
    CPakrunDoc doc;
    AnswerNextBox(QStringLiteral("読み取り専用で開く"));
    QVERIFY(doc.OnOpenDocument(Path("bad.txt")));
    QVERIFY(doc.IsReadOnly());
    QVERIFY(HasKeptBytes(doc.GetText()));
    QCOMPARE(TakeSeenBoxes().size(), 1);
    QCOMPARE(ReadBytes(Path("bad.txt")), baFile);
}

void CCp932FileTest::ReadOnlyDocumentNeverOverwritesItsFile()
{
    const QByteArray baFile("#Pakrun\r\n\x85\x40\r\n");
    QVERIFY(WriteBytes(Path("bad.txt"), baFile));
    CPakrunDoc doc;
    AnswerNextBox(QStringLiteral("読み取り専用で開く"));
    QVERIFY(doc.OnOpenDocument(Path("bad.txt")));
    // Save goes to Save As; the bytes that are not CP932 are written as they were read,
    // to another name or to its own.
    CFileDialog::SetNextFileName(Path("copy.txt"));
    doc.OnCommand(ID_FILE_SAVE);
    QCOMPARE(ReadBytes(Path("copy.txt")), baFile);
    QCOMPARE(ReadBytes(Path("bad.txt")), baFile);
    QCOMPARE(doc.GetPathName(), QFileInfo(Path("copy.txt")).absoluteFilePath());
    QCOMPARE(TakeSeenBoxes().size(), 1);
}

void CCp932FileTest::Utf8FileIsOfferedAConversion_data()
{
    QTest::addColumn<QByteArray>("baFile");
    QTest::addColumn<QString>("strAnswer");
    QTest::addColumn<QByteArray>("baSaved");  // CP932 bytes after the conversion; empty: not converted
    const QByteArray baScript("#Pakrun\r\n$[0] \"\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xef\xbd\xb1\xe2\x91\xa0\"\r\n>START\r\n");
    const QByteArray baCp932("#Pakrun\r\n$[0] \"\x82\xb1\x82\xf1\x82\xc9\xb1\x87\x40\"\r\n>START\r\n");
    QTest::newRow("converted") << baScript << QStringLiteral("CP932 に変換して開く") << baCp932;
    QTest::newRow("byte order mark dropped") << "\xef\xbb\xbf" + baScript << QStringLiteral("CP932 に変換して開く") << baCp932;
    QTest::newRow("LF kept") << QByteArray("\xe6\xbc\xa2\n\xe5\xad\x97\n") << QStringLiteral("CP932 に変換して開く")
                             << QByteArray("\x8a\xbf\n\x8e\x9a\n");
    QTest::newRow("read-only as before") << baScript << QStringLiteral("読み取り専用で開く") << QByteArray();
    QTest::newRow("cancelled") << baScript << QStringLiteral("キャンセル") << QByteArray();
    // A character that CP932 cannot hold (e with acute): only the read-only view is offered.
    QTest::newRow("not all CP932") << QByteArray("caf\xc3\xa9 \xe3\x81\x82\r\n") << QStringLiteral("読み取り専用で開く") << QByteArray();
}

void CCp932FileTest::Utf8FileIsOfferedAConversion()
{
    QFETCH(QByteArray, baFile);
    QFETCH(QString, strAnswer);
    QFETCH(QByteArray, baSaved);
    QVERIFY(WriteBytes(Path("utf8.txt"), baFile));
    CPakrunDoc doc;
    AnswerNextBox(strAnswer);
    const bool bOpened = doc.OnOpenDocument(Path("utf8.txt"));
    const QList<SeenBox> boxes = TakeSeenBoxes();
    QCOMPARE(boxes.size(), 1);
    const bool bCp932Text = FindUnencodable(QString::fromUtf8(baFile)) < 0;
    QCOMPARE(boxes[0].strText.contains(QStringLiteral("UTF-8")), bCp932Text);
    QCOMPARE(boxes[0].strText.contains(QStringLiteral("読めないバイト")), !bCp932Text);
    QCOMPARE(bOpened, strAnswer != QStringLiteral("キャンセル"));
    if (!baSaved.isEmpty()) {
        QVERIFY(!doc.IsReadOnly());
        QVERIFY(doc.IsModified());
        QCOMPARE(doc.GetText(), FromCp932(baSaved).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QVERIFY(doc.OnCommand(ID_FILE_SAVE));
        QCOMPARE(ReadBytes(Path("utf8.txt")), baSaved);
        QVERIFY(!doc.IsModified());
        QVERIFY(TakeSeenBoxes().isEmpty());
        return;
    }
    if (bOpened) {
        QVERIFY(doc.IsReadOnly());
        QVERIFY(HasKeptBytes(doc.GetText()));
    }
    QCOMPARE(ReadBytes(Path("utf8.txt")), baFile);
}

void CCp932FileTest::ConvertedWindowSavesCp932()
{
    // Opened as the user opens it, the converted window is marked modified until saved.
    QVERIFY(WriteBytes(Path("utf8.txt"), "#Pakrun\r\n# \xe6\xbc\xa2\xe5\xad\x97\r\n>START\r\n"));
    CFileDialog::SetNextFileName(Path("utf8.txt"));
    AnswerNextBox(QStringLiteral("CP932 に変換して開く"));
    Trigger(ID_FILE_OPEN);
    QVERIFY(AllAnswered());
    CPakrunView* pView = ActiveView();
    QVERIFY(pView);
    QVERIFY(!pView->isReadOnly());
    QVERIFY(pView->GetDocument()->IsModified());
    QVERIFY(WaitForIdle());
    QVERIFY(CMainFrame::GetMainFrame()->isWindowModified());
    Trigger(ID_FILE_SAVE);
    QCOMPARE(ReadBytes(Path("utf8.txt")), QByteArray("#Pakrun\r\n# \x8a\xbf\x8e\x9a\r\n>START\r\n"));
    QVERIFY(!pView->GetDocument()->IsModified());
    QVERIFY(WaitForIdle());
    QVERIFY(!CMainFrame::GetMainFrame()->isWindowModified());
}

void CCp932FileTest::UnencodableTextIsNotSavedAsCp932()
{
    QVERIFY(WriteBytes(Path("old.txt"), "old\r\n"));
    CPakrunDoc doc;
    QVERIFY(doc.OnOpenDocument(Path("old.txt")));
    doc.SetText(QStringLiteral("abc\ncaf\u00e9"));
    doc.SetModifiedFlag(true);
    AnswerNextBox(QStringLiteral("キャンセル"));
    QVERIFY(!doc.OnSaveDocument(Path("old.txt")));
    const QList<SeenBox> boxes = TakeSeenBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].strText.contains(QStringLiteral("2 行目")), qPrintable(boxes[0].strText));
    QVERIFY(boxes[0].strText.contains(QStringLiteral("「\u00e9」")));
    QCOMPARE(ReadBytes(Path("old.txt")), QByteArray("old\r\n"));
    QVERIFY(doc.IsModified());
}

void CCp932FileTest::UnencodableTextCanBeWrittenAsUtf8Elsewhere()
{
    QVERIFY(WriteBytes(Path("old.txt"), "old\r\n"));
    CPakrunDoc doc;
    QVERIFY(doc.OnOpenDocument(Path("old.txt")));
    const QString strText = QString::fromUtf8("\xe3\x81\x82\n\xf0\x9f\x98\x80 caf\xc3\xa9");
    doc.SetText(strText);
    doc.SetModifiedFlag(true);
    AnswerNextBox(QStringLiteral("UTF-8 で別のファイルに書き出す"));
    CFileDialog::SetNextFileName(Path("copy.txt"));
    QVERIFY(!doc.OnSaveDocument(Path("old.txt")));
    QCOMPARE(ReadBytes(Path("copy.txt")), QByteArray("\xe3\x81\x82\r\n\xf0\x9f\x98\x80 caf\xc3\xa9"));
    QCOMPARE(ReadBytes(Path("old.txt")), QByteArray("old\r\n"));
    QVERIFY(doc.IsModified());
    QCOMPARE(doc.GetPathName(), QFileInfo(Path("old.txt")).absoluteFilePath());
}

void CCp932FileTest::MixedBreaksAreNormalisedOnlyWhenConfirmed()
{
    const QByteArray baFile("a\r\nb\nc\r\nd");
    QVERIFY(WriteBytes(Path("mixed.txt"), baFile));
    CPakrunDoc doc;
    QVERIFY(doc.OnOpenDocument(Path("mixed.txt")));
    QTextCursor cursor(doc.GetTextDocument());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("!"));
    AnswerNextBox(QStringLiteral("キャンセル"));
    QVERIFY(!doc.OnSaveDocument(Path("mixed.txt")));
    QCOMPARE(ReadBytes(Path("mixed.txt")), baFile);
    QVERIFY(TakeSeenBoxes().value(0).strText.contains(QStringLiteral("CR LF")));
    AnswerNextBox(QStringLiteral("保存"));
    QVERIFY(doc.OnSaveDocument(Path("mixed.txt")));
    QCOMPARE(ReadBytes(Path("mixed.txt")), QByteArray("a\r\nb\r\nc\r\nd!"));
    // Saved once in one style, the document no longer asks.
    cursor.insertText(QStringLiteral("?"));
    QVERIFY(doc.OnSaveDocument(Path("mixed.txt")));
    QCOMPARE(ReadBytes(Path("mixed.txt")), QByteArray("a\r\nb\r\nc\r\nd!?"));
    QVERIFY(AllAnswered());
}

void CCp932FileTest::SavePromptAnswers_data()
{
    QTest::addColumn<QString>("strButton");
    QTest::addColumn<bool>("bMayClose");
    QTest::addColumn<QByteArray>("baFileAfter");
    QTest::newRow("yes saves") << QStringLiteral("はい") << true << QByteArray("new\r\n");
    QTest::newRow("no discards") << QStringLiteral("いいえ") << true << QByteArray("old\r\n");
    QTest::newRow("cancel keeps the window") << QStringLiteral("キャンセル") << false << QByteArray("old\r\n");
}

void CCp932FileTest::SavePromptAnswers()
{
    QFETCH(QString, strButton);
    QFETCH(bool, bMayClose);
    QFETCH(QByteArray, baFileAfter);
    QVERIFY(WriteBytes(Path("doc.txt"), "old\r\n"));
    CPakrunDoc doc;
    QVERIFY(doc.OnOpenDocument(Path("doc.txt")));
    QVERIFY(doc.SaveModified());  // unmodified: no question
    QTextCursor cursor(doc.GetTextDocument());
    cursor.select(QTextCursor::LineUnderCursor);
    cursor.insertText(QStringLiteral("new"));
    AnswerNextBox(strButton);
    QCOMPARE(doc.SaveModified(), bMayClose);
    const QList<SeenBox> boxes = TakeSeenBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].strText, QStringLiteral("doc.txt への変更を保存しますか?"));
    QCOMPARE(ReadBytes(Path("doc.txt")), baFileAfter);
}

void CCp932FileTest::HandedOverLogSavesItsOwnBytes()
{
    // A log's character column copies what the device sent: lead bytes followed by bytes
    // that cannot end a CP932 pair, and a CR after a lead byte that breaks the line.
    const QByteArray baLog("Pakrun\r\n\t0000 ; 81 7F E0 0D 41  : \x81\x7F\xE0\r A\r\n");
    CPakrunDoc doc;
    doc.SetHandedOverText(baLog);
    QVERIFY(!doc.IsModified());
    QVERIFY(!doc.IsReadOnly());
    AnswerNextBox(QStringLiteral("キャンセル"));  // ends the test at once should a box come
    QVERIFY(doc.OnSaveDocument(Path("log.txt")));
    QVERIFY(TakeSeenBoxes().isEmpty());
    QCOMPARE(ReadBytes(Path("log.txt")), baLog);
}

void CCp932FileTest::OwnLogOpensEditableAndSavesItsBytes()
{
    // A log written from a flooding device: its character column holds a pair CP932 does not
    // map (85 86) and a lead byte before a byte that cannot end a pair.
    const QByteArray baLog = QByteArray("Pakrun - \x8E\xC0\x8D\x73\x8C\x8B\x89\xCA [ flood.txt ]\r\n\r\n")
        + "\t0000 ; 85 86 41 E0 7F 42                               : \x85\x86" "A\xE0\x7F" "B\r\n";
    QVERIFY(WriteBytes(Path("flood.log"), baLog));
    CPakrunDoc doc;
    AnswerNextBox(QStringLiteral("キャンセル"));  // ends the test at once should a box come
    QVERIFY(doc.OnOpenDocument(Path("flood.log")));
    QVERIFY(TakeSeenBoxes().isEmpty());
    QVERIFY(!doc.IsReadOnly());
    QVERIFY(HasKeptBytes(doc.GetText()));
    QVERIFY(doc.OnSaveDocument(Path("same.log")));
    QCOMPARE(ReadBytes(Path("same.log")), baLog);
    // Edited, it goes through the encoder, which writes the kept bytes as they were.
    QTextCursor cursor(doc.GetTextDocument());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("x"));
    QVERIFY(doc.OnSaveDocument(Path("edited.log")));
    QCOMPARE(ReadBytes(Path("edited.log")), baLog + "x");
    QVERIFY(TakeSeenBoxes().isEmpty());
}

void CCp932FileTest::ReadOnlyWindowTakesTheCaretKeys()
{
    QVERIFY(WriteBytes(Path("bad.txt"), QByteArray("first\r\n\x85\x40\r\nthird line")));
    AnswerNextBox(QStringLiteral("読み取り専用で開く"));
    const QString strPath = Path("bad.txt");
    QVERIFY(CPakrunApp::GetApp()->OpenDocumentFile(&strPath));
    CPakrunView* pView = ActiveView();
    QVERIFY(pView->isReadOnly());
    QLabel* pPane = CMainFrame::GetMainFrame()->GetPositionPane();
    // Opened at its first line.
    QCOMPARE(pView->textCursor().position(), 0);
    QTest::keyClick(pView, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(pView->textCursor().blockNumber(), 2);
    QVERIFY(WaitFor([pPane] { return pPane->text() == QStringLiteral("3 行, 11 桁"); }));
    QTest::keyClick(pView, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(pView, Qt::Key_Up, Qt::ShiftModifier);
    QVERIFY(pView->textCursor().hasSelection());
    QCOMPARE(pView->textCursor().blockNumber(), 1);
    QTest::keyClick(pView, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(pView->textCursor().position(), 0);
    QVERIFY(WaitFor([pPane] { return pPane->text() == QStringLiteral("1 行, 1 桁"); }));
    QVERIFY(pView->isReadOnly());
    QCOMPARE(ReadBytes(Path("bad.txt")), QByteArray("first\r\n\x85\x40\r\nthird line"));
}

void CCp932FileTest::LongLogOpensInTheViewer()
{
    // A log past the bound of long logs, its dump lines holding a pair CP932 does not map.
    QByteArray baLog("Pakrun - \x8E\xC0\x8D\x73\x8C\x8B\x89\xCA [ flood.txt ]\r\n\r\n>START  at 2026-12-17 10:00:00\r\n");
    const QByteArray baDump("\t0000 ; 85 86 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E  : \x85\x86" "ABCDEFGHIJKLMN\r\n");
    int nDumps = 0;
    for (; baLog.size() < CPakrunDoc::kLargeLogBytes; ++nDumps)
        baLog += baDump;
    baLog += "\t<< 16 byte(s) received. Status:CANCELED\r\n>END  at 2026-12-17 10:00:05";
    QVERIFY(WriteBytes(Path("long.log"), baLog));
    const QString strPath = Path("long.log");
    AnswerNextBox(QStringLiteral("キャンセル"));  // ends the test at once should a box come
    QVERIFY(CPakrunApp::GetApp()->OpenDocumentFile(&strPath));
    QVERIFY(TakeSeenBoxes().isEmpty());
    CChildFrame* pFrame = ActiveChildFrame();
    CLogViewer* pViewer = pFrame->GetLogViewer();
    QVERIFY(pViewer);
    QVERIFY(pFrame->GetDocument()->IsReadOnly());
    const int nLines = pFrame->GetDocument()->GetLargeLog()->GetLineCount();
    QCOMPARE(nLines, 3 + nDumps + 2);
    QVERIFY(WaitFor([pViewer] { return pViewer->hasFocus(); }));

    // The caret keys of a read-only window, the status bar following them.
    QLabel* pPane = CMainFrame::GetMainFrame()->GetPositionPane();
    const auto paneShows = [pPane](int nLine) { return WaitFor([=] { return pPane->text() == QStringLiteral("%1 行, 1 桁").arg(nLine); }); };
    QVERIFY(paneShows(1));
    QTest::keyClick(pViewer, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(pViewer->GetCurrentLine(), nLines - 1);
    QVERIFY(paneShows(nLines));
    QTest::keyClick(pViewer, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(pViewer->GetCurrentLine(), nLines - 2);
    Trigger(ID_EDIT_COPY);
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("\t<< 16 byte(s) received. Status:CANCELED\n>END  at 2026-12-17 10:00:05"));
    QTest::keyClick(pViewer, Qt::Key_Home, Qt::ControlModifier);
    QVERIFY(paneShows(1));
    // Lines are shown as the editor shows them, kept bytes included.
    QCOMPARE(pFrame->GetDocument()->GetLargeLog()->LineText(3), DecodeKeepingBytes(baDump.constData(), baDump.size() - 2));

    // Find, from the caret on and once round, by case and whole word as the dialog asks.
    FindOptions options;
    options.strFind = QStringLiteral("canceled");
    QVERIFY(pViewer->FindText(options));
    QCOMPARE(pViewer->GetCurrentLine(), nLines - 2);
    QVERIFY(paneShows(nLines - 1));
    options.bMatchCase = true;
    QVERIFY(!pViewer->FindText(options));
    options.strFind = QStringLiteral("CANCEL");
    options.bWholeWord = true;
    QVERIFY(!pViewer->FindText(options));
    options.strFind = QStringLiteral("flood");
    options.bWholeWord = false;
    QVERIFY(pViewer->FindText(options));
    QCOMPARE(pViewer->GetCurrentLine(), 0);

    // F3 goes on with the last find of any window: one made in a script window finds here.
    CPakrunView* pScript = NewWindowWithText(QStringLiteral("Status:CANCELED"));
    Trigger(ID_EDIT_FIND);
    auto* pDlg = pScript->findChild<CFindReplaceDlg*>();
    QVERIFY(pDlg);
    FindOptions scriptFind;
    scriptFind.strFind = QStringLiteral("status:canceled");
    pDlg->SetOptions(scriptFind);
    FindButton(pDlg, QStringLiteral("次を検索(&F)"))->click();
    QCOMPARE(pScript->textCursor().selectedText(), QStringLiteral("Status:CANCELED"));
    pDlg->close();
    CMainFrame::GetMainFrame()->GetMdiArea()->setActiveSubWindow(pFrame);
    QVERIFY(IsCommandEnabled(ID_EDIT_REPEAT));
    Trigger(ID_EDIT_REPEAT);
    QCOMPARE(pViewer->GetCurrentLine(), nLines - 2);

    // Save writes the very bytes (read-only: it asks for a name), and the window stays a viewer.
    CFileDialog::SetNextFileName(Path("copy.log"));
    Trigger(ID_FILE_SAVE);
    QCOMPARE(ReadBytes(Path("copy.log")), baLog);
    QCOMPARE(ReadBytes(Path("long.log")), baLog);
    QVERIFY(pFrame->GetDocument()->IsReadOnly());
    QCOMPARE(pFrame->GetLogViewer(), pViewer);

    // Handed over as a run's log, it is shown so too, and saved as the bytes it was.
    CPakrunDoc handed;
    handed.SetHandedOverText(baLog);
    QVERIFY(handed.GetLargeLog());
    QVERIFY(handed.IsReadOnly());
    QVERIFY(handed.OnSaveDocument(Path("handed.log")));
    QCOMPARE(ReadBytes(Path("handed.log")), baLog);
}

void CCp932FileTest::FailedSaveKeepsTheOldFile()
{
    QVERIFY(WriteBytes(Path("keep.txt"), "keep\r\n"));
    CPakrunDoc doc;
    QVERIFY(doc.OnOpenDocument(Path("keep.txt")));
    doc.SetText(QStringLiteral("changed"));
    AnswerNextBox();
    QVERIFY(!doc.OnSaveDocument(Path("no-such-dir/keep.txt")));
    const QList<SeenBox> boxes = TakeSeenBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(ReadBytes(Path("keep.txt")), QByteArray("keep\r\n"));
}

void CCp932FileTest::SaveOnFullDiskKeepsTheOldFile()
{
    // A document larger than the room left: the old file stays whole, no temporary file is
    // left, and the box gives the real cause.
    CSmallDisk disk(64 * 1024);
    if (!disk.IsMounted())
        QSKIP(disk.Failure().c_str());
    const QString strDisk = QString::fromStdString(disk.Path());
    const QString strFile = strDisk + QStringLiteral("/keep.txt");
    const QByteArray baOld = QByteArray("keep\r\n").repeated(1000);
    QVERIFY(WriteBytes(strFile, baOld));
    CPakrunDoc doc;
    QVERIFY(doc.OnOpenDocument(strFile));
    doc.SetText(QStringLiteral("a longer text that does not fit\n").repeated(4000));
    AnswerNextBox();
    QVERIFY(!doc.OnSaveDocument(strFile));
    const QList<SeenBox> boxes = TakeSeenBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].strText.contains(QStringLiteral("ディスクに空きがありません")), qPrintable(boxes[0].strText));
    QCOMPARE(ReadBytes(strFile), baOld);
    QCOMPARE(QDir(strDisk).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("keep.txt")});
}

namespace {

/// A pipe no one writes to. Should a reader wait for a writer, a writer comes after a generous
/// bound and goes at once, so that the reader sees an end and the test fails instead of hanging.
class CSilentFifo {
public:
    explicit CSilentFifo(const QString& strPath) : m_baPath(QFile::encodeName(strPath))
    {
        if (::mkfifo(m_baPath.constData(), 0600) != 0)
            return;
        m_bMade = true;
        m_release = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_cvDone.wait_for(lock, std::chrono::seconds(120), [this] { return m_bDone; }))
                return;
            const int fd = ::open(m_baPath.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        });
    }
    ~CSilentFifo()
    {
        if (!m_bMade)
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bDone = true;
        }
        m_cvDone.notify_one();
        m_release.join();
    }
    CSilentFifo(const CSilentFifo&) = delete;
    CSilentFifo& operator=(const CSilentFifo&) = delete;

    bool IsMade() const { return m_bMade; }

private:
    QByteArray m_baPath;
    bool m_bMade = false;
    std::mutex m_mutex;
    std::condition_variable m_cvDone;
    bool m_bDone = false;
    std::thread m_release;
};

} // namespace

void CCp932FileTest::OversizedOrSpecialFileIsRefused_data()
{
    QTest::addColumn<QString>("kind");   // "sparse": a file one byte over 256 MiB, "fifo": a pipe, else a path
    QTest::addColumn<QString>("cause");  // what the box says
    const QString strNotAFile = QStringLiteral("通常のファイルではありません");
    QTest::newRow("over 256 MiB") << QStringLiteral("sparse") << QStringLiteral("256.0 MiB (268435457 バイト)");
    QTest::newRow("pipe no one writes to") << QStringLiteral("fifo") << strNotAFile;
    QTest::newRow("endless device") << QStringLiteral("/dev/zero") << strNotAFile;
    QTest::newRow("random device") << QStringLiteral("/dev/urandom") << strNotAFile;
}

void CCp932FileTest::OversizedOrSpecialFileIsRefused()
{
    // File>Open of such a file shows a box naming it and opens nothing, at once; the window
    // that was open stays as it was and the program goes on. (/dev/zero would be read until
    // memory ran out; opening a pipe would wait for a writer that never comes.)
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    QString strPath = kind;
    std::optional<CSilentFifo> fifo;
    if (kind == QLatin1String("sparse")) {
        strPath = Path("huge.txt");
        QFile file(strPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(qint64{256} * 1024 * 1024 + 1));
    } else if (kind == QLatin1String("fifo")) {
        strPath = Path("script.txt");
        QVERIFY(fifo.emplace(strPath).IsMade());
    }
    RestartMainFrame();
    NewWindowWithText(QStringLiteral("#Pakrun\n>START\n"));
    CFileDialog::SetNextFileName(strPath);
    AnswerNextBox();
    Trigger(ID_FILE_OPEN);
    QVERIFY(WaitFor([] { return AllAnswered(); }));
    const QList<SeenBox> boxes = TakeSeenBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    QVERIFY2(boxes[0].strText.contains(strPath) && boxes[0].strText.contains(cause), qPrintable(boxes[0].strText));
    QCOMPARE(ChildFrames().size(), 1);
    QCOMPARE(ViewText(ActiveView()), QStringLiteral("#Pakrun\n>START\n"));

    // The program goes on: a regular file opens next.
    const QString strNext = Path("next.txt");
    QVERIFY(WriteBytes(strNext, QByteArray("#Pakrun\r\n>NEXT\r\n")));
    CFileDialog::SetNextFileName(strNext);
    Trigger(ID_FILE_OPEN);
    QVERIFY(WaitFor([] { return ChildFrames().size() == 2; }));
    QCOMPARE(ViewText(ActiveView()), QStringLiteral("#Pakrun\n>NEXT\n"));
}

int RunCp932FileTests(int argc, char** argv)
{
    CCp932FileTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace pakrun::test

#include "Cp932FileTest.moc"
