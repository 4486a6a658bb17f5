#include "cli/RunCancel.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace pakrun::cli {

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
    // One Ctrl+C cancels; the handler then gives way, so a second one ends the program.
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

CRunCancel::CRunCancel(int nTimeoutMs, std::function<void()> fnCancel) : m_fnCancel(std::move(fnCancel))
{
    if (OpenSignalPipe()) {
        m_pNotifier = std::make_unique<QSocketNotifier>(g_nPipe[0], QSocketNotifier::Read);
        QObject::connect(m_pNotifier.get(), &QSocketNotifier::activated, m_pNotifier.get(), [this] { OnInterrupt(); });
    }
    if (nTimeoutMs > 0) {
        m_timeout.setSingleShot(true);
        m_timeout.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timeout, &QTimer::timeout, &m_timeout, [this, nTimeoutMs] {
            Cancel(QStringLiteral("timed out after %1 s").arg(nTimeoutMs / 1000.0));
        });
        m_timeout.start(nTimeoutMs);
    }
}

CRunCancel::~CRunCancel()
{
    m_pNotifier.reset();
    CloseSignalPipe();
}

void CRunCancel::OnInterrupt()
{
    char buf[16];
    while (read(g_nPipe[0], buf, sizeof buf) > 0) {
    }
    Cancel(QStringLiteral("interrupted (SIGINT)"));
}

void CRunCancel::Cancel(const QString& strReason)
{
    if (!m_strReason.isEmpty())
        return;
    m_strReason = strReason;
    m_timeout.stop();
    m_fnCancel();
}

} // namespace pakrun::cli
