#pragma once
// Files that a device of this process makes for others to find (the link of a pty://
// device) and that must not outlive the process. The device removes its file on every way
// out it sees; RemoveLeftoversNow is for the one it does not: a signal handler that ends the
// program at once.

#include <string>

namespace pakrun {

/// Notes strPath for RemoveLeftoversNow; false when too many are noted already.
bool RememberLeftover(const std::string& strPath);
/// Forgets strPath once its owner has removed it.
void ForgetLeftover(const std::string& strPath);
/// Removes every file noted. Async-signal-safe: only unlink(2) on prepared paths.
void RemoveLeftoversNow() noexcept;
/// For a program that lets SIGINT, SIGTERM and SIGHUP end it (the desktop program): each of
/// them, where it still has its default action, removes the files noted first and then ends
/// the program as it would have.
void RemoveLeftoversOnSignals();

} // namespace pakrun
