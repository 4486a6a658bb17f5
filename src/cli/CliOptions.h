#pragma once
// The command line of pakrun-cli.

#include <QString>
#include <QStringList>

#include <optional>

namespace pakrun::cli {

enum class ECliMode { Run, Check, ListPorts, Help, Version };

struct CliOptions {
    ECliMode eMode = ECliMode::Run;
    QStringList scripts;     ///< run or checked in turn, each on its own
    int nPort = 1;           ///< port number 1..16, through the port map
    QString strDevice;       ///< --device: a path, COMn or a device URL (overrides nPort)
    bool bNoDtr = false;     ///< --no-dtr: DTR stays low at open
    bool bNoRts = false;     ///< --no-rts: RTS stays low at open
    int nTimeoutMs = 0;      ///< --timeout in milliseconds; 0 for none
    unsigned int nReceiveTimeoutMs = 0;  ///< --receive-timeout: for scripts that set none
    int nReceiveLimit = 0;   ///< --receive-limit in bytes: the most one receive keeps; 0 for the engine's
    QString strLogFile;      ///< --log: where the CP932 log is saved (one script)
    QString strLogDir;       ///< --log-dir: each script's log saved as DIR/NAME.log
    QString strReport;       ///< --report: JUnit XML (.xml) or JSON (.json) of the call
    bool bFailFast = false;  ///< --fail-fast: stop after the first script that did not finish
    bool bStrict = false;    ///< --strict (with --check): refuse the extensions of the language
    QString strCapture;      ///< --capture: the bytes of every run as pcapng
    int nRepeat = 1;         ///< --repeat: passes over the scripts; 0 until cancelled
    int nWaitDeviceMs = 0;   ///< --wait-device: how long an open waits for the device to appear
};

/// Parses the arguments after the program name. On a usage error gives nothing and sets
/// strError to a one-line description. A --log that names the script is a usage error.
std::optional<CliOptions> ParseCliOptions(const QStringList& args, QString& strError);

/// The log file of strScript under --log-dir strDir: DIR/NAME.log, NAME being the script's
/// file name without its last extension.
QString LogPathInDir(const QString& strDir, const QString& strScript);

/// Whether both paths name one existing file, through links or other spellings.
bool IsSameFile(const QString& strPath1, const QString& strPath2);

/// The text of --help.
QString CliUsageText();

} // namespace pakrun::cli
