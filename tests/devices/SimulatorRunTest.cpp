// Pakrun as the device: a simulator script run by pakrun-cli on pty:// or listen://, and a
// tester script run by another pakrun-cli against it, directly, behind the real ser2net, and
// client after client with --repeat. The link of a pty:// simulator never outlives it; a
// device path that appears late is waited for with --wait-device.

#include "CliRunner.h"
#include "Ser2net.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace pakrun {
namespace {

using test::CCliRunner;
using test::CliResult;
using test::CSer2net;

// Upper bound in milliseconds for every wait in this file: announcements, pty reads, floods and
// connection attempts.
constexpr int kBoundMs = 20000;

// The simulator side: it waits for PING and answers PONG, each framed by STX and ETX.
const QStringList kSimulator = {QStringLiteral("#Pakrun"), QStringLiteral("$[0] 02H,\"PING\",03H"),
                                QStringLiteral("$[1] 02H,\"PONG\",03H"), QStringLiteral(">START"),
                                QStringLiteral(">RECEIVE[0]"), QStringLiteral(">SEND[1]"), QStringLiteral(">END")};

// The tester sends strRequest framed by STX and ETX and waits 500 ms for PONG; any request other
// than PING leaves the simulator silent, so the tester times out.
QStringList Tester(const QString& strRequest)
{
    return {QStringLiteral("#Pakrun"), QStringLiteral("$Timeout 500"), QStringLiteral("$[0] 02H,\"%1\",03H").arg(strRequest),
            QStringLiteral("$[1] 02H,\"PONG\",03H"), QStringLiteral(">START"), QStringLiteral(">SEND[0]"),
            QStringLiteral(">RECEIVE[1]"), QStringLiteral(">END")};
}

/// Reads the simulator's stderr until its nth line beginning with strPrefix ("pty: ",
/// "listen: "); gives what follows the prefix, or "" when none comes in time.
QString WaitForAnnouncement(QProcess& process, QByteArray& err, const QByteArray& prefix, int nth = 1)
{
    // The whole accumulated err is rescanned on each pass, so lines read on earlier passes still
    // count toward nth.
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // Reading before the checks means output the process wrote just before exiting is still
        // seen before giving up.
        err += process.readAllStandardError();
        int nSeen = 0;
        for (const QByteArray& line : err.split('\n')) {
            // The line must be found followed by a newline; this rejects the unfinished last piece
            // that split() returns, e.g. "pty: /dev/pt" read halfway.
            if (line.startsWith(prefix) && ++nSeen == nth && err.contains(line + '\n'))
                return QString::fromUtf8(line.mid(prefix.size()));
        }
        // An empty result covers both the bound running out and the process ending without the
        // announcement.
        if (timer.hasExpired(kBoundMs) || process.state() != QProcess::Running)
            return {};
        // waitForReadyRead waits on the current read channel, which is why callers switch it to
        // stderr first.
        process.waitForReadyRead(50);
    }
}

/// Whether anything, a dangling link included, has the name strPath.
bool NameExists(const QString& strPath)
{
    std::error_code error;
    // symlink_status does not follow links, so a dangling link still counts; the error_code form
    // keeps the call from throwing.
    return std::filesystem::symlink_status(strPath.toStdString(), error).type() != std::filesystem::file_type::not_found;
}

// Tests start a simulator, run testers against it, then finish it; m_simulatorErr holds the stderr
// already consumed by WaitForAnnouncement and has to be cleared before each new simulator.
class SimulatorRun : public ::testing::Test {
protected:
    /// Starts the simulator script on pty://LINK with the extra arguments; its pty's path once told.
    QString StartPtySimulator(const QStringList& args = {}, const QStringList& script = kSimulator)
    {
        // The same link name is used on every call, which works only because each test checks that
        // the link is gone once its simulator ends.
        m_strLink = m_cli.Path(QStringLiteral("sim-link"));
        m_pSimulator = m_cli.Start(QStringList{QStringLiteral("--device"), QStringLiteral("pty://") + m_strLink} + args
                                   + QStringList{m_cli.WriteScript(QStringLiteral("sim.txt"), script)});
        // Announcements come on stderr; without this WaitForAnnouncement's waitForReadyRead would
        // wait on stdout.
        m_pSimulator->setReadChannel(QProcess::StandardError);
        return WaitForAnnouncement(*m_pSimulator, m_simulatorErr, "pty: ");
    }

