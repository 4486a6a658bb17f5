#include "cli/CliOptions.h"

#include "cli/RunReport.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

namespace pakrun::cli {

namespace {

inline constexpr int kMaxPort = 16;
/// A timer's interval is an int of milliseconds (about 24 days).
inline constexpr int kMaxTimeoutSeconds = std::numeric_limits<int>::max() / 1000;

/// Splits "--name=value" into name and value; other arguments stay whole.
void SplitInlineValue(const QString& strArg, QString& strName, std::optional<QString>& value)
{
    const qsizetype nEq = strArg.indexOf(u'=');
    if (strArg.startsWith(QLatin1String("--")) && nEq > 2) {
        strName = strArg.left(nEq);
        value = strArg.mid(nEq + 1);
    } else {
        strName = strArg;
        value.reset();
    }
}

bool ParsePort(const QString& strValue, int& nPort)
{
    bool bOk = false;
    const int n = strValue.toInt(&bOk);
    if (!bOk || n < 1 || n > kMaxPort)
        return false;
    nPort = n;
    return true;
}

bool ParseTimeout(const QString& strValue, int& nTimeoutMs)
{
    bool bOk = false;
    const double seconds = strValue.toDouble(&bOk);
    if (!bOk || !std::isfinite(seconds) || seconds <= 0 || seconds > kMaxTimeoutSeconds)
        return false;
    nTimeoutMs = std::max(1, static_cast<int>(std::lround(seconds * 1000.0)));
    return true;
}

/// Decimal digits only, as a "$Timeout" line takes them: an unsigned 32-bit count.
bool ParseMilliseconds(const QString& strValue, unsigned int& nMs)
{
    const bool bDigits = !strValue.isEmpty()
        && std::all_of(strValue.begin(), strValue.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
    bool bOk = false;
    const unsigned long long n = strValue.toULongLong(&bOk);
    if (!bDigits || !bOk || n > std::numeric_limits<unsigned int>::max())
        return false;
    nMs = static_cast<unsigned int>(n);
    return true;
}

/// Walks the arguments; returns false with strError set on the first bad one.
class COptionReader {
public:
    COptionReader(const QStringList& args, CliOptions& opts) : m_args(args), m_opts(opts) {}

    bool Read(QString& strError)
    {
        bool bOptionsEnded = false;
        for (m_i = 0; m_i < m_args.size(); ++m_i) {
            const QString& strArg = m_args[m_i];
            if (bOptionsEnded || !strArg.startsWith(u'-') || strArg == QLatin1String("-")) {
                m_positional.append(strArg);
            } else if (strArg == QLatin1String("--")) {
                bOptionsEnded = true;
            } else if (!ReadOption(strArg, strError)) {
                return false;
            }
        }
        return CheckCombination(strError);
    }

private:
    bool ReadOption(const QString& strArg, QString& strError)
    {
        QString strName;
        std::optional<QString> value;
        SplitInlineValue(strArg, strName, value);
        if (!TakeFirstUse(strName, strError))
            return false;
        if (strName == QLatin1String("--help") || strName == QLatin1String("-h"))
            return SetFlag(m_bHelp, value, strName, strError);
        if (strName == QLatin1String("--version"))
            return SetFlag(m_bVersion, value, strName, strError);
        if (strName == QLatin1String("--check"))
            return SetFlag(m_bCheck, value, strName, strError);
        if (strName == QLatin1String("--strict"))
            return SetFlag(m_opts.bStrict, value, strName, strError);
        if (strName == QLatin1String("--list-ports"))
            return SetFlag(m_bListPorts, value, strName, strError);
        if (strName == QLatin1String("--no-dtr"))
            return SetFlag(m_opts.bNoDtr, value, strName, strError);
        if (strName == QLatin1String("--no-rts"))
            return SetFlag(m_opts.bNoRts, value, strName, strError);
        if (strName == QLatin1String("--port")) {
            m_bPort = true;
            if (!TakeValue(strName, value, strError))
                return false;
            if (ParsePort(*value, m_opts.nPort))
                return true;
            strError = QStringLiteral("--port wants a number from 1 to %1, not '%2'").arg(QString::number(kMaxPort), *value);
            return false;
        }
        if (strName == QLatin1String("--device")) {
            if (!TakeValue(strName, value, strError))
                return false;
            m_opts.strDevice = *value;
            if (!m_opts.strDevice.isEmpty())
                return true;
            strError = QStringLiteral("--device wants a device name");
            return false;
        }
        if (strName == QLatin1String("--timeout")) {
            if (!TakeValue(strName, value, strError))
                return false;
            if (ParseTimeout(*value, m_opts.nTimeoutMs))
                return true;
            strError = QStringLiteral("--timeout wants a positive number of seconds up to %1, not '%2'")
                           .arg(QString::number(kMaxTimeoutSeconds), *value);
            return false;
        }
        if (strName == QLatin1String("--receive-timeout")) {
            m_bReceiveTimeout = true;
            if (!TakeValue(strName, value, strError))
                return false;
            if (ParseMilliseconds(*value, m_opts.nReceiveTimeoutMs))
                return true;
            strError = QStringLiteral("--receive-timeout wants milliseconds from 0 to 4294967295, not '%1'").arg(*value);
            return false;
        }
        if (strName == QLatin1String("--log"))
            return TakeText(strName, value, QStringLiteral("a file name"), m_opts.strLogFile, strError);
        if (strName == QLatin1String("--log-dir"))
            return TakeText(strName, value, QStringLiteral("a folder"), m_opts.strLogDir, strError);
        if (strName == QLatin1String("--report")) {
            if (!TakeText(strName, value, QStringLiteral("a file name"), m_opts.strReport, strError))
                return false;
            if (IsReportPath(m_opts.strReport))
                return true;
            strError = QStringLiteral("--report wants a file ending in .xml (JUnit) or .json, not '%1'").arg(m_opts.strReport);
            return false;
        }
        if (strName == QLatin1String("--fail-fast"))
            return SetFlag(m_opts.bFailFast, value, strName, strError);
        strError = QStringLiteral("unknown option '%1'").arg(strName);
        return false;
    }

    /// Each option counts once: a second --log or --device would otherwise win silently.
    bool TakeFirstUse(const QString& strName, QString& strError)
    {
        const QString strKey = strName == QLatin1String("-h") ? QStringLiteral("--help") : strName;
        if (!m_used.contains(strKey)) {
            m_used.insert(strKey);
            return true;
        }
        strError = QStringLiteral("%1 is given more than once").arg(strKey);
        return false;
    }

    static bool SetFlag(bool& bFlag, const std::optional<QString>& value, const QString& strName, QString& strError)
    {
        if (value) {
            strError = QStringLiteral("%1 takes no value").arg(strName);
            return false;
        }
        bFlag = true;
        return true;
    }

    /// A value that must not be empty, such as a file name (strWants says what it must be).
    bool TakeText(const QString& strName, std::optional<QString>& value, const QString& strWants, QString& strTarget,
                  QString& strError)
    {
        if (!TakeValue(strName, value, strError))
            return false;
        strTarget = *value;
        if (!strTarget.isEmpty())
            return true;
        strError = QStringLiteral("%1 wants %2").arg(strName, strWants);
        return false;
    }

    /// The option's value: the part after '=' or the next argument.
    bool TakeValue(const QString& strName, std::optional<QString>& value, QString& strError)
    {
        if (value)
            return true;
        if (m_i + 1 >= m_args.size()) {
            strError = QStringLiteral("%1 needs a value").arg(strName);
            return false;
        }
        value = m_args[++m_i];
        return true;
    }

    bool CheckCombination(QString& strError)
    {
        if (m_bHelp) {
            m_opts.eMode = ECliMode::Help;
            return true;
        }
        if (m_bVersion) {
            m_opts.eMode = ECliMode::Version;
            return true;
        }
        const bool bRunOptions = m_bPort || !m_opts.strDevice.isEmpty() || m_opts.nTimeoutMs > 0
            || !m_opts.strLogFile.isEmpty() || m_bReceiveTimeout || m_opts.bNoDtr || m_opts.bNoRts
            || !m_opts.strLogDir.isEmpty() || !m_opts.strReport.isEmpty();
        if (m_bPort && !m_opts.strDevice.isEmpty()) {
            strError = QStringLiteral("--port and --device exclude each other");
            return false;
        }
        if (m_bListPorts) {
            m_opts.eMode = ECliMode::ListPorts;
            if (m_bCheck || bRunOptions || m_opts.bFailFast || !m_positional.isEmpty()) {
                strError = QStringLiteral("--list-ports takes no script and no other option");
                return false;
            }
            return true;
        }
        if (m_opts.bStrict && !m_bCheck) {
            strError = QStringLiteral("--strict applies to --check only");
            return false;
        }
        if (m_bCheck && bRunOptions) {
            strError = QStringLiteral("--check opens no port: --port, --device, --no-dtr, --no-rts, --timeout, "
                                      "--receive-timeout, --log, --log-dir and --report do not apply");
            return false;
        }
        if (m_positional.isEmpty()) {
            strError = QStringLiteral("no script file given");
            return false;
        }
        if (!m_opts.strLogFile.isEmpty() && m_positional.size() > 1) {
            strError = QStringLiteral("--log takes one script; use --log-dir for several");
            return false;
        }
        if (!m_opts.strLogFile.isEmpty() && !m_opts.strLogDir.isEmpty()) {
            strError = QStringLiteral("--log and --log-dir exclude each other");
            return false;
        }
        m_opts.eMode = m_bCheck ? ECliMode::Check : ECliMode::Run;
        m_opts.scripts = m_positional;
        return true;
    }

    const QStringList& m_args;
    CliOptions& m_opts;
    qsizetype m_i = 0;
    QStringList m_positional;
    QSet<QString> m_used;  ///< the options met so far
    bool m_bHelp = false;
    bool m_bVersion = false;
    bool m_bCheck = false;
    bool m_bListPorts = false;
    bool m_bPort = false;
    bool m_bReceiveTimeout = false;
};

/// Whether a file written by the run would replace the script: the same file under any name
/// (a symbolic link, another path, a hard link). The log is checked before anything opens.
bool CheckOutputs(const CliOptions& opts, QString& strError)
{
    // Every file the call writes, with the option that names it.
    QList<std::pair<QString, QString>> outputs;
    if (!opts.strLogFile.isEmpty())
        outputs.append({QStringLiteral("--log"), opts.strLogFile});
    if (!opts.strReport.isEmpty())
        outputs.append({QStringLiteral("--report"), opts.strReport});
    if (!opts.strLogDir.isEmpty()) {
        QSet<QString> logs;
        for (const QString& strScript : opts.scripts) {
            const QString strLog = LogPathInDir(opts.strLogDir, strScript);
            if (logs.contains(strLog)) {
                strError = QStringLiteral("--log-dir: two scripts would write '%1'").arg(strLog);
                return false;
            }
            logs.insert(strLog);
            outputs.append({QStringLiteral("--log-dir"), strLog});
        }
    }
    for (const auto& [strOption, strOutput] : outputs) {
        for (const QString& strScript : opts.scripts) {
            if (!IsSameFile(strOutput, strScript))
                continue;
            strError = QStringLiteral("%1 '%2' is the script '%3'; writing it would overwrite the script")
                           .arg(strOption, strOutput, strScript);
            return false;
        }
    }
    const QString strReport = opts.strReport.isEmpty() ? QString() : QFileInfo(opts.strReport).absoluteFilePath();
    for (const auto& [strOption, strOutput] : outputs) {
        if (strOption != QLatin1String("--report") && QFileInfo(strOutput).absoluteFilePath() == strReport) {
            strError = QStringLiteral("--report '%1' is also a log file of the call").arg(opts.strReport);
            return false;
        }
    }
    return true;
}

} // namespace

QString LogPathInDir(const QString& strDir, const QString& strScript)
{
    const QFileInfo script(strScript);
    const QString strName = script.suffix().isEmpty() ? script.fileName() : script.completeBaseName();
    return QDir(strDir).filePath(strName + QStringLiteral(".log"));
}

bool IsSameFile(const QString& strPath1, const QString& strPath2)
{
    std::error_code error;
    return std::filesystem::equivalent(QFileInfo(strPath1).filesystemFilePath(),
                                       QFileInfo(strPath2).filesystemFilePath(), error)
           && !error;
}

std::optional<CliOptions> ParseCliOptions(const QStringList& args, QString& strError)
{
    CliOptions opts;
    COptionReader reader(args, opts);
    if (!reader.Read(strError) || !CheckOutputs(opts, strError))
        return std::nullopt;
    return opts;
}

QString CliUsageText()
{
    return QStringLiteral(
        "Usage:\n"
        "  pakrun-cli [--port N | --device DEV] [--no-dtr] [--no-rts] [--timeout SECONDS]\n"
        "             [--receive-timeout MS] [--log FILE | --log-dir DIR] [--report FILE]\n"
        "             [--fail-fast] SCRIPT...\n"
        "  pakrun-cli --check [--strict] [--fail-fast] SCRIPT...\n"
        "  pakrun-cli --list-ports\n"
        "  pakrun-cli --help\n"
        "  pakrun-cli --version\n"
        "\n"
        "Runs Pakrun scripts against a serial line without a window, one after the other,\n"
        "each as its own run, and prints each result log (UTF-8) to stdout as it grows.\n"
        "\n"
        "  --check             check each script as a run would (header, packets, every\n"
        "                      body line up to >END) without opening a port; prints the\n"
        "                      settings and the compiled packets\n"
        "  --strict            with --check: refuse the extensions of the language\n"
        "                      ($Timeout, SUM, CRC8, CRC16, CCITT, CRC32)\n"
        "  --port N            serial port number 1..16, opened through the port map\n"
        "                      (default 1)\n"
        "  --device DEV        device to open instead: a path (/dev/ttyUSB0), COMn, or a\n"
        "                      URL (see Devices below)\n"
        "  --no-dtr            keep DTR low when the port opens (for boards that reset\n"
        "                      when DTR rises); it is raised otherwise\n"
        "  --no-rts            keep RTS low when the port opens; it is raised otherwise\n"
        "  --timeout SECONDS   cancel each run after this time, as the Cancel button does;\n"
        "                      counted from its start, reading and opening included\n"
        "  --receive-timeout MS\n"
        "                      time-out of every >RECEIVE n and >RECEIVE[n] until the\n"
        "                      script sets its own with a $Timeout line (default 0: none)\n"
        "  --log FILE          also save the log to FILE in CP932, as the GUI saves it\n"
        "                      (one script only)\n"
        "  --log-dir DIR       save each script's log as DIR/NAME.log in CP932\n"
        "  --report FILE       write a report of every script run when the call ends:\n"
        "                      JUnit XML for FILE.xml, JSON with each step for FILE.json\n"
        "  --fail-fast         stop after the first script that did not finish\n"
        "  --list-ports        list the serial ports found (path, description, USB ids)\n"
        "  --version           print the program's version\n"
        "\n"
        "Devices (--device, and the port map of the desktop program):\n"
        "  /dev/ttyUSB0, COM3         a serial device\n"
        "  loop://                    a loopback that returns every byte sent\n"
        "  rfc2217://HOST:PORT        a serial line behind an RFC 2217 server such as\n"
        "                             ser2net (telnet(rfc2217) accepter); the settings,\n"
        "                             DTR and RTS are set on the remote line\n"
        "  socket://HOST:PORT         raw TCP to a device server; the settings are\n"
        "                             checked but not applied\n"
        "  replay://FILE              a saved log played back: each send must equal the\n"
        "                             log's next send, then the bytes the log received\n"
        "                             after it arrive; a differing send fails the run\n"
        "  A network device that refuses, is unknown or does not answer within 5 seconds\n"
        "  fails the open; a connection lost during a run fails it like a hang-up.\n"
        "\n"
        "Ctrl+C, SIGTERM and SIGHUP cancel the run like the Cancel button and end the call;\n"
        "the log of a cancelled run is printed and saved, and the report is written.\n"
        "\n"
        "Exit status, of the first script that did not finish: 0 all finished (>END or\n"
        "lines used up) or all checks passed; 1 script error (FILE:LINE: MESSAGE on\n"
        "stderr); 2 script file, port, log file, report or stdout failed; 3 cancelled\n"
        "(Ctrl+C, SIGTERM, SIGHUP or --timeout); 4 a receive timed out (FILE:LINE: MESSAGE\n"
        "on stderr, the log printed and saved); 64 bad command line.\n");
}

} // namespace pakrun::cli
