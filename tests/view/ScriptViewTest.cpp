// The script view as an editor: its page, the lines it gives the engine, the close-without-
// saving rule, script colouring, the initial text of File>New, find and replace, and the
// check of a script without a run.

#include "GuiTestSupport.h"
#include "ViewTests.h"

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "doc/PakrunDoc.h"
#include "doc/PakrunView.h"
#include "shell/CommandIds.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

namespace pakrun::test {

namespace {

/// The foreground colour the highlighter gave the character at nColumn of line nLine.
QColor ColourAt(CPakrunView* pView, int nLine, int nColumn)
{
    // The layout's format ranges hold the colouring applied to this block; the first range
    // covering the column gives its colour.
    const QTextBlock block = pView->document()->findBlockByNumber(nLine);
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        if (nColumn >= range.start && nColumn < range.start + range.length)
            return range.format.foreground().color();
    }
    // No range covers the column, so the result is an invalid QColor, which the tests compare
    // against a default-constructed QColor as "plain".
    return QColor();
}

} // namespace

// Qt Test runs the private slots in declaration order with init before each, and each _data slot
// feeds its rows to the slot of the same name.
class CScriptViewTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void EditorPage();
    void LinesForTheEngine_data();
    void LinesForTheEngine();
    void SelectLineLeavesTheBreak();
    void CloseNoSaveRule_data();
    void CloseNoSaveRule();
    void CloseNoSaveClosesWithoutAsking();
    void ScriptsAloneAreColoured();
    void ExtensionsAreColouredAsWholeWords();
    void NewWindowTakesTheTemplate();
    void FindAndFindNext();
    void FindDialogThenF3();
    void ReplaceDialogReplacesOneAtATime();
    void ReplaceDialogTabsInReadingOrder();
    void ReplaceAllIsOneUndoStep();
    void EditCommandStates();
    void CheckScriptNamesTheLine_data();
    void CheckScriptNamesTheLine();
};

void CScriptViewTest::init()
{
    // The main frame is restarted before every slot, so each test starts from a freshly restarted
    // main frame.
    RestartMainFrame();
}

