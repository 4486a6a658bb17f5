// Drives the real pakrun-cli binary: --check on good and broken scripts, runs on loop:// and
// on a pseudo-terminal device, cancels by --timeout and SIGINT, port failures, --log.

#include "ExpectedLog.h"
#include "PtyDevice.h"
#include "Ser2net.h"
#include "SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace {

// This is the upper bound for waiting on any one process. A run that hangs is killed after it,
// instead of stalling the whole suite.
constexpr int kProcessBoundMs = 30000;

// nExit stays -1 when the process did not end normally: it crashed, or was killed after
// kProcessBoundMs.
struct CliResult {
    int nExit = -1;
    QByteArray out;
    QByteArray err;
};

QString CliPath()
{
    // The program's path comes from PAKRUN_CLI_PATH, given at compile time, as PAKRUN_CLI_DATA
    // gives the fixture folder below.
    return QStringLiteral(PAKRUN_CLI_PATH);
}

QString DataPath(const QString& strName)
{
    return QStringLiteral(PAKRUN_CLI_DATA "/") + strName;
}

/// The environment of pakrun-cli in the language strLanguage names (PAKRUN_LANG), by default
/// without any: Japanese.
QProcessEnvironment CliEnvironment(const QString& strLanguage = QString())
{
    // PAKRUN_LANG is removed from the inherited environment, so a developer's own setting cannot
    // change the language the tests expect.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PAKRUN_LANG"));
    if (!strLanguage.isEmpty())
        env.insert(QStringLiteral("PAKRUN_LANG"), strLanguage);
    return env;
}

/// Runs pakrun-cli in the language strLanguage names (PAKRUN_LANG), by default without any.
CliResult RunCli(const QStringList& args, const QString& strLanguage = QString())
{
    QProcess process;
    process.setProcessEnvironment(CliEnvironment(strLanguage));
    process.start(CliPath(), args);
    // stdin is closed at once, so a program that read from it would see end of file instead of
    // waiting for input.
    process.closeWriteChannel();
    CliResult result;
    // A process still running after kProcessBoundMs is killed and reaped. Its output up to that
    // point is still returned for the comparisons.
    if (!process.waitForFinished(kProcessBoundMs)) {
        process.kill();
        process.waitForFinished();
    }
    // exitCode means something only after a normal exit, so a crash or a kill is reported as -1.
    result.nExit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QByteArray ReadFile(const QString& strPath)
{
    QFile file(strPath);
    // A file that cannot be opened reads as empty bytes, so the comparisons that follow fail
    // instead of the helper.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& strPath, const QByteArray& bytes)
{
    QFile file(strPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray ToCp932(const QString& str)
{
    // The saved log is in CP932. The expected file bytes are therefore made by encoding the UTF-8
    // log that was printed on stdout.
    QStringEncoder encoder("CP932");
    return encoder.encode(str);
}

/// Log text from stdout with the time stamps masked (ExpectedLog.h).
QString MaskTimeStamps(const QByteArray& out)
{
    // The time stamps become the ####-##-## ##:##:## pattern that LogHeader and the >END lines
    // use, so logs of different runs compare equal.
    return QString::fromStdString(pakrun::test::MaskTimeStamps(out.toStdString()));
}

/// Lines joined with CR LF, as the log writes them.
QString LogLines(const QStringList& lines)
{
    // The last line gets its CR LF too: {"a", "b"} gives "a\r\nb\r\n".
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString LogHeader(const QString& strTitle, const QString& strSettings)
{
    // The header is the title line, a blank line, the $Setting line between two rows of 78 stars,
    // a blank line, and >START with its masked time.
    const QString strStars(78, u'*');
    return LogLines({QStringLiteral("Pakrun - 実行結果 [ %1 ]").arg(strTitle), QString(), strStars,
                     QStringLiteral(" $Setting \"%1\"").arg(strSettings), strStars, QString(),
                     QStringLiteral(">START  at ####-##-## ##:##:##")});
}

QString Dash()
{
    return QString(78, u'-');
}

QString TabDash()
{
    // The lines of received data are indented by one tab, and so are the dashes that frame them.
    return u'\t' + Dash();
}

/// The script file the tests write for a run, in a temporary folder.
class CScriptDir {
public:
    // Each CScriptDir has its own temporary folder, removed with the object. Write puts the bytes
    // there and returns the full path.
    QString Write(const QString& strName, const QByteArray& bytes)
    {
        const QString strPath = m_dir.filePath(strName);
        WriteFile(strPath, bytes);
        return strPath;
    }
    QString Path(const QString& strName) const { return m_dir.filePath(strName); }

private:
    QTemporaryDir m_dir;
};

/// Reads the process's stdout until it holds strLine; false if the process ended first.
bool WaitForOutput(QProcess& process, QByteArray& out, const QByteArray& strLine)
{
    // Polls in 100 ms steps until strLine has come, the process has stopped, or kProcessBoundMs
    // has passed. out gathers everything read, so a caller can keep appending to it afterwards.
    QDeadlineTimer deadline(kProcessBoundMs);
    while (!out.contains(strLine) && !deadline.hasExpired() && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
    }
    return out.contains(strLine);
}

} // namespace

// Each slot runs the built pakrun-cli as a child process and checks its exit code, stdout, stderr
// and the files it leaves.
class TestCli : public QObject {
    Q_OBJECT

private slots:
    void logTitleAsTheDesktopProgramWritesIt();
    void checkPrintsSettingsAndPackets();
    void checkAcceptsExamples_data();
    void checkAcceptsExamples();
    void checkNamesBytesOfAnyValue_data();
    void checkNamesBytesOfAnyValue();
    void checkReportsFirstError_data();
    void checkReportsFirstError();
    void checkStrictRefusesExtensions_data();
    void checkStrictRefusesExtensions();
    void unreadableScript_data();
    void unreadableScript();
    void scriptSizeBounded_data();
    void scriptSizeBounded();
    void usageErrors_data();
    void usageErrors();
    void usageInBothLanguages_data();
    void usageInBothLanguages();
    void helpVersionAndPortList();
    void runOnLoopback();
    void runExampleOnLoopback();
    void runReproducesDeviceLog();
    void bodyErrorStopsRunWithoutLog();
    void cancelDuringReceive_data();
    void cancelDuringReceive();
    void portFailureInBothLanguages_data();
    void portFailureInBothLanguages();
    void hangUpDuringRun_data();
    void hangUpDuringRun();
    void logReplacedWholeAtEveryEnd_data();
    void logReplacedWholeAtEveryEnd();
    void receiveTimeout_data();
    void receiveTimeout();
    void timeoutBoxFollowsTheLogBeforeIt();
    void reportsOfACall();
    void failFastStopsAfterTheFirstFailure();
    void interruptEndsTheCallWithItsReport();
    void checkOfSeveralScripts();
    void reportThatCannotBeMadeStopsBeforeAnyRun();
    void unwritableLogFile();
    void logToPipeWritesThrough();
    void timeOutCountsFromTheStart_data();
    void timeOutCountsFromTheStart();
    void outputOnFullDiskKeepsOldFile_data();
    void outputOnFullDiskKeepsOldFile();
    void brokenStdoutStopsPrintingOnly_data();
    void brokenStdoutStopsPrintingOnly();
    void deviceControlBytesStayOffTheTerminal();
    void checkShowsControlCharacters();
    void logNamingTheScriptRefused_data();
    void logNamingTheScriptRefused();
    void logDirReplacesALinkInIt();
    void scriptNamedInCp932();
    void floodStopsTheRunWithItsLogKept_data();
    void floodStopsTheRunWithItsLogKept();
};

void TestCli::checkPrintsSettingsAndPackets()
{
    // The fixture has Japanese comments, half-width katakana in a packet and an unparsable
    // line after >END, which no run ever reaches.
    const CliResult result = RunCli({QStringLiteral("--check"), DataPath(QStringLiteral("check_ok.txt"))});
    // stdout must match the .expected file byte for byte, read as UTF-8, with nothing on stderr.
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.nExit, 0);
    QCOMPARE(QString::fromUtf8(result.out), QString::fromUtf8(ReadFile(DataPath(QStringLiteral("check_ok.expected")))));
}

void TestCli::checkAcceptsExamples_data()
{
    QTest::addColumn<QString>("path");
    // Every *.txt in the examples folder becomes one row, named after the file.
    const QDir examples(QStringLiteral(PAKRUN_EXAMPLES_DIR));
    const QStringList names = examples.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (const QString& strName : names)
        QTest::newRow(qPrintable(strName)) << examples.filePath(strName);
    // When the folder holds no example, the check_ok fixture is used, so the test still runs on
    // one script.
    if (names.isEmpty())
        QTest::newRow("fixture") << DataPath(QStringLiteral("check_ok.txt"));
}

void TestCli::checkAcceptsExamples()
{
    QFETCH(QString, path);
    const CliResult result = RunCli({QStringLiteral("--check"), path});
    QCOMPARE(QString::fromUtf8(result.err), QString());
    QCOMPARE(result.nExit, 0);
    // --check prints the $Setting line first. For the Modbus example, the hex column is 49
    // characters wide before the colon: 26 for nine bytes plus 23 spaces.
    QVERIFY(result.out.startsWith("$Setting \""));
    // A received packet shows its bytes of any value as "??".
    if (path.endsWith(QLatin1String("modbus_read.txt")))
        QVERIFY2(result.out.contains("$[1] 9 byte(s)\n0000 ; 01 03 04 ?? ?? ?? ?? ?? ??" + QByteArray(23, ' ') + ": "),
                 result.out.constData());
}

void TestCli::checkNamesBytesOfAnyValue_data()
{
    QTest::addColumn<QByteArray>("packet");  // the fields of $[0]
    QTest::addColumn<QString>("english");    // what --check prints for it after the $Setting line
    QTest::addColumn<QString>("japanese");   // the lines under the dump in Japanese, when given

    QTest::newRow("Modbus reply of unknown values")
        << QByteArray("01H,03H,04H,??,??,??,??,CRC16(0:6)")
        << QStringLiteral("$[0] 9 byte(s)\n"
                          "0000 ; 01 03 04 ?? ?? ?? ?? ?? ??                       : .........\n"
                          "  byte(s) 3-6: ?? (any value)\n"
                          "  byte(s) 7-8: CRC16(0:6), checked over the received bytes\n")
        << QStringLiteral("  バイト 3-6: ??（任意の値）\n"
                          "  バイト 7-8: CRC16(0:6)（受信したバイトで照合）\n");
    // SUM(1:2) covers known bytes only and is computed (41 + 42); SUM(2:3) covers the
    // checked BCC and is checked in turn.
    QTest::newRow("checksum over a checked checksum")
        << QByteArray("??,\"AB\",BCC(0:2),SUM(1:2),SUM(2:3)")
        << QStringLiteral("$[0] 6 byte(s)\n"
                          "0000 ; ?? 41 42 ?? 83 ??                                : .AB...\n"
                          "  byte(s) 0: ?? (any value)\n"
                          "  byte(s) 3: BCC(0:2), checked over the received bytes\n"
                          "  byte(s) 5: SUM(2:3), checked over the received bytes\n")
        << QString();
    // Any-bytes that are not next to each other are listed as "0-1, 9". CRC32 takes four bytes,
    // positions 2-5.
    QTest::newRow("any bytes apart, CRC32 between")
        << QByteArray("??,??,CRC32(0:1),\"xyz\",??")
        << QStringLiteral("$[0] 10 byte(s)\n"
                          "0000 ; ?? ?? ?? ?? ?? ?? 78 79 7A ??                    : ......xyz.\n"
                          "  byte(s) 0-1, 9: ?? (any value)\n"
                          "  byte(s) 2-5: CRC32(0:1), checked over the received bytes\n")
        << QString();
    // Twenty bytes need a second dump line at offset 0010 (hex for 16). The lines under the dump
    // give positions counted over the whole packet.
    QTest::newRow("second dump line")
        << QByteArray("10H,11H,12H,13H,14H,15H,16H,17H,18H,19H,1AH,1BH,1CH,1DH,1EH,1FH,??,CCITT(0:16),??")
        << QStringLiteral("$[0] 20 byte(s)\n"
                          "0000 ; 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F  : ................\n"
                          "0010 ; ?? ?? ?? ??                                      : ....\n"
                          "  byte(s) 16, 19: ?? (any value)\n"
                          "  byte(s) 17-18: CCITT(0:16), checked over the received bytes\n")
        << QString();
    QTest::newRow("quoted ?? is text")
        << QByteArray("01H,\"??\",CRC16(0:2)")
        << QStringLiteral("$[0] 5 byte(s)\n"
                          "0000 ; 01 3F 3F 71 E0                                   : .??q\uFFFD\n")
        << QString();
}

void TestCli::checkNamesBytesOfAnyValue()
{
    QFETCH(QByteArray, packet);
    QFETCH(QString, english);
    QFETCH(QString, japanese);
    CScriptDir dir;
    // The script is the bare minimum: the signature, one packet, >START and >END. The output is
    // therefore just the $Setting line and the packet's lines.
    const QString strPath = dir.Write(QStringLiteral("any.txt"), "#Pakrun\r\n$[0] " + packet + "\r\n>START\r\n>END\r\n");
    const CliResult result = RunCli({QStringLiteral("--check"), strPath}, QStringLiteral("en"));
    QCOMPARE(QString::fromUtf8(result.err), QString());
    QCOMPARE(result.nExit, 0);
    // With no $Setting in the script, the default 9600,n,8,1 is printed.
    QCOMPARE(QString::fromUtf8(result.out), QStringLiteral("$Setting \"9600,n,8,1\"\n") + english);
    if (japanese.isEmpty())
        return;
    // In Japanese only the lines under the dump differ, so only the end of the output is compared.
    const CliResult inJapanese = RunCli({QStringLiteral("--check"), strPath});
    QVERIFY2(QString::fromUtf8(inJapanese.out).endsWith(japanese), inJapanese.out.constData());
}

void TestCli::checkReportsFirstError_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("where");  // ":LINE" or empty
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("english");  // the message with PAKRUN_LANG=en

    // A space after '#' is enough to miss the signature. The error names no line, so where is
    // empty.
    QTest::newRow("no signature") << QByteArray("# Pakrun\r\n>START\r\n") << QString()
                                  << QStringLiteral("★ 入力ファイルが「#Pakrun」で始まっていません！！")
                                  << QStringLiteral("★ The input file does not begin with \"#Pakrun\"!!");
    // An empty file fails the same signature check, with the same message.
    QTest::newRow("empty file") << QByteArray() << QString()
                                << QStringLiteral("★ 入力ファイルが「#Pakrun」で始まっていません！！")
                                << QStringLiteral("★ The input file does not begin with \"#Pakrun\"!!");
    // A script with a packet but no >START is refused for the file as a whole, without a line
    // number.
    QTest::newRow("no start") << QByteArray("#Pakrun\r\n$[0] 1\r\n") << QString()
                              << QStringLiteral("★ 「>START」コマンドが見当たりません！")
                              << QStringLiteral("★ No \">START\" command found!");
    QTest::newRow("bad setting, LF lines") << QByteArray("#Pakrun\n# x\n$Setting 9600\n>START\n") << QStringLiteral(":3")
                                           << QStringLiteral("★ $Setting：指定ミスがあります。")
                                           << QStringLiteral("★ $Setting: the settings are wrong.");
    // Only the second $Setting is wrong. Its message names the parity it refused and lists the
    // letters allowed.
    QTest::newRow("setting no port opens") << QByteArray("#Pakrun\r\n$Setting \"9600,n,8,1\"\r\n$Setting \"9600,x,8,1\"\r\n>START\r\n")
                                           << QStringLiteral(":3")
                                           << QStringLiteral("★ $Setting：指定ミスがあります。パリティ \"x\" は使えません。n, e, o, m, s のいずれかで指定して下さい。")
                                           << QStringLiteral("★ $Setting: the settings are wrong. The parity \"x\" cannot be used. Give one of n, e, o, m, s.");
    // A first packet numbered 1 leaves number 0 unused, and the error is reported at the packet's
    // line, 2.
    QTest::newRow("packet gap keeps one line") << QByteArray("#Pakrun\r\n$[1] 00\r\n>START\r\n") << QStringLiteral(":2")
                                               << QStringLiteral("★ パケット番号に空き、または重複があります！")
                                               << QStringLiteral("★ The packet numbers have a gap or a duplicate!");
    QTest::newRow("bad BCC, CR lines") << QByteArray("#Pakrun\r$[0] 1,2,BCC(1:1)\r>START\r") << QStringLiteral(":2")
                                       << QStringLiteral("★ BCC指定にミスがあります！")
                                       << QStringLiteral("★ The BCC is given wrongly!");
    // A body command before >START is reported at that command's line.
    QTest::newRow("body before start") << QByteArray("#Pakrun\r\n>SEND[0]\r\n>START\r\n") << QStringLiteral(":2")
                                       << QStringLiteral("★ 「>START」コマンドが抜けています！")
                                       << QStringLiteral("★ The \">START\" command is missing!");
    QTest::newRow("send of a missing packet") << QByteArray("#Pakrun\r\n$[0] 1\r\n>START\r\n>SEND[0]\r\n\r\n>SEND[1]\r\n")
                                              << QStringLiteral(":6") << QStringLiteral("★ パケット番号が不適当です！")
                                                                      << QStringLiteral("★ Unsuitable packet number!");
    QTest::newRow("send syntax") << QByteArray("#Pakrun\r\n$[0] 1\r\n>START\r\n>SEND[0\r\n") << QStringLiteral(":4")
                                 << QStringLiteral("★ 書式エラー発生！")
                                 << QStringLiteral("★ Format error!");
    QTest::newRow("receive of a missing packet") << QByteArray("#Pakrun\r\n>START\r\n>RECEIVE 4\r\n>RECEIVE[0]\r\n")
                                                 << QStringLiteral(":4")
                                                 << QStringLiteral("★ 受信待ちコマンドの指定が不適当です！")
                                                 << QStringLiteral("★ The receive command is given unsuitably!");
    // There is no space between >WAIT and its number.
    QTest::newRow("wait syntax") << QByteArray("#Pakrun\r\n>START\r\n>WAIT100\r\n") << QStringLiteral(":3")
                                 << QStringLiteral("★ >WAIT：指定ミスがあります。")
                                 << QStringLiteral("★ >WAIT: given wrongly.");
    QTest::newRow("send of a packet with any-bytes") << QByteArray("#Pakrun\r\n$[0] 1,??\r\n>START\r\n>RECEIVE[0]\r\n>SEND[0]\r\n")
                                                    << QStringLiteral(":5")
                                                    << QStringLiteral("★ 「??」を含むパケットは送信できません！")
                                                    << QStringLiteral("★ A packet holding \"??\" cannot be sent!");
    // The error names the >REPEAT's own line, 3, not the end of the file.
    QTest::newRow("repeat without next") << QByteArray("#Pakrun\r\n>START\r\n>REPEAT 3\r\n>RECEIVE 1\r\n>END\r\n")
                                         << QStringLiteral(":3")
                                         << QStringLiteral("★ >REPEAT に対応する >NEXT がありません！")
                                         << QStringLiteral("★ This >REPEAT has no >NEXT!");
    // An indented comment in the body is accepted. A header line after >START is refused, even as
    // the last line without a line break.
    QTest::newRow("unknown body line, last line without break")
        << QByteArray("#Pakrun\r\n>START\r\n  # ok\r\n$[0] 1") << QStringLiteral(":4")
        << QStringLiteral("★ 認識不能なパラメータです！")
        << QStringLiteral("★ Unrecognised parameter!");
}

void TestCli::logTitleAsTheDesktopProgramWritesIt()
{
    // A file name with a character CP932 lacks: the log header names it with '?' for it,
    // the same bytes the desktop program writes for a window of that title.
    CScriptDir dir;
    const QString strPath = dir.Write(QStringLiteral("caf\u00e9.txt"), "#Pakrun\r\n>START\r\n>END\r\n");
    // The log is written into the script's folder.
    const QString strLog = QFileInfo(strPath).dir().filePath(QStringLiteral("title.log"));
    const CliResult result = RunCli({QStringLiteral("--device"), QStringLiteral("loop://"), QStringLiteral("--log"), strLog, strPath});
    QCOMPARE(result.nExit, 0);
    QVERIFY2(ReadFile(strLog).contains(" [ caf?.txt ]\r\n"), ReadFile(strLog).left(80).constData());
}

void TestCli::checkReportsFirstError()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, where);
    QFETCH(QString, message);
    QFETCH(QString, english);
    CScriptDir dir;
    const QString strPath = dir.Write(QStringLiteral("broken.txt"), script);
    const CliResult result = RunCli({QStringLiteral("--check"), strPath});
    // stderr takes the form "path:line: message"; where is empty for a whole-file error. A script
    // error prints nothing on stdout and exits with 1.
    QCOMPARE(QString::fromUtf8(result.err), strPath + where + QStringLiteral(": ") + message + u'\n');
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.nExit, 1);
    // PAKRUN_LANG is matched without regard to case: "en" and "EN" both give English.
    for (const QString& strLanguage : {QStringLiteral("en"), QStringLiteral("EN")}) {
        const CliResult inEnglish = RunCli({QStringLiteral("--check"), strPath}, strLanguage);
        QCOMPARE(QString::fromUtf8(inEnglish.err), strPath + where + QStringLiteral(": ") + english + u'\n');
        QCOMPARE(inEnglish.nExit, 1);
    }
    // "ja" gives the same bytes as no PAKRUN_LANG at all.
    const CliResult inJapanese = RunCli({QStringLiteral("--check"), strPath}, QStringLiteral("ja"));
    QCOMPARE(inJapanese.err, result.err);
}

