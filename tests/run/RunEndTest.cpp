// Runs that end early: cancel, port failures, a port that does not open, script errors,
// refused sends, and the release of the packet table on every one of these paths.

#include "FakeRun.h"

#include "script/Messages.h"

#include <gtest/gtest.h>

#include <optional>

namespace pakrun::test {
namespace {

const std::vector<std::string> kHeader = {"$[0] 01H,02H"};

/// A run interrupted by events pumped during one body line.
struct StopCase {
    const char* pszName;
    std::vector<std::string> body;
    int nLine;                                      ///< the body line the events belong to
    std::function<std::vector<std::function<void()>>(CRunRig&)> fnEvents;
    std::function<void(CRunRig&)> fnBefore;         ///< optional setup
    ERunEnd eEnd;
    std::function<void(CExpectedLog&)> fnLog;
};

std::ostream& operator<<(std::ostream& os, const StopCase& c) { return os << c.pszName; }

std::function<void()> Arrive(CRunRig& rig, Bytes bytes) { return [&rig, bytes] { rig.m_port.Arrive(bytes); }; }
std::function<void()> Cancel(CRunRig& rig) { return [&rig] { rig.m_engine.OnCommCancel(); }; }
std::function<void()> Fail(CRunRig& rig) { return [&rig] { rig.m_port.Fail("the device went away"); }; }
std::function<void()> RunOutOfMemory() { return [] { throw std::bad_alloc(); }; }
/// Lowers the receive limit to four bytes.
void LimitToFour(CRunRig& rig) { rig.m_engine.m_nReceiveLimit = 4; }

const StopCase kStops[] = {
    {"CancelDuringReceiveKeepsItsBytes", {">RECEIVE 5", ">END"}, 0,
     [](CRunRig& rig) { return std::vector{Arrive(rig, {1}), Arrive(rig, {2, 3}), Cancel(rig)}; }, nullptr,
     ERunEnd::Cancelled, [](CExpectedLog& log) { log.ReceiveCount(5).Result({1, 2, 3}, false); }},
    {"CancelBeforeAnyByte", {">RECEIVE[0]", ">END"}, 0,
     [](CRunRig& rig) { return std::vector{Cancel(rig)}; }, nullptr,
     ERunEnd::Cancelled, [](CExpectedLog& log) { log.ReceivePacket(0).Result({}, false); }},
    {"CancelDuringWaitKeepsItsBytes", {">WAIT 5000", ">END"}, 0,
     [](CRunRig& rig) { return std::vector{Arrive(rig, {1}), Arrive(rig, {2, 3}), Cancel(rig)}; }, nullptr,
     ERunEnd::Cancelled, [](CExpectedLog& log) { log.Wait(5000).Drain({1, 2, 3}, EReceiveStatus::Canceled); }},
    {"CancelDuringWaitBeforeAnyByte", {">WAIT 5000", ">END"}, 0,
     [](CRunRig& rig) { return std::vector{Cancel(rig)}; }, nullptr,
     ERunEnd::Cancelled, [](CExpectedLog& log) { log.Wait(5000).Drain({}, EReceiveStatus::Canceled); }},
    {"CancelWhileSendWaitsForTheLine", {">SEND[0]", ">END"}, 0,
     [](CRunRig& rig) { return std::vector{Cancel(rig)}; }, [](CRunRig& rig) { rig.m_port.m_nOutExtra = 1; },
     ERunEnd::Cancelled, [](CExpectedLog& log) { log.Send(0, {1, 2}); }},
    {"FailureDuringReceiveKeepsItsBytes", {">RECEIVE[0]", ">END"}, 0,
     [](CRunRig& rig) { return std::vector{Arrive(rig, {7, 1}), Fail(rig)}; }, nullptr,
     ERunEnd::PortFailed, [](CExpectedLog& log) { log.ReceivePacket(0).Result({7, 1}, EReceiveStatus::LineLost); }},
    {"FailureDuringWaitKeepsItsBytes", {">WAIT 5000", ">END"}, 0,
     [](CRunRig& rig) { return std::vector{Arrive(rig, {4}), Fail(rig)}; }, nullptr,
     ERunEnd::PortFailed, [](CExpectedLog& log) { log.Wait(5000).Drain({4}, EReceiveStatus::LineLost); }},
    {"FailureAtSend", {">RECEIVE", ">SEND[0]", ">END"}, 0,
     [](CRunRig&) { return std::vector<std::function<void()>>{}; },
     [](CRunRig& rig) { rig.m_host.AtLineStart(BodyLine(kHeader, 1), Fail(rig)); },
     ERunEnd::PortFailed, [](CExpectedLog& log) { log.ReceiveBare().Drain({}); }},
    // A flood past the limit: the bytes up to it are logged, those after it stay in the port.
    {"PacketReceivePastItsLimit", {">RECEIVE[0]", ">END"}, 0,
     [](CRunRig& rig) { return std::vector{Arrive(rig, {9, 9, 9}), Arrive(rig, {9, 9, 1, 2})}; }, LimitToFour,
     ERunEnd::OutOfMemory, [](CExpectedLog& log) { log.ReceivePacket(0).Result({9, 9, 9, 9}, EReceiveStatus::Overflow); }},
    {"CountReceivePastItsLimit", {">RECEIVE 6", ">END"}, 0,
     [](CRunRig& rig) { return std::vector{Arrive(rig, {1, 2, 3, 4, 5, 6})}; }, LimitToFour,
     ERunEnd::OutOfMemory, [](CExpectedLog& log) { log.ReceiveCount(6).Result({1, 2, 3, 4}, EReceiveStatus::Overflow); }},
    {"WaitPastItsLimit", {">WAIT 5000", ">END"}, 0,
     [](CRunRig& rig) { return std::vector{Arrive(rig, {1, 2}), Arrive(rig, {3, 4, 5})}; }, LimitToFour,
     ERunEnd::OutOfMemory, [](CExpectedLog& log) { log.Wait(5000).Drain({1, 2, 3, 4}, EReceiveStatus::Overflow); }},
    // A break is ended by the close of a cancel, or by the engine once it has lasted.
    {"CancelDuringBreak", {">BREAK 500", ">END"}, 0,
     [](CRunRig& rig) { return std::vector{Cancel(rig)}; }, nullptr,
     ERunEnd::Cancelled, [](CExpectedLog& log) { log.Break(500); }},
    {"FailureDuringBreak", {">BREAK 500", ">END"}, 0,
     [](CRunRig& rig) { return std::vector{Fail(rig)}; }, nullptr,
     ERunEnd::PortFailed, [](CExpectedLog& log) { log.Break(500); }},
    {"ModemLineRefused", {">RTS 1", ">DTR 0", ">END"}, 1,
     [](CRunRig&) { return std::vector<std::function<void()>>{}; },
     [](CRunRig& rig) { rig.m_host.AtLineStart(BodyLine(kHeader, 1), [&rig] { rig.m_port.m_strControlError = "the device went away"; }); },
     ERunEnd::PortFailed, [](CExpectedLog& log) { log.Rts(true); }},
    {"MemoryRunsOutDuringReceive", {">RECEIVE[0]", ">END"}, 0,
     [](CRunRig& rig) { return std::vector{Arrive(rig, {7}), RunOutOfMemory()}; }, nullptr,
     ERunEnd::OutOfMemory, [](CExpectedLog& log) { log.ReceivePacket(0).Result({7}, EReceiveStatus::Overflow); }},
    {"MemoryRunsOutDuringWait", {">WAIT 5000", ">END"}, 0,
     [](CRunRig& rig) { return std::vector{Arrive(rig, {7}), RunOutOfMemory()}; }, nullptr,
     ERunEnd::OutOfMemory, [](CExpectedLog& log) { log.Wait(5000).Drain({7}, EReceiveStatus::Overflow); }},
};

class RunStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(RunStop, LogKeptPortClosedPacketsReleased)
{
    const StopCase& c = GetParam();
    CRunRig rig(MakeScript(kHeader, c.body));
    if (c.fnBefore)
        c.fnBefore(rig);
    rig.m_host.AtLine(BodyLine(kHeader, c.nLine), c.fnEvents(rig));

