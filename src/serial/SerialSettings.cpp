#include "serial/SerialSettings.h"

#include <climits>
#include <vector>

namespace pakrun {

namespace {

std::string Trim(const std::string& str)
{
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
    if (str == "1")
        return EStopBits::One;
    if (str == "1.5")
        return EStopBits::OneAndHalf;
    if (str == "2")
        return EStopBits::Two;
    return std::nullopt;
}

std::string DescribeBadPart(const char* pszPart, const std::string& strValue,
                            const std::string& strText, const char* pszExpected)
{
    const std::string strWhat = strValue.empty()
        ? std::string("missing ") + pszPart
        : std::string("bad ") + pszPart + " " + QuoteForMessage(strValue);
    return strWhat + " in settings " + QuoteForMessage(strText) + ": expected " + pszExpected;
}

} // namespace

std::string QuoteForMessage(const std::string& strText)
{
    static const char szHex[] = "0123456789ABCDEF";
    std::string strOut = "\"";
    for (const char ch : strText) {
        const auto by = static_cast<unsigned char>(ch);
        if (by >= 0x20 && by < 0x7F && ch != '\\' && ch != '"') {
            strOut += ch;
        } else {
            strOut += "\\x";
            strOut += szHex[by >> 4];
            strOut += szHex[by & 0x0F];
        }
    }
    return strOut + "\"";
}

std::optional<CSerialSettings> CSerialSettings::Parse(const std::string& strText,
                                                      std::string& strError)
{
    const std::vector<std::string> fields = SplitFields(strText);
    if (fields.size() != 4) {
        strError = "settings " + QuoteForMessage(strText) + " have " +
                   std::to_string(fields.size()) + (fields.size() == 1 ? " part" : " parts") +
                   ": expected 4, baud,parity,data,stop (for example 9600,n,8,1)";
        return std::nullopt;
    }
    CSerialSettings settings;
    const auto nBaud = ParseDigits(fields[0]);
    if (!nBaud || *nBaud < 1) {
        strError = DescribeBadPart("baud rate", fields[0], strText,
                                   "a whole number from 1 to 2147483647");
        return std::nullopt;
    }
    settings.m_nBaud = *nBaud;
    const auto parity = ParseParity(fields[1]);
    if (!parity) {
        strError = DescribeBadPart("parity", fields[1], strText, "n, e, o, m or s");
        return std::nullopt;
    }
    settings.m_parity = *parity;
    const auto nDataBits = ParseDigits(fields[2]);
    if (!nDataBits || *nDataBits < 5 || *nDataBits > 8) {
        strError = DescribeBadPart("data bits", fields[2], strText, "5, 6, 7 or 8");
        return std::nullopt;
    }
    settings.m_nDataBits = *nDataBits;
    const auto stopBits = ParseStopBits(fields[3]);
    if (!stopBits) {
        strError = DescribeBadPart("stop bits", fields[3], strText, "1, 1.5 or 2");
        return std::nullopt;
    }
    settings.m_stopBits = *stopBits;
    return settings;
}

} // namespace pakrun
