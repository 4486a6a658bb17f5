// The modem lines and the settings as an RFC 2217 port puts them on the wire, at the open
// and from a script's >DTR, >RTS and >BREAK run by the real pakrun-cli. ser2net in front of
// a pseudo-terminal cannot show DTR, RTS or a break (a Linux pty has no modem lines, and
// takes a break without a trace), so a small server here answers the negotiation as ser2net
// does and records the com port commands it gets, with the time each came. The real ser2net
// shows that such a script runs through it, and each kind of device answers as it should.

#include "CliRunner.h"
#include "FakeRun.h"
#include "PtyDevice.h"
#include "Ser2net.h"
#include "serial/DeviceChoice.h"
#include "serial/PortMap.h"
#include "serial/TelnetCodec.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <string>
#include <vector>

namespace pakrun {
namespace {

using namespace telnet;
using test::PumpUntil;
using test::Settings;

constexpr unsigned char kSetControl = 5;

/// Agrees to every option asked for, answers each setting with the value asked for (or
/// with nRefusedBaud for the baud rate), and keeps the SET-CONTROL values in order.
class CComPortServer {
public:
    explicit CComPortServer(unsigned int nRefusedBaud = 0) : m_nRefusedBaud(nRefusedBaud)
    {
        m_clock.start();
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { OnConnection(); });
    }

    std::string Url() const { return "rfc2217://127.0.0.1:" + std::to_string(m_server.serverPort()); }
    const std::vector<int>& Controls() const { return m_controls; }
    /// When each of Controls() came, in ms since the server was made.
    const std::vector<qint64>& ControlTimes() const { return m_controlTimes; }

private:
    void OnConnection()
    {
        QTcpSocket* pSocket = m_server.nextPendingConnection();
        QObject::connect(pSocket, &QTcpSocket::readyRead, pSocket, [this, pSocket] { OnData(*pSocket); });
    }

    void OnData(QTcpSocket& socket)
    {
        const QByteArray data = socket.readAll();
        std::string strData;
        m_decoder.Feed(data.constData(), static_cast<std::size_t>(data.size()), strData,
                       [&](const TelnetCommand& command) {
                           const std::string strReply = Reply(command);
                           socket.write(strReply.data(), static_cast<qint64>(strReply.size()));
                           return true;
                       });
    }

    std::string Reply(const TelnetCommand& command)
    {
        switch (command.byVerb) {
        case WILL: return Negotiation(DO, command.byOption);
        case DO: return Negotiation(WILL, command.byOption);
        case SB: break;
        default: return {};
        }
        const auto byCode = static_cast<unsigned char>(command.strPayload.at(0));
        std::string strValue = command.strPayload.substr(1);
        if (byCode == kSetControl) {
            m_controls.push_back(static_cast<unsigned char>(strValue.at(0)));
            m_controlTimes.push_back(m_clock.elapsed());
            return {};  // as ser2net in front of a device without modem lines
        }
        if (byCode == 1 && m_nRefusedBaud != 0)
            strValue = {static_cast<char>(m_nRefusedBaud >> 24), static_cast<char>(m_nRefusedBaud >> 16),
                        static_cast<char>(m_nRefusedBaud >> 8), static_cast<char>(m_nRefusedBaud)};
        return Subnegotiation(kOptComPort, std::string(1, static_cast<char>(byCode + 100)) + strValue);
    }

