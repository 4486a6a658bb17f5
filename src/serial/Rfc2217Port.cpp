#include "serial/Rfc2217Port.h"

#include "serial/CommText.h"
#include "serial/SerialSettings.h"

#include <QDeadlineTimer>

namespace pakrun {

using namespace telnet;

namespace {

// Com port commands from the client; the server answers with the command plus 100.
constexpr unsigned char kSetBaudRate = 1;
constexpr unsigned char kSetDataSize = 2;
constexpr unsigned char kSetParity = 3;
constexpr unsigned char kSetStopSize = 4;
constexpr unsigned char kSetControl = 5;
constexpr unsigned char kPurgeData = 12;
constexpr unsigned char kServerOffset = 100;

// Values of SET-CONTROL and PURGE-DATA.
constexpr unsigned char kNoFlowControl = 1;
constexpr unsigned char kDtrOn = 8;
constexpr unsigned char kDtrOff = 9;
constexpr unsigned char kRtsOn = 11;
constexpr unsigned char kRtsOff = 12;
constexpr unsigned char kPurgeReceived = 1;

std::string Byte(unsigned char by)
{
    return std::string(1, static_cast<char>(by));
}

std::string BigEndian32(unsigned int n)
{
    return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
            static_cast<char>(n)};
}

unsigned char ParityCode(EParity parity)
{
    switch (parity) {
    case EParity::Odd: return 2;
    case EParity::Even: return 3;
    case EParity::Mark: return 4;
    case EParity::Space: return 5;
    case EParity::None: break;
    }
    return 1;
}

QString ParityName(EParity parity)
{
    switch (parity) {
    case EParity::Odd: return CCommText::tr("奇数パリティ");
    case EParity::Even: return CCommText::tr("偶数パリティ");
    case EParity::Mark: return CCommText::tr("マークパリティ");
    case EParity::Space: return CCommText::tr("スペースパリティ");
    case EParity::None: break;
    }
    return CCommText::tr("パリティなし");
}

unsigned char StopSizeCode(EStopBits stopBits)
{
    switch (stopBits) {
    case EStopBits::Two: return 2;
    case EStopBits::OneAndHalf: return 3;
    case EStopBits::One: break;
    }
    return 1;
}

/// The answer's value for messages: a number, or how many bytes it has.
QString ShowValue(const std::string& strValue)
{
    if (strValue.size() == 4) {
        unsigned int n = 0;
        for (const char ch : strValue)
            n = (n << 8) | static_cast<unsigned char>(ch);
        return QString::number(n);
    }
    if (strValue.size() == 1)
        return QString::number(static_cast<unsigned char>(strValue[0]));
    return strValue.empty() ? CCommText::tr("値なし") : CCommText::tr("%1 バイト").arg(strValue.size());
}

bool IsOurOption(unsigned char byOption)
{
    return byOption == kOptBinary || byOption == kOptSuppressGoAhead || byOption == kOptComPort;
}

bool IsTheirOption(unsigned char byOption)
{
    return byOption == kOptBinary || byOption == kOptSuppressGoAhead;
}

} // namespace

CRfc2217Port::CRfc2217Port(std::string strDevice, const DeviceUrl& url, ModemLines lines)
    : CNetworkPort(std::move(strDevice), url), m_lines(lines)
{
}

void CRfc2217Port::OnConnecting()
{
    m_decoder = CTelnetDecoder();
    m_us = OptionSide();
    m_them = OptionSide();
    m_answers.clear();
}

void CRfc2217Port::Negotiate(const CSerialSettings& settings)
{
    // ser2net takes a connection and closes it again while the device is still held for the
    // connection before (for a moment after that one closed): ask again within the bound.
    const QDeadlineTimer deadline(CTcpLink::kAnswerBound);
    for (;;) {
        try {
            NegotiateOptions();
            SetLine(settings);
            break;
        } catch (const CCommError& e) {
            if (!Link().IsLost() || deadline.hasExpired())
                Link().Fail(e.Cause() + TextReceived());
        }
        CTcpLink::Pause(std::chrono::milliseconds(100));
        OnConnecting();
        Input().Clear();
        Link().Connect();
    }
    SetModemLines();
}

