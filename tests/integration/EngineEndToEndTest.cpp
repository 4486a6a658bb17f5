// Runs of whole scripts through the real serial port against a device on a pseudo-terminal.

#include "PtyRunRig.h"

#include <gtest/gtest.h>

namespace pakrun::test {
namespace {

using Timing = CPtyDevice::Timing;
using std::chrono::milliseconds;

const std::string kRequest = "\x02" "AB\x03";
const std::string kReply = "\x02" "OK\x03";
const std::vector<std::string> kHeader = {"$[0] 02H,\"AB\",03H", "$[1] 02H,\"OK\",03H"};
constexpr milliseconds kGenerous{10000};

// The documented example run, time stamps aside, byte for byte.
TEST(EndToEnd, ExampleRunLog)
{
    const std::vector<std::string> header = {"$[0] 02H,41H,42H,03H"};
    CPtyRig rig(header, {">SEND[0]", ">WAIT 100", ">RECEIVE 3", ">RECEIVE", ">END"});
    // The answer to the packet is on the line before the pause begins; the next reply
    // follows only when the counted receive has started.
    rig.m_host.AtLineStart(rig.Line(1), [&rig] {
        EXPECT_EQ(rig.m_device.ReadExactly(4, kGenerous), kRequest);
        rig.m_device.Write("\x06");
        EXPECT_TRUE(rig.m_device.WaitUntilSent(kGenerous));
    });
    rig.m_host.AtLineStart(rig.Line(2), [&rig] { rig.m_device.Write("\x02\x31\x03"); });

    ASSERT_EQ(rig.Run().eEnd, ERunEnd::Finished);

    EXPECT_EQ(MaskTimeStamps(rig.m_strPending), ExampleRunLog());
    EXPECT_FALSE(rig.m_port.IsOpen());
}

// A packet longer than any output buffer goes out whole, and the device's answer to it
// is taken by the receive after it.
TEST(EndToEnd, LongPacketIsSentWhole)
{
    const std::string strPacket(6000, 'p');
    const std::vector<std::string> header = {"$[0] 70H,\"" + strPacket.substr(1) + "\""};
    CPtyRig rig(header, {">SEND[0]", ">RECEIVE 2", ">END"});
    rig.m_device.Answer(strPacket, "ok");

    ASSERT_EQ(rig.Run().eEnd, ERunEnd::Finished);

    EXPECT_EQ(MaskTimeStamps(rig.m_strPending),
              CExpectedLog().Send(0, ToBytes(strPacket)).ReceiveCount(2).Result(ToBytes("ok"), true).End().Text());
}

// However the answer comes (at once, in pieces, late), the receive takes the noise before
// the packet and the packet, and nothing after it.
struct AnswerCase {
    const char* pszName;
    Timing timing;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const AnswerCase& answerCase, std::ostream* pOut) { *pOut << answerCase.pszName; }

class EndToEndAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(EndToEndAnswer, PacketFoundInTheAnswer)
{
    CPtyRig rig(kHeader, {">SEND[0]", ">RECEIVE[1]", ">RECEIVE 2", ">END"});
    rig.m_device.Answer(kRequest, "\x15\x02" + kReply + "zz", GetParam().timing);

    ASSERT_EQ(rig.Run().eEnd, ERunEnd::Finished);