void TestCli::checkStrictRefusesExtensions_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("where");  // ":LINE" of the refusal, empty when --strict passes
    QTest::addColumn<QString>("name");

    // $Timeout is an extension both in the header and in the body, where it is written in another
    // case. CRC16 is an extension too, while BCC belongs to the plain language, which --strict
    // passes.
    QTest::newRow("header time-out") << QByteArray("#Pakrun\r\n$Timeout 300\r\n>START\r\n")
                                     << QStringLiteral(":2") << QStringLiteral("$Timeout");
    QTest::newRow("body time-out") << QByteArray("#Pakrun\r\n>START\r\n>RECEIVE\r\n$TIMEOUT 0\r\n")
                                   << QStringLiteral(":4") << QStringLiteral("$Timeout");
    QTest::newRow("CRC16") << QByteArray("#Pakrun\r\n$[0] 1,3,0,0,0,2,CRC16(0:5)\r\n>START\r\n")
                           << QStringLiteral(":2") << QStringLiteral("CRC16");
    QTest::newRow("plain language") << QByteArray("#Pakrun\r\n$[0] 1,2,BCC(0:1)\r\n>START\r\n>SEND[0]\r\n")
                                    << QString() << QString();
}

void TestCli::checkStrictRefusesExtensions()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, where);
    QFETCH(QString, name);
    CScriptDir dir;
    const QString strPath = dir.Write(QStringLiteral("ext.txt"), script);
    const CliResult strict = RunCli({QStringLiteral("--check"), QStringLiteral("--strict"), strPath});
    const CliResult plain = RunCli({QStringLiteral("--check"), strPath});
    // Every script passes without --strict, so any refusal comes from --strict alone.
    QCOMPARE(plain.nExit, 0);
    if (name.isEmpty()) {
        QCOMPARE(strict.nExit, 0);
        // Where --strict has nothing to refuse, it prints exactly what a plain check prints.
        QCOMPARE(strict.out, plain.out);
        return;
    }
    // The refusal names the extension and the line where it appears, and nothing is printed on
    // stdout.
    QCOMPARE(QString::fromUtf8(strict.err), strPath + where + QStringLiteral(": ") + name
                                                + QStringLiteral("：スクリプト言語の拡張です。--strict では使えません。\n"));
    QCOMPARE(strict.out, QByteArray());
    QCOMPARE(strict.nExit, 1);
    const CliResult inEnglish = RunCli({QStringLiteral("--check"), QStringLiteral("--strict"), strPath}, QStringLiteral("en"));
    QCOMPARE(QString::fromUtf8(inEnglish.err), strPath + where + QStringLiteral(": ") + name
                                                   + QStringLiteral(": an extension of the script language, refused by --strict\n"));
}

void TestCli::unreadableScript_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("cause");    // in Japanese, the default
    QTest::addColumn<QString>("english");  // with PAKRUN_LANG=en
    // This is a name in the temporary folder that no test creates.
    const QString strMissing = QDir::temp().filePath(QStringLiteral("pakrun-cli-no-such-script.txt"));
    const QStringList check{QStringLiteral("--check")};
    const QStringList run{QStringLiteral("--device"), QStringLiteral("loop://")};
    QTest::newRow("check, missing") << check << strMissing << QStringLiteral("ファイルまたはフォルダがありません")
                                    << QStringLiteral("No such file or directory");
    // The temporary folder itself serves as the directory case.
    QTest::newRow("check, directory") << check << QDir::tempPath() << QStringLiteral("フォルダです")
                                      << QStringLiteral("it is a folder");
    QTest::newRow("run, missing") << run << strMissing << QStringLiteral("ファイルまたはフォルダがありません")
                                  << QStringLiteral("No such file or directory");
    // A device is refused before it is opened: /dev/zero would be read until memory ran out.
    QTest::newRow("check, device") << check << QStringLiteral("/dev/zero") << QStringLiteral("ファイルでもパイプでもありません")
                                   << QStringLiteral("it is neither a file nor a pipe");
    QTest::newRow("run, device") << run << QStringLiteral("/dev/zero") << QStringLiteral("ファイルでもパイプでもありません")
                                 << QStringLiteral("it is neither a file nor a pipe");
}

