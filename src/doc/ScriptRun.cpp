#include "doc/ScriptRun.h"

#include <QScopeGuard>
#include <QScopedValueRollback>

namespace pakrun {

CScriptRun::CScriptRun(CScript& script, IAlerts& alerts, std::string strTitle, QObject* pParent)
    : QObject(pParent), m_lock(std::in_place), m_host(*this, std::move(strTitle)),
      m_engine(script, m_port, m_host, alerts, m_strLog)
{
}

CScriptRun::~CScriptRun()
{
    // A run whose owner goes while it executes ends with it.
    Cancel();
}

RunOutcome CScriptRun::Execute(int nCommPort)
{
    QScopedValueRollback<bool> executing(m_bExecuting, true);
    // An exception out of the engine (the port's own failures end in the outcome) still lets
    // the lock and the port go; the command boundary shows it.
    auto releaseOnThrow = qScopeGuard([this] { Release(); });
    const RunOutcome outcome = m_engine.RunBody(nCommPort);
    releaseOnThrow.dismiss();
    emit Ended(outcome);
    // After a failed open the dialog stays while the failure is told, and goes at the next
    // idle moment; otherwise it goes now.
    if (outcome.eEnd == ERunEnd::OpenFailed)
        ReleaseLater();
    else
        Release();
    if (outcome.ShowLog())
        emit LogReady(QByteArray::fromStdString(m_strLog));
    return outcome;
}

void CScriptRun::Cancel()
{
    if (!IsActive())
        return;
    Release();
    if (m_bExecuting)
        m_engine.OnCommCancel();
}

void CScriptRun::ReleaseLater()
{
    QMetaObject::invokeMethod(this, &CScriptRun::Release, Qt::QueuedConnection);
}

void CScriptRun::Release()
{
    if (!IsActive())
        return;
    m_port.ClosePort();
    m_lock.reset();
    emit Released();
}

} // namespace pakrun
