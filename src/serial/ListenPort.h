#pragma once
// "listen://[HOST]:PORT": Pakrun listens for one TCP client (on the loopback address unless
// HOST names another) and runs the script on its connection as on socket://. The wait for
// the client is announced ("listen: 127.0.0.1:5000") and lasts until a client comes or the
// port is closed (a cancel, --timeout); the listening socket is closed as soon as the client
// is taken, and on every way out.

#include "serial/DeviceChoice.h"
#include "serial/SocketPort.h"

namespace pakrun {

class CListenPort : public CSocketPort {
public:
    CListenPort(std::string strDevice, const DeviceUrl& url, DeviceAnnouncer fnAnnounce);

    void ClosePort() override;
    /// Drops the bytes received, but not at the first call after the open: what the client
    /// sent as soon as it connected is its request, not stale input.
    void DiscardInput() override;
    std::string ServedAt() const override { return IsOpen() ? "listen: " + m_url.HostPort() : std::string(); }

protected:
    void ConnectLink() override;

private:
    DeviceUrl m_url;
    DeviceAnnouncer m_fnAnnounce;
    bool m_bWaiting = false;        ///< in ConnectLink, waiting for a client
    bool m_bClosedWaiting = false;  ///< ClosePort came while waiting
    bool m_bJustOpened = false;     ///< a client taken, and no DiscardInput since
};

} // namespace pakrun
