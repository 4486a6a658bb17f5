#pragma once
// The log of a headless run, streamed as its entries are written: to stdout as UTF-8 and,
// with --log, to the log file in CP932. Nothing keeps the whole log.

#include "cli/AtomicFile.h"
#include "cli/Console.h"
#include "log/LogSink.h"

#include <string>

namespace pakrun::cli {

class CCliLogSink : public ILogSink {
public:
    /// pFile may be null (no --log); it must outlive the sink. pCopy, when given, also gets
    /// the whole log (for a report that carries it).
    explicit CCliLogSink(CAtomicFile* pFile, std::string* pCopy = nullptr) : m_pFile(pFile), m_pCopy(pCopy) {}

    /// A headless run writes one log, so there is nothing written before its header.
    void Restart() override {}
    void Append(const char* pData, std::size_t nSize) override
    {
        m_printer.Print(pData, nSize);
        if (m_pFile != nullptr)
            m_pFile->Write(pData, nSize);
        if (m_pCopy != nullptr)
            m_pCopy->append(pData, nSize);
    }
    /// Lets a watcher of the console see what was written (at most every
    /// CLogPrinter::kFlushInterval unless bForce).
    void Flush(bool bForce) { m_printer.Flush(bForce); }

private:
    CLogPrinter m_printer;
    CAtomicFile* m_pFile;
    std::string* m_pCopy;
};

} // namespace pakrun::cli
