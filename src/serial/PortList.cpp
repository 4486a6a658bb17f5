#include "serial/PortList.h"

#include "serial/CommText.h"
#include "serial/DeviceUrl.h"
#include "serial/LoopbackPort.h"

#include <QSerialPortInfo>

namespace pakrun {

namespace {

PortInfo ToPortInfo(const QSerialPortInfo& qtInfo)
{
    PortInfo info;
#ifdef Q_OS_WIN
    // The name (COM3) that QSerialPortInfo finds through SetupDiGetClassDevs; opening it
    // adds the \\.\ prefix.
    info.strPath = qtInfo.portName().toStdString();
#else
    info.strPath = qtInfo.systemLocation().toStdString();
#endif
    info.strDescription = qtInfo.description().toStdString();
    info.strManufacturer = qtInfo.manufacturer().toStdString();
    if (qtInfo.hasVendorIdentifier())
        info.nVendorId = qtInfo.vendorIdentifier();
    if (qtInfo.hasProductIdentifier())
        info.nProductId = qtInfo.productIdentifier();
    info.strSerial = qtInfo.serialNumber().toStdString();
    return info;
}

std::string Hex4(int n)
{
    static const char szHex[] = "0123456789abcdef";
    std::string str(4, '0');
    for (int i = 3; i >= 0; --i, n >>= 4)
        str[static_cast<std::size_t>(i)] = szHex[n & 0x0F];
    return str;
}

} // namespace

std::vector<PortInfo> ListPorts()
{
    std::vector<PortInfo> ports;
    for (const QSerialPortInfo& qtInfo : QSerialPortInfo::availablePorts())
        ports.push_back(ToPortInfo(qtInfo));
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
    return "usb:" + strId + (info.strSerial.empty() ? std::string() : ":" + info.strSerial);
}

std::optional<std::string> FindUsbDevice(const DeviceUrl& url, const std::vector<PortInfo>& ports,
                                         std::string& strError)
{
    std::vector<std::string> found;
    for (const PortInfo& info : ports) {
        if (info.nVendorId == url.nVendorId && info.nProductId == url.nProductId
            && (url.strSerial.empty() || info.strSerial == url.strSerial))
            found.push_back(info.strPath);
    }
    if (found.size() == 1)
        return found.front();
    PortInfo wanted;
    wanted.nVendorId = url.nVendorId;
    wanted.nProductId = url.nProductId;
    wanted.strSerial = url.strSerial;
    const QString strWanted = FromUtf8(FormatUsbIdentity(wanted));
    if (found.empty()) {
        strError = Utf8(CCommText::tr("%1 に当たる USB シリアルデバイスがありません（pakrun-cli --list-ports で"
                                      "見つかったデバイスを確かめて下さい）")
                            .arg(strWanted));
        return std::nullopt;
    }
    QStringList paths;
    for (const std::string& strPath : found)
        paths << FromUtf8(strPath);
    strError = Utf8(CCommText::tr("%1 に当たるデバイスが %2 つあります（%3）。シリアル番号を付けて 1 つに絞って下さい")
                        .arg(strWanted, QString::number(paths.size()), paths.join(QStringLiteral(", "))));
    return std::nullopt;
}

} // namespace pakrun
