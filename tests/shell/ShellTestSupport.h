#pragma once
// What the shell tests share: waiting for the event loop to go idle, answering modal boxes,
// firing commands as the user does, and reading what the menus show.

#include <QString>
#include <QStringList>

#include <functional>

class QMenu;
class QWidget;

namespace pakrun {
class CMainFrame;
class CPakrunApp;
}

namespace pakrun::test {

/// Starts the application with strAppDir as its program folder and waits until its main
/// frame is active and idle; null when it did not start.
CMainFrame* StartShell(CPakrunApp* pApp, const QString& strAppDir);
/// Closes a modal box left open by a failed test and ends the application.
void StopShell(CPakrunApp* pApp);

/// Runs the event loop until it is about to wait (the application's idle work has run);
/// false when that did not happen within a generous bound.
bool WaitForIdle();

/// Arranges for fnAnswer to be called with the next modal widget as soon as one shows
/// (polling, bounded); the widget is expected to be closed by fnAnswer.
void AnswerNextModal(std::function<void(QWidget*)> fnAnswer);
/// True once the answer of the last AnswerNextModal has been given.
bool ModalAnswered();

/// Fires the action of command nID as a click on its menu item or button would.
void Trigger(CMainFrame* pFrame, int nID);

/// The items of a popup as shown: texts of visible actions, "-" for separators.
QStringList MenuItems(const QMenu* pMenu);
/// The titles of the menu bar's popups.
QStringList MenuBarTitles(CMainFrame* pFrame);
/// The popup of the menu bar whose title is strTitle, or nullptr.
QMenu* MenuBarPopup(CMainFrame* pFrame, const QString& strTitle);

} // namespace pakrun::test
