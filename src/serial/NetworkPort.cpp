/*
 * Holds the part shared by the TCP ports: bytes that the link hands to OnReceived go into m_input,
 * and the link is told how much room the queue has left so that it can hold back the rest.
 * OpenPort closes, connects and then negotiates through the subclass hooks. The last write is kept
 * encoded until the link reports nothing unsent, so that SentOfLastWrite can tell how much of it
 * got out.
 */
#include "serial/NetworkPort.h"

#include "serial/CommText.h"

#include <algorithm>

namespace pakrun {

CNetworkPort::CNetworkPort(std::string strDevice, const DeviceUrl& url)
    : m_strDevice(std::move(strDevice)),
      m_link(m_strDevice, url, [this](const char* pData, std::size_t nLength) { OnReceived(pData, nLength); },
             [this] { return kMaxInputHeld - std::min(kMaxInputHeld, m_input.Size()); })
{
}

void CNetworkPort::OpenPort(const LineSettings& settings)
{
    ClosePort();
    OnConnecting();
    ConnectLink();
    try {
        // A refused negotiation closes the connection again, so the port is not left open half set
        // up.
        Negotiate(settings);
    } catch (...) {
        ClosePort();
        throw;
    }
}

void CNetworkPort::ClosePort()
{
    m_link.Close();
    m_input.Clear();
}

int CNetworkPort::InBufferCount()
{
    CheckReadable();
    return m_input.Count();
}

int CNetworkPort::OutBufferCount()
{
    const int nUnsent = m_link.BytesUnsent();
    if (nUnsent == 0)
        std::string().swap(m_strLastSent);
    return nUnsent;
}

std::optional<int> CNetworkPort::SentOfLastWrite() const
{
    if (m_strLastSent.empty())
        return m_nLastWrite;
    // Example: a write that started at count 1000 with 10 encoded bytes, and BytesLeft at 1004,
    // gives 4, which DataBytesIn turns into data bytes.
    const long long nLeft = std::clamp<long long>(m_link.BytesLeft() - m_nLastWriteStart, 0,
                                                  static_cast<long long>(m_strLastSent.size()));
    return static_cast<int>(DataBytesIn(m_strLastSent, static_cast<std::size_t>(nLeft)));
}

int CNetworkPort::ReadBytes(unsigned char* pDst, int n)
{
    CheckReadable();
    const int nRead = m_input.Read(pDst, n);
    // Room made: what the socket held back comes in behind.
    if (nRead > 0)
        m_link.TakeReceived();
    return nRead;
}

void CNetworkPort::WriteBytes(const unsigned char* pData, int nLength)
{
    m_link.CheckUsable();
    m_nLastWrite = 0;
    std::string().swap(m_strLastSent);
    if (nLength <= 0)
        return;
    m_strLastSent = EncodeData(pData, nLength);
    m_nLastWrite = nLength;
    m_nLastWriteStart = m_link.BytesWritten();
    m_link.Send(m_strLastSent);
}

void CNetworkPort::DiscardInput()
{
    m_link.CheckUsable();
    // What the socket holds back came before the discard too; it is bounded, so this ends.
    do
        m_input.Clear();
    while (m_link.TakeReceived() > 0);
    PurgeServerInput();
}

void CNetworkPort::SetModemLine(EModemLine eLine, bool bOn)
{
    (void)bOn;
    RefuseControl(eLine);
}

void CNetworkPort::SetBreak(bool bOn)
{
    (void)bOn;
    RefuseControl(std::nullopt);
}

void CNetworkPort::RefuseControl(std::optional<EModemLine> line) const
{
    // The link is checked first, so a closed or lost port reports that rather than the refusal.
    m_link.CheckUsable();
    throw CCommError(m_strDevice, Utf8(CCommText::tr("TCP の接続はバイトだけを運び、%1 を伝えられません"
                                                     "（RFC 2217 のサーバなら rfc2217:// で開いて下さい）")
                                           .arg(CCommText::ControlName(line))));
}

void CNetworkPort::CheckReadable() const
{
    // While bytes from before a lost connection are still queued, reading goes on; the loss is
    // thrown once the queue is empty.
    if (m_input.Size() == 0 || !m_link.IsLost())
        m_link.CheckUsable();
}

} // namespace pakrun
