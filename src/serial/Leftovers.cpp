/*
 * Keeps a fixed table of eight path slots that RememberLeftover fills and ForgetLeftover empties,
 * so that RemoveLeftoversNow can unlink the paths still noted without allocating, from the signal
 * handler that RemoveLeftoversOnSignals installs. A slot's flag is set only after its path has
 * been copied in.
 */
#include "serial/Leftovers.h"

#include <QtGlobal>

#include <array>
#include <atomic>
#include <cstring>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

namespace pakrun {

namespace {

constexpr std::size_t kSlots = 8;
constexpr std::size_t kMaxPath = 4096;

/// A slot is written while it is not in use and then published; a handler reads only
/// published slots.
struct Slot {
    std::atomic<bool> bUsed{false};
    char szPath[kMaxPath] = {};
};

std::array<Slot, kSlots> g_slots;

} // namespace

bool RememberLeftover(const std::string& strPath)
{
    if (strPath.size() >= kMaxPath)
        return false;
    for (Slot& slot : g_slots) {
        if (slot.bUsed.load())
            continue;
        // Copies the terminating NUL as well; the size check above leaves room for it, so a path
        // of kMaxPath - 1 characters still fits.
        std::memcpy(slot.szPath, strPath.c_str(), strPath.size() + 1);
        slot.bUsed.store(true);
        return true;
    }
    return false;
}

void ForgetLeftover(const std::string& strPath)
{
    // Clears every slot holding strPath, so a path noted twice is forgotten at once.
    for (Slot& slot : g_slots) {
        if (slot.bUsed.load() && strPath == slot.szPath)
            slot.bUsed.store(false);
    }
}

#ifdef Q_OS_UNIX
namespace {

extern "C" void RemoveLeftoversAndDie(int nSignal)
{
    RemoveLeftoversNow();
    ::raise(nSignal);  // the handler was reset: the signal now ends the program
}

} // namespace
#endif

void RemoveLeftoversOnSignals()
{
#ifdef Q_OS_UNIX
    for (const int nSignal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        // A signal that already has a handler, or is ignored, is left as it is; only default
        // actions are replaced.
        if (::sigaction(nSignal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL)
            continue;
        struct sigaction action {};
        action.sa_handler = RemoveLeftoversAndDie;
        // SA_RESETHAND restores the default action as the handler starts, so the raise in
        // RemoveLeftoversAndDie ends the program as the signal would have.
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        ::sigaction(nSignal, &action, nullptr);
    }
#endif
}

void RemoveLeftoversNow() noexcept
{
#ifdef Q_OS_UNIX
    for (Slot& slot : g_slots) {
        if (slot.bUsed.load())
            ::unlink(slot.szPath);
    }
#endif
}

} // namespace pakrun
