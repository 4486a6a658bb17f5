#include "serial/WinComm.h"

#include <algorithm>
#include <utility>

#ifndef NOMINMAX
#define NOMINMAX  // the Windows SDK would make min and max macros, breaking std::min below
#endif
#include <windows.h>

namespace pakrun {

namespace {

/// A read takes what the driver holds, in pieces of at most this many bytes.
constexpr DWORD kReadChunk = 64 * 1024;
/// A read that no byte ends returns after this many ms (and the I/O thread looks again).
constexpr DWORD kReadPollMs = 50;

HANDLE AsHandle(void* p)
{
    return static_cast<HANDLE>(p);
}

/// The path CreateFile opens for a device name: \\.\COMn, the form COM10 and above need.
std::string DevicePath(const std::string& strName)
{
    return strName.rfind("\\\\", 0) == 0 ? strName : "\\\\.\\" + strName;
}

BYTE ToDcbParity(EParity parity)
{
    switch (parity) {
    case EParity::Even: return EVENPARITY;
    case EParity::Odd: return ODDPARITY;
    case EParity::Mark: return MARKPARITY;
    case EParity::Space: return SPACEPARITY;
    case EParity::None: break;
    }
    return NOPARITY;
}

BYTE ToDcbStopBits(EStopBits stopBits)
{
    switch (stopBits) {
    case EStopBits::OneAndHalf: return ONE5STOPBITS;
    case EStopBits::Two: return TWOSTOPBITS;
    case EStopBits::One: break;
    }
    return ONESTOPBIT;
}

/// An event for an OVERLAPPED (manual reset, not signalled).
HANDLE MakeEvent()
{
    return ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

} // namespace

/// The I/O thread: keeps a read pending, which ends when bytes come (or the line fails), and
/// writes the queue one write at a time; it waits for the read, the write in progress, bytes
/// queued, or the end.
class CWinComm::CIoLoop {
public:
    explicit CIoLoop(CWinComm& comm)
        : m_comm(comm), m_hPort(AsHandle(comm.m_hPort)), m_hStop(AsHandle(comm.m_hStop)), m_buffer(kReadChunk)
    {
        m_read.hEvent = MakeEvent();
        m_write.hEvent = MakeEvent();
    }
    ~CIoLoop()
    {
        // A pending operation must end before its OVERLAPPED does.
        DWORD dwDone = 0;
        for (auto [pOverlapped, bPending] : {std::pair(&m_read, m_bReading), std::pair(&m_write, m_bWriting)}) {
            if (bPending) {
                ::CancelIoEx(m_hPort, pOverlapped);
                ::GetOverlappedResult(m_hPort, pOverlapped, &dwDone, TRUE);
            }
        }
        ::CloseHandle(m_read.hEvent);
        ::CloseHandle(m_write.hEvent);
    }
    CIoLoop(const CIoLoop&) = delete;
    CIoLoop& operator=(const CIoLoop&) = delete;

    void Run()
    {
        while (Read() && Write()) {
            HANDLE waits[4] = {m_hStop, AsHandle(m_comm.m_hKick)};
            DWORD nWaits = 2;
            if (m_bReading)
                waits[nWaits++] = m_read.hEvent;
            if (m_bWriting)
                waits[nWaits++] = m_write.hEvent;
            if (::WaitForMultipleObjects(nWaits, waits, FALSE, INFINITE) == WAIT_OBJECT_0)
                break;
        }
        // A line that failed is told to whoever waits for the port.
        Changed();
    }

private:
    /// Takes the bytes of a finished read and starts the next; false when the line is gone
    /// or closing. A read asks for what the driver holds, or for 1 byte when it holds none:
    /// that one ends when a byte comes (on Windows also after the poll interval, with none),
    /// since wine ends a read only when all it asked for has come. It asks for no more than
    /// the buffer has room for, and with no room none is pending until a Read makes some.
    bool Read()
    {
        for (;;) {
            DWORD dwRead = 0;
            std::size_t nRoom = 0;
            if (m_bReading) {
                if (!::GetOverlappedResult(m_hPort, &m_read, &dwRead, FALSE)) {
                    const DWORD dwError = ::GetLastError();
                    if (dwError == ERROR_IO_INCOMPLETE)
                        return true;
                    m_bReading = false;
                    return Lose();
                }
                m_bReading = false;
            }
            {
                const std::lock_guard<std::mutex> lock(m_comm.m_mutex);
                m_comm.m_received.insert(m_comm.m_received.end(), m_buffer.begin(), m_buffer.begin() + dwRead);
                nRoom = m_comm.m_nMaxHeld - std::min(m_comm.m_nMaxHeld, m_comm.m_received.size());
            }
            if (dwRead > 0)
                Changed();
            if (nRoom == 0)
                return true;
            DWORD dwErrors = 0;
            COMSTAT stat{};
            if (!::ClearCommError(m_hPort, &dwErrors, &stat))
                return Lose();
            const DWORD dwWanted =
                static_cast<DWORD>(std::min<std::size_t>(std::clamp<DWORD>(stat.cbInQue, 1, kReadChunk), nRoom));
            ::ResetEvent(m_read.hEvent);
            if (!::ReadFile(m_hPort, m_buffer.data(), dwWanted, nullptr, &m_read) && ::GetLastError() != ERROR_IO_PENDING)
                return Lose();
            m_bReading = true;
        }
    }

