/*
 * Implements an RFC 2217 client over CNetworkPort. Negotiate agrees on binary transfer,
 * suppress-go-ahead and the COM-PORT option, then sends the four line settings, checks each server
 * answer against the value sent, and finally sets flow control and the modem lines. Received bytes
 * pass through OnReceived, where the Telnet decoder puts data into Input() and hands commands to
 * OnCommand. OnCommand answers option negotiation through m_options and files COM-PORT answers in
 * m_answers, keyed by the client's command. OnConnecting resets the decoder, the options and the
 * answers, and Negotiate's retry calls it before each reconnect.
 */
#include "serial/Rfc2217Port.h"

#include "serial/CommText.h"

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
// A server answer to SET-BAUDRATE (1) arrives as code 101, and OnCommand subtracts this offset to
// file the answer under 1.
constexpr unsigned char kServerOffset = 100;

// Values of SET-CONTROL and PURGE-DATA.
constexpr unsigned char kNoFlowControl = 1;
constexpr unsigned char kBreakOn = 5;
constexpr unsigned char kBreakOff = 6;
constexpr unsigned char kDtrOn = 8;
constexpr unsigned char kDtrOff = 9;
constexpr unsigned char kRtsOn = 11;
constexpr unsigned char kRtsOff = 12;
constexpr unsigned char kPurgeReceived = 1;

std::string Byte(unsigned char by)
{
    return std::string(1, static_cast<char>(by));
}

// Most significant byte first, as RFC 2217 sends the baud rate: 9600 (0x2580) becomes 00 00 25 80.
std::string BigEndian32(unsigned int n)
{
    return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
            static_cast<char>(n)};
}

// RFC 2217 SET-PARITY values; None gives 1.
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

// RFC 2217 SET-STOPSIZE values: One gives 1, Two gives 2, OneAndHalf gives 3.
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
    // Four bytes are read back big-endian, like a baud answer, so 00 00 25 80 shows as 9600; a
    // single byte shows its value, and any other length shows only the count.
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

/// The options a new connection may agree to: on our side, and on the server's.
CTelnetOptions FreshOptions()
{
    // The first list is what we agree to do, the second what we let the server do; the server is
    // not allowed to take COM-PORT for itself.
    return CTelnetOptions({static_cast<char>(kOptBinary), static_cast<char>(kOptSuppressGoAhead),
                           static_cast<char>(kOptComPort)},
                          {static_cast<char>(kOptBinary), static_cast<char>(kOptSuppressGoAhead)});
}

} // namespace

CRfc2217Port::CRfc2217Port(std::string strDevice, const DeviceUrl& url, ModemLines lines)
    : CNetworkPort(std::move(strDevice), url), m_lines(lines), m_options(FreshOptions())
{
}

void CRfc2217Port::OnConnecting()
{
    // All three are reset, so bytes or answers from a dropped connection cannot satisfy the next
    // negotiation.
    m_decoder = CTelnetDecoder();
    m_options = FreshOptions();
    m_answers.clear();
}

void CRfc2217Port::Negotiate(const LineSettings& settings)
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
            // Only a close by the server before the deadline is retried; any other failure, or a
            // close after the deadline, fails with the server's last words appended.
            if (!Link().IsClosedByPeer() || deadline.hasExpired())
                Link().Fail(e.Cause() + TextReceived());
        }
        Link().Pause(std::chrono::milliseconds(100));
        // State is reset and held input dropped before Reconnect, so nothing from the closed
        // connection is decoded together with the new one.
        OnConnecting();
        Input().Clear();
        Link().Reconnect();
    }
    // The modem lines are set only once the line setup has been fully accepted, and their answers
    // are not awaited.
    SetModemLines();
}