    CliResult RunTester(const QString& strDevice, const QString& strRequest = QStringLiteral("PING"),
                        const QStringList& args = {})
    {
        const QString strScript = m_cli.WriteScript(QStringLiteral("tester.txt"), Tester(strRequest));
        // Runs synchronously and rewrites tester.txt on each call, so each request gets a fresh
        // script.
        return m_cli.Run(QStringList{QStringLiteral("--device"), strDevice} + args + QStringList{strScript});
    }

    CliResult FinishSimulator()
    {
        CliResult result = CCliRunner::Finish(*m_pSimulator);
        // The stderr already taken by WaitForAnnouncement is no longer in the process, so it is
        // put back in front to keep the result whole.
        result.err.prepend(m_simulatorErr);
        return result;
    }

    CCliRunner m_cli;
    QString m_strLink;
    std::unique_ptr<QProcess> m_pSimulator;
    QByteArray m_simulatorErr;
};

TEST_F(SimulatorRun, AnswersATesterOverPtyAndAWrongRequestTimesOutOnTheTesterSide)
{
    const struct {
        const char* pszRequest;
        int nTesterExit;
        const char* pszTesterOut;
    } cases[] = {
        {"PING", 0, "<< 6 byte(s) received. Status:OK"},
        {"PANG", 4, "<< 0 byte(s) received. Status:TIMEOUT"},
    };
    // Each case starts a fresh simulator; PANG is a 6-byte packet the simulator does not wait for,
    // so the tester gets 0 bytes and TIMEOUT and exits 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszRequest);
        // Cleared so the second case's announcement is not matched against the first case's stale
        // "pty: " line.
        m_simulatorErr.clear();
        const QString strPty = StartPtySimulator();
        ASSERT_TRUE(strPty.startsWith(QLatin1String("/dev/pts/"))) << m_simulatorErr.toStdString();
        // The link named in --device points at the pty that was announced.
        EXPECT_EQ(QFile::symLinkTarget(m_strLink), strPty);
        const CliResult tester = RunTester(m_strLink, QString::fromLatin1(c.pszRequest));
        EXPECT_EQ(tester.nExit, c.nTesterExit) << tester.err.toStdString();
        EXPECT_TRUE(tester.out.contains(c.pszTesterOut)) << tester.out.toStdString();
        // After a wrong request the simulator is still waiting, so only SIGTERM ends it, and that
        // gives exit 3.
        if (c.nTesterExit != 0)
            ::kill(static_cast<pid_t>(m_pSimulator->processId()), SIGTERM);
        const CliResult simulator = FinishSimulator();
        EXPECT_EQ(simulator.nExit, c.nTesterExit == 0 ? 0 : 3) << simulator.err.toStdString();
        // The simulator's log tells in its header where its client reached it.
        EXPECT_TRUE(simulator.out.contains(("\r\n pty: " + strPty + "\r\n>START  at ").toUtf8())) << simulator.out.toStdString();
        if (c.nTesterExit == 0) {
            EXPECT_TRUE(simulator.out.contains(">SEND[1]"));
        } else {
            // The wrong request came through and is not the packet the simulator waits for.
            EXPECT_TRUE(simulator.out.contains("<< 6 byte(s) received. Status:CANCELED")) << simulator.out.toStdString();
            EXPECT_FALSE(simulator.out.contains(">SEND[1]"));
        }
        // The link is removed whether the simulator finished or was cancelled.
        EXPECT_FALSE(NameExists(m_strLink));
    }
}