    /// A read failed: a close cancels it, any other failure is a line that went away.
    bool Lose()
    {
        if (::WaitForSingleObject(m_hStop, 0) != WAIT_OBJECT_0) {
            const std::lock_guard<std::mutex> lock(m_comm.m_mutex);
            m_comm.m_bLost = true;
        }
        return false;
    }

    /// Ends the write in progress when it has finished, and starts the next with all bytes
    /// queued meanwhile; false when a write failed.
    bool Write()
    {
        if (m_bWriting) {
            DWORD dwDone = 0;
            if (!::GetOverlappedResult(m_hPort, &m_write, &dwDone, FALSE)) {
                const DWORD dwError = ::GetLastError();
                if (dwError == ERROR_IO_INCOMPLETE)
                    return true;
                return Fail(dwError);
            }
            m_bWriting = false;
            // A write that took part of the bytes leaves the rest first in line.
            m_writing.erase(m_writing.begin(), m_writing.begin() + std::min<std::size_t>(dwDone, m_writing.size()));
            Changed();
        }
        {
            const std::lock_guard<std::mutex> lock(m_comm.m_mutex);
            m_writing.insert(m_writing.end(), m_comm.m_toWrite.begin(), m_comm.m_toWrite.end());
            m_comm.m_toWrite.clear();
            m_comm.m_nWriting = m_writing.size();
        }
        if (m_writing.empty())
            return true;
        ::ResetEvent(m_write.hEvent);
        if (!::WriteFile(m_hPort, m_writing.data(), static_cast<DWORD>(m_writing.size()), nullptr, &m_write)
            && ::GetLastError() != ERROR_IO_PENDING)
            return Fail(::GetLastError());
        m_bWriting = true;
        return true;
    }

    bool Fail(DWORD dwError)
    {
        m_bWriting = false;
        const std::lock_guard<std::mutex> lock(m_comm.m_mutex);
        m_comm.m_dwWriteError = dwError;
        return false;
    }

    void Changed()
    {
        if (m_comm.m_fnChanged)
            m_comm.m_fnChanged();
    }

