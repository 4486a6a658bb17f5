#pragma once
// What cancels a headless run as the Cancel button would: Ctrl+C (SIGINT), SIGTERM, SIGHUP
// and --timeout.
// All arrive through the event loop, so they wake a pump that is waiting.

#include "cli/InterruptWatch.h"

#include <QString>
#include <QTimer>

#include <functional>

namespace pakrun::cli {

class CRunCancel {
public:
    /// fnCancel runs inside a pump when one of those signals comes or nTimeoutMs (0: never) passes.
    CRunCancel(int nTimeoutMs, std::function<void()> fnCancel);
    CRunCancel(const CRunCancel&) = delete;
    CRunCancel& operator=(const CRunCancel&) = delete;

    /// Why the run was cancelled, for the console; empty when it was not.
    const QString& Reason() const { return m_strReason; }

private:
    void Cancel(const QString& strReason);

    std::function<void()> m_fnCancel;
    CInterruptWatch m_interrupt;
    QTimer m_timeout;
    QString m_strReason;
};

} // namespace pakrun::cli
