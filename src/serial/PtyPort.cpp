/*
 * Implements the pseudo-terminal port. OpenPort makes the pty (MakePty), puts the line settings on
 * its slave end (ApplySettings) and makes the optional link (MakeLink), then sets Qt notifiers on
 * the master descriptor and announces the slave path. Bytes the client writes go from the master
 * through ReadMaster into m_input, where ReadBytes and InBufferCount take them. Bytes the run
 * sends queue in m_strPending and leave through WritePending, which the write notifier resumes
 * when the master takes more. ClosePort undoes an open in order: notifiers, link, a bounded wait
 * for the client to read, then both descriptors and buffers.
 */
#include "serial/PtyPort.h"

#include "serial/CommText.h"
#include "serial/Leftovers.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include <chrono>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace pakrun {

namespace {

/// The termios speed of a standard baud rate; a pty keeps no other.
speed_t SpeedOf(int nBaud)
{
    static constexpr std::array<std::pair<int, speed_t>, 18> kSpeeds{{
        {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200}, {300, B300}, {600, B600},
        {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800}, {9600, B9600}, {19200, B19200},
        {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400}}};
    for (const auto& [nRate, speed] : kSpeeds) {
        if (nRate == nBaud)
            return speed;
    }
    // B0 means no match here, and ApplySettings then leaves the pty's speed as it was, so a rate
    // such as 14400 is not applied.
    return B0;
}

// Closes fd only when it is open and always leaves it at -1, so a second call, as from ClosePort
// after a failed open, does nothing.
void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

CPtyPort::CPtyPort(std::string strDevice, std::string strLink, DeviceAnnouncer fnAnnounce)
    : m_strDevice(std::move(strDevice)), m_strLink(std::move(strLink)), m_fnAnnounce(std::move(fnAnnounce))
{
}

CPtyPort::~CPtyPort()
{
    ClosePort();
}

void CPtyPort::OpenPort(const LineSettings& settings)
{
    // Closing first lets OpenPort run on an open port: the old pty, link and notifiers go before
    // new ones are made.
    ClosePort();
    try {
        MakePty();
        ApplySettings(settings);
        MakeLink();
    } catch (...) {
        // A throw from any of the three steps leaves part of a pty behind; ClosePort releases
        // whatever exists before the error goes on to the caller.
        ClosePort();
        throw;
    }
    // The notifiers are made only after every step succeeded, so a failed open leaves none
    // watching a closed descriptor.
    m_pReadNotifier = std::make_unique<QSocketNotifier>(m_nMaster, QSocketNotifier::Read);
    // The context object is the notifier itself, so the connection ends when ClosePort resets the
    // notifier.
    QObject::connect(m_pReadNotifier.get(), &QSocketNotifier::activated, m_pReadNotifier.get(), [this] { ReadMaster(); });
    m_pWriteNotifier = std::make_unique<QSocketNotifier>(m_nMaster, QSocketNotifier::Write);
    // An idle, writable master would fire this notifier over and over, so it starts off and
    // WritePending enables it only while bytes are queued.
    m_pWriteNotifier->setEnabled(false);
    QObject::connect(m_pWriteNotifier.get(), &QSocketNotifier::activated, m_pWriteNotifier.get(), [this] {
        // Nothing is thrown into the event loop: the next operation meets the failure again.
        try {
            WritePending();
        } catch (const CCommError&) {
            m_pWriteNotifier->setEnabled(false);
        }
    });
    // Marks the fresh pty so that the first DiscardInput keeps what the client sent.
    m_bJustOpened = true;
    if (m_fnAnnounce)
        m_fnAnnounce(ServedAt());
}

void CPtyPort::MakePty()
{
    // O_NOCTTY keeps the master from becoming this process's controlling terminal; grantpt and
    // unlockpt must both succeed before the slave path can be opened.
    m_nMaster = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_nMaster < 0 || ::grantpt(m_nMaster) != 0 || ::unlockpt(m_nMaster) != 0)
        Fail(CCommText::tr("疑似端末を作れません（%1）").arg(CCommText::SystemCause(errno)));
    ::fcntl(m_nMaster, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_nMaster, F_SETFL, ::fcntl(m_nMaster, F_GETFL) | O_NONBLOCK);
    std::array<char, PATH_MAX> szName{};
    if (::ptsname_r(m_nMaster, szName.data(), szName.size()) != 0)
        Fail(CCommText::tr("疑似端末を作れません（%1）").arg(CCommText::SystemCause(errno)));
    m_strSlavePath = szName.data();
    // The slave is opened here as well and held until close, so no hang-up comes when a client has
    // it closed.
    m_nSlave = ::open(m_strSlavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_nSlave < 0)
        Fail(CCommText::tr("疑似端末を作れません（%1）").arg(CCommText::SystemCause(errno)));
}

