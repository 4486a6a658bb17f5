#pragma once
// "rfc2217://HOST:PORT": a serial line behind a Telnet COM-PORT-OPTION server such as
// ser2net. The open negotiates binary transmission and suppressed go-ahead both ways and
// the com port option, sets baud, data bits, parity and stop bits and checks the server's
// answers, then sets the modem lines without waiting for an answer (a server in front of a
// device without modem lines gives none). Data passes with IAC doubled both ways.

#include "serial/ModemLines.h"
#include "serial/NetworkPort.h"
#include "serial/TelnetCodec.h"
#include "serial/TelnetOptions.h"

#include <map>

namespace pakrun {

class CRfc2217Port : public CNetworkPort {
public:
    CRfc2217Port(std::string strDevice, const DeviceUrl& url, ModemLines lines = {});

    /// SET-CONTROL to the server, without waiting for an answer (see SetModemLines).
    void SetModemLine(EModemLine eLine, bool bOn) override;
    void SetBreak(bool bOn) override;

protected:
    void OnReceived(const char* pData, std::size_t nLength) override;
    void OnConnecting() override;
    void Negotiate(const LineSettings& settings) override;
    std::string EncodeData(const unsigned char* pData, int nLength) override;
    void PurgeServerInput() override;
    std::size_t DataBytesIn(const std::string& strSent, std::size_t nSent) const override;

private:
    void NegotiateOptions();
    /// Asks for the options and waits for the answers; false when none came in time.
    bool AskForOptions();
    /// ": the server said "..."" with the data bytes received, or "" when there are none.
    std::string TextReceived();
    void SetLine(const LineSettings& settings);
    void SetModemLines();
    /// A command of the server; false refuses the server (its cause told to the link).
    bool OnCommand(const telnet::TelnetCommand& command);
    void Ask(telnet::ESide side, unsigned char byOption);
    void SendComPort(unsigned char byCommand, const std::string& strValue);
    /// The server's answer to a com port command, or nothing before it came.
    const std::string* Answer(unsigned char byCommand) const;

    ModemLines m_lines;
    telnet::CTelnetDecoder m_decoder;
    telnet::CTelnetOptions m_options;
    std::map<unsigned char, std::string> m_answers;  ///< by the command answered
    std::string m_strData;                           ///< decoded data of one piece
    std::string m_strAnswer;                         ///< to a negotiation of the server
};

} // namespace pakrun
