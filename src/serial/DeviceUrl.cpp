#include "serial/DeviceUrl.h"

namespace pakrun {

namespace {

constexpr const char* kKnownForms =
    "known are a device path, COMn, loop://, rfc2217://HOST:PORT, socket://HOST:PORT "
    "and replay://FILE";

/// The TCP port of "host:port", or nothing when it is not a number from 1 to 65535.
std::optional<int> ParseTcpPort(const std::string& str)
{
    if (str.empty() || str.size() > 5 || str.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int nPort = std::stoi(str);
    if (nPort < 1 || nPort > 65535)
        return std::nullopt;
    return nPort;
}

/// Splits "host:port" or "[v6-address]:port"; false with strError set when malformed.
bool SplitHostPort(const std::string& strRest, DeviceUrl& url, std::string& strError)
{
    std::string strPort;
    if (!strRest.empty() && strRest[0] == '[') {
        const auto nClose = strRest.find(']');
        if (nClose == std::string::npos || nClose + 1 >= strRest.size() || strRest[nClose + 1] != ':') {
            strError = "expected [ADDRESS]:PORT after the scheme";
            return false;
        }
        url.strHost = strRest.substr(1, nClose - 1);
        strPort = strRest.substr(nClose + 2);
    } else {
        const auto nColon = strRest.rfind(':');
        if (nColon == std::string::npos) {
            strError = "expected HOST:PORT after the scheme, the port is missing";
            return false;
        }
        url.strHost = strRest.substr(0, nColon);
        strPort = strRest.substr(nColon + 1);
        if (url.strHost.find(':') != std::string::npos) {
            strError = "an IPv6 address is written in brackets: [ADDRESS]:PORT";
            return false;
        }
    }
    if (url.strHost.empty()) {
        strError = "the host is missing before :PORT";
        return false;
    }
    const auto nPort = ParseTcpPort(strPort);
    if (!nPort) {
        strError = "bad TCP port \"" + strPort + "\": expected a number from 1 to 65535";
        return false;
    }
    url.nPort = *nPort;
    return true;
}

} // namespace

std::string DeviceUrl::HostPort() const
{
    const bool bV6 = strHost.find(':') != std::string::npos;
    return (bV6 ? "[" + strHost + "]" : strHost) + ":" + std::to_string(nPort);
}

std::optional<DeviceUrl> ParseDeviceUrl(const std::string& strDevice, std::string& strError)
{
    DeviceUrl url;
    const auto nScheme = strDevice.find("://");
    if (nScheme == std::string::npos) {
        url.strPath = strDevice;
        return url;
    }
    const std::string strScheme = strDevice.substr(0, nScheme);
    const std::string strRest = strDevice.substr(nScheme + 3);
    if (strScheme == "loop") {
        url.eKind = EDeviceKind::Loop;
        if (strRest.empty())
            return url;
        strError = "loop:// takes nothing after the scheme";
        return std::nullopt;
    }
    if (strScheme == "replay") {
        url.eKind = EDeviceKind::Replay;
        url.strPath = strRest;
        if (!url.strPath.empty())
            return url;
        strError = "replay:// needs the file of a saved log, as in replay://run.log";
        return std::nullopt;
    }
    if (strScheme == "rfc2217" || strScheme == "socket") {
        url.eKind = strScheme == "socket" ? EDeviceKind::Socket : EDeviceKind::Rfc2217;
        if (SplitHostPort(strRest, url, strError))
            return url;
        return std::nullopt;
    }
    strError = "unknown kind of device \"" + strScheme + "://\": " + kKnownForms;
    return std::nullopt;
}

} // namespace pakrun
