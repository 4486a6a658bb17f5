// The serial device port against a pseudo-terminal that plays the device.

#include "serial/ByteQueue.h"
#include "serial/DeviceChoice.h"

#include "FakeRun.h"
#include "PtyDevice.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include <QTemporaryDir>

#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace pakrun {
namespace {

using namespace std::chrono_literals;
using test::CPtyDevice;
using test::Settings;
using test::PumpUntil;
using test::Read;
using test::Write;

constexpr auto kBound = 20s;

class DevicePort : public ::testing::Test {
protected:
    void SetUp() override { m_port.OpenPort(LineSettings()); }

    /// Lets the event loop run until nCount bytes are waiting.
    bool WaitForInput(int nCount)
    {
        return PumpUntil([&] { return m_port.InBufferCount() >= nCount; });
    }

    CPtyDevice m_device;
    std::unique_ptr<ICommPort> m_pPort = MakeDevicePort(m_device.SlavePath());
    ICommPort& m_port = *m_pPort;
};

TEST_F(DevicePort, SendsBytesToTheDevice)
{
    EXPECT_TRUE(m_port.IsOpen());
    EXPECT_EQ(m_port.DeviceName(), m_device.SlavePath());
    const std::string strPacket("\x02\x00\xFF\r\nSTX", 8);
    Write(m_port, strPacket);
    EXPECT_TRUE(PumpUntil([&] { return m_port.OutBufferCount() == 0; }));
    EXPECT_EQ(m_device.ReadExactly(strPacket.size(), kBound), strPacket);
}

TEST_F(DevicePort, SendsWritesInOrderWhenTheDriverCannotTakeThemAtOnce)
{
    // More than a pseudo-terminal takes at once, written in pieces with no pass of the event
    // loop between them: the first go straight to the driver, the rest wait in a queue.
    const std::string strSent = CPtyDevice::FloodBytes(300000);
    for (std::size_t nPos = 0; nPos < strSent.size(); nPos += 7000)
        Write(m_port, strSent.substr(nPos, 7000));
    EXPECT_TRUE(PumpUntil([&] { return m_port.OutBufferCount() == 0; }));
    EXPECT_EQ(m_device.ReadExactly(strSent.size(), kBound), strSent);
}

TEST_F(DevicePort, ReceivesBytesInArrivalOrderAndDiscardsOnRequest)
{
    m_device.Write(std::string("\x10\x00\x11", 3));
    m_device.Write("tail");
    ASSERT_TRUE(WaitForInput(7));
    EXPECT_EQ(m_port.InBufferCount(), 7);
    EXPECT_EQ(Read(m_port, 2), std::string("\x10\x00", 2));
    EXPECT_EQ(m_port.InBufferCount(), 5);
    EXPECT_EQ(Read(m_port, 5), "\x11tail");

    m_device.Write("stale");
    ASSERT_TRUE(WaitForInput(5));
    m_port.DiscardInput();
    EXPECT_EQ(m_port.InBufferCount(), 0);
    m_device.Write("fresh");
    ASSERT_TRUE(WaitForInput(5));
    EXPECT_EQ(Read(m_port, 100), "fresh");
}

TEST_F(DevicePort, EchoesThroughTheDevice)
{
    m_device.Echo();
    const std::string strSent = CPtyDevice::FloodBytes(20000);
    Write(m_port, strSent);
    ASSERT_TRUE(WaitForInput(static_cast<int>(strSent.size())));
    EXPECT_EQ(Read(m_port, 30000), strSent);
}

struct AnswerCase {
    const char* pszName;
    CPtyDevice::Timing timing;
};

class DevicePortAnswer : public DevicePort, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(DevicePortAnswer, GetsTheWholeReplyAfterStrayBytes)
{
    m_device.Answer("REQ", "REPLY-0123456789", GetParam().timing);
    Write(m_port, "xxRE");
    Write(m_port, "Qyy");
    ASSERT_TRUE(WaitForInput(16));
    EXPECT_EQ(Read(m_port, 100), "REPLY-0123456789");
    EXPECT_EQ(m_device.ReadExactly(7, kBound), "xxREQyy");
}

INSTANTIATE_TEST_SUITE_P(
    Timings, DevicePortAnswer,
    ::testing::Values(AnswerCase{"AtOnce", {}},
                      AnswerCase{"AfterDelay", {50ms, 0, 0ms}},
                      AnswerCase{"InPieces", {0ms, 3, 10ms}},
                      AnswerCase{"ByteByByte", {5ms, 1, 1ms}}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.pszName; });

TEST_F(DevicePort, KeepsOneMebibyteThatArrivesWhileNobodyReads)
{
    constexpr std::size_t kSize = 1 << 20;
    m_device.Flood(kSize);
    ASSERT_TRUE(WaitForInput(static_cast<int>(kSize)));
    EXPECT_EQ(m_port.InBufferCount(), static_cast<int>(kSize));
    EXPECT_EQ(Read(m_port, static_cast<int>(kSize) + 1), CPtyDevice::FloodBytes(kSize));
}

TEST_F(DevicePort, HoldsABoundedBufferToppedUpAsTheRunReads)
{
    // A flood past the bound while nobody reads: the port holds the bound and the
    // pseudo-terminal holds back the device; reads in pieces then get every byte in order.
    const std::size_t nFlood = kMaxInputHeld + (std::size_t{1} << 20);
    const int nHeld = static_cast<int>(kMaxInputHeld);
    m_device.Flood(nFlood);
    ASSERT_TRUE(WaitForInput(nHeld));
    EXPECT_FALSE(PumpUntil([&] { return m_device.WaitUntilSent(0ms); }, 500ms)) << "the device was not held back";
    EXPECT_EQ(m_port.InBufferCount(), nHeld);
    std::string strAll;
    PumpUntil([&] {
        if (m_port.InBufferCount() > 0)
            strAll += Read(m_port, 1 << 20);
        return strAll.size() >= nFlood;
    });
    EXPECT_TRUE(strAll == CPtyDevice::FloodBytes(nFlood)) << strAll.size() << " bytes read of " << nFlood;

    // A discard of a full buffer: the port reads on, up to what the device sends last.
    m_device.Flood(nFlood);
    ASSERT_TRUE(WaitForInput(nHeld));
    m_port.DiscardInput();
    m_device.Write("END");
    std::string strLast;  // the last three bytes read
    EXPECT_TRUE(PumpUntil([&] {
        if (m_port.InBufferCount() > 0)
            strLast += Read(m_port, 1 << 20);
        if (strLast.size() > 3)
            strLast.erase(0, strLast.size() - 3);
        return strLast == "END";
    })) << "the port stopped reading after the discard";
}

TEST_F(DevicePort, NothingWaitsForTheWireOnAPseudoTerminal)
{
    // A pseudo-terminal has no line: bytes its driver holds wait for the device program to
    // read them, so a send is over as soon as the driver has them, read or not.
    Write(m_port, std::string(100, 'x'));
    EXPECT_EQ(m_port.OutBufferCount(), 0);
    EXPECT_EQ(m_device.ReadExactly(100, kBound), std::string(100, 'x'));
}

TEST_F(DevicePort, HangUpClosesThePortAndIsReported)
{
    // Bytes that came before the hang-up are still handed over; then the loss is reported.
    m_device.Write("last");
    ASSERT_TRUE(WaitForInput(4));
    m_device.HangUp();
    ASSERT_TRUE(m_device.WaitUntilSent(kBound));
    EXPECT_TRUE(PumpUntil([&] { return !m_port.IsOpen(); }));
    EXPECT_EQ(m_port.InBufferCount(), 4);
    EXPECT_EQ(Read(m_port, 4), "last");
    for (int nTry = 0; nTry < 2; ++nTry) {  // every later operation reports it
        try {
            m_port.InBufferCount();
            FAIL() << "a hung-up port still answered";
        } catch (const CCommError& e) {
            EXPECT_EQ(e.Device(), m_device.SlavePath());
            EXPECT_NE(e.Cause().find("hung up"), std::string::npos) << e.what();
            EXPECT_TRUE(e.IsLineLost());
        }
    }
    EXPECT_THROW(Write(m_port, "x"), CCommError);
    // A failed line that stayed open would wake the event loop without end.
    EXPECT_LT(test::CountWakeUps(300ms), 100);
    m_port.ClosePort();
    EXPECT_FALSE(m_port.IsOpen());
}

TEST_F(DevicePort, IsOpenedExclusively)
{
    const std::unique_ptr<ICommPort> pSecond = MakeDevicePort(m_device.SlavePath());
    ICommPort& second = *pSecond;
    try {
        second.OpenPort(LineSettings());
        FAIL() << "a device in use was opened a second time";
    } catch (const CCommError& e) {
        EXPECT_EQ(e.Device(), m_device.SlavePath());
        EXPECT_NE(e.Cause().find("in use"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(second.IsOpen());

    m_device.Write("still mine");
    ASSERT_TRUE(WaitForInput(10));
    EXPECT_EQ(Read(m_port, 10), "still mine");

    m_port.ClosePort();
    second.OpenPort(LineSettings());  // free again once closed
    EXPECT_TRUE(second.IsOpen());
}

// Settings the device refuses (the system here has no 1.5 stop bits) fail the open and
// leave the device closed and free for the next opener.
TEST(DevicePortRefusedSettings, LeaveTheDeviceClosedAndFree)
{
    CPtyDevice device;
    const std::unique_ptr<ICommPort> pPort = MakeDevicePort(device.SlavePath());
    ICommPort& port = *pPort;
    try {
        port.OpenPort(Settings("9600,n,8,1.5"));
        FAIL() << "settings were accepted";
    } catch (const CCommError& e) {
        EXPECT_EQ(e.Device(), device.SlavePath());
        EXPECT_NE(e.Cause().find("1.5 stop bits"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(port.IsOpen());
    const std::unique_ptr<ICommPort> pOther = MakeDevicePort(device.SlavePath());
    ICommPort& other = *pOther;
    other.OpenPort(LineSettings());
    EXPECT_TRUE(other.IsOpen());
}

TEST(DevicePortMissing, NamesTheDeviceAndTheCause)
{
    const std::string strDevice = "/dev/pakrun-no-such-device";
    const std::unique_ptr<ICommPort> pPort = MakeDevicePort(strDevice);
    ICommPort& port = *pPort;
    try {
        port.OpenPort(LineSettings());
        FAIL() << "a missing device was opened";
    } catch (const CCommError& e) {
        EXPECT_EQ(e.Device(), strDevice);
        EXPECT_EQ(port.DeviceName(), strDevice);
        EXPECT_NE(e.Cause().find("does not exist"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(strDevice), std::string::npos);
    }
    EXPECT_FALSE(port.IsOpen());
}

struct DeniedCase {
    const char* pszName;
    mode_t mode;
    bool bGroupMayUse;
};

class DevicePortDenied : public ::testing::TestWithParam<DeniedCase> {};

/// Opens a device node as an unprivileged user in a child process; the child exits with 0
/// when the refusal gives the remedy that fits the node's permissions.
TEST_P(DevicePortDenied, NamesTheRemedy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a device node and drop privileges";
    const group* pGroup = ::getgrnam("dialout");
    if (!pGroup)
        pGroup = ::getgrgid(20);
    if (!pGroup)
        GTEST_SKIP() << "no group to own the device";
    const std::string strGroup = pGroup->gr_name;
    QTemporaryDir dir;
    ::chmod(dir.path().toLocal8Bit().constData(), 0755);
    const std::string strNode = dir.path().toStdString() + "/ttyDenied";
    if (::mknod(strNode.c_str(), S_IFCHR | GetParam().mode, makedev(4, 64)) != 0)
        GTEST_SKIP() << "cannot make a device node here";
    ASSERT_EQ(::chown(strNode.c_str(), 0, pGroup->gr_gid), 0);
    ASSERT_EQ(::chmod(strNode.c_str(), GetParam().mode), 0);
    const std::string strExpected = GetParam().bGroupMayUse
        ? "add your user to the group \"" + strGroup + "\""
        : "only its owner may use it";
    const std::string strJapanese = GetParam().bGroupMayUse
        ? "デバイスを開く権限がありません。デバイスを持つグループ \"" + strGroup + "\" にユーザーを加え"
        : "デバイスを開く権限がありません。所有者だけが使えるデバイスです。";
    // The cause of the refusal, in the language of the moment; empty when the device opened.
    const auto fnRefusal = [&strNode] {
        const std::unique_ptr<ICommPort> pPort = MakeDevicePort(strNode);
        ICommPort& port = *pPort;
        try {
            port.OpenPort(LineSettings());
        } catch (const CCommError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return e.Cause();
        }
        return std::string();
    };

    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                std::_Exit(3);
            const std::string strEnglish = fnRefusal();
            const test::CLanguageScope japanese(ELanguage::Japanese);
            const bool bBoth = strEnglish.find(strExpected) != std::string::npos &&
                               fnRefusal().find(strJapanese) != std::string::npos;
            std::_Exit(bBoth ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "no permission to open the device");
}

INSTANTIATE_TEST_SUITE_P(Table, DevicePortDenied,
                         ::testing::Values(DeniedCase{"GroupMayUse", 0660, true},
                                           DeniedCase{"OwnerOnly", 0600, false}),
                         [](const ::testing::TestParamInfo<DeniedCase>& info) {
                             return info.param.pszName;
                         });

} // namespace
} // namespace pakrun
