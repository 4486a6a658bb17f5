/*
 * Shows a CPakrunDoc's text in a plain-text editor with a painted line-number margin, and runs its
 * script. The view shares the document's QTextDocument. The script object reads lines through
 * m_relay, which is built on this view, and GetLine gives each line's file bytes from the
 * document. The Run command makes a CRunSession that works on its own thread and reports by
 * signals to slots here; these feed a CCommDlg progress dialog, hold the run lock and pass the
 * finished log on. s_pRunningView marks the view whose run goes on, so Cancel from any view
 * reaches it.
 */
#include "doc/PakrunView.h"

#include "dlg/CommDlg.h"
#include "doc/PakrunDoc.h"
#include "doc/ScriptHighlighter.h"
#include "lang/Translation.h"
#include "script/Messages.h"
#include "serial/AppSettings.h"
#include "serial/PortMap.h"
#include "session/RunSession.h"
#include "shell/CommandIds.h"
#include "shell/JapaneseFonts.h"
#include "shell/RunLock.h"
#include "text/Cp932Codec.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPaintEvent>
#include <QTextBlock>

namespace pakrun {

// The view whose run holds the device, or null. It is set when a run starts and cleared when the
// device is released or the view is destroyed.
CPakrunView* CPakrunView::s_pRunningView = nullptr;
namespace {

/// The margin widget; the view paints it, as only the view knows where its lines are.
class CLineNumberArea : public QWidget {
public:
    explicit CLineNumberArea(CPakrunView* pView) : QWidget(pView), m_pView(pView) {}
    // The hint follows the view's current margin width; the geometry itself is set by
    // PlaceLineNumbers.
    QSize sizeHint() const override { return QSize(m_pView->LineNumberWidth(), 0); }

protected:
    void paintEvent(QPaintEvent* pEvent) override { m_pView->PaintLineNumbers(pEvent->rect()); }

private:
    CPakrunView* m_pView;
};

} // namespace

CPakrunView::CPakrunView(CPakrunDoc* pDoc, QWidget* parent)
    : QPlainTextEdit(parent), m_pDoc(pDoc), m_pHighlighter(new CScriptHighlighter(pDoc->GetTextDocument())),
      m_relay(*this, *this), m_script(m_relay)
{
    DeclareCommands();
    // The view shows the document's own QTextDocument, so edits made here are the document's text
    // and set its modified flag.
    setDocument(pDoc->GetTextDocument());
    // A line edited during a run runs as edited: the relay fetches it again.
    connect(document(), &QTextDocument::contentsChange, this, [this] { m_relay.NoteEdited(); });
    // Attaching lets the document place its boxes over this view and select a character in it that
    // CP932 lacks.
    pDoc->AttachView(this);
    // The read-only state is taken now and then followed, because opening a file or saving it
    // changes the state after the view exists.
    SetViewReadOnly(pDoc->IsReadOnly());
    connect(pDoc, &CPakrunDoc::ReadOnlyChanged, this, &CPakrunView::SetViewReadOnly);
    m_pLineNumbers = new CLineNumberArea(this);
    connect(this, &QPlainTextEdit::blockCountChanged, this, &CPakrunView::UpdateLineNumberWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &CPakrunView::UpdateLineNumbers);
    UpdateLineNumberWidth();
    // OnCreate's setFont raises a FontChange, and changeEvent then sizes the margin again for the
    // fixed font.
    OnCreate();
    // Every change that can alter whether a command is enabled is passed on as StatesChanged.
    connect(this, &QPlainTextEdit::textChanged, this, &CPakrunView::StatesChanged);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &CPakrunView::StatesChanged);
    connect(this, &QPlainTextEdit::selectionChanged, this, &CPakrunView::StatesChanged);
    connect(this, &QPlainTextEdit::undoAvailable, this, &CPakrunView::StatesChanged);
    connect(this, &QPlainTextEdit::redoAvailable, this, &CPakrunView::StatesChanged);
}

int CPakrunView::LineNumberWidth() const
{
    // The width is 8 pixels of padding plus the width of one '9' for each digit of the block
    // count, with at least three digits: 42 lines give 3 digits and 1234 lines give 4, which is 29
    // and 36 pixels with a 7-pixel '9'.
    const int nDigits = static_cast<int>(QString::number(std::max(1, blockCount())).size());
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(3, nDigits);
}

