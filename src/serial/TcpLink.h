#pragma once
// The TCP connection under a network device (rfc2217://, socket://): connecting within a
// bound, received bytes handed on as they come as far as the owner has room (the rest waits
// in the socket's bounded buffer, then in the system's, and TCP holds the server back until
// the owner reads), and failures described with host:port and cause. A connection that the server closes, or that takes no data for a while, is a lost
// line: the failure is kept and reported by the owner's next operation. Closing the link
// ends every wait of it at once (a cancel during an open). Bytes sent are counted until
// they have left: until the peer has taken them, not merely the socket.

#include "serial/DeviceUrl.h"

#include <QTcpSocket>

#include <chrono>
#include <functional>
#include <string>

namespace pakrun {

class CTcpLink {
public:
    /// How long a server may take to answer: to connect, to negotiate, to take data.
    static constexpr std::chrono::milliseconds kAnswerBound{5000};

    /// Received bytes the socket itself holds at most.
    static constexpr qint64 kSocketHeld = 1 << 20;

    /// strDevice names the device in messages (its URL); fnReceived gets the received
    /// bytes in pieces, from the moment the connection is made, never more at a time than
    /// fnRoom says the owner takes.
    CTcpLink(std::string strDevice, DeviceUrl url,
             std::function<void(const char*, std::size_t)> fnReceived, std::function<std::size_t()> fnRoom);
    ~CTcpLink();

    /// Connects within kAnswerBound; throws CCommError naming host:port and the cause, or
    /// "not open" when the link is closed meanwhile. Forgets an earlier Close.
    void Connect();
    /// Connects again within an open (after the server closed the first connection);
    /// throws as Connect does, and at once when the link was closed since the open began.
    void Reconnect();
    /// Takes over a connection that a server accepted (listen://), given by its descriptor;
    /// throws as Connect does. Forgets an earlier Close.
    void Adopt(qintptr nDescriptor);
    /// The owner's close: ends the connection and every wait of the link.
    void Close();
    bool IsOpen() const { return m_bOpen; }

    /// Runs the event loop until fnDone() holds; false when kAnswerBound passes first.
    /// Throws CCommError when the line is lost or the link closed meanwhile.
    bool WaitFor(const std::function<bool()>& fnDone);
    /// Lets the event loop run for the span; throws when the link is closed meanwhile.
    void Pause(std::chrono::milliseconds span);
    /// Hands bytes to the socket and on to the system at once.
    void Send(const std::string& strBytes);
    /// Sends as Send does, but on a lost line does nothing instead of throwing (for answers
    /// given while received bytes are handled).
    void Reply(const std::string& strBytes);
    /// Bytes sent that the peer has not yet taken: the socket's queue and the system's.
    /// Throws when the line is lost, or when the peer has taken none for kAnswerBound.
    int BytesUnsent();
    /// Hands on what the socket holds as far as the owner now has room (after it read);
    /// how many bytes it handed on.
    std::size_t TakeReceived();
    /// Bytes handed to Send since the connection was made.
    long long BytesWritten() const { return m_nWritten; }
    /// Of those, how many have left for certain (as last seen; never more than did).
    long long BytesLeft() const { return m_nWritten - m_nLastUnsent; }

    /// Throws CCommError when the line is lost (ECommFailure::LineLost) or not open.
    void CheckUsable() const;
    /// True once the line is lost; the owner may still hand out bytes received before.
    bool IsLost() const { return !m_strFailure.empty(); }
    /// True when the line was lost because the server closed the connection.
    bool IsClosedByPeer() const { return m_bClosedByPeer; }
    [[noreturn]] void Fail(const std::string& strCause) const;
    /// Ends the connection for a fault of the peer, while received bytes are handled (so
    /// it throws nothing); the owner's next operation reports strCause as a lost line.
    void Refuse(const std::string& strCause);
    std::string HostPort() const { return m_url.HostPort(); }

private:
    void ConnectSocket();
    /// Drops the connection and what was known of it, before a new one.
    void ForgetConnection();
    /// Throws "not open" when the owner has closed the link.
    void ThrowIfClosed() const;
    /// Drops the connection as it stands.
    void Abort();
    /// Writes what the system takes at once past the socket's queue while that is empty;
    /// returns how many bytes it took.
    std::size_t SendDirect(const std::string& strBytes);
    /// The count of BytesUnsent, without the checks.
    qint64 CountUnsent() const;
    void TuneSocket();
    /// Acknowledges what came in at once instead of after the system's delay (Linux).
    void AcknowledgeAtOnce();
    /// Hands on what the socket holds: up to the owner's room, or all of it (bAll) when the
    /// connection is about to be dropped; how many bytes it handed on.
    std::size_t HandOn(bool bAll);
    void OnErrorOccurred(QAbstractSocket::SocketError error);
    std::string DescribeConnectFailure() const;

    std::string m_strDevice;
    DeviceUrl m_url;
    std::function<void(const char*, std::size_t)> m_fnReceived;
    std::function<std::size_t()> m_fnRoom;
    QTcpSocket m_socket;
    bool m_bOpen = false;
    bool m_bClosed = true;  ///< closed by the owner: every wait ends
    bool m_bClosedByPeer = false;
    std::string m_strFailure;
    long long m_nWritten = 0;
    qint64 m_nLastUnsent = 0;
    std::chrono::steady_clock::time_point m_lastSendProgress;
};

} // namespace pakrun
