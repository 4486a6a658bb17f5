// Devices that Pakrun serves, at the port: the line settings of a pty:// run as its client
// reads them from the pseudo-terminal, and a listen:// port that lets go of its TCP port
// when a cancel ends its wait or once its client is taken, in a program that lives on (the
// desktop program).

#include "serial/DeviceChoice.h"
#include "serial/PtyPort.h"
#include "script/LineSettings.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace pakrun {
namespace {

constexpr int kBoundMs = 20000;

LineSettings Settings(const std::string& strText)
{
    SettingsFault fault{};
    const std::optional<LineSettings> settings = ParseLineSettings(strText, fault);
    EXPECT_TRUE(settings) << strText;
    return settings.value_or(LineSettings());
}

TEST(PtyPortSettings, TheClientReadsTheScriptsSpeedAndStopBitsFromThePty)
{
    // What a pty keeps of a line's settings: its speed and stop bits. Linux holds every
    // pty at 8 data bits without parity, whatever is set.
    const struct {
        const char* pszSettings;
        speed_t speed;
        bool bTwoStopBits;
    } cases[] = {
        {"9600,n,8,1", B9600, false},
        {"115200,e,7,2", B115200, true},
        {"19200,o,8,1", B19200, false},
        {"300,s,5,1.5", B300, true},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszSettings);
        const std::string strLink = dir.filePath(QStringLiteral("board")).toStdString();
        std::string strAnnounced;
        CPtyPort port("pty://" + strLink, strLink, [&](const std::string& strWhere) { strAnnounced = strWhere; });
        port.OpenPort(Settings(c.pszSettings));
        EXPECT_EQ(strAnnounced, "pty: " + port.SlavePath());
        // The client opens the link as its serial device and reads the line as it is set.
        const int fd = ::open(strLink.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0) << strLink;
        termios tio{};
        ASSERT_EQ(::tcgetattr(fd, &tio), 0);
        ::close(fd);
        EXPECT_EQ(::cfgetospeed(&tio), c.speed);
        EXPECT_EQ(::cfgetispeed(&tio), c.speed);
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.bTwoStopBits);
        // Raw: no echo, no line editing, no translation of CR and LF.
        EXPECT_EQ(tio.c_lflag & (ECHO | ICANON | ISIG), 0u);
        EXPECT_EQ(tio.c_iflag & (ICRNL | INLCR | IXON), 0u);
        EXPECT_EQ(tio.c_oflag & OPOST, 0u);
        port.ClosePort();
        EXPECT_EQ(::access(strLink.c_str(), F_OK), -1) << "the link outlived the port";
    }
}

/// Whether a TCP client can connect to the loopback address at nPort now.
bool SomethingListens(quint16 nPort)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), nPort);
    const bool bConnected = socket.waitForConnected(kBoundMs);
    socket.abort();
    return bConnected;
}

quint16 FreePort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost) ? server.serverPort() : 0;
}

TEST(ListenPortWayOut, ACancelDuringTheWaitFreesThePortAtOnce)
{
    const quint16 nPort = FreePort();
    ASSERT_NE(nPort, 0);
    const std::string strDevice = "listen://:" + std::to_string(nPort);
    bool bListening = false;
    const std::unique_ptr<ICommPort> pPort = MakeDevicePort(
        DeviceChoice{strDevice, {}, 0, [&](const std::string&) { bListening = true; }});
    // The cancel comes from the event loop the open waits in, as the Cancel button's does.
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, &cancel, [&] {
        if (bListening) {
            cancel.stop();
            pPort->ClosePort();
        }
    });
    cancel.start(10);
    try {
        pPort->OpenPort(LineSettings());
        FAIL() << "the open waited past its cancel";
    } catch (const CCommError& e) {
        EXPECT_EQ(e.Device(), strDevice);
    }
    EXPECT_FALSE(pPort->IsOpen());
    EXPECT_FALSE(SomethingListens(nPort));
    // The port can be listened on again at once, by the next run.
    QTcpServer again;
    EXPECT_TRUE(again.listen(QHostAddress::LocalHost, nPort)) << again.errorString().toStdString();
}

TEST(ListenPortWayOut, TakesOneClientAndListensNoMore)
{
    const quint16 nPort = FreePort();
    ASSERT_NE(nPort, 0);
    const std::unique_ptr<ICommPort> pPort = MakeDevicePort("listen://127.0.0.1:" + std::to_string(nPort));
    QTcpSocket client;
    // The client connects from the event loop the open waits in.
    QTimer::singleShot(0, &client, [&] { client.connectToHost(QStringLiteral("127.0.0.1"), nPort); });
    pPort->OpenPort(LineSettings());
    ASSERT_TRUE(pPort->IsOpen());
    ASSERT_TRUE(test::PumpUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    EXPECT_FALSE(SomethingListens(nPort)) << "a second client got in while the first is served";
    client.write("\x02PING\x03", 6);
    std::string strReceived;
    EXPECT_TRUE(test::PumpUntil([&] {
        strReceived += test::Read(*pPort, 64);
        return strReceived.size() >= 6;
    }));
    EXPECT_EQ(strReceived, "\x02PING\x03");
    pPort->ClosePort();
    EXPECT_FALSE(SomethingListens(nPort));
}

} // namespace
} // namespace pakrun
