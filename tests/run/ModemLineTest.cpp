// >DTR, >RTS and >BREAK in a run: each sets the line when its turn comes and is logged as
// an entry of its own; a break lasts its length on the run's clock.

#include "FakeRun.h"

#include <gtest/gtest.h>

namespace pakrun::test {
namespace {

TEST(ModemLine, APulseAndABreakReachThePortInOrder)
{
    const std::vector<std::string> body = {">DTR 0", ">BREAK 250", ">dtr 1 # released", ">RTS 0", ">RECEIVE 1", ">END"};
    CRunRig rig(MakeScript({}, body));
    rig.m_host.AtLineStart(BodyLine({}, 4), [&rig] { rig.m_port.Arrive({0x55}); });

    EXPECT_EQ(rig.Run().eEnd, ERunEnd::Finished);
    const std::vector<std::string> controls = {"DTR 0 @0", "BREAK 1 @0", "BREAK 0 @250", "DTR 1 @250", "RTS 0 @250"};
    EXPECT_EQ(rig.m_port.m_controls, controls);
    const std::string strExpected =
        CExpectedLog().Dtr(false).Break(250).Dtr(true).Rts(false).ReceiveCount(1).Result({0x55}, true).End().Text();
    EXPECT_EQ(rig.MaskedLog(), strExpected);
    // The progress counts the break down as it does a >WAIT.
    ASSERT_GE(rig.m_host.m_starts.size(), 2u);
    EXPECT_EQ(rig.m_host.m_starts[1].eKind, EBodyCommand::Break);
    EXPECT_EQ(rig.m_host.m_starts[1].nWaitMs, 250u);
    EXPECT_FALSE(rig.m_host.TimerRunning());
}

} // namespace
} // namespace pakrun::test
