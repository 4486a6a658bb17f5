#pragma once
// What a headless run does on its own thread besides the engine's work: shows on the
// console what the log gained before each wait, so that a wait that lasts sees the command
// it waits in within CLogPrinter::kFlushInterval, and keeps the steps for a report and the
// slowest of them.

#include "cli/CliLogSink.h"
#include "cli/RunReport.h"
#include "session/RunWatch.h"

#include <QIODevice>

#include <optional>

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
        if (!m_slowest || step.duration > m_slowest->duration)
            m_slowest = step;
    }

    /// The step that took longest so far (for the summary of --repeat).
    const std::optional<RunStep>& Slowest() const { return m_slowest; }

private:
    CCliLogSink& m_sink;
    QIODevice* m_pSteps;
    std::optional<RunStep> m_slowest;
};

} // namespace pakrun::cli
