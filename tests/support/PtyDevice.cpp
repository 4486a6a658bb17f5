/*
 * A pseudo-terminal for tests: the program under test opens the slave path, and the test scripts
 * the far end through the master. Write and Flood queue timed output, Answer adds rules that reply
 * when a request appears in the input, Echo mirrors input back, and HangUp queues a close of the
 * master. A worker thread polls the master and a wake pipe. It appends the bytes it reads to a
 * buffer that ReadExactly and ReadAvailable take from, and it writes queued pieces once they are
 * due. All shared state is guarded by one mutex, and the condition variable wakes waiters when
 * input arrives or output drains.
 */
#include "PtyDevice.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace pakrun::test {

namespace {

[[noreturn]] void ThrowSystemError(const char* pszWhat)
{
    throw std::runtime_error(std::string(pszWhat) + ": " + std::strerror(errno));
}

// Setting the descriptor to -1 makes a second close a no-op. Elsewhere, -1 on the master means it
// has been hung up.
void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

/// Raw mode: no echo, no line editing, no translation of bytes.
void MakeRaw(int fd)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        ThrowSystemError("tcgetattr");
    ::cfmakeraw(&tio);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        ThrowSystemError("tcsetattr");
}

} // namespace

CPtyDevice::CPtyDevice()
{
    m_nMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_nMaster < 0)
        ThrowSystemError("posix_openpt");
    // If the name does not fit in 128 bytes, ptsname_r fails and the constructor throws.
    char szName[128];
    if (::grantpt(m_nMaster) != 0 || ::unlockpt(m_nMaster) != 0 ||
        ::ptsname_r(m_nMaster, szName, sizeof szName) != 0) {
        CloseFd(m_nMaster);
        ThrowSystemError("pseudo-terminal slave");
    }
    m_strSlavePath = szName;
    m_nSlave = ::open(szName, O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The wake pipe is non-blocking, so Run's drain loop stops once it is empty and Wake never
    // stalls a caller that holds the mutex.
    if (m_nSlave < 0 || ::pipe2(m_wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        CloseFd(m_nSlave);
        CloseFd(m_nMaster);
        ThrowSystemError("pseudo-terminal set-up");
    }
    MakeRaw(m_nSlave);
    ::fcntl(m_nMaster, F_SETFL, ::fcntl(m_nMaster, F_GETFL) | O_NONBLOCK);
    // The thread starts last, because Run uses every descriptor opened above.
    m_thread = std::thread([this] { Run(); });
}

CPtyDevice::~CPtyDevice()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The stop flag is set under the mutex and then Wake makes poll return, so the loop sees
        // it. The join comes before the descriptors the thread polls are closed.
        m_bStop = true;
    }
    Wake();
    m_thread.join();
    CloseFd(m_nMaster);
    CloseFd(m_nSlave);
    CloseFd(m_wakePipe[0]);
    CloseFd(m_wakePipe[1]);
}

termios CPtyDevice::LineSettings() const
{
    termios tio{};
    if (::tcgetattr(m_nSlave, &tio) != 0)
        ThrowSystemError("tcgetattr");
    return tio;
}

void CPtyDevice::Write(const std::string& strBytes, Timing timing)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QueueLocked(strBytes, timing);
}

void CPtyDevice::Flood(std::size_t nCount)
{
    Write(FloodBytes(nCount));
}

void CPtyDevice::Answer(const std::string& strRequest, const std::string& strReply, Timing timing)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rules.push_back(Rule{strRequest, strReply, timing, {}});
}

void CPtyDevice::Echo(bool bOn)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bEcho = bOn;
}

void CPtyDevice::Silent()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rules.clear();
    m_bEcho = false;
}

void CPtyDevice::HangUp()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The hang-up joins the back of the queue, so output queued earlier is written before the
        // master is closed.
        m_output.push_back(Output{Clock::now(), {}, true});
    }
    Wake();
}

std::string CPtyDevice::ReadExactly(std::size_t n, Millis timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // On timeout this returns whatever has arrived, which may be fewer than n bytes. For example,
    // with 3 bytes received and n = 5, it returns those 3.
    m_changed.wait_for(lock, timeout, [&] { return m_strReceived.size() >= n; });
    const std::string strTaken = m_strReceived.substr(0, n);
    m_strReceived.erase(0, strTaken.size());
    return strTaken;
}

std::string CPtyDevice::ReadAvailable()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string strTaken;
    strTaken.swap(m_strReceived);
    return strTaken;
}

bool CPtyDevice::WaitUntilSent(Millis timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_output.empty(); });
}

bool CPtyDevice::IsHungUp() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bHungUp;
}

std::string CPtyDevice::FloodBytes(std::size_t nCount)
{
    std::string strBytes(nCount, '\0');
    // The bytes cycle from 0 to 250 and include NUL: byte 251 is 0 again.
    for (std::size_t i = 0; i < nCount; ++i)
        strBytes[i] = static_cast<char>(i % 251);
    return strBytes;
}

