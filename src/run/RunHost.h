#pragma once
// What a run needs of the program that hosts it (the GUI view, the headless runner, tests).
//
// Errors: a run opens no window. Script errors and time-outs go to the IAlerts it is given;
// a port's CCommError ends the run and comes back in its RunOutcome (device and cause), so
// the host hears of every failure without catching anything.

#include "log/ResultLog.h"
#include "script/Script.h"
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
    /// A receive of a run with "$LogTime ms" that took bytes: when its first and last byte
    /// came, after the end of the last send.
    std::optional<ByteTimes> byteTimes;
};

/// A body command about to be carried out, with what it will wait for, for a host that
/// shows a run's progress.
struct StepStart {
    int nLine = 0;                               ///< 0-based script line
    EBodyCommand eKind = EBodyCommand::Unknown;  ///< never Comment or Unknown
    bool bPacket = false;                        ///< >RECEIVE[n]: waits for a packet
    int nExpected = 0;           ///< bytes: the packet of >SEND or >RECEIVE[n], the count of
                                 ///< >RECEIVE n; 0 for a bare >RECEIVE
    unsigned int nWaitMs = 0;     ///< >WAIT, >BREAK: its length
    unsigned int nTimeoutMs = 0;  ///< a waiting receive: its time-out (0: none)
    unsigned int nPass = 0;       ///< inside a >REPEAT: the innermost one's pass (from 1)
    unsigned int nPasses = 0;     ///< inside a >REPEAT: its count; 0 outside every one
};

class IRunHost : public IPump {
public:
    /// Starts the one-shot wait timer; fnExpired runs inside a later PumpOneMessage.
    virtual void StartWaitTimer(unsigned int ms, std::function<void()> fnExpired) = 0;
    virtual void KillWaitTimer() = 0;
    /// The run's clock: the times of a timed log.
    virtual std::chrono::steady_clock::time_point Now() const { return std::chrono::steady_clock::now(); }
    /// Title of the script's window as the log header names it (CP932).
    virtual std::string GetTitle() const = 0;
    /// Progress for a user watching: each line as it starts (nReceived -1), then the bytes
    /// a waiting receive or >WAIT has taken so far: 0 as it starts waiting, then once per
    /// batch read from the port, never per byte.
    virtual void OnRunProgress(int nLine, int nReceived) { (void)nLine; (void)nReceived; }
    /// Pass nPass (from 1) of nCount of the >REPEAT on line nLine begins.
    virtual void OnRepeatPass(int nLine, unsigned int nPass, unsigned int nCount)
    {
        (void)nLine;
        (void)nPass;
        (void)nCount;
    }
    /// A body command is about to be carried out (after OnRunProgress of its line).
    virtual void OnStepStart(const StepStart& step) { (void)step; }
    /// A body command has been carried out (also one cut short by a cancel, a time-out or a
    /// lost line); comments and rejected lines are no steps.
    virtual void OnStepDone(const RunStep& step) { (void)step; }
};

} // namespace pakrun