void CRfc2217Port::NegotiateOptions()
{
    if (!AskForOptions())
        Link().Fail(Utf8(CCommText::tr("%1 から 5 秒以内に Telnet の応答がありません。RFC 2217 に対応していません"
                                       "（生の TCP ポートには socket:// を使って下さい）")
                             .arg(FromUtf8(Link().HostPort()))));
    // COM-PORT commands can be sent only with the option on our side, and binary must hold in both
    // directions so that every byte passes.
    if (!m_options.IsOn(ESide::Us, kOptComPort))
        Link().Fail(Utf8(CCommText::tr("%1 が COM-PORT-OPTION を拒否しました。RFC 2217 に対応していません"
                                       "（生の TCP ポートには socket:// を使って下さい）")
                             .arg(FromUtf8(Link().HostPort()))));
    if (!m_options.IsOn(ESide::Us, kOptBinary) || !m_options.IsOn(ESide::Them, kOptBinary))
        Link().Fail(Utf8(CCommText::tr("%1 がバイナリ転送を拒否しました。すべてのバイトを通すことができません")
                             .arg(FromUtf8(Link().HostPort()))));
}

bool CRfc2217Port::AskForOptions()
{
    Ask(ESide::Us, kOptBinary);
    Ask(ESide::Them, kOptBinary);
    Ask(ESide::Us, kOptSuppressGoAhead);
    Ask(ESide::Them, kOptSuppressGoAhead);
    // The server's side of COM-PORT is never asked for.
    Ask(ESide::Us, kOptComPort);
    // Waits until no option is still being asked on either side, meaning the server has answered
    // every request; false means the wait ran out.
    return Link().WaitFor([this] {
        for (const unsigned char byOption : {kOptBinary, kOptSuppressGoAhead, kOptComPort})
            if (m_options.IsAsked(ESide::Us, byOption) || m_options.IsAsked(ESide::Them, byOption))
                return false;
        return true;
    });
}

std::string CRfc2217Port::TextReceived()
{
    // What the server said before it closed, as text, for the message.
    std::string strText(Input().Size(), '\0');
    // All held input is taken, so the queue is left empty after the message text is built.
    Input().Take(reinterpret_cast<unsigned char*>(strText.data()), strText.size());
    // Trailing CR and LF are cut, so a reply ending in CR LF shows without them.
    while (!strText.empty() && (strText.back() == '\n' || strText.back() == '\r'))
        strText.pop_back();
    return strText.empty() ? std::string()
                           : Utf8(CCommText::tr("（サーバの応答: %1）").arg(FromUtf8(QuoteForMessage(strText))));
}

