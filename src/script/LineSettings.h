#pragma once
// The line settings of a script, "baud,parity,data,stop" as in "9600,n,8,1": the one parser,
// with which the header scan reads a $Setting value once; ports open with the parsed value.

#include "script/Messages.h"

#include <optional>
#include <string>

namespace pakrun {

enum class EParity { None, Even, Odd, Mark, Space };
enum class EStopBits { One, OneAndHalf, Two };

struct LineSettings {
    int nBaud = 9600;
    EParity parity = EParity::None;
    int nDataBits = 8;
    EStopBits stopBits = EStopBits::One;
};

inline bool operator==(const LineSettings& a, const LineSettings& b)
{
    return a.nBaud == b.nBaud && a.parity == b.parity && a.nDataBits == b.nDataBits && a.stopBits == b.stopBits;
}
inline bool operator!=(const LineSettings& a, const LineSettings& b) { return !(a == b); }

/// Which part of a settings string is wrong, and how it reads.
enum class ESettingsFault { PartCount, Baud, Parity, DataBits, StopBits };

struct SettingsFault {
    ESettingsFault eFault = ESettingsFault::PartCount;
    std::string strPart;  ///< the bad part, trimmed (empty when it is missing)
    int nParts = 0;       ///< PartCount: how many parts the string has
};

/// Parses "baud,parity,data,stop": baud a whole number from 1 to 2147483647, parity one of
/// n e o m s (any case), data bits 5 to 8, stop bits 1, 1.5 or 2; blanks around each part
/// are allowed. On refusal gives nothing and fills fault.
std::optional<LineSettings> ParseLineSettings(const std::string& strText, SettingsFault& fault);

/// The settings as a settings string writes them, "9600,n,8,1" (ParseLineSettings reads it back).
std::string SettingsText(const LineSettings& settings);

/// The letter of a parity as a settings string writes it ('N', 'E', 'O', 'M', 'S').
char ParityLetter(EParity parity);
/// Stop bits as a settings string writes them ("1", "1.5", "2").
const char* StopBitsName(EStopBits stopBits);

/// Milliseconds the line needs to send nBytes with these settings (start bit, data bits,
/// parity bit, stop bits per character), rounded up and at least 1.
unsigned int LineTimeMs(const LineSettings& settings, long long nBytes);

/// What is wrong, for the second line of the $Setting message.
msg::Message DescribeSettingsFault(const SettingsFault& fault);

/// strText in double quotes, with bytes outside printable ASCII written as \xNN, so that
/// script bytes (CP932) can go into a UTF-8 message.
std::string QuoteForMessage(const std::string& strText);

} // namespace pakrun
