#include "serial/Leftovers.h"

#include <QtGlobal>

#include <array>
#include <atomic>
#include <cstring>

#ifdef Q_OS_UNIX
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
        std::memcpy(slot.szPath, strPath.c_str(), strPath.size() + 1);
        slot.bUsed.store(true);
        return true;
    }
    return false;
}

void ForgetLeftover(const std::string& strPath)
{
    for (Slot& slot : g_slots) {
        if (slot.bUsed.load() && strPath == slot.szPath)
            slot.bUsed.store(false);
    }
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
