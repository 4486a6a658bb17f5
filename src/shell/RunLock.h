#pragma once
// The program-wide lock of a run. While a run holds it, New, Open, Save and Run are refused,
// the menu bar is grey and no frame closes. The frames watch it through Changed; a run
// takes it with a CRunLockGuard, which lets it go on every way out.

#include <QObject>

namespace pakrun {

class CRunLock : public QObject {
    Q_OBJECT
public:
    /// The one lock of the program.
    static CRunLock& Instance();
    /// True while a run holds the lock.
    static bool IsRunning() { return Instance().m_bRunning; }

signals:
    /// The lock was taken (true) or let go (false).
    void Changed(bool bRunning);

private:
    friend class CRunLockGuard;
    void Set(bool bRunning);

    bool m_bRunning = false;
};

/// Holds the run lock for as long as it lives. Release lets it go earlier (a cancel).
class CRunLockGuard {
public:
    CRunLockGuard() { CRunLock::Instance().Set(true); }
    ~CRunLockGuard() { Release(); }
    CRunLockGuard(const CRunLockGuard&) = delete;
    CRunLockGuard& operator=(const CRunLockGuard&) = delete;

    void Release();

private:
    bool m_bHeld = true;
};

} // namespace pakrun
