#pragma once
// A device on a pseudo-terminal for tests: the program opens SlavePath() as its serial
// device, and this object plays the other end. A background thread reads what the program
// sends and writes queued output in order, each piece when it is due, so a test can script
// replies, delays, pieces, floods, echo and a hang-up. All members are thread-safe; every
// wait is bounded by its time-out. Linux (POSIX) only.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <termios.h>

namespace pakrun::test {

/// How the device sends: after a delay, and in pieces of nPieceSize bytes (0: whole)
/// separated by pieceGap.
struct PtyTiming {
    std::chrono::milliseconds delay{0};
    std::size_t nPieceSize = 0;
    std::chrono::milliseconds pieceGap{0};
};

class CPtyDevice {
public:
    using Clock = std::chrono::steady_clock;
    using Millis = std::chrono::milliseconds;

    using Timing = PtyTiming;

    CPtyDevice();  ///< throws std::runtime_error when no pseudo-terminal can be had
    ~CPtyDevice();
    CPtyDevice(const CPtyDevice&) = delete;
    CPtyDevice& operator=(const CPtyDevice&) = delete;

    const std::string& SlavePath() const { return m_strSlavePath; }

    /// Queues bytes for the program, sent after everything queued before.
    void Write(const std::string& strBytes, Timing timing = {});
    /// Queues nCount bytes of FloodBytes, sent as fast as the program takes them.
    void Flood(std::size_t nCount);
    /// From now on, answers every occurrence of strRequest in the input with strReply.
    void Answer(const std::string& strRequest, const std::string& strReply, Timing timing = {});
    /// Sends back everything received (or stops doing so).
    void Echo(bool bOn = true);
    /// Forgets the answers and the echo: the device stays silent.
    void Silent();
    /// Closes the device's end once everything queued before has been sent.
    void HangUp();

    /// Waits until n bytes have arrived from the program and takes them; returns fewer
    /// (all that arrived) when the time-out passes first.
    std::string ReadExactly(std::size_t n, Millis timeout);
    /// Takes whatever has arrived from the program.
    std::string ReadAvailable();
    /// Waits until every queued byte has been sent (and a queued hang-up done).
    bool WaitUntilSent(Millis timeout);
    bool IsHungUp() const;
    /// The line settings the program has set on the device (its termios). A Linux
    /// pseudo-terminal keeps baud, stop bits and odd, mark and space parity, but always
    /// reads back 8 data bits and no parity enable bit.
    termios LineSettings() const;

    /// The flood pattern: byte i is i mod 251, so a lost or repeated byte shows.
    static std::string FloodBytes(std::size_t nCount);

private:
    struct Output {
        Clock::time_point due;
        std::string strBytes;
        bool bHangUp = false;
    };
    struct Rule {
        std::string strRequest;
        std::string strReply;
        Timing timing;
        std::string strWindow;  ///< input not yet matched, at most one request long
    };

    void Run();
    int PollTimeoutLocked(bool& bWantWrite) const;
    void ReadFromMaster();
    void OnInputLocked(const std::string& strBytes);
    void FeedRuleLocked(Rule& rule, const std::string& strBytes);
    void QueueLocked(const std::string& strBytes, const Timing& timing);
    void WriteDueLocked();
    void Wake();

    std::string m_strSlavePath;
    int m_nMaster = -1;
    int m_nSlave = -1;  ///< kept open so the master never sees a hang-up of its own
    int m_wakePipe[2] = {-1, -1};

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Output> m_output;
    std::size_t m_nHeadSent = 0;  ///< bytes of the first output already written
    std::string m_strReceived;
    std::vector<Rule> m_rules;
    bool m_bEcho = false;
    bool m_bHungUp = false;
    bool m_bStop = false;
    std::thread m_thread;
};

} // namespace pakrun::test
