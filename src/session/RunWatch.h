#pragma once
// What the owner of a run hears of it on the run's own thread, as it happens (the headless
// runner's console and report): nothing is queued, so nothing is lost or late.

#include "run/RunHost.h"

namespace pakrun {

class IRunWatch {
public:
    virtual ~IRunWatch() = default;
    /// The run is about to wait for events (a receive, a >WAIT, a send draining).
    virtual void BeforeWait() {}
    /// A body command has been carried out.
    virtual void OnStepDone(const RunStep& step) { (void)step; }
};

} // namespace pakrun