void TestCli::unreadableScript()
{
    QFETCH(QStringList, options);
    QFETCH(QString, path);
    QFETCH(QString, cause);
    QFETCH(QString, english);
    const QStringList args = options + QStringList{path};
    const CliResult result = RunCli(args);
    // An unreadable script quotes its path in the message and exits with 2, for --check and for a
    // run alike.
    QCOMPARE(QString::fromUtf8(result.err), QStringLiteral("pakrun-cli: '%1' を読めません: %2\n").arg(path, cause));
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.nExit, 2);
    const CliResult inEnglish = RunCli(args, QStringLiteral("en"));
    QCOMPARE(QString::fromUtf8(inEnglish.err), QStringLiteral("pakrun-cli: cannot read '%1': %2\n").arg(path, english));
    QCOMPARE(inEnglish.nExit, 2);
}

void TestCli::scriptSizeBounded_data()
{
    QTest::addColumn<bool>("pipe");      // the script comes through a FIFO instead of a file
    QTest::addColumn<qint64>("size");    // its size: a valid script, then blank lines up to it
    QTest::addColumn<QString>("cause");  // empty: it is read and checked
    const qint64 nBound = qint64{256} * 1024 * 1024;
    // One byte over the bound. The sparse file's exact size, 268,435,457 bytes, appears in the
    // message.
    QTest::newRow("file over the bound") << false << nBound + 1
                                         << QStringLiteral("it is 256.0 MiB (268435457 bytes); a script may be at most 256 MiB");
    // A pipe's size is not known before it is read. Reading stops once more than the bound has
    // arrived, and the message gives the bound itself, 268,435,456 bytes, after "more than".
    QTest::newRow("pipe over the bound") << true << nBound + 4096 << QStringLiteral("it holds more than 256.0 MiB (268435456 bytes); a script may be at most 256 MiB");
    // 100,000 bytes through a pipe are read whole and checked.
    QTest::newRow("pipe within the bound") << true << qint64{100000} << QString();
}

void TestCli::scriptSizeBounded()
{
    QFETCH(bool, pipe);
    QFETCH(qint64, size);
    QFETCH(QString, cause);
    CScriptDir dir;
    const QByteArray script("#Pakrun\n>START\n>END\n");
    const QString strPath = dir.Path(QStringLiteral("big.txt"));
    std::unique_ptr<QProcess> pWriter;
    if (pipe) {
        // A writer that fills the FIFO with the script, then blank lines; it may be cut off.
        QCOMPARE(::mkfifo(QFile::encodeName(strPath).constData(), 0600), 0);
        // The writer runs as a separate process, because opening a FIFO for writing blocks until
        // pakrun-cli opens it for reading.
        pWriter = std::make_unique<QProcess>();
        // head -c N /dev/zero piped through tr gives N line feeds. N is size minus the 20-byte
        // script, so the FIFO carries exactly size bytes: 99,980 line feeds for the 100,000 row.
        const QString strFill = QStringLiteral("{ printf '#Pakrun\\n>START\\n>END\\n'; head -c %1 /dev/zero | tr '\\0' '\\n'; } > \"$0\"")
                                    .arg(size - script.size());
        // strPath is passed as the shell's $0, so the command needs no quoting of the path.
        pWriter->start(QStringLiteral("sh"), {QStringLiteral("-c"), strFill, strPath});
        QVERIFY(pWriter->waitForStarted());
    } else {
        // A sparse file: the size without the disk space.
        QFile file(strPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(script), script.size());
        // resize extends the file with a hole, so its size reads as size while the disk holds only
        // the script.
        QVERIFY(file.resize(size));
    }
    const CliResult result = RunCli({QStringLiteral("--check"), strPath}, QStringLiteral("en"));
    // Only the writer's end is awaited, not its status. A writer whose reader stopped early ends
    // without finishing.
    if (pWriter)
        QVERIFY(pWriter->waitForFinished(kProcessBoundMs));
    if (cause.isEmpty()) {
        QCOMPARE(QString::fromUtf8(result.err), QString());
        QCOMPARE(result.nExit, 0);
        return;
    }
    QCOMPARE(QString::fromUtf8(result.err), QStringLiteral("pakrun-cli: cannot read '%1': %2\n").arg(strPath, cause));
    QCOMPARE(result.nExit, 2);
}

void TestCli::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    const QString s = QStringLiteral("script.txt");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("log with two scripts") << QStringList{QStringLiteral("--log=a.log"), s, QStringLiteral("other.txt")};
    QTest::newRow("log and log-dir") << QStringList{QStringLiteral("--log=a.log"), QStringLiteral("--log-dir=logs"), s};
    QTest::newRow("log-dir without value") << QStringList{s, QStringLiteral("--log-dir")};
    // Both scripts are named script.txt, so their logs would share one name in the same --log-dir.
    QTest::newRow("two scripts of one log name") << QStringList{QStringLiteral("--log-dir=logs"), s, QStringLiteral("sub/script.txt")};
    // r.txt names no kind of report; the other tests use .json and .xml.
    QTest::newRow("report of no known kind") << QStringList{QStringLiteral("--report=r.txt"), s};
    QTest::newRow("check with a report") << QStringList{QStringLiteral("--check"), QStringLiteral("--report=r.json"), s};
    QTest::newRow("fail-fast with a value") << QStringList{QStringLiteral("--fail-fast=yes"), s};
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--verbose"), s};
    // Ports run from 1 to 16, and 0 and 17 lie just outside that range.
    QTest::newRow("port 0") << QStringList{QStringLiteral("--port"), QStringLiteral("0"), s};
    QTest::newRow("port 17") << QStringList{QStringLiteral("--port=17"), s};
    QTest::newRow("port not a number") << QStringList{QStringLiteral("--port"), QStringLiteral("x"), s};
    QTest::newRow("port and device") << QStringList{QStringLiteral("--port"), QStringLiteral("2"), QStringLiteral("--device"),
                                                    QStringLiteral("loop://"), s};
    QTest::newRow("timeout 0") << QStringList{QStringLiteral("--timeout"), QStringLiteral("0"), s};
    QTest::newRow("timeout negative") << QStringList{QStringLiteral("--timeout=-1"), s};
    // 3,000,000 seconds are 3,000,000,000 ms, which is above 2,147,483,647, the largest signed
    // 32-bit count.
    QTest::newRow("timeout beyond a timer") << QStringList{QStringLiteral("--timeout=3000000"), s};
    QTest::newRow("log without value") << QStringList{s, QStringLiteral("--log")};
    QTest::newRow("check with a device") << QStringList{QStringLiteral("--check"), QStringLiteral("--device"),
                                                        QStringLiteral("loop://"), s};
    QTest::newRow("list-ports with a script") << QStringList{QStringLiteral("--list-ports"), s};
    QTest::newRow("flag with a value") << QStringList{QStringLiteral("--check=yes"), s};
    // A repeated option is refused instead of the last one silently winning.
    QTest::newRow("device twice") << QStringList{QStringLiteral("--device"), QStringLiteral("loop://"),
                                                 QStringLiteral("--device=/dev/ttyS0"), s};
    QTest::newRow("log twice") << QStringList{QStringLiteral("--log"), QStringLiteral("a.log"), QStringLiteral("--log"),
                                              QStringLiteral("b.log"), s};
    // Giving an option twice is refused even when both values are the same.
    QTest::newRow("port twice, same value") << QStringList{QStringLiteral("--port=2"), QStringLiteral("--port=2"), s};
    QTest::newRow("timeout twice") << QStringList{QStringLiteral("--timeout=5"), QStringLiteral("--timeout=1"), s};
    QTest::newRow("check twice") << QStringList{QStringLiteral("--check"), QStringLiteral("--check"), s};
    QTest::newRow("strict without check") << QStringList{QStringLiteral("--strict"), s};
    QTest::newRow("no-dtr with a value") << QStringList{QStringLiteral("--no-dtr=1"), s};
    QTest::newRow("no-rts twice") << QStringList{QStringLiteral("--no-rts"), QStringLiteral("--no-rts"), s};
    QTest::newRow("check with no-dtr") << QStringList{QStringLiteral("--check"), QStringLiteral("--no-dtr"), s};
    QTest::newRow("receive-timeout negative") << QStringList{QStringLiteral("--receive-timeout=-1"), s};
    // 4294967296 is 2^32, one more than the largest unsigned 32-bit value.
    QTest::newRow("receive-timeout beyond 32 bits") << QStringList{QStringLiteral("--receive-timeout=4294967296"), s};
    // A fraction is refused; the value must be a whole number.
    QTest::newRow("receive-timeout in seconds") << QStringList{QStringLiteral("--receive-timeout=1.5"), s};
    QTest::newRow("check with receive-timeout") << QStringList{QStringLiteral("--check"), QStringLiteral("--receive-timeout=5"), s};
    QTest::newRow("capture without value") << QStringList{s, QStringLiteral("--capture")};
    QTest::newRow("repeat negative") << QStringList{QStringLiteral("--repeat=-1"), s};
    QTest::newRow("repeat not a count") << QStringList{QStringLiteral("--repeat"), QStringLiteral("2.5"), s};
    // --repeat is refused with a single --log file.
    QTest::newRow("repeat with one log") << QStringList{QStringLiteral("--repeat=2"), QStringLiteral("--log=a.log"), s};
    QTest::newRow("check with repeat") << QStringList{QStringLiteral("--check"), QStringLiteral("--repeat=2"), s};
    QTest::newRow("check with a capture") << QStringList{QStringLiteral("--check"), QStringLiteral("--capture=c.pcapng"), s};
    QTest::newRow("list-ports with a capture") << QStringList{QStringLiteral("--list-ports"), QStringLiteral("--capture=c.pcapng")};
    // The capture file would be the script itself.
    QTest::newRow("capture onto the script") << QStringList{QStringLiteral("--capture"), QStringLiteral(PAKRUN_EXAMPLES_DIR "/loopback.txt"),
                                                            QStringLiteral(PAKRUN_EXAMPLES_DIR "/loopback.txt")};
}

void TestCli::usageErrors()
{
    QFETCH(QStringList, args);
    const CliResult result = RunCli(args);
    // Every usage error starts with "pakrun-cli: " and ends with the hint to --help. It prints
    // nothing on stdout and exits with 64.
    QVERIFY2(result.err.startsWith("pakrun-cli: "), result.err.constData());
    QVERIFY2(QString::fromUtf8(result.err).endsWith(QStringLiteral("\n使い方は 'pakrun-cli --help' で表示できます。\n")),
             result.err.constData());
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.nExit, 64);
}

void TestCli::usageInBothLanguages_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("japanese");  // stdout for exit 0, else stderr
    QTest::addColumn<QString>("english");
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << QStringLiteral("使い方:\n  pakrun-cli [--port N")
                          << QStringLiteral("Usage:\n  pakrun-cli [--port N");
    QTest::newRow("port out of range")
        << QStringList{QStringLiteral("--port=17"), QStringLiteral("a.txt")} << 64
        << QStringLiteral("pakrun-cli: --port には 1～16 の数を指定して下さい（'17' は使えません）\n"
                          "使い方は 'pakrun-cli --help' で表示できます。\n")
        << QStringLiteral("pakrun-cli: --port wants a number from 1 to 16, not '17'\nTry 'pakrun-cli --help'.\n");
    QTest::newRow("no script") << QStringList{QStringLiteral("--check")} << 64
                               << QStringLiteral("pakrun-cli: スクリプトファイルが指定されていません\n"
                                                 "使い方は 'pakrun-cli --help' で表示できます。\n")
                               << QStringLiteral("pakrun-cli: no script file given\nTry 'pakrun-cli --help'.\n");
}

