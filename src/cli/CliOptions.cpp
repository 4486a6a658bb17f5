/*
 * Turns the command line into CliOptions. ParseCliOptions runs a COptionReader over the arguments.
 * The reader lets each option name count once, sends each option to its parser and fills the
 * options. When all arguments are read, CheckCombination picks the mode and refuses options that
 * conflict. After that, CheckOutputs refuses files the call would write that are a script, or that
 * two outputs would share. LogPathInDir and IsSameFile are also used there. CliUsageText gives the
 * help that lists the same options.
 */
#include "cli/CliOptions.h"

#include "cli/CliText.h"
#include "cli/RunReport.h"
#include "text/FileName.h"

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

// --port takes 1..kMaxPort, and its error message quotes this bound.
inline constexpr int kMaxPort = 16;
/// A receive's bytes are counted in an int: at most 2047 MiB.
inline constexpr int kMaxReceiveLimitMiB = 2047;
/// A timer's interval is an int of milliseconds (about 24 days).
inline constexpr int kMaxTimeoutSeconds = std::numeric_limits<int>::max() / 1000;

/// Splits "--name=value" into name and value; other arguments stay whole.
void SplitInlineValue(const QString& strArg, QString& strName, std::optional<QString>& value)
{
    // The first '=' splits, so "--log=a=b.txt" gives the name "--log" and the value "a=b.txt".
    const qsizetype nEq = strArg.indexOf(u'=');
    // nEq > 2 needs at least one name character after "--": "--=x" stays whole and is refused as
    // an unknown option. "-h=1" is not split either, since it lacks "--".
    if (strArg.startsWith(QLatin1String("--")) && nEq > 2) {
        strName = strArg.left(nEq);
        value = strArg.mid(nEq + 1);
    } else {
        strName = strArg;
        // No inline value: TakeValue will take the next argument for an option that needs one.
        value.reset();
    }
}

bool ParsePort(const QString& strValue, int& nPort)
{
    bool bOk = false;
    // A non-number fails toInt, and "0" or "17" fails the range.
    const int n = strValue.toInt(&bOk);
    if (!bOk || n < 1 || n > kMaxPort)
        return false;
    nPort = n;
    return true;
}

bool ParseTimeout(const QString& strValue, int& nTimeoutMs)
{
    bool bOk = false;
    // Fractions are allowed ("1.5" gives 1500 ms). The limit INT_MAX / 1000 = 2147483 keeps
    // seconds * 1000 within an int. Any infinite or NaN result is refused.
    const double seconds = strValue.toDouble(&bOk);
    if (!bOk || !std::isfinite(seconds) || seconds <= 0 || seconds > kMaxTimeoutSeconds)
        return false;
    // Rounding can reach 0 ("0.0004" gives lround(0.4) = 0), so at least 1 ms is stored. A
    // --timeout that was given therefore always leaves nTimeoutMs above 0.
    nTimeoutMs = std::max(1, static_cast<int>(std::lround(seconds * 1000.0)));
    return true;
}

