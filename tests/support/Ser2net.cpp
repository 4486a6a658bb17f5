/*
 * Starts a ser2net process on loopback in front of the given devices and tears it down again. The
 * constructor writes a YAML configuration with two fresh TCP ports per device into a temporary
 * folder, forks and execs ser2net with its stdout and stderr sent to a file there, then polls
 * every port until it is bound. Stop is shared by a failing constructor and the destructor: it
 * sends SIGTERM, moves to SIGKILL after ten seconds, and reaps the child. Output reads the
 * captured text back so a failed start can say why.
 */
#include "Ser2net.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pakrun::test {

namespace {

// One deadline for the whole start-up, shared by all ports in WaitUntilListening, not a bound per
// port.
constexpr auto kStartBound = std::chrono::seconds(30);

sockaddr_in Loopback(int nPort)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(nPort));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

/// True when something listens on the port. Tested by binding it rather than connecting,
/// since a connection would make ser2net open the device.
bool Listens(int nPort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in addr = Loopback(nPort);
    // Only EADDRINUSE counts as taken; a successful bind, or any other failure, reads as not
    // listening, so the caller keeps polling. Closing the socket releases a port it did bind.
    const bool bTaken = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 && errno == EADDRINUSE;
    ::close(fd);
    return bTaken;
}

} // namespace

CSer2net::CSer2net(const std::vector<std::string>& devices)
{
    // mkdtemp fills in the XXXXXX in place, so the template must be a writable array rather than a
    // pointer to a literal.
    char szDir[] = "/tmp/pakrun-ser2net-XXXXXX";
    if (!::mkdtemp(szDir))
        throw std::runtime_error("mkdtemp failed");
    m_strDir = szDir;
    WriteConfig(devices);
    // The configuration is complete on disk before the fork, so the child never reads a
    // half-written file.
    m_pid = ::fork();
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    // Child: stdout and stderr go to the output file so Output can report a failed start. _exit
    // rather than exit skips the parent's atexit handlers and copied stdio buffers when execlp
    // fails.
    if (m_pid == 0) {
        const std::string strOut = m_strDir + "/output";
        const int fd = ::open(strOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        const std::string strConfig = m_strDir + "/ser2net.yaml";
        const std::string strPid = m_strDir + "/ser2net.pid";
        ::execlp("ser2net", "ser2net", "-n", "-u", "-c", strConfig.c_str(), "-P", strPid.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // A constructor that throws gets no destructor call, so the started process has to be stopped
    // here before rethrowing.
    try {
        WaitUntilListening();
    } catch (...) {
        Stop();
        throw;
    }
}

// The server is stopped first, then the three files are removed so that rmdir finds the folder
// empty.
CSer2net::~CSer2net()
{
    Stop();
    std::remove((m_strDir + "/ser2net.yaml").c_str());
    std::remove((m_strDir + "/ser2net.pid").c_str());
    std::remove((m_strDir + "/output").c_str());
    ::rmdir(m_strDir.c_str());
}

// at() throws std::out_of_range for an index beyond the devices given to the constructor.
std::string CSer2net::Rfc2217Url(std::size_t i) const
{
    return "rfc2217://127.0.0.1:" + std::to_string(m_rfc2217Ports.at(i));
}

std::string CSer2net::SocketUrl(std::size_t i) const
{
    return "socket://127.0.0.1:" + std::to_string(m_rawPorts.at(i));
}

// m_pid stays set, so the destructor's Stop still reaps the killed process.
void CSer2net::Kill()
{
    if (m_pid > 0)
        ::kill(m_pid, SIGKILL);
}

// The kernel picks a free port for port 0; getsockname reads back which one. The port is only
// known free while this socket holds it.
int CSer2net::FreeTcpPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = Loopback(0);
    socklen_t nLength = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &nLength) != 0) {
        ::close(fd);
        throw std::runtime_error("no free TCP port");
    }
    ::close(fd);
    return ntohs(addr.sin_port);
}

// command -v exits 0 only when ser2net is found on PATH.
bool CSer2net::IsInstalled()
{
    return std::system("command -v ser2net >/dev/null 2>&1") == 0;
}

// Device i gets two connections, rfc<i> and raw<i>, on one shared serialdev connector at 9600n81;
// their ports are stored at index i of m_rfc2217Ports and m_rawPorts.
void CSer2net::WriteConfig(const std::vector<std::string>& devices)
{
    std::ofstream config(m_strDir + "/ser2net.yaml");
    config << "%YAML 1.1\n---\n";
    for (std::size_t i = 0; i < devices.size(); ++i) {
        m_rfc2217Ports.push_back(FreeTcpPort());
        m_rawPorts.push_back(FreeTcpPort());
        const std::string strConnector = "serialdev," + devices[i] + ",9600n81,local";
        config << "connection: &rfc" << i << "\n"
               << "  accepter: telnet(rfc2217),tcp,127.0.0.1," << m_rfc2217Ports.back() << "\n"
               << "  connector: " << strConnector << "\n"
               << "connection: &raw" << i << "\n"
               << "  accepter: tcp,127.0.0.1," << m_rawPorts.back() << "\n"
               << "  connector: " << strConnector << "\n";
    }
}

// Each port is polled every 20 ms until it is bound; a port found listening is not checked again.
void CSer2net::WaitUntilListening()
{
    const auto deadline = std::chrono::steady_clock::now() + kStartBound;
    std::vector<int> ports = m_rfc2217Ports;
    ports.insert(ports.end(), m_rawPorts.begin(), m_rawPorts.end());
    for (const int nPort : ports) {
        while (!Listens(nPort)) {
            int nStatus = 0;
            // WNOHANG reaps the child only if it has already ended; m_pid is cleared so Stop does
            // not signal a pid that is no longer ours.
            if (::waitpid(m_pid, &nStatus, WNOHANG) == m_pid) {
                m_pid = -1;
                throw std::runtime_error("ser2net ended at start: " + Output());
            }
            // The process still runs here; the constructor's catch stops it.
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("ser2net did not listen on port " + std::to_string(nPort) + ": " + Output());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}

void CSer2net::Stop()
{
    // Covers both the initial -1 and a child already reaped in WaitUntilListening or by an earlier
    // Stop.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    // ser2net ends within moments of SIGTERM; a hung one is killed after a bound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int nStatus = 0;
    // waitpid returns 0 while the child runs; its pid once reaped, or -1 on error, ends the loop.
    while (::waitpid(m_pid, &nStatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &nStatus, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_pid = -1;
}

// Everything ser2net wrote to stdout and stderr; empty when nothing was written.
std::string CSer2net::Output() const
{
    std::ifstream file(m_strDir + "/output");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace pakrun::test
