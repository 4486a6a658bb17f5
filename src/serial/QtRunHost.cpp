#include "serial/QtRunHost.h"

#include <QCoreApplication>

#include <climits>

namespace pakrun {

CQtRunHost::CQtRunHost(std::chrono::milliseconds wakeBound)
{
    // The wake-up timer needs no receiver: its timer event alone ends the wait for events.
    m_wakeTimer.setSingleShot(true);
    m_wakeTimer.setInterval(wakeBound);
    m_waitTimer.setSingleShot(true);
    m_waitTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_waitTimer, &QTimer::timeout, &m_waitTimer, [this] { OnWaitSliceEnded(); });
}

void CQtRunHost::PumpOneMessage()
{
    // The wake-up timer runs on across pumps and is started again only once it has fired:
    // starting and stopping a timer around every pump cost more than the rest of a pump.
    if (!m_wakeTimer.isActive())
        m_wakeTimer.start();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void CQtRunHost::StartWaitTimer(unsigned int ms, std::function<void()> fnExpired)
{
    m_fnExpired = std::move(fnExpired);
    m_nWaitLeftMs = ms;
    StartWaitSlice();
}

void CQtRunHost::KillWaitTimer()
{
    m_waitTimer.stop();
    m_fnExpired = nullptr;
    m_nWaitLeftMs = 0;
}

void CQtRunHost::StartWaitSlice()
{
    // A QTimer interval is an int; longer waits run in slices.
    const unsigned long long nSlice = m_nWaitLeftMs < INT_MAX ? m_nWaitLeftMs : INT_MAX;
    m_nWaitLeftMs -= nSlice;
    m_waitTimer.start(static_cast<int>(nSlice));
}

void CQtRunHost::OnWaitSliceEnded()
{
    if (m_nWaitLeftMs > 0) {
        StartWaitSlice();
        return;
    }
    // The callback may start or kill the timer again, so it runs from a copy.
    const std::function<void()> fnExpired = std::move(m_fnExpired);
    m_fnExpired = nullptr;
    if (fnExpired)
        fnExpired();
}

} // namespace pakrun