void CPakrunView::UpdateLineNumberWidth()
{
    // The viewport moves right by the margin width, and the number area is placed in the space
    // this leaves.
    setViewportMargins(LineNumberWidth(), 0, 0, 0);
}

void CPakrunView::UpdateLineNumbers(const QRect& rect, int nScrolled)
{
    // A scroll shifts the painted numbers with the text; any other update repaints only the
    // changed band across the margin's width.
    if (nScrolled)
        m_pLineNumbers->scroll(0, nScrolled);
    else
        m_pLineNumbers->update(0, rect.y(), m_pLineNumbers->width(), rect.height());
}

void CPakrunView::resizeEvent(QResizeEvent* pEvent)
{
    QPlainTextEdit::resizeEvent(pEvent);
    // The margin is placed after the base class has laid out the frame, so it spans the new
    // height.
    PlaceLineNumbers();
}

void CPakrunView::changeEvent(QEvent* pEvent)
{
    QPlainTextEdit::changeEvent(pEvent);
    // The margin is as wide as the numbers in the view's font: a new font (the fixed one
    // the view takes once made) changes both.
    if (pEvent->type() == QEvent::FontChange) {
        UpdateLineNumberWidth();
        PlaceLineNumbers();
    }
}

void CPakrunView::PlaceLineNumbers()
{
    const QRect rect = contentsRect();
    // The margin sits at the left of the contents rectangle, inside the frame, over the space the
    // viewport margin left.
    m_pLineNumbers->setGeometry(QRect(rect.left(), rect.top(), LineNumberWidth(), rect.height()));
}

void CPakrunView::PaintLineNumbers(const QRect& rect)
{
    QPainter painter(m_pLineNumbers);
    painter.fillRect(rect, QColor(240, 240, 240));
    painter.setPen(Qt::gray);
    // The loop walks down from the first visible block, carrying each block's top in viewport
    // coordinates, and stops once a block starts below the area to paint.
    QTextBlock block = firstVisibleBlock();
    int nTop = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && nTop <= rect.bottom()) {
        const int nBottom = nTop + qRound(blockBoundingRect(block).height());
        // Blocks that are hidden or above the area are not drawn, but their height still moves the
        // top down. Numbers are right-aligned 4 pixels from the edge and count from 1.
        if (block.isVisible() && nBottom >= rect.top()) {
            painter.drawText(0, nTop, m_pLineNumbers->width() - 4, fontMetrics().height(), Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        }
        block = block.next();
        nTop = nBottom;
    }
}

CPakrunView::~CPakrunView()
{
    // A view normally cannot go during its run; if it does, the run ends with it.
    m_pRun.reset();
    // Cleared only when this view is the running one, so another view's run can still be
    // cancelled.
    if (s_pRunningView == this)
        s_pRunningView = nullptr;
    delete m_pCommDlg.data();
    // Detached last, so the document stops using this view as the parent of its boxes.
    m_pDoc->DetachView(this);
}

void CPakrunView::OnCreate()
{
    // A plain-text page: black fixed-pitch 12-point text on white, lines never wrap (the
    // script reader counts editor lines as text lines), first tab stop at 1/3 inch.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    setPalette(palette);
    setFont(FixedJapaneseFont(12));
    // logicalDpiX is pixels per inch, so a third of it is one third of an inch: 32 pixels at 96
    // DPI.
    setTabStopDistance(logicalDpiX() / 3.0);
}

void CPakrunView::SetViewReadOnly(bool bReadOnly)
{
    // Making the view editable again is left to setReadOnly, which restores the editor's own
    // interaction flags.
    setReadOnly(bReadOnly);
    // A read-only text still takes the caret keys (Ctrl+End, Shift+arrows), as an editable
    // one does; QPlainTextEdit leaves it to the mouse alone.
    if (bReadOnly)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

bool CPakrunView::IsRunning() const
{
    // m_pRun stays after a run has ended; only IsActive tells whether the run still goes on.
    return m_pRun && m_pRun->IsActive();
}

QWidget* CPakrunView::GetParentFrame() const
{
    // The nearest MDI sub-window holding the view is its frame; a view outside any MDI area uses
    // its top-level window.
    for (QWidget* p = parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(p))
            return p;
    }
    return window();
}

