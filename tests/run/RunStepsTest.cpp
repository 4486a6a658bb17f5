// The steps that a run reports to its host: one per command carried out, with its line, the
// command as written, how its wait ended, its bytes, and its duration.

#include "FakeRun.h"

#include <gtest/gtest.h>

#include <optional>

namespace pakrun::test {
namespace {

// Drives scripted runs through the fake rig and checks what the host records: one finished step
// per command carried out, and one announcement before each. Each test builds a script from
// kHeader and a body, schedules port events for chosen body lines with AtLine or AtLineStart, runs
// it, then compares the host's recorded steps and starts in order. kHeader defines packet 0 as two
// bytes and packet 1 as one, so a >SEND[0] reports 2 bytes and a >RECEIVE[1] expects 1.
const std::vector<std::string> kHeader = {"$[0] 01H,02H", "$[1] 06H"};

// The bytes are captured by value and the rig by reference, so the rig must outlive the returned
// event; calling it makes the bytes arrive at the fake port.
std::function<void()> Arrive(CRunRig& rig, Bytes bytes) { return [&rig, bytes] { rig.m_port.Arrive(bytes); }; }

// One expected entry of the host's step list; status is empty for commands that report no wait
// result, such as a send, a $Timeout line, a bare >RECEIVE or a >WAIT that ran its full length.
struct ExpectedStep {
    int nBody;  ///< body line
    const char* pszCommand;
    std::optional<EReceiveStatus> status;
    int nBytes;
};

// The count is asserted first so the indexed loop never reads past the recorded steps; only the
// duration's sign is checked, as its length depends on the clock.
void ExpectSteps(const CRunRig& rig, const std::vector<ExpectedStep>& expected)
{
    ASSERT_EQ(rig.m_host.m_steps.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        const RunStep& step = rig.m_host.m_steps[i];
        EXPECT_EQ(step.nLine, BodyLine(kHeader, expected[i].nBody));
        EXPECT_EQ(step.strCommand, expected[i].pszCommand);
        EXPECT_EQ(step.status, expected[i].status);
        EXPECT_EQ(step.nBytes, expected[i].nBytes);
        EXPECT_GE(step.duration.count(), 0);
    }
}

TEST(RunSteps, EveryCommandCarriedOutIsOneStep)
{
    CRunRig rig(MakeScript(kHeader, {">SEND[0]  ", "# note", "", "  >RECEIVE[1] # ack", "$Timeout 50", ">RECEIVE 2",
                                     ">WAIT 10", ">RECEIVE", ">END", ">SEND[0]"}));
    rig.m_host.AtLine(BodyLine(kHeader, 3), {Arrive(rig, {9, 6})});
    // Two chunks for >RECEIVE 2: it takes two of the three bytes, and the third is counted by the
    // following >WAIT 10, whose step reports 1 byte.
    rig.m_host.AtLine(BodyLine(kHeader, 5), {Arrive(rig, {1}), Arrive(rig, {2, 3})});
    rig.m_host.AtLineStart(BodyLine(kHeader, 7), [&rig] { rig.m_port.Arrive({4, 5}); });

    ASSERT_EQ(rig.Run().eEnd, ERunEnd::Finished);

    // Comment and blank lines make no step, and leading blanks and trailing spaces are cut from
    // the command text while a trailing comment stays. The >SEND[0] after >END is never carried
    // out.
    ExpectSteps(rig, {{0, ">SEND[0]", std::nullopt, 2},
                      {3, ">RECEIVE[1] # ack", EReceiveStatus::Ok, 2},
                      {4, "$Timeout 50", std::nullopt, 0},
                      {5, ">RECEIVE 2", EReceiveStatus::Ok, 2},
                      {6, ">WAIT 10", std::nullopt, 1},
                      {7, ">RECEIVE", std::nullopt, 2},
                      {8, ">END", std::nullopt, 0}});
}

TEST(RunSteps, AStepCutShortCarriesHowItEnded)
{
    struct Case {
        const char* pszName;
        std::vector<std::string> body;
        std::function<std::vector<std::function<void()>>(CRunRig&)> fnEvents;  // during body line 1
        ERunEnd eEnd;
        std::vector<ExpectedStep> steps;
    };
    const Case cases[] = {
        {"TimedOut", {"$Timeout 20", ">RECEIVE 3", ">END"},
         [](CRunRig& rig) { return std::vector{Arrive(rig, {1})}; }, ERunEnd::TimedOut,
         {{0, "$Timeout 20", std::nullopt, 0}, {1, ">RECEIVE 3", EReceiveStatus::Timeout, 1}}},
        {"CancelledReceive", {">SEND[0]", ">RECEIVE 3", ">END"},
         [](CRunRig& rig) { return std::vector{Arrive(rig, {1, 2}), std::function<void()>([&rig] { rig.m_engine.OnCommCancel(); })}; },
         ERunEnd::Cancelled, {{0, ">SEND[0]", std::nullopt, 2}, {1, ">RECEIVE 3", EReceiveStatus::Canceled, 2}}},
        {"CancelledWait", {">SEND[0]", ">WAIT 5000", ">END"},
         [](CRunRig& rig) { return std::vector{Arrive(rig, {7}), std::function<void()>([&rig] { rig.m_engine.OnCommCancel(); })}; },
         ERunEnd::Cancelled, {{0, ">SEND[0]", std::nullopt, 2}, {1, ">WAIT 5000", EReceiveStatus::Canceled, 1}}},
        {"LineLost", {">SEND[0]", ">RECEIVE[1]", ">END"},
         [](CRunRig& rig) { return std::vector{Arrive(rig, {3}), std::function<void()>([&rig] { rig.m_port.Fail("gone"); })}; },
         ERunEnd::PortFailed, {{0, ">SEND[0]", std::nullopt, 2}, {1, ">RECEIVE[1]", EReceiveStatus::LineLost, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CRunRig rig(MakeScript(kHeader, c.body));
        // The events are built per case from the fresh rig, so the reference they capture points
        // at it.
        rig.m_host.AtLine(BodyLine(kHeader, 1), c.fnEvents(rig));
        EXPECT_EQ(rig.Run().eEnd, c.eEnd);
        ExpectSteps(rig, c.steps);
    }
}

// Each step is announced before it runs with what it will wait for: a receive's bytes and
// the time-out in force for it (none for the bare receive, which does not wait), a wait's length.
TEST(RunSteps, EachStepIsAnnouncedWithWhatItWaitsFor)
{
    struct Expected {
        int nBody;
        EBodyCommand eKind;
        bool bPacket;
        int nExpected;
        unsigned int nWaitMs;
        unsigned int nTimeoutMs;
    };
    CRunRig rig(MakeScript(kHeader, {">SEND[0]", "# note", "$Timeout 250", ">RECEIVE[1]", ">RECEIVE 3", ">RECEIVE",
                                     ">WAIT 40", "$Timeout 0", ">RECEIVE 2", ">END"}));
    rig.m_host.AtLine(BodyLine(kHeader, 3), {Arrive(rig, {6})});
    rig.m_host.AtLine(BodyLine(kHeader, 4), {Arrive(rig, {1, 2, 3})});
    rig.m_host.AtLine(BodyLine(kHeader, 8), {Arrive(rig, {4, 5})});

    ASSERT_EQ(rig.Run().eEnd, ERunEnd::Finished);

    using K = EBodyCommand;
    const std::vector<Expected> expected = {
        {0, K::Send, false, 2, 0, 0},       {2, K::Timeout, false, 0, 0, 0},  {3, K::Receive, true, 1, 0, 250},
        {4, K::Receive, false, 3, 0, 250},  {5, K::Receive, false, 0, 0, 0},  {6, K::Wait, false, 0, 40, 0},
        {7, K::Timeout, false, 0, 0, 0},    {8, K::Receive, false, 2, 0, 0},  {9, K::End, false, 0, 0, 0}};
    // Both lists must have the same length so that each start can be paired with its step by
    // index.
    ASSERT_EQ(rig.m_host.m_starts.size(), expected.size());
    ASSERT_EQ(rig.m_host.m_steps.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        const StepStart& start = rig.m_host.m_starts[i];
        EXPECT_EQ(start.nLine, BodyLine(kHeader, expected[i].nBody));
        EXPECT_EQ(start.nLine, rig.m_host.m_steps[i].nLine);
        EXPECT_EQ(start.eKind, expected[i].eKind);
        EXPECT_EQ(start.bPacket, expected[i].bPacket);
        EXPECT_EQ(start.nExpected, expected[i].nExpected);
        EXPECT_EQ(start.nWaitMs, expected[i].nWaitMs);
        EXPECT_EQ(start.nTimeoutMs, expected[i].nTimeoutMs);
    }
}

// A rejected line is no step; the steps before it are reported.
TEST(RunSteps, ARejectedLineIsNoStep)
{
    // Only packets 0 and 1 exist, so >SEND[7] is refused and the run ends as a script error after
    // the first step.
    CRunRig rig(MakeScript(kHeader, {">SEND[0]", ">SEND[7]", ">END"}));
    EXPECT_EQ(rig.Run().eEnd, ERunEnd::ScriptError);
    ExpectSteps(rig, {{0, ">SEND[0]", std::nullopt, 2}});
}

} // namespace
} // namespace pakrun::test
