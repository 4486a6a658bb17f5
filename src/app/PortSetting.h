#pragma once
// The port number dialog as the main frame calls it, and the number kept for the next start.

#include <optional>

class QWidget;

namespace pakrun {

/// Shows the port number dialog starting at nPort; the number chosen with OK, or nothing.
std::optional<int> AskPortNumber(QWidget* pParent, int nPort);

/// The settings key of the port number chosen last.
inline constexpr const char* kCommPortKey = "Settings/CommPort";
/// The port number chosen last, as kept in the settings; 1 when none (or no valid one) is kept.
int LoadCommPort();
void SaveCommPort(int nPort);

} // namespace pakrun
