// The loop:// device, the port opened through the port map, and the port list.

#include "serial/DeviceChoice.h"
#include "serial/LoopbackPort.h"
#include "serial/PortList.h"
#include "serial/PortMap.h"

#include "FakeRun.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace pakrun {
namespace {

using test::Read;
using test::Write;

// Written bytes appear as input at once, so OutBufferCount stays 0 and InBufferCount counts every
// byte not yet read.
TEST(LoopbackPort, ReturnsEveryByteWrittenInOrder)
{
    const std::unique_ptr<ICommPort> pPort = MakeDevicePort("loop://");
    ICommPort& port = *pPort;
    port.OpenPort(LineSettings());
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.DeviceName(), "loop://");

    // The length is given explicitly so that the embedded NUL is kept; a C string would stop at
    // it.
    Write(port, std::string("\x01\x00\xFF", 3));
    Write(port, "abc");
    EXPECT_EQ(port.InBufferCount(), 6);
    EXPECT_EQ(port.OutBufferCount(), 0);
    EXPECT_EQ(Read(port, 2), std::string("\x01\x00", 2));
    EXPECT_EQ(port.InBufferCount(), 4);
    // The read asks for 10 bytes but only the 4 left are returned.
    EXPECT_EQ(Read(port, 10), "\xFF" "abc");
    EXPECT_EQ(port.InBufferCount(), 0);

    Write(port, "left over");
    // Bytes still pending are dropped, and bytes written afterwards are read normally.
    port.DiscardInput();
    EXPECT_EQ(port.InBufferCount(), 0);
    Write(port, "next");
    EXPECT_EQ(Read(port, 4), "next");
}

// Chunks of 1 to 97 bytes go in while reads of 1 to 53 bytes come out, so the backlog grows over
// 2000 rounds. The last read drains whatever is left, and the order must survive the buffer's
// growth.
TEST(LoopbackPort, KeepsLargeInputAcrossManyWritesAndPartialReads)
{
    CLoopbackPort port;
    port.OpenPort(LineSettings());
    std::string strSent;
    std::string strReceived;
    for (int i = 0; i < 2000; ++i) {
        // The cast wraps i through every byte value, so each chunk's content changes from round to
        // round.
        const std::string strChunk(static_cast<std::size_t>(1 + i % 97), static_cast<char>(i));
        Write(port, strChunk);
        strSent += strChunk;
        strReceived += Read(port, 1 + i % 53);  // reads lag behind writes
    }
    strReceived += Read(port, port.InBufferCount());
    EXPECT_EQ(strReceived, strSent);
}

TEST(LoopbackPort, TakesAnySettingsAndRefusesUseWhileClosed)
{
    const std::unique_ptr<ICommPort> pPort = MakeDevicePort("loop://");
    ICommPort& port = *pPort;
    EXPECT_FALSE(port.IsOpen());
    EXPECT_THROW(port.InBufferCount(), CCommError);

    // The loopback port accepts 1.5 stop bits with 8 data bits.
    port.OpenPort(test::Settings("9600,n,8,1.5"));
    Write(port, "x");
    port.ClosePort();
    // A second close has no effect.
    port.ClosePort();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_THROW(port.InBufferCount(), CCommError);
    EXPECT_THROW(Write(port, "y"), CCommError);
    port.OpenPort(LineSettings());
    EXPECT_EQ(port.InBufferCount(), 0);  // nothing left from before the close
}

// ResetDevice at the end removes the override, which the map keeps in the settings where a new map
// would also see it.
TEST(PortMap, ChoiceOpensTheDeviceOfTheNumber)
{
    CPortMap map;
    map.SetDevice(7, "loop://");
    const std::unique_ptr<ICommPort> pPort = MakeDevicePort(map.ChoiceFor(7));
    pPort->OpenPort(LineSettings());
    EXPECT_EQ(pPort->DeviceName(), "loop://");
    Write(*pPort, "hi");
    EXPECT_EQ(Read(*pPort, 2), "hi");
    map.ResetDevice(7);
}

TEST(PortList, EndsWithTheLoopbackDevice)
{
    const std::vector<PortInfo> ports = ListPorts();
    ASSERT_FALSE(ports.empty());
    EXPECT_EQ(ports.back().strPath, "loop://");
    // A port without USB ids formats as empty; one with ids formats as four hex digits each,
    // joined by a colon.
    EXPECT_EQ(FormatUsbId(ports.back()), "");
    for (const PortInfo& info : ports)
        EXPECT_FALSE(info.strPath.empty());

    PortInfo usb;
    usb.nVendorId = 0x0403;
    usb.nProductId = 0x6001;
    EXPECT_EQ(FormatUsbId(usb), "0403:6001");
}

} // namespace
} // namespace pakrun
