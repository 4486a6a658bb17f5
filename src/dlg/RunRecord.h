#pragma once
// What the program remembers of a run that left a log: its script, when it started, how
// long it took, how it ended and where its log is kept.

#include "run/RunEngine.h"

#include <QDateTime>
#include <QString>

namespace pakrun {

struct RunRecord {
    QString strScript;      ///< the script's title as its window shows it ("ack.txt")
    QString strScriptPath;  ///< the script's file; empty for an untitled script
    QDateTime start;        ///< when the run started
    qint64 nMsecs = 0;      ///< how long it took; -1 when not known
    ERunEnd eEnd = ERunEnd::Finished;
    bool bEndKnown = true;  ///< false for a kept log that does not say how its run ended
    QString strLogPath;     ///< the log's file in the log folder; empty when it was not kept
};

} // namespace pakrun
