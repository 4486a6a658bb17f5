#pragma once
// The line settings a port opens with, parsed by the script language's one settings parser,
// with the description of a refusal in the program's language for the port's failure message.

#include "script/LineSettings.h"

#include <optional>
#include <string>

namespace pakrun {

class CSerialSettings {
public:
    /// Parses a settings string; blanks around each part are allowed. On refusal returns
    /// nothing and sets strError to a description (UTF-8) that names the bad part.
    static std::optional<CSerialSettings> Parse(const std::string& strText, std::string& strError);
    /// Parses the settings a port of strDevice opens with; a refusal throws CCommError for
    /// that device, so every kind of port fails its open the same way.
    static CSerialSettings ParseForOpen(const std::string& strDevice, const std::string& strText);

    int m_nBaud = 9600;
    EParity m_parity = EParity::None;
    int m_nDataBits = 8;
    EStopBits m_stopBits = EStopBits::One;
};

} // namespace pakrun