/// Decimal digits only, as a "$Timeout" line takes them: an unsigned 32-bit count (also
/// the count of --repeat).
bool ParseMilliseconds(const QString& strValue, unsigned int& nMs)
{
    // Only 0-9 pass, whatever else toULongLong would take, such as a sign. Empty input is refused,
    // and "0" is allowed.
    const bool bDigits = !strValue.isEmpty()
        && std::all_of(strValue.begin(), strValue.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
    bool bOk = false;
    const unsigned long long n = strValue.toULongLong(&bOk);
    // A number too large for 64 bits fails bOk. "4294967296" passes toULongLong but exceeds the
    // unsigned 32-bit range.
    if (!bDigits || !bOk || n > std::numeric_limits<unsigned int>::max())
        return false;
    nMs = static_cast<unsigned int>(n);
    return true;
}

/// Whole MiB, 1..kMaxReceiveLimitMiB, as bytes.
bool ParseReceiveLimit(const QString& strValue, int& nBytes)
{
    bool bOk = false;
    const int nMiB = strValue.toInt(&bOk);
    if (!bOk || nMiB < 1 || nMiB > kMaxReceiveLimitMiB)
        return false;
    // At most 2047 * 1048576 = 2146435072, just below INT_MAX (2147483647). A limit that was given
    // is never 0.
    nBytes = nMiB * 1024 * 1024;
    return true;
}

/// The path the system takes for strPath: a name's own bytes on Unix (FileNameBytes).
std::filesystem::path FsPath(const QString& strPath)
{
#ifdef Q_OS_WIN
    return QFileInfo(strPath).filesystemFilePath();
#else
    // On POSIX a std::filesystem::path made from a std::string keeps its bytes unconverted.
    return std::filesystem::path(FileNameBytes(strPath).toStdString());
#endif
}

/// Walks the arguments; returns false with strError set on the first bad one.
class COptionReader {
public:
    // Holds references to args and opts, so it must not outlive either.
    COptionReader(const QStringList& args, CliOptions& opts) : m_args(args), m_opts(opts) {}

    bool Read(QString& strError)
    {
        bool bOptionsEnded = false;
        // m_i is a member so that TakeValue can step past a value it takes. With "--log a.log
        // s.txt", TakeValue moves m_i from 0 to 1, and the loop's ++ brings it to "s.txt".
        for (m_i = 0; m_i < m_args.size(); ++m_i) {
            const QString& strArg = m_args[m_i];
            // Options and scripts may be mixed in any order. A lone "-" and everything after "--"
            // count as scripts, even when they begin with '-'.
            if (bOptionsEnded || !strArg.startsWith(u'-') || strArg == QLatin1String("-")) {
                m_positional.append(strArg);
            } else if (strArg == QLatin1String("--")) {
                bOptionsEnded = true;
            } else if (!ReadOption(strArg, strError)) {
                return false;
            }
        }
        // Combinations are judged only after every argument, so the order of options never
        // matters.
        return CheckCombination(strError);
    }

private:
    bool ReadOption(const QString& strArg, QString& strError)
    {
        QString strName;
        std::optional<QString> value;
        SplitInlineValue(strArg, strName, value);
        // The duplicate check comes before the name is known. "--log=a --log b" is refused as a
        // second --log, whichever form each use takes.
        if (!TakeFirstUse(strName, strError))
            return false;
        // Flags go through SetFlag, which refuses an inline value such as "--check=1".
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
            // m_bPort records that --port was given. CheckCombination uses it for the conflict
            // with --device and for the run options, not the port number.
            m_bPort = true;
            if (!TakeValue(strName, value, strError))
                return false;
            if (ParsePort(*value, m_opts.nPort))
                return true;
            strError = CCliText::tr("--port には 1～%1 の数を指定して下さい（'%2' は使えません）").arg(QString::number(kMaxPort), *value);
            return false;
        }
        if (strName == QLatin1String("--device")) {
            if (!TakeValue(strName, value, strError))
                return false;
            m_opts.strDevice = *value;
            // "--device=" or an empty next argument leaves an empty name, which is refused.
            if (!m_opts.strDevice.isEmpty())
                return true;
            strError = CCliText::tr("--device にはデバイス名を指定して下さい");
            return false;
        }
        if (strName == QLatin1String("--timeout")) {
            if (!TakeValue(strName, value, strError))
                return false;
            if (ParseTimeout(*value, m_opts.nTimeoutMs))
                return true;
            strError = CCliText::tr("--timeout には %1 以下の正の秒数を指定して下さい（'%2' は使えません）")
                           .arg(QString::number(kMaxTimeoutSeconds), *value);
            return false;
        }
        if (strName == QLatin1String("--receive-timeout")) {
            // 0 is a valid receive timeout, so the value cannot show whether the option was given.
            // This flag does.
            m_bReceiveTimeout = true;
            if (!TakeValue(strName, value, strError))
                return false;
            if (ParseMilliseconds(*value, m_opts.nReceiveTimeoutMs))
                return true;
            strError = CCliText::tr("--receive-timeout には 0～4294967295 のミリ秒を指定して下さい（'%1' は使えません）").arg(*value);
            return false;
        }
        if (strName == QLatin1String("--receive-limit")) {
            if (!TakeValue(strName, value, strError))
                return false;
            // A stored limit is always at least 1 MiB, so CheckCombination's nReceiveLimit > 0
            // means the option was given.
            if (ParseReceiveLimit(*value, m_opts.nReceiveLimit))
                return true;
            strError = CCliText::tr("--receive-limit には 1～%1 の MiB 数を指定して下さい（'%2' は使えません）")
                           .arg(QString::number(kMaxReceiveLimitMiB), *value);
            return false;
        }
        if (strName == QLatin1String("--log"))
            return TakeText(strName, value, CCliText::tr("%1 にはファイル名を指定して下さい"), m_opts.strLogFile, strError);
        if (strName == QLatin1String("--log-dir"))
            return TakeText(strName, value, CCliText::tr("%1 にはフォルダを指定して下さい"), m_opts.strLogDir, strError);
        if (strName == QLatin1String("--report")) {
            if (!TakeText(strName, value, CCliText::tr("%1 にはファイル名を指定して下さい"), m_opts.strReport, strError))
                return false;
            if (IsReportPath(m_opts.strReport))
                return true;
            strError = CCliText::tr("--report には .xml（JUnit）か .json で終わるファイル名を指定して下さい（'%1' は使えません）")
                           .arg(m_opts.strReport);
            return false;
        }
        if (strName == QLatin1String("--fail-fast"))
            return SetFlag(m_opts.bFailFast, value, strName, strError);
        // --capture, --repeat and --wait-device are listed in m_labOptions for CheckCombination.
        if (IsLabOption(strName))
            return ReadLabOption(strName, value, strError);
        strError = CCliText::tr("オプション '%1' はありません").arg(strName);
        return false;
    }

    /// The options of recording and repeating runs, and of finding devices.
    static bool IsLabOption(const QString& strName)
    {
        return strName == QLatin1String("--capture") || strName == QLatin1String("--repeat")
            || strName == QLatin1String("--wait-device");
    }

    bool ReadLabOption(const QString& strName, std::optional<QString>& value, QString& strError)
    {
        // Recorded in order, so the error for --check or --list-ports can name the first of these
        // options given.
        m_labOptions.append(strName);
        // TakeText takes the value itself, so --capture is handled before the shared TakeValue
        // below.
        if (strName == QLatin1String("--capture"))
            return TakeText(strName, value, CCliText::tr("%1 にはファイル名を指定して下さい"), m_opts.strCapture, strError);
        if (!TakeValue(strName, value, strError))
            return false;
        if (strName == QLatin1String("--wait-device")) {
            if (ParseTimeout(*value, m_opts.nWaitDeviceMs))
                return true;
            strError = CCliText::tr("--wait-device には %1 以下の正の秒数を指定して下さい（'%2' は使えません）")
                           .arg(QString::number(kMaxTimeoutSeconds), *value);
            return false;
        }
        unsigned int nRepeat = 0;
        // The digit parser is reused and its result then capped at INT_MAX, as nRepeat is an int.
        // "3000000000" fits 32 unsigned bits but is refused. 0 is accepted.
        if (ParseMilliseconds(*value, nRepeat) && nRepeat <= static_cast<unsigned int>(std::numeric_limits<int>::max())) {
            m_opts.nRepeat = static_cast<int>(nRepeat);
            return true;
        }
        strError = CCliText::tr("--repeat には 0 以上の回数を指定して下さい（0 はキャンセルまで。'%1' は使えません）").arg(*value);
        return false;
    }

    /// Each option counts once: a second --log or --device would otherwise win silently.
    bool TakeFirstUse(const QString& strName, QString& strError)
    {
        // -h and --help share one key, so "-h --help" is refused as a repeat.
        const QString strKey = strName == QLatin1String("-h") ? QStringLiteral("--help") : strName;
        if (!m_used.contains(strKey)) {
            m_used.insert(strKey);
            return true;
        }
        strError = CCliText::tr("%1 が 2 回以上指定されています").arg(strKey);
        return false;
    }

    static bool SetFlag(bool& bFlag, const std::optional<QString>& value, const QString& strName, QString& strError)
    {
        // A flag given a value with '=' is an error, not ignored.
        if (value) {
            strError = CCliText::tr("%1 は値を取りません").arg(strName);
            return false;
        }
        bFlag = true;
        return true;
    }

    /// A value that must not be empty, such as a file name (strWants says what it must be,
    /// with %1 for the option).
    bool TakeText(const QString& strName, std::optional<QString>& value, const QString& strWants, QString& strTarget,
                  QString& strError)
    {
        if (!TakeValue(strName, value, strError))
            return false;
        // An inline empty value ("--log=") gets the strWants message, not the one for a missing
        // value.
        strTarget = *value;
        if (!strTarget.isEmpty())
            return true;
        strError = strWants.arg(strName);
        return false;
    }

    /// The option's value: the part after '=' or the next argument.
    bool TakeValue(const QString& strName, std::optional<QString>& value, QString& strError)
    {
        if (value)
            return true;
        // An option that needs a value but is the last argument fails here.
        if (m_i + 1 >= m_args.size()) {
            strError = CCliText::tr("%1 には値が必要です").arg(strName);
            return false;
        }
        // The next argument is taken as it stands, even if it begins with '-'. "--log --check"
        // names a log file "--check", and "--check" is not read as an option.
        value = m_args[++m_i];
        return true;
    }

    bool CheckCombination(QString& strError)
    {
        // --help, then --version, wins over every other option and skips the combination checks
        // below. An error already met in ReadOption still stops parsing first.
        if (m_bHelp) {
            m_opts.eMode = ECliMode::Help;
            return true;
        }
        if (m_bVersion) {
            m_opts.eMode = ECliMode::Version;
            return true;
        }
        // Options that matter only when a port opens. --fail-fast is not here because --check also
        // takes it. The options of m_labOptions are checked apart.
        const bool bRunOptions = m_bPort || !m_opts.strDevice.isEmpty() || m_opts.nTimeoutMs > 0
            || !m_opts.strLogFile.isEmpty() || m_bReceiveTimeout || m_opts.nReceiveLimit > 0 || m_opts.bNoDtr || m_opts.bNoRts
            || !m_opts.strLogDir.isEmpty() || !m_opts.strReport.isEmpty();
        if (m_bPort && !m_opts.strDevice.isEmpty()) {
            strError = CCliText::tr("--port と --device は同時に指定できません");
            return false;
        }
        if ((m_bCheck || m_bListPorts) && !m_labOptions.isEmpty()) {
            strError = CCliText::tr("%1 はスクリプトの実行にだけ使えます").arg(m_labOptions.first());
            return false;
        }
        // The mode is set before the check, but a refused combination still returns false.
        if (m_bListPorts) {
            m_opts.eMode = ECliMode::ListPorts;
            if (m_bCheck || bRunOptions || m_opts.bFailFast || !m_positional.isEmpty()) {
                strError = CCliText::tr("--list-ports にはスクリプトも他のオプションも指定できません");
                return false;
            }
            return true;
        }
        // --strict alone, or with a run, is refused.
        if (m_opts.bStrict && !m_bCheck) {
            strError = CCliText::tr("--strict は --check と共にだけ使えます");
            return false;
        }
        if (m_bCheck && bRunOptions) {
            strError = CCliText::tr("--check はポートを開きません。--port, --device, --no-dtr, --no-rts, --timeout, "
                                    "--receive-timeout, --receive-limit, --log, --log-dir, --report は使えません");
            return false;
        }
        // Both a run and --check need at least one script.
        if (m_positional.isEmpty()) {
            strError = CCliText::tr("スクリプトファイルが指定されていません");
            return false;
        }
        if (!m_opts.strLogFile.isEmpty() && m_positional.size() > 1) {
            strError = CCliText::tr("--log はスクリプト 1 つだけに使えます。複数のときは --log-dir を使って下さい");
            return false;
        }
        // Any --repeat count other than 1 would write several runs into one --log file, so it is
        // refused.
        if (!m_opts.strLogFile.isEmpty() && m_opts.nRepeat != 1) {
            strError = CCliText::tr("--log は 1 回の実行にだけ使えます。--repeat では --log-dir を使って下さい");
            return false;
        }
        if (!m_opts.strLogFile.isEmpty() && !m_opts.strLogDir.isEmpty()) {
            strError = CCliText::tr("--log と --log-dir は同時に指定できません");
            return false;
        }
        // Scripts keep the order given; RunChecks and the runs take them in turn.
        m_opts.eMode = m_bCheck ? ECliMode::Check : ECliMode::Run;
        m_opts.scripts = m_positional;
        return true;
    }

    const QStringList& m_args;
    CliOptions& m_opts;
    // Index of the argument being read; TakeValue advances it past a value it takes.
    qsizetype m_i = 0;
    QStringList m_positional;
    QSet<QString> m_used;  ///< the options met so far
    QStringList m_labOptions;  ///< the options of IsLabOption met so far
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
    if (!opts.strCapture.isEmpty())
        outputs.append({QStringLiteral("--capture"), opts.strCapture});
    // The log names are compared as strings. "a/x.txt" and "b/x.txt" both map to DIR/x.log and are
    // refused.
    if (!opts.strLogDir.isEmpty()) {
        QSet<QString> logs;
        for (const QString& strScript : opts.scripts) {
            const QString strLog = LogPathInDir(opts.strLogDir, strScript);
            if (logs.contains(strLog)) {
                strError = CCliText::tr("--log-dir: 2 つのスクリプトが同じ '%1' に書くことになります").arg(strLog);
                return false;
            }
            logs.insert(strLog);
            outputs.append({QStringLiteral("--log-dir"), strLog});
        }
    }
    // Each output is tested against every script. A file that does not exist yet cannot be
    // equivalent to one, so IsSameFile gives false for it.
    for (const auto& [strOption, strOutput] : outputs) {
        for (const QString& strScript : opts.scripts) {
            if (!IsSameFile(strOutput, strScript))
                continue;
            strError = CCliText::tr("%1 '%2' はスクリプト '%3' と同じファイルです。書くとスクリプトを上書きしてしまいます")
                           .arg(strOption, strOutput, strScript);
            return false;
        }
    }
    // The report may not exist yet, so it is compared with the other outputs by absolute path
    // strings rather than by file identity. "--log r.xml --report r.xml" is refused.
    const QString strReport = opts.strReport.isEmpty() ? QString() : QFileInfo(opts.strReport).absoluteFilePath();
    for (const auto& [strOption, strOutput] : outputs) {
        // The report's own entry is skipped. With no report strReport is empty, which no output's
        // absolute path equals.
        if (strOption != QLatin1String("--report") && QFileInfo(strOutput).absoluteFilePath() == strReport) {
            strError = CCliText::tr("--report '%1' はこの呼び出しのログファイルでもあります").arg(opts.strReport);
            return false;
        }
    }
    return true;
}

} // namespace