void TestCli::usageInBothLanguages()
{
    QFETCH(QStringList, args);
    QFETCH(int, exit);
    QFETCH(QString, japanese);
    QFETCH(QString, english);
    // These ranges cover CJK symbols and kana, common ideographs, and full-width forms. Any such
    // character in the English output is a text left untranslated.
    static const QRegularExpression kJapanese(QStringLiteral("[\\x{3000}-\\x{30FF}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    // Both no PAKRUN_LANG and "ja" must give the Japanese texts.
    for (const QString& strLanguage : {QString(), QStringLiteral("ja"), QStringLiteral("en")}) {
        const CliResult result = RunCli(args, strLanguage);
        const QString strText = QString::fromUtf8(exit == 0 ? result.out : result.err);
        const QString& strExpected = strLanguage == QLatin1String("en") ? english : japanese;
        QCOMPARE(result.nExit, exit);
        // --help is long, so only its start is compared; error messages are compared whole.
        if (exit == 0)
            QVERIFY2(strText.startsWith(strExpected), qPrintable(strText));
        else
            QCOMPARE(strText, strExpected);
        if (strLanguage == QLatin1String("en"))
            QVERIFY2(!strText.contains(kJapanese), qPrintable(strText));
    }
}

void TestCli::helpVersionAndPortList()
{
    const CliResult help = RunCli({QStringLiteral("--help")});
    QCOMPARE(help.nExit, 0);
    QVERIFY(help.out.contains("--list-ports"));

    const CliResult version = RunCli({QStringLiteral("--version")});
    QCOMPARE(version.nExit, 0);
    // PAKRUN_VERSION comes from the build, and it is the only variable part of the version line.
    QCOMPARE(version.out, QByteArray("pakrun-cli " PAKRUN_VERSION "\n"));
    QCOMPARE(version.err, QByteArray());

    const CliResult ports = RunCli({QStringLiteral("--list-ports")});
    QCOMPARE(ports.nExit, 0);
    const QList<QByteArray> lines = ports.out.trimmed().split('\n');
    QVERIFY2(lines.last().startsWith("loop://\t"), ports.out.constData());
    for (const QByteArray& line : lines)
        QCOMPARE(line.count('\t'), 3);
}

void TestCli::runOnLoopback()
{
    // Every byte sent comes back: a packet receive finds it, and a wait drains the rest.
    CScriptDir dir;
    // The file name has a space and a percent sign, and both stay as they are in the log title.
    const QString strPath = dir.Write(QStringLiteral("loop 100%.txt"),
                                      "#Pakrun\r\n$Setting \"19200,e,7,2\"\r\n$[0] 02H,\"AB\",03H\r\n$[1] 0FFH\r\n>START\r\n"
                                      ">SEND[0]\r\n>RECEIVE[0]\r\n>SEND[1]\r\n>SEND[0]\r\n>WAIT 0\r\n>RECEIVE\r\n>END\r\n");
    const QString strLog = dir.Path(QStringLiteral("run.log"));
    const CliResult result =
        RunCli({QStringLiteral("--device"), QStringLiteral("loop://"), QStringLiteral("--log"), strLog, strPath});
    QCOMPARE(QString::fromUtf8(result.err), QString());
    QCOMPARE(result.nExit, 0);
    const QString strExpected =
        LogHeader(QStringLiteral("loop 100%.txt"), QStringLiteral("19200,e,7,2"))
        + LogLines({QStringLiteral(">SEND[0]"), Dash(),
                    QStringLiteral("0000 ; 02 41 42 03                                      : .AB."), Dash(),
                    QStringLiteral(">RECEIVE[0]"), QStringLiteral("\t<< 4 byte(s) received. Status:OK"), TabDash(),
                    QStringLiteral("\t0000 ; 02 41 42 03                                      : .AB."), TabDash(),
                    QStringLiteral(">SEND[1]"), Dash(),
                    QStringLiteral("0000 ; FF                                               : ."), Dash(),
                    QStringLiteral(">SEND[0]"), Dash(),
                    QStringLiteral("0000 ; 02 41 42 03                                      : .AB."), Dash(),
                    QStringLiteral(">WAIT  0"), QStringLiteral("\t<< 5 byte(s) received."), TabDash(),
                    QStringLiteral("\t0000 ; FF 02 41 42 03                                   : ..AB."), TabDash(),
                    QStringLiteral(">RECEIVE"), QStringLiteral("\t<< 0 byte(s) received."),
                    QStringLiteral(">END  at ####-##-## ##:##:##")});
    QCOMPARE(MaskTimeStamps(result.out), strExpected);
    // The saved log is the same text in CP932, CR LF and all.
    QCOMPARE(ReadFile(strLog), ToCp932(QString::fromUtf8(result.out)));
}

void TestCli::runExampleOnLoopback()
{
    // scripts/run.sh runs this example when there is no display.
    const QString strPath = QStringLiteral(PAKRUN_EXAMPLES_DIR "/loopback.txt");
    if (!QFile::exists(strPath))
        QSKIP("examples/loopback.txt is not there");
    const CliResult result = RunCli({QStringLiteral("--device"), QStringLiteral("loop://"), strPath});
    QCOMPARE(QString::fromUtf8(result.err), QString());
    QCOMPARE(result.nExit, 0);
    const QString strLog = MaskTimeStamps(result.out);
    // section(u'*', 0, 0) keeps the header up to its first star: the title line and the blank line
    // after it.
    QVERIFY2(strLog.startsWith(LogHeader(QStringLiteral("loopback.txt"), QStringLiteral("9600,n,8,1")).section(u'*', 0, 0)),
             result.out.constData());
    QVERIFY2(!strLog.contains(QStringLiteral("CANCELED")), result.out.constData());
    QVERIFY2(strLog.endsWith(QStringLiteral(">END  at ####-##-## ##:##:##\r\n")), result.out.constData());
}

void TestCli::runReproducesDeviceLog()
{
    // A device that acknowledges a command at once and answers a query with three bytes.
    pakrun::test::CPtyDevice device;
    // A hex escape takes every hex digit after it. The literals are therefore split, so that \x03
    // and \x02 do not swallow the letters that follow ("AB", "1").
    device.Answer("\x02"
                  "AB\x03",
                  "\x06");
    device.Answer("\x05", "\x02"
                          "1\x03");
    CScriptDir dir;
    const QString strPath = dir.Write(QStringLiteral("test.txt"),
                                      "#Pakrun\r\n$[0] 02H,\"AB\",03H\r\n$[1] 05H\r\n>START\r\n>SEND[0]\r\n>WAIT 1000\r\n"
                                      ">SEND[1]\r\n>RECEIVE 3\r\n>RECEIVE\r\n>END\r\n");
    const CliResult result =
        RunCli({QStringLiteral("--device"), QString::fromStdString(device.SlavePath()), strPath});
    QCOMPARE(QString::fromUtf8(result.err), QString());
    QCOMPARE(result.nExit, 0);
    // >WAIT 1000 collects the single acknowledging byte. >RECEIVE 3 gets the three-byte answer
    // with Status:OK, and the last >RECEIVE finds nothing more.
    const QString strExpected =
        LogHeader(QStringLiteral("test.txt"), QStringLiteral("9600,n,8,1"))
        + LogLines({QStringLiteral(">SEND[0]"), Dash(),
                    QStringLiteral("0000 ; 02 41 42 03                                      : .AB."), Dash(),
                    QStringLiteral(">WAIT  1000"), QStringLiteral("\t<< 1 byte(s) received."), TabDash(),
                    QStringLiteral("\t0000 ; 06                                               : ."), TabDash(),
                    QStringLiteral(">SEND[1]"), Dash(),
                    QStringLiteral("0000 ; 05                                               : ."), Dash(),
                    QStringLiteral(">RECEIVE 3"), QStringLiteral("\t<< 3 byte(s) received. Status:OK"), TabDash(),
                    QStringLiteral("\t0000 ; 02 31 03                                         : .1."), TabDash(),
                    QStringLiteral(">RECEIVE"), QStringLiteral("\t<< 0 byte(s) received."),
                    QStringLiteral(">END  at ####-##-## ##:##:##")});
    QCOMPARE(MaskTimeStamps(result.out), strExpected);
}

void TestCli::bodyErrorStopsRunWithoutLog()
{
    // The whole body is checked before the port opens: the send before the bad line never
    // reaches the device, no log is printed and no log file is kept.
    pakrun::test::CPtyDevice device;
    CScriptDir dir;
    const QString strPath =
        dir.Write(QStringLiteral("body.txt"), "#Pakrun\r\n$[0] 1\r\n>START\r\n>SEND[0]\r\n>SEND[2]\r\n>END\r\n");
    const QString strLog = dir.Path(QStringLiteral("body.log"));
    const CliResult result = RunCli({QStringLiteral("--device"), QString::fromStdString(device.SlavePath()),
                                     QStringLiteral("--log"), strLog, strPath});
    QCOMPARE(QString::fromUtf8(result.err), strPath + QStringLiteral(":5: ★ パケット番号が不適当です！\n"));
    QCOMPARE(result.nExit, 1);
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(QByteArray::fromStdString(device.ReadAvailable()), QByteArray());
    QVERIFY(!QFile::exists(strLog));
}

void TestCli::cancelDuringReceive_data()
{
    QTest::addColumn<int>("signal");  // 0: cancelled by --timeout
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("reason");
    // Each run waits in a receive that loop:// never satisfies until it is cancelled.
    const QString strTakenTail = LogLines({QStringLiteral(">RECEIVE 5"), QStringLiteral("\t<< 2 byte(s) received. Status:CANCELED"),
                                           TabDash(), QStringLiteral("\t0000 ; 41 42                                            : AB"),
                                           TabDash()});
    // >WAIT is logged with two spaces before its time.
    const QString strWaitTail = LogLines({QStringLiteral(">WAIT  600000"), QStringLiteral("\t<< 0 byte(s) received. Status:CANCELED")});
    const QString strEmptyTail = LogLines({QStringLiteral(">RECEIVE 5"), QStringLiteral("\t<< 0 byte(s) received. Status:CANCELED")});
    QTest::newRow("timeout, bytes taken") << 0 << QByteArray(">SEND[0]\r\n>RECEIVE 5\r\n>END\r\n") << strTakenTail
                                          << QStringLiteral("2 秒でタイムアウトしました");
    QTest::newRow("SIGINT, nothing taken") << int(SIGINT) << QByteArray(">RECEIVE 5\r\n>END\r\n") << strEmptyTail
                                           << QStringLiteral("SIGINT");
    QTest::newRow("SIGINT during a wait") << int(SIGINT) << QByteArray(">WAIT 600000\r\n>END\r\n")
                                          << strWaitTail << QStringLiteral("SIGINT");
    // timeout(1), docker stop and CI runners send SIGTERM; a closed terminal sends SIGHUP.
    QTest::newRow("SIGTERM, bytes taken") << int(SIGTERM) << QByteArray(">SEND[0]\r\n>RECEIVE 5\r\n>END\r\n")
                                          << strTakenTail << QStringLiteral("SIGTERM");
    QTest::newRow("SIGHUP during a wait") << int(SIGHUP) << QByteArray(">WAIT 600000\r\n>END\r\n")
                                          << strWaitTail << QStringLiteral("SIGHUP");
}

void TestCli::cancelDuringReceive()
{
    QFETCH(int, signal);
    QFETCH(QByteArray, body);
    QFETCH(QString, tail);
    QFETCH(QString, reason);
    CScriptDir dir;
    const QString strPath = dir.Write(QStringLiteral("stuck.txt"), "#Pakrun\r\n$[0] 41H,42H\r\n>START\r\n" + body);
    const QString strLog = dir.Path(QStringLiteral("stuck.log"));
    QStringList args{QStringLiteral("--device"), QStringLiteral("loop://"), QStringLiteral("--log"), strLog, strPath};
    // Only the time-out rows give --timeout; in the others, the signal alone ends the run.
    if (signal == 0)
        args << QStringLiteral("--timeout") << QStringLiteral("2");

    QProcess process;
    process.setProcessEnvironment(CliEnvironment());
    process.start(CliPath(), args);
    QVERIFY(process.waitForStarted());
    QByteArray out;
    if (signal != 0) {
        // The log is printed as it grows: once the command's line is out, the run waits in it.
        QVERIFY2(WaitForOutput(process, out, tail.section(u'\r', 0, 0).toUtf8()), out.constData());
        QCOMPARE(::kill(static_cast<pid_t>(process.processId()), signal), 0);
    }
    QVERIFY(process.waitForFinished(kProcessBoundMs));
    out += process.readAllStandardOutput();
    const QString strErr = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // Cancelling, by time-out or by any of the three signals, ends the program normally with exit
    // 3, and the message names the cause.
    QCOMPARE(process.exitCode(), 3);
    QVERIFY2(strErr.startsWith(QStringLiteral("pakrun-cli: 実行をキャンセルしました: ")) && strErr.contains(reason),
             qPrintable(strErr));
    QVERIFY2(QString::fromUtf8(out).endsWith(tail), out.constData());
    // The log file holds the same text as stdout, CANCELED status included, encoded in CP932.
    QCOMPARE(ReadFile(strLog), ToCp932(QString::fromUtf8(out)));
}

void TestCli::portFailureInBothLanguages_data()
{
    QTest::addColumn<QString>("device");   // a file name in the test's folder, or a URL
    QTest::addColumn<QString>("cause");    // in Japanese, the default
    QTest::addColumn<QString>("english");  // with PAKRUN_LANG=en
    QTest::newRow("missing device") << QStringLiteral("ttyNONE") << QStringLiteral("デバイスがありません")
                                    << QStringLiteral("the device does not exist");
    QTest::newRow("not a terminal") << QStringLiteral("plain.txt") << QStringLiteral("シリアルデバイスではありません")
                                    << QStringLiteral("it is not a serial device");
    // This is a port from FreeTcpPort on which the test starts no server, so the connection is
    // refused.
    const QString strHostPort = QStringLiteral("127.0.0.1:%1").arg(pakrun::test::CSer2net::FreeTcpPort());
    QTest::newRow("connection refused") << QStringLiteral("socket://") + strHostPort
                                        << QStringLiteral("接続を拒否されました。%1 で待ち受けているサーバがありません").arg(strHostPort)
                                        << QStringLiteral("the connection was refused: no server listens on %1").arg(strHostPort);
}

void TestCli::portFailureInBothLanguages()
{
    // The port does not open: the message names the device and the cause, no log is printed
    // and no log file is left.
    QFETCH(QString, device);
    QFETCH(QString, cause);
    QFETCH(QString, english);
    CScriptDir dir;
    const QString strPath = dir.Write(QStringLiteral("any.txt"), "#Pakrun\r\n>START\r\n>END\r\n");
    const QString strLog = dir.Path(QStringLiteral("any.log"));
    // A URL is used as given. Any other name is a file in the script's folder.
    const QString strDevice = device.contains(QLatin1String("://")) ? device : dir.Path(device);
    // plain.txt is made as a regular file, while ttyNONE is never created.
    if (device == QLatin1String("plain.txt"))
        dir.Write(device, "not a terminal\n");
    const QStringList args{QStringLiteral("--device"), strDevice, QStringLiteral("--log"), strLog, strPath};
    const CliResult result = RunCli(args);
    QCOMPARE(QString::fromUtf8(result.err), QStringLiteral("pakrun-cli: 通信ポートを開けません: %1: %2\n").arg(strDevice, cause));
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.nExit, 2);
    // A port that does not open leaves no log file behind.
    QVERIFY(!QFile::exists(strLog));
    const CliResult inEnglish = RunCli(args, QStringLiteral("en"));
    QCOMPARE(QString::fromUtf8(inEnglish.err), QStringLiteral("pakrun-cli: cannot open %1: %2\n").arg(strDevice, english));
    QCOMPARE(inEnglish.nExit, 2);
}

void TestCli::hangUpDuringRun_data()
{
    QTest::addColumn<QByteArray>("waiting");  // the command the run waits in
    QTest::addColumn<QByteArray>("tail");     // how the log ends after the hang-up
    // The status becomes LINE LOST, and no bytes are counted for the waiting command.
    QTest::newRow("receive") << QByteArray(">RECEIVE 9") << QByteArray(">RECEIVE 9\r\n\t<< 0 byte(s) received. Status:LINE LOST\r\n");
    QTest::newRow("wait") << QByteArray(">WAIT 600000") << QByteArray(">WAIT  600000\r\n\t<< 0 byte(s) received. Status:LINE LOST\r\n");
}

void TestCli::hangUpDuringRun()
{
    // The device answers the first request and then goes away while the run waits for more:
    // the run fails with the device named, the waiting command logs LINE LOST, and what was
    // logged up to then is kept.
    QFETCH(QByteArray, waiting);
    QFETCH(QByteArray, tail);
    pakrun::test::CPtyDevice device;
    // The device answers 05 with 06. >RECEIVE 1 takes that byte with Status:OK before the run
    // reaches the waiting command.
    device.Answer("\x05", "\x06");
    CScriptDir dir;
    const QString strPath =
        dir.Write(QStringLiteral("hang.txt"), "#Pakrun\r\n$[0] 05H\r\n>START\r\n>SEND[0]\r\n>RECEIVE 1\r\n" + waiting + "\r\n>END\r\n");
    const QString strLog = dir.Path(QStringLiteral("hang.log"));
    const QString strDevice = QString::fromStdString(device.SlavePath());

    QProcess process;
    process.setProcessEnvironment(CliEnvironment());
    process.start(CliPath(), {QStringLiteral("--device"), strDevice, QStringLiteral("--log"), strLog, strPath});
    QVERIFY(process.waitForStarted());
    QByteArray out;
    // The first line of tail, the waiting command with its CR LF, is awaited before the hang-up.
    // That way the hang-up hits the wait and not an earlier step.
    QVERIFY2(WaitForOutput(process, out, tail.left(tail.indexOf('\n') + 1)), out.constData());
    device.HangUp();
    QVERIFY(process.waitForFinished(kProcessBoundMs));
    out += process.readAllStandardOutput();
    const QString strErr = QString::fromUtf8(process.readAllStandardError());
    // A lost line ends the run with exit 2, and the message names the device.
    QCOMPARE(process.exitCode(), 2);
    QVERIFY2(strErr.contains(strDevice), qPrintable(strErr));
    QVERIFY2(out.contains("\t<< 1 byte(s) received. Status:OK\r\n"), out.constData());
    QVERIFY2(out.endsWith(tail), out.constData());
    QCOMPARE(ReadFile(strLog), ToCp932(QString::fromUtf8(out)));
}

void TestCli::logReplacedWholeAtEveryEnd_data()
{
    QTest::addColumn<QString>("end");  // how the run that waits in a receive ends
    QTest::addColumn<int>("exit");
    // These rows use the exit codes seen above: 0 for a run that finished, 3 for SIGINT or
    // --timeout, 2 for a lost line.
    QTest::newRow("finished") << QStringLiteral("finished") << 0;
    QTest::newRow("cancelled by SIGINT") << QStringLiteral("SIGINT") << 3;
    QTest::newRow("timed out") << QStringLiteral("timeout") << 3;
    QTest::newRow("line lost") << QStringLiteral("hang-up") << 2;
}

void TestCli::logReplacedWholeAtEveryEnd()
{
    // While the run goes on, the log is written beside the old file, which stays as it was;
    // when the run ends, however it ends, the whole log takes its place.
    QFETCH(QString, end);
    QFETCH(int, exit);
    pakrun::test::CPtyDevice device;
    CScriptDir dir;
    const QString strPath = dir.Write(QStringLiteral("run.txt"), "#Pakrun\r\n$[0] 41H\r\n>START\r\n>SEND[0]\r\n>RECEIVE 5\r\n>END\r\n");
    const QString strLog = dir.Path(QStringLiteral("run.log"));
    WriteFile(strLog, "old log\r\n");
    QStringList args{QStringLiteral("--device"), QString::fromStdString(device.SlavePath()), QStringLiteral("--log"), strLog, strPath};
    if (end == QStringLiteral("timeout"))
        args << QStringLiteral("--timeout") << QStringLiteral("3");

    QProcess process;
    process.setProcessEnvironment(CliEnvironment());
    process.start(CliPath(), args);
    QVERIFY(process.waitForStarted());
    QByteArray out;
    // During the receive, the old file is still untouched, and exactly one temporary,
    // run.log.tmp-*, lies beside it.
    QVERIFY2(WaitForOutput(process, out, ">RECEIVE 5\r\n"), out.constData());
    QCOMPARE(ReadFile(strLog), QByteArray("old log\r\n"));
    const QStringList temps = QDir(dir.Path(QString())).entryList({QStringLiteral("run.log.tmp-*")}, QDir::Files);
    QCOMPARE(temps.size(), 1);
    // "12345" gives >RECEIVE 5 its five bytes. The timeout row does nothing here, because
    // --timeout 3 ends the run by itself.
    if (end == QStringLiteral("finished"))
        device.Write("12345");
    else if (end == QStringLiteral("SIGINT"))
        QCOMPARE(::kill(static_cast<pid_t>(process.processId()), SIGINT), 0);
    else if (end == QStringLiteral("hang-up"))
        device.HangUp();
    QVERIFY(process.waitForFinished(kProcessBoundMs));
    out += process.readAllStandardOutput();
    QCOMPARE(process.exitCode(), exit);
    // Afterwards the log file is the whole printed text, and no temporary is left in the folder.
    QCOMPARE(ReadFile(strLog), ToCp932(QString::fromUtf8(out)));
    QCOMPARE(QDir(dir.Path(QString())).entryList(QDir::Files), (QStringList{QStringLiteral("run.log"), QStringLiteral("run.txt")}));
}

void TestCli::receiveTimeout_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("limit");
    // $Timeout alone limits the receive to 300 ms, --receive-timeout alone to 250 ms.
    QTest::newRow("$Timeout") << QByteArray("$Timeout 300\r\n") << QStringList() << 300;
    QTest::newRow("--receive-timeout") << QByteArray() << QStringList{QStringLiteral("--receive-timeout=250")} << 250;
    // $Timeout in the script wins over the --receive-timeout 0 given on the command line.
    QTest::newRow("$Timeout before --receive-timeout")
        << QByteArray("$Timeout 200\r\n") << QStringList{QStringLiteral("--receive-timeout"), QStringLiteral("0")} << 200;
}