void CPtyDevice::Run()
{
    for (;;) {
        bool bWantWrite = false;
        int nTimeout = -1;
        int nMaster = -1;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_bStop)
                return;
            nTimeout = PollTimeoutLocked(bWantWrite);
            nMaster = m_nMaster;
        }
        // POLLOUT is asked for only when the head piece is due, so poll does not spin on an
        // always-writable master.
        pollfd fds[2] = {{nMaster, static_cast<short>(POLLIN | (bWantWrite ? POLLOUT : 0)), 0},
                         {m_wakePipe[0], POLLIN, 0}};
        // EINTR just goes round the loop again; any other poll error ends the thread.
        if (::poll(fds, 2, nTimeout) < 0 && errno != EINTR)
            return;
        char buf[64];
        // All pending wake bytes are drained, since one pass re-evaluates everything they asked
        // for.
        while (::read(m_wakePipe[0], buf, sizeof buf) > 0) {
        }
        if (fds[0].revents & POLLIN)
            ReadFromMaster();
        std::lock_guard<std::mutex> lock(m_mutex);
        WriteDueLocked();
    }
}

int CPtyDevice::PollTimeoutLocked(bool& bWantWrite) const
{
    if (m_output.empty() || m_nMaster < 0)
        return -1;
    const auto now = Clock::now();
    if (m_output.front().due <= now) {
        bWantWrite = true;
        return -1;
    }
    // Rounding up keeps poll from waking a fraction early with nothing due. For example, 2.3 ms
    // becomes 3.
    const auto wait = std::chrono::ceil<Millis>(m_output.front().due - now);
    return static_cast<int>(wait.count());
}

void CPtyDevice::ReadFromMaster()
{
    char buf[65536];
    // The read happens outside the mutex. A result of zero or less (no data, end of file or an
    // error) is ignored.
    const ssize_t n = ::read(m_nMaster, buf, sizeof buf);
    if (n <= 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    OnInputLocked(std::string(buf, static_cast<std::size_t>(n)));
    m_changed.notify_all();
}

void CPtyDevice::OnInputLocked(const std::string& strBytes)
{
    m_strReceived += strBytes;
    // Echoed bytes are queued before any rule's reply to the same input.
    if (m_bEcho)
        QueueLocked(strBytes, Timing{});
    for (Rule& rule : m_rules)
        FeedRuleLocked(rule, strBytes);
}

void CPtyDevice::FeedRuleLocked(Rule& rule, const std::string& strBytes)
{
    rule.strWindow += strBytes;
    for (;;) {
        const auto nAt = rule.strWindow.find(rule.strRequest);
        if (nAt == std::string::npos)
            break;
        // Each match queues one reply. For example, with the request "AB", the window "xABAB"
        // queues two replies and leaves the window empty.
        rule.strWindow.erase(0, nAt + rule.strRequest.size());
        QueueLocked(rule.strReply, rule.timing);
    }
    // Keep only what could still begin a request.
    const std::size_t nKeep = rule.strRequest.empty() ? 0 : rule.strRequest.size() - 1;
    // Only the last request-size minus one bytes are kept, so a request split across reads is
    // still found. For example, with "ABC", the read "xxAB" keeps "AB", and a later "C" completes
    // it.
    if (rule.strWindow.size() > nKeep)
        rule.strWindow.erase(0, rule.strWindow.size() - nKeep);
}

void CPtyDevice::QueueLocked(const std::string& strBytes, const Timing& timing)
{
    if (strBytes.empty())
        return;
    auto due = Clock::now() + timing.delay;
    // A piece size of 0 means one piece. For example, 10 bytes with a piece size of 4 give pieces
    // of 4, 4 and 2 bytes, due at delay, delay+gap and delay+2·gap.
    const std::size_t nPiece = timing.nPieceSize ? timing.nPieceSize : strBytes.size();
    for (std::size_t nAt = 0; nAt < strBytes.size(); nAt += nPiece) {
        m_output.push_back(Output{due, strBytes.substr(nAt, nPiece), false});
        due += timing.pieceGap;
    }
    Wake();
}

void CPtyDevice::WriteDueLocked()
{
    // After a hang-up, nothing queued can be written; the queue is dropped and waiters are woken,
    // so WaitUntilSent returns true.
    if (m_nMaster < 0 && !m_output.empty()) {
        m_output.clear();  // hung up: nothing more can be sent
        m_nHeadSent = 0;
        m_changed.notify_all();
        return;
    }
    const auto now = Clock::now();
    while (!m_output.empty() && m_output.front().due <= now) {
        Output& head = m_output.front();
        // Once the master is closed here, later due entries are popped without being written.
        if (head.bHangUp) {
            CloseFd(m_nMaster);
            m_bHungUp = true;
        } else if (m_nMaster >= 0) {
            const ssize_t n = ::write(m_nMaster, head.strBytes.data() + m_nHeadSent,
                                      head.strBytes.size() - m_nHeadSent);
            if (n < 0)
                break;  // the program has not taken enough yet: wait until writable
            m_nHeadSent += static_cast<std::size_t>(n);
            // After a partial write, the head stays queued and m_nHeadSent keeps the offset, so
            // the next write continues mid-piece.
            if (m_nHeadSent < head.strBytes.size())
                break;
        }
        m_nHeadSent = 0;
        m_output.pop_front();
        m_changed.notify_all();
    }
}

void CPtyDevice::Wake()
{
    const char by = 1;
    // The result is ignored: if the pipe is full, the wake bytes already pending are enough to
    // wake the worker.
    [[maybe_unused]] const ssize_t n = ::write(m_wakePipe[1], &by, 1);
}

} // namespace pakrun::test
