// A device that floods the run, on a pseudo-terminal and over TCP: while the run does not
// read (its send cannot leave, as the device reads nothing) the port holds a bounded amount
// and the device is held back, so the run stays within a memory cap and ends on its
// --timeout; a receive that reads on gets every byte of a flood larger than that bound.

#include "serial/ByteQueue.h"
#include "serial/TcpLink.h"

#include "CliRunner.h"
#include "PtyDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace pakrun {
namespace {

using test::CCliRunner;
using test::CliResult;
using test::CPtyDevice;

/// The far end of a device that waits for the run's first bytes, then sends the flood
/// pattern (CPtyDevice::FloodBytes) as fast as it is taken, up to nLimit bytes (0: without
/// end), and reads nothing more: a pseudo-terminal's master, or a client accepted on
/// 127.0.0.1.
class CFlooder {
public:
    CFlooder(bool bTcp, std::size_t nLimit) : m_nLimit(nLimit)
    {
        if (bTcp)
            Listen();
        else
            OpenPty();
        m_thread = std::thread([this] { Run(); });
    }
    ~CFlooder()
    {
        m_bStop = true;
        m_thread.join();
        for (const int fd : {m_nListen, m_nFd})
            if (fd >= 0)
                ::close(fd);
    }
    CFlooder(const CFlooder&) = delete;
    CFlooder& operator=(const CFlooder&) = delete;

    const std::string& Device() const { return m_strDevice; }
    /// Bytes sent so far.
    std::size_t Sent() const { return m_nSent; }

private:
    void OpenPty()
    {
        m_nFd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(m_nFd, 0);
        ASSERT_EQ(::grantpt(m_nFd), 0);
        ASSERT_EQ(::unlockpt(m_nFd), 0);
        m_strDevice = ::ptsname(m_nFd);
    }

