/*
 * Builds the port object for a device name by the kind its URL parses to, and wraps it in
 * CSerialPort, which opens a device by port number. OpenPort drops any earlier line, resolves the
 * device and modem lines for the number, then makes and opens a new line. Every other call goes to
 * that line through Line(), which throws while none has been made.
 */
#include "serial/SerialPort.h"

#include "serial/AwaitedPort.h"
#include "serial/CommText.h"
#include "serial/DevicePort.h"
#include "serial/DeviceUrl.h"
#include "serial/ListenPort.h"
#include "serial/LoopbackPort.h"
#include "serial/PortMap.h"
#ifdef Q_OS_UNIX
#include "serial/PtyPort.h"
#endif
#include "serial/ReplayPort.h"
#include "serial/Rfc2217Port.h"
#include "serial/SocketPort.h"

namespace pakrun {

namespace {

std::unique_ptr<ICommPort> MakePtyPort(const DeviceChoice& choice, const std::string& strLink)
{
#ifdef Q_OS_UNIX
    return std::make_unique<CPtyPort>(choice.strDevice, strLink, choice.fnAnnounce);
#else
    (void)strLink;
    throw CCommError(choice.strDevice, Utf8(CCommText::tr("pty:// はこのシステムでは使えません")));
#endif
}

} // namespace

std::unique_ptr<ICommPort> MakeDevicePort(const DeviceChoice& choice)
{
    const std::string& strDevice = choice.strDevice;
    const ModemLines lines = choice.lines;
    std::string strError;
    const std::optional<DeviceUrl> url = ParseDeviceUrl(strDevice, strError);
    if (!url)
        throw CCommError(strDevice, strError);
    switch (url->eKind) {
    case EDeviceKind::Loop: return std::make_unique<CLoopbackPort>();
    case EDeviceKind::Rfc2217: return std::make_unique<CRfc2217Port>(strDevice, *url, lines);
    case EDeviceKind::Socket: return std::make_unique<CSocketPort>(strDevice, *url);
    case EDeviceKind::Replay: return std::make_unique<CReplayPort>(strDevice, url->strPath);
    case EDeviceKind::Pty: return MakePtyPort(choice, url->strPath);
    case EDeviceKind::Listen: return std::make_unique<CListenPort>(strDevice, *url, choice.fnAnnounce);
    // A USB device is always awaited, whatever nWaitDeviceMs is, with a finder built from its name
    // and ListPorts.
    case EDeviceKind::Usb:
        return std::make_unique<CAwaitedPort>(strDevice, lines, choice.nWaitDeviceMs,
                                              CAwaitedPort::UsbFinder(strDevice, &ListPorts));
    case EDeviceKind::Serial: break;
    }
    // A plain serial path is awaited only for a positive wait; zero or less opens it directly as a
    // CDevicePort.
    if (choice.nWaitDeviceMs > 0)
        return std::make_unique<CAwaitedPort>(strDevice, lines, choice.nWaitDeviceMs,
                                              CAwaitedPort::PathFinder(strDevice));
    return std::make_unique<CDevicePort>(strDevice, lines);
}

CSerialPort::CSerialPort() = default;

CSerialPort::CSerialPort(std::string strDevice)
    : m_fixedDevice(strDevice), m_strDevice(std::move(strDevice))
{
}

CSerialPort::~CSerialPort() = default;

void CSerialPort::OpenPort(int nPort, const std::string& strSettings)
{
    // The earlier line is closed and dropped first, so if anything below throws, no line is left:
    // IsOpen is false and the other calls throw.
    ClosePort();
    m_pLine.reset();
    // This runs before the range check, so the error for a bad number names the device "COM<n>".
    m_strDevice = ResolveDevice(nPort);
    if (!m_fixedDevice && !CPortMap::IsValidPort(nPort))
        throw CCommError(m_strDevice, Utf8(CCommText::tr("ポート番号 %1 は 1～16 の範囲にありません").arg(nPort)));
    m_pLine = MakeDevicePort(m_strDevice, ResolveLines(nPort));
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
    // Only a number the map rejects reaches this, and OpenPort then throws with this name, e.g.
    // "COM20" for 20.
    if (!CPortMap::IsValidPort(nPort))
        return "COM" + std::to_string(nPort);
    return CPortMap().DeviceFor(nPort);
}

ModemLines CSerialPort::ResolveLines(int nPort) const
{
    // A line is raised only when both the limit and the map raise it: DTR raised by the limit but
    // low in the map stays low. A fixed device takes the limit alone.
    ModemLines lines = m_lines;
    if (!m_fixedDevice) {
        const ModemLines mapped = CPortMap().LinesFor(nPort);
        lines.bRaiseDtr = lines.bRaiseDtr && mapped.bRaiseDtr;
        lines.bRaiseRts = lines.bRaiseRts && mapped.bRaiseRts;
    }
    return lines;
}

ICommPort& CSerialPort::Line()
{
    if (!m_pLine)
        throw CCommError(m_strDevice.empty() ? Utf8(CCommText::tr("シリアルポート")) : m_strDevice,
                         Utf8(CCommText::tr("ポートが開いていません")));
    return *m_pLine;
}

} // namespace pakrun
