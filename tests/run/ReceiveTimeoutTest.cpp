// Time-outs of receives: which receives a "$Timeout" line (or the runner's default) bounds,
// how a receive that runs out of time is logged, and how the run then ends.

#include "FakeRun.h"

#include "script/Messages.h"

#include <gtest/gtest.h>

namespace pakrun::test {
namespace {

std::function<void()> Arrive(CRunRig& rig, Bytes bytes) { return [&rig, bytes] { rig.m_port.Arrive(bytes); }; }

/// Which receives start the wait timer, and with what time, when every receive gets its bytes.
struct TimerCase {
    const char* pszName;
    std::vector<std::string> header;
    std::vector<std::string> body;
    unsigned int nDefault;                 ///< the runner's default time-out
    std::vector<unsigned int> timers;      ///< every wait timer started, in order
};

std::ostream& operator<<(std::ostream& os, const TimerCase& c) { return os << c.pszName; }

const TimerCase kTimers[] = {
    {"NoTimeoutStartsNoTimer", {"$[0] 1"}, {">RECEIVE[0]", ">RECEIVE 1"}, 0, {}},
    {"HeaderTimeoutBoundsEachWaitingReceive", {"$Timeout 300", "$[0] 1"}, {">RECEIVE[0]", ">RECEIVE 1"}, 0, {300, 300}},
    {"BareReceiveAndWaitAreNotBounded", {"$Timeout 300"}, {">RECEIVE", ">WAIT 20", ">RECEIVE 0"}, 0, {20}},
    {"BodyTimeoutBoundsOnlyLaterReceives", {}, {">RECEIVE 1", "$Timeout 50", ">RECEIVE 1", "$timeout 70", ">RECEIVE 1"}, 0, {50, 70}},
    {"BodyZeroSwitchesItOff", {"$Timeout 300"}, {">RECEIVE 1", "$Timeout 0", ">RECEIVE 1"}, 0, {300}},
    {"DefaultHoldsUntilTheScriptSetsOne", {}, {">RECEIVE 1", "$Timeout 40", ">RECEIVE 1"}, 900, {900, 40}},
    {"HeaderReplacesTheDefault", {"$Timeout 0"}, {">RECEIVE 1"}, 900, {}},
    {"LargestTimeout", {"$Timeout 4294967295"}, {">RECEIVE 1"}, 0, {4294967295u}},
};

class ReceiveTimer : public ::testing::TestWithParam<TimerCase> {};

TEST_P(ReceiveTimer, StartedForCountedAndPacketReceivesOnly)
{
    const TimerCase& c = GetParam();
    CRunRig rig(MakeScript(c.header, c.body));
    rig.m_script.m_nDefaultTimeout = c.nDefault;
    for (std::size_t i = 0; i < c.body.size(); ++i)
        rig.m_host.AtLine(BodyLine(c.header, static_cast<int>(i)), {Arrive(rig, {1})});

    EXPECT_EQ(rig.Run().eEnd, ERunEnd::Finished);
    EXPECT_EQ(rig.m_host.m_timers, c.timers);
    EXPECT_FALSE(rig.m_host.TimerRunning());
    EXPECT_TRUE(rig.m_alerts.m_shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Run, ReceiveTimer, ::testing::ValuesIn(kTimers),
                         [](const auto& info) { return std::string(info.param.pszName); });

/// A receive whose time runs out: its bytes with TIMEOUT, the box on its line, no more lines.
struct TimeoutCase {
    const char* pszName;
    std::vector<std::string> header;
    std::vector<std::string> body;
    int nLine;                             ///< the body line that times out
    Bytes first;                           ///< bytes arriving during body line 0, when that is another
    std::vector<Bytes> pieces;             ///< bytes arriving while it waits, one per pump
    const char* pszBox;
    std::function<void(CExpectedLog&)> fnLog;
};

std::ostream& operator<<(std::ostream& os, const TimeoutCase& c) { return os << c.pszName; }

const TimeoutCase kTimeouts[] = {
    {"CountWithSomeBytes", {"$Timeout 300", "$[0] 7"}, {">RECEIVE 5", ">SEND[0]", ">END"}, 0, {}, {{1}, {2, 3}},
     "★ 受信タイムアウト（300 ms）",
     [](CExpectedLog& log) { log.ReceiveCount(5).Result({1, 2, 3}, EReceiveStatus::Timeout); }},
    {"PacketWithNothing", {"$[0] 1,2"}, {"$Timeout 25", ">RECEIVE[0]", ">END"}, 1, {}, {},
     "★ 受信タイムアウト（25 ms）",
     [](CExpectedLog& log) { log.ReceivePacket(0).Result({}, EReceiveStatus::Timeout); }},
    {"PacketThatNeverMatches", {"$Timeout 4294967295", "$[0] 1,2"}, {">RECEIVE 1", ">RECEIVE[0]"}, 1, {9}, {{1}, {9}},
     "★ 受信タイムアウト（4294967295 ms）",
     [](CExpectedLog& log) { log.ReceiveCount(1).Result({9}, true).ReceivePacket(0).Result({1, 9}, EReceiveStatus::Timeout); }},
};

class ReceiveTimeout : public ::testing::TestWithParam<TimeoutCase> {};

TEST_P(ReceiveTimeout, LoggedLikeACancelThenTheRunEnds)
{
    const TimeoutCase& c = GetParam();
    CRunRig rig(MakeScript(c.header, c.body));
    std::vector<std::function<void()>> events;
    for (const Bytes& piece : c.pieces)
        events.push_back(Arrive(rig, piece));
    rig.m_host.AtLine(BodyLine(c.header, c.nLine), events);
    if (!c.first.empty())
        rig.m_host.AtLine(BodyLine(c.header, 0), {Arrive(rig, c.first)});

    const RunOutcome outcome = rig.Run();

    CExpectedLog expected;
    c.fnLog(expected);
    EXPECT_EQ(outcome.eEnd, ERunEnd::TimedOut);
    EXPECT_TRUE(outcome.ShowLog());
    EXPECT_EQ(rig.MaskedLog(), expected.Text());
    ASSERT_EQ(rig.m_alerts.m_shown.size(), 1u);
    EXPECT_EQ(rig.m_alerts.m_shown[0].first, c.pszBox);
    EXPECT_EQ(rig.m_alerts.m_shown[0].second, EAlertIcon::Warning);
    const int nLine = BodyLine(c.header, c.nLine);
    EXPECT_EQ(rig.m_text.SelectedLine(), nLine);
    EXPECT_EQ(rig.m_engine.m_nCurLine, nLine);
    EXPECT_TRUE(rig.m_port.m_written.empty());  // nothing after the time-out is carried out
    EXPECT_FALSE(rig.m_port.m_bOpen);
    EXPECT_EQ(rig.m_port.m_nUsedWhileClosed, 0);
    EXPECT_FALSE(rig.m_host.TimerRunning());
    EXPECT_TRUE(rig.PacketsReleased());
}

INSTANTIATE_TEST_SUITE_P(Run, ReceiveTimeout, ::testing::ValuesIn(kTimeouts),
                         [](const auto& info) { return std::string(info.param.pszName); });

// A cancel while a bounded receive waits is a cancel, not a time-out.
TEST(ReceiveTimeoutCancel, CancelBeforeTheTimeIsUpStaysACancel)
{
    CRunRig rig(MakeScript({"$Timeout 300"}, {">RECEIVE 2", ">END"}));
    rig.m_host.AtLine(BodyLine({"$Timeout 300"}, 0), {Arrive(rig, {4}), [&rig] { rig.m_engine.OnCommCancel(); }});

    const RunOutcome outcome = rig.Run();

    EXPECT_EQ(outcome.eEnd, ERunEnd::Cancelled);
    EXPECT_EQ(rig.MaskedLog(), CExpectedLog().ReceiveCount(2).Result({4}, false).Text());
    EXPECT_TRUE(rig.m_alerts.m_shown.empty());
    EXPECT_FALSE(rig.m_host.TimerRunning());
}

// Bytes that are in by the time the time-out runs out still complete the receive.
TEST(ReceiveTimeoutCancel, BytesInWhenTheTimeRunsOutStillCount)
{
    const std::vector<std::string> header = {"$Timeout 300"};
    CRunRig rig(MakeScript(header, {">RECEIVE 2", ">END"}));
    rig.m_host.AtLine(BodyLine(header, 0), {[&rig] {
                                                 rig.m_port.Arrive({1, 2});
                                                 rig.m_engine.m_bReceiveTimedOut = true;
                                             }});

    EXPECT_EQ(rig.Run().eEnd, ERunEnd::Finished);
    EXPECT_EQ(rig.MaskedLog(), CExpectedLog().ReceiveCount(2).Result({1, 2}, true).End().Text());
    EXPECT_TRUE(rig.m_alerts.m_shown.empty());
}

} // namespace
} // namespace pakrun::test
