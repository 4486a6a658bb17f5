#include "cli/RunCancel.h"

#include <QCoreApplication>

namespace pakrun::cli {

CRunCancel::CRunCancel(int nTimeoutMs) : m_interrupt([this](const QString& strSignal) { Cancel(strSignal); })
{
    if (nTimeoutMs <= 0)
        return;
    m_timeout.setSingleShot(true);
    m_timeout.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timeout, &QTimer::timeout, &m_timeout, [this, nTimeoutMs] {
        Cancel(QStringLiteral("timed out after %1 s").arg(nTimeoutMs / 1000.0));
    });
    m_timeout.start(nTimeoutMs);
}

bool CRunCancel::Poll()
{
    QCoreApplication::processEvents();
    return IsCancelled();
}

void CRunCancel::Cancel(const QString& strReason)
{
    if (IsCancelled())
        return;
    m_strReason = strReason;
    m_timeout.stop();
    if (m_fnCancel)
        m_fnCancel();
}

} // namespace pakrun::cli
