#pragma once
// Stops the host's wait timer when a wait (>WAIT, or a receive with a time-out) is left,
// also by an exception.

#include "run/RunHost.h"

namespace pakrun {

class CWaitTimerGuard {
public:
    explicit CWaitTimerGuard(IRunHost& host) : m_host(host) {}
    ~CWaitTimerGuard() { m_host.KillWaitTimer(); }
    CWaitTimerGuard(const CWaitTimerGuard&) = delete;
    CWaitTimerGuard& operator=(const CWaitTimerGuard&) = delete;

private:
    IRunHost& m_host;
};

} // namespace pakrun