void CScriptViewTest::EditorPage()
{
    // 200 characters with no break make a line long enough that it would split into several layout
    // lines if wrapping were on.
    CPakrunView* pView = NewWindowWithText(QString(200, QLatin1Char('x')));
    QVERIFY(pView);
    QCOMPARE(pView->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(pView->font().fixedPitch());
    QCOMPARE(pView->font().pointSize(), 12);
    QVERIFY2(QFontInfo(pView->font()).family().contains(QStringLiteral("Gothic")), qPrintable(QFontInfo(pView->font()).family()));
    QCOMPARE(pView->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(pView->palette().color(QPalette::Text), QColor(Qt::black));
    // A tab stop is a third of the logical horizontal DPI, so at 96 dpi it is 32 pixels.
    QCOMPARE(pView->tabStopDistance(), pView->logicalDpiX() / 3.0);
    // A long line stays one line and scrolls sideways.
    QCOMPARE(pView->document()->blockCount(), 1);
    // One block laid out as one visual line shows that NoWrap held for the 200-character line.
    QCOMPARE(pView->document()->firstBlock().layout()->lineCount(), 1);
}

void CScriptViewTest::LinesForTheEngine_data()
{
    QTest::addColumn<int>("nLine");
    QTest::addColumn<QByteArray>("baExpected");
    // Each line handed to the engine ends in CR LF although the editor holds LF alone, and index 0
    // is the first line.
    QTest::newRow("first line") << 0 << QByteArray("#Pakrun\r\n");
    QTest::newRow("Japanese in CP932") << 1 << QByteArray("\x82\xa0\x82\xa2\x82\xa4 \xb1\r\n");
    QTest::newRow("empty line") << 2 << QByteArray("\r\n");
    // é has no CP932 form, so it becomes '?'.
    QTest::newRow("no CP932 form: '?'") << 3 << QByteArray("caf?\r\n");
    // The text ends without a break, so its last line gets no CR LF added.
    QTest::newRow("last line has no break") << 4 << QByteArray("  >END");
    // An index outside 0..4, past the end or negative, gives an empty byte string rather than an
    // error.
    QTest::newRow("past the end") << 5 << QByteArray();
    QTest::newRow("negative") << -1 << QByteArray();
}

void CScriptViewTest::LinesForTheEngine()
{
    QFETCH(int, nLine);
    QFETCH(QByteArray, baExpected);
    // Five lines, because the last one ends without a newline and no empty sixth line is counted.
    CPakrunView* pView = NewWindowWithText(QStringLiteral("#Pakrun\nあいう ｱ\n\ncaf\u00e9\n  >END"));
    QCOMPARE(pView->GetLineCount(), 5);
    QCOMPARE(QByteArray::fromStdString(pView->GetLine(nLine)), baExpected);
}

void CScriptViewTest::SelectLineLeavesTheBreak()
{
    CPakrunView* pView = NewWindowWithText(QStringLiteral("#Pakrun\n  >SEND[9]\n>END"));
    // selectedText shows a selected line break as U+2029, so equality with the bare line proves
    // the break is left out of the selection.
    pView->SelectLine(1);
    QCOMPARE(pView->textCursor().selectedText(), QStringLiteral("  >SEND[9]"));
    pView->SelectLine(2);
    QCOMPARE(pView->textCursor().selectedText(), QStringLiteral(">END"));
}

void CScriptViewTest::CloseNoSaveRule_data()
{
    QTest::addColumn<QString>("strText");
    QTest::addColumn<bool>("bEnabled");
    // The command is disabled only when the first line starts with "#Pakrun". The match ignores
    // case, allows leading blanks and tabs, and allows any text after it. Every other row leaves
    // the command enabled.
    QTest::newRow("script") << QStringLiteral("#Pakrun\n>START") << false;
    QTest::newRow("upper case") << QStringLiteral("#PAKRUN") << false;
    QTest::newRow("indented, lower case, more after") << QStringLiteral(" \t#pakrun script\n") << false;
    // A blank between '#' and the name breaks the signature.
    QTest::newRow("blank before the name") << QStringLiteral("# Pakrun") << true;
    QTest::newRow("empty first line") << QStringLiteral("\n#Pakrun") << true;
    QTest::newRow("empty text") << QString() << true;
    QTest::newRow("result log") << QStringLiteral("Pakrun - 実行結果 [ Pakrun1 ]\n") << true;
    QTest::newRow("too short") << QStringLiteral("#Pakru") << true;
}

void CScriptViewTest::CloseNoSaveRule()
{
    QFETCH(QString, strText);
    QFETCH(bool, bEnabled);
    NewWindowWithText(strText);
    // The enabled state is read after the window holding the row's text has been opened.
    QCOMPARE(IsCommandEnabled(ID_CLOSE_NOSAVE), bEnabled);
}

void CScriptViewTest::CloseNoSaveClosesWithoutAsking()
{
    CPakrunView* pView = NewWindowWithText(QStringLiteral("Pakrun - 実行結果 [ Pakrun1 ]\nlog"));
    // The edit marks the document as modified, yet the close below shows no box, so this command
    // skips the save question.
    pView->insertPlainText(QStringLiteral("edited"));
    QVERIFY(pView->GetDocument()->IsModified());
    // The frame count is taken first, so the wait below checks for exactly one fewer frame.
    const int nBefore = static_cast<int>(ChildFrames().size());
    QVERIFY(IsCommandEnabled(ID_CLOSE_NOSAVE));
    Trigger(ID_CLOSE_NOSAVE);
    // The frame count is waited for rather than read at once, in case the close finishes later.
    QVERIFY(WaitFor([nBefore] { return ChildFrames().size() == nBefore - 1; }));
    // No message box was seen at all, so no question was asked before closing.
    QVERIFY(TakeSeenBoxes().isEmpty());
}

void CScriptViewTest::ScriptsAloneAreColoured()
{
    CPakrunView* pView = NewWindowWithText(QStringLiteral(
        "#Pakrun\n# note\n$Setting \"9600,n,8,1\"\n$[0] 02H,\"A#B\",BCC(1:2)  # trailer\n>START\n>SEND[0]  # go"));
    QVERIFY(pView->IsHighlightedAsScript());
    const QColor plain;
    QVERIFY(ColourAt(pView, 1, 0) != plain);                      // comment line
    QVERIFY(ColourAt(pView, 2, 0) != plain);                      // $Setting
    QVERIFY(ColourAt(pView, 3, 0) != plain);                      // $[0]
    QCOMPARE(ColourAt(pView, 3, 11), ColourAt(pView, 3, 12));     // '#' inside the quotes is text
    QVERIFY(ColourAt(pView, 3, 11) != ColourAt(pView, 1, 0));
    // Column 15 is the first 'B' of BCC.
    QVERIFY(ColourAt(pView, 3, 15) != plain);                     // BCC(1:2)
    // Column 26 is the blank after the trailing '#' at column 25, which lies inside the comment.
    QCOMPARE(ColourAt(pView, 3, 26), ColourAt(pView, 1, 0));      // trailing comment
    QVERIFY(ColourAt(pView, 5, 0) != plain);                      // >SEND
    // In `>SEND[0]  # go`, column 10 is the '#'.
    QCOMPARE(ColourAt(pView, 5, 10), ColourAt(pView, 1, 0));      // comment after a command

    // Without the signature the same text is not a script.
    QTextCursor cursor(pView->document());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QStringLiteral("Pakrun - 実行結果"));
    // After the first line changes, every line loses its colour, which shows the colouring depends
    // on the first line alone.
    QVERIFY(!pView->IsHighlightedAsScript());
    QCOMPARE(ColourAt(pView, 1, 0), plain);
    QCOMPARE(ColourAt(pView, 5, 0), plain);
}

void CScriptViewTest::ExtensionsAreColouredAsWholeWords()
{
    CPakrunView* pView = NewWindowWithText(QStringLiteral(
        "#Pakrun\n$Timeout 300\n$TimeoutX 3\n$[0] 1,2,crc16(0:1),CRC160(0:1),Sum(0:1)\n>START\n$TIMEOUT 0 # off\n"
        "$[1] ??,\"??\",???\n>REPEAT 2\n>NEXT\n>REPEATS 2\n>DTR 0\n>rts 1\n>BREAK 250\n>DTR1\n>BREAKS 9"));
    const QColor plain;
    QVERIFY(ColourAt(pView, 1, 0) != plain);                     // $Timeout
    // The keyword must be a whole word, so a longer name such as $TimeoutX stays plain.
    QCOMPARE(ColourAt(pView, 2, 0), plain);                      // $TimeoutX is no keyword
    // In `$[0] 1,2,crc16(0:1),...`, column 9 is the 'c' of crc16 and column 13 is its '6'.
    QCOMPARE(ColourAt(pView, 3, 9), ColourAt(pView, 3, 13));     // crc16 up to its ")"
    QVERIFY(ColourAt(pView, 3, 9) != plain);
    // Column 21 is the 'R' of CRC160.
    QCOMPARE(ColourAt(pView, 3, 21), plain);                     // CRC160 names no checksum
    // Column 33 is the 'u' of Sum, which gets the checksum colour of crc16.
    QCOMPARE(ColourAt(pView, 3, 33), ColourAt(pView, 3, 9));     // Sum
    // `$TIMEOUT` in upper case is still coloured, so keywords are matched without regard to case.
    QVERIFY(ColourAt(pView, 5, 0) != plain);                     // $Timeout in the body
    QCOMPARE(ColourAt(pView, 5, 11), ColourAt(pView, 0, 0));     // its comment
    QCOMPARE(ColourAt(pView, 6, 5), ColourAt(pView, 3, 9));      // ?? as a checksum is
    QCOMPARE(ColourAt(pView, 6, 6), ColourAt(pView, 3, 9));
    QVERIFY(ColourAt(pView, 6, 9) != ColourAt(pView, 3, 9));     // a quoted "??" is text
    QCOMPARE(ColourAt(pView, 6, 13), plain);                     // ??? is no field
    QVERIFY(ColourAt(pView, 7, 0) != plain);                     // >REPEAT
    QVERIFY(ColourAt(pView, 8, 0) != plain);                     // >NEXT
    QCOMPARE(ColourAt(pView, 9, 0), plain);                      // >REPEATS is no keyword
    for (int nLine : {10, 11, 12})                               // >DTR, >RTS, >BREAK
        QCOMPARE(ColourAt(pView, nLine, 0), ColourAt(pView, 7, 0));
    for (int nLine : {13, 14})                                   // >DTR1 and >BREAKS are none
        QCOMPARE(ColourAt(pView, nLine, 0), plain);
}

void CScriptViewTest::NewWindowTakesTheTemplate()
{
    // Template lines end in LF alone and the last has none: the window gets them all.
    RestartMainFrame(QByteArray("#Pakrun \x83\x65\x83\x58\x83\x67\n>START\n>END"));
    // The bytes given to RestartMainFrame are the text that File>New puts in a new window.
    Trigger(ID_FILE_NEW);
    CPakrunView* pView = ActiveView();
    QVERIFY(pView);
    // The first new window is named Pakrun1.
    QCOMPARE(ActiveChildFrame()->windowTitle(), QStringLiteral("Pakrun1"));
    // The template's last line had no break, yet the view text ends in "\n".
    QCOMPARE(ViewText(pView), QStringLiteral("#Pakrun テスト\n>START\n>END\n"));
    // A window just filled from the template does not count as modified.
    QVERIFY(!pView->GetDocument()->IsModified());
    // With the added break, the last template line is no longer the final line, so the engine gets
    // it with CR LF.
    QCOMPARE(QByteArray::fromStdString(pView->GetLine(2)), QByteArray(">END\r\n"));
}

void CScriptViewTest::FindAndFindNext()
{
    CPakrunView* pView = NewWindowWithText(QStringLiteral("send SEND\n>send[0]\nsender"));
    pView->moveCursor(QTextCursor::Start);
    FindOptions options;
    options.strFind = QStringLiteral("send");
    // Case-blind: every "send" in turn, then round to the first again.
    options.bMatchCase = false;
    // The text is "send SEND\n>send[0]\nsender". Case-blind, the hits start at 0, 5, 11 and 19,
    // and the next search wraps round to 0.
    for (int nStart : {0, 5, 11, 19, 0}) {
        QVERIFY(pView->FindText(options));
        QCOMPARE(pView->textCursor().selectionStart(), nStart);
    }
    options.bMatchCase = true;
    options.bWholeWord = true;
    pView->moveCursor(QTextCursor::Start);
    // With case and whole word both on, SEND at 5 and "sender" at 19 drop out, while ">send[" at
    // 11 still counts because '>' and '[' are not word characters.
    for (int nStart : {0, 11, 0}) {
        QVERIFY(pView->FindText(options));
        QCOMPARE(pView->textCursor().selectionStart(), nStart);
    }
    options.strFind = QStringLiteral("absent");
    // A failed search returns false.
    QVERIFY(!pView->FindText(options));
}

namespace {

/// The open find or replace dialog of pView.
CFindReplaceDlg* FindDialogOf(CPakrunView* pView)
{
    // A dialog that has been hidden is passed over, so only a visible one is returned.
    for (CFindReplaceDlg* pDlg : pView->findChildren<CFindReplaceDlg*>()) {
        if (pDlg->isVisible())
            return pDlg;
    }
    return nullptr;
}

} // namespace

void CScriptViewTest::FindDialogThenF3()
{
    // The text is ">WAIT 10\n>wait 20\n>END", where "WAIT" starts at 1 and "wait" starts at 10.
    CPakrunView* pView = NewWindowWithText(QStringLiteral(">WAIT 10\n>wait 20\n>END"));
    pView->moveCursor(QTextCursor::Start);
    Trigger(ID_EDIT_FIND);
    CFindReplaceDlg* pDlg = FindDialogOf(pView);
    QVERIFY(pDlg);
    QCOMPARE(pDlg->windowTitle(), QStringLiteral("検索"));
    FindOptions options;
    options.strFind = QStringLiteral("wait");
    pDlg->SetOptions(options);
    FindButton(pDlg, QStringLiteral("次を検索(&F)"))->click();
    // The match at 1 has different case from "wait", which shows the default FindOptions do not
    // match case.
    QCOMPARE(pView->textCursor().selectionStart(), 1);
    // F3 in the editor goes on with the same search, also once the dialog is closed.
    pDlg->close();
    QVERIFY(IsCommandEnabled(ID_EDIT_REPEAT));
    // The view's window is made active again after the dialog closes, so the F3 key event reaches
    // an active window.
    pView->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(pView->window()));
    QTest::keyClick(pView, Qt::Key_F3);
    // F3 reuses the dialog's last options and moves on to the next hit, at 10.
    QCOMPARE(pView->textCursor().selectionStart(), 10);
    QCOMPARE(pView->textCursor().selectedText(), QStringLiteral("wait"));
}