void TestCli::receiveTimeout()
{
    // A device that answers with one byte of the two awaited: the receive times out, the box
    // goes to stderr on its line, the log with TIMEOUT is printed and saved, exit status 4.
    QFETCH(QByteArray, header);
    QFETCH(QStringList, options);
    QFETCH(int, limit);
    pakrun::test::CPtyDevice device;
    device.Answer("\x05", "\x06");
    CScriptDir dir;
    // The script has no >END, and the second >SEND[0] would run only after the receive.
    const QString strPath = dir.Write(QStringLiteral("slow.txt"),
                                      "#Pakrun\r\n" + header + "$[0] 05H\r\n>START\r\n>SEND[0]\r\n>RECEIVE 2\r\n>SEND[0]\r\n");
    const QString strLog = dir.Path(QStringLiteral("slow.log"));
    const CliResult result = RunCli(options + QStringList{QStringLiteral("--device"), QString::fromStdString(device.SlavePath()),
                                                          QStringLiteral("--log"), strLog, strPath});
    const int nLine = header.isEmpty() ? 5 : 6;
    QCOMPARE(QString::fromUtf8(result.err),
             QStringLiteral("%1:%2: ★ 受信タイムアウト（%3 ms）\n").arg(strPath).arg(nLine).arg(limit));
    // A receive time-out ends the run with exit 4, and stderr carries the box with the line and
    // the limit in ms.
    QCOMPARE(result.nExit, 4);
    const QString strExpected = LogHeader(QStringLiteral("slow.txt"), QStringLiteral("9600,n,8,1"))
        + LogLines({QStringLiteral(">SEND[0]"), Dash(),
                    QStringLiteral("0000 ; 05                                               : ."), Dash(),
                    QStringLiteral(">RECEIVE 2"), QStringLiteral("\t<< 1 byte(s) received. Status:TIMEOUT"), TabDash(),
                    QStringLiteral("\t0000 ; 06                                               : ."), TabDash()});
    QCOMPARE(MaskTimeStamps(result.out), strExpected);
    QCOMPARE(ReadFile(strLog), ToCp932(QString::fromUtf8(result.out)));
    QCOMPARE(device.ReadAvailable(), std::string("\x05"));  // the send after it never ran
}

void TestCli::timeoutBoxFollowsTheLogBeforeIt()
{
    // On a terminal that shows both streams, the box stands after the receive it ends.
    CScriptDir dir;
    const QString strPath = dir.Write(QStringLiteral("echo.txt"), "#Pakrun\r\n$Timeout 200\r\n$[0] 5\r\n>START\r\n>SEND[0]\r\n>RECEIVE 3\r\n");
    QProcess process;
    // Merged channels stand for a terminal that shows both streams, so what is checked is the
    // order between stdout and stderr.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(CliPath(), {QStringLiteral("--device"), QStringLiteral("loop://"), strPath});
    QVERIFY(process.waitForFinished(kProcessBoundMs));
    QCOMPARE(process.exitCode(), 4);
    const QString strOut = QString::fromUtf8(process.readAll());
    // The log's last tab-dash line comes right before the box. stdout is therefore written out
    // before stderr gets the box.
    QVERIFY2(strOut.endsWith(TabDash() + QStringLiteral("\r\n") + strPath + QStringLiteral(":6: ★ 受信タイムアウト（200 ms）\n")),
             qPrintable(strOut));
}

