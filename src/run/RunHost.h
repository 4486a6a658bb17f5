#pragma once
// What a run needs of the program that hosts it (the GUI view, the headless runner, tests).
//
// Errors: a run opens no window. Script errors and time-outs go to the IAlerts it is given;
// a port's CCommError ends the run and comes back in its RunOutcome (device and cause), so
// the host hears of every failure without catching anything.

#include "log/ResultLog.h"
#include "script/ScriptText.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace pakrun {

/// One body command as the run carried it out, for a host that reports the steps of a run.
struct RunStep {
    int nLine = 0;                         ///< 0-based script line
    std::string strCommand;                ///< the line as fetched (CP932), without trailing blanks
    std::optional<EReceiveStatus> status;  ///< how a wait ended: a waiting receive always; others
                                           ///< only when cancelled or when the line was lost
    int nBytes = 0;                        ///< bytes sent, or bytes received
    std::chrono::steady_clock::duration duration{};  ///< for a receive, the device's response time
};

class IRunHost : public IPump {
public:
    /// Starts the one-shot wait timer; fnExpired runs inside a later PumpOneMessage.
    virtual void StartWaitTimer(unsigned int ms, std::function<void()> fnExpired) = 0;
    virtual void KillWaitTimer() = 0;
    /// Title of the script's window as the log header names it (CP932).
    virtual std::string GetTitle() const = 0;
    /// Progress for a user watching: the line being carried out and the bytes a waiting
    /// receive or >WAIT has taken so far (-1 when neither waits).
    virtual void OnRunProgress(int nLine, int nReceived) { (void)nLine; (void)nReceived; }
    /// A body command has been carried out (also one cut short by a cancel, a time-out or a
    /// lost line); comments and rejected lines are no steps.
    virtual void OnStepDone(const RunStep& step) { (void)step; }
};

} // namespace pakrun
