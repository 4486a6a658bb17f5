#include "serial/TelnetCodec.h"

namespace pakrun::telnet {

void CTelnetDecoder::Feed(const char* pData, std::size_t nLength, std::string& strData,
                          std::vector<TelnetCommand>& commands)
{
    std::size_t i = 0;
    while (i < nLength) {
        if (m_eState == EState::Data) {
            // Runs of plain data are copied whole.
            std::size_t nEnd = i;
            while (nEnd < nLength && static_cast<unsigned char>(pData[nEnd]) != IAC)
                ++nEnd;
            strData.append(pData + i, nEnd - i);
            if (nEnd < nLength)
                m_eState = EState::Iac;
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
            if (m_command.byVerb == SB) {
                m_eState = EState::Sub;
            } else {
                commands.push_back(m_command);
                m_eState = EState::Data;
            }
            break;
        case EState::Sub:
            if (by == IAC)
                m_eState = EState::SubIac;
            else
                m_command.strPayload += static_cast<char>(by);
            break;
        case EState::SubIac:
            if (by == IAC) {
                m_command.strPayload += static_cast<char>(IAC);
                m_eState = EState::Sub;
            } else {
                // IAC SE ends it; any other command in a subnegotiation ends it as well.
                commands.push_back(m_command);
                m_eState = EState::Data;
            }
            break;
        case EState::Data:
            break;
        }
    }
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