TEST_F(SimulatorRun, CarriesEveryByteValueBothWaysOverPty)
{
    // All 256 values each way, control characters among them (CR, LF, XON, XOFF, ^C, DEL):
    // both ends are raw, so nothing is translated, swallowed or taken for a signal.
    QStringList up, down;
    // Tester to simulator carries 0 to 255 and the reply carries 255 down to 0, so both directions
    // cover every byte value.
    for (int n = 0; n < 256; ++n) {
        up << QString::number(n);
        down << QString::number(255 - n);
    }
    const QString strUp = QStringLiteral("$[0] ") + up.join(QLatin1Char(','));
    const QString strDown = QStringLiteral("$[1] ") + down.join(QLatin1Char(','));
    ASSERT_FALSE(StartPtySimulator({}, {QStringLiteral("#Pakrun"), strUp, strDown, QStringLiteral(">START"),
                                        QStringLiteral(">RECEIVE[0]"), QStringLiteral(">SEND[1]"), QStringLiteral(">END")})
                     .isEmpty())
        << m_simulatorErr.toStdString();
    // A 5000 ms timeout leaves room for 256 bytes each way.
    const QString strTester = m_cli.WriteScript(
        QStringLiteral("tester.txt"), {QStringLiteral("#Pakrun"), QStringLiteral("$Timeout 5000"), strUp, strDown,
                                       QStringLiteral(">START"), QStringLiteral(">SEND[0]"), QStringLiteral(">RECEIVE[1]"),
                                       QStringLiteral(">END")});
    const CliResult tester = m_cli.Run({QStringLiteral("--device"), m_strLink, strTester});
    EXPECT_EQ(tester.nExit, 0) << tester.err.toStdString() << tester.out.toStdString();
    EXPECT_TRUE(tester.out.contains("<< 256 byte(s) received. Status:OK")) << tester.out.toStdString();
    const CliResult simulator = FinishSimulator();
    EXPECT_EQ(simulator.nExit, 0) << simulator.err.toStdString();
    EXPECT_TRUE(simulator.out.contains("<< 256 byte(s) received. Status:OK")) << simulator.out.toStdString();
}

std::size_t CountOf(const std::string& strText, const std::string& strWhat)
{
    std::size_t nCount = 0;
    // The search resumes one past the last match, so overlapping matches count: "aa" in "aaa"
    // gives 2.
    for (std::size_t nAt = strText.find(strWhat); nAt != std::string::npos; nAt = strText.find(strWhat, nAt + 1))
        ++nCount;
    return nCount;
}

