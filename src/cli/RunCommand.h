#pragma once
// pakrun-cli SCRIPT...: runs without a window, one script after the other.

#include "cli/CliOptions.h"

namespace pakrun::cli {

/// Runs each script in turn as its own run (its own port open and close, its own log): checks
/// it as the Run command does, runs it on the chosen port, prints the log to stdout as it
/// grows and saves it with --log or --log-dir. A signal stops the call after the run it
/// cancelled, --fail-fast after the first script that did not finish. With --report, the
/// report of every script run is written when the call ends. Returns the exit code of the
/// first script that did not finish, 0 when all finished.
int RunScripts(const CliOptions& opts);

} // namespace pakrun::cli
