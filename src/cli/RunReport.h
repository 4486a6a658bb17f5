#pragma once
// The report of a pakrun-cli call for a CI system: one record per script run, written as
// JUnit XML or as JSON.

#include "run/RunHost.h"

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace pakrun::cli {

/// How a script's run ended, as the report names it.
enum class EScriptOutcome { Finished, Cancelled, Timeout, ScriptError, PortFailed, OutOfMemory };

/// "finished", "cancelled", "timeout", "script-error", "port-failed" or "out-of-memory".
QString OutcomeName(EScriptOutcome eOutcome);

/// One body command as carried out.
struct StepRecord {
    int nLine = 0;                 ///< 1-based
    QString strCommand;            ///< the script line as written
    std::optional<QString> status; ///< OK, CANCELED, TIMEOUT, LINE LOST, OVERFLOW; none where no wait ended
    int nBytes = 0;                ///< bytes sent, or received
    double dMs = 0;                ///< duration on a monotonic clock; a receive's response time
    /// A receive of a script with "$LogTime ms" that took bytes: when its first and its
    /// last byte came, in ms after the end of the last send (as its log says).
    std::optional<ByteTimes> byteTimes;
};

/// The error that stopped a script: a script error, a time-out, a port failure.
struct ErrorRecord {
    std::optional<int> nLine;      ///< 1-based; none when it concerns no line
    QString strMessage;
};

struct ScriptRecord {
    QString strFile;               ///< the script file as given on the command line
    QString strDevice;
    QString strSettings;
    EScriptOutcome eOutcome = EScriptOutcome::Finished;
    int nExit = 0;
    QDateTime started;             ///< UTC
    QDateTime ended;               ///< UTC
    std::optional<ErrorRecord> error;
    /// The steps of the run for the JSON report, one per line as AppendStep writes them,
    /// read from the start; null for none. A file, so that a long run's steps are never
    /// held in memory.
    std::shared_ptr<QIODevice> pSteps;
    /// The run's log (CP932), read from its start into the JUnit system-out; null for none.
    /// A file, so that a long log is never held in memory.
    std::shared_ptr<QIODevice> pLog;
    int nPass = 0;                 ///< with --repeat, the pass (from 1); 0 for a call without
};

/// A step of the engine as the report shows it: lines from 1, text, milliseconds.
StepRecord ToStepRecord(const RunStep& step);

/// Appends step to out as one line of JSON, as the JSON report takes it from pSteps.
void AppendStep(QIODevice& out, const StepRecord& step);

/// JUnit XML: <testsuites>, one <testsuite name="pakrun">, one <testcase> per script run
/// (named "NAME #N" for pass N of --repeat), each log streamed into its <system-out>. False
/// when out failed.
bool WriteJunitReport(const std::vector<ScriptRecord>& scripts, QIODevice& out);
/// {"scripts": [...]} with the steps of each run (no log; "pass": N for --repeat). False
/// when out failed.
bool WriteJsonReport(const std::vector<ScriptRecord>& scripts, QIODevice& out);
/// The reports above as bytes.
QByteArray JunitReport(const std::vector<ScriptRecord>& scripts);
QByteArray JsonReport(const std::vector<ScriptRecord>& scripts);

/// True when strPath ends in .xml or .json (in any case), the formats of a report.
bool IsReportPath(const QString& strPath);
/// True when the report at strPath is JUnit XML, which carries the logs.
bool IsJunitPath(const QString& strPath);
/// Writes the report for strPath by its extension: JSON for .json, else JUnit XML.
bool WriteReportForPath(const QString& strPath, const std::vector<ScriptRecord>& scripts, QIODevice& out);
QByteArray ReportForPath(const QString& strPath, const std::vector<ScriptRecord>& scripts);

} // namespace pakrun::cli
