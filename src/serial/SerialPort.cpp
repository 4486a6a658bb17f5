#include "serial/SerialPort.h"

#include "serial/DevicePort.h"
#include "serial/LoopbackPort.h"
#include "serial/PortMap.h"

namespace pakrun {

std::unique_ptr<ICommPort> MakeDevicePort(const std::string& strDevice)
{
    if (strDevice == CLoopbackPort::kDeviceName)
        return std::make_unique<CLoopbackPort>();
    return std::make_unique<CDevicePort>(strDevice);
}

CSerialPort::CSerialPort() = default;

CSerialPort::CSerialPort(std::string strDevice)
    : m_fixedDevice(strDevice), m_strDevice(std::move(strDevice))
{
}

CSerialPort::~CSerialPort() = default;

void CSerialPort::OpenPort(int nPort, const std::string& strSettings)
{
    ClosePort();
    m_pLine.reset();
    m_strDevice = ResolveDevice(nPort);
    if (!m_fixedDevice && !CPortMap::IsValidPort(nPort))
        throw CCommError(m_strDevice,
                         "port number " + std::to_string(nPort) + " is outside 1 to 16");
    m_pLine = MakeDevicePort(m_strDevice);
    m_pLine->OpenPort(nPort, strSettings);
}

void CSerialPort::ClosePort()
{
    if (m_pLine)
        m_pLine->ClosePort();
}

bool CSerialPort::IsOpen() const
{
    return m_pLine && m_pLine->IsOpen();
}

int CSerialPort::InBufferCount()
{
    return Line().InBufferCount();
}

int CSerialPort::OutBufferCount()
{
    return Line().OutBufferCount();
}

int CSerialPort::ReadBytes(unsigned char* pDst, int n)
{
    return Line().ReadBytes(pDst, n);
}

void CSerialPort::WriteBytes(const unsigned char* pData, int nLength)
{
    Line().WriteBytes(pData, nLength);
}

void CSerialPort::DiscardInput()
{
    Line().DiscardInput();
}

std::string CSerialPort::ResolveDevice(int nPort) const
{
    if (m_fixedDevice)
        return *m_fixedDevice;
    if (!CPortMap::IsValidPort(nPort))
        return "COM" + std::to_string(nPort);
    return CPortMap().DeviceFor(nPort);
}

ICommPort& CSerialPort::Line()
{
    if (!m_pLine)
        throw CCommError(m_strDevice.empty() ? "serial port" : m_strDevice, "the port is not open");
    return *m_pLine;
}

} // namespace pakrun
