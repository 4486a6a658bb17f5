/*
 * Emulates a port as a byte queue: WriteBytes appends to m_input what ReadBytes later takes, and
 * every call except open and close throws while the port is closed. Opening and closing both clear
 * the queue, so no bytes cross from one opening to the next.
 */
#include "serial/LoopbackPort.h"

#include "serial/CommText.h"

#include <QCoreApplication>
#include <QEvent>

namespace pakrun {

void CLoopbackPort::OpenPort(const LineSettings& /*settings*/)
{
    m_input.Clear();
    m_bOpen = true;
}

void CLoopbackPort::ClosePort()
{
    m_input.Clear();
    m_bOpen = false;
}

int CLoopbackPort::InBufferCount()
{
    CheckOpen();
    return m_input.Count();
}

int CLoopbackPort::OutBufferCount()
{
    CheckOpen();
    // Nothing waits to leave: written bytes are readable at once.
    return 0;
}

int CLoopbackPort::ReadBytes(unsigned char* pDst, int n)
{
    CheckOpen();
    return m_input.Read(pDst, n);
}

void CLoopbackPort::WriteBytes(const unsigned char* pData, int nLength)
{
    CheckOpen();
    if (nLength <= 0)
        return;
    m_input.Append(reinterpret_cast<const char*>(pData), static_cast<std::size_t>(nLength));
    WakeEventLoop();
}

void CLoopbackPort::DiscardInput()
{
    CheckOpen();
    m_input.Clear();
}

void CLoopbackPort::CheckOpen() const
{
    if (!m_bOpen)
        throw CCommError(kDeviceName, Utf8(CCommText::tr("ポートが開いていません")));
}

void CLoopbackPort::WakeEventLoop()
{
    // A posted event ends a wait for more events at once, as arriving serial data would.
    if (QCoreApplication::instance())
        QCoreApplication::postEvent(&m_waker, new QEvent(QEvent::User));
}

} // namespace pakrun
