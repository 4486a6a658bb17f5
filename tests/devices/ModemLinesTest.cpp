// The modem lines and the settings as an RFC 2217 port puts them on the wire. ser2net in
// front of a pseudo-terminal cannot show DTR and RTS, so a small server here answers the
// negotiation as ser2net does and records the com port commands it gets.

#include "serial/PortMap.h"
#include "serial/SerialPort.h"
#include "serial/TelnetCodec.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <string>
#include <vector>

namespace pakrun {
namespace {

using namespace telnet;
using test::PumpUntil;

constexpr unsigned char kSetControl = 5;

/// Agrees to every option asked for, answers each setting with the value asked for (or
/// with nRefusedBaud for the baud rate), and keeps the SET-CONTROL values in order.
class CComPortServer {
public:
    explicit CComPortServer(unsigned int nRefusedBaud = 0) : m_nRefusedBaud(nRefusedBaud)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { OnConnection(); });
    }

    std::string Url() const { return "rfc2217://127.0.0.1:" + std::to_string(m_server.serverPort()); }
    const std::vector<int>& Controls() const { return m_controls; }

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
};

constexpr int kNoFlowControl = 1, kDtrOn = 8, kDtrOff = 9, kRtsOn = 11, kRtsOff = 12;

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
        std::unique_ptr<CSerialPort> pPort;
        if (c.bThroughPortMap) {
            CPortMap().SetDevice(3, server.Url());
            CPortMap().SetLines(3, c.lines);
            pPort = std::make_unique<CSerialPort>();
        } else {
            pPort = std::make_unique<CSerialPort>(server.Url());
            pPort->LimitModemLines(c.lines);
        }
        pPort->OpenPort(3, "9600,n,8,1");
        EXPECT_TRUE(PumpUntil([&] { return server.Controls().size() >= c.controls.size(); })) << c.pszCase;
        EXPECT_EQ(server.Controls(), c.controls) << c.pszCase;
        CPortMap().ResetDevice(3);
        CPortMap().SetLines(3, ModemLines());
    }
}

TEST(ModemLines, ASettingAnsweredOtherwiseFailsTheOpen)
{
    CComPortServer server(9600);
    CSerialPort port(server.Url());
    try {
        port.OpenPort(1, "57600,n,8,1");
        ADD_FAILURE() << "opened";
    } catch (const CCommError& e) {
        EXPECT_EQ(e.Device(), server.Url());
        EXPECT_NE(e.Cause().find("refused baud rate 57600 (it answered 9600)"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(port.IsOpen());
}

} // namespace
} // namespace pakrun