CCommDlg* CPakrunView::GetCommDlg() const
{
    // The progress dialog is given out only while a run goes on.
    return IsRunning() ? m_pCommDlg.data() : nullptr;
}

bool CPakrunView::IsHighlightedAsScript() const
{
    return m_pHighlighter->IsScript();
}

int CPakrunView::GetLineCount() const
{
    return document()->blockCount();
}

std::string CPakrunView::GetLine(int nLine) const
{
    const QTextBlock block = document()->findBlockByNumber(nLine);
    // An unknown line gives an empty string.
    if (nLine < 0 || !block.isValid())
        return std::string();
    // The bytes the file holds for the line, so the device gets what the file says.
    std::string strLine = m_pDoc->GetLineBytes(nLine, block.text()).toStdString();
    // Every line but the last ends with CR LF, whatever breaks the file uses: a two-line text
    // gives "line1\r\n" and then "line2".
    if (block.next().isValid())
        strLine += "\r\n";
    return strLine;
}

void CPakrunView::SelectLine(int nLine)
{
    const QTextBlock block = document()->findBlockByNumber(nLine);
    if (nLine < 0 || !block.isValid())
        return;
    // The selection runs from the line's start to its end without the break, and the line is
    // scrolled into view.
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void CPakrunView::SelectCharacter(int nPosition)
{
    QTextCursor cursor(document());
    // nPosition indexes the text as GetText joins it. Each block boundary takes one position in
    // the QTextDocument, just as '\n' is one character, so the two indices agree.
    cursor.setPosition(nPosition);
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void CPakrunView::ShowAlert(const msg::Message& text, EAlertIcon icon)
{
    // -1 adds no line number under the text.
    ShowAlertBox(text, icon, -1);
}

void CPakrunView::ShowAlertBox(const msg::Message& text, EAlertIcon icon, int nLine)
{
    QMessageBox box(icon == EAlertIcon::Warning ? QMessageBox::Warning : QMessageBox::Critical,
                    TranslateMessage(msg::kCaption), TranslateMessage(text), QMessageBox::Ok, this);
    // The specified text stays as it is; the line it concerns is named under it.
    if (nLine >= 0)
        box.setInformativeText(tr("%1 行目").arg(nLine + 1));
    box.exec();
}

void CPakrunView::ShowScriptError(const ScriptError& error)
{
    if (error.nLine >= 0)
        SelectLine(error.nLine);
    ShowAlertBox(error.text, EAlertIcon::Warning, error.nLine);
}

void CPakrunView::OnCheckScript()
{
    // Nothing is checked while this view runs, while the run lock is held, or while a character
    // lacks a CP932 form.
    if (IsRunning() || CRunLock::IsRunning() || !CheckEncodable())
        return;
    // The check that the Run command and pakrun-cli --check make, without a port.
    if (const std::optional<ScriptError> error = m_script.CheckBeforeRun()) {
        ShowScriptError(*error);
        return;
    }
    // m_nLastPacket counts from 0, so a last index of 4 means 5 packets.
    const int nPackets = m_script.m_nLastPacket + 1;
    const QString strSettings = FromCp932(QByteArray::fromStdString(m_script.m_strSettings));
    // The packets the check built are freed once counted, as no run follows.
    m_script.FreePackets();
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(kAppName),
                    tr("エラーはありません。パケット %1 個、設定 \"%2\"。").arg(nPackets).arg(strSettings),
                    QMessageBox::Ok, this);
    box.exec();
}

void CPakrunView::DeclareCommands()
{
    // Each entry pairs a command with its handler and, where one is given, a rule that decides
    // whether the command is enabled; editing commands are off in a read-only view.
    SetCommands({
        {ID_COMM_START, [this] { OnCommStart(); }},
        {ID_COMM_CANCEL, [this] { OnCommCancel(); }},
        {ID_CHECK_SCRIPT, [this] { OnCheckScript(); },
         [this](CCmdUI& cmdUI) { cmdUI.Enable(HasText() && !IsRunning() && !CRunLock::IsRunning()); }},
        {ID_CLOSE_NOSAVE, [this] { OnCloseNoSave(); }, [this](CCmdUI& cmdUI) { OnUpdateCloseNoSave(cmdUI); }},
        {ID_EDIT_UNDO, [this] { undo(); },
         [this](CCmdUI& cmdUI) { cmdUI.Enable(!isReadOnly() && document()->isUndoAvailable()); }},
        {ID_EDIT_REDO, [this] { redo(); },
         [this](CCmdUI& cmdUI) { cmdUI.Enable(!isReadOnly() && document()->isRedoAvailable()); }},
        {ID_EDIT_CUT, [this] { cut(); },
         [this](CCmdUI& cmdUI) { cmdUI.Enable(!isReadOnly() && textCursor().hasSelection()); }},
        {ID_EDIT_COPY, [this] { copy(); }, [this](CCmdUI& cmdUI) { cmdUI.Enable(textCursor().hasSelection()); }},
        {ID_EDIT_PASTE, [this] { paste(); }, [this](CCmdUI& cmdUI) { cmdUI.Enable(!isReadOnly() && canPaste()); }},
        {ID_EDIT_SELECT_ALL, [this] { selectAll(); }, [this](CCmdUI& cmdUI) { cmdUI.Enable(HasText()); }},
        {ID_EDIT_FIND, [this] { OnEditFind(); }, [this](CCmdUI& cmdUI) { cmdUI.Enable(HasText()); }},
        {ID_EDIT_REPEAT, [this] { OnEditRepeat(); },
         [this](CCmdUI& cmdUI) { cmdUI.Enable(HasText() && !LastFind().strFind.isEmpty()); }},
        {ID_EDIT_REPLACE, [this] { OnEditReplace(); },
         [this](CCmdUI& cmdUI) { cmdUI.Enable(!isReadOnly() && HasText()); }},
    });
}

bool CPakrunView::HasText() const
{
    // isEmpty is true only when the text holds no characters, even though an empty QTextDocument
    // still has one block.
    return !document()->isEmpty();
}

// ---- the Run command ----

void CPakrunView::OnCommStart()
{
    // A second Run is ignored while any run goes on. The text must be all CP932 and pass the same
    // check as Check Script before a session is made.
    if (CRunLock::IsRunning() || IsRunning())
        return;
    if (!CheckEncodable())
        return;
    if (const std::optional<ScriptError> error = m_script.CheckBeforeRun()) {
        ShowScriptError(*error);
        return;
    }
    // The session reads the script through the relay and logs under the document's log title,
    // which keeps a non-UTF-8 file name as its bytes.
    m_pRun = std::make_unique<CRunSession>(m_script, m_relay, m_pDoc->GetLogTitle().toStdString(), nullptr,
                                           nullptr, &m_relay);
    // All the session's signals are connected before Start, so no report of the run is missed.
    connect(m_pRun.get(), &CRunSession::ActiveChanged, this, &CPakrunView::OnRunActiveChanged);
    connect(m_pRun.get(), &CRunSession::Progress, this, &CPakrunView::OnRunProgress);
    connect(m_pRun.get(), &CRunSession::StepStarted, this, &CPakrunView::OnRunStepStarted);
    connect(m_pRun.get(), &CRunSession::LogWritten, this, &CPakrunView::OnRunLogWritten);
    connect(m_pRun.get(), &CRunSession::Ended, this, &CPakrunView::OnRunEnded);
    connect(m_pRun.get(), &CRunSession::Failed, this, &CPakrunView::OnRunFailed);
    connect(m_pRun.get(), &CRunSession::Released, this, &CPakrunView::OnRunReleased);
    connect(m_pRun.get(), &CRunSession::LogReady, this, &CPakrunView::OnRunLogReady);
    // The record starts fresh for each run: its title, path and start time are set now, its
    // duration and end in OnRunEnded.
    m_runRecord = RunRecord();
    m_runRecord.strScript = m_pDoc->GetTitle();
    m_runRecord.strScriptPath = m_pDoc->GetPathName();
    m_runRecord.start = QDateTime::currentDateTime();
    m_runTimer.start();
    emit RunStarting(m_pRun.get());
    ShowCommDlg();
    s_pRunningView = this;
    // The port number is the GUI's: the run gets the device it stands for. The command
    // returns at once; the run goes on its own thread and reports by signals.
    DeviceChoice choice = CPortMap().ChoiceFor(m_fnCommPort ? m_fnCommPort() : CPortMap::kFirstPort);
    // Told on the run's thread; the session, and so the run, ends before the view goes.
    choice.fnAnnounce = [this](const std::string& strWhere) {
        // The device text is posted to this view's thread, where DeviceServed is emitted.
        QMetaObject::invokeMethod(
            this, [this, strServed = QString::fromStdString(strWhere)] { emit DeviceServed(strServed); },
            Qt::QueuedConnection);
    };
    m_pRun->Start(choice);
}

bool CPakrunView::CheckEncodable()
{
    // The engine works on CP932 bytes: a character without one would be sent as '?'.
    const int nBad = FindUnencodable(m_pDoc->GetText());
    if (nBad < 0)
        return true;
    // The first such character is selected, so the box points at it.
    SelectCharacter(nBad);
    ShowAlert(QT_TRANSLATE_NOOP("Engine", "★ CP932 (Shift-JIS) で表せない文字があります！"), EAlertIcon::Warning);
    return false;
}

void CPakrunView::ShowCommDlg()
{
    // Each run gets a new dialog, and its Cancel goes to this view's run.
    m_pCommDlg = new CCommDlg(this);
    connect(m_pCommDlg, &CCommDlg::CancelRequested, this, &CPakrunView::CancelRun);
    m_pCommDlg->ShowAndFocus();
}

void CPakrunView::OnRunActiveChanged(bool bActive)
{
    // The program's run lock follows the session.
    if (bActive)
        m_runLock.emplace();
    else
        m_runLock.reset();
}

void CPakrunView::OnRunFailed(const QString& strWhat)
{
    QMessageBox::warning(this, QString::fromLatin1(kAppName), strWhat);
}

void CPakrunView::OnRunReleased()
{
    // The dialog is hidden at once and deleted once control returns to the event loop; this view
    // then stops being the running one, and an empty DeviceServed clears the shown device.
    if (m_pCommDlg) {
        m_pCommDlg->hide();
        m_pCommDlg->deleteLater();
    }
    m_pCommDlg = nullptr;
    if (s_pRunningView == this)
        s_pRunningView = nullptr;
    emit DeviceServed(QString());
}

void CPakrunView::OnRunLogReady(const QByteArray& baLog)
{
    // Passes the log on together with this run's record.
    emit RunLogReady(baLog, m_runRecord);
}

void CPakrunView::OnRunEnded(const RunOutcome& outcome)
{
    // The duration is measured from the timer started at Run. Port failures show the device and
    // the cause; running out of memory stops the run, and what was gathered up to then is shown.
    m_runRecord.nMsecs = m_runTimer.elapsed();
    m_runRecord.eEnd = outcome.eEnd;
    if (outcome.eEnd == ERunEnd::OpenFailed || outcome.eEnd == ERunEnd::PortFailed)
        ShowCommFailure(outcome);
    if (outcome.eEnd == ERunEnd::OutOfMemory) {
        QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kAppName),
                        tr("実行を止めました。ここまでの結果を表示します。\n\n原因: %1").arg(TranslateMessage(outcome.cause)),
                        QMessageBox::Ok, this);
        box.exec();
    }
}

