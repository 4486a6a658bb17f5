#include "serial/ListenPort.h"

#include "serial/CommText.h"
#include "serial/EventWait.h"

#include <QHostAddress>
#include <QScopeGuard>
#include <QTcpServer>

#include <optional>
#include <utility>

namespace pakrun {

namespace {

/// A server that hands over the descriptor of its first client instead of a socket, so that
/// the port's own link takes the connection, and then stops listening.
class CAcceptServer : public QTcpServer {
public:
    std::optional<qintptr> m_descriptor;

protected:
    // Runs from the event processing inside ConnectLink's wait; a client that connects after the
    // first one, before close takes effect, is wrapped in a socket and aborted so that its
    // descriptor is not left open.
    void incomingConnection(qintptr nDescriptor) override
    {
        if (m_descriptor) {
            QTcpSocket refused;
            refused.setSocketDescriptor(nDescriptor);
            refused.abort();
            return;
        }
        m_descriptor = nDescriptor;
        close();  // no second client waits in the backlog
    }
};

QHostAddress AddressOf(const std::string& strHost)
{
    // QHostAddress parses only numeric addresses, so the name localhost is mapped to the loopback
    // address here.
    if (strHost == "localhost")
        return QHostAddress(QHostAddress::LocalHost);
    return QHostAddress(FromUtf8(strHost));
}

} // namespace

CListenPort::CListenPort(std::string strDevice, const DeviceUrl& url, DeviceAnnouncer fnAnnounce)
    : CSocketPort(std::move(strDevice), url), m_url(url), m_fnAnnounce(std::move(fnAnnounce))
{
}

void CListenPort::ClosePort()
{
    if (m_bWaiting)
        m_bClosedWaiting = true;
    CSocketPort::ClosePort();
}

void CListenPort::DiscardInput()
{
    if (!std::exchange(m_bJustOpened, false)) {
        CSocketPort::DiscardInput();
        return;
    }
    Link().CheckUsable();
}

void CListenPort::ConnectLink()
{
    const QHostAddress address = AddressOf(m_url.strHost);
    if (address.isNull())
        Link().Fail(Utf8(CCommText::tr("listen:// には待つアドレスを書いて下さい（\"%1\" はアドレスではありません）")
                             .arg(FromUtf8(m_url.strHost))));
    CAcceptServer server;
    if (!server.listen(address, static_cast<quint16>(m_url.nPort)))
        Link().Fail(Utf8(CCommText::tr("%1 で待ち受けできません（%2）")
                             .arg(FromUtf8(m_url.HostPort()), CCommText::CauseOfQtText(server.errorString()))));
    if (m_fnAnnounce)
        m_fnAnnounce("listen: " + m_url.HostPort());
    m_bWaiting = true;
    m_bClosedWaiting = false;
    // The guard clears m_bWaiting on every way out of ConnectLink, including an exception from the
    // wait.
    const auto notWaiting = qScopeGuard([this] { m_bWaiting = false; });
    // Waits with no deadline: only a client, or a ClosePort handled during the wait, ends it.
    CEventWait::WaitUntil([&] { return server.m_descriptor.has_value() || m_bClosedWaiting; }, QDeadlineTimer::Forever);
    server.close();
    if (m_bClosedWaiting || !server.m_descriptor) {
        if (server.m_descriptor)
            QTcpSocket().setSocketDescriptor(*server.m_descriptor);  // closes it with the socket
        Link().Fail(Utf8(CCommText::tr("クライアントを待つ間にポートが閉じられました")));
    }
    Link().Adopt(*server.m_descriptor);
    m_bJustOpened = true;
}

} // namespace pakrun