void CPtyPort::ApplySettings(const LineSettings& settings)
{
    termios tio {};
    if (::tcgetattr(m_nSlave, &tio) != 0)
        Fail(CCommText::tr("疑似端末を設定できません（%1）").arg(CCommText::SystemCause(errno)));
    ::cfmakeraw(&tio);
    if (const speed_t speed = SpeedOf(settings.nBaud); speed != B0)
        ::cfsetspeed(&tio, speed);
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    // All size, parity and stop flags are cleared before the chosen ones are added; kSizes is
    // indexed by nDataBits - 5, so 5 gives CS5 and 8 gives CS8.
    tio.c_cflag = (tio.c_cflag & ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB)) | kSizes[settings.nDataBits - 5];
    switch (settings.parity) {
    case EParity::None: break;
    case EParity::Even: tio.c_cflag |= PARENB; break;
    case EParity::Odd: tio.c_cflag |= PARENB | PARODD; break;
    // With CMSPAR the parity bit is fixed: mark (PARODD set) sends it as 1, space (PARODD clear)
    // as 0.
    case EParity::Mark: tio.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case EParity::Space: tio.c_cflag |= PARENB | CMSPAR; break;
    }
    // Both 1.5 and 2 stop bits set CSTOPB, since termios has no flag for 1.5.
    if (settings.stopBits != EStopBits::One)
        tio.c_cflag |= CSTOPB;
    if (::tcsetattr(m_nSlave, TCSANOW, &tio) != 0)
        Fail(CCommText::tr("疑似端末を設定できません（%1）").arg(CCommText::SystemCause(errno)));
}

void CPtyPort::MakeLink()
{
    if (m_strLink.empty())
        return;
    // The link name is recorded before symlink is tried; a false return fails the open, and a
    // failed symlink forgets the name again below.
    if (!RememberLeftover(m_strLink))
        Fail(CCommText::tr("リンク %1 を作れません（開いている pty:// が多すぎます）").arg(FromUtf8(m_strLink)));
    if (::symlink(m_strSlavePath.c_str(), m_strLink.c_str()) != 0) {
        // errno is saved at once, because ForgetLeftover may change it before the cases below read
        // it.
        const int nError = errno;
        ForgetLeftover(m_strLink);
        // symlink does not overwrite, so an existing file of that name shows up as EEXIST.
        if (nError == EEXIST)
            Fail(CCommText::tr("%1 はもうあります。置き換えないので、ないリンクの名前を指定して下さい").arg(FromUtf8(m_strLink)));
        // The system's word for ENOENT here is about the folder, not a device.
        if (nError == ENOENT)
            Fail(CCommText::tr("リンク %1 を作れません（フォルダ %2 がありません）")
                     .arg(FromUtf8(m_strLink), QFileInfo(FromUtf8(m_strLink)).path()));
        Fail(CCommText::tr("リンク %1 を作れません（%2）").arg(FromUtf8(m_strLink), CCommText::SystemCause(nError)));
    }
    // Set only once symlink succeeded, so RemoveLink never touches a name that this port did not
    // create.
    m_bLinkMade = true;
}

void CPtyPort::RemoveLink()
{
    if (!m_bLinkMade)
        return;
    // Cleared first, so a second RemoveLink does nothing.
    m_bLinkMade = false;
    // Only the link this port made: a file put in its place since stays.
    std::array<char, PATH_MAX> szTarget{};
    // readlink writes no terminator, so one byte is kept back and the returned length bounds the
    // comparison; a name that is no longer a link makes readlink return -1 and nothing is
    // unlinked.
    const ssize_t nLength = ::readlink(m_strLink.c_str(), szTarget.data(), szTarget.size() - 1);
    if (nLength >= 0 && std::string(szTarget.data(), static_cast<std::size_t>(nLength)) == m_strSlavePath)
        ::unlink(m_strLink.c_str());
    ForgetLeftover(m_strLink);
}

void CPtyPort::ClosePort()
{
    // The notifiers go before the descriptors they watch are closed.
    m_pReadNotifier.reset();
    m_pWriteNotifier.reset();
    RemoveLink();
    // LetClientRead writes to the master and polls the slave, so it must run before either
    // descriptor is closed.
    LetClientRead();
    CloseFd(m_nSlave);
    CloseFd(m_nMaster);
    m_input.Clear();
    m_strPending.clear();
}

int CPtyPort::InBufferCount()
{
    CheckOpen();
    // Pulls what the client has written before counting, so the count is current even while the
    // event loop is not running.
    ReadMaster();
    return m_input.Count();
}