    void Listen()
    {
        m_nListen = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ASSERT_GE(m_nListen, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t nSize = sizeof address;
        ASSERT_EQ(::bind(m_nListen, reinterpret_cast<sockaddr*>(&address), nSize), 0);
        ASSERT_EQ(::listen(m_nListen, 1), 0);
        ASSERT_EQ(::getsockname(m_nListen, reinterpret_cast<sockaddr*>(&address), &nSize), 0);
        m_strDevice = "socket://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }

    /// Waits for fd to be ready for events; false when stopped first.
    bool WaitFor(int fd, short nEvents) const
    {
        while (!m_bStop) {
            pollfd ready{fd, nEvents, 0};
            if (::poll(&ready, 1, 20) > 0)
                return (ready.revents & nEvents) != 0;
        }
        return false;
    }

    void Run()
    {
        if (m_nListen >= 0) {
            if (!WaitFor(m_nListen, POLLIN))
                return;
            m_nFd = ::accept4(m_nListen, nullptr, nullptr, SOCK_NONBLOCK);
        }
        char c = 0;
        if (m_nFd < 0 || !WaitFor(m_nFd, POLLIN) || ::read(m_nFd, &c, 1) != 1)
            return;
        const std::string strPattern = CPtyDevice::FloodBytes(251 * 256);
        while (m_nLimit == 0 || m_nSent < m_nLimit) {
            if (!WaitFor(m_nFd, POLLOUT))
                return;
            const std::size_t nFrom = m_nSent % 251;
            std::size_t nLength = strPattern.size() - nFrom;
            if (m_nLimit > 0)
                nLength = std::min(nLength, m_nLimit - m_nSent);
            const char* pFrom = strPattern.data() + nFrom;
            const ssize_t nWritten = m_nListen >= 0 ? ::send(m_nFd, pFrom, nLength, MSG_NOSIGNAL) : ::write(m_nFd, pFrom, nLength);
            if (nWritten < 0 && errno != EAGAIN)
                return;
            if (nWritten > 0)
                m_nSent += static_cast<std::size_t>(nWritten);
        }
    }

    std::size_t m_nLimit;
    std::string m_strDevice;
    int m_nListen = -1;
    int m_nFd = -1;
    std::atomic<std::size_t> m_nSent{0};
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

/// The largest receive buffer TCP may grow to on this system.
std::size_t TcpReceiveBufferMax()
{
    std::ifstream rmem("/proc/sys/net/ipv4/tcp_rmem");
    std::size_t nMin = 0, nDefault = 0, nMax = 0;
    rmem >> nMin >> nDefault >> nMax;
    return nMax;
}

std::string Text(const QByteArray& bytes)
{
    return bytes.toStdString();
}

class Flood : public ::testing::TestWithParam<bool> {
public:
    static std::string Name(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tcp" : "Pty"; }

protected:
    CCliRunner m_cli;
};

TEST_P(Flood, WhileTheRunDoesNotReadIsHeldBackWithinAMemoryCap)
{
    const bool bTcp = GetParam();
    // 1 MB that the device never reads: the send waits until --timeout ends the run.
    QStringList packet{QStringLiteral("01H")};  // a packet begins with a number
    for (int i = 0; i < 1000; ++i)
        packet << QStringLiteral("\"%1\"").arg(QString(1000, QLatin1Char('x')));
    const QString strScript = m_cli.WriteScript(QStringLiteral("deaf.txt"),
        {QStringLiteral("#Pakrun"), QStringLiteral("$[0] ") + packet.join(QLatin1Char(',')), QStringLiteral(">START"),
         QStringLiteral(">SEND[0]"), QStringLiteral(">END")});
    CFlooder flooder(bTcp, 0);
    const auto pProcess = m_cli.Start(
        {QStringLiteral("--timeout"), QStringLiteral("3"), QStringLiteral("--device"),
         QString::fromStdString(flooder.Device()), strScript},
        [] {
#ifndef __SANITIZE_ADDRESS__
            // AddressSanitizer reserves far more address space for its shadow than this.
            constexpr rlim_t kCap = rlim_t{512} << 20;
            const rlimit limit{kCap, kCap};
            ::setrlimit(RLIMIT_AS, &limit);
#endif
        });
    const CliResult result = CCliRunner::Finish(*pProcess);
    EXPECT_EQ(result.nExit, 3) << Text(result.err);
    EXPECT_NE(Text(result.err).find("cancelled"), std::string::npos) << Text(result.err);
    // What the port holds, the socket's own buffer, and what the system buffers on the way.
    std::size_t nBound = kMaxInputHeld + (std::size_t{1} << 20);
    if (bTcp)
        nBound += CTcpLink::kSocketHeld + TcpReceiveBufferMax() + (std::size_t{8} << 20);
    EXPECT_LE(flooder.Sent(), nBound) << "the device was not held back";
    std::cout << (bTcp ? "tcp" : "pty") << ": the device sent " << flooder.Sent() << " bytes (bound " << nBound << ")\n";
}

TEST_P(Flood, LargerThanThePortHoldsIsReceivedWhole)
{
    // Past the port's bound, then four bytes that a packet receive must find at once: a
    // byte lost or repeated on the way shifts them, and the run waits until --timeout.
    const bool bTcp = GetParam();
    const std::size_t nCount = kMaxInputHeld + (std::size_t{4} << 20);
    const std::string strNext = CPtyDevice::FloodBytes(nCount + 4).substr(nCount);
    QStringList next;
    for (const char c : strNext)
        next << QStringLiteral("%1H").arg(static_cast<unsigned char>(c), 3, 16, QLatin1Char('0')).toUpper();
    const QString strScript = m_cli.WriteScript(QStringLiteral("flood.txt"),
        {QStringLiteral("#Pakrun"), QStringLiteral("$[0] 01H"), QStringLiteral("$[1] ") + next.join(QLatin1Char(',')),
         QStringLiteral(">START"), QStringLiteral(">SEND[0]"), QStringLiteral(">RECEIVE %1").arg(nCount),
         QStringLiteral(">RECEIVE[1]"), QStringLiteral(">END")});
    CFlooder flooder(bTcp, nCount + 4);
    const QString strLog = m_cli.Path(QStringLiteral("flood.log"));
    const CliResult result = m_cli.Run({QStringLiteral("--timeout"), QStringLiteral("50"), QStringLiteral("--device"),
                                        QString::fromStdString(flooder.Device()), QStringLiteral("--log"), strLog, strScript});
    EXPECT_EQ(result.nExit, 0) << Text(result.err);
    const std::string strSaved = Text(CCliRunner::ReadFile(strLog));
    EXPECT_NE(strSaved.find("<< " + std::to_string(nCount) + " byte(s) received. Status:OK"), std::string::npos);
    EXPECT_NE(strSaved.find("<< 4 byte(s) received. Status:OK"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Devices, Flood, ::testing::Bool(), Flood::Name);

} // namespace
} // namespace pakrun