TEST_F(SimulatorRun, RepeatedExchangeStopsAtThePassLeftUnanswered)
{
    // The simulator answers two requests in a >REPEAT of its own, then waits for a packet
    // that never comes: the tester's third pass times out, and its run ends there.
    const QStringList simulator = {QStringLiteral("#Pakrun"), QStringLiteral("$[0] 02H,\"PING\",03H"),
                                   QStringLiteral("$[1] 02H,\"PONG\",03H"), QStringLiteral("$[2] 02H,\"BYE\",03H"),
                                   QStringLiteral(">START"), QStringLiteral(">REPEAT 2"), QStringLiteral(">RECEIVE[0]"),
                                   QStringLiteral(">SEND[1]"), QStringLiteral(">NEXT"), QStringLiteral(">RECEIVE[2]"),
                                   QStringLiteral(">END")};
    // The simulator answers two PINGs in its own REPEAT, then waits for BYE, so the tester's third
    // PING gets no answer.
    ASSERT_FALSE(StartPtySimulator({}, simulator).isEmpty()) << m_simulatorErr.toStdString();
    const QString strTester = m_cli.WriteScript(QStringLiteral("tester.txt"),
        {QStringLiteral("#Pakrun"), QStringLiteral("$Timeout 2000"), QStringLiteral("$[0] 02H,\"PING\",03H"),
         QStringLiteral("$[1] 02H,\"PONG\",03H"), QStringLiteral(">START"), QStringLiteral(">REPEAT 5"),
         QStringLiteral(">SEND[0]"), QStringLiteral(">RECEIVE[1]"), QStringLiteral(">NEXT"), QStringLiteral(">END")});
    const CliResult tester = m_cli.Run({QStringLiteral("--device"), m_strLink, strTester});
    EXPECT_EQ(tester.nExit, 4) << tester.err.toStdString();
    EXPECT_TRUE(tester.err.contains((strTester + QStringLiteral(":8: ★ Receive timed out (2000 ms)")).toUtf8()))
        << tester.err.toStdString();
    // Each pass is found by its entry; the failed one is the last entry of the log.
    const std::string strLog = tester.out.toStdString();
    for (const char* pszPass : {"1/5", "2/5", "3/5"})
        EXPECT_NE(strLog.find(std::string("\r\n>REPEAT  ") + pszPass + "\r\n>SEND[0]\r\n"), std::string::npos) << strLog;
    // Exactly three pass entries: the run stopped in pass 3 and never started pass 4.
    EXPECT_EQ(CountOf(strLog, "\r\n>REPEAT  "), 3u) << strLog;
    EXPECT_EQ(CountOf(strLog, " Status:OK\r\n"), 2u) << strLog;
    // Searching from the last pass's entry ties the timeout to pass 3 and not to an earlier one.
    const std::size_t nLastPass = strLog.rfind(">REPEAT  3/5");
    EXPECT_NE(strLog.find("<< 0 byte(s) received. Status:TIMEOUT", nLastPass), std::string::npos) << strLog;
    // The run ended at the timeout, so the script's END line was never reached.
    EXPECT_EQ(strLog.find(">END"), std::string::npos) << strLog;

    ::kill(static_cast<pid_t>(m_pSimulator->processId()), SIGTERM);
    const CliResult sim = FinishSimulator();
    EXPECT_EQ(sim.nExit, 3) << sim.err.toStdString();
    const std::string strSimLog = sim.out.toStdString();
    // The simulator answered exactly twice; its third PING went to a receive waiting for BYE.
    EXPECT_EQ(CountOf(strSimLog, ">SEND[1]"), 2u) << strSimLog;
    EXPECT_NE(strSimLog.find(">REPEAT  2/2\r\n>RECEIVE[0]\r\n"), std::string::npos) << strSimLog;
}

TEST_F(SimulatorRun, ServesRfc2217BehindSer2net)
{
    // Checked inside the test body because only this test of the fixture needs ser2net.
    ASSERT_TRUE(CSer2net::IsInstalled()) << "ser2net is not installed: run scripts/setup.sh";
    ASSERT_FALSE(StartPtySimulator().isEmpty()) << m_simulatorErr.toStdString();
    // The link is handed to ser2net only once the simulator has announced it.
    const CSer2net server({m_strLink.toStdString()});
    const CliResult tester = RunTester(QString::fromStdString(server.Rfc2217Url(0)));
    EXPECT_EQ(tester.nExit, 0) << tester.err.toStdString();
    const CliResult simulator = FinishSimulator();
    EXPECT_EQ(simulator.nExit, 0) << simulator.err.toStdString();
    EXPECT_FALSE(NameExists(m_strLink));
}

