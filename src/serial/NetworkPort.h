#pragma once
// A device reached over TCP: the common part of rfc2217:// and socket://. Received bytes
// wait in a queue until read, up to kMaxInputHeld (beyond, TCP holds the server back); when the connection is lost, the bytes that came before are
// still handed out, and the failure is reported once they are gone. Bytes sent count as
// unsent until the server has taken them.

#include "run/CommPort.h"
#include "serial/ByteQueue.h"
#include "serial/DeviceUrl.h"
#include "serial/TcpLink.h"

namespace pakrun {

class CNetworkPort : public ICommPort {
public:
    CNetworkPort(std::string strDevice, const DeviceUrl& url);

    void OpenPort(const LineSettings& settings) override;
    void ClosePort() override;
    bool IsOpen() const override { return m_link.IsOpen(); }
    std::string DeviceName() const override { return m_strDevice; }
    int InBufferCount() override;
    int OutBufferCount() override;
    int ReadBytes(unsigned char* pDst, int n) override;
    void WriteBytes(const unsigned char* pData, int nLength) override;
    void DiscardInput() override;
    /// Raw TCP carries bytes only: both throw, saying so (rfc2217:// sets them).
    void SetModemLine(EModemLine eLine, bool bOn) override;
    void SetBreak(bool bOn) override;
    bool IsPacedByPeer() const override { return true; }
    std::optional<int> SentOfLastWrite() const override;

protected:
    /// Takes bytes as they arrive from the server; appends the device's bytes to Input().
    virtual void OnReceived(const char* pData, std::size_t nLength) = 0;
    /// Forgets the state of an earlier connection, before a new one is made.
    virtual void OnConnecting() {}
    /// Makes the connection: connects to the server (listen:// waits for a client instead).
    virtual void ConnectLink() { m_link.Connect(); }
    /// Agrees the line with the server once connected; throws CCommError on refusal.
    virtual void Negotiate(const LineSettings& settings) = 0;
    /// The bytes to send for device data.
    virtual std::string EncodeData(const unsigned char* pData, int nLength) = 0;
    /// How many bytes of device data the first nSent bytes of EncodeData's strSent carry.
    virtual std::size_t DataBytesIn(const std::string& strSent, std::size_t nSent) const { (void)strSent; return nSent; }
    /// Asks the server to drop what the device sent and the port has not yet received.
    virtual void PurgeServerInput() {}

    CByteQueue& Input() { return m_input; }
    CTcpLink& Link() { return m_link; }
    const CTcpLink& Link() const { return m_link; }

private:
    [[noreturn]] void RefuseControl(std::optional<EModemLine> line) const;
    /// Throws the lost line once no byte received before it is left.
    void CheckReadable() const;

    std::string m_strDevice;
    CByteQueue m_input;
    CTcpLink m_link;
    int m_nLastWrite = 0;            ///< data bytes of the last WriteBytes
    long long m_nLastWriteStart = 0; ///< the link's count of bytes written before it
    std::string m_strLastSent;       ///< what it sent, until all of it has left
};

} // namespace pakrun
