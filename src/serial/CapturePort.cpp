#include "serial/CapturePort.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace pakrun {

CCapturePort::CCapturePort(std::unique_ptr<ICommPort> pLine, CaptureOut fnOut, Clock fnClock)
    : m_pLine(std::move(pLine)), m_line(*m_pLine), m_fnOut(std::move(fnOut)), m_fnClock(fnClock ? std::move(fnClock) : Clock(&SystemMicroseconds))
{
}

std::uint64_t CCapturePort::SystemMicroseconds()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

void CCapturePort::OpenPort(int nPort, const std::string& strSettings)
{
    m_held.Clear();
    m_failure.reset();
    m_line.OpenPort(nPort, strSettings);
}

void CCapturePort::ClosePort()
{
    // What came in after the last read is part of the conversation too.
    try {
        if (m_line.IsOpen() && !m_failure)
            PullReceived();
    } catch (const CCommError&) {
    }
    m_held.Clear();
    m_failure.reset();
    m_line.ClosePort();
}

int CCapturePort::InBufferCount()
{
    PullReceived();
    ThrowWhenDrained();
    return m_held.Count();
}

int CCapturePort::ReadBytes(unsigned char* pDst, int n)
{
    if (m_held.Size() == 0)
        PullReceived();
    ThrowWhenDrained();
    return m_held.Read(pDst, n);
}

void CCapturePort::WriteBytes(const unsigned char* pData, int nLength)
{
    m_line.WriteBytes(pData, nLength);
    Capture(ECaptureDirection::Sent, pData, nLength);
}

void CCapturePort::DiscardInput()
{
    PullReceived();
    m_held.Clear();
    ThrowWhenDrained();
    m_line.DiscardInput();
}

void CCapturePort::PullReceived()
{
    if (m_failure)
        return;
    try {
        const int nRoom = kMaxHeld - m_held.Count();
        const int nWaiting = std::min(m_line.InBufferCount(), nRoom);
        if (nWaiting <= 0)
            return;
        std::vector<unsigned char> bytes(static_cast<std::size_t>(nWaiting));
        const int nGot = std::clamp(m_line.ReadBytes(bytes.data(), nWaiting), 0, nWaiting);
        m_held.Append(reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(nGot));
        Capture(ECaptureDirection::Received, bytes.data(), nGot);
    } catch (const CCommError& error) {
        // The bytes held stay readable first, as the wrapped port's own would.
        if (m_held.Size() == 0)
            throw;
        m_failure = error;
    }
}

void CCapturePort::ThrowWhenDrained()
{
    if (m_failure && m_held.Size() == 0)
        throw *m_failure;
}

void CCapturePort::Capture(ECaptureDirection eDirection, const unsigned char* pData, int nLength)
{
    if (nLength > 0)
        m_fnOut(PcapngPackets(eDirection, m_fnClock(), pData, static_cast<std::size_t>(nLength)));
}

} // namespace pakrun
