/*
 * Parses and writes the "baud,parity,data,stop" settings string and turns refusals into messages.
 * ParseLineSettings splits the text at commas, trims spaces and tabs, checks the part count, then
 * checks each part in order. It stops at the first bad part and records it in a SettingsFault,
 * which DescribeSettingsFault turns into one of the msg texts. SettingsText writes settings in the
 * form the parser reads back. LineTimeMs estimates how long a byte count takes on the line.
 */
#include "script/LineSettings.h"

#include "script/Messages.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace pakrun {

namespace {

std::string Trim(const std::string& str)
{
    // Only spaces and tabs are trimmed. A part made of blanks alone becomes empty, and the parsers
    // then report it as missing.
    const auto nFirst = str.find_first_not_of(" \t");
    if (nFirst == std::string::npos)
        return {};
    const auto nLast = str.find_last_not_of(" \t");
    return str.substr(nFirst, nLast - nFirst + 1);
}

std::vector<std::string> SplitFields(const std::string& strText)
{
    std::vector<std::string> fields;
    std::size_t nStart = 0;
    for (;;) {
        const auto nComma = strText.find(',', nStart);
        // When no comma remains, nComma is npos and substr takes the rest of the text. "9600,n,8"
        // gives three parts, an empty text gives one empty part, and a trailing comma adds an
        // empty last part.
        fields.push_back(Trim(strText.substr(nStart, nComma - nStart)));
        if (nComma == std::string::npos)
            return fields;
        nStart = nComma + 1;
    }
}

/// A decimal number of digits only, or nothing when it has another character or exceeds
/// INT_MAX.
std::optional<int> ParseDigits(const std::string& str)
{
    if (str.empty())
        return std::nullopt;
    // The value accumulates in a long long and is tested after each digit, so it never grows past
    // one digit beyond INT_MAX. "2147483648" is refused at its last digit.
    long long nValue = 0;
    for (const char ch : str) {
        if (ch < '0' || ch > '9')
            return std::nullopt;
        nValue = nValue * 10 + (ch - '0');
        if (nValue > INT_MAX)
            return std::nullopt;
    }
    return static_cast<int>(nValue);
}

std::optional<EParity> ParseParity(const std::string& str)
{
    // Exactly one letter is accepted, so "no" and an empty part are both refused.
    if (str.size() != 1)
        return std::nullopt;
    switch (str[0]) {
    case 'n': case 'N': return EParity::None;
    case 'e': case 'E': return EParity::Even;
    case 'o': case 'O': return EParity::Odd;
    case 'm': case 'M': return EParity::Mark;
    case 's': case 'S': return EParity::Space;
    default: return std::nullopt;
    }
}

std::optional<EStopBits> ParseStopBits(const std::string& str)
{
    // These are whole-string matches, so "1.0", "01" and "2 " are refused (though Trim has already
    // removed the blanks).
    if (str == "1")
        return EStopBits::One;
    if (str == "1.5")
        return EStopBits::OneAndHalf;
    if (str == "2")
        return EStopBits::Two;
    return std::nullopt;
}

} // namespace

char ParityLetter(EParity parity)
{
    switch (parity) {
    case EParity::Even: return 'E';
    case EParity::Odd: return 'O';
    case EParity::Mark: return 'M';
    case EParity::Space: return 'S';
    case EParity::None: break;
    }
    return 'N';
}

const char* StopBitsName(EStopBits stopBits)
{
    switch (stopBits) {
    case EStopBits::Two: return "2";
    case EStopBits::OneAndHalf: return "1.5";
    case EStopBits::One: break;
    }
    return "1";
}

std::string SettingsText(const LineSettings& settings)
{
    // ParityLetter returns upper case. Shifting by 'a' - 'A' writes it in lower case, as in
    // "9600,n,8,1".
    const char chParity = static_cast<char>(ParityLetter(settings.parity) - 'A' + 'a');
    return std::to_string(settings.nBaud) + ',' + chParity + ',' + std::to_string(settings.nDataBits) + ',' +
           StopBitsName(settings.stopBits);
}

namespace {

std::nullopt_t Refuse(SettingsFault& fault, ESettingsFault eFault, const std::string& strPart)
{
    fault.eFault = eFault;
    fault.strPart = strPart;
    return std::nullopt;
}

} // namespace