void CScriptViewTest::ReplaceDialogReplacesOneAtATime()
{
    CPakrunView* pView = NewWindowWithText(QStringLiteral(">SEND[0]\n>SEND[0]"));
    pView->moveCursor(QTextCursor::Start);
    Trigger(ID_EDIT_REPLACE);
    CFindReplaceDlg* pDlg = FindDialogOf(pView);
    QVERIFY(pDlg);
    QCOMPARE(pDlg->windowTitle(), QStringLiteral("置換"));
    FindOptions options;
    options.strFind = QStringLiteral("[0]");
    options.strReplace = QStringLiteral("[1]");
    pDlg->SetOptions(options);
    QPushButton* pReplace = FindButton(pDlg, QStringLiteral("置換して次に(&R)"));
    // In the text ">SEND[0]\n>SEND[0]", the second line's '[' is at 14.
    pReplace->click();  // finds the first
    QCOMPARE(ViewText(pView), QStringLiteral(">SEND[0]\n>SEND[0]"));
    pReplace->click();  // replaces it, finds the second
    QCOMPARE(ViewText(pView), QStringLiteral(">SEND[1]\n>SEND[0]"));
    QCOMPARE(pView->textCursor().selectionStart(), 14);
    pDlg->close();
}

void CScriptViewTest::ReplaceDialogTabsInReadingOrder()
{
    CPakrunView* pView = NewWindowWithText(QStringLiteral(">SEND[0]\n>SEND[0]"));
    Trigger(ID_EDIT_REPLACE);
    CFindReplaceDlg* pDlg = FindDialogOf(pView);
    QVERIFY(pDlg);
    // Keys below go to the focused widget, so the dialog must be active first, with focus in its
    // find field.
    QVERIFY(WaitForActiveWindow(pDlg));
    // As a user types: the text to find, Tab, the replacement, then Tab on to "すべて置換".
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("[0]"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("[5]"));
    QStringList visited;
    // Six Tabs taken after the replacement field record the order in which the buttons and check
    // boxes gain focus.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto* pButton = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        visited.append(pButton ? pButton->text() : QStringLiteral("?"));
    }
    QCOMPARE(visited, QStringList({QStringLiteral("単語単位で探す(&W)"), QStringLiteral("大文字と小文字を区別する(&C)"),
                                   QStringLiteral("次を検索(&F)"), QStringLiteral("置換して次に(&R)"),
                                   QStringLiteral("すべて置換(&A)"), QStringLiteral("キャンセル")}));
    // Backtab from the last button goes back to "すべて置換", and Space presses it, replacing both [0].
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(ViewText(pView), QStringLiteral(">SEND[5]\n>SEND[5]"));
    pDlg->close();
}