TEST_F(SimulatorRun, ListenServesTwoClientsOneAfterTheOther)
{
    // A fresh free port for each test, so listen does not collide with another socket.
    const int nPort = CSer2net::FreeTcpPort();
    const QString strScript = m_cli.WriteScript(QStringLiteral("sim.txt"), kSimulator);
    m_pSimulator = m_cli.Start({QStringLiteral("--device"), QStringLiteral("listen://:%1").arg(nPort), QStringLiteral("--repeat"),
                                QStringLiteral("2"), strScript});
    m_pSimulator->setReadChannel(QProcess::StandardError);
    const QString strUrl = QStringLiteral("socket://127.0.0.1:%1").arg(nPort);
    for (int nClient = 1; nClient <= 2; ++nClient) {
        SCOPED_TRACE(nClient);
        // Waiting for the nth announcement before each tester makes sure the simulator is
        // listening again for the next client.
        ASSERT_EQ(WaitForAnnouncement(*m_pSimulator, m_simulatorErr, "listen: ", nClient), QStringLiteral("127.0.0.1:%1").arg(nPort))
            << m_simulatorErr.toStdString();
        const CliResult tester = RunTester(strUrl);
        EXPECT_EQ(tester.nExit, 0) << tester.err.toStdString();
    }
    const CliResult simulator = FinishSimulator();
    EXPECT_EQ(simulator.nExit, 0) << simulator.err.toStdString();
    // With --repeat 2 each client is a separate run, counted in the summary line.
    EXPECT_TRUE(simulator.err.contains("2 runs: 2 finished, 0 did not finish")) << simulator.err.toStdString();
    // Each pass's log tells in its header where its client reached it.
    EXPECT_EQ(simulator.out.count(QStringLiteral("\r\n listen: 127.0.0.1:%1\r\n>START  at ").arg(nPort).toUtf8()), 2)
        << simulator.out.toStdString();
    // Nothing listens once the simulator has gone.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(nPort));
    // The connection should fail: the simulator has exited and no longer listens.
    EXPECT_FALSE(socket.waitForConnected(kBoundMs));
}

