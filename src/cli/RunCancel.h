#pragma once
// What cancels a headless run as the Cancel button would: Ctrl+C (SIGINT), SIGTERM, SIGHUP
// and --timeout. All arrive through the event loop, so they wake a pump that is waiting.
// The time-out counts from the program's start: through reading, checking and opening too.

#include "cli/InterruptWatch.h"

#include <QString>
#include <QTimer>

#include <functional>

namespace pakrun::cli {

class CRunCancel {
public:
    /// Starts the time-out of nTimeoutMs (0: none) and watches the signals from now on.
    explicit CRunCancel(int nTimeoutMs);
    CRunCancel(const CRunCancel&) = delete;
    CRunCancel& operator=(const CRunCancel&) = delete;

    /// The next script of the call: its own time-out from now, and no cancel yet. After a
    /// signal the cancel stays: a signal stops the whole call.
    void NextRun();
    /// fnCancel runs inside the event loop when the run is cancelled from now on.
    void SetHandler(std::function<void()> fnCancel) { m_fnCancel = std::move(fnCancel); }
    /// Lets a signal or a time-out that is due arrive now, without waiting for events;
    /// true when the run is cancelled. For the stretches that do not pump.
    bool Poll();
    bool IsCancelled() const { return !m_strReason.isEmpty(); }
    /// True when a signal cancelled the run (not the time-out): the call goes no further.
    bool IsInterrupted() const { return m_bInterrupted; }
    /// Why the run was cancelled, for the console; empty when it was not.
    const QString& Reason() const { return m_strReason; }

private:
    void Cancel(const QString& strReason);
    void StartTimeout();

    std::function<void()> m_fnCancel;
    CInterruptWatch m_interrupt;
    QTimer m_timeout;
    int m_nTimeoutMs;
    QString m_strReason;
    bool m_bInterrupted = false;
};

} // namespace pakrun::cli
