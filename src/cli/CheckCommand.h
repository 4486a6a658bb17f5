#pragma once
// pakrun-cli --check: the checks of a run without opening a port.

#include "cli/CliOptions.h"

#include <QString>

namespace pakrun::cli {

/// Checks the script as the Run command does, then every body line up to the first >END
/// as the executor would parse it. Prints the first error as FILE:LINE: MESSAGE, or the
/// settings and the compiled packets. bStrict refuses the extensions of the language.
/// Returns the exit code.
int RunCheck(const QString& strPath, bool bStrict);

/// --check of every script of the call, in turn; with several, each script's output begins
/// with a line "FILE:". The exit code of the first that failed, 0 when all passed;
/// --fail-fast stops at the first failure.
int RunChecks(const CliOptions& opts);

} // namespace pakrun::cli
