#include "serial/QtRunHost.h"

#include <climits>

namespace pakrun {

CQtRunHost::CQtRunHost(std::chrono::milliseconds wakeBound) : m_wait(wakeBound)
{
    m_waitTimer.setSingleShot(true);
    m_waitTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_waitTimer, &QTimer::timeout, &m_waitTimer, [this] { OnWaitSliceEnded(); });
}

void CQtRunHost::PumpOneMessage()
{
    m_wait.Wait();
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
