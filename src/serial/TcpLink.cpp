#include "serial/TcpLink.h"

#include "run/CommPort.h"
#include "serial/CommText.h"
#include "serial/EventWait.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <cerrno>
#include <climits>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <linux/sockios.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#endif
#ifdef Q_OS_WIN
#include <winsock2.h>
#include <mstcpip.h>
#endif

namespace pakrun {

namespace {

/// Handles this thread's events until fnDone() holds or the deadline passes; returns fnDone().
bool PumpUntil(const std::function<bool()>& fnDone, const QDeadlineTimer& deadline)
{
    return CEventWait::WaitUntil(fnDone, deadline);
}

/// Why a connection failed or was lost, as the socket tells it: our words for the common
/// causes, else the socket's own text.
QString SocketCause(const QTcpSocket& socket)
{
    switch (socket.error()) {
    case QAbstractSocket::ConnectionRefusedError: return CCommText::SystemCause(ECONNREFUSED);
    case QAbstractSocket::HostNotFoundError: return CCommText::tr("ホスト名を解決できません");
    case QAbstractSocket::SocketTimeoutError: return CCommText::SystemCause(ETIMEDOUT);
    case QAbstractSocket::SocketAccessError: return CCommText::SystemCause(EACCES);
    default: break;
    }
    // Qt names these system errors in its own words, not by their system text.
    const QString strText = socket.errorString();
    if (strText.contains(QLatin1String("unreachable"), Qt::CaseInsensitive))
        return CCommText::SystemCause(EHOSTUNREACH);
    if (strText.contains(QLatin1String("timed out"), Qt::CaseInsensitive))
        return CCommText::SystemCause(ETIMEDOUT);
    return CCommText::CauseOfQtText(strText);
}

} // namespace

CTcpLink::CTcpLink(std::string strDevice, DeviceUrl url,
                   std::function<void(const char*, std::size_t)> fnReceived, std::function<std::size_t()> fnRoom)
    : m_strDevice(std::move(strDevice)), m_url(std::move(url)), m_fnReceived(std::move(fnReceived)),
      m_fnRoom(std::move(fnRoom))
{
    // While the socket's buffer is full it reads no more from the system, whose buffer
    // fills in turn and closes TCP's window: a flooding server is held back.
    m_socket.setReadBufferSize(kSocketHeld);
    QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] {
        AcknowledgeAtOnce();
        HandOn(false);
    });
    QObject::connect(&m_socket, &QTcpSocket::errorOccurred, &m_socket,
                     [this](QAbstractSocket::SocketError error) { OnErrorOccurred(error); });
    QObject::connect(&m_socket, &QTcpSocket::disconnected, &m_socket,
                     [this] { OnErrorOccurred(QAbstractSocket::RemoteHostClosedError); });
}

CTcpLink::~CTcpLink()
{
    Close();
}

void CTcpLink::Connect()
{
    m_bClosed = false;
    ConnectSocket();
}

void CTcpLink::Reconnect()
{
    ThrowIfClosed();
    ConnectSocket();
}

void CTcpLink::Adopt(qintptr nDescriptor)
{
    m_bClosed = false;
    ForgetConnection();
    if (!m_socket.setSocketDescriptor(nDescriptor))
        Fail(Utf8(CCommText::CauseOfQtText(m_socket.errorString())));
    TuneSocket();
    m_bOpen = true;
    HandOn(false);
}

void CTcpLink::ForgetConnection()
{
    Abort();
    m_strFailure.clear();
    m_bClosedByPeer = false;
    m_nWritten = 0;
    m_nLastUnsent = 0;
}

void CTcpLink::ConnectSocket()
{
    ForgetConnection();
    m_socket.connectToHost(QString::fromStdString(m_url.strHost), static_cast<quint16>(m_url.nPort));
    const QDeadlineTimer deadline(kAnswerBound);
    const bool bSettled = PumpUntil(
        [this] {
            return m_bClosed || m_socket.state() == QAbstractSocket::ConnectedState ||
                   m_socket.state() == QAbstractSocket::UnconnectedState;
        },
        deadline);
    ThrowIfClosed();
    if (m_socket.state() == QAbstractSocket::ConnectedState) {
        TuneSocket();
        m_bOpen = true;
        HandOn(false);
        return;
    }
    const std::string strCause = bSettled ? DescribeConnectFailure()
                                          : Utf8(CCommText::NoAnswerWithin(FromUtf8(HostPort()), kAnswerBound, true));
    Abort();
    Fail(strCause);
}

void CTcpLink::Close()
{
    m_bClosed = true;
    if (m_bOpen) {
        m_socket.flush();
        m_nLastUnsent = CountUnsent();
    }
    Abort();
}

