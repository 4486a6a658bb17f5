/*
 * Bytes pass unchanged both ways over raw TCP: received data goes straight to the input, and line
 * settings are ignored.
 */
#include "serial/SocketPort.h"

namespace pakrun {

void CSocketPort::OnReceived(const char* pData, std::size_t nLength)
{
    Input().Append(pData, nLength);
}

void CSocketPort::Negotiate(const LineSettings& settings)
{
    (void)settings;
}

std::string CSocketPort::EncodeData(const unsigned char* pData, int nLength)
{
    return std::string(reinterpret_cast<const char*>(pData), static_cast<std::size_t>(nLength));
}

} // namespace pakrun
