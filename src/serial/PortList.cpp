#include "serial/PortList.h"

#include "serial/CommText.h"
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

} // namespace pakrun