    QTcpServer m_server;
    CTelnetDecoder m_decoder;
    unsigned int m_nRefusedBaud;
    std::vector<int> m_controls;
    std::vector<qint64> m_controlTimes;
    QElapsedTimer m_clock;
};

constexpr int kNoFlowControl = 1, kBreakOn = 5, kBreakOff = 6, kDtrOn = 8, kDtrOff = 9, kRtsOn = 11, kRtsOff = 12;

TEST(ModemLines, ReachTheServerAsChosen)
{
    const struct {
        const char* pszCase;
        ModemLines lines;
        bool bThroughPortMap;
        std::vector<int> controls;
    } cases[] = {
        {"both raised", {true, true}, false, {kNoFlowControl, kDtrOn, kRtsOn}},
        {"--no-dtr", {false, true}, false, {kNoFlowControl, kDtrOff, kRtsOn}},
        {"--no-rts", {true, false}, false, {kNoFlowControl, kDtrOn, kRtsOff}},
        {"port map without DTR", {false, true}, true, {kNoFlowControl, kDtrOff, kRtsOn}},
    };
    for (const auto& c : cases) {
        CComPortServer server;
        std::unique_ptr<ICommPort> pPort;
        if (c.bThroughPortMap) {
            CPortMap().SetDevice(3, server.Url());
            CPortMap().SetLines(3, c.lines);
            pPort = MakeDevicePort(CPortMap().ChoiceFor(3));
        } else {
            pPort = MakeDevicePort(server.Url(), c.lines);
        }
        pPort->OpenPort(LineSettings());
        EXPECT_TRUE(PumpUntil([&] { return server.Controls().size() >= c.controls.size(); })) << c.pszCase;
        EXPECT_EQ(server.Controls(), c.controls) << c.pszCase;
        CPortMap().ResetDevice(3);
        CPortMap().SetLines(3, ModemLines());
    }
}

TEST(ModemLines, ASettingAnsweredOtherwiseFailsTheOpen)
{
    CComPortServer server(9600);
    const std::unique_ptr<ICommPort> pPort = MakeDevicePort(server.Url());
    ICommPort& port = *pPort;
    try {
        port.OpenPort(Settings("57600,n,8,1"));
        ADD_FAILURE() << "opened";
    } catch (const CCommError& e) {
        EXPECT_EQ(e.Device(), server.Url());
        EXPECT_NE(e.Cause().find("refused baud rate 57600 (it answered 9600)"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(port.IsOpen());
}

const QStringList kPulseScript = {QStringLiteral("#Pakrun"), QStringLiteral(">START"), QStringLiteral(">DTR 0"),
                                  QStringLiteral(">WAIT 50"), QStringLiteral(">DTR 1"), QStringLiteral(">RTS 0"),
                                  QStringLiteral(">BREAK 300"), QStringLiteral(">END")};

std::string Text(const QByteArray& bytes)
{
    return bytes.toStdString();
}

TEST(ModemLines, AScriptSetsThemOnTheServerAndHoldsTheBreakItsLength)
{
    CComPortServer server;
    test::CCliRunner cli;
    const QString strScript = cli.WriteScript(QStringLiteral("pulse.txt"), kPulseScript);
    const auto pProcess = cli.Start({QStringLiteral("--device"), QString::fromStdString(server.Url()), strScript});
    // The server answers in this thread while the run goes on.
    EXPECT_TRUE(PumpUntil([&] { return pProcess->state() == QProcess::NotRunning; }, std::chrono::seconds(60)));
    const test::CliResult result = test::CCliRunner::Finish(*pProcess);
    EXPECT_EQ(result.nExit, 0) << Text(result.err);
    EXPECT_NE(Text(result.out).find(">DTR  0\r\n>WAIT  50\r\n\t<< 0 byte(s) received.\r\n>DTR  1\r\n>RTS  0\r\n>BREAK  300\r\n>END  at "),
              std::string::npos)
        << Text(result.out);
    const std::vector<int> controls = {kNoFlowControl, kDtrOn, kRtsOn, kDtrOff, kDtrOn, kRtsOff, kBreakOn, kBreakOff};
    ASSERT_EQ(server.Controls(), controls);
    // The pulse and the break last at least as long as the script says; the upper bound
    // only catches a break that is never ended in time.
    const std::vector<qint64>& times = server.ControlTimes();
    EXPECT_GE(times[4] - times[3], 50 - 2);
    EXPECT_GE(times[7] - times[6], 300 - 2);
    EXPECT_LT(times[7] - times[6], 10000);
}

TEST(ModemLines, EachKindOfDeviceSetsThemOrSaysWhyNot)
{
    ASSERT_TRUE(test::CSer2net::IsInstalled()) << "ser2net is not installed: run scripts/setup.sh";
    test::CPtyDevice local;
    test::CPtyDevice served;
    test::CPtyDevice raw;
    test::CSer2net ser2net({served.SlavePath(), raw.SlavePath()});
    test::CCliRunner cli;
    const QString strScript = cli.WriteScript(QStringLiteral("pulse.txt"), kPulseScript);
    // A log of the script on loop://, replayed below.
    const QString strLog = cli.Path(QStringLiteral("loop.log"));
    const test::CliResult recorded =
        cli.Run({QStringLiteral("--device"), QStringLiteral("loop://"), QStringLiteral("--log"), strLog, strScript});
    ASSERT_EQ(recorded.nExit, 0) << Text(recorded.err);
    const std::string strReplay = "replay://" + strLog.toStdString();

    const struct {
        std::string strDevice;
        int nExit;
        std::string strError;  // what stderr says after "DEVICE: "; "" when the run finishes
    } cases[] = {
        {"loop://", 0, ""},                       // played: logged only
        {local.SlavePath(), 0, ""},               // a pty has no modem lines: logged only
        {ser2net.Rfc2217Url(0), 0, ""},           // SET-CONTROL, which ser2net takes
        {ser2net.SocketUrl(1), 2, "a TCP connection carries bytes only and cannot carry DTR "
                                  "(open an RFC 2217 server with rfc2217://)"},
        {strReplay, 2, "a replayed log repeats only the bytes sent and received and cannot repeat DTR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strDevice);
        const test::CliResult result = cli.Run({QStringLiteral("--device"), QString::fromStdString(c.strDevice), strScript});
        EXPECT_EQ(result.nExit, c.nExit) << Text(result.err);
        if (c.strError.empty()) {
            EXPECT_NE(Text(result.out).find(">BREAK  300\r\n>END  at "), std::string::npos) << Text(result.out);
        } else {
            EXPECT_NE(Text(result.err).find(c.strDevice + ": " + c.strError), std::string::npos) << Text(result.err);
            // The log so far is kept; the refused line has no entry.
            EXPECT_EQ(Text(result.out).find(">DTR"), std::string::npos) << Text(result.out);
        }
    }
}

} // namespace
} // namespace pakrun
