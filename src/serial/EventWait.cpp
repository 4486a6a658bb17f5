#include "serial/EventWait.h"

#include <QAbstractEventDispatcher>
#include <QThread>

#include <algorithm>

namespace pakrun {

namespace {
/// The longest sleep of WaitUntil before it looks at its condition again.
constexpr qint64 kLookAgainMs = 50;
} // namespace

CEventWait::CEventWait(std::chrono::milliseconds bound)
{
    // The wake-up timer needs no receiver: its timer event alone ends the sleep.
    m_wake.setSingleShot(true);
    m_wake.setInterval(bound);
}

void CEventWait::Wait()
{
    // The wake-up timer runs on across waits and is started again only once it has fired:
    // starting and stopping a timer around every wait cost more than the rest of a wait.
    if (!m_wake.isActive())
        m_wake.start();
    HandleEvents();
}

bool CEventWait::WaitUntil(const std::function<bool()>& fnDone, const QDeadlineTimer& deadline)
{
    QTimer wake;  // ends each sleep in time for the deadline
    wake.setSingleShot(true);
    while (!fnDone()) {
        const qint64 nLeftMs = deadline.remainingTime();
        if (nLeftMs == 0)
            return false;
        wake.start(static_cast<int>(std::clamp<qint64>(nLeftMs, 1, kLookAgainMs)));
        HandleEvents();
    }
    return true;
}

void CEventWait::HandleEvents()
{
    if (QAbstractEventDispatcher* pDispatcher = QThread::currentThread()->eventDispatcher())
        pDispatcher->processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace pakrun
