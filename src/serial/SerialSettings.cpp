#include "serial/SerialSettings.h"

#include "run/CommPort.h"

namespace pakrun {

namespace {

std::string DescribeBadPart(const char* pszPart, const std::string& strValue,
                            const std::string& strText, const char* pszExpected)
{
    const std::string strWhat = strValue.empty()
        ? std::string("missing ") + pszPart
        : std::string("bad ") + pszPart + " " + QuoteForMessage(strValue);
    return strWhat + " in settings " + QuoteForMessage(strText) + ": expected " + pszExpected;
}

std::string DescribeFault(const SettingsFault& fault, const std::string& strText)
{
    switch (fault.eFault) {
    case ESettingsFault::PartCount:
        return "settings " + QuoteForMessage(strText) + " have " + std::to_string(fault.nParts) +
               (fault.nParts == 1 ? " part" : " parts") +
               ": expected 4, baud,parity,data,stop (for example 9600,n,8,1)";
    case ESettingsFault::Baud:
        return DescribeBadPart("baud rate", fault.strPart, strText, "a whole number from 1 to 2147483647");
    case ESettingsFault::Parity:
        return DescribeBadPart("parity", fault.strPart, strText, "n, e, o, m or s");
    case ESettingsFault::DataBits:
        return DescribeBadPart("data bits", fault.strPart, strText, "5, 6, 7 or 8");
    case ESettingsFault::StopBits:
        return DescribeBadPart("stop bits", fault.strPart, strText, "1, 1.5 or 2");
    }
    return "bad settings " + QuoteForMessage(strText);
}

} // namespace

std::optional<CSerialSettings> CSerialSettings::Parse(const std::string& strText, std::string& strError)
{
    SettingsFault fault;
    const std::optional<LineSettings> parsed = ParseLineSettings(strText, fault);
    if (!parsed) {
        strError = DescribeFault(fault, strText);
        return std::nullopt;
    }
    CSerialSettings settings;
    settings.m_nBaud = parsed->nBaud;
    settings.m_parity = parsed->parity;
    settings.m_nDataBits = parsed->nDataBits;
    settings.m_stopBits = parsed->stopBits;
    return settings;
}

CSerialSettings CSerialSettings::ParseForOpen(const std::string& strDevice, const std::string& strText)
{
    std::string strError;
    std::optional<CSerialSettings> settings = Parse(strText, strError);
    if (!settings)
        throw CCommError(strDevice, strError);
    return *settings;
}

} // namespace pakrun
