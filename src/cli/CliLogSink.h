#pragma once
// The log of a headless run, streamed as its entries are written: to stdout as UTF-8 and,
// with --log, to the log file in CP932. Nothing keeps the whole log.

#include "cli/AtomicFile.h"
#include "cli/Console.h"
#include "log/LogSink.h"

namespace pakrun::cli {

class CCliLogSink : public ILogSink {
public:
    /// pFile may be null (no --log); it must outlive the sink.
    explicit CCliLogSink(CAtomicFile* pFile) : m_pFile(pFile) {}

    /// A headless run writes one log, so there is nothing written before its header.
    void Restart() override {}
    void Append(const char* pData, std::size_t nSize) override
    {
        m_printer.Print(pData, nSize);
        if (m_pFile != nullptr)
            m_pFile->Write(pData, nSize);
    }
    /// Lets a watcher of the console see what was written (at most every
    /// CLogPrinter::kFlushInterval unless bForce).
    void Flush(bool bForce) { m_printer.Flush(bForce); }

private:
    CLogPrinter m_printer;
    CAtomicFile* m_pFile;
};

} // namespace pakrun::cli
