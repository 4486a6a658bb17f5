// replay:// of logs that pakrun-cli recorded from loop:// and from the device simulator:
// the same script runs to the same log, a script that sends otherwise fails at the step
// that differs, and a file that is no log is refused at open.

#include "CliRunner.h"
#include "PtyDevice.h"

#include <gtest/gtest.h>

#include <QFile>

#include <chrono>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>

namespace pakrun {
namespace {

using namespace std::chrono_literals;
using test::CCliRunner;
using test::CliResult;
using test::CPtyDevice;

std::string Text(const QByteArray& bytes)
{
    return bytes.toStdString();
}

QStringList Script(const QString& strSecondPacket)
{
    return {QStringLiteral("#Pakrun"), QStringLiteral("$Setting \"19200,n,8,1\""), QStringLiteral("$[0] 02H,\"HELLO\",03H"),
            QStringLiteral("$[1] %1").arg(strSecondPacket), QStringLiteral("$[2] 06H"), QStringLiteral(">START"),
            QStringLiteral(">SEND[0]"), QStringLiteral(">RECEIVE[0]"), QStringLiteral(">SEND[1]"), QStringLiteral(">RECEIVE[1]"),
            QStringLiteral(">WAIT 50"), QStringLiteral(">RECEIVE"), QStringLiteral(">SEND[2]"), QStringLiteral(">RECEIVE 1"),
            QStringLiteral(">END")};
}

class ReplayRun : public ::testing::TestWithParam<bool> {
protected:
    /// Records a run of the script on loop:// or on the simulator; returns the log's path.
    QString Record()
    {
        const QString strLog = m_cli.Path(QStringLiteral("recorded.log"));
        QString strDevice = QStringLiteral("loop://");
        if (GetParam()) {
            m_device.Answer("\x02HELLO\x03", "\x02HELLO\x03");
            // Bytes whose character column holds CR, LF and NUL after a CP932 lead byte.
            m_device.Answer("\xFF\x81\n", std::string("\x81\r\0\xFF" "after\x81\n\xFF\x81\n", 14));
            m_device.Answer("\x06", "!");
            strDevice = QString::fromStdString(m_device.SlavePath());
        }
        const CliResult result = m_cli.Run({QStringLiteral("--device"), strDevice, QStringLiteral("--log"), strLog, m_strScript});
        EXPECT_EQ(result.nExit, 0) << Text(result.err);
        return strLog;
    }

