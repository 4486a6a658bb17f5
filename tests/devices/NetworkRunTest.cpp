// Runs of pakrun-cli on rfc2217:// and socket:// through the real ser2net: a reply that
// comes in many TCP segments, a server killed during a run, and four runs at once.

#include "CliRunner.h"
#include "PtyDevice.h"
#include "Ser2net.h"

#include <gtest/gtest.h>

#include <QString>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace pakrun {
namespace {

using namespace std::chrono_literals;
using test::CCliRunner;
using test::CliResult;
using test::CPtyDevice;
using test::CSer2net;

// Bounds how long the killed-server test polls the run's output for its first receive before
// giving up.
constexpr auto kBound = 20s;
// The request every simulated device here answers: STX, PING, ETX, the same bytes as packet [0] of
// PingScript.
const std::string kPing = "\x02PING\x03";

// The reply text goes into packet [1], so each run expects a reply of its own and devices can be
// told apart by what they send back.
QStringList PingScript(const QString& strReply)
{
    return {QStringLiteral("#Pakrun"), QStringLiteral("$Setting \"19200,n,8,1\""), QStringLiteral("$[0] 02H,\"PING\",03H"),
            QStringLiteral("$[1] 02H,\"%1\",03H").arg(strReply), QStringLiteral(">START"), QStringLiteral(">SEND[0]"),
            QStringLiteral(">RECEIVE[1]"), QStringLiteral(">END")};
}

std::string Text(const QByteArray& bytes)
{
    return bytes.toStdString();
}

class NetworkRun : public ::testing::Test {
protected:
    // A fatal assertion in SetUp stops the test before its body runs, so no test here goes on
    // without ser2net.
    void SetUp() override { ASSERT_TRUE(CSer2net::IsInstalled()) << "ser2net is not installed: run scripts/setup.sh"; }