void CRfc2217Port::SetLine(const LineSettings& settings)
{
    const struct {
        unsigned char byCommand;
        std::string strValue;
        QString strShown;  ///< the setting in words, for messages
    } requests[] = {
        {kSetBaudRate, BigEndian32(static_cast<unsigned int>(settings.nBaud)),
         CCommText::tr("ボーレート %1").arg(settings.nBaud)},
        {kSetDataSize, Byte(static_cast<unsigned char>(settings.nDataBits)),
         CCommText::tr("データビット %1").arg(settings.nDataBits)},
        {kSetParity, Byte(ParityCode(settings.parity)), ParityName(settings.parity)},
        {kSetStopSize, Byte(StopSizeCode(settings.stopBits)),
         CCommText::tr("ストップビット %1").arg(QLatin1String(StopBitsName(settings.stopBits)))},
    };
    // All four requests go out before any answer is awaited, so a single wait covers them.
    for (const auto& request : requests)
        SendComPort(request.byCommand, request.strValue);
    const auto bAnswered = [&] {
        for (const auto& request : requests)
            if (!Answer(request.byCommand))
                return false;
        return true;
    };
    // WaitFor re-evaluates bAnswered as input arrives; false means at least one setting was still
    // unanswered when the bound passed.
    if (!Link().WaitFor(bAnswered)) {
        // A server keeps silent about a setting it cannot make.
        QStringList unanswered;
        for (const auto& request : requests)
            if (!Answer(request.byCommand))
                unanswered.append(request.strShown);
        Link().Fail(Utf8(CCommText::tr("%1 が %2 を設定しませんでした（5 秒以内に応答がありません）")
                             .arg(FromUtf8(Link().HostPort()), unanswered.join(CCommText::tr("、")))));
    }
    // Every answer exists here because the wait succeeded; an answer that differs from the value
    // sent, such as 4800 back for 9600, counts as a refusal.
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

void CRfc2217Port::SetModemLine(EModemLine eLine, bool bOn)
{
    // Each control change checks the link first and then sends without waiting for an answer.
    Link().CheckUsable();
    if (eLine == EModemLine::Dtr)
        SendComPort(kSetControl, Byte(bOn ? kDtrOn : kDtrOff));
    else
        SendComPort(kSetControl, Byte(bOn ? kRtsOn : kRtsOff));
}

void CRfc2217Port::SetBreak(bool bOn)
{
    Link().CheckUsable();
    SendComPort(kSetControl, Byte(bOn ? kBreakOn : kBreakOff));
}

std::string CRfc2217Port::EncodeData(const unsigned char* pData, int nLength)
{
    // The bytes on the wire can outnumber nLength once escaped; DataBytesIn counts back from the
    // escaped form to data bytes.
    return EscapeData(pData, static_cast<std::size_t>(nLength));
}

void CRfc2217Port::PurgeServerInput()
{
    // Asks the server to drop what it has received from the device; no answer is awaited.
    SendComPort(kPurgeData, Byte(kPurgeReceived));
}

std::size_t CRfc2217Port::DataBytesIn(const std::string& strSent, std::size_t nSent) const
{
    return EscapedDataLength(strSent, nSent);
}

void CRfc2217Port::OnReceived(const char* pData, std::size_t nLength)
{
    // m_strData is reused across calls and cleared first, so only this chunk's data is appended.
    m_strData.clear();
    const bool bTaken = m_decoder.Feed(pData, nLength, m_strData,
                                       [this](const TelnetCommand& command) { return OnCommand(command); });
    if (!m_strData.empty())
        Input().Append(m_strData.data(), m_strData.size());
    // Data decoded before a fault is still appended to Input() before the server is refused.
    if (m_decoder.IsOverlong())
        Link().Refuse(Utf8(CCommText::tr("%1 が %2 バイトを超える Telnet のサブネゴシエーションを送りました。"
                                         "RFC 2217 のサーバとして扱えません")
                               .arg(FromUtf8(Link().HostPort()))
                               .arg(CTelnetDecoder::kMaxSubnegotiation)));
    else if (!bTaken)
        Link().Refuse(Utf8(CCommText::tr("%1 が Telnet のオプションのネゴシエーションを %2 回を超えて続けました。"
                                         "RFC 2217 のサーバとして扱えません")
                               .arg(FromUtf8(Link().HostPort()))
                               .arg(CTelnetOptions::kMaxNegotiations)));
}

bool CRfc2217Port::OnCommand(const TelnetCommand& command)
{
    // A command other than a subnegotiation goes to m_options as negotiation; a false return makes
    // OnReceived refuse the server for negotiating too long.
    if (command.byVerb != SB) {
        if (!m_options.OnNegotiation(command.byVerb, command.byOption, m_strAnswer))
            return false;
        if (!m_strAnswer.empty())
            Link().Reply(m_strAnswer);
        return true;
    }
    if (command.byOption == kOptComPort && !command.strPayload.empty()) {
        const auto byCode = static_cast<unsigned char>(command.strPayload[0]);
        // Only codes above 100 are server answers, and a repeated answer replaces the earlier one;
        // other codes and other options' subnegotiations are ignored.
        if (byCode > kServerOffset)
            m_answers[static_cast<unsigned char>(byCode - kServerOffset)] = command.strPayload.substr(1);
    }
    return true;
}

void CRfc2217Port::Ask(ESide side, unsigned char byOption)
{
    const std::string strRequest = m_options.Ask(side, byOption);
    if (!strRequest.empty())
        Link().Send(strRequest);
}

void CRfc2217Port::SendComPort(unsigned char byCommand, const std::string& strValue)
{
    // The command byte comes first, then its value, inside one COM-PORT subnegotiation.
    Link().Send(Subnegotiation(kOptComPort, Byte(byCommand) + strValue));
}

const std::string* CRfc2217Port::Answer(unsigned char byCommand) const
{
    const auto it = m_answers.find(byCommand);
    // A null pointer means that command has no answer yet.
    return it != m_answers.end() ? &it->second : nullptr;
}

} // namespace pakrun
