#pragma once
// A real ser2net for tests, run in the foreground on 127.0.0.1 in front of devices (the
// slave paths of pseudo-terminal simulators). Each device is served on two free TCP ports,
// one speaking RFC 2217 and one raw. The server is stopped, and waited for, when the object
// goes; it never outlives the test. Linux (POSIX) only.

#include <string>
#include <sys/types.h>
#include <vector>

namespace pakrun::test {

class CSer2net {
public:
    /// Starts ser2net and waits until every port takes connections; throws
    /// std::runtime_error (with ser2net's own output) when it does not come up.
    explicit CSer2net(const std::vector<std::string>& devices);
    ~CSer2net();
    CSer2net(const CSer2net&) = delete;
    CSer2net& operator=(const CSer2net&) = delete;

    /// "rfc2217://127.0.0.1:PORT" and "socket://127.0.0.1:PORT" of device i.
    std::string Rfc2217Url(std::size_t i) const;
    std::string SocketUrl(std::size_t i) const;
    /// Kills the server at once (SIGKILL), as a crash or a pulled cable would end it.
    void Kill();

    /// A TCP port on 127.0.0.1 that nothing listens on at the moment.
    static int FreeTcpPort();
    static bool IsInstalled();

private:
    void WriteConfig(const std::vector<std::string>& devices);
    void WaitUntilListening();
    void Stop();
    std::string Output() const;

    std::string m_strDir;  ///< temporary folder for the configuration, pid file and output
    std::vector<int> m_rfc2217Ports;
    std::vector<int> m_rawPorts;
    pid_t m_pid = -1;
};

} // namespace pakrun::test