std::optional<LineSettings> ParseLineSettings(const std::string& strText, SettingsFault& fault)
{
    const std::vector<std::string> fields = SplitFields(strText);
    // nParts is set before the count test so the PartCount message can name the count. With four
    // parts it stays 4 and is not used.
    fault.nParts = static_cast<int>(fields.size());
    if (fields.size() != 4)
        return Refuse(fault, ESettingsFault::PartCount, strText);
    LineSettings settings;
    const auto nBaud = ParseDigits(fields[0]);
    // Zero is refused too. An empty baud part lands here with an empty strPart, which
    // DescribeSettingsFault words as missing.
    if (!nBaud || *nBaud < 1)
        return Refuse(fault, ESettingsFault::Baud, fields[0]);
    settings.nBaud = *nBaud;
    const auto parity = ParseParity(fields[1]);
    if (!parity)
        return Refuse(fault, ESettingsFault::Parity, fields[1]);
    settings.parity = *parity;
    const auto nDataBits = ParseDigits(fields[2]);
    if (!nDataBits || *nDataBits < 5 || *nDataBits > 8)
        return Refuse(fault, ESettingsFault::DataBits, fields[2]);
    settings.nDataBits = *nDataBits;
    const auto stopBits = ParseStopBits(fields[3]);
    if (!stopBits)
        return Refuse(fault, ESettingsFault::StopBits, fields[3]);
    settings.stopBits = *stopBits;
    return settings;
}

unsigned int LineTimeMs(const LineSettings& settings, long long nBytes)
{
    // In half bits, so that 1.5 stop bits stay whole.
    const long long nStopHalfBits = settings.stopBits == EStopBits::One ? 2 : settings.stopBits == EStopBits::OneAndHalf ? 3 : 4;
    // Example: 9600,n,8,1 gives 2*(1+8+0)+2 = 20 half bits, which is 10 bits per byte; with even
    // parity and 2 stop bits it gives 2*(1+8+1)+4 = 24.
    const long long nHalfBits = 2 * (1 + settings.nDataBits + (settings.parity == EParity::None ? 0 : 1)) + nStopHalfBits;
    // A baud below 1 cannot come from ParseLineSettings. It is treated as 1 here so the divisor is
    // never zero.
    const long long nBaud = settings.nBaud > 0 ? settings.nBaud : 1;
    const long long nDivisor = 2 * nBaud;
    // Rounds up and counts a negative byte count as 0. For example, 10 bytes at 9600,n,8,1 give
    // (10*20*1000 + 19199) / 19200 = 11 ms, where the exact figure is about 10.4 ms.
    const long long nMs = (std::max(0LL, nBytes) * nHalfBits * 1000 + nDivisor - 1) / nDivisor;
    // Zero bytes still give 1 ms, and a result beyond the unsigned range is capped at UINT_MAX.
    return static_cast<unsigned int>(std::clamp(nMs, 1LL, static_cast<long long>(UINT_MAX)));
}

msg::Message DescribeSettingsFault(const SettingsFault& fault)
{
    struct PartTexts {
        const char* pszMissing;
        const char* pszBad;
    };
    // Indexed by the numeric value of ESettingsFault, so the rows must follow the enum order. The
    // empty first row stands for PartCount, which is answered before the lookup.
    static const PartTexts kParts[] = {
        {"", ""},
        {msg::kBaudMissing, msg::kBaudBad},
        {msg::kParityMissing, msg::kParityBad},
        {msg::kDataBitsMissing, msg::kDataBitsBad},
        {msg::kStopBitsMissing, msg::kStopBitsBad},
    };
    if (fault.eFault == ESettingsFault::PartCount)
        return {msg::kSettingsPartCount, {std::to_string(fault.nParts)}};
    const PartTexts& part = kParts[static_cast<int>(fault.eFault)];
    // An empty part means it was left out, as in "9600,,8,1", so the message quotes no value.
    if (fault.strPart.empty())
        return part.pszMissing;
    return {part.pszBad, {QuoteForMessage(fault.strPart)}};
}

std::string QuoteForMessage(const std::string& strText)
{
    static const char szHex[] = "0123456789ABCDEF";
    std::string strOut = "\"";
    for (const char ch : strText) {
        const auto by = static_cast<unsigned char>(ch);
        // Backslash and double quote are escaped as well, so the quoted text stays unambiguous:
        // a"b becomes "a\x22b".
        if (by >= 0x20 && by < 0x7F && ch != '\\' && ch != '"') {
            strOut += ch;
        } else {
            strOut += "\\x";
            // The high nibble is written first, then the low one, so the byte 0xE3 becomes \xE3.
            strOut += szHex[by >> 4];
            strOut += szHex[by & 0x0F];
        }
    }
    return strOut + "\"";
}

} // namespace pakrun
