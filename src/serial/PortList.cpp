#include "serial/PortList.h"

#include "serial/CommText.h"
#include "serial/DeviceUrl.h"
#include "serial/LoopbackPort.h"

#ifdef Q_OS_WIN
#include <QRegularExpression>

#include <windows.h>
#include <setupapi.h>
#else
#include <QSerialPortInfo>
#endif

#include <algorithm>

namespace pakrun {

namespace {

#ifdef Q_OS_WIN
/// A string value of an open registry key, or "" when it has none.
QString RegistryText(HKEY hKey, const wchar_t* pszName)
{
    wchar_t szValue[256] = {};
    // The size passed is one character short of the buffer, so the zeroed last character stays a
    // terminator even when the stored string has none; a value that is not REG_SZ is treated as
    // absent.
    DWORD dwType = 0, dwSize = sizeof szValue - sizeof(wchar_t);
    if (::RegQueryValueExW(hKey, pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(szValue), &dwSize) != ERROR_SUCCESS
        || dwType != REG_SZ)
        return {};
    return QString::fromWCharArray(szValue);
}

/// A text property of a device of SetupAPI, or "" when it has none.
QString DeviceProperty(HDEVINFO hDevices, SP_DEVINFO_DATA& device, DWORD dwProperty)
{
    wchar_t szValue[256] = {};
    // As in RegistryText, the last character is kept back as a terminator.
    if (!::SetupDiGetDeviceRegistryPropertyW(hDevices, &device, dwProperty, nullptr, reinterpret_cast<BYTE*>(szValue),
                                             sizeof szValue - sizeof(wchar_t), nullptr))
        return {};
    return QString::fromWCharArray(szValue);
}

/// The USB ids and serial number in a device instance id such as
/// USB\VID_0403&PID_6001\A5XK3RJT; a serial number with '&' in it is one Windows made up.
void ReadUsbIds(const QString& strInstance, PortInfo& info)
{
    static const QRegularExpression ids(QStringLiteral("VID_([0-9A-F]{4}).*PID_([0-9A-F]{4})"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = ids.match(strInstance);
    if (!match.hasMatch())
        return;
    // Parsed in base 16: for USB\VID_0403&PID_6001\A5XK3RJT this gives vendor 1027 (0x0403) and
    // product 24577 (0x6001).
    info.nVendorId = match.captured(1).toInt(nullptr, 16);
    info.nProductId = match.captured(2).toInt(nullptr, 16);
    // The serial number is the part after the last backslash, here A5XK3RJT; it is taken only for
    // instances that start with USB\.
    const QString strLast = strInstance.section(QLatin1Char('\\'), -1);
    if (strInstance.startsWith(QLatin1String("USB\\"), Qt::CaseInsensitive) && !strLast.contains(QLatin1Char('&')))
        info.strSerial = strLast.toStdString();
}

/// The ports of the device class Ports that SetupAPI knows, with their descriptions and
/// USB ids.
std::vector<PortInfo> SetupApiPorts()
{
    // GUID_DEVCLASS_PORTS
    static const GUID portsClass = {0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
    std::vector<PortInfo> ports;
    // DIGCF_PRESENT limits the list to devices attached now.
    const HDEVINFO hDevices = ::SetupDiGetClassDevsW(&portsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (hDevices == INVALID_HANDLE_VALUE)
        return ports;
    SP_DEVINFO_DATA device{};
    // SetupAPI needs cbSize set before the first enumeration call.
    device.cbSize = sizeof device;
    // The loop ends when SetupDiEnumDeviceInfo fails, which it does past the last device.
    for (DWORD i = 0; ::SetupDiEnumDeviceInfo(hDevices, i, &device); ++i) {
        // A device without a device key has no port name to read and is skipped.
        const HKEY hKey = ::SetupDiOpenDevRegKey(hDevices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (hKey == INVALID_HANDLE_VALUE)
            continue;
        const QString strName = RegistryText(hKey, L"PortName");
        ::RegCloseKey(hKey);
        if (!strName.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
            continue;  // a printer port (LPT1) is of the same class
        PortInfo info;
        info.strPath = strName.toStdString();
        info.strDescription = DeviceProperty(hDevices, device, SPDRP_DEVICEDESC).toStdString();
        info.strManufacturer = DeviceProperty(hDevices, device, SPDRP_MFG).toStdString();
        wchar_t szInstance[512] = {};
        // Passing 511 keeps the last of the 512 zeroed characters as a terminator.
        if (::SetupDiGetDeviceInstanceIdW(hDevices, &device, szInstance, 511, nullptr))
            ReadUsbIds(QString::fromWCharArray(szInstance), info);
        ports.push_back(info);
    }
    ::SetupDiDestroyDeviceInfoList(hDevices);
    return ports;
}

/// The COM ports of the machine: SetupAPI's, then those only the serial device map
/// (HKLM\HARDWARE\DEVICEMAP\SERIALCOMM) names, such as virtual ports and wine's.
std::vector<PortInfo> SystemPorts()
{
    std::vector<PortInfo> ports = SetupApiPorts();
    HKEY hKey = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return ports;
    for (DWORD i = 0;; ++i) {
        wchar_t szValueName[256] = {}, szPort[64] = {};
        // The name length counts characters and leaves one for the terminator; dwSize is in bytes
        // and keeps the last character of szPort as one.
        DWORD dwNameLength = 255, dwType = 0, dwSize = sizeof szPort - sizeof(wchar_t);
        if (::RegEnumValueW(hKey, i, szValueName, &dwNameLength, nullptr, &dwType, reinterpret_cast<BYTE*>(szPort),
                            &dwSize) != ERROR_SUCCESS)
            break;
        const std::string strPath = QString::fromWCharArray(szPort).toStdString();
        // A port SetupAPI already found is matched by its exact name and not added twice; entries
        // from the map get no manufacturer or USB ids, and their value name serves as the
        // description.
        const bool bKnown = std::any_of(ports.begin(), ports.end(), [&](const PortInfo& known) {
            return known.strPath == strPath;
        });
        if (dwType == REG_SZ && !bKnown && !strPath.empty()) {
            PortInfo info;
            info.strPath = strPath;
            info.strDescription = QString::fromWCharArray(szValueName).toStdString();
            ports.push_back(info);
        }
    }
    ::RegCloseKey(hKey);
    return ports;
}
#else
// Vendor and product ids stay -1 when Qt reports none.
PortInfo ToPortInfo(const QSerialPortInfo& qtInfo)
{
    PortInfo info;
    info.strPath = qtInfo.systemLocation().toStdString();
    info.strDescription = qtInfo.description().toStdString();
    info.strManufacturer = qtInfo.manufacturer().toStdString();
    if (qtInfo.hasVendorIdentifier())
        info.nVendorId = qtInfo.vendorIdentifier();
    if (qtInfo.hasProductIdentifier())
        info.nProductId = qtInfo.productIdentifier();
    info.strSerial = qtInfo.serialNumber().toStdString();
    return info;
}

std::vector<PortInfo> SystemPorts()
{
    std::vector<PortInfo> ports;
    for (const QSerialPortInfo& qtInfo : QSerialPortInfo::availablePorts())
        ports.push_back(ToPortInfo(qtInfo));
    return ports;
}
#endif

std::string Hex4(int n)
{
    static const char szHex[] = "0123456789abcdef";
    std::string str(4, '0');
    // Fills from the right, four low bits at a time: 1027 (0x403) gives 3, 0, 4 and then 0, so
    // "0403"; digits above the fourth are dropped.
    for (int i = 3; i >= 0; --i, n >>= 4)
        str[static_cast<std::size_t>(i)] = szHex[n & 0x0F];
    return str;
}

} // namespace

std::vector<PortInfo> ListPorts()
{
    std::vector<PortInfo> ports = SystemPorts();
    PortInfo loop;
    loop.strPath = CLoopbackPort::kDeviceName;
    loop.strDescription = Utf8(CCommText::tr("組み込みのループバック: 送ったバイトがすべて返ってきます"));
    ports.push_back(loop);
    return ports;
}

std::string FormatUsbId(const PortInfo& info)
{
    if (info.nVendorId < 0 || info.nProductId < 0)
        return {};
    return Hex4(info.nVendorId) + ":" + Hex4(info.nProductId);
}

std::string FormatUsbIdentity(const PortInfo& info)
{
    const std::string strId = FormatUsbId(info);
    if (strId.empty())
        return {};
    // Example: vendor 0x0403, product 0x6001 and serial A5XK3RJT give usb:0403:6001:A5XK3RJT; with
    // no serial, usb:0403:6001.
    return "usb:" + strId + (info.strSerial.empty() ? std::string() : ":" + info.strSerial);
}

std::optional<std::string> FindUsbDevice(const DeviceUrl& url, const std::vector<PortInfo>& ports,
                                         std::string& strError)
{
    std::vector<std::string> found;
    for (const PortInfo& info : ports) {
        // The ids must match exactly; an empty serial in the URL matches any port's serial, an
        // empty one included.
        if (info.nVendorId == url.nVendorId && info.nProductId == url.nProductId
            && (url.strSerial.empty() || info.strSerial == url.strSerial))
            found.push_back(info.strPath);
    }
    // Exactly one match is needed; none and several both end in an error.
    if (found.size() == 1)
        return found.front();
    // The identity in the message is rebuilt from the URL in the same usb: form that
    // FormatUsbIdentity gives for a listed port.
    PortInfo wanted;
    wanted.nVendorId = url.nVendorId;
    wanted.nProductId = url.nProductId;
    wanted.strSerial = url.strSerial;
    const QString strWanted = FromUtf8(FormatUsbIdentity(wanted));
    if (found.empty()) {
        strError = Utf8(CCommText::tr("%1 に当たる USB シリアルデバイスがありません（見つかったデバイスは"
                                      "通信ポートの選択のダイアログと pakrun-cli --list-ports に出ます）")
                            .arg(strWanted));
        return std::nullopt;
    }
    // For several matches the message gives their count and their paths joined with commas.
    QStringList paths;
    for (const std::string& strPath : found)
        paths << FromUtf8(strPath);
    strError = Utf8(CCommText::tr("%1 に当たるデバイスが %2 つあります（%3）。シリアル番号を付けて 1 つに絞って下さい")
                        .arg(strWanted, QString::number(paths.size()), paths.join(QStringLiteral(", "))));
    return std::nullopt;
}

} // namespace pakrun
