#pragma once
// The message pump and the wait timer of a run on the event dispatcher of the thread that
// carries the run out. A pump blocks until something happens (serial data, a timer, a
// queued call such as a cancel) or a short wake-up bound passes, so a waiting run uses next
// to no processor time. Subclasses give the title.

#include "run/RunHost.h"
#include "serial/EventWait.h"

#include <QTimer>

#include <chrono>
#include <functional>

namespace pakrun {

class CQtRunHost : public IRunHost {
public:
    static constexpr std::chrono::milliseconds kDefaultWakeBound{50};

    explicit CQtRunHost(std::chrono::milliseconds wakeBound = kDefaultWakeBound);

    void PumpOneMessage() override;
    void StartWaitTimer(unsigned int ms, std::function<void()> fnExpired) override;
    void KillWaitTimer() override;

private:
    void StartWaitSlice();
    void OnWaitSliceEnded();

    CEventWait m_wait;
    QTimer m_waitTimer;
    std::function<void()> m_fnExpired;
    unsigned long long m_nWaitLeftMs = 0;  ///< of the wait, after the running slice
};

} // namespace pakrun
