#include "cli/InterruptWatch.h"

#include <csignal>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace pakrun::cli {

#ifdef Q_OS_UNIX

namespace {

/// The self-pipe of SIGINT: the handler writes one byte, the event loop reads it.
int g_nPipe[2] = {-1, -1};
struct sigaction g_oldAction {};

extern "C" void OnSigInt(int)
{
    const int nSavedErrno = errno;
    const char ch = 'I';
    [[maybe_unused]] const ssize_t n = write(g_nPipe[1], &ch, 1);
    errno = nSavedErrno;
}

bool OpenSignalPipe()
{
    if (pipe(g_nPipe) != 0)
        return false;
    for (int fd : g_nPipe) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    struct sigaction action {};
    action.sa_handler = OnSigInt;
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGINT, &action, &g_oldAction) == 0;
}

void CloseSignalPipe()
{
    sigaction(SIGINT, &g_oldAction, nullptr);
    for (int& fd : g_nPipe) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

} // namespace

CInterruptWatch::CInterruptWatch(std::function<void()> fnInterrupted) : m_fnInterrupted(std::move(fnInterrupted))
{
    if (!OpenSignalPipe())
        return;
    m_pNotifier = std::make_unique<QSocketNotifier>(g_nPipe[0], QSocketNotifier::Read);
    QObject::connect(m_pNotifier.get(), &QSocketNotifier::activated, m_pNotifier.get(), [this] { OnSignalled(); });
}

CInterruptWatch::~CInterruptWatch()
{
    m_pNotifier.reset();
    CloseSignalPipe();
}

void CInterruptWatch::OnSignalled()
{
    char buf[16];
    while (read(g_nPipe[0], buf, sizeof buf) > 0) {
    }
    m_fnInterrupted();
}

#else

namespace {

volatile std::sig_atomic_t g_bInterrupted = 0;

extern "C" void OnSigInt(int)
{
    g_bInterrupted = 1;
    std::signal(SIGINT, SIG_DFL);
}

} // namespace

CInterruptWatch::CInterruptWatch(std::function<void()> fnInterrupted) : m_fnInterrupted(std::move(fnInterrupted))
{
    g_bInterrupted = 0;
    std::signal(SIGINT, OnSigInt);
    QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] { OnSignalled(); });
    m_poll.start(50);
}

CInterruptWatch::~CInterruptWatch()
{
    std::signal(SIGINT, SIG_DFL);
}

void CInterruptWatch::OnSignalled()
{
    if (!g_bInterrupted)
        return;
    g_bInterrupted = 0;
    m_poll.stop();
    m_fnInterrupted();
}

#endif

} // namespace pakrun::cli
