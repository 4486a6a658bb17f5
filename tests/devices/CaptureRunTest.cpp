// pakrun-cli --capture: the pcapng file of a call, read by the real tshark. The bytes of
// every run come in the order they went and came, each piece with its direction and a time
// that never goes back.

#include "CliRunner.h"
#include "PtyDevice.h"
#include "log/Pcapng.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <string>
#include <vector>

namespace pakrun {
namespace {

using namespace std::chrono_literals;
using test::CCliRunner;
using test::CliResult;
using test::CPtyDevice;

// The longest time tshark may take to read a capture, in milliseconds.
constexpr int kTsharkBoundMs = 60000;

/// One packet as tshark shows it.
struct CapturedPacket {
    std::string strInterface;
    unsigned int nDirectionFlag = 0;  ///< 1 inbound, 2 outbound
    double dTime = 0;
    std::string strBytes;
};

/// The packets of strFile as tshark reads them; fails the test when tshark cannot.
std::vector<CapturedPacket> ReadWithTshark(const QString& strFile)
{
    const QString strTshark = QStandardPaths::findExecutable(QStringLiteral("tshark"));
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // The exit-code check below still fails the test.
    EXPECT_FALSE(strTshark.isEmpty()) << "tshark is not installed: run scripts/setup.sh";
    QProcess tshark;
    // With -T fields, tshark prints one line per packet: interface name, direction flag, epoch
    // time and data as hex, separated by tabs in that order.
    tshark.start(strTshark, {QStringLiteral("-r"), strFile, QStringLiteral("-T"), QStringLiteral("fields"),
                             QStringLiteral("-e"), QStringLiteral("frame.interface_name"), QStringLiteral("-e"),
                             QStringLiteral("frame.packet_flags_direction"), QStringLiteral("-e"),
                             QStringLiteral("frame.time_epoch"), QStringLiteral("-e"), QStringLiteral("data")});
    // A tshark that overruns the bound is killed, and the exit-code check below then reports it.
    if (!tshark.waitForFinished(kTsharkBoundMs))
        tshark.kill();
    EXPECT_EQ(tshark.exitCode(), 0) << tshark.readAllStandardError().toStdString();
    std::vector<CapturedPacket> packets;
    for (const QByteArray& line : tshark.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // Lines without exactly four fields are skipped, such as the empty line after the final
        // newline.
        if (fields.size() != 4)
            continue;
        // The direction flag is parsed in base 16, and the hex data is turned back into raw bytes.
        packets.push_back({fields[0].toStdString(), fields[1].toUInt(nullptr, 16), fields[2].toDouble(),
                           QByteArray::fromHex(fields[3]).toStdString()});
    }
    return packets;
}

/// The conversation: the bytes of each stretch of packets in one direction, "> " for sent
/// and "< " for received.
std::vector<std::string> Conversation(const std::vector<CapturedPacket>& packets)
{
    // A new turn starts whenever the interface name changes; "sent" opens with "> " and any other
    // name with "< ". For example, sent, received, received, sent gives three turns.
    std::vector<std::string> turns;
    std::string strLastInterface;
    for (const CapturedPacket& packet : packets) {
        if (packet.strInterface != strLastInterface)
            turns.push_back(packet.strInterface == "sent" ? "> " : "< ");
        // Consecutive packets on one interface add to the same turn.
        turns.back() += packet.strBytes;
        strLastInterface = packet.strInterface;
    }
    return turns;
}

const std::string kPing = "\x02PING\x03";
const std::string kPong = "\x02PONG\x03";

TEST(CaptureRun, TsharkShowsTheBytesOfEveryRunInOrderWithTheirDirections)
{
    CPtyDevice device;
    // The reply comes in pieces, so that one answer is several received packets.
    device.Answer(kPing, kPong, {0ms, 2, 20ms});
    CCliRunner cli;
    // Each script sends PING and awaits PONG twice.
    const QStringList script = {QStringLiteral("#Pakrun"), QStringLiteral("$[0] 02H,\"PING\",03H"),
                                QStringLiteral("$[1] 02H,\"PONG\",03H"), QStringLiteral(">START"),
                                QStringLiteral(">SEND[0]"), QStringLiteral(">RECEIVE[1]"), QStringLiteral(">SEND[0]"),
                                QStringLiteral(">RECEIVE[1]"), QStringLiteral(">END")};
    const QString strFirst = cli.WriteScript(QStringLiteral("first.txt"), script);
    const QString strSecond = cli.WriteScript(QStringLiteral("second.txt"), script);
    const QString strCapture = cli.Path(QStringLiteral("run.pcapng"));
    // Both scripts run in one call and write one capture, so four exchanges give eight turns.
    const CliResult result = cli.Run({QStringLiteral("--device"), QString::fromStdString(device.SlavePath()),
                                      QStringLiteral("--capture"), strCapture, strFirst, strSecond});
    ASSERT_EQ(result.nExit, 0) << result.err.toStdString();

    const std::vector<CapturedPacket> packets = ReadWithTshark(strCapture);
    const std::string strSent = "> " + kPing;
    const std::string strReceived = "< " + kPong;
    EXPECT_EQ(Conversation(packets), (std::vector<std::string>{strSent, strReceived, strSent, strReceived, strSent,
                                                               strReceived, strSent, strReceived}));
    // More than 8 packets can only appear if at least one reply was split into several packets.
    EXPECT_GT(packets.size(), 8u) << "each reply came in pieces";
    for (std::size_t i = 0; i < packets.size(); ++i) {
        // The flag is 2 for packets on the "sent" interface and 1 otherwise.
        EXPECT_EQ(packets[i].nDirectionFlag, packets[i].strInterface == "sent" ? 2u : 1u) << "packet " << i;
        if (i > 0) {
            // Times must not decrease across the whole file, including the switch from the first
            // script to the second.
            EXPECT_GE(packets[i].dTime, packets[i - 1].dTime) << "packet " << i;
        }
    }
}

TEST(CaptureRun, TsharkReadsAPieceLongerThanOnePacketAsSeveral)
{
    QTemporaryDir dir;
    const QString strFile = dir.filePath(QStringLiteral("long.pcapng"));
    // This is one received piece, 1,000 bytes longer than a single packet may hold.
    const std::string strBytes(kPcapngMaxPacket + 1000, 'x');
    QFile file(strFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The capture is built directly from the pcapng writer, with no call to pakrun-cli.
    const std::string strCapture = PcapngHeader("test")
        + PcapngPackets(ECaptureDirection::Received, 1'700'000'000'000'001,
                        reinterpret_cast<const unsigned char*>(strBytes.data()), strBytes.size());
    file.write(strCapture.data(), static_cast<qint64>(strCapture.size()));
    file.close();

    const std::vector<CapturedPacket> packets = ReadWithTshark(strFile);
    // The piece splits into one full packet and one of the remaining 1,000 bytes.
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].strBytes.size(), kPcapngMaxPacket);
    EXPECT_EQ(packets[0].strBytes + packets[1].strBytes, strBytes);
    EXPECT_EQ(packets[1].strInterface, "received");
    // The stamp is expected to be read as microseconds: 1'700'000'000'000'001 µs is
    // 1'700'000'000.000001 s, so the last microsecond survives.
    EXPECT_DOUBLE_EQ(packets[0].dTime, 1'700'000'000.000001);
}

} // namespace
} // namespace pakrun