void CTcpLink::Abort()
{
    m_bOpen = false;
    m_socket.abort();
}

bool CTcpLink::WaitFor(const std::function<bool()>& fnDone)
{
    const QDeadlineTimer deadline(kAnswerBound);
    const bool bDone = PumpUntil([&] { return m_bClosed || !m_strFailure.empty() || fnDone(); }, deadline);
    ThrowIfClosed();
    CheckUsable();
    return bDone;
}

void CTcpLink::Pause(std::chrono::milliseconds span)
{
    PumpUntil([this] { return m_bClosed; }, QDeadlineTimer(span));
    ThrowIfClosed();
}

void CTcpLink::Send(const std::string& strBytes)
{
    CheckUsable();
    // Only a send adds to what is unsent, and each one notes it: nothing last seen unsent is
    // nothing unsent now, without asking the system.
    if (m_nLastUnsent == 0 || CountUnsent() == 0)
        m_lastSendProgress = std::chrono::steady_clock::now();
    const std::size_t nDirect = SendDirect(strBytes);
    if (nDirect < strBytes.size()) {
        const auto nRest = static_cast<qint64>(strBytes.size() - nDirect);
        if (m_socket.write(strBytes.data() + nDirect, nRest) != nRest)
            Fail(Utf8(CCommText::tr("書き込みに失敗しました（%1）").arg(SocketCause(m_socket))));
        m_socket.flush();
    }
    m_nWritten += static_cast<long long>(strBytes.size());
    // At most this is unsent now, so that BytesLeft never counts more than left; the next
    // BytesUnsent asks the system.
    m_nLastUnsent += static_cast<qint64>(strBytes.size());
}

std::size_t CTcpLink::SendDirect(const std::string& strBytes)
{
#ifdef Q_OS_LINUX
    // The socket's own write arms its write notifier and disarms it again once the bytes
    // are out, and each of the two wakes the event loop once more for nothing. While the
    // socket holds nothing queued, what the system takes at once goes to it straight, in
    // the same order; the rest, and an error to report, are left to the socket's write.
    if (m_socket.bytesToWrite() > 0 || m_socket.socketDescriptor() < 0)
        return 0;
    const ssize_t nSent = ::send(static_cast<int>(m_socket.socketDescriptor()), strBytes.data(),
                                 strBytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return nSent > 0 ? static_cast<std::size_t>(nSent) : 0;
#else
    (void)strBytes;
    return 0;
#endif
}

void CTcpLink::Reply(const std::string& strBytes)
{
    if (m_bOpen && m_strFailure.empty())
        Send(strBytes);
}

int CTcpLink::BytesUnsent()
{
    CheckUsable();
    const qint64 nUnsent = CountUnsent();
    const auto now = std::chrono::steady_clock::now();
    if (nUnsent < m_nLastUnsent || nUnsent == 0)
        m_lastSendProgress = now;
    m_nLastUnsent = nUnsent;
    if (nUnsent > 0 && now - m_lastSendProgress > kAnswerBound) {
        m_strFailure = Utf8(CCommText::TookNoDataFor(FromUtf8(HostPort()), kAnswerBound));
        Abort();
        CheckUsable();
    }
    return nUnsent > INT_MAX ? INT_MAX : static_cast<int>(nUnsent);
}

qint64 CTcpLink::CountUnsent() const
{
    qint64 nUnsent = m_socket.bytesToWrite();
#ifdef Q_OS_LINUX
    // What the system holds: not yet sent, or sent and not yet acknowledged by the peer.
    int nQueued = 0;
    if (m_socket.socketDescriptor() >= 0 &&
        ::ioctl(static_cast<int>(m_socket.socketDescriptor()), SIOCOUTQ, &nQueued) == 0 && nQueued > 0)
        nUnsent += nQueued;
#endif
    return nUnsent;
}

void CTcpLink::CheckUsable() const
{
    if (!m_strFailure.empty())
        throw CCommError(m_strDevice, m_strFailure, ECommFailure::LineLost);
    if (!m_bOpen)
        Fail(Utf8(CCommText::tr("ポートが開いていません")));
}

void CTcpLink::Fail(const std::string& strCause) const
{
    throw CCommError(m_strDevice, strCause);
}

void CTcpLink::ThrowIfClosed() const
{
    if (m_bClosed)
        Fail(Utf8(CCommText::tr("ポートが開いていません")));
}

void CTcpLink::Refuse(const std::string& strCause)
{
    if (!m_bOpen || !m_strFailure.empty())
        return;
    m_strFailure = strCause;
    Abort();
}

void CTcpLink::TuneSocket()
{
    // Packets go out at once, and a server that vanishes without closing is noticed.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
#ifdef Q_OS_LINUX
    const int fd = static_cast<int>(m_socket.socketDescriptor());
    const int nIdle = 5, nInterval = 2, nProbes = 3;
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &nIdle, sizeof nIdle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &nInterval, sizeof nInterval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &nProbes, sizeof nProbes);
#elif defined(Q_OS_WIN)
    // WSAIoctl(SIO_KEEPALIVE_VALS) sets the idle time and the interval (in ms); the number
    // of probes is the system's own (10 since Vista).
    tcp_keepalive keepAlive{};
    keepAlive.onoff = 1;
    keepAlive.keepalivetime = 5000;
    keepAlive.keepaliveinterval = 2000;
    const SOCKET socket = static_cast<SOCKET>(m_socket.socketDescriptor());
    DWORD dwReturned = 0;
    ::WSAIoctl(socket, SIO_KEEPALIVE_VALS, &keepAlive, sizeof keepAlive, nullptr, 0, &dwReturned, nullptr, nullptr);
    // Every segment is acknowledged at once, as TCP_QUICKACK at each read does on Linux (see
    // TakeReceived); a system without the option (before Windows 10 1703) keeps its delay.
    DWORD dwAckFrequency = 1;
    ::WSAIoctl(socket, SIO_TCP_SET_ACK_FREQUENCY, &dwAckFrequency, sizeof dwAckFrequency, nullptr, 0, &dwReturned,
               nullptr, nullptr);
#endif
}

