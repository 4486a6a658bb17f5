// Network devices against servers that misbehave on purpose (hostile_server.py on the
// loopback address): a send to a server that closes or stops reading ends soon and logs only
// what left; a subnegotiation without end and a storm of negotiations are refused in bounded
// time and memory; a cancel during a silent negotiation ends the run as cancelled at once.

#include "log/LogReader.h"
#include "serial/DeviceChoice.h"

#include "CliRunner.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

namespace pakrun {
namespace {

using namespace std::chrono_literals;
using test::CCliRunner;
using test::CliResult;

constexpr int kBoundMs = 20000;

/// hostile_server.py in a process of its own, which ends by itself within its lifetime.
class CHostileServer {
public:
    explicit CHostileServer(const QStringList& args)
    {
        m_process.start(QStringLiteral("python3"),
                        QStringList{QStringLiteral(PAKRUN_TEST_SOURCE_DIR "/hostile_server.py")} + args);
        const std::string strPort = ReadLine("port ");
        m_nPort = strPort.empty() ? 0 : std::stoi(strPort);
    }
    ~CHostileServer()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    std::string Url(const char* pszScheme) const { return std::string(pszScheme) + "://" + HostPort(); }
    std::string HostPort() const { return "127.0.0.1:" + std::to_string(m_nPort); }
    /// Waits for the line that begins with strStart; the rest of it, or "" when none came.
    std::string ReadLine(const std::string& strStart)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kBoundMs) {
            // A line may come in pieces: only a whole one is read.
            if (!m_process.canReadLine()) {
                m_process.waitForReadyRead(100);
                continue;
            }
            const std::string strLine = m_process.readLine().trimmed().toStdString();
            if (strLine.compare(0, strStart.size(), strStart) == 0)
                return strLine.substr(strStart.size());
        }
        ADD_FAILURE() << "the server did not say \"" << strStart << "\": " << m_process.readAllStandardError().toStdString();
        return {};
    }

private:
    QProcess m_process;
    int m_nPort = 0;
};

std::string Text(const QByteArray& bytes)
{
    return bytes.toStdString();
}

/// The most memory this process has held, in MB.
long PeakMemoryMb()
{
    std::ifstream status("/proc/self/status");
    std::string strLine;
    while (std::getline(status, strLine))
        if (strLine.compare(0, 6, "VmHWM:") == 0)
            return std::stol(strLine.substr(6)) / 1024;
    return -1;
}

class HostileServer : public ::testing::Test {
protected:
    CCliRunner m_cli;
};