    const std::string strExpected = CExpectedLog()
                                        .Send(0, ToBytes(kRequest))
                                        .ReceivePacket(1)
                                        .Result(ToBytes("\x15\x02" + kReply), true)
                                        .ReceiveCount(2)
                                        .Result(ToBytes("zz"), true)
                                        .End()
                                        .Text();
    EXPECT_EQ(MaskTimeStamps(rig.m_strPending), strExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Device, EndToEndAnswer,
    ::testing::Values(AnswerCase{"AtOnce", {}},
                      AnswerCase{"BytewisePieces", {milliseconds(0), 1, milliseconds(15)}},
                      AnswerCase{"PiecesOfThree", {milliseconds(0), 3, milliseconds(40)}},
                      AnswerCase{"Late", {milliseconds(400), 0, milliseconds(0)}},
                      AnswerCase{"LateInPieces", {milliseconds(300), 2, milliseconds(30)}}),
    [](const auto& info) { return std::string(info.param.pszName); });

// A flood: each receive takes exactly its share and leaves the rest for the next command.
TEST(EndToEnd, FloodLeavesTheRestForTheNextCommand)
{
    CPtyRig rig(kHeader, {">RECEIVE 3000", ">RECEIVE[1]", ">RECEIVE 4", ">RECEIVE 1500", ">RECEIVE"});
    const std::string strFlood = CPtyDevice::FloodBytes(6000);
    rig.m_host.AtLineStart(rig.Line(0), [&rig, strFlood] {
        rig.m_device.Write(strFlood.substr(0, 4000) + kReply + "tail" + strFlood.substr(4000, 1500));
    });

    ASSERT_EQ(rig.Run().eEnd, ERunEnd::Finished);

    const std::string strExpected = CExpectedLog()
                                        .ReceiveCount(3000)
                                        .Result(ToBytes(strFlood.substr(0, 3000)), true)
                                        .ReceivePacket(1)
                                        .Result(ToBytes(strFlood.substr(3000, 1000) + kReply), true)
                                        .ReceiveCount(4)
                                        .Result(ToBytes("tail"), true)
                                        .ReceiveCount(1500)
                                        .Result(ToBytes(strFlood.substr(4000, 1500)), true)
                                        .ReceiveBare()
                                        .Drain({})
                                        .Text();
    EXPECT_EQ(MaskTimeStamps(rig.m_strPending), strExpected);
}

// Cancel from the event loop while a receive waits: its bytes are logged as CANCELED.
TEST(EndToEnd, CancelDuringReceive)
{
    CPtyRig rig(kHeader, {">RECEIVE 10", ">END"});
    rig.m_host.AtLineStart(rig.Line(0), [&rig] { rig.m_device.Write("abc"); });
    rig.m_host.WhenReceived(rig.Line(0), 3, [&rig] { rig.CancelAfter(0); });

    const RunOutcome outcome = rig.Run();

    EXPECT_EQ(outcome.eEnd, ERunEnd::Cancelled);
    EXPECT_EQ(MaskTimeStamps(rig.m_strPending), CExpectedLog().ReceiveCount(10).Result(ToBytes("abc"), false).Text());
    EXPECT_FALSE(rig.m_port.IsOpen());
}

// Cancel during a long pause: it ends at once and the bytes that came are logged as CANCELED.
TEST(EndToEnd, CancelDuringWait)
{
    CPtyRig rig(kHeader, {">WAIT 600000", ">END"});
    rig.m_host.AtLineStart(rig.Line(0), [&rig] { rig.m_device.Write("zz"); });
    rig.m_host.WhenReceived(rig.Line(0), 2, [&rig] { rig.CancelAfter(0); });

    const RunOutcome outcome = rig.Run();

    EXPECT_EQ(outcome.eEnd, ERunEnd::Cancelled);
    EXPECT_EQ(MaskTimeStamps(rig.m_strPending),
              CExpectedLog().Wait(600000).Drain(ToBytes("zz"), EReceiveStatus::Canceled).Text());
    EXPECT_FALSE(rig.m_port.IsOpen());
}

// A port that cannot be opened: OpenFailed with the device and the cause, no header, the
// opening flag left for the host's idle handler.
enum class EOpenTrouble { BadSettings, NoDevice, InUse };

struct OpenCase {
    const char* pszName;
    EOpenTrouble eTrouble;
};

void PrintTo(const OpenCase& openCase, std::ostream* pOut) { *pOut << openCase.pszName; }

class EndToEndOpen : public ::testing::TestWithParam<OpenCase> {};

TEST_P(EndToEndOpen, OpenFailedAndNothingLogged)
{
    const EOpenTrouble eTrouble = GetParam().eTrouble;
    std::vector<std::string> header = kHeader;
    if (eTrouble == EOpenTrouble::BadSettings)
        header.push_back("$Setting \"9600,n,8,1.5\"");  // valid, but no Linux device sets it
    const std::string strDevice = eTrouble == EOpenTrouble::NoDevice ? "/dev/pakrun-no-such-device" : std::string();
    CPtyRig rig(header, {">SEND[0]", ">END"}, strDevice);
    const std::unique_ptr<ICommPort> pOther = MakeDevicePort(rig.m_device.SlavePath());
    ICommPort& other = *pOther;
    if (eTrouble == EOpenTrouble::InUse)
        other.OpenPort(LineSettings());
    rig.m_strPending = "the earlier text";

    const RunOutcome outcome = rig.Run();

    EXPECT_EQ(outcome.eEnd, ERunEnd::OpenFailed);
    EXPECT_EQ(outcome.strDevice, strDevice.empty() ? rig.m_device.SlavePath() : strDevice);
    EXPECT_FALSE(outcome.strCause.empty());
    EXPECT_TRUE(rig.m_engine.m_bOpeningPort);
    EXPECT_EQ(rig.m_strPending, "the earlier text");
    EXPECT_FALSE(rig.m_port.IsOpen());
    EXPECT_EQ(rig.m_device.ReadAvailable(), "");
}

INSTANTIATE_TEST_SUITE_P(Port, EndToEndOpen,
                         ::testing::Values(OpenCase{"RefusedSettings", EOpenTrouble::BadSettings},
                                           OpenCase{"NoSuchDevice", EOpenTrouble::NoDevice},
                                           OpenCase{"DeviceInUse", EOpenTrouble::InUse}),
                         [](const auto& info) { return std::string(info.param.pszName); });

// The device hangs up while a receive waits: the bytes taken stay in the log, the port is
// closed and the run ends as a port failure.
TEST(EndToEnd, HangUpMidRun)
{
    CPtyRig rig(kHeader, {">SEND[0]", ">RECEIVE 10", ">END"});
    rig.m_device.Answer(kRequest, "1234");
    rig.m_host.WhenReceived(rig.Line(1), 4, [&rig] { rig.m_device.HangUp(); });

    const RunOutcome outcome = rig.Run();

    EXPECT_EQ(outcome.eEnd, ERunEnd::PortFailed);
    EXPECT_TRUE(outcome.ShowLog());
    EXPECT_EQ(outcome.strDevice, rig.m_device.SlavePath());
    EXPECT_FALSE(outcome.strCause.empty());
    const std::string strExpected =
        CExpectedLog().Send(0, ToBytes(kRequest)).ReceiveCount(10).Result(ToBytes("1234"), EReceiveStatus::LineLost).Text();
    EXPECT_EQ(MaskTimeStamps(rig.m_strPending), strExpected);
    EXPECT_FALSE(rig.m_port.IsOpen());
}

} // namespace
} // namespace pakrun::test
