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
    };
    for (const auto& c : cases) {
        std::string strError;
        const auto url = ParseDeviceUrl(c.pszName, strError);
        ASSERT_TRUE(url) << c.pszName << ": " << strError;
        EXPECT_EQ(url->eKind, c.eKind) << c.pszName;
        EXPECT_EQ(url->strHost, c.pszHost) << c.pszName;
        EXPECT_EQ(url->nPort, c.nPort) << c.pszName;
        EXPECT_EQ(url->strPath, c.pszPath) << c.pszName;
        if (c.nPort != 0) {
            EXPECT_EQ(url->HostPort(), c.pszHostPort);
        }
    }
}

TEST(DeviceUrl, RefusesMalformedNamesSayingWhy)
{
    const struct {
        const char* pszName;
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
    };
    for (const auto& c : cases) {
        std::string strError;
        EXPECT_FALSE(ParseDeviceUrl(c.pszName, strError)) << c.pszName;
        EXPECT_NE(strError.find(c.pszError), std::string::npos) << c.pszName << ": " << strError;
    }
}

} // namespace
} // namespace pakrun
