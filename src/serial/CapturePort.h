#pragma once
// A recorder at the port seam: every call goes on to the port it wraps, and every byte
// written or received is handed to a capture (pcapng blocks in a file, see log/Pcapng.h, or
// the desktop program's traffic pane) with its direction and the time the run saw it. Received bytes are taken from the wrapped port as soon as the run asks
// how many wait, and held here until read, so that they carry the time they were first seen,
// and bytes that a discard or a close drops are captured too. A write is captured with the
// time it was made once it has left, or was cut short: then only the bytes that left, as
// the port tells them. A port that cannot tell counts only what it still holds: a cancel
// captures the whole packet, as the log shows it, and a lost line only the bytes known to
// have left by its last count. While no one listens (a hidden pane), every call goes
// straight to the wrapped port once nothing is held: nothing is copied or captured.

#include "log/Pcapng.h"
#include "run/CommPort.h"
#include "serial/ByteQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pakrun {

class CCapturePort : public ICommPort {
public:
    /// Gets each piece of the capture as it is made: direction, microseconds since 1970, bytes.
    using CaptureOut = std::function<void(ECaptureDirection, std::uint64_t, const unsigned char*, int)>;
    /// Microseconds since 1970.
    using Clock = std::function<std::uint64_t()>;
    /// Whether the capture is taken now; asked at every call.
    using Listening = std::function<bool()>;

    /// At most this many received bytes are held here; more stay in the wrapped port.
    static constexpr int kMaxHeld = 1 << 20;

    /// Owns pLine. fnClock defaults to the system clock; without fnListening, the capture is
    /// always taken.
    CCapturePort(std::unique_ptr<ICommPort> pLine, CaptureOut fnOut, Clock fnClock = {}, Listening fnListening = {});

    void OpenPort(const LineSettings& settings) override;
    void ClosePort() override;
    bool IsOpen() const override { return m_line.IsOpen(); }
    std::string DeviceName() const override { return m_line.DeviceName(); }
    int InBufferCount() override;
    int OutBufferCount() override;
    int ReadBytes(unsigned char* pDst, int n) override;
    void WriteBytes(const unsigned char* pData, int nLength) override;
    void DiscardInput() override;
    void SetModemLine(EModemLine eLine, bool bOn) override { m_line.SetModemLine(eLine, bOn); }
    void SetBreak(bool bOn) override { m_line.SetBreak(bOn); }
    bool IsPacedByPeer() const override { return m_line.IsPacedByPeer(); }
    std::optional<int> SentOfLastWrite() const override { return m_line.SentOfLastWrite(); }
    std::string ServedAt() const override { return m_line.ServedAt(); }

    /// The port this one wraps.
    ICommPort& Line() { return m_line; }

    /// The system clock in microseconds since 1970.
    static std::uint64_t SystemMicroseconds();

private:
    bool IsListening() const { return !m_fnListening || m_fnListening(); }
    /// True when a call is to go straight to the wrapped port: no one listens, and nothing is
    /// held or kept from before. Forgets a write not yet captured.
    bool PassesThrough();
    /// Moves what the wrapped port has received into the held bytes, capturing it. A lost
    /// line is kept for when the held bytes have been read.
    void PullReceived();
    /// Moves what the wrapped port has received into the held bytes; what it moved.
    std::vector<unsigned char> TakeReceived();
    /// Captures the last write, if not yet done, with the bytes of it that have left;
    /// bLineLost: cut short by a lost line.
    void CaptureSent(bool bLineLost = false);
    /// Throws the kept failure of the wrapped port once nothing is held any more.
    void ThrowWhenDrained();
    void Capture(ECaptureDirection eDirection, std::uint64_t nTime, const unsigned char* pData, int nLength);

    /// A write not yet captured: its bytes and when it was made.
    struct Sending {
        std::vector<unsigned char> bytes;
        std::uint64_t nTime = 0;
        int nKnownLeft = 0;  ///< by the port's last count of bytes not yet sent
    };

    std::unique_ptr<ICommPort> m_pLine;
    ICommPort& m_line;
    CaptureOut m_fnOut;
    Clock m_fnClock;
    Listening m_fnListening;
    CByteQueue m_held;
    std::optional<CCommError> m_failure;  ///< the wrapped port's error while bytes were held
    std::optional<Sending> m_sending;
};

} // namespace pakrun
