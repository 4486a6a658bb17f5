#pragma once
// What every GUI test shares: starting and ending the application, waiting on the event loop,
// answering modal boxes and dialogs as a user would, firing commands, reading menus and
// windows, and small file helpers. One application object per test program (GuiTestMain.h).

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QMenu;
class QPushButton;
class QWidget;

namespace pakrun {
class CChildFrame;
class CMainFrame;
class CPakrunView;
}

namespace pakrun::test {

// --- the application -------------------------------------------------------------------------

/// Starts the application with strAppDir as its program folder and waits until its main
/// frame is active and at rest; null when it did not start.
CMainFrame* StartShell(const QString& strAppDir);
/// Closes a modal box left open by a failed test, forgets unanswered answers, and ends the
/// application; the port number it chose is forgotten.
void StopShell();
/// Ends the application and starts it again (untitled numbering from 1), with File>New
/// reading baTemplate (CP932 bytes) as its template Pakrun.txt.
CMainFrame* RestartMainFrame(const QByteArray& baTemplate = QByteArray());

// --- waiting ---------------------------------------------------------------------------------

/// Runs the event loop until the program is at rest: a whole pass delivers no event (the
/// posted calls and updates that changes scheduled have run); false when that did not
/// happen within a generous bound.
bool WaitForIdle();
/// Runs the event loop until fnDone gives true, at most nTimeoutMs; the result of fnDone.
bool WaitFor(const std::function<bool()>& fnDone, int nTimeoutMs = 30000);
/// Runs the event loop until no run holds the program's lock (a run goes on its own thread
/// after the Run command has returned); false when one still did after a generous bound.
bool WaitForRunEnd();
/// Runs the event loop for nMs.
void SpinEventLoop(int nMs);
/// Waits until pWindow is the active window itself. (QTest::qWaitForWindowActive also takes
/// an active parent for its dialog.)
bool WaitForActiveWindow(QWidget* pWindow);
/// Calls fnAct once, from the event loop that is running then (a run's own waiting, a modal
/// dialog's loop), as soon as fnReady holds; gives up after a generous bound. pContext's
/// end cancels it.
void DoWhen(QObject* pContext, std::function<bool()> fnReady, std::function<void()> fnAct);

// --- modal boxes and dialogs -----------------------------------------------------------------
// Answers are queued and given in that order, each as soon as a matching modal widget is the
// active one (when a window shows or hides), from inside the modal's own loop.

/// A message box that a test answered: what it showed.
struct SeenBox {
    QString strCaption;
    QString strText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString strInformative;  ///< the text under the main one (the line a script error is on)
};

/// Answers the next message box by pressing the button whose text is strButton (empty:
/// its default button), after calling fnBefore.
void AnswerNextBox(const QString& strButton = QString(), std::function<void()> fnBefore = {});
/// Calls fnAnswer with the next modal widget that is not a message box; fnAnswer closes it.
void AnswerNextDialog(std::function<void(QWidget*)> fnAnswer);
/// Calls fnAnswer with the next modal widget of any kind; fnAnswer closes it.
void AnswerNextModal(std::function<void(QWidget*)> fnAnswer);
/// True when no queued answer is left.
bool AllAnswered();
/// The boxes answered by AnswerNextBox since the last call, oldest first.
QList<SeenBox> TakeSeenBoxes();

/// The push button of pParent whose text is strText, or nullptr.
QPushButton* FindButton(QWidget* pParent, const QString& strText);

// --- commands and menus ----------------------------------------------------------------------

/// Fires command nID as a click on its menu item or toolbar button does; a command that is
/// not enabled as the last change left it fails the test.
void Trigger(int nID);
/// True when the action of command nID is enabled as a click finds it: after the update that
/// the last change scheduled, if one is pending.
bool IsCommandEnabled(int nID);
/// True when every top-level item of the menu bar is enabled.
bool IsMenuBarEnabled();
/// The items of a popup as shown: texts of visible actions, "-" for separators.
QStringList MenuItems(const QMenu* pMenu);
/// The titles of the menu bar's popups.
QStringList MenuBarTitles();
/// The popup of the menu bar whose title is strTitle, or nullptr.
QMenu* MenuBarPopup(const QString& strTitle);
/// Every title and item of the menu bar, as shown when the user opens each popup.
QStringList AllMenuTexts();

// --- windows ---------------------------------------------------------------------------------

QList<CChildFrame*> ChildFrames();
CChildFrame* ActiveChildFrame();
CPakrunView* ActiveView();
/// Opens a new untitled window (File>New) holding strText.
CPakrunView* NewWindowWithText(const QString& strText);
/// The view's text, lines joined by '\n'.
QString ViewText(CPakrunView* pView);
/// A log text with its time stamps masked as the engine's tests mask them (ExpectedLog.h).
QString MaskTimeStamps(const QString& strLog);
/// True when str holds kana, kanji or full-width forms (a text left untranslated).
bool HasJapanese(const QString& str);

// --- files -----------------------------------------------------------------------------------

/// Writes baBytes as the whole of strPath, making its folder if need be; false when that
/// failed.
bool WriteBytes(const QString& strPath, const QByteArray& baBytes);
/// The whole of strPath, or "<unreadable>".
QByteArray ReadBytes(const QString& strPath);

} // namespace pakrun::test
