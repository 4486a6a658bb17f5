// usb: identities: resolved to the one path of the port list that matches, an error that
// names what was looked for when none or several match, and the open of the path found
// (a pseudo-terminal standing in for the USB device, through a fixed port list).

#include "serial/AwaitedPort.h"
#include "serial/DeviceChoice.h"
#include "serial/DeviceUrl.h"
#include "serial/PortList.h"

#include "PtyDevice.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace pakrun {
namespace {

// Only the path, the ids and the serial are set; every other field keeps its default.
PortInfo UsbPort(const std::string& strPath, int nVendorId, int nProductId, const std::string& strSerial)
{
    PortInfo info;
    info.strPath = strPath;
    info.nVendorId = nVendorId;
    info.nProductId = nProductId;
    info.strSerial = strSerial;
    return info;
}

// The first two ports differ only in their serial, the third has no serial, and the last, with ids
// of -1, is not a USB device.
const std::vector<PortInfo> kPorts = {
    UsbPort("/dev/ttyUSB0", 0x0403, 0x6001, "A50285BI"),
    UsbPort("/dev/ttyUSB1", 0x0403, 0x6001, "B1"),
    UsbPort("/dev/ttyACM0", 0x2341, 0x0043, ""),
    UsbPort("/dev/ttyS0", -1, -1, ""),
};

TEST(UsbIdentity, FindsTheOneMatchingPortOrSaysWhatWasLookedFor)
{
    const struct {
        const char* pszDevice;
        const char* pszPath;   ///< the path found, or "" for none
        const char* pszError;  ///< a part of the message when none is found
    } cases[] = {
        {"usb:0403:6001:A50285BI", "/dev/ttyUSB0", ""},
        {"usb:403:6001:B1", "/dev/ttyUSB1", ""},
        {"usb:2341:0043", "/dev/ttyACM0", ""},
        {"usb:0403:6001", "", "2 devices match usb:0403:6001 (/dev/ttyUSB0, /dev/ttyUSB1)"},
        {"usb:0403:6001:a50285bi", "", "no USB serial device matches usb:0403:6001:a50285bi"},
        {"usb:1234:5678", "", "no USB serial device matches usb:1234:5678"},
    };
    for (const auto& c : cases) {
        std::string strError;
        // The identity is parsed first, so a parse error is told apart from a failed lookup.
        const auto url = ParseDeviceUrl(c.pszDevice, strError);
        ASSERT_TRUE(url) << strError;
        // A path comes back only when exactly one port matches. The ids are read as hex, so 403
        // matches 0x0403; a missing serial matches any serial, which makes 0403:6001 ambiguous;
        // the serial must match case for case.
        const std::optional<std::string> path = FindUsbDevice(*url, kPorts, strError);
        EXPECT_EQ(path.value_or(""), c.pszPath) << c.pszDevice;
        if (!path) {
            // Only a part of the message is checked, so the rest of its wording may change.
            EXPECT_NE(strError.find(c.pszError), std::string::npos) << c.pszDevice << ": " << strError;
        }
    }
}

TEST(UsbIdentity, IsPrintedAsItIsWritten)
{
    // The ids are written as four hex digits and ":serial" is added only when the serial is not
    // empty; a port with ids of -1 gives "".
    EXPECT_EQ(FormatUsbIdentity(kPorts[0]), "usb:0403:6001:A50285BI");
    EXPECT_EQ(FormatUsbIdentity(kPorts[2]), "usb:2341:0043");
    EXPECT_EQ(FormatUsbIdentity(kPorts[3]), "");
}

TEST(UsbIdentity, OpensThePathFoundWhenThePortOpens)
{
    test::CPtyDevice device;
    const std::vector<PortInfo> ports = {UsbPort(device.SlavePath(), 0x0403, 0x6001, "PTY")};
    // With a wait of 0, the finder looks only once; until the open, DeviceName is the identity,
    // and after it the path that was found.
    CAwaitedPort port("usb:0403:6001:PTY", {}, 0, CAwaitedPort::UsbFinder("usb:0403:6001:PTY", [&] { return ports; }));
    EXPECT_EQ(port.DeviceName(), "usb:0403:6001:PTY");
    port.OpenPort(LineSettings());
    EXPECT_EQ(port.DeviceName(), device.SlavePath());
    const std::string strSent = "\x02PING\x03";
    port.WriteBytes(reinterpret_cast<const unsigned char*>(strSent.data()), static_cast<int>(strSent.size()));
    EXPECT_EQ(device.ReadExactly(strSent.size(), std::chrono::seconds(10)), strSent);
    port.ClosePort();
    EXPECT_FALSE(port.IsOpen());
}

TEST(UsbIdentity, ThatAppearsLateIsWaitedForWithinTheBound)
{
    // The board re-enumerates: its identity is in the port list only after a second.
    test::CPtyDevice device;
    const struct {
        const char* pszName;
        int nWaitMs;
        int nAppearsAfterMs;  ///< -1: never
    } cases[] = {
        {"appears within the wait", 20000, 1000},
        {"never appears", 1000, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        QElapsedTimer since;
        since.start();
        // The port is listed only once nAppearsAfterMs has passed since the start; with -1 it
        // never is.
        const auto lister = [&] {
            return c.nAppearsAfterMs >= 0 && since.hasExpired(c.nAppearsAfterMs)
                ? std::vector<PortInfo>{UsbPort(device.SlavePath(), 0x0403, 0x6001, "LATE")}
                : std::vector<PortInfo>{};
        };
        // nWaitMs bounds how long OpenPort keeps asking the lister before it throws.
        CAwaitedPort port("usb:0403:6001:LATE", {}, c.nWaitMs, CAwaitedPort::UsbFinder("usb:0403:6001:LATE", lister));
        try {
            port.OpenPort(LineSettings());
            // Reaching this line in the case where the port never appears is a failure.
            EXPECT_GE(c.nAppearsAfterMs, 0) << "opened a device that never appeared";
            EXPECT_GE(since.elapsed(), c.nAppearsAfterMs);
            EXPECT_EQ(port.DeviceName(), device.SlavePath());
            port.ClosePort();
        } catch (const CCommError& e) {
            EXPECT_LT(c.nAppearsAfterMs, 0) << e.Cause();
            EXPECT_GE(since.elapsed(), c.nWaitMs);
            // The error names the identity as its device, since no path was ever found.
            EXPECT_EQ(e.Device(), "usb:0403:6001:LATE");
            EXPECT_NE(e.Cause().find("no USB serial device matches usb:0403:6001:LATE"), std::string::npos) << e.Cause();
            // The cause states the wait: 1000 ms of waiting is written as 1 s.
            EXPECT_NE(e.Cause().find("(waited 1 s)"), std::string::npos) << e.Cause();
        }
    }
}

TEST(UsbIdentity, ThatMatchesNothingHereFailsTheOpenNamingIt)
{
    // No USB serial device with this identity is on a test machine.
    const std::unique_ptr<ICommPort> pPort = MakeDevicePort("usb:fffe:fffd:NONE");
    try {
        pPort->OpenPort(LineSettings());
        FAIL() << "usb:fffe:fffd:NONE opened";
    } catch (const CCommError& e) {
        EXPECT_EQ(e.Device(), "usb:fffe:fffd:NONE");
        EXPECT_NE(e.Cause().find("no USB serial device matches usb:fffe:fffd:NONE"), std::string::npos) << e.Cause();
    }
    // A failed open leaves the port closed.
    EXPECT_FALSE(pPort->IsOpen());
}

} // namespace
} // namespace pakrun