QString LogPathInDir(const QString& strDir, const QString& strScript)
{
    const QFileInfo script(strScript);
    // Only the last suffix is dropped: "run.test.txt" gives "run.test.log", and "Makefile" gives
    // "Makefile.log".
    const QString strName = script.suffix().isEmpty() ? script.fileName() : script.completeBaseName();
    return QDir(strDir).filePath(strName + QStringLiteral(".log"));
}

bool IsSameFile(const QString& strPath1, const QString& strPath2)
{
    // The error_code overload keeps a missing file or another failure from throwing. Any such
    // error counts as "not the same file".
    std::error_code error;
    return std::filesystem::equivalent(FsPath(strPath1), FsPath(strPath2), error)
           && !error;
}

std::optional<CliOptions> ParseCliOptions(const QStringList& args, QString& strError)
{
    CliOptions opts;
    COptionReader reader(args, opts);
    // CheckOutputs runs only when reading succeeded, so it sees a finished combination. Either
    // failure leaves its message in strError and gives nullopt.
    if (!reader.Read(strError) || !CheckOutputs(opts, strError))
        return std::nullopt;
    return opts;
}

QString CliUsageText()
{
    return CCliText::tr(
        "使い方:\n"
        "  pakrun-cli [--port N | --device DEV] [--no-dtr] [--no-rts] [--timeout SECONDS]\n"
        "             [--receive-timeout MS] [--receive-limit MIB]\n"
        "             [--log FILE | --log-dir DIR] [--report FILE]\n"
        "             [--capture FILE] [--repeat N] [--wait-device SECONDS]\n"
        "             [--fail-fast] SCRIPT...\n"
        "  pakrun-cli --check [--strict] [--fail-fast] SCRIPT...\n"
        "  pakrun-cli --list-ports\n"
        "  pakrun-cli --help\n"
        "  pakrun-cli --version\n"
        "\n"
        "Pakrun のスクリプトを、ウィンドウを開かずにシリアル回線に対して実行します。\n"
        "スクリプトは 1 つずつ順に、それぞれ 1 回の実行として行い、各実行の結果ログを\n"
        "書かれるそばから標準出力に (UTF-8 で) 表示します。\n"
        "\n"
        "  --check             ポートを開かずに、各スクリプトを実行と同じように検査する\n"
        "                      (ヘッダ、パケット、>END までの本体の各行)。設定と\n"
        "                      コンパイルしたパケットを表示する\n"
        "  --strict            --check と共に: スクリプト言語の拡張を拒否する\n"
        "                      ($Timeout, SUM, CRC8, CRC16, CCITT, CRC32)\n"
        "  --port N            シリアルポート番号 1～16。ポートの割り当てを通して開く\n"
        "                      (既定 1)\n"
        "  --device DEV        代わりに開くデバイス: パス (/dev/ttyUSB0)、COMn、または\n"
        "                      URL (下の「デバイス」を参照)\n"
        "  --no-dtr            ポートを開くとき DTR を上げない (DTR が上がるとリセット\n"
        "                      するボード向け)。指定しなければ上げる\n"
        "  --no-rts            ポートを開くとき RTS を上げない。指定しなければ上げる\n"
        "  --timeout SECONDS   この時間が過ぎたら、キャンセルボタンと同じように各実行を\n"
        "                      キャンセルする。実行の開始から数え、読み込みとポートを\n"
        "                      開く時間も含む\n"
        "  --receive-timeout MS\n"
        "                      スクリプトが $Timeout 行で自分の値を決めるまでの、\n"
        "                      >RECEIVE n と >RECEIVE[n] のタイムアウト (既定 0: なし)\n"
        "  --receive-limit MIB 1 回の受信 (と >WAIT) が持つバイトの上限 (既定 256 MiB)。\n"
        "                      これに達すると、ここまでのログを残して実行を止める\n"
        "  --log FILE          ログを FILE にも CP932 で保存する (GUI の保存と同じ)\n"
        "                      (スクリプト 1 つのみ)\n"
        "  --log-dir DIR       各スクリプトのログを DIR/NAME.log に CP932 で保存する\n"
        "  --report FILE       呼び出しの終わりに、実行した全スクリプトの報告を書く:\n"
        "                      FILE.xml なら JUnit XML、FILE.json なら各ステップ付きの JSON\n"
        "  --capture FILE      送受信したバイトをすべて、時刻と向きを付けて pcapng\n"
        "                      (Wireshark、tshark で開ける) で FILE に書く\n"
        "  --repeat N          スクリプトを N 回繰り返す (0: キャンセルまで)。各回は報告の\n"
        "                      テストケース 1 つ、--log-dir の DIR/NAME-0001.log のような\n"
        "                      番号付きのログ 1 つになる。終わりに集計を標準エラーに表示する\n"
        "  --wait-device SECONDS\n"
        "                      ポートを開く前に、デバイスのパスまたは usb: の ID が現れるのを\n"
        "                      最長 SECONDS 秒待つ (リセットで USB を付け直すボード向け)\n"
        "  --fail-fast         完了しなかった最初のスクリプトで止める\n"
        "  --list-ports        見つかったシリアルポートを表示する (パス、説明、usb: の ID、\n"
        "                      製造元)\n"
        "  --version           プログラムのバージョンを表示する\n"
        "\n"
        "デバイス (--device と、デスクトッププログラムのポートの割り当て):\n"
        "  /dev/ttyUSB0, COM3         シリアルデバイス\n"
        "  loop://                    送ったバイトをすべて返すループバック\n"
        "  rfc2217://HOST:PORT        ser2net (telnet(rfc2217) accepter) などの RFC 2217\n"
        "                             サーバの先にあるシリアル回線。設定、DTR、RTS は\n"
        "                             リモートの回線に設定する\n"
        "  socket://HOST:PORT         デバイスサーバへの生の TCP。設定は検査するが\n"
        "                             送らない\n"
        "  replay://FILE              保存したログの再生: 各送信はログの次の送信と\n"
        "                             同じでなければならず、その後にログが受信した\n"
        "                             バイトが届く。違う送信は実行を失敗させる\n"
        "  usb:VID:PID[:SERIAL]       USB の ID (16 進) とシリアル番号で探すシリアル\n"
        "                             デバイス (--list-ports の表示のとおり)。開くときに\n"
        "                             パスを探し、ない、または複数あるときは失敗する\n"
        "  pty://[LINK]               新しい疑似端末を開き、スクリプトがデバイスを演じる。\n"
        "                             相手側のパスを標準エラーに \"pty: /dev/pts/7\" と\n"
        "                             表示し、LINK があればその名前のシンボリックリンクを\n"
        "                             実行の間だけ作る (既にあるファイルは置き換えない)\n"
        "  listen://[HOST]:PORT       TCP の接続を 1 つ待ち受け (HOST の既定は 127.0.0.1)、\n"
        "                             socket:// と同じように実行する。待つ間は\n"
        "                             \"listen: 127.0.0.1:PORT\" と表示し、--timeout と\n"
        "                             キャンセルで止まる。--repeat で次々の相手に応える\n"
        "  ネットワークデバイスが拒否した、見つからない、または 5 秒以内に応答しない\n"
        "  ときは、ポートを開けずに失敗する。実行中に接続が切れたときは、回線が切れた\n"
        "  ときと同じく実行が失敗する。\n"
        "\n"
        "Ctrl+C、SIGTERM、SIGHUP はキャンセルボタンと同じように実行をキャンセルし、\n"
        "呼び出しを終える。キャンセルした実行のログは表示・保存され、報告も書かれる。\n"
        "\n"
        "終了ステータス (完了しなかった最初のスクリプトのもの): 0 すべて完了 (>END\n"
        "または行の終わり) またはすべての検査に合格; 1 スクリプトエラー (標準エラーに\n"
        "FILE:LINE: MESSAGE); 2 スクリプトファイル、ポート、ログファイル、報告または\n"
        "標準出力の失敗、受信の上限またはメモリ不足 (ログは表示・保存); 3 キャンセル\n"
        "(Ctrl+C、SIGTERM、SIGHUP または --timeout);\n"
        "4 受信タイムアウト (標準エラーに FILE:LINE: MESSAGE、ログは表示・保存);\n"
        "64 コマンドラインの誤り。\n");
}

} // namespace pakrun::cli
