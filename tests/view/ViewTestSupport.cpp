/*
 * Drives the real main window for the view tests. RestartMainFrame rebuilds the application on a
 * template file in a temporary directory and clears the queued answers and the record of seen
 * boxes. AnswerNextBox and AnswerNextDialog queue answers that a 10 ms timer hands, in order, to
 * whatever modal widget is showing, and each message box answered is recorded for TakeSeenBoxes.
 * Answers must be queued before the command that opens the modal, because the timer only fires
 * inside that modal's own event loop.
 */
#include "ViewTestSupport.h"

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/PakrunApp.h"
#include "doc/PakrunDoc.h"
#include "doc/PakrunView.h"
#include "shell/CommandIds.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <deque>
#include <memory>

namespace pakrun::test {

namespace {

/// One queued answer: a button text for a message box, or a function for another dialog.
struct Answer {
    // Tells AnswerPending which kind of modal this answer is for; a message box gets strButton and
    // a plain dialog gets fnDialog.
    bool bBox = true;
    QString strButton;
    std::function<void()> fnBefore;
    std::function<void(QWidget*)> fnDialog;
};

// Shared by the queueing functions and the timer callback, and cleared by each RestartMainFrame.
std::deque<Answer> s_answers;
QList<SeenBox> s_seen;
QTimer* s_pAnswerTimer = nullptr;

void PressButton(QMessageBox* pBox, const QString& strButton)
{
    SeenBox seen;
    seen.strCaption = pBox->windowTitle();
    seen.strText = pBox->text();
    seen.icon = pBox->icon();
    s_seen.append(seen);
    // The default button is the fallback, and a button whose text equals a non-empty strButton
    // replaces it.
    QAbstractButton* pTarget = pBox->defaultButton();
    for (QAbstractButton* pButton : pBox->buttons()) {
        if (!strButton.isEmpty() && pButton->text() == strButton)
            pTarget = pButton;
    }
    if (!pTarget && !pBox->buttons().isEmpty())
        pTarget = pBox->buttons().first();
    pTarget->click();
}

void AnswerPending()
{
    QWidget* pModal = QApplication::activeModalWidget();
    // Nothing is consumed when no visible modal is up or when the front answer is for the other
    // kind of modal; the next tick tries again.
    if (!pModal || s_answers.empty() || !pModal->isVisible())
        return;
    auto* pBox = qobject_cast<QMessageBox*>(pModal);
    if (s_answers.front().bBox != (pBox != nullptr))
        return;
    // The answer is copied before pop_front, which destroys the queued element.
    const Answer answer = s_answers.front();
    s_answers.pop_front();
    if (answer.fnBefore)
        answer.fnBefore();
    if (pBox)
        PressButton(pBox, answer.strButton);
    else
        answer.fnDialog(pModal);
}

void StartAnswering()
{
    // Made once, with qApp as its parent; later calls only restart the 10 ms interval. It keeps
    // ticking after the queue empties, and AnswerPending then returns at once.
    if (!s_pAnswerTimer) {
        s_pAnswerTimer = new QTimer(qApp);
        QObject::connect(s_pAnswerTimer, &QTimer::timeout, s_pAnswerTimer, &AnswerPending);
    }
    s_pAnswerTimer->start(10);
}

QTemporaryDir& TemplateDir()
{
    // Lives as long as the process, so each restart overwrites the same Pakrun.txt.
    static QTemporaryDir dir;
    return dir;
}

} // namespace

CMainFrame* RestartMainFrame(const QByteArray& baTemplate)
{
    CPakrunApp* pApp = CPakrunApp::GetApp();
    // The old instance exits before the template is written and the new one is started.
    pApp->ExitInstance();
    QFile file(QDir(TemplateDir().path()).filePath(QStringLiteral("Pakrun.txt")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(baTemplate);
    file.close();
    pApp->SetAppDirectory(TemplateDir().path());
    pApp->InitInstance({});
    s_answers.clear();
    s_seen.clear();
    CMainFrame* pFrame = pApp->GetMainWnd();
    WaitFor([pFrame] { return pFrame->isVisible(); });
    return pFrame;
}

void AnswerNextBox(const QString& strButton, std::function<void()> fnBefore)
{
    Answer answer;
    answer.strButton = strButton;
    answer.fnBefore = std::move(fnBefore);
    s_answers.push_back(answer);
    StartAnswering();
}

void AnswerNextDialog(std::function<void(QWidget*)> fnAnswer)
{
    Answer answer;
    answer.bBox = false;
    answer.fnDialog = std::move(fnAnswer);
    s_answers.push_back(answer);
    StartAnswering();
}

QList<SeenBox> TakeSeenBoxes()
{
    QList<SeenBox> seen;
    // Swapping hands back the record and leaves it empty, so each box is reported once.
    seen.swap(s_seen);
    return seen;
}

bool AllAnswered()
{
    return s_answers.empty();
}

void Trigger(int nID)
{
    QAction* pAction = CMainFrame::GetMainFrame()->GetAction(nID);
    QVERIFY2(pAction, "no action for the command");
    pAction->trigger();
}

bool IsCommandEnabled(int nID)
{
    CMainFrame* pFrame = CMainFrame::GetMainFrame();
    // An update pass runs first, so isEnabled reflects the current state and not the last one
    // computed.
    pFrame->UpdateCommandStates();
    QAction* pAction = pFrame->GetAction(nID);
    return pAction && pAction->isEnabled();
}

bool IsMenuBarEnabled()
{
    const QList<QAction*> actions = CMainFrame::GetMainFrame()->menuBar()->actions();
    for (const QAction* pAction : actions) {
        if (!pAction->isEnabled())
            return false;
    }
    // A menu bar with no items counts as not enabled.
    return !actions.isEmpty();
}

bool WaitFor(const std::function<bool()>& fnDone, int nTimeoutMs)
{
    // A real event loop, not processEvents: the application's idle work runs only when the
    // loop is about to wait.
    if (fnDone())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (fnDone())
            loop.quit();
    });
    // Polls every 5 ms; the single shot ends the loop at the timeout, and fnDone is checked once
    // more for the result.
    poll.start(5);
    QTimer::singleShot(nTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return fnDone();
}

void SpinEventLoop(int nMs)
{
    // The condition never holds, so the loop runs the whole nMs.
    WaitFor([] { return false; }, nMs);
}

QList<CChildFrame*> ChildFrames()
{
    return CMainFrame::GetMainFrame()->GetChildFrames();
}

CChildFrame* ActiveChildFrame()
{
    return CMainFrame::GetMainFrame()->MDIGetActive();
}

CPakrunView* ActiveView()
{
    CChildFrame* pFrame = ActiveChildFrame();
    return pFrame ? pFrame->GetActiveView() : nullptr;
}

CPakrunView* NewWindowWithText(const QString& strText)
{
    Trigger(ID_FILE_NEW);
    CPakrunView* pView = ActiveView();
    // If File>New left no active view, null is returned and no text is set.
    if (pView) {
        pView->GetDocument()->SetText(strText);
    }
    return pView;
}

QString ViewText(CPakrunView* pView)
{
    return pView->GetDocument()->GetText();
}

QString MaskTimeStamps(QString strLog)
{
    // The pattern is four digits, a dash, two digits, a dash, two digits, a space, then hh:mm:ss;
    // every match becomes <TS>.
    static const QRegularExpression re(QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"));
    return strLog.replace(re, QStringLiteral("<TS>"));
}

} // namespace pakrun::test
