#pragma once
// The host of a headless run: Qt's event loop as the pump, the script's file name as the
// window title, and the log printed to stdout as it grows.

#include "cli/Console.h"
#include "serial/QtRunHost.h"

#include <string>

namespace pakrun::cli {

class CCliRunHost : public CQtRunHost {
public:
    /// strTitle in CP932; strLog is the run's pending text.
    CCliRunHost(std::string strTitle, const std::string& strLog) : m_strTitle(std::move(strTitle)), m_strLog(strLog) {}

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

private:
    std::string m_strTitle;
    const std::string& m_strLog;
    CLogPrinter m_printer;
};

} // namespace pakrun::cli