/// A call of three scripts on one pty device: one that passes (the device answers its
/// request after 150 ms), one that waits for bytes that never come, one with a script error.
struct ReportCall {
    explicit ReportCall(const QByteArray& slowHeader = "$Timeout 300\r\n")
    {
        device.Answer("\x05", "\x06", {std::chrono::milliseconds(150), 0, std::chrono::milliseconds(0)});
        scripts << dir.Write(QStringLiteral("pass.txt"), "#Pakrun\r\n$[0] 05H\r\n$[1] 06H\r\n>START\r\n>SEND[0]\r\n>RECEIVE[1]\r\n>END\r\n")
                << dir.Write(QStringLiteral("slow.txt"), "#Pakrun\r\n" + slowHeader + ">START\r\n>RECEIVE 4\r\n")
                << dir.Write(QStringLiteral("broken.txt"), "#Pakrun\r\n$[0] 1\r\n>START\r\n>SEND[3]\r\n");
    }
    QStringList Args(const QStringList& options) const
    {
        // Options go between the device and the scripts, and the scripts come last.
        return QStringList{QStringLiteral("--device"), QString::fromStdString(device.SlavePath())} + options + scripts;
    }

    pakrun::test::CPtyDevice device;
    CScriptDir dir;
    QStringList scripts;
};

/// Expected report entries (as check_reports.py reads them) for the scripts of ReportCall.
/// The receive of the passing script takes about the device's 150 ms; a loaded machine may
/// start the receive a little after the device saw the request, hence the lower bound.
QJsonObject PassingScript(const QString& strPath)
{
    return QJsonObject{{"file", strPath}, {"outcome", "finished"}, {"exit", 0}, {"error_line", QJsonValue()},
                       {"steps", QJsonArray{
                                     QJsonObject{{"line", 5}, {"command", ">SEND[0]"}, {"status", QJsonValue()}, {"bytes", 1},
                                                 {"min_ms", 0}, {"max_ms", 5000}},
                                     QJsonObject{{"line", 6}, {"command", ">RECEIVE[1]"}, {"status", "OK"}, {"bytes", 1},
                                                 {"min_ms", 75}, {"max_ms", 5000}},
                                     QJsonObject{{"line", 7}, {"command", ">END"}, {"status", QJsonValue()}, {"bytes", 0},
                                                 {"min_ms", 0}, {"max_ms", 1000}},
                                 }}};
}

QJsonObject SlowScript(const QString& strPath, const QString& strOutcome, int nExit, const QString& strStatus, int nMinMs,
                       int nMaxMs)
{
    // error_line is the line of the step that failed: 4, the receive.
    return QJsonObject{{"file", strPath}, {"outcome", strOutcome}, {"exit", nExit}, {"error_line", 4},
                       {"steps", QJsonArray{QJsonObject{{"line", 4}, {"command", ">RECEIVE 4"}, {"status", strStatus},
                                                        {"bytes", 0}, {"min_ms", nMinMs}, {"max_ms", nMaxMs}}}}};
}

QJsonObject BrokenScript(const QString& strPath)
{
    // A script error runs no step, so steps is empty and exit is 1.
    return QJsonObject{{"file", strPath}, {"outcome", "script-error"}, {"exit", 1}, {"error_line", 4}, {"steps", QJsonArray()}};
}

/// Runs check_reports.py on the reports against what is expected; its complaints, if any.
QString CheckReports(const QString& strXml, const QString& strJson, const QJsonArray& expected)
{
    QTemporaryDir dir;
    const QString strExpected = dir.filePath(QStringLiteral("expected.json"));
    QFile file(strExpected);
    // An expected file that cannot be written is returned as a complaint, so the test fails in the
    // same way.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(expected).toJson()) < 0)
        return QStringLiteral("cannot write %1").arg(strExpected);
    file.close();
    QProcess python;
    // check_reports.py lies one folder above the fixture folder. It reads both reports and the
    // expected JSON.
    python.start(QStringLiteral(PAKRUN_PYTHON), {QStringLiteral(PAKRUN_CLI_DATA "/../check_reports.py"), strXml, strJson, strExpected});
    if (!python.waitForFinished(kProcessBoundMs))
        return QStringLiteral("check_reports.py did not end");
    const QString strOut = QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError());
    // A crash or a nonzero exit returns the script's stdout and stderr together; a clean pass
    // returns an empty string.
    return python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0 ? QString() : strOut;
}

void TestCli::reportsOfACall()
{
    // The same call twice, once for each kind of report; both read by real consumers.
    ReportCall call;
    const QString strXml = call.dir.Path(QStringLiteral("report.xml"));
    const QString strJson = call.dir.Path(QStringLiteral("report.json"));
    // --report is given once with a separate value and once joined with "=", one form for each
    // kind of report.
    const CliResult xml = RunCli(call.Args({QStringLiteral("--report"), strXml}));
    const CliResult json = RunCli(call.Args({QStringLiteral("--report=") + strJson}));
    for (const CliResult* pResult : {&xml, &json}) {
        QCOMPARE(pResult->nExit, 4);  // the first script that did not finish timed out
        // Without --fail-fast, broken.txt still runs after slow.txt's time-out, so each failing
        // script writes its own box.
        QCOMPARE(QString::fromUtf8(pResult->err),
                 call.scripts[1] + QStringLiteral(":4: ★ 受信タイムアウト（300 ms）\n") + call.scripts[2]
                     + QStringLiteral(":4: ★ パケット番号が不適当です！\n"));
        QVERIFY(pResult->out.contains("Status:OK") && pResult->out.contains("Status:TIMEOUT"));
    }
    // The slow receive takes at least its 300 ms $Timeout, with 299 allowing for rounding, and at
    // most 1,300 ms.
    const QJsonArray expected{PassingScript(call.scripts[0]),
                              SlowScript(call.scripts[1], QStringLiteral("timeout"), 4, QStringLiteral("TIMEOUT"), 299, 1300),
                              BrokenScript(call.scripts[2])};
    const QString strFaults = CheckReports(strXml, strJson, expected);
    QVERIFY2(strFaults.isEmpty(), qPrintable(strFaults));
    // Neither report leaves a temporary file behind.
    QCOMPARE(QDir(call.dir.Path(QString())).entryList({QStringLiteral("*.tmp*")}, QDir::Files), QStringList());
}

void TestCli::failFastStopsAfterTheFirstFailure()
{
    ReportCall call;
    const QString strLogs = call.dir.Path(QStringLiteral("logs"));
    QVERIFY(QDir().mkpath(strLogs));
    const QString strJson = call.dir.Path(QStringLiteral("report.json"));
    const CliResult result = RunCli(call.Args({QStringLiteral("--fail-fast"), QStringLiteral("--log-dir"), strLogs,
                                               QStringLiteral("--report"), strJson}));
    QCOMPARE(result.nExit, 4);
    // With --fail-fast, broken.txt never runs. It is missing from stderr, gets no log, and the
    // report lists two scripts.
    QVERIFY2(!result.err.contains("broken.txt"), result.err.constData());
    QCOMPARE(QDir(strLogs).entryList(QDir::Files), (QStringList{QStringLiteral("pass.log"), QStringLiteral("slow.log")}));
    QVERIFY(ReadFile(QDir(strLogs).filePath(QStringLiteral("slow.log"))).contains("Status:TIMEOUT\r\n"));
    const QJsonArray scripts = QJsonDocument::fromJson(ReadFile(strJson)).object().value(QStringLiteral("scripts")).toArray();
    QCOMPARE(scripts.size(), 2);
    QCOMPARE(scripts[1].toObject().value(QStringLiteral("outcome")).toString(), QStringLiteral("timeout"));
}

void TestCli::interruptEndsTheCallWithItsReport()
{
    // Ctrl+C while the second script waits without a time-out: that run is cancelled, the
    // third never runs, and the reports of both scripts run are written.
    ReportCall call("# no time-out\r\n");
    const QString strXml = call.dir.Path(QStringLiteral("report.xml"));
    QProcess process;
    process.setProcessEnvironment(CliEnvironment());
    process.start(CliPath(), call.Args({QStringLiteral("--report"), strXml}));
    QVERIFY(process.waitForStarted());
    QByteArray out;
    // The title of slow.txt is awaited first. Only slow.txt has >RECEIVE 4, but the order also
    // makes sure the receive seen is that run's.
    QVERIFY2(WaitForOutput(process, out, "[ slow.txt ]"), out.constData());
    QVERIFY2(WaitForOutput(process, out, ">RECEIVE 4\r\n"), out.constData());
    QCOMPARE(::kill(static_cast<pid_t>(process.processId()), SIGINT), 0);
    QVERIFY(process.waitForFinished(kProcessBoundMs));
    QCOMPARE(process.exitCode(), 3);
    const QString strErr = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(!strErr.contains(QStringLiteral("broken.txt")), qPrintable(strErr));

    // The JSON of the same call is checked too: the call is made again and cut the same way.
    const QString strJson = call.dir.Path(QStringLiteral("report.json"));
    QProcess again;
    again.start(CliPath(), call.Args({QStringLiteral("--report"), strJson}));
    QVERIFY(again.waitForStarted());
    QByteArray outAgain;
    QVERIFY2(WaitForOutput(again, outAgain, "[ slow.txt ]"), outAgain.constData());
    QVERIFY2(WaitForOutput(again, outAgain, ">RECEIVE 4\r\n"), outAgain.constData());
    QCOMPARE(::kill(static_cast<pid_t>(again.processId()), SIGINT), 0);
    QVERIFY(again.waitForFinished(kProcessBoundMs));
    QCOMPARE(again.exitCode(), 3);

    // A cancelled run has exit 3 and status CANCELED, and the receive may have taken any time up
    // to a minute.
    const QJsonArray expected{PassingScript(call.scripts[0]),
                              SlowScript(call.scripts[1], QStringLiteral("cancelled"), 3, QStringLiteral("CANCELED"), 0, 60000)};
    const QString strFaults = CheckReports(strXml, strJson, expected);
    QVERIFY2(strFaults.isEmpty(), qPrintable(strFaults));
}

void TestCli::reportThatCannotBeMadeStopsBeforeAnyRun()
{
    CScriptDir dir;
    const QString strPath = dir.Write(QStringLiteral("any.txt"), "#Pakrun\r\n>START\r\n>END\r\n");
    // The report's folder does not exist. The call refuses before anything is printed, with exit 2
    // and the report's path in the message.
    const QString strReport = dir.Path(QStringLiteral("no-such-dir/report.json"));
    const CliResult result = RunCli({QStringLiteral("--device"), QStringLiteral("loop://"), QStringLiteral("--report"), strReport, strPath});
    QVERIFY2(QString::fromUtf8(result.err).contains(strReport), result.err.constData());
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.nExit, 2);
}

void TestCli::checkOfSeveralScripts()
{
    ReportCall call;
    // Without --fail-fast all three scripts are checked. Each script's output starts with its path
    // and a colon, and only broken.txt writes to stderr.
    const CliResult all = RunCli(QStringList{QStringLiteral("--check")} + call.scripts);
    QCOMPARE(all.nExit, 1);
    QCOMPARE(QString::fromUtf8(all.err), call.scripts[2] + QStringLiteral(":4: ★ パケット番号が不適当です！\n"));
    QVERIFY(all.out.startsWith(call.scripts[0].toUtf8() + ":\n$Setting \"9600,n,8,1\"\n"));
    QVERIFY(all.out.contains(call.scripts[1].toUtf8() + ":\n"));
    const CliResult strict = RunCli(QStringList{QStringLiteral("--check"), QStringLiteral("--strict"), QStringLiteral("--fail-fast")}
                                    + call.scripts);
    QCOMPARE(strict.nExit, 1);
    QCOMPARE(QString::fromUtf8(strict.err),
             call.scripts[1] + QStringLiteral(":2: $Timeout：スクリプト言語の拡張です。--strict では使えません。\n"));
}

void TestCli::unwritableLogFile()
{
    CScriptDir dir;
    const QString strPath = dir.Write(QStringLiteral("any.txt"), "#Pakrun\r\n>START\r\n>END\r\n");
    // A log in a folder that does not exist stops the run before any output, with exit 2 and the
    // log's path in the message.
    const QString strLog = dir.Path(QStringLiteral("no-such-dir/any.log"));
    const CliResult result =
        RunCli({QStringLiteral("--device"), QStringLiteral("loop://"), QStringLiteral("--log"), strLog, strPath});
    QVERIFY2(QString::fromUtf8(result.err).contains(strLog), result.err.constData());
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.nExit, 2);
}

