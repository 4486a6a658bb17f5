#pragma once
// What the report of a call carries from its runs (the logs for JUnit XML, the steps for
// JSON), kept in one temporary file for the whole call: each run appends its part, and its
// record reads that part back. One file, so that a call of any number of runs (--repeat 0)
// holds one descriptor and no part in memory.

#include <QIODevice>
#include <QTemporaryFile>

#include <memory>

namespace pakrun::cli {

class CReportSpool {
public:
    /// Makes the temporary file; false when none can be made (the report then lacks what
    /// the runs would have put in it).
    bool Open();

    /// Starts a run's part: the file to write it to, at its end; null when not open.
    QIODevice* BeginPart();
    /// Ends the part begun last: a device that reads it from its start (null when not open).
    /// It stays readable as long as the spool lives.
    std::shared_ptr<QIODevice> EndPart();

private:
    std::shared_ptr<QTemporaryFile> m_pFile;
    qint64 m_nPartBegin = 0;
};

} // namespace pakrun::cli
