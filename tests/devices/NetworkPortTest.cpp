// rfc2217:// and socket:// ports against the real ser2net in front of a pseudo-terminal,
// and the network failures each named with host:port and cause, within their bounds.

#include "serial/DeviceChoice.h"

#include "FakeRun.h"
#include "PtyDevice.h"
#include "Ser2net.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace pakrun {
namespace {

using namespace std::chrono_literals;
using test::CPtyDevice;
using test::Settings;
using test::CSer2net;
using test::PumpUntil;
using test::Read;
using test::Write;

// Upper bound on each wait for a device or a server. Failures that first wait out the port's own 5
// seconds are held to 5s + kBound, which leaves room for a loaded machine.
constexpr auto kBound = 20s;

class NetworkPort : public ::testing::Test {
protected:
    // A fatal failure in SetUp skips the test body, so no test runs without ser2net.
    void SetUp() override { ASSERT_TRUE(CSer2net::IsInstalled()) << "ser2net is not installed: run scripts/setup.sh"; }

    // Drains whatever the port holds on each pump until nCount bytes are gathered. If PumpUntil
    // stops first, the shorter string is returned and the caller's comparison fails.
    std::string ReadAll(ICommPort& port, std::size_t nCount)
    {
        std::string strRead;
        PumpUntil([&] {
            strRead += Read(port, port.InBufferCount());
            return strRead.size() >= nCount;
        });
        return strRead;
    }

