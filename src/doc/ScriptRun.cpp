#include "doc/ScriptRun.h"

#include "text/Cp932Codec.h"

#include <QScopeGuard>
#include <QScopedValueRollback>

namespace pakrun {

namespace {
/// How often the new lines of the log are handed out while a run goes on.
constexpr int kFollowIntervalMs = 100;
} // namespace

CScriptRun::CScriptRun(CScript& script, IAlerts& alerts, std::string strTitle, QObject* pParent)
    : QObject(pParent), m_lock(std::in_place), m_logSink(m_strLog), m_host(*this, std::move(strTitle)),
      m_engine(script, m_port, m_host, alerts, m_logSink)
{
    m_followTimer.setInterval(kFollowIntervalMs);
    connect(&m_followTimer, &QTimer::timeout, this, &CScriptRun::FollowLog);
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
    auto releaseOnThrow = qScopeGuard([this] {
        m_followTimer.stop();
        Release();
    });
    m_followTimer.start();
    const RunOutcome outcome = m_engine.RunBody(nCommPort);
    releaseOnThrow.dismiss();
    m_followTimer.stop();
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

void CScriptRun::FollowLog()
{
    const std::string strLines = m_logSink.TakeNewLines(kFollowedLines);
    if (strLines.empty())
        return;
    // The log's CR LF breaks become the '\n' of a text; the last one ends the batch.
    QString strText = FromCp932(QByteArray::fromStdString(strLines));
    strText.remove(QLatin1Char('\r'));
    strText.chop(1);
    emit LogWritten(strText);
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