void CScriptViewTest::ReplaceAllIsOneUndoStep()
{
    CPakrunView* pView = NewWindowWithText(QStringLiteral(">SEND[0]\n>send[0]\n>SEND[1]"));
    FindOptions options;
    options.strFind = QStringLiteral("[0]");
    options.strReplace = QStringLiteral("[2]");
    // The call returns the number of replacements: two, while [1] is left alone.
    QCOMPARE(pView->ReplaceAll(options), 2);
    QCOMPARE(ViewText(pView), QStringLiteral(">SEND[2]\n>send[2]\n>SEND[1]"));
    // A single undo restores both replacements.
    Trigger(ID_EDIT_UNDO);
    QCOMPARE(ViewText(pView), QStringLiteral(">SEND[0]\n>send[0]\n>SEND[1]"));
}

void CScriptViewTest::EditCommandStates()
{
    CPakrunView* pView = NewWindowWithText(QStringLiteral("abc"));
    // With the cursor at the end there is no selection, and the window's first text is not on the
    // undo stack.
    pView->moveCursor(QTextCursor::End);
    QVERIFY(!IsCommandEnabled(ID_EDIT_COPY));
    QVERIFY(!IsCommandEnabled(ID_EDIT_CUT));
    QVERIFY(!IsCommandEnabled(ID_EDIT_UNDO));
    QVERIFY(IsCommandEnabled(ID_EDIT_FIND));
    QVERIFY(IsCommandEnabled(ID_EDIT_SELECT_ALL));
    Trigger(ID_EDIT_SELECT_ALL);
    QVERIFY(IsCommandEnabled(ID_EDIT_COPY));
    QVERIFY(IsCommandEnabled(ID_EDIT_CUT));
    pView->insertPlainText(QStringLiteral("x"));
    QVERIFY(IsCommandEnabled(ID_EDIT_UNDO));
}

