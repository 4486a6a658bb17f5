#pragma once
// The boxes of a run as a test sees them.

#include "script/ScriptText.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace pakrun::test {

/// Records every box; or throws, as a box that cannot be made might.
class CFakeAlerts : public IAlerts {
public:
    void ShowAlert(const msg::Message& text, EAlertIcon icon) override
    {
        if (!m_strThrow.empty())
            throw std::runtime_error(m_strThrow);
        m_shown.push_back({msg::Compose(text), icon});
    }
    std::vector<std::pair<std::string, EAlertIcon>> m_shown;
    std::string m_strThrow;  ///< when set, ShowAlert throws std::runtime_error with it
};

} // namespace pakrun::test
