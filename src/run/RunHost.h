#pragma once
// What a run needs of the program that hosts it (the GUI view, the headless runner, tests).

#include "script/ScriptText.h"

#include <functional>
#include <string>

namespace pakrun {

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
};

} // namespace pakrun