void TestCli::logToPipeWritesThrough()
{
    // A pipe or a device (/dev/null) cannot be replaced by a new file: the log is written
    // into it, and it stays what it was.
    CScriptDir dir;
    const QString strPath = dir.Write(QStringLiteral("any.txt"), "#Pakrun\r\n>START\r\n>END\r\n");
    const QString strPipe = dir.Path(QStringLiteral("log.pipe"));
    QCOMPARE(::mkfifo(QFile::encodeName(strPipe).constData(), 0600), 0);
    // O_NONBLOCK lets the test open the read end without a writer. Holding it open then lets
    // pakrun-cli open the write end without blocking.
    const int nReader = ::open(QFile::encodeName(strPipe).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(nReader >= 0);
    const CliResult result =
        RunCli({QStringLiteral("--device"), QStringLiteral("loop://"), QStringLiteral("--log"), strPipe, strPath});
    QByteArray piped(4096, '\0');
    // One read of up to 4,096 bytes takes what the short run wrote. Those bytes must equal the
    // printed log encoded in CP932.
    const ssize_t nRead = ::read(nReader, piped.data(), static_cast<std::size_t>(piped.size()));
    ::close(nReader);
    QCOMPARE(result.nExit, 0);
    QVERIFY(nRead > 0);
    piped.truncate(nRead);
    QCOMPARE(piped, ToCp932(QString::fromUtf8(result.out)));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(strPipe).constData(), &info), 0);
    // The FIFO is still a FIFO and was not replaced by a regular file.
    QVERIFY(S_ISFIFO(info.st_mode));
}

void TestCli::timeOutCountsFromTheStart_data()
{
    QTest::addColumn<bool>("scriptFromPipe");  // else the log goes to a pipe
    // Neither pipe ever gets its other end: only the time-out ends the program.
    QTest::newRow("script from a pipe no one writes") << true;
    QTest::newRow("log to a pipe no one reads") << false;
}

void TestCli::timeOutCountsFromTheStart()
{
    QFETCH(bool, scriptFromPipe);
    CScriptDir dir;
    const QString strPipe = dir.Path(QStringLiteral("pipe"));
    QCOMPARE(::mkfifo(QFile::encodeName(strPipe).constData(), 0600), 0);
    const QString strScript = scriptFromPipe ? strPipe : dir.Write(QStringLiteral("any.txt"), "#Pakrun\r\n>START\r\n>END\r\n");
    // --timeout 1 counts from the program's start, so it also covers opening the script or the
    // log.
    QStringList args{QStringLiteral("--device"), QStringLiteral("loop://"), QStringLiteral("--timeout"), QStringLiteral("1")};
    if (!scriptFromPipe)
        args << QStringLiteral("--log") << strPipe;
    const CliResult result = RunCli(args << strScript);
    // Nothing is printed, because the run never reached its header.
    QCOMPARE(QString::fromUtf8(result.err), QStringLiteral("pakrun-cli: 実行をキャンセルしました: 1 秒でタイムアウトしました\n"));
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.nExit, 3);
}

/// Fills the file system that holds strFolder to its last byte with a file named "filler".
void FillDisk(const QString& strFolder)
{
    QFile filler(strFolder + QStringLiteral("/filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'f');
    // Writes 4 KiB blocks unbuffered until one is refused or cut short. The filler file stays,
    // taking the space.
    while (filler.write(block) == block.size()) {
    }
}

void TestCli::outputOnFullDiskKeepsOldFile_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fullFirst");  // the disk is full before the run, else the file fills it
    QTest::newRow("log, full part-way") << QStringLiteral("--log") << QStringLiteral("run.log") << false;
    QTest::newRow("log, full before") << QStringLiteral("--log") << QStringLiteral("run.log") << true;
    QTest::newRow("JSON report") << QStringLiteral("--report") << QStringLiteral("run.json") << true;
    QTest::newRow("JUnit report") << QStringLiteral("--report") << QStringLiteral("run.xml") << true;
}

void TestCli::outputOnFullDiskKeepsOldFile()
{
    // A file written on a disk that has no room left, where a good file of that name lies:
    // the run is printed whole, the old file stays as it was, no temporary file is left,
    // and the one message gives the real cause.
    QFETCH(QString, option);
    QFETCH(QString, name);
    QFETCH(bool, fullFirst);
    // This is a file system of 64 KiB. When it cannot be mounted, its failure text becomes the
    // skip message.
    pakrun::test::CSmallDisk disk(64 * 1024);
    if (!disk.IsMounted())
        QSKIP(disk.Failure().c_str());
    const QString strDisk = QString::fromStdString(disk.Path());
    const QString strOutput = strDisk + u'/' + name;
    // The old content is 1,500 bytes: 15 bytes repeated 100 times.
    const QByteArray old = QByteArray("an older file\r\n").repeated(100);
    WriteFile(strOutput, old);
    if (fullFirst)
        FillDisk(strDisk);
    // A hundred sends of 250 bytes: a log of about 130 KiB.
    QByteArray script = "#Pakrun\r\n$[0] 41H" + QByteArray(",42H").repeated(249) + "\r\n>START\r\n";
    // Packet 0 has 250 bytes, 41H and then 249 times 42H, and it is sent 100 times.
    script += QByteArray(">SEND[0]\r\n").repeated(100) + ">END\r\n";
    CScriptDir dir;
    const QString strPath = dir.Write(QStringLiteral("send.txt"), script);

    const CliResult result = RunCli({QStringLiteral("--device"), QStringLiteral("loop://"), option, strOutput, strPath});
    // Exit 2 with exactly one line on stderr, naming the file and the full-disk cause. stdout
    // still has the whole run up to >END.
    QCOMPARE(result.nExit, 2);
    QVERIFY2(result.err.contains(strOutput.toUtf8()) && QString::fromUtf8(result.err).contains(QStringLiteral("ディスクに空きがありません")), result.err.constData());
    QVERIFY2(result.err.count('\n') == 1, result.err.constData());
    QVERIFY2(MaskTimeStamps(result.out).endsWith(QStringLiteral(">END  at ####-##-## ##:##:##\r\n")), result.out.right(200).constData());
    QCOMPARE(ReadFile(strOutput), old);
    QStringList expected{name};
    if (fullFirst)
        expected << QStringLiteral("filler");
    expected.sort();
    // Hidden is included, so a temporary whose name begins with a dot would also be seen.
    QCOMPARE(QDir(strDisk).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), expected);
}

void TestCli::brokenStdoutStopsPrintingOnly_data()
{
    QTest::addColumn<bool>("check");      // --check instead of a run with --log
    QTest::addColumn<bool>("closedPipe"); // stdout a pipe without reader, else /dev/full
    QTest::addColumn<QString>("cause");
    // In each row, stdout either has no reader or is /dev/full, and the cause named differs
    // accordingly.
    QTest::newRow("run, closed pipe") << false << true << QStringLiteral("読み手のいないパイプです");
    QTest::newRow("run, full disk") << false << false << QStringLiteral("ディスクに空きがありません");
    QTest::newRow("check, closed pipe") << true << true << QStringLiteral("読み手のいないパイプです");
    QTest::newRow("check, full disk") << true << false << QStringLiteral("ディスクに空きがありません");
}

void TestCli::brokenStdoutStopsPrintingOnly()
{
    // pakrun-cli ... | head: the run goes on without printing, its log is saved whole, and
    // the failure is told once.
    QFETCH(bool, check);
    QFETCH(bool, closedPipe);
    QFETCH(QString, cause);
    CScriptDir dir;
    const QString strPath = dir.Write(QStringLiteral("out.txt"), "#Pakrun\r\n$[0] 41H,42H\r\n>START\r\n>SEND[0]\r\n"
                                                                 ">WAIT 200\r\n>SEND[0]\r\n>RECEIVE 2\r\n>END\r\n");
    const QString strLog = dir.Path(QStringLiteral("out.log"));
    const QStringList args = check ? QStringList{QStringLiteral("--check"), strPath}
                                   : QStringList{QStringLiteral("--device"), QStringLiteral("loop://"),
                                                 QStringLiteral("--log"), strLog, strPath};
    // The read end is closed at once, so the pipe has no reader for the child to write to.
    int fdPipe[2] = {-1, -1};
    QProcess process;
    if (closedPipe) {
        QCOMPARE(::pipe(fdPipe), 0);
        ::close(fdPipe[0]);
        const int fdWrite = fdPipe[1];
        // In the child, between fork and exec, stdout is replaced by the pipe's write end.
        process.setChildProcessModifier([fdWrite] { ::dup2(fdWrite, STDOUT_FILENO); });
    } else {
        // /dev/full refuses every write, as a full disk does.
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
    }
    process.start(CliPath(), args);
    // The parent's copy of the write end is closed, so no reader can ever appear.
    if (closedPipe)
        ::close(fdPipe[1]);
    QVERIFY(process.waitForFinished(kProcessBoundMs));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // The failure is told once and printing stops there. The exit is 2, yet the saved log checked
    // below is whole.
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             QStringLiteral("pakrun-cli: 標準出力に書けません: %1。表示はそこで止めました\n").arg(cause));
    QCOMPARE(process.exitCode(), 2);
    if (check)
        return;
    const QString strSaved = MaskTimeStamps(ReadFile(strLog));
    QVERIFY2(strSaved.endsWith(LogLines({QStringLiteral(">RECEIVE 2"), QStringLiteral("\t<< 2 byte(s) received. Status:OK"),
                                         TabDash(), QStringLiteral("\t0000 ; 41 42                                            : AB"),
                                         TabDash(), QStringLiteral(">END  at ####-##-## ##:##:##")})),
             qPrintable(strSaved));
}

/// Whether bytes hold a control byte other than TAB, CR and LF.
bool HasControlBytes(const QByteArray& bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char ch) {
        const auto b = static_cast<unsigned char>(ch);
        // DEL (0x7F) counts as a control byte too.
        return (b < 0x20 && b != '\t' && b != '\r' && b != '\n') || b == 0x7F;
    });
}

void TestCli::deviceControlBytesStayOffTheTerminal()
{
    // A lead byte followed by ESC [ 2 J (clear screen), one followed by a line feed, and a
    // pair that CP932 does not map (which its decoder turns into SUB): the dump shows the
    // first two as dots, the console the last as U+FFFD, and each dump line stays one line.
    pakrun::test::CPtyDevice device;
    // The nine bytes of the reply are exactly what >RECEIVE 9 waits for.
    device.Answer("\x05", "\x81\x1B[2J\x81\n\x85\x40");
    CScriptDir dir;
    const QString strPath = dir.Write(QStringLiteral("esc.txt"), "#Pakrun\r\n$[0] 05H\r\n>START\r\n>SEND[0]\r\n>RECEIVE 9\r\n>END\r\n");
    const QString strLog = dir.Path(QStringLiteral("esc.log"));
    const CliResult result = RunCli(
        {QStringLiteral("--device"), QString::fromStdString(device.SlavePath()), QStringLiteral("--log"), strLog, strPath});
    QCOMPARE(QString::fromUtf8(result.err), QString());
    QCOMPARE(result.nExit, 0);
    // toHex puts the bytes into the failure message, because raw text there would itself reach the
    // terminal.
    QVERIFY2(!HasControlBytes(result.out), result.out.toHex(' ').constData());
    QVERIFY2(MaskTimeStamps(result.out)
                 .endsWith(LogLines({QStringLiteral(">RECEIVE 9"), QStringLiteral("\t<< 9 byte(s) received. Status:OK"), TabDash(),
                                     QStringLiteral("\t0000 ; 81 1B 5B 32 4A 81 0A 85 40                       : ..[2J..\uFFFD"),
                                     TabDash(), QStringLiteral(">END  at ####-##-## ##:##:##")})),
             result.out.constData());
    // The file keeps the log's own bytes: the unmapped pair as it came.
    const QByteArray saved = ReadFile(strLog);
    QVERIFY(!HasControlBytes(saved));
    // The file keeps 85 40 as they came, while the console showed U+FFFD in their place.
    QVERIFY(saved.contains(": ..[2J..\x85\x40\r\n"));
}

