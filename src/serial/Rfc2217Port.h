#pragma once
// "rfc2217://HOST:PORT": a serial line behind a Telnet COM-PORT-OPTION server such as
// ser2net. The open negotiates binary transmission and suppressed go-ahead both ways and
// the com port option, sets baud, data bits, parity and stop bits and checks the server's
// answers, then sets the modem lines without waiting for an answer (a server in front of a
// device without modem lines gives none). Data passes with IAC doubled both ways.

#include "serial/ModemLines.h"
#include "serial/NetworkPort.h"
#include "serial/TelnetCodec.h"

#include <array>
#include <map>

namespace pakrun {

class CRfc2217Port : public CNetworkPort {
public:
    CRfc2217Port(std::string strDevice, const DeviceUrl& url, ModemLines lines = {});

protected:
    void OnReceived(const char* pData, std::size_t nLength) override;
    void OnConnecting() override;
    void Negotiate(const CSerialSettings& settings) override;
    std::string EncodeData(const unsigned char* pData, int nLength) override;
    void PurgeServerInput() override;

private:
    /// Option states of one side of the connection, by option number.
    struct OptionSide {
        std::array<bool, 256> bEnabled{};
        std::array<bool, 256> bAsked{};  ///< asked for and not yet answered
    };

    void NegotiateOptions();
    /// Asks for the options and waits for the answers; false when none came in time.
    bool AskForOptions();
    /// ": the server said "..."" with the data bytes received, or "" when there are none.
    std::string TextReceived();
    void SetLine(const CSerialSettings& settings);
    void SetModemLines();
    void OnCommand(const telnet::TelnetCommand& command);
    /// WILL/WONT from the server about its side, DO/DONT about ours.
    void OnOffer(OptionSide& side, unsigned char byOption, bool bOn, bool bSupported,
                 unsigned char byYes, unsigned char byNo);
    void Ask(OptionSide& side, unsigned char byVerb, unsigned char byOption);
    void SendComPort(unsigned char byCommand, const std::string& strValue);
    /// The server's answer to a com port command, or nothing before it came.
    const std::string* Answer(unsigned char byCommand) const;

    ModemLines m_lines;
    telnet::CTelnetDecoder m_decoder;
    OptionSide m_us;    ///< our side: DO and DONT from the server
    OptionSide m_them;  ///< the server's side: WILL and WONT from it
    std::map<unsigned char, std::string> m_answers;  ///< by the command answered
    std::string m_strData;                           ///< decoded data of one piece
    std::vector<telnet::TelnetCommand> m_commands;   ///< decoded commands of one piece
};

} // namespace pakrun