void CRfc2217Port::NegotiateOptions()
{
    if (!AskForOptions())
        Link().Fail(Utf8(CCommText::tr("%1 から 5 秒以内に Telnet の応答がありません。RFC 2217 に対応していません"
                                       "（生の TCP ポートには socket:// を使って下さい）")
                             .arg(FromUtf8(Link().HostPort()))));
    if (!m_us.bEnabled[kOptComPort])
        Link().Fail(Utf8(CCommText::tr("%1 が COM-PORT-OPTION を拒否しました。RFC 2217 に対応していません"
                                       "（生の TCP ポートには socket:// を使って下さい）")
                             .arg(FromUtf8(Link().HostPort()))));
    if (!m_us.bEnabled[kOptBinary] || !m_them.bEnabled[kOptBinary])
        Link().Fail(Utf8(CCommText::tr("%1 がバイナリ転送を拒否しました。すべてのバイトを通すことができません")
                             .arg(FromUtf8(Link().HostPort()))));
}

bool CRfc2217Port::AskForOptions()
{
    Ask(m_us, WILL, kOptBinary);
    Ask(m_them, DO, kOptBinary);
    Ask(m_us, WILL, kOptSuppressGoAhead);
    Ask(m_them, DO, kOptSuppressGoAhead);
    Ask(m_us, WILL, kOptComPort);
    return Link().WaitFor([this] {
        for (const unsigned char byOption : {kOptBinary, kOptSuppressGoAhead, kOptComPort})
            if (m_us.bAsked[byOption] || m_them.bAsked[byOption])
                return false;
        return true;
    });
}

std::string CRfc2217Port::TextReceived()
{
    // What the server said before it closed, as text, for the message.
    std::string strText(Input().Size(), '\0');
    Input().Take(reinterpret_cast<unsigned char*>(strText.data()), strText.size());
    while (!strText.empty() && (strText.back() == '\n' || strText.back() == '\r'))
        strText.pop_back();
    return strText.empty() ? std::string()
                           : Utf8(CCommText::tr("（サーバの応答: %1）").arg(FromUtf8(QuoteForMessage(strText))));
}

void CRfc2217Port::SetLine(const CSerialSettings& settings)
{
    const struct {
        unsigned char byCommand;
        std::string strValue;
        QString strShown;  ///< the setting in words, for messages
    } requests[] = {
        {kSetBaudRate, BigEndian32(static_cast<unsigned int>(settings.m_nBaud)),
         CCommText::tr("ボーレート %1").arg(settings.m_nBaud)},
        {kSetDataSize, Byte(static_cast<unsigned char>(settings.m_nDataBits)),
         CCommText::tr("データビット %1").arg(settings.m_nDataBits)},
        {kSetParity, Byte(ParityCode(settings.m_parity)), ParityName(settings.m_parity)},
        {kSetStopSize, Byte(StopSizeCode(settings.m_stopBits)),
         CCommText::tr("ストップビット %1").arg(QLatin1String(StopBitsName(settings.m_stopBits)))},
    };
    for (const auto& request : requests)
        SendComPort(request.byCommand, request.strValue);
    const auto bAnswered = [&] {
        for (const auto& request : requests)
            if (!Answer(request.byCommand))
                return false;
        return true;
    };
    if (!Link().WaitFor(bAnswered)) {
        // A server keeps silent about a setting it cannot make.
        QStringList unanswered;
        for (const auto& request : requests)
            if (!Answer(request.byCommand))
                unanswered.append(request.strShown);
        Link().Fail(Utf8(CCommText::tr("%1 が %2 を設定しませんでした（5 秒以内に応答がありません）")
                             .arg(FromUtf8(Link().HostPort()), unanswered.join(CCommText::tr("、")))));
    }
    for (const auto& request : requests) {
        const std::string& strAnswer = *Answer(request.byCommand);
        if (strAnswer != request.strValue)
            Link().Fail(Utf8(CCommText::tr("%1 が %2 を拒否しました（応答は %3）")
                                 .arg(FromUtf8(Link().HostPort()), request.strShown, ShowValue(strAnswer))));
    }
}