void CPakrunView::ShowCommFailure(const RunOutcome& outcome)
{
    // Only OpenFailed and PortFailed reach this point: the first means the port never opened, the
    // second that it was lost during the run.
    const QString strWhat = outcome.eEnd == ERunEnd::OpenFailed
        ? tr("通信ポートを開けませんでした。")
        : tr("通信中に通信ポートが使えなくなりました。ここまでの結果を表示します。");
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kAppName),
                    tr("%1\n\nデバイス: %2\n原因: %3")
                        .arg(strWhat, QString::fromStdString(outcome.strDevice),
                             QString::fromStdString(outcome.strCause)),
                    QMessageBox::Ok, this);
    box.exec();
}

void CPakrunView::OnCommCancel()
{
    // Cancel belongs to the view whose run goes on, whichever view is active.
    CPakrunView* pView = s_pRunningView ? s_pRunningView : this;
    pView->CancelRun();
}

void CPakrunView::CancelRun()
{
    // A view without a session ignores the request.
    if (m_pRun)
        m_pRun->Cancel();
}

void CPakrunView::OnRunProgress(int nLine, int nReceived)
{
    if (!m_pCommDlg)
        return;
    // A count of 0 or more updates only the received count. A negative one means nLine is the line
    // now running, which is shown trimmed, or blank if that line no longer exists.
    if (nReceived >= 0) {
        m_pCommDlg->SetReceived(nReceived);
        return;
    }
    const QTextBlock block = document()->findBlockByNumber(nLine);
    m_pCommDlg->ShowLine(nLine, block.isValid() ? block.text().trimmed() : QString());
}

