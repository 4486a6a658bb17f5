#pragma once
// The TCP connection under a network device (rfc2217://, socket://): connecting within a
// bound, received bytes handed on as they come, and failures described with host:port and
// cause. A connection that the server closes, or that takes no data for a while, is a lost
// line: the failure is kept and reported by the owner's next operation.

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

    /// strDevice names the device in messages (its URL); fnReceived gets every received
    /// piece, from the moment the connection is made.
    CTcpLink(std::string strDevice, DeviceUrl url,
             std::function<void(const char*, std::size_t)> fnReceived);
    ~CTcpLink();

    /// Connects within kAnswerBound; throws CCommError naming host:port and the cause.
    void Connect();
    void Close();
    bool IsOpen() const { return m_bOpen; }

    /// Runs the event loop until fnDone() holds; false when kAnswerBound passes first.
    /// Throws CCommError when the line is lost meanwhile.
    bool WaitFor(const std::function<bool()>& fnDone);
    /// Lets the event loop run for the span.
    static void Pause(std::chrono::milliseconds span);
    /// Hands bytes to the socket and on to the system at once.
    void Send(const std::string& strBytes);
    /// Sends as Send does, but on a lost line does nothing instead of throwing (for answers
    /// given while received bytes are handled).
    void Reply(const std::string& strBytes);
    /// Bytes the socket has not yet written; throws when it has taken none for kAnswerBound.
    int BytesUnsent();

    /// Throws CCommError when the line is lost (ECommFailure::LineLost) or not open.
    void CheckUsable() const;
    /// True once the line is lost; the owner may still hand out bytes received before.
    bool IsLost() const { return !m_strFailure.empty(); }
    [[noreturn]] void Fail(const std::string& strCause) const;
    std::string HostPort() const { return m_url.HostPort(); }

private:
    void TuneSocket();
    void OnReadyRead();
    void OnErrorOccurred(QAbstractSocket::SocketError error);
    std::string DescribeConnectFailure() const;

    std::string m_strDevice;
    DeviceUrl m_url;
    std::function<void(const char*, std::size_t)> m_fnReceived;
    QTcpSocket m_socket;
    bool m_bOpen = false;
    std::string m_strFailure;
    qint64 m_nLastUnsent = 0;
    std::chrono::steady_clock::time_point m_lastSendProgress;
};

} // namespace pakrun
