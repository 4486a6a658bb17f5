#pragma once
// A COM port through the Win32 comm calls, with the C++ standard library only (so that its
// tests run under wine without Qt): CreateFile opens \\.\COMn exclusively for overlapped
// I/O, SetCommState sets the line one setting at a time (1.5 stop bits as ONE5STOPBITS), and
// a thread of its own moves received bytes into a bounded buffer and writes the queued
// bytes, one write at a time so that they leave in order; ClearCommError tells the driver's
// output queue. While the buffer is full no read is pending, so the driver holds what comes
// next (and the device is held back by the driver's flow). Failures are Win32 error codes;
// the serial device (DevicePortWin.cpp) words them.

#include "run/CommPort.h"
#include "script/LineSettings.h"
#include "serial/ByteQueue.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pakrun {

/// The setting a driver refused.
enum class ELineSetting { Handshake, Baud, Parity, DataBits, StopBits };

class CWinComm {
public:
    /// nMaxHeld: the most received bytes held, not yet read.
    explicit CWinComm(std::size_t nMaxHeld = kMaxInputHeld);
    ~CWinComm();
    CWinComm(const CWinComm&) = delete;
    CWinComm& operator=(const CWinComm&) = delete;

    /// Opens strName (COM3, or a path that begins with two backslashes) with no sharing;
    /// returns 0, or the Win32 error and nothing is open.
    unsigned long Open(const std::string& strName);
    /// Binary, no flow control, then each setting in turn; returns 0, or the Win32 error with
    /// eRefused the setting the driver would not take.
    unsigned long SetLine(const LineSettings& settings, ELineSetting& eRefused);
    /// Raises or lowers DTR and RTS; a device without modem lines refuses, which is no failure.
    void SetModemLines(bool bRaiseDtr, bool bRaiseRts);
    /// Raises (bOn) or lowers one modem line; returns 0, or the Win32 error.
    unsigned long SetModemLine(EModemLine eLine, bool bOn);
    /// Starts (bOn) or ends a break on the line; returns 0, or the Win32 error.
    unsigned long SetBreak(bool bOn);
    /// fnChanged is called on the I/O thread whenever bytes have come, a write has ended or
    /// the line has failed; set it before StartIo.
    void SetOnChange(std::function<void()> fnChanged) { m_fnChanged = std::move(fnChanged); }
    /// Starts the I/O thread (once the line is set): received bytes wait in a buffer of at
    /// most nMaxHeld bytes, written bytes in a queue.
    void StartIo();
    /// Stops the I/O thread, drops what waits to be written and closes the handle; nothing
    /// when closed.
    void Close();
    bool IsOpen() const { return m_hPort != nullptr; }

    /// Bytes received and not yet read.
    std::size_t Available() const;
    /// Removes up to n received bytes into pDst, in arrival order; returns how many. A read
    /// that makes room in a full buffer lets the I/O thread read the driver again.
    std::size_t Read(unsigned char* pDst, std::size_t n);
    /// Drops every received byte, the driver's included.
    void DiscardInput();
    /// True once reading met a line that went away (the bytes before it stay readable).
    bool IsLost() const;

    /// Queues n bytes for writing; they go out in the order they were queued.
    void Write(const unsigned char* pData, std::size_t n);
    /// Bytes queued and not yet on the line (the driver's output queue included).
    std::size_t OutQueue() const;
    /// The error of a write that failed, else 0.
    unsigned long WriteError() const;

private:
    class CIoLoop;

    /// Tells the I/O thread to look again (bytes to write, room to read into).
    void Kick();

    std::size_t m_nMaxHeld;
    std::function<void()> m_fnChanged;
    void* m_hPort = nullptr;  ///< the comm handle (HANDLE)
    void* m_hStop = nullptr;  ///< an event that ends the I/O thread
    void* m_hKick = nullptr;  ///< an event that tells the I/O thread to look again
    std::thread m_io;
    mutable std::mutex m_mutex;  ///< guards what follows, shared with the I/O thread
    std::deque<unsigned char> m_received;
    bool m_bLost = false;
    std::vector<unsigned char> m_toWrite;  ///< queued, not yet handed to WriteFile
    std::size_t m_nWriting = 0;            ///< bytes of the write in progress
    unsigned long m_dwWriteError = 0;
};

} // namespace pakrun