/// Opens the pty at strPath raw, sends PING at once and reads the answer (bounded).
std::string AskOverPty(const QString& strPath)
{
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal; raw mode keeps the
    // line discipline from changing the bytes.
    const int fd = ::open(strPath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    // A readable string instead of an error, so the mismatch shows up in the EXPECT message.
    if (fd < 0)
        return "cannot open";
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    std::string strAnswer;
    // PING is written right after the open, with no delay, which is exactly the case this helper
    // tests.
    if (::write(fd, "\x02PING\x03", 6) == 6) {
        QElapsedTimer timer;
        timer.start();
        char buf[64];
        pollfd readable{fd, POLLIN, 0};
        // Stops at the 6 bytes of PONG's frame, at the bound, or if poll fails; each poll lasts at
        // most 100 ms.
        while (strAnswer.size() < 6 && !timer.hasExpired(kBoundMs) && ::poll(&readable, 1, 100) >= 0) {
            // After a poll timeout revents has no POLLIN, so nothing is read on that pass.
            const ssize_t n = (readable.revents & POLLIN) ? ::read(fd, buf, sizeof buf) : 0;
            if (n > 0)
                strAnswer.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return strAnswer;
}

TEST_F(SimulatorRun, KeepsARequestSentTheMomentItIsReady)
{
    // The run drops stale input when the port opens; a served device has none, so a
    // client that sends as soon as it is told where the device is must be answered.
    ASSERT_FALSE(StartPtySimulator().isEmpty()) << m_simulatorErr.toStdString();
    // PING is sent as soon as the link is announced; if stale input were dropped after that moment
    // the reply would never come.
    EXPECT_EQ(AskOverPty(m_strLink), "\x02PONG\x03");
    EXPECT_EQ(FinishSimulator().nExit, 0);

    const int nPort = CSer2net::FreeTcpPort();
    m_pSimulator = m_cli.Start({QStringLiteral("--device"), QStringLiteral("listen://:%1").arg(nPort),
                                m_cli.WriteScript(QStringLiteral("sim.txt"), kSimulator)});
    m_pSimulator->setReadChannel(QProcess::StandardError);
    // Cleared so the earlier pty simulator's stderr does not end up in this one's result.
    m_simulatorErr.clear();
    ASSERT_FALSE(WaitForAnnouncement(*m_pSimulator, m_simulatorErr, "listen: ").isEmpty()) << m_simulatorErr.toStdString();
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(nPort));
    ASSERT_TRUE(socket.waitForConnected(kBoundMs));
    socket.write("\x02PING\x03", 6);
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    while (answer.size() < 6 && !timer.hasExpired(kBoundMs) && socket.state() == QAbstractSocket::ConnectedState) {
        socket.waitForReadyRead(100);
        answer += socket.readAll();
    }
    // A last read picks up bytes that were buffered when the closed connection ended the loop.
    answer += socket.readAll();
    EXPECT_EQ(answer, QByteArray("\x02PONG\x03", 6));
    EXPECT_EQ(FinishSimulator().nExit, 0);
}

TEST_F(SimulatorRun, ListenWaitsForItsClientOnlyUntilTheTimeout)
{
    const int nPort = CSer2net::FreeTcpPort();
    // No client ever connects, so only --timeout can end the wait.
    const CliResult simulator = m_cli.Run({QStringLiteral("--device"), QStringLiteral("listen://127.0.0.1:%1").arg(nPort),
                                           QStringLiteral("--timeout"), QStringLiteral("0.5"),
                                           m_cli.WriteScript(QStringLiteral("sim.txt"), kSimulator)});
    EXPECT_EQ(simulator.nExit, 3) << simulator.err.toStdString();
    EXPECT_TRUE(simulator.err.contains("run cancelled: timed out after 0.5 s")) << simulator.err.toStdString();
}

/// Writes junk to the pty at strPath as fast as it is taken, until process has ended (bounded).
void FloodUntilEnded(const QString& strPath, QProcess& process)
{
    // Non-blocking so a full pty buffer makes write fail instead of blocking the loop.
    const int fd = ::open(strPath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0) << strPath.toStdString();
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    const std::string strJunk(65536, 'x');
    QElapsedTimer timer;
    timer.start();
    while (process.state() == QProcess::Running && !timer.hasExpired(kBoundMs)) {
        pollfd writable{fd, POLLOUT, 0};
        if (::poll(&writable, 1, 50) > 0 && (writable.revents & POLLOUT) != 0)
            (void)::write(fd, strJunk.data(), strJunk.size());
        // A zero wait lets QProcess notice the exit, so state() stops reporting Running.
        process.waitForFinished(0);
    }
    ::close(fd);
}

TEST_F(SimulatorRun, LeavesNoLinkBehindOnAnyWayOut)
{
    const struct {
        const char* pszName;
        QStringList args;
        int nSignal;   ///< sent once the link is there (0: none)
        int nSignals;  ///< how many of it
        bool bFlood;   ///< a client floods the link past the receive limit
        // Exit codes: 3 for a cancel or --timeout, 4 for a receive timeout, 2 for receiving past
        // the limit.
        int nExit;     ///< -1: ended by the signal itself
    } cases[] = {
        {"SIGTERM", {}, SIGTERM, 1, false, 3},
        {"SIGINT", {}, SIGINT, 1, false, 3},
        {"SIGHUP", {}, SIGHUP, 1, false, 3},
        {"two SIGTERMs at once", {}, SIGTERM, 2, false, -1},
        {"two SIGINTs at once", {}, SIGINT, 2, false, -1},
        {"--timeout", {QStringLiteral("--timeout"), QStringLiteral("0.5")}, 0, 0, false, 3},
        {"receive timeout", {QStringLiteral("--receive-timeout"), QStringLiteral("300")}, 0, 0, false, 4},
        {"receive past its limit", {QStringLiteral("--receive-limit"), QStringLiteral("1")}, 0, 0, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_simulatorErr.clear();
        ASSERT_FALSE(StartPtySimulator(c.args).isEmpty()) << m_simulatorErr.toStdString();
        EXPECT_TRUE(NameExists(m_strLink));
        // Cases with nSignals 0 send nothing and end through their own arguments.
        for (int i = 0; i < c.nSignals; ++i)
            ::kill(static_cast<pid_t>(m_pSimulator->processId()), c.nSignal);
        if (c.bFlood)
            FloodUntilEnded(m_strLink, *m_pSimulator);
        const CliResult simulator = FinishSimulator();
        // Two signals at once may reach the program as one: then it ends as a cancel.
        if (c.nExit >= 0 || simulator.nExit >= 0) {
            EXPECT_EQ(simulator.nExit, c.nExit >= 0 ? c.nExit : 3) << simulator.err.toStdString();
        }
        // Every way out, including death by the signal itself, must leave the link name gone.
        EXPECT_FALSE(NameExists(m_strLink));
    }
}

TEST_F(SimulatorRun, ListenLeavesNoListeningSocketOnAnyWayOut)
{
    const struct {
        const char* pszName;
        QStringList args;
        int nSignal;  ///< sent once the wait is announced (0: none)
        int nExit;
        const char* pszMessage;
    } cases[] = {
        {"SIGTERM", {}, SIGTERM, 3, "run cancelled"},
        {"SIGINT", {}, SIGINT, 3, "run cancelled"},
        {"SIGHUP", {}, SIGHUP, 3, "run cancelled"},
        {"--timeout", {QStringLiteral("--timeout"), QStringLiteral("0.5")}, 0, 3, "timed out after 0.5 s"},
    };
    const QString strScript = m_cli.WriteScript(QStringLiteral("sim.txt"), kSimulator);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A new port for each case, so the refused connection at the end concerns only this
        // simulator.
        const int nPort = CSer2net::FreeTcpPort();
        m_simulatorErr.clear();
        m_pSimulator = m_cli.Start(QStringList{QStringLiteral("--device"), QStringLiteral("listen://:%1").arg(nPort)} + c.args
                                   + QStringList{strScript});
        m_pSimulator->setReadChannel(QProcess::StandardError);
        ASSERT_FALSE(WaitForAnnouncement(*m_pSimulator, m_simulatorErr, "listen: ").isEmpty()) << m_simulatorErr.toStdString();
        if (c.nSignal != 0)
            ::kill(static_cast<pid_t>(m_pSimulator->processId()), c.nSignal);
        const CliResult simulator = FinishSimulator();
        EXPECT_EQ(simulator.nExit, c.nExit) << simulator.err.toStdString();
        EXPECT_TRUE(simulator.err.contains(c.pszMessage)) << simulator.err.toStdString();
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(nPort));
        // A refused connection shows that the listening socket was closed on this way out.
        EXPECT_FALSE(socket.waitForConnected(kBoundMs));
    }
}

TEST_F(SimulatorRun, ListenOnAPortTakenFailsNamingIt)
{
    QTcpServer taken;
    // Holds a local port, so the simulator's listen on it must fail.
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost));
    const CliResult simulator = m_cli.Run({QStringLiteral("--device"), QStringLiteral("listen://:%1").arg(taken.serverPort()),
                                           m_cli.WriteScript(QStringLiteral("sim.txt"), kSimulator)});
    EXPECT_EQ(simulator.nExit, 2);
    // The error names the address and port the simulator tried.
    EXPECT_TRUE(simulator.err.contains(QStringLiteral("127.0.0.1:%1").arg(taken.serverPort()).toUtf8()))
        << simulator.err.toStdString();
}

