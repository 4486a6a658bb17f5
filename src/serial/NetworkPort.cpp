#include "serial/NetworkPort.h"

#include "serial/SerialSettings.h"

namespace pakrun {

CNetworkPort::CNetworkPort(std::string strDevice, const DeviceUrl& url)
    : m_strDevice(std::move(strDevice)),
      m_link(m_strDevice, url, [this](const char* pData, std::size_t nLength) { OnReceived(pData, nLength); })
{
}

void CNetworkPort::OpenPort(int nPort, const std::string& strSettings)
{
    (void)nPort;
    ClosePort();
    const CSerialSettings settings = CSerialSettings::ParseForOpen(m_strDevice, strSettings);
    OnConnecting();
    m_link.Connect();
    try {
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
    return m_link.BytesUnsent();
}

int CNetworkPort::ReadBytes(unsigned char* pDst, int n)
{
    CheckReadable();
    return m_input.Read(pDst, n);
}

void CNetworkPort::WriteBytes(const unsigned char* pData, int nLength)
{
    m_link.CheckUsable();
    if (nLength > 0)
        m_link.Send(EncodeData(pData, nLength));
}

void CNetworkPort::DiscardInput()
{
    m_link.CheckUsable();
    m_input.Clear();
    PurgeServerInput();
}

void CNetworkPort::CheckReadable() const
{
    if (m_input.Size() == 0 || !m_link.IsLost())
        m_link.CheckUsable();
}

} // namespace pakrun
