/*
 * Puts off choosing the device path until OpenPort. A Finder callback is asked for the path,
 * repeatedly until a deadline when a wait is set: PathFinder builds it from a fixed path,
 * UsbFinder from a usb: identity and a port list. A CDevicePort is then made on the path found and
 * opened. Every data call goes through Line(), which throws until an open has made that inner
 * port. ClosePort sets m_bClosed, which the wait checks, so a close made during the wait ends it.
 */
#include "serial/AwaitedPort.h"

#include "serial/CommText.h"
#include "serial/DevicePort.h"
#include "serial/DeviceUrl.h"
#include "serial/EventWait.h"

#include <QFileInfo>

namespace pakrun {

CAwaitedPort::CAwaitedPort(std::string strDevice, ModemLines lines, int nWaitMs, Finder fnFind)
    : m_strDevice(std::move(strDevice)), m_lines(lines), m_nWaitMs(nWaitMs), m_fnFind(std::move(fnFind))
{
}

CAwaitedPort::~CAwaitedPort() = default;

CAwaitedPort::Finder CAwaitedPort::PathFinder(const std::string& strPath)
{
    return [strPath](std::string& strMissing) -> std::optional<std::string> {
        // A symbolic link counts once what it points at is there.
        if (QFileInfo::exists(FromUtf8(strPath)))
            return strPath;
        strMissing = Utf8(CCommText::tr("デバイス %1 がありません").arg(FromUtf8(strPath)));
        return std::nullopt;
    };
}

CAwaitedPort::Finder CAwaitedPort::UsbFinder(const std::string& strDevice, PortLister lister)
{
    return [strDevice, lister = std::move(lister)](std::string& strMissing) -> std::optional<std::string> {
        std::string strError;
        // The identity is parsed and the list fetched again at every look, so a device plugged in
        // during the wait is found.
        const std::optional<DeviceUrl> url = ParseDeviceUrl(strDevice, strError);
        if (!url) {
            strMissing = strError;
            return std::nullopt;
        }
        return FindUsbDevice(*url, lister(), strMissing);
    };
}

void CAwaitedPort::OpenPort(const LineSettings& settings)
{
    ClosePort();
    m_pLine.reset();
    // Cleared only now, so that only a close made after this point cancels the wait. If Find
    // throws, m_pLine stays empty and Line() reports the port as not open.
    m_bClosed = false;
    const std::string strPath = Find();
    m_pLine = std::make_unique<CDevicePort>(strPath, m_lines);
    m_pLine->OpenPort(settings);
}

std::string CAwaitedPort::Find()
{
    std::string strMissing;
    std::optional<std::string> path = m_fnFind(strMissing);
    if (!path && m_nWaitMs > 0) {
        // The predicate stores the result in path as a side effect, and the close is tested first,
        // so a cancel wins over a late find.
        CEventWait::WaitUntil([&] { return m_bClosed || (path = m_fnFind(strMissing)).has_value(); },
                              QDeadlineTimer(m_nWaitMs));
        if (m_bClosed)
            throw CCommError(m_strDevice, Utf8(CCommText::tr("デバイスを待つ間にポートが閉じられました")));
        if (!path)
            strMissing = Utf8(CCommText::tr("%1（%2 秒待ちました）").arg(FromUtf8(strMissing)).arg(m_nWaitMs / 1000.0));
    }
    if (!path)
        throw CCommError(m_strDevice, strMissing);
    return *path;
}

void CAwaitedPort::ClosePort()
{
    m_bClosed = true;
    if (m_pLine)
        m_pLine->ClosePort();
}

ICommPort& CAwaitedPort::Line()
{
    if (!m_pLine)
        throw CCommError(m_strDevice, Utf8(CCommText::tr("ポートが開いていません")));
    return *m_pLine;
}

} // namespace pakrun