TEST_F(SimulatorRun, NeverReplacesAFileOfTheLinkName)
{
    const QString strLink = m_cli.Path(QStringLiteral("taken"));
    for (const bool bDangling : {false, true}) {
        SCOPED_TRACE(bDangling);
        // Clears what the previous pass left, so each pass sets up only its own kind of file.
        QFile::remove(strLink);
        // The dangling case uses a link to a path that does not exist.
        if (bDangling)
            ASSERT_TRUE(QFile::link(m_cli.Path(QStringLiteral("nowhere")), strLink));
        else
            ASSERT_TRUE(QFile(strLink).open(QIODevice::WriteOnly));
        const CliResult simulator = m_cli.Run({QStringLiteral("--device"), QStringLiteral("pty://") + strLink,
                                               m_cli.WriteScript(QStringLiteral("sim.txt"), kSimulator)});
        EXPECT_EQ(simulator.nExit, 2);
        EXPECT_TRUE(simulator.err.contains("already exists")) << simulator.err.toStdString();
        // Whatever was at the name is still there afterwards, and it is a symlink only in the
        // dangling case.
        EXPECT_TRUE(NameExists(strLink));
        EXPECT_EQ(QFileInfo(strLink).isSymLink(), bDangling);
    }
}

TEST_F(SimulatorRun, ALinkInAFolderThatIsNotThereFailsNamingTheFolder)
{
    const QString strFolder = m_cli.Path(QStringLiteral("nowhere"));
    const CliResult simulator = m_cli.Run({QStringLiteral("--device"), QStringLiteral("pty://%1/board").arg(strFolder),
                                           m_cli.WriteScript(QStringLiteral("sim.txt"), kSimulator)});
    EXPECT_EQ(simulator.nExit, 2);
    // The message names both the link and the missing folder.
    EXPECT_TRUE(simulator.err.contains(QStringLiteral("cannot make the link %1/board (the folder %1 does not exist)")
                                           .arg(strFolder).toUtf8()))
        << simulator.err.toStdString();
}