    CCliRunner m_cli;
};

TEST_F(NetworkRun, APacketMatchesAcrossTcpSegments)
{
    CPtyDevice device;
    CPtyDevice rawDevice;
    CSer2net server({device.SlavePath(), rawDevice.SlavePath()});
    // One byte at a time with a pause between: ser2net passes each on in a segment of its own.
    for (CPtyDevice* pDevice : {&device, &rawDevice})
        pDevice->Answer(kPing, "noise\x02PONG-0123456789\x03", {0ms, 1, 15ms});
    // The script expects PONG-0123456789 between STX and ETX; the noise in front of it has to be
    // passed over.
    const QString strScript = m_cli.WriteScript(QStringLiteral("ping.txt"), PingScript(QStringLiteral("PONG-0123456789")));
    for (const std::string& strUrl : {server.Rfc2217Url(0), server.SocketUrl(1)}) {
        const CliResult result = m_cli.Run({QStringLiteral("--device"), QString::fromStdString(strUrl), strScript});
        EXPECT_EQ(result.nExit, 0) << strUrl << ": " << Text(result.err);
        // 22 bytes are 5 of noise, STX, 5 of PONG-, 10 digits and ETX, so the count includes the
        // bytes that came before the packet.
        EXPECT_NE(Text(result.out).find("<< 22 byte(s) received. Status:OK"), std::string::npos) << Text(result.out);
        EXPECT_NE(Text(result.out).find(">END"), std::string::npos);
    }
}

TEST_F(NetworkRun, AServerKilledDuringARunLosesTheLineAndKeepsTheLog)
{
    CPtyDevice device;
    CSer2net server({device.SlavePath()});
    // Only the start of the expected frame comes back: STX, P and O.
    device.Answer(kPing, "\x02PO");
    // RECEIVE 3 takes those three bytes, then RECEIVE[1] waits for a packet that never arrives,
    // which keeps the run busy until the server is killed.
    const QString strScript = m_cli.WriteScript(QStringLiteral("ping.txt"),
        {QStringLiteral("#Pakrun"), QStringLiteral("$[0] 02H,\"PING\",03H"), QStringLiteral("$[1] 02H,\"PONG\",03H"),
         QStringLiteral(">START"), QStringLiteral(">SEND[0]"), QStringLiteral(">RECEIVE 3"), QStringLiteral(">RECEIVE[1]"),
         QStringLiteral(">END")});
    const QString strLog = m_cli.Path(QStringLiteral("run.log"));
    const QString strUrl = QString::fromStdString(server.Rfc2217Url(0));
    // Started rather than run, because the test has to kill ser2net while the run is still
    // waiting.
    const auto pProcess = m_cli.Start({QStringLiteral("--device"), strUrl, QStringLiteral("--log"), strLog, strScript});
    // Once the first receive is logged the run goes on to wait for a packet that never comes.
    const QByteArray firstReceived = "\t0000 ; 02 50 4F ";
    QByteArray out;
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    // The loop ends on the marker, at kBound, or when the process exits on its own; each wait
    // lasts at most 100 ms.
    while (!out.contains(firstReceived) && std::chrono::steady_clock::now() < deadline &&
           pProcess->state() == QProcess::Running) {
        pProcess->waitForReadyRead(100);
        out += pProcess->readAllStandardOutput();
    }
    // Without the marker the kill would test nothing; the process is finished first so its output
    // goes into the message, and FAIL returns from the test.
    if (!out.contains(firstReceived)) {
        const CliResult early = CCliRunner::Finish(*pProcess);
        FAIL() << "the run did not wait: " << Text(out + early.out) << Text(early.err);
    }
    server.Kill();
    const CliResult result = CCliRunner::Finish(*pProcess);
    EXPECT_EQ(result.nExit, 2) << Text(result.err);
    EXPECT_NE(Text(result.err).find(strUrl.toStdString() + ": the line was lost"), std::string::npos) << Text(result.err);
    const std::string strSaved = Text(CCliRunner::ReadFile(strLog));
    EXPECT_NE(strSaved.find("<< 3 byte(s) received. Status:OK"), std::string::npos) << strSaved;
    // The saved log keeps the three bytes received OK and then records RECEIVE[1] with 0 bytes and
    // LINE LOST.
    EXPECT_NE(strSaved.find(">RECEIVE[1]\r\n\t<< 0 byte(s) received. Status:LINE LOST"), std::string::npos) << strSaved;
}

TEST_F(NetworkRun, FourRunsAtOnceEachGetTheirOwnDevice)
{
    constexpr std::size_t kDevices = 4;
    std::vector<std::unique_ptr<CPtyDevice>> devices;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < kDevices; ++i) {
        devices.push_back(std::make_unique<CPtyDevice>());
        // Each device answers with its own index, so a run that reached another device's pty would
        // receive the wrong reply.
        devices.back()->Answer(kPing, "\x02PONG-" + std::to_string(i) + "\x03", {5ms, 2, 5ms});
        paths.push_back(devices.back()->SlavePath());
    }
    CSer2net server(paths);
    std::vector<std::unique_ptr<QProcess>> processes;
    for (std::size_t i = 0; i < kDevices; ++i) {
        const QString strName = QStringLiteral("device%1.txt").arg(i);
        const QString strScript = m_cli.WriteScript(strName, PingScript(QStringLiteral("PONG-%1").arg(i)));
        const std::string strUrl = i % 2 == 0 ? server.Rfc2217Url(i) : server.SocketUrl(i);
        // All four runs are started before any is finished, so they overlap.
        processes.push_back(m_cli.Start({QStringLiteral("--device"), QString::fromStdString(strUrl), QStringLiteral("--log"),
                                         m_cli.Path(strName + QStringLiteral(".log")), strScript}));
    }
    for (std::size_t i = 0; i < kDevices; ++i) {
        const CliResult result = CCliRunner::Finish(*processes[i]);
        EXPECT_EQ(result.nExit, 0) << "device " << i << ": " << Text(result.err);
        const std::string strLog = Text(CCliRunner::ReadFile(m_cli.Path(QStringLiteral("device%1.txt.log").arg(i))));
        // Hex of STX, PONG-, the digit and ETX; the digit's code is 0x30 plus i, so device 2 gives
        // 32.
        const std::string strReply = "\t0000 ; 02 50 4F 4E 47 2D 3" + std::to_string(i) + " 03";
        // 8 bytes: STX, 5 of PONG-, one digit and ETX.
        EXPECT_NE(strLog.find("<< 8 byte(s) received. Status:OK\r\n"), std::string::npos) << strLog;
        EXPECT_NE(strLog.find(strReply), std::string::npos) << "device " << i << ":\n" << strLog;
        EXPECT_NE(strLog.find(">END"), std::string::npos);
    }
}

} // namespace
} // namespace pakrun
