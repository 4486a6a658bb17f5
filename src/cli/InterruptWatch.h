#pragma once
// Ctrl+C while a run lasts. The first SIGINT is handed to the event loop, which wakes a
// waiting pump; the handler then gives way, so a second Ctrl+C ends the program as usual.

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#else
#include <QTimer>
#endif

#include <functional>
#include <memory>

namespace pakrun::cli {

class CInterruptWatch {
public:
    /// fnInterrupted runs inside the event loop after SIGINT. One watch at a time.
    explicit CInterruptWatch(std::function<void()> fnInterrupted);
    ~CInterruptWatch();
    CInterruptWatch(const CInterruptWatch&) = delete;
    CInterruptWatch& operator=(const CInterruptWatch&) = delete;

private:
    void OnSignalled();

    std::function<void()> m_fnInterrupted;
#ifdef Q_OS_UNIX
    std::unique_ptr<QSocketNotifier> m_pNotifier;  ///< the read end of the signal's self-pipe
#else
    QTimer m_poll;  ///< looks at the signal's flag; no pipe to wake the loop here
#endif
};

} // namespace pakrun::cli
