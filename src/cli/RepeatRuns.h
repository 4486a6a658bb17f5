#pragma once
// pakrun-cli --repeat N: the scripts run pass after pass (N passes, or until cancelled with
// N = 0), each pass of a script a run of its own with its own numbered log. The summary
// counts the runs that finished and those that did not, and names the slowest step.

#include "cli/RunReport.h"

#include <QString>

#include <optional>

namespace pakrun::cli {

/// The log of pass nPass (from 1) in place of strLog: DIR/NAME.log becomes DIR/NAME-0001.log.
QString NumberedLogPath(const QString& strLog, int nPass);

class CRepeatSummary {
public:
    /// Counts a run of strScript in pass nPass; slowest is its slowest step, if it had steps.
    void Add(const QString& strScript, int nPass, bool bFinished, const std::optional<StepRecord>& slowest);
    /// "N runs: F finished, U did not finish; slowest step: FILE:LINE COMMAND MS ms (pass P)".
    QString Text() const;

private:
    int m_nFinished = 0;
    int m_nUnfinished = 0;
    std::optional<StepRecord> m_slowest;
    QString m_strSlowestScript;
    int m_nSlowestPass = 0;
};

} // namespace pakrun::cli