    CWinComm& m_comm;
    HANDLE m_hPort;
    HANDLE m_hStop;
    OVERLAPPED m_read{};   ///< of the read pending
    OVERLAPPED m_write{};  ///< of the write in progress
    bool m_bReading = false;
    bool m_bWriting = false;
    std::vector<unsigned char> m_writing;  ///< the bytes of the write in progress
    std::vector<unsigned char> m_buffer;   ///< room for a read
};

CWinComm::CWinComm(std::size_t nMaxHeld) : m_nMaxHeld(nMaxHeld) {}

CWinComm::~CWinComm()
{
    Close();
}

unsigned long CWinComm::Open(const std::string& strName)
{
    Close();
    // No sharing: a port another handle holds is refused, and no one opens it beside us.
    const HANDLE hPort = ::CreateFileA(DevicePath(strName).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (hPort == INVALID_HANDLE_VALUE)
        return ::GetLastError();
    m_hPort = hPort;
    // A read ends as soon as bytes have come, with what the driver holds (or when it has all
    // it asked for), or after the poll interval with none.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = kReadPollMs;
    ::SetCommTimeouts(hPort, &timeouts);
    return 0;
}

unsigned long CWinComm::SetLine(const LineSettings& settings, ELineSetting& eRefused)
{
    const HANDLE hPort = AsHandle(m_hPort);
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    eRefused = ELineSetting::Handshake;
    if (!::GetCommState(hPort, &dcb))
        return ::GetLastError();
    // Binary, no flow control, no character replaced or dropped, no abort on an error; the
    // modem lines are left to SetModemLines.
    dcb.fBinary = TRUE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    // The line starts from 8N1, whatever it was left at: one stop bit goes with every number
    // of data bits, so no step below meets a pair the driver refuses (5 data bits with 2 stop
    // bits, 6 to 8 with 1.5) before the last.
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.fParity = FALSE;
    dcb.StopBits = ONESTOPBIT;
    const auto apply = [&](ELineSetting eSetting) {
        eRefused = eSetting;
        return ::SetCommState(hPort, &dcb) ? 0UL : ::GetLastError();
    };
    unsigned long dwError = apply(ELineSetting::Handshake);
    dcb.BaudRate = static_cast<DWORD>(settings.nBaud);
    if (dwError == 0)
        dwError = apply(ELineSetting::Baud);
    dcb.Parity = ToDcbParity(settings.parity);
    dcb.fParity = settings.parity != EParity::None;
    if (dwError == 0)
        dwError = apply(ELineSetting::Parity);
    dcb.ByteSize = static_cast<BYTE>(settings.nDataBits);
    if (dwError == 0)
        dwError = apply(ELineSetting::DataBits);
    // 1.5 stop bits are ONE5STOPBITS, which Windows takes with 5 data bits only.
    dcb.StopBits = ToDcbStopBits(settings.stopBits);
    if (dwError == 0)
        dwError = apply(ELineSetting::StopBits);
    return dwError;
}

void CWinComm::SetModemLines(bool bRaiseDtr, bool bRaiseRts)
{
    SetModemLine(EModemLine::Dtr, bRaiseDtr);
    SetModemLine(EModemLine::Rts, bRaiseRts);
}

unsigned long CWinComm::SetModemLine(EModemLine eLine, bool bOn)
{
    const DWORD dwFunction = eLine == EModemLine::Dtr ? (bOn ? SETDTR : CLRDTR) : (bOn ? SETRTS : CLRRTS);
    return ::EscapeCommFunction(AsHandle(m_hPort), dwFunction) ? 0UL : ::GetLastError();
}

unsigned long CWinComm::SetBreak(bool bOn)
{
    const HANDLE hPort = AsHandle(m_hPort);
    return (bOn ? ::SetCommBreak(hPort) : ::ClearCommBreak(hPort)) ? 0UL : ::GetLastError();
}

void CWinComm::StartIo()
{
    ::PurgeComm(AsHandle(m_hPort), PURGE_RXCLEAR | PURGE_TXCLEAR);
    m_hStop = MakeEvent();
    m_hKick = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_io = std::thread([this] { CIoLoop(*this).Run(); });
}

void CWinComm::Close()
{
    if (m_hPort == nullptr)
        return;
    if (m_hStop != nullptr)
        ::SetEvent(AsHandle(m_hStop));
    ::CancelIoEx(AsHandle(m_hPort), nullptr);
    if (m_io.joinable())
        m_io.join();
    for (void* pHandle : {m_hPort, m_hStop, m_hKick}) {
        if (pHandle != nullptr)
            ::CloseHandle(AsHandle(pHandle));
    }
    m_hPort = m_hStop = m_hKick = nullptr;
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_received.clear();
    m_bLost = false;
    m_toWrite.clear();
    m_nWriting = 0;
    m_dwWriteError = 0;
}

std::size_t CWinComm::Available() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_received.size();
}

std::size_t CWinComm::Read(unsigned char* pDst, std::size_t n)
{
    std::size_t nTaken = 0;
    bool bWasFull = false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        bWasFull = m_received.size() >= m_nMaxHeld;
        nTaken = std::min(n, m_received.size());
        std::copy_n(m_received.begin(), nTaken, pDst);
        m_received.erase(m_received.begin(), m_received.begin() + static_cast<std::ptrdiff_t>(nTaken));
    }
    if (bWasFull && nTaken > 0)
        Kick();
    return nTaken;
}

void CWinComm::DiscardInput()
{
    ::PurgeComm(AsHandle(m_hPort), PURGE_RXCLEAR);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_received.clear();
    }
    Kick();
}

bool CWinComm::IsLost() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_bLost;
}

void CWinComm::Write(const unsigned char* pData, std::size_t n)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_toWrite.insert(m_toWrite.end(), pData, pData + n);
    }
    Kick();
}

void CWinComm::Kick()
{
    if (m_hKick != nullptr)
        ::SetEvent(AsHandle(m_hKick));
}

std::size_t CWinComm::OutQueue() const
{
    std::size_t nQueued = 0;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        nQueued = m_toWrite.size() + m_nWriting;
    }
    // The driver's output queue; the bytes of the write in progress may be in it already:
    // count them once.
    DWORD dwErrors = 0;
    COMSTAT stat{};
    const std::size_t nDriver = ::ClearCommError(AsHandle(m_hPort), &dwErrors, &stat) ? stat.cbOutQue : 0;
    return std::max(nQueued, nDriver);
}

unsigned long CWinComm::WriteError() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_dwWriteError;
}

} // namespace pakrun
