#include "cli/RunCancel.h"

namespace pakrun::cli {

CRunCancel::CRunCancel(int nTimeoutMs, std::function<void()> fnCancel)
    : m_fnCancel(std::move(fnCancel)), m_interrupt([this](const QString& strSignal) { Cancel(strSignal); })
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

void CRunCancel::Cancel(const QString& strReason)
{
    if (!m_strReason.isEmpty())
        return;
    m_strReason = strReason;
    m_timeout.stop();
    m_fnCancel();
}

} // namespace pakrun::cli
