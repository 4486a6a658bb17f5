// Receive time-outs through the real serial port and the Qt run host against a pty device:
// the wait ends on the host's timer, close to its limit, and an answer in time is taken.

#include "PtyRunRig.h"

#include "script/Messages.h"

#include <gtest/gtest.h>

#include <chrono>

namespace pakrun::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const std::vector<std::string> kHeader = {"$Timeout 300", "$[0] 02H,\"OK\",03H"};
const std::string kReply = "\x02" "OK\x03";

milliseconds Since(Clock::time_point start)
{
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

// A silent device: the receive ends with TIMEOUT no earlier than its limit and well within
// a second after it, the box names the time and the line, and the lines after it never run.
TEST(EndToEndTimeout, SilentDeviceTimesOutCloseToTheLimit)
{
    CPtyRig rig(kHeader, {">RECEIVE[0]", ">SEND[0]", ">END"});
    Clock::time_point start;
    rig.m_host.AtLineStart(rig.Line(0), [&start] { start = Clock::now(); });

    const RunOutcome outcome = rig.Run();
    const milliseconds elapsed = Since(start);

    EXPECT_EQ(outcome.eEnd, ERunEnd::TimedOut);
    EXPECT_GE(elapsed.count(), 300);
    EXPECT_LT(elapsed.count(), 1300);
    EXPECT_EQ(MaskTimeStamps(rig.m_strPending), CExpectedLog().ReceivePacket(0).Result({}, EReceiveStatus::Timeout).Text());
    ASSERT_EQ(rig.m_alerts.m_shown.size(), 1u);
    EXPECT_EQ(rig.m_alerts.m_shown[0].first, msg::Compose(msg::ReceiveTimeout(300)));
    EXPECT_EQ(rig.m_engine.m_nCurLine, rig.Line(0));
    EXPECT_EQ(rig.m_device.ReadAvailable(), "");
    EXPECT_FALSE(rig.m_port.IsOpen());
}

// An answer that comes late but inside the limit is taken with OK.
TEST(EndToEndTimeout, LateAnswerInsideTheLimitIsOk)
{
    CPtyRig rig({"$Timeout 3000", "$[0] 02H,\"OK\",03H"}, {">RECEIVE[0]", ">RECEIVE 2", ">END"});
    rig.m_host.AtLineStart(rig.Line(0), [&rig] { rig.m_device.Write("z" + kReply + "ab", {milliseconds(400), 2, milliseconds(30)}); });

    EXPECT_EQ(rig.Run().eEnd, ERunEnd::Finished);

    const std::string strExpected =
        CExpectedLog().ReceivePacket(0).Result(ToBytes("z" + kReply), true).ReceiveCount(2).Result(ToBytes("ab"), true).End().Text();
    EXPECT_EQ(MaskTimeStamps(rig.m_strPending), strExpected);
    EXPECT_TRUE(rig.m_alerts.m_shown.empty());
}

// A "$Timeout" in the body bounds only the receives after it: the first receive waits for
// an answer that comes later than the new limit, the second then times out on that limit.
TEST(EndToEndTimeout, BodyTimeoutChangesOnlyLaterReceives)
{
    CPtyRig rig({"$[0] 1"}, {">RECEIVE 2", "$Timeout 200", ">RECEIVE 2", ">END"});
    rig.m_host.AtLineStart(rig.Line(0), [&rig] { rig.m_device.Write("ab", {milliseconds(600), 0, milliseconds(0)}); });
    Clock::time_point start;
    rig.m_host.AtLineStart(rig.Line(2), [&start] { start = Clock::now(); });

    const RunOutcome outcome = rig.Run();
    const milliseconds elapsed = Since(start);

    EXPECT_EQ(outcome.eEnd, ERunEnd::TimedOut);
    EXPECT_GE(elapsed.count(), 200);
    EXPECT_LT(elapsed.count(), 1200);
    const std::string strExpected = CExpectedLog()
                                        .ReceiveCount(2)
                                        .Result(ToBytes("ab"), true)
                                        .ReceiveCount(2)
                                        .Result({}, EReceiveStatus::Timeout)
                                        .Text();
    EXPECT_EQ(MaskTimeStamps(rig.m_strPending), strExpected);
    ASSERT_EQ(rig.m_alerts.m_shown.size(), 1u);
    EXPECT_EQ(rig.m_alerts.m_shown[0].first, msg::Compose(msg::ReceiveTimeout(200)));
    EXPECT_EQ(rig.m_engine.m_nCurLine, rig.Line(2));
}

} // namespace
} // namespace pakrun::test
