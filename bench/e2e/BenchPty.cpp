/*
 * Opens a pseudo-terminal pair and switches the slave to raw mode, so a program that opens the
 * slave path gets bytes unchanged while the benchmark drives the master. Any failing step throws
 * with the errno text.
 */
#include "BenchPty.h"

#include <fcntl.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace pakrun::bench {

namespace {

// The message reads errno, so this must be called right after the failing call.
[[noreturn]] void Fail(const char* pszWhat)
{
    throw std::runtime_error(std::string(pszWhat) + ": " + std::strerror(errno));
}

} // namespace

CBenchPty::CBenchPty()
{
    // With O_NONBLOCK, master reads and writes return at once, and bench_e2e waits with poll.
    m_nMaster = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_nMaster < 0)
        Fail("posix_openpt");
    if (grantpt(m_nMaster) != 0 || unlockpt(m_nMaster) != 0)
        Fail("grantpt/unlockpt");
    const char* pszSlave = ptsname(m_nMaster);
    if (pszSlave == nullptr)
        Fail("ptsname");
    m_strSlave = pszSlave;
    m_nSlave = open(pszSlave, O_RDWR | O_NOCTTY);
    if (m_nSlave < 0)
        Fail("open slave");
    termios tio {};
    if (tcgetattr(m_nSlave, &tio) != 0)
        Fail("tcgetattr");
    cfmakeraw(&tio);
    if (tcsetattr(m_nSlave, TCSANOW, &tio) != 0)
        Fail("tcsetattr");
}

CBenchPty::~CBenchPty()
{
    if (m_nSlave >= 0)
        close(m_nSlave);
    if (m_nMaster >= 0)
        close(m_nMaster);
}

} // namespace pakrun::bench
