#pragma once
// The runs that left a log, newest first, for the Recent runs dialog: at most kMaxRuns,
// kept in the user's settings under "Recent Runs" and written as each run is added, so
// that a program that ends badly loses none.

#include "dlg/RunRecord.h"

#include <QList>

class QSettings;

namespace pakrun {

class CRunHistory {
public:
    static constexpr int kMaxRuns = 50;

    /// Puts record first; the oldest run beyond kMaxRuns goes.
    void Add(const RunRecord& record);
    const QList<RunRecord>& GetRecords() const { return m_records; }
    /// The remembered runs with those of kept (the logs of the log folder) that none of them
    /// names as its log, newest first.
    QList<RunRecord> WithKeptRuns(const QList<RunRecord>& kept) const;

    void ReadList(QSettings& settings);
    void WriteList(QSettings& settings) const;

private:
    QList<RunRecord> m_records;
};

} // namespace pakrun
