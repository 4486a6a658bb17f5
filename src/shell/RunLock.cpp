/*
 * Set emits Changed only when the state flips. Release clears m_bHeld first, so the destructor
 * that runs after a Release sets nothing.
 */
#include "shell/RunLock.h"

namespace pakrun {

CRunLock& CRunLock::Instance()
{
    static CRunLock s_lock;
    return s_lock;
}

void CRunLock::Set(bool bRunning)
{
    if (m_bRunning == bRunning)
        return;
    m_bRunning = bRunning;
    emit Changed(m_bRunning);
}

void CRunLockGuard::Release()
{
    if (!m_bHeld)
        return;
    m_bHeld = false;
    CRunLock::Instance().Set(false);
}

} // namespace pakrun
