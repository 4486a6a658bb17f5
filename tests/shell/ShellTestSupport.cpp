/*
 * Helpers that let the shell tests drive the real main window from inside one test function.
 * WaitForIdle and StartShell run nested event loops until the application has done its idle work.
 * AnswerNextModal answers a modal box with a polling timer. The box's own exec() blocks the code
 * that opened it, so AnswerNextModal must be called before the action that opens the box. The
 * file-level flag records whether the last arranged answer was given, and ModalAnswered reads it.
 */
#include "ShellTestSupport.h"

#include "app/MainFrame.h"
#include "app/PakrunApp.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

namespace pakrun::test {

static bool s_bModalAnswered = false;

bool WaitForIdle()
{
    bool bIdle = false;
    QEventLoop loop;
    // Connected after the application's own handler, so the idle work has run when this fires.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, [&] {
                         bIdle = true;
                         loop.quit();
                     });
    // The bound is 5 s. When this timer ends the loop instead, bIdle stays false and the caller
    // sees a failure.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    return bIdle;
}

void AnswerNextModal(std::function<void(QWidget*)> fnAnswer)
{
    // Reset first, so ModalAnswered reports only on this call's answer and not on an earlier one.
    s_bModalAnswered = false;
    // Parented to qApp and started here, the timer outlives this call and keeps firing inside the
    // modal box's own nested event loop.
    auto* pTimer = new QTimer(qApp);
    // The counter is shared, so the copied lambda can count across ticks. 500 tries at 10 ms give
    // about 5 s, after which the timer is removed without calling fnAnswer and ModalAnswered stays
    // false.
    auto nTries = std::make_shared<int>(0);
    QObject::connect(pTimer, &QTimer::timeout, pTimer, [pTimer, nTries, fnAnswer] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (pModal) {
            pTimer->stop();
            pTimer->deleteLater();
            fnAnswer(pModal);
            // Set only after fnAnswer returns, so a caller that sees true knows the answer has
            // been fully given.
            s_bModalAnswered = true;
        } else if (++*nTries > 500) {
            pTimer->stop();
            pTimer->deleteLater();
        }
    });
    pTimer->start(10);
}

bool ModalAnswered()
{
    return s_bModalAnswered;
}

void Trigger(CMainFrame* pFrame, int nID)
{
    QAction* pAction = pFrame->GetAction(nID);
    Q_ASSERT(pAction);
    pAction->trigger();
}

QStringList MenuItems(const QMenu* pMenu)
{
    QStringList items;
    for (const QAction* pAction : pMenu->actions()) {
        // Hidden actions are skipped, so the list matches what a user would see in the popup.
        if (!pAction->isVisible())
            continue;
        items.append(pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
    }
    return items;
}

QStringList MenuBarTitles(CMainFrame* pFrame)
{
    QStringList titles;
    for (const QAction* pAction : pFrame->menuBar()->actions())
        titles.append(pAction->text());
    return titles;
}

QMenu* MenuBarPopup(CMainFrame* pFrame, const QString& strTitle)
{
    for (QAction* pAction : pFrame->menuBar()->actions()) {
        // The comparison is exact on the action text, and the first matching popup wins.
        if (pAction->text() == strTitle)
            return pAction->menu();
    }
    return nullptr;
}

CMainFrame* StartShell(CPakrunApp* pApp, const QString& strAppDir)
{
    pApp->SetAppDirectory(strAppDir);
    if (!pApp->InitInstance(QStringList()))
        return nullptr;
    CMainFrame* pFrame = pApp->GetMainWnd();
    pFrame->activateWindow();
    // Both waits must succeed: an inactive window or a loop that never goes idle makes the start
    // count as failed.
    if (!QTest::qWaitForWindowActive(pFrame) || !WaitForIdle())
        return nullptr;
    return pFrame;
}

void StopShell(CPakrunApp* pApp)
{
    if (QWidget* pModal = QApplication::activeModalWidget())
        pModal->close();
    pApp->ExitInstance();
    pApp->SetAppDirectory(QString());
}

} // namespace pakrun::test
