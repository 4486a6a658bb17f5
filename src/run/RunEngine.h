#pragma once
// Carries out the body of a checked script against the serial line and writes its log.

#include "log/ResultLog.h"
#include "run/CommPort.h"
#include "run/RunHost.h"
#include "script/Script.h"

#include <string>

namespace pakrun {

inline constexpr int IDT_WAIT = 61218;
inline constexpr int kOutBufferSize = 512;

class CRunEngine {
public:
    CRunEngine(CScript& script, ICommPort& port, IRunHost& host, IAlerts& alerts,
               std::string& strPendingText);

    /// Opens port nCommPort with the script's settings, writes the log header, discards
    /// waiting input and walks the body from m_nCurLine. True when the log is to be shown
    /// (>END, lines used up, cancel); false after a script error (its box shown).
    /// A port failure throws CCommError; the port is closed then and whatever was logged
    /// stays in the log, a waiting receive's bytes included.
    bool ExecuteBody(int nCommPort);
    void DrainInput();
    void ReceiveUntil(const unsigned char* pExpected, int nCount);

    // Port operations of the communicating dialog.
    bool OpenPort(int nPort, const std::string& strSettings);
    void ClosePort();
    bool SendBytes(const unsigned char* pData, int nLength);

    /// Cancel of the run: closes the port and clears m_bCommActive.
    void OnCommCancel();
    void OnTimer(int nIDEvent);

    bool m_bCommActive = false;
    bool m_bTimerExpired = false;
    bool m_bOpeningPort = false;

private:
    CScript& m_script;
    ICommPort& m_port;
    IRunHost& m_host;
    IAlerts& m_alerts;
    CResultLog m_log;
};

} // namespace pakrun
