// The serial device on Windows, through the Win32 comm calls, against a device on the COM
// port that PAKRUN_TEST_COM names: under wine, scripts/test-windows.sh links that port
// (dosdevices/com5) to a pseudo-terminal on which com_device.py echoes every byte. Without
// PAKRUN_TEST_COM the tests are skipped.

#include "serial/DevicePort.h"
#include "serial/EventWait.h"
#include "serial/PortList.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace pakrun {
namespace {

using test::PumpUntil;
using test::Read;
using test::Write;

std::string ComName()
{
    const char* pszName = std::getenv("PAKRUN_TEST_COM");
    return pszName != nullptr ? pszName : "";
}

/// Reads until nCount bytes have come or the bound passes.
std::string ReadCount(ICommPort& port, std::size_t nCount)
{
    std::string strReceived;
    PumpUntil([&] {
        strReceived += Read(port, port.InBufferCount());
        return strReceived.size() >= nCount;
    });
    return strReceived;
}

class ComPortDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (ComName().empty())
            GTEST_SKIP() << "PAKRUN_TEST_COM names no COM port with an echo device";
    }
};

// The line itself (every setting, every byte value, a mebibyte unread) is proven by
// test_wincomm; here the port as a run sees it.
TEST_F(ComPortDevice, EchoesThroughThePort)
{
    CDevicePort port(ComName());
    port.OpenPort(LineSettings());
    ASSERT_TRUE(port.IsOpen());
    const std::string strSent("\x02\x00\xFF\r\nSTX", 8);
    Write(port, strSent);
    EXPECT_TRUE(PumpUntil([&] { return port.OutBufferCount() == 0; }));
    EXPECT_EQ(ReadCount(port, strSent.size()), strSent);
    port.DiscardInput();
    EXPECT_EQ(port.InBufferCount(), 0);
}

// A run waits for the port in its thread's event loop; bytes that come end the wait, long
// before the wait's own bound.
TEST_F(ComPortDevice, BytesThatComeEndTheWait)
{
    CDevicePort port(ComName());
    port.OpenPort(LineSettings());
    CEventWait wait(std::chrono::minutes(1));
    QElapsedTimer elapsed;
    elapsed.start();
    Write(port, "ping");
    while (port.InBufferCount() < 4 && elapsed.elapsed() < 30000)
        wait.Wait();
    EXPECT_EQ(Read(port, 4), "ping");
    EXPECT_LT(elapsed.elapsed(), 30000);
}

// The modem lines and the break as a script sets them; a device without modem lines (the
// pseudo-terminal under wine) takes them as done.
TEST_F(ComPortDevice, SetsModemLinesAndBreak)
{
    CDevicePort port(ComName(), ModemLines{false, false});
    port.OpenPort(LineSettings());
    for (const EModemLine eLine : {EModemLine::Dtr, EModemLine::Rts}) {
        port.SetModemLine(eLine, true);
        port.SetModemLine(eLine, false);
    }
    port.SetBreak(true);
    port.SetBreak(false);
    Write(port, "after");
    EXPECT_EQ(ReadCount(port, 5), "after");
}

TEST_F(ComPortDevice, IsOpenedExclusively)
{
    if (std::getenv("WINEPREFIX") != nullptr)
        GTEST_SKIP() << "wine opens a COM port again although it was opened without sharing";
    CDevicePort first(ComName());
    first.OpenPort(LineSettings());
    CDevicePort second(ComName());
    try {
        second.OpenPort(LineSettings());
        FAIL() << "a port held by another handle opened";
    } catch (const CCommError& error) {
        EXPECT_EQ(error.Device(), ComName());
        EXPECT_EQ(error.Cause(), "the device is in use by another program");
        EXPECT_FALSE(second.IsOpen());
    }
    first.ClosePort();
    second.OpenPort(LineSettings());
    EXPECT_TRUE(second.IsOpen());
}

TEST_F(ComPortDevice, IsInThePortList)
{
    const std::vector<PortInfo> ports = ListPorts();
    EXPECT_TRUE(std::any_of(ports.begin(), ports.end(), [](const PortInfo& info) { return info.strPath == ComName(); }));
}

// The device goes away (and com_device.py makes a new one). The bytes it sent before are
// handed over, then the loss.
TEST_F(ComPortDevice, HangUpIsReportedAfterTheBytesBefore)
{
    if (std::getenv("WINEPREFIX") != nullptr)
        GTEST_SKIP() << "wine does not always end a pending read when the pseudo-terminal hangs up";
    CDevicePort port(ComName());
    port.OpenPort(LineSettings());
    Write(port, "HANGUP\n");
    std::string strReceived;
    bool bLost = false;
    PumpUntil([&] {
        try {
            strReceived += Read(port, std::max(port.InBufferCount(), 1));
        } catch (const CCommError& error) {
            bLost = error.IsLineLost();
            return true;
        }
        return false;
    });
    EXPECT_TRUE(bLost);
    EXPECT_EQ(strReceived, "HANGUP\nBYE\n");
    EXPECT_FALSE(port.IsOpen());
}

TEST(ComPortMissing, NamesTheDeviceAndTheCause)
{
    CDevicePort port("COM199");
    try {
        port.OpenPort(LineSettings());
        FAIL() << "a missing port opened";
    } catch (const CCommError& error) {
        EXPECT_EQ(error.Device(), "COM199");
        EXPECT_FALSE(error.Cause().empty());
    }
    EXPECT_FALSE(port.IsOpen());
}

} // namespace
} // namespace pakrun