void CPakrunView::OnRunStepStarted(const StepStart& step)
{
    if (!m_pCommDlg)
        return;
    const std::chrono::milliseconds timeout(step.nTimeoutMs);
    // A pass count of 0 shows no pass. Wait and Break show their wait; Receive shows a wait for a
    // packet (-1) or for nExpected, with the step's timeout, and a Receive with neither shows
    // nothing.
    if (step.nPasses > 0)
        m_pCommDlg->ShowPass(step.nPass, step.nPasses);
    if (step.eKind == EBodyCommand::Wait || step.eKind == EBodyCommand::Break)
        m_pCommDlg->ShowWait(std::chrono::milliseconds(step.nWaitMs));
    else if (step.eKind == EBodyCommand::Receive && (step.bPacket || step.nExpected > 0))
        m_pCommDlg->ShowReceive(step.bPacket ? -1 : step.nExpected, timeout);
}

void CPakrunView::OnRunLogWritten(const QString& strLines)
{
    if (m_pCommDlg)
        m_pCommDlg->AppendLog(strLines);
}

// ---- close without saving ----

void CPakrunView::OnCloseNoSave()
{
    if (IsRunning() || CRunLock::IsRunning())
        return;
    // The button is the user's answer: the text and an unkept log are given up unasked.
    m_pDoc->SetModifiedFlag(false);
    m_pDoc->SetUnkeptLog(false);
    // Posted: the close runs after this command has returned.
    QMetaObject::invokeMethod(
        this, [this] { m_pDoc->OnCommand(ID_FILE_CLOSE); }, Qt::QueuedConnection);
}