TEST_F(HostileServer, ASendToAServerThatClosesOrStopsReadingEndsSoonAndLogsWhatLeft)
{
    // 8 MiB with an IAC (FFH) at the start of every KiB, so that over RFC 2217 the bytes
    // on the wire are not those of the packet.
    constexpr int kPieces = 8192;
    const std::string strPiece = "\xFF" + std::string(1023, 'x');
    QString strPacket = QStringLiteral("$[0] ");
    std::string strExpected;
    for (int i = 0; i < kPieces; ++i) {
        strPacket += (i == 0 ? QString() : QStringLiteral(",")) + QStringLiteral("0FFH,\"") + QString(1023, QLatin1Char('x')) +
                     QStringLiteral("\"");
        strExpected += strPiece;
    }
    const QString strScript = m_cli.WriteScript(QStringLiteral("big.txt"),
        {QStringLiteral("#Pakrun"), QStringLiteral("$Setting \"9600,n,8,1\""), strPacket, QStringLiteral(">START"),
         QStringLiteral(">SEND[0]"), QStringLiteral(">END")});
    const struct {
        const char* pszScheme;
        const char* pszMode;
        const char* pszCause;
    } cases[] = {
        {"socket", "close-after", "closed the connection"},
        {"socket", "stall-after", "took no data for 5 seconds"},
        {"rfc2217", "close-after", "closed the connection"},
        {"rfc2217", "stall-after", "took no data for 5 seconds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pszScheme) + " " + c.pszMode);
        QStringList serverArgs{QString::fromLatin1(c.pszMode), QStringLiteral("131072")};
        if (std::string(c.pszScheme) == "rfc2217")
            serverArgs.prepend(QStringLiteral("--telnet"));
        CHostileServer server(serverArgs);
        const QString strLog = m_cli.Path(QStringLiteral("%1-%2.log").arg(c.pszScheme, c.pszMode));
        const auto pProcess = m_cli.Start({QStringLiteral("--device"), QString::fromStdString(server.Url(c.pszScheme)),
                                           QStringLiteral("--log"), strLog, strScript});
        const long nServerRead = std::stol("0" + server.ReadLine("read "));
        // Counted from the moment the server stops taking bytes, so that the start of the
        // program and the parse of its 8 MiB packet on a busy machine do not count.
        QElapsedTimer timer;
        timer.start();
        const CliResult result = CCliRunner::Finish(*pProcess);
        const qint64 nTookMs = timer.elapsed();
        // A stalled server is given up after 5 s: the bound leaves room for a loaded machine
        // (or a sanitizer build) and still fails a send that waits for ever.
        EXPECT_LT(nTookMs, 15000);
        EXPECT_EQ(result.nExit, 2) << Text(result.err);
        EXPECT_NE(Text(result.err).find(server.HostPort()), std::string::npos) << Text(result.err);
        EXPECT_NE(Text(result.err).find(c.pszCause), std::string::npos) << Text(result.err);

        const std::string strSaved = Text(CCliRunner::ReadFile(strLog));
        const std::string strEntry = ">SEND[0]\r\n\t>> ";
        const std::size_t nEntry = strSaved.find(strEntry);
        ASSERT_NE(nEntry, std::string::npos) << strSaved.substr(0, 2000);
        std::size_t nDigits = 0;
        const long nSent = std::stol(strSaved.substr(nEntry + strEntry.size()), &nDigits);
        EXPECT_EQ(strSaved.compare(nEntry + strEntry.size() + nDigits, 33, " byte(s) sent. Status:LINE LOST\r\n"), 0)
            << strSaved.substr(nEntry, 200);
        EXPECT_GE(nSent, nServerRead);
        EXPECT_LT(nSent, static_cast<long>(strExpected.size()));
        msg::Message error;
        const std::optional<RecordedRun> run = ReadRunLog(strSaved, error);
        ASSERT_TRUE(run) << msg::Compose(error);
        ASSERT_EQ(run->sends.size(), 1u);
        EXPECT_EQ(static_cast<long>(run->sends[0].strSent.size()), nSent);
        EXPECT_EQ(run->sends[0].strSent, strExpected.substr(0, run->sends[0].strSent.size()));
        std::cout << c.pszScheme << " " << c.pszMode << ": ended after " << nTookMs << " ms, " << nSent
                  << " bytes logged as sent, " << nServerRead << " read by the server\n";
    }
}

TEST(HostileNegotiation, IsRefusedInBoundedTimeAndMemory)
{
    const struct {
        const char* pszMode;
        const char* pszCause;
    } cases[] = {
        {"endless-sub", "a Telnet subnegotiation longer than 4096 bytes"},
        {"do-storm", "kept negotiating Telnet options"},
    };
    for (const auto& c : cases) {
        CHostileServer server({QString::fromLatin1(c.pszMode)});
        const std::unique_ptr<ICommPort> pPort = MakeDevicePort(server.Url("rfc2217"));
        ICommPort& port = *pPort;
        QElapsedTimer timer;
        timer.start();
        std::string strCause;
        try {
            port.OpenPort(LineSettings());
            ADD_FAILURE() << c.pszMode << ": the port opened";
        } catch (const CCommError& e) {
            strCause = e.what();
        }
        const qint64 nTookMs = timer.elapsed();
        EXPECT_LT(nTookMs, 5000) << c.pszMode;
        EXPECT_NE(strCause.find(server.HostPort()), std::string::npos) << strCause;
        EXPECT_NE(strCause.find(c.pszCause), std::string::npos) << strCause;
        EXPECT_FALSE(port.IsOpen());
        const long nPeakMb = PeakMemoryMb();
        EXPECT_LT(nPeakMb, 100) << c.pszMode;
        std::cout << c.pszMode << ": refused after " << nTookMs << " ms, peak memory " << nPeakMb << " MB\n";
    }
}

TEST_F(HostileServer, ACancelDuringASilentNegotiationEndsTheRunAsCancelledAtOnce)
{
    const QString strScript = m_cli.WriteScript(QStringLiteral("wait.txt"),
        {QStringLiteral("#Pakrun"), QStringLiteral(">START"), QStringLiteral(">RECEIVE 1"), QStringLiteral(">END")});
    const struct {
        const char* pszCase;
        bool bSignal;  ///< SIGTERM once the server has the connection, else --timeout 1
    } cases[] = {{"--timeout 1", false}, {"SIGTERM", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        CHostileServer server({QStringLiteral("silent")});
        const QString strReport = m_cli.Path(QStringLiteral("report.json"));
        const QString strLog = m_cli.Path(QStringLiteral("wait.log"));
        QStringList args{QStringLiteral("--device"), QString::fromStdString(server.Url("rfc2217")), QStringLiteral("--report"),
                         strReport, QStringLiteral("--log"), strLog, strScript};
        if (!c.bSignal)
            args << QStringLiteral("--timeout") << QStringLiteral("1");
        QElapsedTimer timer;
        timer.start();
        const auto pProcess = m_cli.Start(args);
        server.ReadLine("accepted");
        if (c.bSignal) {
            pProcess->terminate();
            timer.restart();
        }
        const CliResult result = CCliRunner::Finish(*pProcess);
        const qint64 nTookMs = timer.elapsed();
        EXPECT_LT(nTookMs, 1500);
        EXPECT_EQ(result.nExit, 3) << Text(result.err);
        EXPECT_NE(Text(result.err).find("cancelled"), std::string::npos) << Text(result.err);
        const QJsonObject script =
            QJsonDocument::fromJson(CCliRunner::ReadFile(strReport)).object()[QStringLiteral("scripts")].toArray()[0].toObject();
        EXPECT_EQ(script[QStringLiteral("outcome")].toString(), QStringLiteral("cancelled"));
        EXPECT_EQ(script[QStringLiteral("exit")].toInt(), 3);
        // The port never opened: no log was begun, so none is kept.
        EXPECT_FALSE(QFile::exists(strLog));
        std::cout << c.pszCase << ": ended " << nTookMs << " ms after " << (c.bSignal ? "the signal" : "the start") << "\n";
    }
}

} // namespace
} // namespace pakrun
