/*
 * Turns a settings string into the line settings a port opens with, using the script's shared
 * parser. A refusal becomes a translated message, which Parse returns and ParseForOpen throws as
 * CCommError for the device.
 */
#include "serial/SerialSettings.h"

#include "lang/Translation.h"
#include "run/CommPort.h"
#include "serial/CommText.h"

namespace pakrun {

namespace {

/// The settings and what is wrong with them, in the words of the $Setting check.
QString DescribeFault(const SettingsFault& fault, const std::string& strText)
{
    // Quotes the text as given, followed by the parser's fault in the program's language.
    return CCommText::tr("設定 %1 は使えません。%2")
        .arg(FromUtf8(QuoteForMessage(strText)), TranslateMessage(DescribeSettingsFault(fault)));
}

} // namespace

std::optional<CSerialSettings> CSerialSettings::Parse(const std::string& strText, std::string& strError)
{
    SettingsFault fault;
    const std::optional<LineSettings> parsed = ParseLineSettings(strText, fault);
    if (!parsed) {
        strError = Utf8(DescribeFault(fault, strText));
        return std::nullopt;
    }
    // All four parsed fields replace the defaults.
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
