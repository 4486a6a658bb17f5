// >REPEAT n ... >NEXT in a run: the passes in order, nested, each logged with its number,
// and a failure in a pass ends the run there.

#include "FakeRun.h"

#include "script/Messages.h"

#include <gtest/gtest.h>

namespace pakrun::test {
namespace {

TEST(Repeat, NestedPassesRunInOrderAndAreLogged)
{
    const std::vector<std::string> body = {">REPEAT 2", "  >repeat\t3 # inner", ">RECEIVE 1", ">NEXT", ">NEXT # outer", ">END"};
    CRunRig rig(MakeScript({}, body));
    rig.m_host.AtLineStart(BodyLine({}, 0), [&rig] { rig.m_port.Arrive(Range(1, 6)); });

    EXPECT_EQ(rig.Run().eEnd, ERunEnd::Finished);
    CExpectedLog expected;
    expected.Pass(1, 2);
    int nByte = 1;
    for (unsigned int nOuter = 1; nOuter <= 2; ++nOuter) {
        if (nOuter > 1)
            expected.Pass(nOuter, 2);
        for (unsigned int nInner = 1; nInner <= 3; ++nInner)
            expected.Pass(nInner, 3).ReceiveCount(1).Result({static_cast<unsigned char>(nByte++)}, true);
    }
    expected.End();
    EXPECT_EQ(rig.MaskedLog(), expected.Text());
    EXPECT_TRUE(rig.m_port.Waiting().empty());
    // Each step names the innermost pass it runs in, for the progress a user watches.
    std::vector<std::pair<unsigned int, unsigned int>> passes;
    for (const StepStart& step : rig.m_host.m_starts)
        passes.emplace_back(step.nPass, step.nPasses);
    const std::vector<std::pair<unsigned int, unsigned int>> expectedPasses = {{1, 3}, {2, 3}, {3, 3}, {1, 3}, {2, 3}, {3, 3}, {0, 0}};
    EXPECT_EQ(passes, expectedPasses);
    EXPECT_TRUE(rig.m_alerts.m_shown.empty());
}

TEST(Repeat, AFailedPassEndsTheRunThere)
{
    const std::vector<std::string> header = {"$Timeout 50"};
    const std::vector<std::string> body = {">REPEAT 1000000", ">RECEIVE 2", ">NEXT", ">END"};
    CRunRig rig(MakeScript(header, body));
    rig.m_host.AtLineStart(BodyLine(header, 0), [&rig] { rig.m_port.Arrive(Range(1, 5)); });

    EXPECT_EQ(rig.Run().eEnd, ERunEnd::TimedOut);
    const std::string strExpected = CExpectedLog()
                                        .Pass(1, 1000000).ReceiveCount(2).Result({1, 2}, true)
                                        .Pass(2, 1000000).ReceiveCount(2).Result({3, 4}, true)
                                        .Pass(3, 1000000).ReceiveCount(2).Result({5}, EReceiveStatus::Timeout)
                                        .Text();
    EXPECT_EQ(rig.MaskedLog(), strExpected);
    ASSERT_EQ(rig.m_alerts.m_shown.size(), 1u);
    EXPECT_EQ(rig.m_alerts.m_shown[0].first, msg::Compose(msg::ReceiveTimeout(50)));
}

// The check before the port opens refuses a >NEXT without its >REPEAT; a run that meets one
// anyway (the editor's text changed after the check) stops on it with the same box.
TEST(Repeat, ANextWithoutItsRepeatStopsTheRun)
{
    const std::vector<std::string> body = {">REPEAT 2", ">NEXT", ">NEXT"};
    CRunRig rig(MakeScript({}, body));
    const std::optional<ScriptError> error = rig.m_script.CheckBeforeRun();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->nLine, BodyLine({}, 2));

    EXPECT_EQ(rig.Run().eEnd, ERunEnd::ScriptError);
    EXPECT_EQ(rig.MaskedLog(), CExpectedLog().Pass(1, 2).Pass(2, 2).Text());
    ASSERT_EQ(rig.m_alerts.m_shown.size(), 1u);
    EXPECT_EQ(rig.m_alerts.m_shown[0].first, msg::kNextWithoutRepeat);
}

} // namespace
} // namespace pakrun::test