void CRfc2217Port::SetModemLines()
{
    // As on a local port: no flow control, and the modem lines as asked. A device without
    // modem lines makes the server keep silent about them, which is no failure.
    SendComPort(kSetControl, Byte(kNoFlowControl));
    SendComPort(kSetControl, Byte(m_lines.bRaiseDtr ? kDtrOn : kDtrOff));
    SendComPort(kSetControl, Byte(m_lines.bRaiseRts ? kRtsOn : kRtsOff));
}

std::string CRfc2217Port::EncodeData(const unsigned char* pData, int nLength)
{
    return EscapeData(pData, static_cast<std::size_t>(nLength));
}

void CRfc2217Port::PurgeServerInput()
{
    SendComPort(kPurgeData, Byte(kPurgeReceived));
}

void CRfc2217Port::OnReceived(const char* pData, std::size_t nLength)
{
    m_strData.clear();
    m_commands.clear();
    m_decoder.Feed(pData, nLength, m_strData, m_commands);
    if (!m_strData.empty())
        Input().Append(m_strData.data(), m_strData.size());
    for (const TelnetCommand& command : m_commands)
        OnCommand(command);
}

void CRfc2217Port::OnCommand(const TelnetCommand& command)
{
    const unsigned char byOption = command.byOption;
    switch (command.byVerb) {
    case WILL: OnOffer(m_them, byOption, true, IsTheirOption(byOption), DO, DONT); break;
    case WONT: OnOffer(m_them, byOption, false, IsTheirOption(byOption), DO, DONT); break;
    case DO: OnOffer(m_us, byOption, true, IsOurOption(byOption), WILL, WONT); break;
    case DONT: OnOffer(m_us, byOption, false, IsOurOption(byOption), WILL, WONT); break;
    case SB:
        if (byOption == kOptComPort && !command.strPayload.empty()) {
            const auto byCode = static_cast<unsigned char>(command.strPayload[0]);
            if (byCode > kServerOffset)
                m_answers[static_cast<unsigned char>(byCode - kServerOffset)] = command.strPayload.substr(1);
        }
        break;
    default: break;
    }
}

void CRfc2217Port::OnOffer(OptionSide& side, unsigned char byOption, bool bOn, bool bSupported,
                           unsigned char byYes, unsigned char byNo)
{
    // An answer to our own request is not answered again; a change the server starts is
    // agreed to (or refused) once, and a repeat of the state in force is ignored, so no
    // negotiation loops.
    const bool bWasAsked = side.bAsked[byOption];
    side.bAsked[byOption] = false;
    const bool bEnable = bOn && bSupported;
    if (bWasAsked) {
        side.bEnabled[byOption] = bEnable;
        return;
    }
    if (bOn && !bSupported) {
        if (!side.bEnabled[byOption])
            Link().Reply(Negotiation(byNo, byOption));
        return;
    }
    if (side.bEnabled[byOption] == bEnable)
        return;
    side.bEnabled[byOption] = bEnable;
    Link().Reply(Negotiation(bEnable ? byYes : byNo, byOption));
}

void CRfc2217Port::Ask(OptionSide& side, unsigned char byVerb, unsigned char byOption)
{
    // The server may have offered it already, before our request.
    if (side.bEnabled[byOption])
        return;
    side.bAsked[byOption] = true;
    Link().Send(Negotiation(byVerb, byOption));
}

void CRfc2217Port::SendComPort(unsigned char byCommand, const std::string& strValue)
{
    Link().Send(Subnegotiation(kOptComPort, Byte(byCommand) + strValue));
}

const std::string* CRfc2217Port::Answer(unsigned char byCommand) const
{
    const auto it = m_answers.find(byCommand);
    return it != m_answers.end() ? &it->second : nullptr;
}

} // namespace pakrun