TEST_F(SimulatorRun, WaitDeviceOpensALinkThatAppearsLateAndGivesUpAfterItsBoundOrACancel)
{
    const QString strLink = m_cli.Path(QStringLiteral("sim-link"));
    const QString strScript = m_cli.WriteScript(QStringLiteral("tester.txt"), Tester(QStringLiteral("PING")));
    QElapsedTimer timer;
    timer.start();
    const CliResult missing = m_cli.Run({QStringLiteral("--device"), strLink, QStringLiteral("--wait-device"),
                                         QStringLiteral("1"), strScript});
    // With nothing appearing, the run waits its full 1 s before giving up with exit 2.
    EXPECT_GE(timer.elapsed(), 1000);
    EXPECT_EQ(missing.nExit, 2);
    EXPECT_TRUE(missing.err.contains("is not there (waited 1 s)")) << missing.err.toStdString();
    // A cancel ends the wait at once, whatever its bound.
    timer.restart();
    // --timeout 0.5 cancels long before the 600 s wait bound, giving exit 3.
    const CliResult cancelled = m_cli.Run({QStringLiteral("--device"), strLink, QStringLiteral("--wait-device"),
                                           QStringLiteral("600"), QStringLiteral("--timeout"), QStringLiteral("0.5"), strScript});
    EXPECT_LT(timer.elapsed(), kBoundMs);
    EXPECT_EQ(cancelled.nExit, 3) << cancelled.err.toStdString();

    // strLink is the same path StartPtySimulator uses for its link, so the tester waits for the
    // link the simulator creates later.
    const auto pTester = m_cli.Start({QStringLiteral("--device"), strLink, QStringLiteral("--wait-device"),
                                      QStringLiteral("20"), strScript});
    QThread::msleep(1000);  // the board's reset: the device is not there yet
    // Checked before the link exists, so the tester is shown to still be waiting rather than
    // already failed.
    ASSERT_EQ(pTester->state(), QProcess::Running);
    ASSERT_FALSE(StartPtySimulator().isEmpty()) << m_simulatorErr.toStdString();
    const CliResult tester = CCliRunner::Finish(*pTester);
    EXPECT_EQ(tester.nExit, 0) << tester.err.toStdString();
    EXPECT_EQ(FinishSimulator().nExit, 0);
}

} // namespace
} // namespace pakrun
