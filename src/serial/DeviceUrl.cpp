/*
 * Reads a device name into a DeviceUrl. A name without "://" is a path, unless it starts with
 * "usb:", in which case it is read as hex VID:PID with an optional serial. Otherwise the scheme
 * before "://" picks the kind, and the text after it is checked for that kind. rfc2217, socket and
 * listen share SplitHostPort. Each malformed name returns nullopt with strError set to a
 * translated cause.
 */
#include "serial/DeviceUrl.h"

#include "serial/CommText.h"

namespace pakrun {

namespace {

/// The TCP port of "host:port", or nothing when it is not a number from 1 to 65535.
std::optional<int> ParseTcpPort(const std::string& str)
{
    // At most five digits means std::stoi cannot overflow or throw. "65536" passes this check and
    // is refused below, and "+80" or "" are refused here.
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
    // Takes the bracketed IPv6 form, with ':' required right after ']'. For "[::1]:5000", nClose
    // is 4, the host is "::1" and the port is "5000".
    if (!strRest.empty() && strRest[0] == '[') {
        const auto nClose = strRest.find(']');
        if (nClose == std::string::npos || nClose + 1 >= strRest.size() || strRest[nClose + 1] != ':') {
            strError = Utf8(CCommText::tr("スキームの後に [アドレス]:ポート を書いて下さい"));
            return false;
        }
        url.strHost = strRest.substr(1, nClose - 1);
        strPort = strRest.substr(nClose + 2);
    } else {
        // The last colon splits host from port. A host still holding a colon, as in "::1:5000",
        // must have been meant as bracketed IPv6.
        const auto nColon = strRest.rfind(':');
        if (nColon == std::string::npos) {
            strError = Utf8(CCommText::tr("ポートがありません。スキームの後に ホスト:ポート を書いて下さい"));
            return false;
        }
        url.strHost = strRest.substr(0, nColon);
        strPort = strRest.substr(nColon + 1);
        if (url.strHost.find(':') != std::string::npos) {
            strError = Utf8(CCommText::tr("IPv6 アドレスは [アドレス]:ポート のように角括弧で囲んで下さい"));
            return false;
        }
    }
    // Catches both ":5000" and "[]:5000".
    if (url.strHost.empty()) {
        strError = Utf8(CCommText::tr(":ポート の前にホストがありません"));
        return false;
    }
    const auto nPort = ParseTcpPort(strPort);
    if (!nPort) {
        strError = Utf8(CCommText::tr("TCP ポート \"%1\" は使えません。1～65535 の数で指定して下さい").arg(FromUtf8(strPort)));
        return false;
    }
    url.nPort = *nPort;
    return true;
}

/// A USB id of one to four hex digits.
std::optional<int> ParseUsbId(const std::string& str)
{
    // Four hex digits at most keep the value within 0 to 0xFFFF, so "0403" gives 1027.
    if (str.empty() || str.size() > 4 || str.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    return std::stoi(str, nullptr, 16);
}

/// "usb:VID:PID[:SERIAL]", the part after "usb:"; false with strError set when malformed.
bool SplitUsbIdentity(const std::string& strRest, DeviceUrl& url, std::string& strError)
{
    // For "0403:6001:A50", nColon is 4 and nSerial is 9, so the PID is the four characters from 5.
    // Everything after the second colon, colons included, becomes the serial.
    const auto nColon = strRest.find(':');
    const auto nSerial = nColon == std::string::npos ? std::string::npos : strRest.find(':', nColon + 1);
    const auto vid = ParseUsbId(strRest.substr(0, nColon));
    const auto pid = nColon == std::string::npos ? std::nullopt
                                                 : ParseUsbId(strRest.substr(nColon + 1, nSerial - nColon - 1));
    // A missing PID, as in "0403", and an empty serial after a trailing colon, as in "0403:6001:",
    // are both refused.
    if (!vid || !pid || (nSerial != std::string::npos && nSerial + 1 >= strRest.size())) {
        strError = Utf8(CCommText::tr("USB デバイスは usb:VID:PID[:シリアル番号] のように 16 進の ID で指定して下さい"
                                      "（例: usb:0403:6001:A50285BI）"));
        return false;
    }
    url.eKind = EDeviceKind::Usb;
    url.nVendorId = *vid;
    url.nProductId = *pid;
    if (nSerial != std::string::npos)
        url.strSerial = strRest.substr(nSerial + 1);
    return true;
}

} // namespace

// The inverse of SplitHostPort: the host "::1" with port 5000 gives "[::1]:5000", so an IPv6 host
// is bracketed again.
std::string DeviceUrl::HostPort() const
{
    const bool bV6 = strHost.find(':') != std::string::npos;
    return (bV6 ? "[" + strHost + "]" : strHost) + ":" + std::to_string(nPort);
}

std::optional<DeviceUrl> ParseDeviceUrl(const std::string& strDevice, std::string& strError)
{
    DeviceUrl url;
    const auto nScheme = strDevice.find("://");
    if (nScheme == std::string::npos && strDevice.rfind("usb:", 0) == 0) {
        if (SplitUsbIdentity(strDevice.substr(4), url, strError))
            return url;
        return std::nullopt;
    }
    // Any other name without "://", such as "COM3" or "/dev/ttyUSB0", is kept whole as the path,
    // with the kind left at its default.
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
        strError = Utf8(CCommText::tr("loop:// の後には何も書けません"));
        return std::nullopt;
    }
    if (strScheme == "replay") {
        url.eKind = EDeviceKind::Replay;
        url.strPath = strRest;
        if (!url.strPath.empty())
            return url;
        strError = Utf8(CCommText::tr("replay:// には保存したログのファイルが要ります（例: replay://run.log）"));
        return std::nullopt;
    }
    if (strScheme == "pty") {
        url.eKind = EDeviceKind::Pty;
        url.strPath = strRest;
        return url;
    }
    if (strScheme == "listen") {
        url.eKind = EDeviceKind::Listen;
        // Without a host only this machine may connect; another address is given outright.
        if (SplitHostPort(!strRest.empty() && strRest[0] == ':' ? "127.0.0.1" + strRest : strRest, url, strError))
            return url;
        return std::nullopt;
    }
    if (strScheme == "rfc2217" || strScheme == "socket") {
        url.eKind = strScheme == "socket" ? EDeviceKind::Socket : EDeviceKind::Rfc2217;
        if (SplitHostPort(strRest, url, strError))
            return url;
        return std::nullopt;
    }
    strError = Utf8(CCommText::tr("デバイスの種類 \"%1://\" は分かりません。使えるのはデバイスのパス、COMn、loop://、"
                                  "rfc2217://ホスト:ポート、socket://ホスト:ポート、replay://ファイル、"
                                  "pty://[リンク]、listen://[ホスト]:ポート、usb:VID:PID[:シリアル番号] です")
                        .arg(FromUtf8(strScheme)));
    return std::nullopt;
}

} // namespace pakrun