    CCliRunner m_cli;
    CPtyDevice m_device;
    QString m_strScript = m_cli.WriteScript(QStringLiteral("script.txt"), Script(QStringLiteral("0FFH,81H,0AH")));
};

TEST_P(ReplayRun, TheSameScriptRunsToTheSameLog)
{
    const QString strRecorded = Record();
    const QString strReplayed = m_cli.Path(QStringLiteral("replayed.log"));
    const CliResult result = m_cli.Run({QStringLiteral("--device"), QStringLiteral("replay://") + strRecorded,
                                        QStringLiteral("--log"), strReplayed, m_strScript});
    EXPECT_EQ(result.nExit, 0) << Text(result.err);
    const QByteArray recorded = CCliRunner::MaskTimeStamps(CCliRunner::ReadFile(strRecorded));
    EXPECT_TRUE(recorded.contains("Status:OK"));
    EXPECT_EQ(Text(CCliRunner::MaskTimeStamps(CCliRunner::ReadFile(strReplayed))), Text(recorded));
}

TEST_P(ReplayRun, ADifferentSendFailsAtItsStepNamingBothByteStrings)
{
    const QString strRecorded = Record();
    const QString strOther = m_cli.WriteScript(QStringLiteral("other.txt"), Script(QStringLiteral("0FFH,81H,0DH")));
    const QString strReplayed = m_cli.Path(QStringLiteral("replayed.log"));
    const CliResult result = m_cli.Run({QStringLiteral("--device"), QStringLiteral("replay://") + strRecorded,
                                        QStringLiteral("--log"), strReplayed, strOther});
    EXPECT_EQ(result.nExit, 2);
    EXPECT_NE(Text(result.err).find("replay step 2: the script sent FF 81 0D, but the log sent FF 81 0A (>SEND[1] on line"),
              std::string::npos)
        << Text(result.err);
    // The run up to the failure is kept: the first exchange matched.
    EXPECT_TRUE(CCliRunner::ReadFile(strReplayed).contains(">RECEIVE[0]\r\n\t<< 7 byte(s) received. Status:OK"));
}

INSTANTIATE_TEST_SUITE_P(RecordedFrom, ReplayRun, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Simulator" : "Loopback"; });

TEST(Replay, AFileThatIsNoLogIsRefusedAtOpen)
{
    CCliRunner cli;
    const QString strScript = cli.WriteScript(QStringLiteral("script.txt"), Script(QStringLiteral("1")));
    const CliResult result = cli.Run({QStringLiteral("--device"), QStringLiteral("replay://") + strScript, strScript});
    EXPECT_EQ(result.nExit, 2);
    EXPECT_NE(Text(result.err).find("is not a Pakrun log that can be replayed: line 1: this is not a saved Pakrun log: it does not begin "
                                       "with its header"), std::string::npos)
        << Text(result.err);
}

/// A path that replay:// must not read, and what the refusal says of it.
struct RefusedLog {
    const char* pszName;
    std::function<QString(CCliRunner&)> fnMake;
    const char* pszCause;
};

std::ostream& operator<<(std::ostream& os, const RefusedLog& c) { return os << c.pszName; }

class ReplayRefused : public ::testing::TestWithParam<RefusedLog> {};

TEST_P(ReplayRefused, AtOnceNamingWhy)
{
    // Each is refused at the open, without reading: a pipe no one writes to would hold the
    // open, /dev/zero would never end. The run's --timeout is never reached.
    CCliRunner cli;
    const QString strScript = cli.WriteScript(QStringLiteral("script.txt"), Script(QStringLiteral("1")));
    const QString strLog = GetParam().fnMake(cli);
    const auto start = std::chrono::steady_clock::now();
    const CliResult result = cli.Run({QStringLiteral("--timeout"), QStringLiteral("2"), QStringLiteral("--device"),
                                      QStringLiteral("replay://") + strLog, strScript});
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_EQ(result.nExit, 2);
    EXPECT_NE(Text(result.err).find(GetParam().pszCause), std::string::npos) << Text(result.err);
}

QString MakeFifo(CCliRunner& cli)
{
    const QString strPath = cli.Path(QStringLiteral("run.fifo"));
    EXPECT_EQ(::mkfifo(QFile::encodeName(strPath).constData(), 0600), 0);
    return strPath;
}

const RefusedLog kRefused[] = {
    {"Fifo", MakeFifo, "is not a regular file"},
    {"DevZero", [](CCliRunner&) { return QStringLiteral("/dev/zero"); }, "cannot read the log /dev/zero (it is not a regular file)"},
    {"Folder", [](CCliRunner& cli) { return cli.Path(QString()); }, "(it is a folder)"},
    {"Missing", [](CCliRunner&) { return QStringLiteral("/nonexistent/run.log"); }, "the replay log /nonexistent/run.log does not exist"},
};

INSTANTIATE_TEST_SUITE_P(Replay, ReplayRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.pszName); });

/// The log of a run on loop:// of one exchange, split into its header, its entries up to
/// >END, and the >END line.
struct SplitLog {
    QByteArray header;
    QByteArray body;
    QByteArray end;
};

SplitLog RecordOneExchange(CCliRunner& cli, const QStringList& script)
{
    const QString strLog = cli.Path(QStringLiteral("one.log"));
    const CliResult result = cli.Run({QStringLiteral("--device"), QStringLiteral("loop://"), QStringLiteral("--log"), strLog,
                                      cli.WriteScript(QStringLiteral("one.txt"), script)});
    EXPECT_EQ(result.nExit, 0) << Text(result.err);
    const QByteArray log = CCliRunner::ReadFile(strLog);
    qsizetype nBody = 0;
    for (int i = 0; i < 7; ++i)
        nBody = log.indexOf("\r\n", nBody) + 2;
    const qsizetype nEnd = log.indexOf(">END  at ");
    return {log.left(nBody), log.mid(nBody, nEnd - nBody), log.mid(nEnd)};
}

TEST(Replay, AFiveHundredMegabyteLogPlaysWithinTheTimeoutInBoundedMemory)
{
    // A log of 500 MB (one exchange recorded, then repeated, written in big blocks) is read
    // as the script sends: a thousand exchanges play within --timeout 2, and the player
    // holds far less than the log in memory.
    constexpr int kExchanges = 1000;
    constexpr qint64 kLogBytes = qint64{500} * 1000 * 1000;
    CCliRunner cli;
    const QStringList exchange = {QStringLiteral(">SEND[0]"), QStringLiteral(">RECEIVE[0]")};
    QStringList script = {QStringLiteral("#Pakrun"), QStringLiteral("$Setting \"19200,n,8,1\""),
                          QStringLiteral("$[0] 02H,\"HELLO\",03H"), QStringLiteral(">START")};
    const SplitLog one = RecordOneExchange(cli, script + exchange + QStringList{QStringLiteral(">END")});
    ASSERT_FALSE(one.body.isEmpty());

    const QString strLog = cli.Path(QStringLiteral("huge.log"));
    QFile file(strLog);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(one.header), one.header.size());
    const QByteArray block = one.body.repeated(qMax<qsizetype>(1, (qsizetype{4} << 20) / one.body.size()));
    while (file.size() < kLogBytes)
        ASSERT_EQ(file.write(block), block.size());
    ASSERT_EQ(file.write(one.end), one.end.size());
    file.close();

    for (int i = 0; i < kExchanges; ++i)
        script += exchange;
    script += QStringLiteral(">END");
    const QString strReplayed = cli.Path(QStringLiteral("replayed.log"));
    const CliResult result = cli.Run({QStringLiteral("--timeout"), QStringLiteral("2"), QStringLiteral("--device"),
                                      QStringLiteral("replay://") + strLog, QStringLiteral("--log"), strReplayed,
                                      cli.WriteScript(QStringLiteral("many.txt"), script)});
    ASSERT_EQ(result.nExit, 0) << Text(result.err);
    EXPECT_EQ(CCliRunner::ReadFile(strReplayed).count("Status:OK"), kExchanges);

    rusage usage {};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    const qint64 nMaxRssBytes = qint64{usage.ru_maxrss} * 1024;
    EXPECT_LT(nMaxRssBytes, kLogBytes / 5) << "largest child's resident memory";
}

} // namespace
} // namespace pakrun
