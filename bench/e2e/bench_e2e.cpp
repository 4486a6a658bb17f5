// Plays a device on a pseudo-terminal and times a program that talks to it.
//
//   bench_e2e flood COUNT -- PROGRAM ARGS...   waits for 'T', writes COUNT bytes as fast as
//                                              the pty takes them, waits for 'A'
//   bench_e2e echo COUNT -- PROGRAM ARGS...    echoes every byte; times the first byte to the
//                                              COUNT-th byte echoed
//   bench_e2e silent -- PROGRAM ARGS...        reads and drops whatever comes
//
// "{dev}" in the arguments is replaced by the pty's device path. The program's stdout goes
// to /dev/null. Prints one line: seconds (the timed span), wall, cpu (the program's user +
// system time from wait4), rss (its peak resident set in MB) and the program's exit status.

#include "BenchPty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace pakrun::bench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPollMs = 20;
constexpr double kLimitSeconds = 300.0;

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

/// The device side and the program under test.
class CBench {
public:
    CBench(std::vector<std::string> args) : m_args(std::move(args)) {}

    void Spawn()
    {
        std::vector<std::string> args = m_args;
        for (std::string& strArg : args) {
            const std::size_t nPos = strArg.find("{dev}");
            if (nPos != std::string::npos)
                strArg.replace(nPos, 5, m_pty.SlavePath());
        }
        m_start = Clock::now();
        m_pid = fork();
        if (m_pid == 0) {
            const int nNull = open("/dev/null", O_WRONLY);
            dup2(nNull, STDOUT_FILENO);
            std::vector<char*> argv;
            for (std::string& strArg : args)
                argv.push_back(strArg.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            std::perror(argv[0]);
            _exit(127);
        }
    }

    /// Waits for readable input or the program's end; false once the program has ended.
    bool WaitInput(short events = POLLIN)
    {
        for (;;) {
            if (Exited())
                return false;
            pollfd pfd {m_pty.Master(), events, 0};
            if (poll(&pfd, 1, kPollMs) > 0)
                return true;
        }
    }

    /// Reads what is waiting; 0 when nothing is.
    ssize_t ReadSome(unsigned char* pBuf, std::size_t nSize)
    {
        const ssize_t n = read(m_pty.Master(), pBuf, nSize);
        return n > 0 ? n : 0;
    }

    /// Writes all nSize bytes, reading (and counting) input meanwhile.
    bool WriteAll(const unsigned char* pData, std::size_t nSize)
    {
        while (nSize > 0) {
            const ssize_t n = write(m_pty.Master(), pData, nSize);
            if (n > 0) {
                pData += n;
                nSize -= static_cast<std::size_t>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return false;
            } else if (!WaitInput(POLLOUT)) {
                return false;
            }
        }
        return true;
    }

    bool Exited()
    {
        if (m_bExited)
            return true;
        if (Seconds(m_start, Clock::now()) > kLimitSeconds)
            kill(m_pid, SIGKILL);
        int nStatus = 0;
        rusage usage {};
        if (wait4(m_pid, &nStatus, WNOHANG, &usage) != m_pid)
            return false;
        m_bExited = true;
        m_end = Clock::now();
        m_nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
        m_dCpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                 + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        m_dMaxRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
        return true;
    }

    void Finish()
    {
        while (!Exited()) {
            unsigned char buf[4096];
            if (WaitInput())
                ReadSome(buf, sizeof buf);
        }
    }

    void Print(const char* pszMode, long nCount, double dSeconds) const
    {
        std::printf("mode=%s count=%ld seconds=%.6f wall=%.6f cpu=%.6f rss=%.1f exit=%d\n", pszMode, nCount, dSeconds,
                    Seconds(m_start, m_end), m_dCpu, m_dMaxRssMb, m_nExit);
    }

private:
    CBenchPty m_pty;
    std::vector<std::string> m_args;
    pid_t m_pid = -1;
    bool m_bExited = false;
    int m_nExit = -1;
    double m_dCpu = 0;
    double m_dMaxRssMb = 0;  ///< the program's peak resident set (wait4)
    Clock::time_point m_start, m_end;
};

/// Waits until byte ch arrives; false if the program ended first.
bool AwaitByte(CBench& bench, unsigned char ch)
{
    unsigned char buf[256];
    while (bench.WaitInput()) {
        const ssize_t n = bench.ReadSome(buf, sizeof buf);
        if (std::memchr(buf, ch, static_cast<std::size_t>(n)) != nullptr)
            return true;
    }
    return false;
}

double RunFlood(CBench& bench, long nCount)
{
    std::vector<unsigned char> pattern(65536);
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<unsigned char>(i * 7);
    if (!AwaitByte(bench, 'T'))
        return -1;
    const Clock::time_point t0 = Clock::now();
    long nLeft = nCount;
    while (nLeft > 0) {
        const std::size_t nChunk = static_cast<std::size_t>(std::min<long>(nLeft, static_cast<long>(pattern.size())));
        if (!bench.WriteAll(pattern.data(), nChunk))
            return -1;
        nLeft -= static_cast<long>(nChunk);
    }
    if (!AwaitByte(bench, 'A'))
        return -1;
    return Seconds(t0, Clock::now());
}

double RunEcho(CBench& bench, long nCount)
{
    unsigned char buf[4096];
    long nEchoed = 0;
    Clock::time_point t0;
    while (nEchoed < nCount && bench.WaitInput()) {
        const ssize_t n = bench.ReadSome(buf, sizeof buf);
        if (n == 0)
            continue;
        if (nEchoed == 0)
            t0 = Clock::now();
        if (!bench.WriteAll(buf, static_cast<std::size_t>(n)))
            return -1;
        nEchoed += n;
    }
    return nEchoed >= nCount ? Seconds(t0, Clock::now()) : -1;
}

int Usage()
{
    std::fprintf(stderr, "usage: bench_e2e flood|echo COUNT -- PROGRAM ARGS...\n"
                         "       bench_e2e silent -- PROGRAM ARGS...\n");
    return 64;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 4)
        return Usage();
    const std::string strMode = argv[1];
    int nArg = 2;
    long nCount = 0;
    if (strMode != "silent")
        nCount = std::atol(argv[nArg++]);
    if (nArg >= argc || std::string(argv[nArg]) != "--" || nArg + 1 >= argc)
        return Usage();
    std::signal(SIGPIPE, SIG_IGN);
    CBench bench(std::vector<std::string>(argv + nArg + 1, argv + argc));
    bench.Spawn();
    double dSeconds = 0;
    if (strMode == "flood")
        dSeconds = RunFlood(bench, nCount);
    else if (strMode == "echo")
        dSeconds = RunEcho(bench, nCount);
    else if (strMode != "silent")
        return Usage();
    bench.Finish();
    bench.Print(strMode.c_str(), nCount, dSeconds);
    return dSeconds < 0 ? 1 : 0;
}
