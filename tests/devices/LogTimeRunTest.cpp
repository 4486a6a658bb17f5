// "$LogTime ms" through the real pakrun-cli against a device on a pseudo-terminal that
// answers after delays of its own: the log's byte times agree with them, the JSON report
// carries the same two times, and the timed log replays as the untimed one does.

#include "CliRunner.h"
#include "PtyDevice.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <chrono>
#include <string>

namespace pakrun {
namespace {

using namespace std::chrono_literals;

std::string Text(const QByteArray& bytes)
{
    return bytes.toStdString();
}

TEST(LogTimeRun, ByteTimesAgreeWithTheDevicesDelays)
{
    // The device answers 150 ms after the request, in two pieces 100 ms apart. Its delays
    // are lower bounds of what the run sees; the upper bound allows for a loaded machine
    // waking either side late.
    constexpr int kDelayMs = 150;
    constexpr int kGapMs = 100;
    constexpr int kSlackMs = 60;
    test::CPtyDevice device;
    device.Answer("\x02PING\x03", "\x02OK\x03", {std::chrono::milliseconds(kDelayMs), 2, std::chrono::milliseconds(kGapMs)});
    test::CCliRunner cli;
    const QString strScript = cli.WriteScript(QStringLiteral("timed.txt"),
        {QStringLiteral("#Pakrun"), QStringLiteral("$LogTime ms"), QStringLiteral("$[0] 02H,\"PING\",03H"),
         QStringLiteral("$[1] 02H,\"OK\",03H"), QStringLiteral(">START"), QStringLiteral(">SEND[0]"),
         QStringLiteral(">RECEIVE[1]"), QStringLiteral(">END")});
    const QString strLog = cli.Path(QStringLiteral("timed.log"));
    const QString strReport = cli.Path(QStringLiteral("report.json"));
    const test::CliResult result = cli.Run({QStringLiteral("--device"), QString::fromStdString(device.SlavePath()),
                                            QStringLiteral("--log"), strLog, QStringLiteral("--report"), strReport, strScript});
    ASSERT_EQ(result.nExit, 0) << Text(result.err);

    static const QRegularExpression reTimes(QStringLiteral("Status:OK\\tfirst (\\d+) ms, last (\\d+) ms\\r\\n"));
    const QRegularExpressionMatch match = reTimes.match(QString::fromLatin1(result.out));
    ASSERT_TRUE(match.hasMatch()) << Text(result.out);
    const int nFirst = match.captured(1).toInt();
    const int nLast = match.captured(2).toInt();
    EXPECT_GE(nFirst, kDelayMs - 1);
    EXPECT_LE(nFirst, kDelayMs + kSlackMs);
    EXPECT_GE(nLast, kDelayMs + kGapMs - 1);
    EXPECT_LE(nLast, kDelayMs + kGapMs + kSlackMs);
    EXPECT_NE(Text(result.out).find(">SEND[0]\t@ "), std::string::npos) << Text(result.out);

    const QJsonObject script = QJsonDocument::fromJson(test::CCliRunner::ReadFile(strReport))
                                   .object().value(QStringLiteral("scripts")).toArray().at(0).toObject();
    const QJsonObject receive = script.value(QStringLiteral("steps")).toArray().at(1).toObject();
    EXPECT_EQ(receive.value(QStringLiteral("first_byte_ms")).toInt(-1), nFirst);
    EXPECT_EQ(receive.value(QStringLiteral("last_byte_ms")).toInt(-1), nLast);

    // The timed log plays back as the device.
    const test::CliResult replayed = cli.Run({QStringLiteral("--device"), QStringLiteral("replay://") + strLog, strScript});
    EXPECT_EQ(replayed.nExit, 0) << Text(replayed.err);
    EXPECT_NE(Text(replayed.out).find("<< 4 byte(s) received. Status:OK\tfirst "), std::string::npos) << Text(replayed.out);
}

} // namespace
} // namespace pakrun