    const RunOutcome outcome = rig.Run();

    CExpectedLog expected;
    c.fnLog(expected);
    EXPECT_EQ(outcome.eEnd, c.eEnd);
    EXPECT_TRUE(outcome.ShowLog());
    EXPECT_EQ(rig.MaskedLog(), expected.Text());
    EXPECT_FALSE(rig.m_port.m_bOpen);
    EXPECT_EQ(rig.m_port.m_nUsedWhileClosed, 0);
    EXPECT_FALSE(rig.m_host.TimerRunning());
    EXPECT_FALSE(rig.m_engine.m_bOpeningPort);
    EXPECT_TRUE(rig.PacketsReleased());
    if (c.eEnd == ERunEnd::PortFailed) {
        EXPECT_EQ(outcome.strDevice, "/dev/fake0");
        EXPECT_EQ(outcome.strCause, "the device went away");
    } else if (c.eEnd == ERunEnd::OutOfMemory) {
        const bool bLimit = rig.m_engine.m_nReceiveLimit == 4;
        EXPECT_EQ(msg::Compose(outcome.cause), bLimit ? msg::Format(msg::kReceiveLimit, {"0"}) : std::string(msg::kOutOfMemory));
    } else {
        EXPECT_FALSE(rig.m_engine.m_bCommActive);
    }
}

INSTANTIATE_TEST_SUITE_P(Run, RunStop, ::testing::ValuesIn(kStops),
                         [](const auto& info) { return std::string(info.param.pszName); });

// ExecuteBody itself lets a port failure through, with the port closed and the log kept.
TEST(RunFailure, ExecuteBodyPropagatesWithThePortClosed)
{
    CRunRig rig(MakeScript(kHeader, {">RECEIVE 3"}));
    rig.m_host.AtLine(BodyLine(kHeader, 0), {Arrive(rig, {5}), Fail(rig)});
    ASSERT_FALSE(rig.m_script.PrepareRun());
    rig.m_engine.m_bCommActive = true;
    EXPECT_THROW(rig.m_engine.ExecuteBody(), CCommError);
    EXPECT_FALSE(rig.m_port.m_bOpen);
    EXPECT_EQ(rig.MaskedLog(), CExpectedLog().ReceiveCount(3).Result({5}, EReceiveStatus::LineLost).Text());
    rig.m_script.FreePackets();
}

// A port that does not open: no header, the earlier text kept, the opening flag left set.
TEST(RunFailure, OpenFailureLeavesTheLogAndTheFlag)
{
    CRunRig rig(MakeScript(kHeader, {">SEND[0]", ">END"}));
    rig.m_port.m_strOpenError = "no such device";
    rig.m_strPending = "the earlier text";

    const RunOutcome outcome = rig.Run();

    EXPECT_EQ(outcome.eEnd, ERunEnd::OpenFailed);
    EXPECT_FALSE(outcome.ShowLog());
    EXPECT_EQ(outcome.strDevice, "/dev/fake0");
    EXPECT_EQ(outcome.strCause, "no such device");
    EXPECT_TRUE(rig.m_engine.m_bOpeningPort);
    EXPECT_EQ(rig.m_strPending, "the earlier text");
    EXPECT_TRUE(rig.m_port.m_written.empty());
    EXPECT_FALSE(rig.m_port.m_bOpen);
    EXPECT_TRUE(rig.PacketsReleased());
}

// A rejected body line: its box, the line selected, no log to show, entries so far kept.
struct ScriptErrorCase {
    const char* pszBadLine;
    const char* pszMessage;
};

class RunScriptError : public ::testing::TestWithParam<ScriptErrorCase> {};

TEST_P(RunScriptError, StopsAtTheLineWithItsBox)
{
    const ScriptErrorCase& c = GetParam();
    CRunRig rig(MakeScript(kHeader, {">SEND[0]", c.pszBadLine, ">END"}));

    const RunOutcome outcome = rig.Run();

    const int nBad = BodyLine(kHeader, 1);
    EXPECT_EQ(outcome.eEnd, ERunEnd::ScriptError);
    EXPECT_FALSE(outcome.ShowLog());
    ASSERT_EQ(rig.m_alerts.m_shown.size(), 1u);
    EXPECT_EQ(rig.m_alerts.m_shown[0].first, c.pszMessage);
    EXPECT_EQ(rig.m_alerts.m_shown[0].second, EAlertIcon::Warning);
    EXPECT_EQ(rig.m_text.SelectedLine(), nBad);
    EXPECT_EQ(rig.m_engine.m_nCurLine, nBad);
    EXPECT_EQ(rig.MaskedLog(), CExpectedLog().Send(0, {1, 2}).Text());
    EXPECT_FALSE(rig.m_port.m_bOpen);
    EXPECT_TRUE(rig.PacketsReleased());
}

INSTANTIATE_TEST_SUITE_P(Body, RunScriptError,
                         ::testing::Values(ScriptErrorCase{">FOO", msg::kUnknownLine},
                                           ScriptErrorCase{">START", msg::kUnknownLine},
                                           ScriptErrorCase{"$[1] 5", msg::kUnknownLine},
                                           ScriptErrorCase{">SENDX[0]", msg::kFormatError},
                                           ScriptErrorCase{">SEND[1]", msg::kBadPacketNumber},
                                           ScriptErrorCase{">RECEIVE[1]", msg::kBadReceive},
                                           ScriptErrorCase{">WAIT x", msg::kWaitError}));

/// "$[0]" with nLength bytes: 01 and then 'x's.
std::string PacketOfLength(int nLength)
{
    return nLength > 1 ? "$[0] 1,\"" + std::string(static_cast<size_t>(nLength - 1), 'x') + "\"" : "$[0] 1";
}

// A packet of any length is sent whole, in pieces as the driver takes them, and logged
// once it has left; no box.
TEST(RunSend, PacketsOfAnyLengthAreSentWhole)
{
    for (const int nLength : {1, 512, 513, 5000}) {
        SCOPED_TRACE(nLength);
        const std::vector<std::string> header = {PacketOfLength(nLength)};
        CRunRig rig(MakeScript(header, {">SEND[0]", ">END"}));
        rig.m_port.m_nDriverBytesPerSecond = 960;
        ASSERT_EQ(rig.Run().eEnd, ERunEnd::Finished);
        Bytes packet(static_cast<size_t>(nLength), 'x');
        packet[0] = 1;
        EXPECT_EQ(rig.MaskedLog(), CExpectedLog().Send(0, packet).End().Text());
        EXPECT_EQ(rig.m_port.m_written, packet);
        EXPECT_TRUE(rig.m_alerts.m_shown.empty());
    }
}

// The send waits for the driver's queue at the line's pace: it sleeps for the time the line
// needs for what is queued, looks again, and never spins; the >WAIT after it starts later.
TEST(RunSend, WaitsForTheDriverQueueAtTheLinePace)
{
    struct Case {
        const char* pszSettings;
        int nLength;
        int nDriverBytesPerSecond;          ///< how fast the fake driver really sends
        std::vector<unsigned int> timers;   ///< the send's sleeps, in ms
    };
    const Case cases[] = {
        {"9600,n,8,1", 512, 960, {534}},                    // 10 bits a byte: 533.3 ms
        {"1200,e,7,2", 10, 110, {92}},                      // 11 bits a byte: 91.7 ms
        {"115200,n,8,1", 1, 11520, {1}},                    // under a millisecond: one
        {"9600,n,8,1", 100, 500, {105, 50, 24, 12, 6, 3}},  // a driver held back: looks again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszSettings) + " " + std::to_string(c.nLength));
        const std::vector<std::string> header = {std::string("$Setting \"") + c.pszSettings + "\"",
                                                 PacketOfLength(c.nLength)};
        CRunRig rig(MakeScript(header, {">SEND[0]", ">WAIT 10", ">END"}));
        rig.m_port.m_nDriverBytesPerSecond = c.nDriverBytesPerSecond;
        ASSERT_EQ(rig.Run().eEnd, ERunEnd::Finished);
        std::vector<unsigned int> expected = c.timers;
        expected.push_back(10);
        EXPECT_EQ(rig.m_host.m_timers, expected);
        EXPECT_EQ(rig.m_host.m_nPumps, static_cast<int>(expected.size()));
        EXPECT_EQ(rig.m_port.OutBufferCount(), 0);
    }
}

// A send that the port refuses is not logged as sent, and the run ends as failed.
TEST(RunSend, RefusedWriteIsNotLogged)
{
    CRunRig rig(MakeScript(kHeader, {">SEND[0]", ">END"}));
    rig.m_host.AtLineStart(BodyLine(kHeader, 0), [&rig] { rig.m_port.m_strWriteError = "write refused"; });
    const RunOutcome outcome = rig.Run();
    EXPECT_EQ(outcome.eEnd, ERunEnd::PortFailed);
    EXPECT_EQ(outcome.strCause, "write refused");
    EXPECT_EQ(rig.MaskedLog(), CExpectedLog().Text());
    EXPECT_TRUE(rig.PacketsReleased());
}

// On a network device a send waits at every pump, without a line-time sleep, until the peer
// has taken the packet; one cut short by a lost line or a cancel logs only the bytes that
// left, with the status of the receive entries. A local line's log stays as it was.
TEST(RunSend, ANetworkSendCutShortLogsTheBytesThatLeft)
{
    const std::vector<std::string> header = {"$[0] 01H,02H,03H,04H,05H"};
    const std::string strDump = "------------------------------------------------------------------------------\r\n"
                                "0000 ; 01 02 03                                         : ...\r\n"
                                "------------------------------------------------------------------------------\r\n";
    const struct {
        const char* pszCase;
        std::optional<int> nPeerTook;  ///< none: a local line
        bool bCancel;
        ERunEnd eEnd;
        std::optional<std::string> strEntry;  ///< the send's entry; none: the whole packet's
    } cases[] = {
        {"lost line", 3, false, ERunEnd::PortFailed, ">SEND[0]\r\n\t>> 3 byte(s) sent. Status:LINE LOST\r\n" + strDump},
        {"lost line, nothing left", 0, false, ERunEnd::PortFailed, ">SEND[0]\r\n\t>> 0 byte(s) sent. Status:LINE LOST\r\n"},
        {"cancel", 3, true, ERunEnd::Cancelled, ">SEND[0]\r\n\t>> 3 byte(s) sent. Status:CANCELED\r\n" + strDump},
        {"cancel, all taken", 5, true, ERunEnd::Cancelled, std::nullopt},
        {"local line, lost", std::nullopt, false, ERunEnd::PortFailed, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        CRunRig rig(MakeScript(header, {">SEND[0]", ">END"}));
        rig.m_port.m_nPeerTook = c.nPeerTook;
        rig.m_port.m_nOutExtra = 2;  // the rest, or answers queued after the packet
        rig.m_host.AtLine(BodyLine(header, 0), {[] {}, [] {}, c.bCancel ? Cancel(rig) : Fail(rig)});
        EXPECT_EQ(rig.Run().eEnd, c.eEnd);
        EXPECT_EQ(rig.MaskedLog(), c.strEntry ? CExpectedLog().Text() + *c.strEntry
                                               : CExpectedLog().Send(0, {1, 2, 3, 4, 5}).Text());
        if (c.nPeerTook) {
            EXPECT_TRUE(rig.m_host.m_timers.empty());  // no line-time sleep
            ASSERT_EQ(rig.m_host.m_steps.size(), 1u);
            EXPECT_EQ(rig.m_host.m_steps[0].nBytes, *c.nPeerTook);
        }
    }
}

// A cancel while the port opens (a network device connecting) ends the run as cancelled,
// with no log begun and no port failure.
TEST(RunFailure, ACancelDuringTheOpenIsACancel)
{
    CRunRig rig(MakeScript(kHeader, {">SEND[0]", ">END"}));
    rig.m_port.m_fnDuringOpen = [&rig] { rig.m_engine.OnCommCancel(); };
    const RunOutcome outcome = rig.Run();
    EXPECT_EQ(outcome.eEnd, ERunEnd::Cancelled);
    EXPECT_FALSE(outcome.ShowLog());
    EXPECT_TRUE(outcome.strCause.empty());
    EXPECT_FALSE(rig.m_engine.m_bOpeningPort);
    EXPECT_EQ(rig.m_strPending, "");
    EXPECT_TRUE(rig.m_port.m_written.empty());
    EXPECT_TRUE(rig.PacketsReleased());
}

// Any exception leaving the run still releases the packets and closes the port.
TEST(RunFailure, OtherExceptionsReleaseThePackets)
{
    CRunRig rig(MakeScript(kHeader, {">RECEIVE 1"}));
    EXPECT_THROW(rig.Run(), RunHangs);
    EXPECT_TRUE(rig.PacketsReleased());
    EXPECT_FALSE(rig.m_port.m_bOpen);
}

} // namespace
} // namespace pakrun::test
