/*
 * Splits a received Telnet stream into data and commands with a state machine kept across Feed
 * calls, so a command or IAC pair cut at a buffer's end resumes on the next call. Data bytes are
 * appended to the caller's string, and each negotiation or subnegotiation goes to the handler once
 * complete; a false answer or an overlong payload refuses the stream for good. The free functions
 * build outgoing bytes and map a count of escaped bytes sent back to the data bytes they carry
 * whole.
 */
#include "serial/TelnetCodec.h"

#include <algorithm>

namespace pakrun::telnet {

bool CTelnetDecoder::Feed(const char* pData, std::size_t nLength, std::string& strData,
                          const CommandHandler& fnCommand)
{
    std::size_t i = 0;
    while (i < nLength && m_eState != EState::Refused) {
        if (m_eState == EState::Data) {
            // Runs of plain data are copied whole.
            std::size_t nEnd = i;
            while (nEnd < nLength && static_cast<unsigned char>(pData[nEnd]) != IAC)
                ++nEnd;
            strData.append(pData + i, nEnd - i);
            if (nEnd < nLength)
                m_eState = EState::Iac;
            // Skips the IAC that ended the run; when the run reached the end, i goes past nLength
            // and the loop ends.
            i = nEnd + 1;
            continue;
        }
        const auto by = static_cast<unsigned char>(pData[i++]);
        switch (m_eState) {
        case EState::Iac:
            if (by == IAC) {
                strData += static_cast<char>(IAC);
                m_eState = EState::Data;
            } else if (by == SB || (by >= WILL && by <= DONT)) {
                m_command = TelnetCommand{by, 0, {}};
                m_eState = EState::Option;
            } else {
                m_eState = EState::Data;  // NOP, GA and the other one-byte commands
            }
            break;
        case EState::Option:
            m_command.byOption = by;
            // A negotiation is complete with its option byte and goes to the handler at once; a
            // subnegotiation first collects its payload.
            if (m_command.byVerb == SB)
                m_eState = EState::Sub;
            else
                m_eState = fnCommand(m_command) ? EState::Data : EState::Refused;
            break;
        case EState::Sub:
            if (by == IAC)
                m_eState = EState::SubIac;
            else if (!AddToPayload(by))
                m_eState = EState::Refused;
            break;
        case EState::SubIac:
            if (by == IAC)
                m_eState = AddToPayload(IAC) ? EState::Sub : EState::Refused;
            else  // IAC SE ends it; any other command in a subnegotiation ends it as well.
                m_eState = fnCommand(m_command) ? EState::Data : EState::Refused;
            break;
        case EState::Data:
        case EState::Refused:
            break;
        }
    }
    return m_eState != EState::Refused;
}

bool CTelnetDecoder::AddToPayload(unsigned char by)
{
    // The payload is dropped to free its memory, and the Refused state ends all further decoding.
    if (m_command.strPayload.size() >= kMaxSubnegotiation) {
        m_bOverlong = true;
        m_command.strPayload = std::string();
        return false;
    }
    m_command.strPayload += static_cast<char>(by);
    return true;
}

std::string EscapeData(const unsigned char* pData, std::size_t nLength)
{
    std::string strOut;
    strOut.reserve(nLength + 8);
    for (std::size_t i = 0; i < nLength; ++i) {
        strOut += static_cast<char>(pData[i]);
        if (pData[i] == IAC)
            strOut += static_cast<char>(IAC);
    }
    return strOut;
}

std::size_t EscapedDataLength(const std::string& strEscaped, std::size_t nPrefix)
{
    const std::size_t nEnd = std::min(nPrefix, strEscaped.size());
    std::size_t nData = 0;
    for (std::size_t i = 0; i < nEnd; ++nData) {
        // For escaped bytes A, IAC, IAC, B with nPrefix 2: A counts, then the pair reaches 3 past
        // 2 and stops the count at 1; with nPrefix 3 it counts 2.
        i += static_cast<unsigned char>(strEscaped[i]) == IAC ? 2 : 1;
        if (i > nEnd)
            break;  // an IAC pair cut in two has not left whole
    }
    return nData;
}

std::string Negotiation(unsigned char byVerb, unsigned char byOption)
{
    return {static_cast<char>(IAC), static_cast<char>(byVerb), static_cast<char>(byOption)};
}

std::string Subnegotiation(unsigned char byOption, const std::string& strPayload)
{
    std::string strOut{static_cast<char>(IAC), static_cast<char>(SB), static_cast<char>(byOption)};
    strOut += EscapeData(reinterpret_cast<const unsigned char*>(strPayload.data()), strPayload.size());
    strOut += static_cast<char>(IAC);
    strOut += static_cast<char>(SE);
    return strOut;
}

} // namespace pakrun::telnet
