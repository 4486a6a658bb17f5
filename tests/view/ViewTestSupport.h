#pragma once
// What the view tests share: a fresh main window per test, message boxes answered by the
// test, commands fired as the user fires them, and waiting for conditions with a bound.

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

namespace pakrun {
class CChildFrame;
class CMainFrame;
class CPakrunView;
}

namespace pakrun::test {

/// A box that a test answered: what it showed.
struct SeenBox {
    QString strCaption;
    QString strText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

/// Closes the program's windows and makes a new main frame (untitled numbering from 1),
/// with File>New reading strTemplate as Pakrun.txt (CP932 bytes).
CMainFrame* RestartMainFrame(const QByteArray& baTemplate = QByteArray());

/// Answers the next message box by pressing the button whose text is strButton (empty:
/// its default button), after calling fnBefore. Answers are given in the order queued.
void AnswerNextBox(const QString& strButton = QString(), std::function<void()> fnBefore = {});
/// Calls fnAnswer with the next modal widget that is not a message box.
void AnswerNextDialog(std::function<void(QWidget*)> fnAnswer);
/// The boxes answered since the last call, oldest first.
QList<SeenBox> TakeSeenBoxes();
/// True when no queued answer is left.
bool AllAnswered();

/// Fires command nID as a click on its menu item or toolbar button does.
void Trigger(int nID);
/// True when the action of command nID is enabled after an update pass.
bool IsCommandEnabled(int nID);
/// True when every top-level item of the menu bar is enabled.
bool IsMenuBarEnabled();

/// Runs the event loop (idle work included) until fnDone gives true, at most nTimeoutMs;
/// the result of fnDone.
bool WaitFor(const std::function<bool()>& fnDone, int nTimeoutMs = 10000);
/// Runs the event loop, idle work included, for nMs.
void SpinEventLoop(int nMs);

QList<CChildFrame*> ChildFrames();
CChildFrame* ActiveChildFrame();
CPakrunView* ActiveView();
/// Opens a new untitled window (File>New) holding strText.
CPakrunView* NewWindowWithText(const QString& strText);
/// The view's text, lines joined by '\n'.
QString ViewText(CPakrunView* pView);

/// A log text with its time stamps replaced by "<TS>".
QString MaskTimeStamps(QString strLog);

} // namespace pakrun::test
