#pragma once
// What cancels a headless run as the Cancel button would: Ctrl+C (SIGINT) and --timeout.
// Both arrive through the event loop, so they wake a pump that is waiting.

#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace pakrun::cli {

class CRunCancel {
public:
    /// fnCancel runs inside a pump when SIGINT comes or nTimeoutMs (0: never) passes.
    CRunCancel(int nTimeoutMs, std::function<void()> fnCancel);
    ~CRunCancel();
    CRunCancel(const CRunCancel&) = delete;
    CRunCancel& operator=(const CRunCancel&) = delete;

    /// Why the run was cancelled, for the console; empty when it was not.
    const QString& Reason() const { return m_strReason; }

private:
    void Cancel(const QString& strReason);
    void OnInterrupt();

    std::function<void()> m_fnCancel;
    std::unique_ptr<QSocketNotifier> m_pNotifier;  ///< the read end of the signal's pipe
    QTimer m_timeout;
    QString m_strReason;
};

} // namespace pakrun::cli
