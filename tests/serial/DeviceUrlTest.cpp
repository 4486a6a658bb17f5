// Device names split by their scheme, and malformed ones refused with what is wrong.

#include "serial/DeviceUrl.h"

#include <gtest/gtest.h>

namespace pakrun {
namespace {

TEST(DeviceUrl, SplitsEachKind)
{
    const struct {
        const char* pszName;
        EDeviceKind eKind;
        const char* pszHost;
        int nPort;
        const char* pszPath;
        // Compared only in rows with a nonzero port, so the ":0" in portless rows is never
        // checked.
        const char* pszHostPort;
    } cases[] = {
        {"/dev/ttyUSB0", EDeviceKind::Serial, "", 0, "/dev/ttyUSB0", ":0"},
        {"COM3", EDeviceKind::Serial, "", 0, "COM3", ":0"},
        {"loop://", EDeviceKind::Loop, "", 0, "", ":0"},
        {"rfc2217://127.0.0.1:2000", EDeviceKind::Rfc2217, "127.0.0.1", 2000, "", "127.0.0.1:2000"},
        {"rfc2217://rack-7.lab:65535", EDeviceKind::Rfc2217, "rack-7.lab", 65535, "", "rack-7.lab:65535"},
        {"socket://[::1]:1", EDeviceKind::Socket, "::1", 1, "", "[::1]:1"},
        {"replay://logs/run 1.log", EDeviceKind::Replay, "", 0, "logs/run 1.log", ":0"},
        {"replay:///tmp/a.log", EDeviceKind::Replay, "", 0, "/tmp/a.log", ":0"},
        {"pty://", EDeviceKind::Pty, "", 0, "", ":0"},
        {"pty:///tmp/sim link", EDeviceKind::Pty, "", 0, "/tmp/sim link", ":0"},
        {"listen://:5000", EDeviceKind::Listen, "127.0.0.1", 5000, "", "127.0.0.1:5000"},
        {"listen://0.0.0.0:5000", EDeviceKind::Listen, "0.0.0.0", 5000, "", "0.0.0.0:5000"},
        {"listen://[::1]:5000", EDeviceKind::Listen, "::1", 5000, "", "[::1]:5000"},
    };
    for (const auto& c : cases) {
        std::string strError;
        const auto url = ParseDeviceUrl(c.pszName, strError);
        // ASSERT rather than EXPECT: a refused name ends the test, because the checks below would
        // dereference an empty result.
        ASSERT_TRUE(url) << c.pszName << ": " << strError;
        EXPECT_EQ(url->eKind, c.eKind) << c.pszName;
        EXPECT_EQ(url->strHost, c.pszHost) << c.pszName;
        EXPECT_EQ(url->nPort, c.nPort) << c.pszName;
        EXPECT_EQ(url->strPath, c.pszPath) << c.pszName;
        // HostPort puts the brackets back around an IPv6 host, so "::1" with port 1 gives
        // "[::1]:1".
        if (c.nPort != 0) {
            EXPECT_EQ(url->HostPort(), c.pszHostPort);
        }
    }
}

TEST(DeviceUrl, RefusesMalformedNamesSayingWhy)
{
    const struct {
        const char* pszName;
        // Matched with find, so any substring of the message is enough.
        const char* pszError;  ///< a part of the message
    } cases[] = {
        {"rfc2217://host", "port is missing"},
        {"rfc2217://host:", "bad TCP port \"\""},
        {"rfc2217://host:0", "bad TCP port \"0\""},
        {"socket://host:65536", "bad TCP port \"65536\""},
        {"socket://host:20x", "bad TCP port \"20x\""},
        {"socket://:2000", "host is missing"},
        {"socket://::1:2000", "brackets"},
        {"socket://[::1]2000", "[ADDRESS]:PORT"},
        {"replay://", "needs the file"},
        {"loop://x", "takes nothing"},
        {"telnet://host:23", "unknown kind of device \"telnet://\""},
        {"Rfc2217://host:1", "unknown kind"},
        {"listen://", "port is missing"},
        {"listen://:0", "bad TCP port \"0\""},
        {"usb:0403", "usb:VID:PID[:SERIAL]"},
        {"usb:0403:", "usb:VID:PID[:SERIAL]"},
        {"usb:04030:6001", "usb:VID:PID[:SERIAL]"},
        {"usb:0403:60g1", "usb:VID:PID[:SERIAL]"},
        {"usb:0403:6001:", "usb:VID:PID[:SERIAL]"},
    };
    for (const auto& c : cases) {
        std::string strError;
        // Both checks are EXPECTs, so the message is still checked even when a name is wrongly
        // accepted.
        EXPECT_FALSE(ParseDeviceUrl(c.pszName, strError)) << c.pszName;
        EXPECT_NE(strError.find(c.pszError), std::string::npos) << c.pszName << ": " << strError;
    }
}

// The VID and PID are read as hex in either case, and "43" gives 0x0043. The serial is everything
// after the third colon, further colons included, so "usb:2341:43:A:B" gives the serial "A:B".
TEST(DeviceUrl, ReadsUsbIdentities)
{
    const struct {
        const char* pszName;
        int nVendorId;
        int nProductId;
        const char* pszSerial;
    } cases[] = {
        {"usb:0403:6001", 0x0403, 0x6001, ""},
        {"usb:10C4:ea60:0001", 0x10c4, 0xea60, "0001"},
        {"usb:2341:43:A:B", 0x2341, 0x0043, "A:B"},
    };
    for (const auto& c : cases) {
        std::string strError;
        const auto url = ParseDeviceUrl(c.pszName, strError);
        ASSERT_TRUE(url) << c.pszName << ": " << strError;
        EXPECT_EQ(url->eKind, EDeviceKind::Usb) << c.pszName;
        EXPECT_EQ(url->nVendorId, c.nVendorId) << c.pszName;
        EXPECT_EQ(url->nProductId, c.nProductId) << c.pszName;
        EXPECT_EQ(url->strSerial, c.pszSerial) << c.pszName;
    }
}

} // namespace
} // namespace pakrun
