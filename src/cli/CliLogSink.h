#pragma once
// The log of a headless run, streamed as its entries are written: to stdout as UTF-8 and,
// with --log, to the log file in CP932, and for a JUnit report to a file that keeps a copy.
// Nothing keeps the whole log in memory.

#include "cli/AtomicFile.h"
#include "cli/Console.h"
#include "log/LogSink.h"

#include <QIODevice>

namespace pakrun::cli {

class CCliLogSink : public ILogSink {
public:
    /// pFile may be null (no --log); it must outlive the sink. pCopy, when given, also gets
    /// the whole log (an open file, for a report that carries it).
    explicit CCliLogSink(CAtomicFile* pFile, QIODevice* pCopy = nullptr) : m_pFile(pFile), m_pCopy(pCopy) {}

    /// A headless run writes one log, so there is nothing written before its header.
    void Restart() override {}
    void Append(const char* pData, std::size_t nSize) override
    {
        m_printer.Print(pData, nSize);
        if (m_pFile != nullptr)
            m_pFile->Write(pData, nSize);
        if (m_pCopy != nullptr)
            m_pCopy->write(pData, static_cast<qint64>(nSize));
    }
    /// Lets a watcher of the console see what was written (at most every
    /// CLogPrinter::kFlushInterval unless bForce).
    void Flush(bool bForce) { m_printer.Flush(bForce); }

private:
    CLogPrinter m_printer;
    CAtomicFile* m_pFile;
    QIODevice* m_pCopy;
};

} // namespace pakrun::cli
