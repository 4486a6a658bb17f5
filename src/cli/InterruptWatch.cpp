/*
 * Turns SIGINT, SIGTERM and, where it exists, SIGHUP into a call of fnInterrupted with a
 * translated description, made from the event loop rather than from the handler. On Unix the
 * handler writes the signal number into a non-blocking self-pipe that a QSocketNotifier watches.
 * Elsewhere the handler stores the first number and a 50 ms timer polls it. The destructor puts
 * back the earlier actions (Unix) or the defaults.
 */
#include "cli/InterruptWatch.h"

#include "cli/CliText.h"
#include "serial/Leftovers.h"

#include <csignal>
#include <iterator>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace pakrun::cli {

namespace {

/// A signal that stops a run, and how the console names it.
struct WatchedSignal {
    int nSignal;
    const char* pszDescription;
};

// g_oldActions and g_bSeen are indexed in this order; the texts are only marked here and
// translated in Describe.
constexpr WatchedSignal kWatched[] = {
    {SIGINT, QT_TRANSLATE_NOOP("CCliText", "割り込みで止められました (SIGINT)")},
    {SIGTERM, QT_TRANSLATE_NOOP("CCliText", "終了を求められました (SIGTERM)")},
#ifdef SIGHUP
    {SIGHUP, QT_TRANSLATE_NOOP("CCliText", "端末が切断されました (SIGHUP)")},
#endif
};

QString Describe(int nSignal)
{
    for (const WatchedSignal& watched : kWatched) {
        if (watched.nSignal == nSignal)
            return CCliText::tr(watched.pszDescription);
    }
    return CCliText::tr("シグナル %1").arg(nSignal);
}

} // namespace

#ifdef Q_OS_UNIX

namespace {

/// The self-pipe of the signals: the handler writes the signal's number, the event loop reads it.
int g_nPipe[2] = {-1, -1};
struct sigaction g_oldActions[std::size(kWatched)] {};
volatile std::sig_atomic_t g_bSeen[std::size(kWatched)] {};

/// The first signal of a kind goes to the event loop. A second one ends the program as the
/// signal does by default, after removing the files that served devices made for others.
extern "C" void OnSignal(int nSignal)
{
    // write can change errno under the interrupted code, so it is put back before returning.
    const int nSavedErrno = errno;
    for (std::size_t k = 0; k < std::size(kWatched); ++k) {
        if (kWatched[k].nSignal != nSignal)
            continue;
        if (g_bSeen[k]) {
            RemoveLeftoversNow();
            ::signal(nSignal, SIG_DFL);
            ::raise(nSignal);
            return;
        }
        g_bSeen[k] = 1;
    }
    const auto ch = static_cast<unsigned char>(nSignal);
    // The pipe is non-blocking, so a full pipe drops the byte instead of stalling the handler.
    [[maybe_unused]] const ssize_t n = write(g_nPipe[1], &ch, 1);
    errno = nSavedErrno;
}

bool OpenSignalPipe()
{
    if (pipe(g_nPipe) != 0)
        return false;
    for (int fd : g_nPipe) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        // Both ends are non-blocking: the handler must never wait, and OnSignalled reads until the
        // pipe is empty.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    // Cleared on each open, so a new watch again takes the first signal of a kind as a cancel.
    for (auto& bSeen : g_bSeen)
        bSeen = 0;
    bool bOk = true;
    for (std::size_t k = 0; k < std::size(kWatched); ++k)
        bOk = sigaction(kWatched[k].nSignal, &action, &g_oldActions[k]) == 0 && bOk;
    return bOk;
}

void CloseSignalPipe()
{
    for (std::size_t k = 0; k < std::size(kWatched); ++k)
        sigaction(kWatched[k].nSignal, &g_oldActions[k], nullptr);
    for (int& fd : g_nPipe) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

} // namespace

CInterruptWatch::CInterruptWatch(std::function<void(const QString&)> fnInterrupted)
    : m_fnInterrupted(std::move(fnInterrupted))
{
    // When OpenSignalPipe fails no notifier is made, so fnInterrupted is never called.
    if (!OpenSignalPipe())
        return;
    m_pNotifier = std::make_unique<QSocketNotifier>(g_nPipe[0], QSocketNotifier::Read);
    QObject::connect(m_pNotifier.get(), &QSocketNotifier::activated, m_pNotifier.get(), [this] { OnSignalled(); });
}

CInterruptWatch::~CInterruptWatch()
{
    // The notifier goes before the descriptor it watches is closed.
    m_pNotifier.reset();
    CloseSignalPipe();
}

void CInterruptWatch::OnSignalled()
{
    // The first signal names the cancel; later ones of other kinds change nothing.
    unsigned char buf[16];
    // The first byte read is the earliest signal; the loop drains the rest so that old bytes do
    // not fire the notifier again.
    int nFirst = 0;
    ssize_t nRead = 0;
    while ((nRead = read(g_nPipe[0], buf, sizeof buf)) > 0) {
        if (nFirst == 0)
            nFirst = buf[0];
    }
    if (nFirst != 0)
        m_fnInterrupted(Describe(nFirst));
}

#else

namespace {

volatile std::sig_atomic_t g_nSignal = 0;

extern "C" void OnSignal(int nSignal)
{
    if (g_nSignal == 0)
        g_nSignal = nSignal;
    // After one catch the default action comes back, so a second signal ends the program.
    std::signal(nSignal, SIG_DFL);
}

} // namespace

CInterruptWatch::CInterruptWatch(std::function<void(const QString&)> fnInterrupted)
    : m_fnInterrupted(std::move(fnInterrupted))
{
    g_nSignal = 0;
    for (const WatchedSignal& watched : kWatched)
        std::signal(watched.nSignal, OnSignal);
    QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] { OnSignalled(); });
    // The handler only stores the number, so the event loop looks at it every 50 ms.
    m_poll.start(50);
}

CInterruptWatch::~CInterruptWatch()
{
    for (const WatchedSignal& watched : kWatched)
        std::signal(watched.nSignal, SIG_DFL);
}

void CInterruptWatch::OnSignalled()
{
    if (g_nSignal == 0)
        return;
    const int nSignal = g_nSignal;
    // Stopping the timer means fnInterrupted is called once.
    m_poll.stop();
    m_fnInterrupted(Describe(nSignal));
}

#endif

} // namespace pakrun::cli
