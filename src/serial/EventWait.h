#pragma once
// The one blocking wait of a run: the calling thread sleeps in its own event dispatcher until
// one of its events has been handled (device data, a timer, a queued call such as a cancel)
// or a bound has passed. A run waits so on the thread that carries it out, never on the GUI's.

#include <QDeadlineTimer>
#include <QTimer>

#include <chrono>
#include <functional>

namespace pakrun {

class CEventWait {
public:
    /// Each Wait ends after bound at the latest.
    explicit CEventWait(std::chrono::milliseconds bound);

    /// Sleeps until an event of this thread has been handled, or the bound has passed.
    void Wait();
    /// Waits until fnDone() holds or the deadline passes; returns fnDone().
    static bool WaitUntil(const std::function<bool()>& fnDone, const QDeadlineTimer& deadline);

private:
    /// Handles this thread's events, sleeping until there is one.
    static void HandleEvents();

    QTimer m_wake;  ///< ends a wait that nothing else ends
};

} // namespace pakrun
