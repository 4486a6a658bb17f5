// Runs that end normally: what each body command sends, consumes and logs.

#include "FakeRun.h"

#include <gtest/gtest.h>

namespace pakrun::test {
namespace {

// Packet 0 is the two bytes 1 and 2, so its send logs as Send(0, {1, 2}) and writes those two
// bytes to the port.
const std::vector<std::string> kOnePacket = {"$[0] 01H,02H"};

// One run that ends normally. Bytes reach the port in one of two ways: they are already waiting
// when a body line starts, or they come in pieces while that line waits.
struct FlowCase {
    const char* pszName;
    std::vector<std::string> header;
    std::vector<std::string> body;
    // Keyed by body index, not text line; BodyLine turns the index into the line after the header.
    std::map<int, Bytes> waiting;             ///< body line -> bytes waiting when it starts
    // Each piece is one pumped event, so a pattern or count can be split across pumps.
    std::map<int, std::vector<Bytes>> pieces; ///< body line -> bytes arriving, one piece per pump
    std::function<void(CExpectedLog&)> fnLog;
    Bytes sent;
    // Compared with Waiting() after the run. This shows what a receive left for later, such as the
    // 5 after the 1,1,2 match in RepeatedPrefixInPieces.
    Bytes left;                               ///< bytes still in the port after the run
};

// gtest prints a failing parameter through this, so only the case name shows, not the whole
// struct.
std::ostream& operator<<(std::ostream& os, const FlowCase& c) { return os << c.pszName; }

// A packet receive logs the noise before its match too. In PacketAfterNoise, AA BB 01 02 are
// logged together, and the later bare receive drains the CC. Overlapping prefixes still match:
// 1,1,1,2 ends with 1,1,2.
const FlowCase kFlows[] = {
    {"PacketAfterNoise", kOnePacket, {">RECEIVE[0]", ">RECEIVE"}, {},
     {{0, {{0xAA, 0xBB, 0x01, 0x02, 0xCC}}}},
     [](CExpectedLog& log) { log.ReceivePacket(0).Result({0xAA, 0xBB, 1, 2}, true).ReceiveBare().Drain({0xCC}); },
     {}, {}},
    {"RepeatedPrefix", {"$[0] 1,1,2"}, {">RECEIVE[0]"}, {},
     {{0, {{1, 1, 1, 2}}}},
     [](CExpectedLog& log) { log.ReceivePacket(0).Result({1, 1, 1, 2}, true); },
     {}, {}},
    {"RepeatedPrefixInPieces", {"$[0] 1,1,2"}, {">RECEIVE[0]"}, {},
     {{0, {{1}, {1, 1}, {1, 2, 5}}}},
     [](CExpectedLog& log) { log.ReceivePacket(0).Result({1, 1, 1, 1, 2}, true); },
     {}, {5}},
    {"OverlapAcrossPieces", {"$[0] 1,2,1,2,3"}, {">RECEIVE[0]"}, {},
     {{0, {{1, 2, 1, 2}, {1, 2, 3, 9, 9}}}},
     [](CExpectedLog& log) { log.ReceivePacket(0).Result({1, 2, 1, 2, 1, 2, 3}, true); },
     {}, {9, 9}},
    {"PacketAlreadyWaitingTwice", kOnePacket, {">RECEIVE[0]", ">RECEIVE[0]"},
     {{0, {1, 2, 7, 1, 2, 8}}}, {},
     [](CExpectedLog& log) { log.ReceivePacket(0).Result({1, 2}, true).ReceivePacket(0).Result({7, 1, 2}, true); },
     {}, {8}},
    {"CountLeavesTheRest", {}, {">RECEIVE 3", ">RECEIVE"}, {{0, {1, 2, 3, 4, 5}}}, {},
     [](CExpectedLog& log) { log.ReceiveCount(3).Result({1, 2, 3}, true).ReceiveBare().Drain({4, 5}); },
     {}, {}},
    {"CountInPieces", {}, {">RECEIVE 4", ">RECEIVE 1"}, {},
     {{0, {{1}, {2, 3}, {4, 5, 6}}}},
     [](CExpectedLog& log) { log.ReceiveCount(4).Result({1, 2, 3, 4}, true).ReceiveCount(1).Result({5}, true); },
     {}, {6}},
    {"DrainWithNothingWaiting", {}, {">RECEIVE"}, {}, {},
     [](CExpectedLog& log) { log.ReceiveBare().Drain({}); },
     {}, {}},
    {"ReceiveZeroIsBare", {}, {">RECEIVE 0"}, {{0, {7}}}, {},
     [](CExpectedLog& log) { log.ReceiveBare().Drain({7}); },
     {}, {}},
    {"WaitThenDrain", {}, {">WAIT 100"}, {}, {{0, {{1}, {2, 3}}}},
     [](CExpectedLog& log) { log.Wait(100).Drain({1, 2, 3}); },
     {}, {}},
    {"SendThenReply", {"$[0] 02H,\"AB\",03H"}, {">SEND[0]", ">RECEIVE 2"}, {}, {{0, {{6, 7, 8}}}},
     [](CExpectedLog& log) { log.Send(0, {2, 'A', 'B', 3}).ReceiveCount(2).Result({6, 7}, true); },
     {2, 'A', 'B', 3}, {8}},
    {"CommentsAndBlankLines", {}, {"# note", "", "   ", "\t# indented", ">END"}, {}, {},
     [](CExpectedLog& log) { log.End(); },
     {}, {}},
    {"EndingEndsTheRun", kOnePacket, {">ENDING", ">SEND[0]"}, {}, {},
     [](CExpectedLog& log) { log.End(); },
     {}, {}},
    {"LinesRunOutWithoutEnd", kOnePacket, {">SEND[0]"}, {}, {},
     [](CExpectedLog& log) { log.Send(0, {1, 2}); },
     {1, 2}, {}},
    {"IndentedLowerCase", kOnePacket, {"  >send[0]", "\t>receive 1"}, {{1, {9}}}, {},
     [](CExpectedLog& log) { log.Send(0, {1, 2}).ReceiveCount(1).Result({9}, true); },
     {1, 2}, {}},
    {"StartOnLastLine", {}, {}, {}, {},
     [](CExpectedLog&) {},
     {}, {}},
};

class RunFlow : public ::testing::TestWithParam<FlowCase> {};

TEST_P(RunFlow, SendsConsumesAndLogs)
{
    const FlowCase& c = GetParam();
    CRunRig rig(MakeScript(c.header, c.body));
    // The init-capture copies the bytes into the lambda, so the lambda needs nothing from the map
    // entry. AtLineStart puts them in the port before the line first looks.
    for (const auto& [nBody, bytes] : c.waiting)
        rig.m_host.AtLineStart(BodyLine(c.header, nBody), [&rig, bytes = bytes] { rig.m_port.Arrive(bytes); });
    for (const auto& [nBody, pieces] : c.pieces) {
        std::vector<std::function<void()>> events;
        for (const Bytes& piece : pieces)
            events.push_back([&rig, piece] { rig.m_port.Arrive(piece); });
        // The vector's order is the order of the pumps.
        rig.m_host.AtLine(BodyLine(c.header, nBody), std::move(events));
    }

    // A normal end must also leave things as the early-ending runs do. The port is closed and was
    // never touched while closed, no wait timer is running, and the packet table is released.
    const RunOutcome outcome = rig.Run();

    CExpectedLog expected;
    c.fnLog(expected);
    EXPECT_EQ(outcome.eEnd, ERunEnd::Finished);
    EXPECT_EQ(rig.MaskedLog(), expected.Text());
    EXPECT_EQ(rig.m_port.m_written, c.sent);
    EXPECT_EQ(rig.m_port.Waiting(), c.left);
    EXPECT_TRUE(rig.m_alerts.m_shown.empty());
    EXPECT_FALSE(rig.m_port.m_bOpen);
    EXPECT_EQ(rig.m_port.m_nUsedWhileClosed, 0);
    EXPECT_FALSE(rig.m_host.TimerRunning());
    EXPECT_TRUE(rig.PacketsReleased());
}

// The name function makes each case appear under its pszName in test output.
INSTANTIATE_TEST_SUITE_P(Body, RunFlow, ::testing::ValuesIn(kFlows),
                         [](const auto& info) { return std::string(info.param.pszName); });

// The example run of the log format, written out in full.
TEST(RunLog, ExampleRunReadsAsDocumented)
{
    const std::vector<std::string> header = {"$[0] 02H,41H,42H,03H"};
    CRunRig rig(MakeScript(header, {">SEND[0]", ">WAIT 100", ">RECEIVE 3", ">RECEIVE", ">END"}));
    // The 0x06 comes in during the pause, so the >WAIT drains it before the >RECEIVE 3 starts.
    rig.m_host.AtLine(BodyLine(header, 1), {[&rig] { rig.m_port.Arrive({0x06}); }});
    // These three bytes are waiting when >RECEIVE 3 begins, so it completes at once, and the bare
    // >RECEIVE after it drains nothing.
    rig.m_host.AtLineStart(BodyLine(header, 2), [&rig] { rig.m_port.Arrive({0x02, 0x31, 0x03}); });

    // The 5 ms checked below is the line time of four bytes, rounded up to a whole millisecond.
    // The send pacing test rounds up the same way, with 533.3 ms becoming 534.
    ASSERT_EQ(rig.Run().eEnd, ERunEnd::Finished);

    EXPECT_EQ(rig.MaskedLog(), ExampleRunLog());
    // The send sleeps for the line time of its four bytes at 9600 baud, then the pause.
    EXPECT_EQ(rig.m_host.m_timers, (std::vector<unsigned int>{5, 100}));
}

// Input that came before the body started is dropped, never logged.
TEST(RunLog, InputBeforeTheBodyIsDiscarded)
{
    CRunRig rig(MakeScript({}, {">RECEIVE"}));
    // Bytes that arrive before Run are gone by the time the body starts. The bare receive
    // therefore logs an empty drain rather than 1 2 3.
    rig.m_port.Arrive({1, 2, 3});
    ASSERT_EQ(rig.Run().eEnd, ERunEnd::Finished);
    EXPECT_EQ(rig.MaskedLog(), CExpectedLog().ReceiveBare().Drain({}).Text());
}

// A second run replaces the first run's log and opens the port with the script's settings.
TEST(RunLog, SettingsReachThePortAndTheHeader)
{
    const std::vector<std::string> header = {"$Setting \"4800,e,7,2\""};
    CRunRig rig(MakeScript(header, {">END"}));
    // This text is replaced once the port opens, so the expected log holds only this run. When the
    // open fails instead, the earlier text is kept.
    rig.m_strPending = "an earlier log";
    ASSERT_EQ(rig.Run().eEnd, ERunEnd::Finished);
    EXPECT_EQ(rig.m_port.m_strOpenedSettings, "4800,e,7,2");
    // CExpectedLog writes the given settings into the log header in place of the defaults.
    EXPECT_EQ(rig.MaskedLog(), CExpectedLog("4800,e,7,2").End().Text());
}

} // namespace
} // namespace pakrun::test