void CTcpLink::AcknowledgeAtOnce()
{
#ifdef Q_OS_LINUX
    // A server that sends no small packet while another is unacknowledged (Nagle's rule;
    // ser2net's default) would otherwise hold its next bytes until this side's delayed
    // acknowledgement, some 40 ms: after its answer to a command, or between the pieces of
    // a reply. The system leaves this mode again on its own, so it is asked for at each read.
    const int nOn = 1;
    ::setsockopt(static_cast<int>(m_socket.socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &nOn, sizeof nOn);
#endif
}

std::size_t CTcpLink::TakeReceived()
{
    return HandOn(false);
}

std::size_t CTcpLink::HandOn(bool bAll)
{
    if (!m_bOpen)
        return 0;
    const qint64 nWaiting = m_socket.bytesAvailable();
    const qint64 nRoom = static_cast<qint64>(std::min(m_fnRoom(), static_cast<std::size_t>(kSocketHeld)));
    const qint64 nTaken = bAll ? nWaiting : std::min(nWaiting, nRoom);
    if (nTaken <= 0)
        return 0;
    // A read that empties the socket's buffer lets it read from the system again.
    const QByteArray baData = m_socket.read(nTaken);
    if (!baData.isEmpty())
        m_fnReceived(baData.constData(), static_cast<std::size_t>(baData.size()));
    return static_cast<std::size_t>(baData.size());
}

void CTcpLink::OnErrorOccurred(QAbstractSocket::SocketError error)
{
    // Errors while connecting are described by Connect; a lost line is kept for the owner,
    // after the bytes that came before it.
    if (!m_bOpen || !m_strFailure.empty())
        return;
    HandOn(true);
    if (!m_bOpen || !m_strFailure.empty())
        return;  // the received bytes refused the peer already
    m_bClosedByPeer = error == QAbstractSocket::RemoteHostClosedError;
    if (m_bClosedByPeer)
        m_strFailure = Utf8(CCommText::tr("回線が切れました。%1 が接続を閉じました").arg(FromUtf8(HostPort())));
    else
        m_strFailure = Utf8(CCommText::tr("回線が切れました。%1").arg(SocketCause(m_socket)));
    Abort();
}

std::string CTcpLink::DescribeConnectFailure() const
{
    const QString strHostPort = FromUtf8(HostPort());
    switch (m_socket.error()) {
    case QAbstractSocket::ConnectionRefusedError:
        return Utf8(CCommText::tr("%1。%2 で待ち受けているサーバがありません")
                        .arg(CCommText::SystemCause(ECONNREFUSED), strHostPort));
    case QAbstractSocket::HostNotFoundError:
        return Utf8(CCommText::tr("ホスト名 \"%1\" を解決できません").arg(FromUtf8(m_url.strHost)));
    case QAbstractSocket::SocketTimeoutError:
        return Utf8(CCommText::NoAnswerWithin(strHostPort, kAnswerBound, false));
    default:
        return Utf8(CCommText::tr("%1 に接続できません（%2）").arg(strHostPort, SocketCause(m_socket)));
    }
}

} // namespace pakrun