    /// A device for each kind of URL: ser2net serves a device to one connection at a time.
    CPtyDevice m_device;
    CPtyDevice m_rawDevice;
    // Declared after both devices because members start in declaration order and m_server needs
    // their slave paths. Index 0 (m_device) is used through Rfc2217Url(0), index 1 (m_rawDevice)
    // through SocketUrl(1).
    CSer2net m_server{{m_device.SlavePath(), m_rawDevice.SlavePath()}};
};

/// The error that making and opening a port for strDevice throws (a malformed device name
/// fails already when the port is made), with the time it took.
CCommError OpenFailure(const std::string& strDevice, std::chrono::milliseconds& took,
                       const std::string& strSettings = "9600,n,8,1")
{
    QElapsedTimer timer;
    timer.start();
    // Stays null when MakeDevicePort itself throws, which the check in the catch allows.
    std::unique_ptr<ICommPort> pPort;
    try {
        pPort = MakeDevicePort(strDevice);
        pPort->OpenPort(Settings(strSettings));
    } catch (const CCommError& e) {
        took = std::chrono::milliseconds(timer.elapsed());
        EXPECT_FALSE(pPort && pPort->IsOpen());
        return e;
    }
    // When nothing throws, the failure is recorded and an error with an empty cause is returned,
    // so the caller's find of its cause fails as well.
    ADD_FAILURE() << strDevice << " opened";
    return CCommError(strDevice, "");
}

TEST_F(NetworkPort, SettingsReachTheDevice)
{
    // A Linux pseudo-terminal reads back 8 data bits and no parity enable bit whatever is
    // set; baud, stop bits and the odd and mark/space bits it keeps.
    const struct {
        const char* pszSettings;
        speed_t speed;
        bool bTwoStop;
        tcflag_t parityBits;
    } cases[] = {
        {"19200,o,7,2", B19200, true, PARODD},
        {"115200,m,8,1", B115200, false, CMSPAR | PARODD},
        {"1200,S,6,2", B1200, true, CMSPAR},
        {"4800,e,5,1", B4800, false, 0},
        {"9600,n,8,1", B9600, false, 0},
    };
    // Each case opens a new connection and closes it at the end, since ser2net serves the device
    // to one connection at a time.
    for (const auto& c : cases) {
        const std::unique_ptr<ICommPort> pPort = MakeDevicePort(m_server.Rfc2217Url(0));
        ICommPort& port = *pPort;
        port.OpenPort(Settings(c.pszSettings));
        // The settings may reach the pty only after OpenPort returns, so its termios is polled
        // instead of read once.
        const auto Matches = [&] {
            const termios tio = m_device.LineSettings();
            // Only the output speed, CSTOPB and the PARODD and CMSPAR bits are compared, the parts
            // a pty keeps. For "1200,S,6,2" that is B1200, two stop bits and CMSPAR without
            // PARODD.
            return cfgetospeed(&tio) == c.speed && ((tio.c_cflag & CSTOPB) != 0) == c.bTwoStop &&
                   (tio.c_cflag & (PARODD | CMSPAR)) == c.parityBits;
        };
        EXPECT_TRUE(PumpUntil(Matches)) << c.pszSettings;
        port.ClosePort();
    }
}

TEST_F(NetworkPort, EveryByteValuePassesBothWays)
{
    // Every byte value twice, including FFH, which an RFC 2217 link must escape.
    std::string strAll;
    for (int i = 0; i < 512; ++i)
        strAll += static_cast<char>(i & 0xFF);
    for (CPtyDevice* pDevice : {&m_device, &m_rawDevice}) {
        const std::string strUrl = pDevice == &m_device ? m_server.Rfc2217Url(0) : m_server.SocketUrl(1);
        const std::unique_ptr<ICommPort> pPort = MakeDevicePort(strUrl);
        ICommPort& port = *pPort;
        port.OpenPort(LineSettings());
        Write(port, strAll);
        // The pty is read only after the port's output buffer has emptied.
        EXPECT_TRUE(PumpUntil([&] { return port.OutBufferCount() == 0; })) << strUrl;
        EXPECT_EQ(pDevice->ReadExactly(strAll.size(), kBound), strAll) << strUrl;
        pDevice->Write(strAll);
        EXPECT_EQ(ReadAll(port, strAll.size()), strAll) << strUrl;
    }
}

TEST_F(NetworkPort, ALostServerIsALostLineAfterTheBytesItSent)
{
    const std::unique_ptr<ICommPort> pPort = MakeDevicePort(m_server.Rfc2217Url(0));
    ICommPort& port = *pPort;
    port.OpenPort(LineSettings());
    m_device.Write("last words");
    // All ten bytes must be in the port before the server dies, so that the loss comes after them.
    ASSERT_TRUE(PumpUntil([&] { return port.InBufferCount() == 10; }));
    m_server.Kill();
    // The bytes that came before the loss are still read; then every use names the loss.
    EXPECT_EQ(Read(port, 10), "last words");
    bool bLost = false;
    std::string strCause;
    // Polls until a use of the port throws, which is how the loss shows.
    PumpUntil([&] {
        try {
            port.InBufferCount();
        } catch (const CCommError& e) {
            bLost = true;
            strCause = e.what();
        }
        return bLost;
    });
    ASSERT_TRUE(bLost);
    EXPECT_NE(strCause.find(m_server.Rfc2217Url(0) + ": the line was lost"), std::string::npos) << strCause;
    EXPECT_NE(strCause.find("closed the connection"), std::string::npos) << strCause;
    EXPECT_THROW(Write(port, "x"), CCommError);
}

TEST_F(NetworkPort, ASettingTheServerDoesNotTakeFailsTheOpen)
{
    // ser2net keeps silent about 1.5 stop bits on this device.
    std::chrono::milliseconds took{};
    const CCommError error = OpenFailure(m_server.Rfc2217Url(0), took, "9600,n,8,1.5");
    EXPECT_NE(std::string(error.what()).find("did not take 1.5 stop bits"), std::string::npos) << error.what();
    EXPECT_LT(took, 5s + kBound);
}

TEST_F(NetworkPort, ARawServerOnAnRfc2217UrlIsNamedAsSuch)
{
    const std::string strUrl = "rfc2217://" + m_server.SocketUrl(1).substr(std::string("socket://").size());
    std::chrono::milliseconds took{};
    const CCommError error = OpenFailure(strUrl, took);
    EXPECT_EQ(error.Device(), strUrl);
    EXPECT_NE(error.Cause().find("does not speak RFC 2217"), std::string::npos) << error.what();
    // The raw server never answers the negotiation, so the open waits out close to its 5 second
    // bound.
    EXPECT_GE(took, 4500ms);
    EXPECT_LT(took, 5s + kBound);
}

TEST_F(NetworkPort, ASocketPortSetsNoSettings)
{
    const std::unique_ptr<ICommPort> pPort = MakeDevicePort(m_server.SocketUrl(1));
    ICommPort& port = *pPort;
    // Asks for 19200 baud, yet the raw device below still reads back B9600, because a socket port
    // sets nothing.
    port.OpenPort(Settings("19200,o,7,2"));
    Write(port, "ok");
    EXPECT_EQ(m_rawDevice.ReadExactly(2, kBound), "ok");
    const termios tio = m_rawDevice.LineSettings();
    EXPECT_EQ(cfgetospeed(&tio), B9600);
}

/// A listening socket that never accepts. With bFill, its queue of pending connections is
/// full, so that the system answers no further connection attempt; without, a connection
/// is made but nothing ever reads what is sent on it.
class CFullListener {
public:
    explicit CFullListener(bool bFill = true)
    {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // addr is zero-initialised, so port 0 lets the system pick one, which getsockname then
        // writes back into addr.
        socklen_t nLength = sizeof addr;
        ::bind(m_nListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_nListen, 0);
        ::getsockname(m_nListen, reinterpret_cast<sockaddr*>(&addr), &nLength);
        m_nPort = ntohs(addr.sin_port);
        if (bFill)
            ::connect(m_nFiller, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
    ~CFullListener()
    {
        ::close(m_nFiller);
        ::close(m_nListen);
    }
    int Port() const { return m_nPort; }

private:
    // Both sockets are made at member initialisation, before the constructor body uses them, and
    // are closed in the destructor.
    int m_nListen = ::socket(AF_INET, SOCK_STREAM, 0);
    int m_nFiller = ::socket(AF_INET, SOCK_STREAM, 0);
    int m_nPort = 0;
};

TEST(NetworkFailure, EachNamesHostPortAndCauseWithinItsBound)
{
    // A port with no listener, so connections to it are refused at once.
    const int nFree = CSer2net::FreeTcpPort();
    CFullListener silent;
    const struct {
        std::string strUrl;
        std::string strCause;
        bool bWaitsForTheBound;
    } cases[] = {
        {"rfc2217://127.0.0.1:" + std::to_string(nFree), "refused: no server listens on 127.0.0.1:" + std::to_string(nFree), false},
        {"socket://127.0.0.1:" + std::to_string(nFree), "refused", false},
        {"rfc2217://no-such-host.invalid:2000", "unknown host \"no-such-host.invalid\"", false},
        {"socket://127.0.0.1:" + std::to_string(silent.Port()),
         "no answer from 127.0.0.1:" + std::to_string(silent.Port()) + " within 5 seconds", true},
        {"rfc2217://127.0.0.1:" + std::to_string(silent.Port()), "within 5 seconds", true},
        {"fax://127.0.0.1:1", "unknown kind of device", false},
    };
    for (const auto& c : cases) {
        std::chrono::milliseconds took{};
        const CCommError error = OpenFailure(c.strUrl, took);
        EXPECT_EQ(error.Device(), c.strUrl);
        EXPECT_NE(error.Cause().find(c.strCause), std::string::npos) << error.what();
        // Only the silent listener makes the open wait for the 5 second bound; the other failures
        // come at once.
        if (c.bWaitsForTheBound) {
            EXPECT_GE(took, 4500ms) << c.strUrl;
        }
        EXPECT_LT(took, 5s + kBound) << c.strUrl;
    }
}

TEST(NetworkFailure, AServerThatTakesNoDataLosesTheLineAfterTheBound)
{
    // Without the filler the kernel completes the connection, but nothing ever reads from it.
    CFullListener deaf(false);
    const std::string strUrl = "socket://127.0.0.1:" + std::to_string(deaf.Port());
    const std::unique_ptr<ICommPort> pPort = MakeDevicePort(strUrl);
    ICommPort& port = *pPort;
    port.OpenPort(LineSettings());
    // More than the system buffers: the rest stays unsent.
    const std::string strBlock(1 << 20, 'x');
    // Writes 1 MiB blocks, up to 32 MiB, until some bytes stay unsent. The assertion below stops
    // the test if the system took all of them.
    for (int i = 0; i < 32 && port.OutBufferCount() == 0; ++i)
        Write(port, strBlock);
    ASSERT_GT(port.OutBufferCount(), 0);
    // Timed from the moment bytes are stuck, since the 5 seconds without progress begin there.
    QElapsedTimer timer;
    timer.start();
    std::string strCause;
    // Polls OutBufferCount until it throws. The throw must be a lost line, and its cause must name
    // host:port and the 5 seconds.
    PumpUntil([&] {
        try {
            port.OutBufferCount();
        } catch (const CCommError& e) {
            strCause = e.Cause();
            EXPECT_TRUE(e.IsLineLost());
        }
        return !strCause.empty();
    }, 5s + kBound);
    EXPECT_NE(strCause.find("127.0.0.1:" + std::to_string(deaf.Port()) + " took no data for 5 seconds"), std::string::npos)
        << strCause;
    EXPECT_GE(timer.elapsed(), 4500);
}

} // namespace
} // namespace pakrun