void CPakrunView::OnUpdateCloseNoSave(CCmdUI& cmdUI)
{
    // No window closes while a run goes on (the frames refuse), least of all the run's own.
    if (IsRunning() || CRunLock::IsRunning()) {
        cmdUI.Enable(false);
        return;
    }
    // Outside a run the command is enabled unless the first script line, as the script object
    // fetches it, passes HasSignature.
    std::string strLine0;
    m_script.GetScriptLine(0, strLine0);
    cmdUI.Enable(!HasSignature(strLine0));
}

// ---- find and replace ----

void CPakrunView::OnEditFind()
{
    ShowFindDialog(false);
}

void CPakrunView::OnEditReplace()
{
    ShowFindDialog(true);
}

void CPakrunView::OnEditRepeat()
{
    // Repeats the last search in its direction, wrapping once; it beeps when nothing is found or
    // nothing has been searched for.
    if (!FindText(LastFind()))
        QApplication::beep();
}

void CPakrunView::ShowFindDialog(bool bReplace)
{
    FindOptions options = LastFind();
    const QString strSelected = textCursor().selectedText();
    // A selection on one line becomes the text to find; a selection that spans a paragraph break
    // (QChar::ParagraphSeparator in selectedText) is left out.
    if (!strSelected.isEmpty() && !strSelected.contains(QChar::ParagraphSeparator))
        options.strFind = strSelected;
    // deleteLater does not clear the pointer, which still points at the old dialog until the event
    // loop deletes it, so the next test checks the kind again to decide on a new dialog.
    if (m_pFindDlg && m_pFindDlg->IsReplace() != bReplace)
        m_pFindDlg->deleteLater();
    if (!m_pFindDlg || m_pFindDlg->IsReplace() != bReplace) {
        m_pFindDlg = new CFindReplaceDlg(bReplace, options, this);
        // Closing the dialog deletes it.
        m_pFindDlg->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_pFindDlg, &CFindReplaceDlg::FindNextClicked, this, &CPakrunView::OnFindNextClicked);
        connect(m_pFindDlg, &CFindReplaceDlg::ReplaceClicked, this, &CPakrunView::OnReplaceClicked);
        connect(m_pFindDlg, &CFindReplaceDlg::ReplaceAllClicked, this, &CPakrunView::OnReplaceAllClicked);
    } else {
        // A dialog of the same kind stays open and only takes the new options.
        m_pFindDlg->SetOptions(options);
    }
    m_pFindDlg->show();
    m_pFindDlg->raise();
    m_pFindDlg->activateWindow();
}

