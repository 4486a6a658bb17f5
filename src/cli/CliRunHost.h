#pragma once
// The host of a headless run: Qt's event loop as the pump, the script's file name as the
// window title, and the streamed log shown on the console as the run waits.

#include "cli/CliLogSink.h"
#include "cli/RunCancel.h"
#include "serial/QtRunHost.h"

#include <string>
#include <vector>

namespace pakrun::cli {

class CCliRunHost : public CQtRunHost {
public:
    /// strTitle in CP932; sink is where the run's log goes; cancel is looked at between lines.
    CCliRunHost(std::string strTitle, CCliLogSink& sink, CRunCancel& cancel)
        : m_strTitle(std::move(strTitle)), m_sink(sink), m_cancel(cancel)
    {
    }

    std::string GetTitle() const override { return m_strTitle; }
    /// Keeps every step of the run in pSteps from now on (for a report); null keeps none.
    void KeepSteps(std::vector<RunStep>* pSteps) { m_pSteps = pSteps; }
    void OnStepDone(const RunStep& step) override
    {
        if (m_pSteps != nullptr)
            m_pSteps->push_back(step);
    }
    /// Lets the console show what the log gained, then waits for events; a wait that lasts
    /// sees the command it waits in on the console within CLogPrinter::kFlushInterval.
    void PumpOneMessage() override
    {
        m_sink.Flush(false);
        CQtRunHost::PumpOneMessage();
    }
    /// Lines that do no I/O never pump: every kLinesPerLook of them a signal or a time-out
    /// that is due gets its chance, so a long stretch of them can still be cancelled.
    void OnRunProgress(int nLine, int /*nReceived*/) override
    {
        m_nLine = nLine;
        if (++m_nProgress % kLinesPerLook == 0)
            m_cancel.Poll();
    }
    /// The line the run is carrying out, or carried out last (0-based; -1 before the body).
    int CurrentLine() const { return m_nLine; }

private:
    static constexpr unsigned kLinesPerLook = 4096;

    std::string m_strTitle;
    CCliLogSink& m_sink;
    CRunCancel& m_cancel;
    unsigned m_nProgress = 0;
    int m_nLine = -1;
    std::vector<RunStep>* m_pSteps = nullptr;
};

} // namespace pakrun::cli
