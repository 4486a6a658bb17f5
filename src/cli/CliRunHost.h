#pragma once
// The host of a headless run: Qt's event loop as the pump, the script's file name as the
// window title, and the log printed to stdout as it grows.

#include "cli/Console.h"
#include "cli/RunCancel.h"
#include "serial/QtRunHost.h"

#include <string>

namespace pakrun::cli {

class CCliRunHost : public CQtRunHost {
public:
    /// strTitle in CP932; strLog is the run's pending text; cancel is looked at between lines.
    CCliRunHost(std::string strTitle, const std::string& strLog, CRunCancel& cancel)
        : m_strTitle(std::move(strTitle)), m_strLog(strLog), m_cancel(cancel)
    {
    }

    std::string GetTitle() const override { return m_strTitle; }
    /// Prints what the log gained, then waits for events; a wait that lasts sees the command
    /// it waits in on the console within CLogPrinter::kFlushInterval.
    void PumpOneMessage() override
    {
        m_printer.PrintNew(m_strLog, false);
        CQtRunHost::PumpOneMessage();
    }
    /// Prints and flushes what the log gained since the last call.
    void FlushLog() { m_printer.PrintNew(m_strLog, true); }
    /// Lines that do no I/O never pump: every kLinesPerLook of them a signal or a time-out
    /// that is due gets its chance, so a long stretch of them can still be cancelled.
    void OnRunProgress(int /*nLine*/, int /*nReceived*/) override
    {
        if (++m_nProgress % kLinesPerLook == 0)
            m_cancel.Poll();
    }

private:
    static constexpr unsigned kLinesPerLook = 4096;

    std::string m_strTitle;
    const std::string& m_strLog;
    CRunCancel& m_cancel;
    CLogPrinter m_printer;
    unsigned m_nProgress = 0;
};

} // namespace pakrun::cli
