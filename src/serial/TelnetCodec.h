#pragma once
// The Telnet layer of an RFC 2217 connection: data bytes with IAC (0xFF) doubled, option
// negotiation (WILL, WONT, DO, DONT) and subnegotiations (IAC SB ... IAC SE).

#include <string>
#include <vector>

namespace pakrun::telnet {

inline constexpr unsigned char IAC = 255;
inline constexpr unsigned char DONT = 254;
inline constexpr unsigned char DO = 253;
inline constexpr unsigned char WONT = 252;
inline constexpr unsigned char WILL = 251;
inline constexpr unsigned char SB = 250;
inline constexpr unsigned char SE = 240;

inline constexpr unsigned char kOptBinary = 0;
inline constexpr unsigned char kOptSuppressGoAhead = 3;
inline constexpr unsigned char kOptComPort = 44;

/// A negotiation or a subnegotiation that arrived between the data bytes.
struct TelnetCommand {
    unsigned char byVerb = 0;   ///< WILL, WONT, DO, DONT, or SB for a subnegotiation
    unsigned char byOption = 0;
    std::string strPayload;     ///< SB: the bytes after the option, IAC IAC undone
};

/// Splits a received stream into data bytes and commands. The stream may be cut anywhere:
/// a command or an escape cut in two is completed by the next Feed.
class CTelnetDecoder {
public:
    /// Appends the data bytes of pData to strData and the complete commands to commands.
    void Feed(const char* pData, std::size_t nLength, std::string& strData,
              std::vector<TelnetCommand>& commands);

private:
    enum class EState { Data, Iac, Option, Sub, SubIac };

    EState m_eState = EState::Data;
    TelnetCommand m_command;  ///< the command being read
};

/// The bytes with every IAC doubled, ready to be sent as data.
std::string EscapeData(const unsigned char* pData, std::size_t nLength);
/// IAC verb option.
std::string Negotiation(unsigned char byVerb, unsigned char byOption);
/// IAC SB option payload IAC SE, with IAC in the payload doubled.
std::string Subnegotiation(unsigned char byOption, const std::string& strPayload);

} // namespace pakrun::telnet
