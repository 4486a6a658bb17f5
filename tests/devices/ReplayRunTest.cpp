// replay:// of logs that pakrun-cli recorded from loop:// and from the device simulator:
// the same script runs to the same log, a script that sends otherwise fails at the step
// that differs, and a file that is no log is refused at open.

#include "CliRunner.h"
#include "PtyDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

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
    const CliResult missing = cli.Run({QStringLiteral("--device"), QStringLiteral("replay:///nonexistent/run.log"), strScript});
    EXPECT_EQ(missing.nExit, 2);
    EXPECT_NE(Text(missing.err).find("cannot read the log /nonexistent/run.log"), std::string::npos) << Text(missing.err);
}

} // namespace
} // namespace pakrun
