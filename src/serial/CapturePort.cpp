/*
 * Wraps a port and hands the bytes passing in both directions, with their times, to fnOut.
 * InBufferCount, ReadBytes and DiscardInput pull what the wrapped port has received into m_held,
 * up to kMaxHeld, and capture it at that moment. Reads are then served from m_held. Each write is
 * kept as a pending Sending and captured at the next write, count, read or close, with as many
 * bytes as are known to have left. A failure met while bytes are held is kept in m_failure and
 * thrown once they have been read.
 */
#include "serial/CapturePort.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace pakrun {

CCapturePort::CCapturePort(std::unique_ptr<ICommPort> pLine, CaptureOut fnOut, Clock fnClock, Listening fnListening)
    : m_pLine(std::move(pLine)), m_line(*m_pLine), m_fnOut(std::move(fnOut)),
      m_fnClock(fnClock ? std::move(fnClock) : Clock(&SystemMicroseconds)), m_fnListening(std::move(fnListening))
{
}

bool CCapturePort::PassesThrough()
{
    if (IsListening() || m_held.Size() != 0 || m_failure)
        return false;
    // A write still pending when listening stops is dropped without being captured.
    m_sending.reset();
    return true;
}

std::uint64_t CCapturePort::SystemMicroseconds()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

void CCapturePort::OpenPort(const LineSettings& settings)
{
    m_held.Clear();
    m_failure.reset();
    m_sending.reset();
    m_line.OpenPort(settings);
}

void CCapturePort::ClosePort()
{
    if (PassesThrough()) {
        m_line.ClosePort();
        return;
    }
    // What came in after the last read is part of the conversation too. It goes after the
    // last write, which may still be leaving: the closed port tells how much of it left.
    std::vector<unsigned char> received;
    try {
        // A failure here is swallowed so that the close still goes ahead. The clock is read only
        // when there is something to time.
        if (m_line.IsOpen() && !m_failure)
            received = TakeReceived();
    } catch (const CCommError&) {
    }
    const std::uint64_t nReceivedTime = received.empty() ? 0 : m_fnClock();
    m_line.ClosePort();
    // The write is captured before the received bytes, so they come after it in the capture.
    CaptureSent();
    Capture(ECaptureDirection::Received, nReceivedTime, received.data(), static_cast<int>(received.size()));
    m_held.Clear();
    m_failure.reset();
}

int CCapturePort::OutBufferCount()
{
    if (PassesThrough())
        return m_line.OutBufferCount();
    try {
        const int nUnsent = m_line.OutBufferCount();
        // Nothing unsent means the write has fully left. Otherwise nKnownLeft only grows: for a
        // 10-byte write and a count of 4, it becomes 6.
        if (nUnsent <= 0)
            CaptureSent();
        else if (m_sending)
            m_sending->nKnownLeft = std::max(m_sending->nKnownLeft, static_cast<int>(m_sending->bytes.size()) - nUnsent);
        return nUnsent;
    } catch (const CCommError& error) {
        // The write is captured with what is known to have left, then the error goes on to the
        // caller.
        CaptureSent(error.IsLineLost());
        throw;
    }
}

int CCapturePort::InBufferCount()
{
    if (PassesThrough())
        return m_line.InBufferCount();
    PullReceived();
    ThrowWhenDrained();
    return m_held.Count();
}

int CCapturePort::ReadBytes(unsigned char* pDst, int n)
{
    if (PassesThrough())
        return m_line.ReadBytes(pDst, n);
    // Held bytes are read before anything new is pulled, keeping arrival order.
    if (m_held.Size() == 0)
        PullReceived();
    ThrowWhenDrained();
    return m_held.Read(pDst, n);
}

void CCapturePort::WriteBytes(const unsigned char* pData, int nLength)
{
    // Only one write is pending at a time; the previous one is captured before the next leaves.
    CaptureSent();
    m_line.WriteBytes(pData, nLength);
    if (nLength > 0 && IsListening())
        m_sending = Sending{std::vector<unsigned char>(pData, pData + nLength), m_fnClock()};
}

void CCapturePort::DiscardInput()
{
    if (PassesThrough()) {
        m_line.DiscardInput();
        return;
    }
    PullReceived();
    // The pulled bytes have already been captured, so what the discard drops still appears in the
    // capture.
    m_held.Clear();
    ThrowWhenDrained();
    m_line.DiscardInput();
}

void CCapturePort::PullReceived()
{
    // Bytes that came in while a write was leaving go after it.
    CaptureSent();
    // While no one listens, the bytes held are read first and the rest stay in the line.
    if (m_failure || !IsListening())
        return;
    try {
        const std::vector<unsigned char> bytes = TakeReceived();
        if (!bytes.empty())
            Capture(ECaptureDirection::Received, m_fnClock(), bytes.data(), static_cast<int>(bytes.size()));
    } catch (const CCommError& error) {
        // The bytes held stay readable first, as the wrapped port's own would.
        if (m_held.Size() == 0)
            throw;
        m_failure = error;
    }
}

std::vector<unsigned char> CCapturePort::TakeReceived()
{
    // The room caps what is held: with 1048000 bytes held, at most 576 more are taken.
    const int nRoom = kMaxHeld - m_held.Count();
    const int nWaiting = std::min(m_line.InBufferCount(), nRoom);
    if (nWaiting <= 0)
        return {};
    std::vector<unsigned char> bytes(static_cast<std::size_t>(nWaiting));
    // The clamp keeps a negative or overlong count from the wrapped port from sizing the buffer.
    const int nGot = std::clamp(m_line.ReadBytes(bytes.data(), nWaiting), 0, nWaiting);
    bytes.resize(static_cast<std::size_t>(nGot));
    m_held.Append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return bytes;
}

void CCapturePort::CaptureSent(bool bLineLost)
{
    if (!m_sending)
        return;
    const Sending sending = std::move(*m_sending);
    m_sending.reset();
    const int nLength = static_cast<int>(sending.bytes.size());
    // The port's own count is used when it gives one. Otherwise a lost line uses nKnownLeft, and
    // anything else captures the whole write. For a 10-byte write after a count of 4 unsent, a
    // lost line captures 6 bytes.
    const int nLeft = std::clamp(m_line.SentOfLastWrite().value_or(bLineLost ? sending.nKnownLeft : nLength), 0, nLength);
    Capture(ECaptureDirection::Sent, sending.nTime, sending.bytes.data(), nLeft);
}

void CCapturePort::ThrowWhenDrained()
{
    if (m_failure && m_held.Size() == 0)
        throw *m_failure;
}

void CCapturePort::Capture(ECaptureDirection eDirection, std::uint64_t nTime, const unsigned char* pData, int nLength)
{
    // Listening is checked again here, so bytes pulled while it stops are held but not captured.
    if (nLength > 0 && IsListening())
        m_fnOut(eDirection, nTime, pData, nLength);
}

} // namespace pakrun
