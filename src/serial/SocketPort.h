#pragma once
// "socket://HOST:PORT": raw TCP to a device server that takes no line settings. The
// settings string is checked as for any port but not applied; bytes pass unchanged.

#include "serial/NetworkPort.h"

namespace pakrun {

class CSocketPort : public CNetworkPort {
public:
    using CNetworkPort::CNetworkPort;

protected:
    void OnReceived(const char* pData, std::size_t nLength) override;
    void Negotiate(const LineSettings& settings) override;
    std::string EncodeData(const unsigned char* pData, int nLength) override;
};

} // namespace pakrun