int CPtyPort::OutBufferCount()
{
    CheckOpen();
    // Pushes queued bytes first; what remains is what the master would not take yet.
    WritePending();
    return static_cast<int>(std::min<std::size_t>(m_strPending.size(), INT_MAX));
}

int CPtyPort::ReadBytes(unsigned char* pDst, int n)
{
    CheckOpen();
    // The master is read only when nothing is held, which saves a system call while the queue
    // still has data.
    if (m_input.Size() == 0)
        ReadMaster();
    const int nRead = m_input.Read(pDst, n);
    // Reading frees room, so a notifier that ReadMaster turned off at kMaxHeld is turned on again;
    // if the queue is still full, the next ReadMaster turns it off again.
    if (m_pReadNotifier)
        m_pReadNotifier->setEnabled(true);
    return nRead;
}

void CPtyPort::WriteBytes(const unsigned char* pData, int nLength)
{
    CheckOpen();
    if (nLength <= 0)
        return;
    // Appending behind any unsent bytes keeps the order of sends; on a write error WritePending
    // throws and the bytes stay queued.
    m_strPending.append(reinterpret_cast<const char*>(pData), static_cast<std::size_t>(nLength));
    WritePending();
}

void CPtyPort::DiscardInput()
{
    CheckOpen();
    // The run drops what came before it; on a new pty that is the client's first request.
    if (std::exchange(m_bJustOpened, false))
        return;
    // What is still waiting in the system is taken in before the clear, so bytes the client sent
    // earlier are dropped too, not only those already held.
    ReadMaster();
    m_input.Clear();
}

void CPtyPort::LetClientRead()
{
    // Closing the master ends the pty at once: what the client has not read yet is lost.
    const auto deadline = std::chrono::steady_clock::now() + kCloseLinger;
    // Ends early when the slave is closed, a write fails, or nothing is left to send and the slave
    // has nothing unread; otherwise it checks again every millisecond until kCloseLinger has
    // passed.
    while (m_nSlave >= 0 && std::chrono::steady_clock::now() < deadline) {
        try {
            WritePending();
        } catch (const CCommError&) {
            return;
        }
        // poll, unlike TIOCINQ, first moves what is on its way into the client's input.
        pollfd unread{m_nSlave, POLLIN, 0};
        // A poll with timeout 0 only checks; a result of 0, an error, or no POLLIN means the
        // client has read everything.
        if (m_strPending.empty() && (::poll(&unread, 1, 0) <= 0 || (unread.revents & POLLIN) == 0))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void CPtyPort::ReadMaster()
{
    if (m_nMaster < 0)
        return;
    char buf[16384];
    // Stops once kMaxHeld bytes are held; a single read can still go up to 16384 bytes past that
    // check.
    while (m_input.Size() < kMaxHeld) {
        const ssize_t nRead = ::read(m_nMaster, buf, sizeof buf);
        if (nRead > 0) {
            m_input.Append(buf, static_cast<std::size_t>(nRead));
            continue;
        }
        // EINTR retries the read; a result of 0 or any other error ends the loop, as EAGAIN does.
        if (nRead < 0 && errno == EINTR)
            continue;
        // EAGAIN: nothing more now. The other end is held open here, so no hang-up comes.
        break;
    }
    // Full: the notifier would fire again at once; reading resumes once the run reads.
    if (m_pReadNotifier)
        m_pReadNotifier->setEnabled(m_input.Size() < kMaxHeld);
}

void CPtyPort::WritePending()
{
    while (!m_strPending.empty()) {
        // A partial write erases just the bytes taken: if 10 of 25 go out, 15 stay queued for the
        // next round.
        const ssize_t nWritten = ::write(m_nMaster, m_strPending.data(), m_strPending.size());
        if (nWritten > 0) {
            m_strPending.erase(0, static_cast<std::size_t>(nWritten));
            continue;
        }
        if (nWritten < 0 && errno == EINTR)
            continue;
        // EAGAIN means the master is full, and the bytes wait for the write notifier; any other
        // error counts as a lost line.
        if (nWritten < 0 && errno != EAGAIN)
            throw CCommError(m_strDevice, Utf8(CCommText::tr("書き込みに失敗しました（%1）").arg(CCommText::SystemCause(errno))),
                             ECommFailure::LineLost);
        break;
    }
    if (m_pWriteNotifier)
        m_pWriteNotifier->setEnabled(!m_strPending.empty());
}

void CPtyPort::CheckOpen() const
{
    // The master descriptor serves as the open flag: it is -1 after ClosePort or after a failed
    // open.
    if (m_nMaster < 0)
        throw CCommError(m_strDevice, Utf8(CCommText::tr("ポートが開いていません")));
}

void CPtyPort::Fail(const QString& strCause) const
{
    throw CCommError(m_strDevice, Utf8(strCause));
}

} // namespace pakrun
