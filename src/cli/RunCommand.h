#pragma once
// pakrun-cli SCRIPT: a run without a window.

#include "cli/CliOptions.h"

namespace pakrun::cli {

/// Checks the script as the Run command does, runs it on the chosen port, prints the log to
/// stdout as it grows and saves it with --log. Returns the exit code.
int RunHeadless(const CliOptions& opts);

} // namespace pakrun::cli