void TestCli::checkShowsControlCharacters()
{
    // Texts of the script are printed with their control characters written out; whether
    // this setting is refused or printed, no ESC reaches the terminal.
    CScriptDir dir;
    const QString strPath = dir.Write(QStringLiteral("esc.txt"),
                                      "#Pakrun\r\n$Setting \"9600,n,8,1\x1B[2J\"\r\n$[0] 81H,1BH,\"[2J\",81H,0AH\r\n>START\r\n");
    const CliResult result = RunCli({QStringLiteral("--check"), strPath});
    QVERIFY2(!HasControlBytes(result.out), result.out.toHex(' ').constData());
    QVERIFY2(!HasControlBytes(result.err), result.err.toHex(' ').constData());
    // --check ends lines with LF only, so stdout holds no CR at all.
    QVERIFY2(!result.out.contains('\r'), result.out.toHex(' ').constData());
    // The setting may be refused or accepted. Only when accepted is the printed form checked: ESC
    // written as \x1B, and 0A as a dot in the text column.
    if (result.nExit == 0) {
        QCOMPARE(QString::fromUtf8(result.out),
                 QStringLiteral("$Setting \"9600,n,8,1\\x1B[2J\"\n$[0] 7 byte(s)\n"
                                "0000 ; 81 1B 5B 32 4A 81 0A                             : ..[2J..\n"));
    }
    // Nor through a script's name on stderr: in a box of the script, or in a file failure.
    const QString strNamed = dir.Write(QStringLiteral("red\x1B[31m\a.txt"), "#Pakrun\r\n>START\r\n>SEND[0]\r\n");
    const CliResult named = RunCli({QStringLiteral("--check"), strNamed, strNamed + QStringLiteral("\x1B[2J")});
    QVERIFY2(!HasControlBytes(named.err), named.err.toHex(' ').constData());
    // ESC is shown as \x1B and BEL as \x07 in the printed name.
    QVERIFY2(named.err.startsWith(dir.Path(QStringLiteral("red\\x1B[31m\\x07.txt:3: ")).toUtf8()), named.err.constData());
    QVERIFY2(named.err.contains(".txt\\x1B[2J"), named.err.constData());
}

void TestCli::logNamingTheScriptRefused_data()
{
    QTest::addColumn<QString>("logName");  // how --log names the script "run.txt"
    QTest::addColumn<QString>("linkKind");  // "symlink", "hardlink" or empty: logName made as that link
    // There are four ways to name the script as the log: the same path, a path through sub/.., a
    // symbolic link and a hard link. Each is refused as a usage error with exit 64, and the script
    // keeps its bytes.
    QTest::newRow("same path") << QStringLiteral("run.txt") << QString();
    QTest::newRow("another spelling") << QStringLiteral("sub/../run.txt") << QString();
    QTest::newRow("symbolic link") << QStringLiteral("link.txt") << QStringLiteral("symlink");
    QTest::newRow("hard link") << QStringLiteral("hard.txt") << QStringLiteral("hardlink");
}

void TestCli::logNamingTheScriptRefused()
{
    QFETCH(QString, logName);
    QFETCH(QString, linkKind);
    CScriptDir dir;
    const QByteArray script("#Pakrun\r\n>START\r\n>END\r\n");
    const QString strPath = dir.Write(QStringLiteral("run.txt"), script);
    // sub must exist so that sub/../run.txt resolves to the script.
    QVERIFY(QDir(dir.Path(QString())).mkdir(QStringLiteral("sub")));
    const QString strLog = dir.Path(logName);
    if (linkKind == QLatin1String("symlink"))
        QVERIFY(QFile::link(strPath, strLog));
    else if (linkKind == QLatin1String("hardlink"))
        QCOMPARE(::link(QFile::encodeName(strPath).constData(), QFile::encodeName(strLog).constData()), 0);

    const CliResult result =
        RunCli({QStringLiteral("--device"), QStringLiteral("loop://"), QStringLiteral("--log"), strLog, strPath});
    QVERIFY2(result.err.startsWith("pakrun-cli: --log '") && result.err.contains(strPath.toUtf8()), result.err.constData());
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.nExit, 64);
    QCOMPARE(ReadFile(strPath), script);
}


void TestCli::floodStopsTheRunWithItsLogKept_data()
{
    QTest::addColumn<QString>("limitMiB");       // --receive-limit
    QTest::addColumn<int>("addressSpaceMiB");    // the child's RLIMIT_AS; 0 for none
    QTest::addColumn<int>("floodMiB");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QByteArray>("countLine");
    // --receive-limit 1 stops the receive at exactly 1 MiB, 1,048,576 bytes, out of the 3 MiB the
    // device sends.
    QTest::newRow("past the receive limit") << QStringLiteral("1") << 0 << 3
                                            << QStringLiteral("受信したデータが 1 回の受信の上限 1 MiB に達しました")
                                            << QByteArray("\t<< 1048576 byte(s) received. Status:OVERFLOW\r\n");
    // Far less address space than the limit allows: the growth of the receive fails.
    QTest::newRow("out of memory") << QStringLiteral("2047") << 90 << 48 << QStringLiteral("メモリが足りなくなりました")
                                   << QByteArray(" byte(s) received. Status:OVERFLOW\r\n");
}

void TestCli::floodStopsTheRunWithItsLogKept()
{
    // A device floods a receive that waits for a byte it never sends: the run stops at the
    // receive's line with exit 2, the log keeps the bytes taken with OVERFLOW and is saved,
    // and the report says why.
    QFETCH(QString, limitMiB);
    QFETCH(int, addressSpaceMiB);
    QFETCH(int, floodMiB);
    QFETCH(QString, cause);
    QFETCH(QByteArray, countLine);
#ifdef __SANITIZE_ADDRESS__
    // AddressSanitizer reserves far more address space for its shadow than the cap allows.
    if (addressSpaceMiB > 0)
        QSKIP("an address-space cap cannot hold a program built with AddressSanitizer");
#endif
    pakrun::test::CPtyDevice device;
    // The shift by 20 multiplies by 1,048,576, so FloodBytes gets floodMiB mebibytes.
    device.Answer("\x01", pakrun::test::CPtyDevice::FloodBytes(static_cast<std::size_t>(floodMiB) << 20));
    CScriptDir dir;
    const QString strPath = dir.Write(QStringLiteral("flood.txt"), "#Pakrun\r\n$[0] 01H\r\n$[1] 0FFH\r\n>START\r\n>SEND[0]\r\n"
                                                                   ">RECEIVE[1]\r\n>END\r\n");
    const QString strLog = dir.Path(QStringLiteral("flood.log"));
    const QString strJson = dir.Path(QStringLiteral("flood.json"));

    QProcess process;
    process.setProcessEnvironment(CliEnvironment());
    // stdout goes nowhere, since megabytes of dump would only slow the test down.
    process.setStandardOutputFile(QProcess::nullDevice());
    // The modifier runs in the child, so only pakrun-cli's address space is capped, with the soft
    // and hard limits alike. 90 MiB is far below the 2,047 MiB receive limit.
    process.setChildProcessModifier([addressSpaceMiB] {
        if (addressSpaceMiB > 0) {
            const rlimit limit{rlim_t(addressSpaceMiB) << 20, rlim_t(addressSpaceMiB) << 20};
            ::setrlimit(RLIMIT_AS, &limit);
        }
    });
    process.start(CliPath(), {QStringLiteral("--receive-limit"), limitMiB, QStringLiteral("--device"),
                              QString::fromStdString(device.SlavePath()), QStringLiteral("--log"), strLog,
                              QStringLiteral("--report"), strJson, strPath});
    QVERIFY(process.waitForFinished(kProcessBoundMs));
    const QString strErr = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    QCOMPARE(strErr, QStringLiteral("pakrun-cli: 6 行目で実行を止めました: %1。ここまでのログは残します\n").arg(cause));
    const QByteArray log = ReadFile(strLog);
    QVERIFY2(log.startsWith("Pakrun - "), log.left(200).constData());
    QVERIFY(log.contains(">RECEIVE[1]\r\n\t<< "));
    // In the out-of-memory row, how many bytes were taken depends on where the allocation failed,
    // so only the end of the count line is matched.
    QVERIFY(log.contains(countLine));
    // The log ends with the closing tab-dash line of the dump of the bytes taken.
    QVERIFY(log.endsWith("\t" + Dash().toLatin1() + "\r\n"));
    const QJsonObject script = QJsonDocument::fromJson(ReadFile(strJson)).object()[QStringLiteral("scripts")].toArray()[0].toObject();
    // The report's outcome is out-of-memory in both rows, the receive-limit row included.
    QCOMPARE(script[QStringLiteral("outcome")].toString(), QStringLiteral("out-of-memory"));
    QCOMPARE(script[QStringLiteral("error")].toObject()[QStringLiteral("line")].toInt(), 6);
    // steps[1] is >RECEIVE[1], after >SEND[0].
    QCOMPARE(script[QStringLiteral("steps")].toArray()[1].toObject()[QStringLiteral("status")].toString(), QStringLiteral("OVERFLOW"));
}

void TestCli::logDirReplacesALinkInIt()
{
    // A link planted in the log folder under the log's name is replaced, never followed.
    CScriptDir dir;
    const QString strPath = dir.Write(QStringLiteral("any.txt"), "#Pakrun\r\n>START\r\n>END\r\n");
    const QString strMine = dir.Write(QStringLiteral("mine.txt"), "precious\n");
    QVERIFY(QDir().mkpath(dir.Path(QStringLiteral("logs"))));
    const QString strLog = dir.Path(QStringLiteral("logs/any.log"));
    // logs/any.log starts out as a link to mine.txt.
    QVERIFY(QFile::link(strMine, strLog));
    const CliResult result = RunCli({QStringLiteral("--device"), QStringLiteral("loop://"), QStringLiteral("--log-dir"),
                                     dir.Path(QStringLiteral("logs")), strPath});
    QCOMPARE(result.nExit, 0);
    // The link was replaced by the log, and mine.txt keeps its content.
    QVERIFY(!QFileInfo(strLog).isSymLink());
    QCOMPARE(ReadFile(strLog), ToCp932(QString::fromUtf8(result.out)));
    QCOMPARE(ReadFile(strMine), QByteArray("precious\n"));
}

void TestCli::scriptNamedInCp932()
{
    // A script copied from Windows keeps its CP932 name (テスト.txt), which is no UTF-8: it is
    // run by its bytes, the log is titled with them, and a message shows them as \xNN. The
    // name goes through a shell, as QProcess passes no bytes that are not UTF-8.
    CScriptDir dir;
    // The name's bytes go straight to open, not through QString, so they stay exactly as written.
    const QByteArray baName = "\x83\x65\x83\x58\x83\x67.txt";
    const QByteArray baPath = QFile::encodeName(dir.Path(QString())) + '/' + baName;
    const QByteArray script = "#Pakrun\r\n$[0] 01H\r\n>START\r\n>SEND[0]\r\n>RECEIVE 1\r\n>END\r\n";
    const int fd = ::open(baPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, script.constData(), static_cast<std::size_t>(script.size())), script.size());
    ::close(fd);
    // The shell's printf builds the name from octal escapes. %1 inserts a suffix before .txt:
    // empty for the real file, "-gone" for one that does not exist.
    const QString strName = QStringLiteral("\"$(printf '\\203e\\203X\\203g%1.txt')\"");
    const auto RunInDir = [&](const QString& strArgs) {
        QProcess process;
        process.setProcessEnvironment(CliEnvironment());
        process.setWorkingDirectory(dir.Path(QString()));
        // The shell execs its $0, the program's path, with the arguments in strArgs, so the name
        // reaches pakrun-cli as bytes.
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec \"$0\" ") + strArgs, CliPath()});
        process.waitForFinished(kProcessBoundMs);
        // The exit code is taken as it is, without checking for a normal exit.
        return CliResult{process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    };
    const CliResult check = RunInDir(QStringLiteral("--check ") + strName.arg(QString()));
    QCOMPARE(check.nExit, 0);
    // Its log in a --log-dir folder is named by the same bytes.
    QVERIFY(QDir().mkpath(dir.Path(QStringLiteral("logs"))));
    const CliResult run = RunInDir(QStringLiteral("--device loop:// --log-dir logs ") + strName.arg(QString()));
    QCOMPARE(run.nExit, 0);
    const QByteArray baLogPath = QFile::encodeName(dir.Path(QStringLiteral("logs"))) + "/\x83\x65\x83\x58\x83\x67.log";
    QByteArray log(4096, '\0');
    const int nLog = ::open(baLogPath.constData(), O_RDONLY);
    QVERIFY2(nLog >= 0, baLogPath.constData());
    // A read error returns -1, which is clamped to 0, so truncate leaves an empty log.
    log.truncate(std::max<ssize_t>(0, ::read(nLog, log.data(), static_cast<std::size_t>(log.size()))));
    ::close(nLog);
    QVERIFY2(log.startsWith(ToCp932(QStringLiteral("Pakrun - 実行結果 [ テスト.txt ]\r\n"))), log.left(80).constData());
    QCOMPARE(log, ToCp932(QString::fromUtf8(run.out)));
    const CliResult missing = RunInDir(QStringLiteral("--check ") + strName.arg(QStringLiteral("-gone")));
    QCOMPARE(missing.nExit, 2);
    // Each byte that is not valid UTF-8 is written as \xNN, and the rest of the name appears as it
    // is.
    QVERIFY2(missing.err.contains("'\\x83e\\x83X\\x83g-gone.txt' "), missing.err.constData());
}

QTEST_GUILESS_MAIN(TestCli)
#include "CliTest.moc"
