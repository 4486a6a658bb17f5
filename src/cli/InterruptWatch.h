#pragma once
// The signals that ask a run to stop: Ctrl+C (SIGINT), and where the system has them SIGTERM
// (kill, timeout, docker stop, CI runners) and SIGHUP (the terminal went away). The first of
// each is handed to the event loop, which wakes a waiting pump; a second one of the same kind
// ends the program as usual, after removing the links of served devices (Leftovers.h).

#include <QString>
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
    /// fnInterrupted runs inside the event loop after a signal, with the signal's
    /// description ("interrupted (SIGINT)"). One watch at a time.
    explicit CInterruptWatch(std::function<void(const QString&)> fnInterrupted);
    ~CInterruptWatch();
    CInterruptWatch(const CInterruptWatch&) = delete;
    CInterruptWatch& operator=(const CInterruptWatch&) = delete;

private:
    void OnSignalled();

    std::function<void(const QString&)> m_fnInterrupted;
#ifdef Q_OS_UNIX
    std::unique_ptr<QSocketNotifier> m_pNotifier;  ///< the read end of the signals' self-pipe
#else
    QTimer m_poll;  ///< looks at the signal's flag; no pipe to wake the loop here
#endif
};

} // namespace pakrun::cli