void CScriptViewTest::CheckScriptNamesTheLine_data()
{
    QTest::addColumn<QString>("strScript");
    QTest::addColumn<int>("nLine");        // from 1; 0: no error
    QTest::addColumn<QString>("strText");  // the box's text
    // The script has no $Setting, yet the box reports "9600,n,8,1" along with the two packets.
    QTest::newRow("no error") << QStringLiteral("#Pakrun\n$[0] 05H\n$[1] 06H,07H\n>START\n>SEND[0]\n>END") << 0
                              << QStringLiteral("エラーはありません。パケット 2 個、設定 \"9600,n,8,1\"。");
    QTest::newRow("bad packet number on line 6")
        << QStringLiteral("#Pakrun\n$[0] 05H\n>START\n>SEND[0]\n>WAIT 10\n>SEND[7]\n>END") << 6
        << QStringLiteral("★ パケット番号が不適当です！");
    QTest::newRow("bad setting on line 2")
        << QStringLiteral("#Pakrun\n$Setting \"9600,n,9,1\"\n>START\n>END") << 2 << QStringLiteral("★ $Setting：指定ミスがあります。");
}

void CScriptViewTest::CheckScriptNamesTheLine()
{
    QFETCH(QString, strScript);
    QFETCH(int, nLine);
    QFETCH(QString, strText);
    CPakrunView* pView = NewWindowWithText(strScript);
    QVERIFY(IsCommandEnabled(ID_CHECK_SCRIPT));
    // It is armed before Ctrl+F7 so the box the check shows gets answered, and AllAnswered below
    // waits for that answer.
    AnswerNextBox();
    QTest::keySequence(pView, QKeySequence(QStringLiteral("Ctrl+F7")));
    QVERIFY(WaitFor([] { return AllAnswered(); }));
    const QList<SeenBox> boxes = TakeSeenBoxes();
    QCOMPARE(boxes.size(), 1);
    // startsWith is used because the box text may carry more after the expected part.
    QVERIFY2(boxes[0].strText.startsWith(strText), qPrintable(boxes[0].strText));
    if (nLine == 0) {
        QCOMPARE(boxes[0].icon, QMessageBox::Information);
        QVERIFY(boxes[0].strInformative.isEmpty());
        return;
    }
    QCOMPARE(boxes[0].strCaption, QStringLiteral("エラー"));
    QCOMPARE(boxes[0].strInformative, QStringLiteral("%1 行目").arg(nLine));
    // Block numbers count from 0, so the error line, counted from 1, is block nLine - 1, and that
    // line is selected.
    QCOMPARE(pView->textCursor().blockNumber(), nLine - 1);
    QVERIFY(pView->textCursor().hasSelection());
    // The Run command names the line the same way, and sends nothing.
    AnswerNextBox();
    Trigger(ID_COMM_START);
    QVERIFY(WaitFor([] { return AllAnswered(); }));
    // value(0) gives a default SeenBox when no box was seen, so the compare fails instead of
    // reading past the list.
    QCOMPARE(TakeSeenBoxes().value(0).strInformative, QStringLiteral("%1 行目").arg(nLine));
}

int RunScriptViewTests(int argc, char** argv)
{
    CScriptViewTest test;
    // qExec runs every slot of the class and returns 0 only when all of them pass.
    return QTest::qExec(&test, argc, argv);
}

} // namespace pakrun::test

#include "ScriptViewTest.moc"