void CPakrunView::OnFindNextClicked()
{
    // The dialog's options become LastFind before the search.
    LastFind() = m_pFindDlg->Options();
    emit StatesChanged();  // F3 looks for this text now
    m_pFindDlg->ShowNotFound(!FindText(LastFind()));
}

void CPakrunView::OnReplaceClicked()
{
    LastFind() = m_pFindDlg->Options();
    emit StatesChanged();  // F3 looks for this text now
    if (isReadOnly())
        return;
    // The selection is replaced only when it is what is looked for; then on to the next.
    QTextCursor cursor = textCursor();
    const Qt::CaseSensitivity cs = LastFind().bMatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The comparison uses the dialog's case setting only; the whole-word option is not tested
    // here.
    if (cursor.hasSelection() && cursor.selectedText().compare(LastFind().strFind, cs) == 0)
        cursor.insertText(LastFind().strReplace);
    m_pFindDlg->ShowNotFound(!FindText(LastFind()));
}

void CPakrunView::OnReplaceAllClicked()
{
    LastFind() = m_pFindDlg->Options();
    emit StatesChanged();  // F3 looks for this text now
    if (isReadOnly())
        return;
    // The count decides the dialog's answer: 0 reports nothing found, and any other count is
    // shown.
    const int nReplaced = ReplaceAll(LastFind());
    if (nReplaced == 0)
        m_pFindDlg->ShowNotFound(true);
    else
        m_pFindDlg->ShowReplaced(nReplaced);
}

namespace {

// Maps the options to QTextDocument flags; searching upward sets FindBackward.
QTextDocument::FindFlags ToFindFlags(const FindOptions& options)
{
    QTextDocument::FindFlags flags;
    if (options.bMatchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (options.bWholeWord)
        flags |= QTextDocument::FindWholeWords;
    if (!options.bDown)
        flags |= QTextDocument::FindBackward;
    return flags;
}

} // namespace

bool CPakrunView::FindText(const FindOptions& options)
{
    if (options.strFind.isEmpty())
        return false;
    const QTextDocument::FindFlags flags = ToFindFlags(options);
    // The search starts from the cursor, so a match that is already selected is passed over.
    QTextCursor found = document()->find(options.strFind, textCursor(), flags);
    if (found.isNull()) {
        // Once round: from the other end of the text.
        QTextCursor start(document());
        start.movePosition(options.bDown ? QTextCursor::Start : QTextCursor::End);
        found = document()->find(options.strFind, start, flags);
    }
    if (found.isNull())
        return false;
    setTextCursor(found);
    ensureCursorVisible();
    return true;
}

int CPakrunView::ReplaceAll(const FindOptions& options)
{
    if (options.strFind.isEmpty())
        return 0;
    // Always runs forward from the start, whatever the dialog's direction.
    FindOptions down = options;
    down.bDown = true;
    const QTextDocument::FindFlags flags = ToFindFlags(down);
    QTextCursor edit(document());
    // All replacements share one edit block, so a single Undo takes back every one.
    edit.beginEditBlock();
    int nCount = 0;
    QTextCursor found = document()->find(options.strFind, 0, flags);
    while (!found.isNull()) {
        found.insertText(options.strReplace);
        ++nCount;
        // Each search starts after the text just inserted, so a replacement that contains the
        // search text is not matched again: replacing "a" with "aa" in "aa" gives "aaaa" and a
        // count of 2.
        found = document()->find(options.strFind, found, flags);
    }
    edit.endEditBlock();
    return nCount;
}

} // namespace pakrun
