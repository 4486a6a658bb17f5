#pragma once
// Exit status of pakrun-cli.

namespace pakrun::cli {

enum EExitCode {
    kExitOk = 0,           ///< the run finished (>END or lines used up), or the check passed
    kExitScriptError = 1,  ///< the script was rejected; FILE:LINE: MESSAGE on stderr
    kExitIoFailed = 2,     ///< the script file, the port, the log file or stdout failed; a
                           ///< receive passed its limit or memory ran out
    kExitCancelled = 3,    ///< SIGINT, SIGTERM, SIGHUP or --timeout cancelled the run
    kExitTimedOut = 4,     ///< a receive ran out of its time-out; FILE:LINE: MESSAGE on stderr
    kExitUsage = 64,       ///< bad command line
};

} // namespace pakrun::cli
