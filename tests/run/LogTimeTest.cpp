// "$LogTime ms" in a run: each entry head carries its time since >START, and a receive's
// count line when its first and last byte came after the end of the last send, on the
// host's clock (here the fake clock of the port).

#include "FakeRun.h"

#include "script/LineSettings.h"

#include <gtest/gtest.h>

namespace pakrun::test {
namespace {

std::function<void()> Elapse(CRunRig& rig, unsigned int ms) { return [&rig, ms] { rig.m_port.Elapse(ms); }; }
std::function<void()> Arrive(CRunRig& rig, Bytes bytes) { return [&rig, bytes] { rig.m_port.Arrive(bytes); }; }

TEST(LogTime, HeadsCarryTheirTimeAndReceivesTheirByteTimes)
{
    const std::vector<std::string> header = {"$LogTime ms", "$[0] 01H,02H", "$[1] 03H,04H,05H"};
    const std::vector<std::string> body = {">WAIT 100", ">SEND[0]", ">RECEIVE[1]", ">RECEIVE 1", ">RECEIVE 1", ">END"};
    CRunRig rig(MakeScript(header, body));
    rig.m_host.AtLine(BodyLine(header, 2), {Elapse(rig, 30), Arrive(rig, {3}), Elapse(rig, 20), Arrive(rig, {4, 5})});
    rig.m_host.AtLine(BodyLine(header, 3), {Elapse(rig, 7), Arrive(rig, {6})});
    rig.m_host.AtLine(BodyLine(header, 4), {Elapse(rig, 3), Arrive(rig, {7, 8}), Elapse(rig, 1000)});

    EXPECT_EQ(rig.Run().eEnd, ERunEnd::Finished);
    // The send waits for the line to take its two bytes.
    const long long nSent = 100 + LineTimeMs(LineSettings(), 2);
    CExpectedLog expected;
    expected.At(0).Wait(100).Drain({});
    expected.At(nSent).Send(0, {1, 2});
    expected.ReceivePacket(1).Result({3, 4, 5}, EReceiveStatus::Ok, ByteTimes{30, 50});
    expected.At(nSent + 50).ReceiveCount(1).Result({6}, EReceiveStatus::Ok, ByteTimes{57, 57});
    // Bytes past a count stay for the next command; their time is when they were taken.
    expected.At(nSent + 57).ReceiveCount(1).Result({7}, EReceiveStatus::Ok, ByteTimes{60, 60});
    expected.At(nSent + 60).End();
    EXPECT_EQ(rig.MaskedLog(), expected.Text());
    ASSERT_EQ(rig.m_host.m_steps.size(), 6u);
    ASSERT_TRUE(rig.m_host.m_steps[2].byteTimes);
    EXPECT_EQ(rig.m_host.m_steps[2].byteTimes->nFirstMs, 30);
    EXPECT_EQ(rig.m_host.m_steps[2].byteTimes->nLastMs, 50);
    EXPECT_FALSE(rig.m_host.m_steps[1].byteTimes);  // a send has none
}

TEST(LogTime, WithoutTheLineTheLogIsAsBefore)
{
    const std::vector<std::string> body = {">RECEIVE 1", ">END"};
    CRunRig rig(MakeScript({}, body));
    rig.m_host.AtLine(BodyLine({}, 0), {Elapse(rig, 30), Arrive(rig, {9})});

    EXPECT_EQ(rig.Run().eEnd, ERunEnd::Finished);
    EXPECT_EQ(rig.MaskedLog(), CExpectedLog().ReceiveCount(1).Result({9}, true).End().Text());
    ASSERT_FALSE(rig.m_host.m_steps.empty());
    EXPECT_FALSE(rig.m_host.m_steps[0].byteTimes);
}

} // namespace
} // namespace pakrun::test
