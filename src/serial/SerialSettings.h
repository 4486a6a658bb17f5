#pragma once
// The line settings of a script, "baud,parity,data,stop" as in "9600,n,8,1".

#include <optional>
#include <string>

namespace pakrun {

enum class EParity { None, Even, Odd, Mark, Space };
enum class EStopBits { One, OneAndHalf, Two };

class CSerialSettings {
public:
    /// Parses a settings string; blanks around each part are allowed. On refusal returns
    /// nothing and sets strError to a description (UTF-8) that names the bad part.
    static std::optional<CSerialSettings> Parse(const std::string& strText, std::string& strError);

    int m_nBaud = 9600;
    EParity m_parity = EParity::None;
    int m_nDataBits = 8;
    EStopBits m_stopBits = EStopBits::One;
};

/// strText in double quotes, with bytes outside printable ASCII written as \xNN, so that
/// script bytes (CP932) can go into a UTF-8 message.
std::string QuoteForMessage(const std::string& strText);

} // namespace pakrun
