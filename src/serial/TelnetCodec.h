#pragma once
// The Telnet layer of an RFC 2217 connection: data bytes with IAC (0xFF) doubled, option
// negotiation (WILL, WONT, DO, DONT) and subnegotiations (IAC SB ... IAC SE).

#include <cstddef>
#include <functional>
#include <string>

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
/// a command or an escape cut in two is completed by the next Feed. A subnegotiation longer
/// than kMaxSubnegotiation ends the decoding: no peer can make it hold more.
class CTelnetDecoder {
public:
    /// Takes a command; false refuses the stream from there on.
    using CommandHandler = std::function<bool(const TelnetCommand&)>;

    static constexpr std::size_t kMaxSubnegotiation = 4096;

    /// Appends the data bytes of pData to strData and hands each complete command to
    /// fnCommand as it ends. False once the stream is refused (a subnegotiation too long,
    /// or fnCommand said no): the rest of pData and every later Feed is ignored.
    bool Feed(const char* pData, std::size_t nLength, std::string& strData, const CommandHandler& fnCommand);
    /// True once a subnegotiation went past kMaxSubnegotiation.
    bool IsOverlong() const { return m_bOverlong; }

private:
    enum class EState { Data, Iac, Option, Sub, SubIac, Refused };

    /// Adds a byte to the subnegotiation being read; false when that makes it too long.
    bool AddToPayload(unsigned char by);

    EState m_eState = EState::Data;
    TelnetCommand m_command;  ///< the command being read
    bool m_bOverlong = false;
};

/// The bytes with every IAC doubled, ready to be sent as data.
std::string EscapeData(const unsigned char* pData, std::size_t nLength);
/// How many data bytes the first nPrefix bytes of EscapeData's output carry whole.
std::size_t EscapedDataLength(const std::string& strEscaped, std::size_t nPrefix);
/// IAC verb option.
std::string Negotiation(unsigned char byVerb, unsigned char byOption);
/// IAC SB option payload IAC SE, with IAC in the payload doubled.
std::string Subnegotiation(unsigned char byOption, const std::string& strPayload);

} // namespace pakrun::telnet
