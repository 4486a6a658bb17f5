/*
 * Turns a DeviceChoice into an unopened port. ParseDeviceUrl reads the device name first, and a
 * malformed name throws CCommError with the parser's text. The kind of the parsed name then picks
 * the port class. A usb: identity always goes through CAwaitedPort. A plain path or COM name does
 * so only when a wait is set.
 */
#include "serial/DeviceChoice.h"

#include "serial/AwaitedPort.h"
#include "serial/CommText.h"
#include "serial/DevicePort.h"
#include "serial/DeviceUrl.h"
#include "serial/ListenPort.h"
#include "serial/LoopbackPort.h"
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
    // Only the device name reaches some of these ports. Loop, socket, replay and listen ports get
    // no modem lines, because they have none to raise.
    switch (url->eKind) {
    case EDeviceKind::Loop: return std::make_unique<CLoopbackPort>();
    case EDeviceKind::Rfc2217: return std::make_unique<CRfc2217Port>(strDevice, *url, lines);
    case EDeviceKind::Socket: return std::make_unique<CSocketPort>(strDevice, *url);
    case EDeviceKind::Replay: return std::make_unique<CReplayPort>(strDevice, url->strPath);
    case EDeviceKind::Pty: return MakePtyPort(choice, url->strPath);
    case EDeviceKind::Listen: return std::make_unique<CListenPort>(strDevice, *url, choice.fnAnnounce);
    case EDeviceKind::Usb:
        return std::make_unique<CAwaitedPort>(strDevice, lines, choice.nWaitDeviceMs,
                                              CAwaitedPort::UsbFinder(strDevice, &ListPorts));
    // Serial leaves the switch so that a path and a COM name share the wait decision below.
    case EDeviceKind::Serial: break;
    }
    // A wait of zero or less opens the path at once. For example, nWaitDeviceMs 0 with
    // "/dev/ttyUSB0" gives a plain CDevicePort, while 3000 lets CAwaitedPort wait for the path to
    // appear.
    if (choice.nWaitDeviceMs > 0)
        return std::make_unique<CAwaitedPort>(strDevice, lines, choice.nWaitDeviceMs,
                                              CAwaitedPort::PathFinder(strDevice));
    return std::make_unique<CDevicePort>(strDevice, lines);
}

} // namespace pakrun
