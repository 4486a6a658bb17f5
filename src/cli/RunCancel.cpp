/*
 * Turns signals and the --timeout timer into one cancel reason. A non-empty reason is the
 * cancelled state, and Cancel hands it to the current run's handler only once.
 */
#include "cli/RunCancel.h"

#include "cli/CliText.h"

#include <QCoreApplication>

namespace pakrun::cli {

CRunCancel::CRunCancel(int nTimeoutMs)
    : m_interrupt([this](const QString& strSignal) {
          // The flag is set before Cancel, so it holds even when a time-out cancelled first;
          // NextRun then keeps that reason.
          m_bInterrupted = true;
          Cancel(strSignal);
      }),
      m_nTimeoutMs(nTimeoutMs)
{
    m_timeout.setSingleShot(true);
    m_timeout.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timeout, &QTimer::timeout, &m_timeout, [this] {
        Cancel(CCliText::tr("%1 秒でタイムアウトしました").arg(m_nTimeoutMs / 1000.0));
    });
    StartTimeout();
}

void CRunCancel::NextRun()
{
    m_fnCancel = nullptr;
    if (m_bInterrupted)
        return;  // a signal stops the whole call: the next run is cancelled at its first look
    m_strReason.clear();
    StartTimeout();
}

void CRunCancel::StartTimeout()
{
    if (m_nTimeoutMs > 0)
        m_timeout.start(m_nTimeoutMs);
}

bool CRunCancel::Poll()
{
    QCoreApplication::processEvents();
    return IsCancelled();
}

void CRunCancel::Cancel(const QString& strReason)
{
    // The first reason wins, and a later signal or time-out does not call the handler again.
    if (IsCancelled())
        return;
    m_strReason = strReason;
    m_timeout.stop();
    if (m_fnCancel)
        m_fnCancel();
}

} // namespace pakrun::cli
