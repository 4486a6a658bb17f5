#pragma once
// The port number dialog as the main frame calls it.

#include <optional>

class QWidget;

namespace pakrun {

/// Shows the port number dialog starting at nPort; the number chosen with OK, or nothing.
std::optional<int> AskPortNumber(QWidget* pParent, int nPort);

} // namespace pakrun
