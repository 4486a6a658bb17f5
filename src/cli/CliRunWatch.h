#pragma once
// What a headless run does on its own thread besides the engine's work: shows on the
// console what the log gained before each wait, so that a wait that lasts sees the command
// it waits in within CLogPrinter::kFlushInterval, and keeps the steps for a report.

#include "cli/CliLogSink.h"
#include "cli/RunReport.h"
#include "session/RunWatch.h"

#include <QIODevice>

namespace pakrun::cli {

class CCliRunWatch : public IRunWatch {
public:
    /// sink is where the run's log goes; pSteps (may be null) gets every step as the JSON
    /// report takes it (AppendStep).
    CCliRunWatch(CCliLogSink& sink, QIODevice* pSteps) : m_sink(sink), m_pSteps(pSteps) {}

    void BeforeWait() override { m_sink.Flush(false); }
    void OnStepDone(const RunStep& step) override
    {
        if (m_pSteps != nullptr)
            AppendStep(*m_pSteps, ToStepRecord(step));
    }

private:
    CCliLogSink& m_sink;
    QIODevice* m_pSteps;
};

} // namespace pakrun::cli
