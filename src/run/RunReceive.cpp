// The receiving commands of a run: the receive matcher and the input drain.

#include "run/PacketMatcher.h"
#include "run/RunEngine.h"
#include "run/WaitTimerGuard.h"
#include "script/Messages.h"

#include <algorithm>
#include <climits>
#include <new>
#include <optional>

namespace pakrun {

namespace {
/// First buffer of a packet receive; it grows geometrically as bytes come.
constexpr int kFirstReceiveBuffer = 256;
/// A count receive reserves room for its count up to this size, so that its bytes are
/// written once instead of being moved at every growth (each move also maps fresh pages).
/// Room that no byte reaches stays mere address space where pages are mapped on first use.
constexpr int kLargestCountReserve = 16 * 1024 * 1024;

int SizeOf(const std::vector<unsigned char>& bytes)
{
    return static_cast<int>(bytes.size());
}
} // namespace

void CRunEngine::ReceiveUntil(const unsigned char* pExpected, int nCount)
{
    if (pExpected == nullptr) {
        ReceiveWith(nullptr, nCount);
        return;
    }
    CPacketMatcher matcher(pExpected, nCount);
    ReceiveWith(&matcher, nCount);
}

void CRunEngine::ReceiveUntil(const PacketDef& packet)
{
    CPacketMatcher matcher(packet);
    ReceiveWith(&matcher, packet.nLength);
}

void CRunEngine::ReceiveWith(CPacketMatcher* pMatcher, int nCount)
{
    if (!m_bCommActive)
        return;
    std::vector<unsigned char> received;
    const int nFirst = std::min(pMatcher != nullptr ? kFirstReceiveBuffer : kLargestCountReserve, m_nReceiveLimit);
    received.reserve(static_cast<size_t>(std::clamp(nCount, 1, std::max(1, nFirst))));

    bool bOk = false;
    TimePoint firstAt;  // when the first and the last byte were taken (a timed run only)
    TimePoint lastAt;
    // The time-out runs on the host's wait timer, so the pump blocks until bytes come or it ends.
    m_bReceiveTimedOut = false;
    CWaitTimerGuard timer(m_host);
    if (m_nReceiveTimeout > 0)
        m_host.StartWaitTimer(m_nReceiveTimeout, [this] { m_bReceiveTimedOut = true; });
    try {
        m_host.OnRunProgress(m_nCurLine, 0);
        // Bytes that came while the send waited for its peer are taken at once: no event
        // of theirs is left to end a pump, which would sleep until its wake-up bound.
        if (m_port.InBufferCount() == 0)
            m_host.PumpOneMessage();
        // The flag is tested before each use of the port: a cancel closes it inside the pump.
        // Bytes that came by the time the time-out ran out are still taken.
        while (m_bCommActive) {
            const int nBefore = SizeOf(received);
            bOk = TakeWaiting(received, pMatcher, nCount);
            if (SizeOf(received) != nBefore) {
                if (m_script.m_bLogTime) {
                    lastAt = m_host.Now();
                    if (nBefore == 0)
                        firstAt = lastAt;
                }
                m_host.OnRunProgress(m_nCurLine, SizeOf(received));
            }
            if (bOk || m_bReceiveTimedOut)
                break;
            if (SizeOf(received) >= m_nReceiveLimit)
                StopOnOverflow(received, false, msg::Message(msg::kReceiveLimit, {std::to_string(m_nReceiveLimit >> 20)}));
            m_host.PumpOneMessage();
        }
    } catch (const CCommError&) {
        // The bytes taken so far stay in the log; the run then ends on the failure.
        m_step.nBytes = SizeOf(received);
        m_step.byteTimes = TimesOf(SizeOf(received), firstAt, lastAt);
        m_log.LogReceiveResult(received.data(), SizeOf(received), EReceiveStatus::LineLost, m_step.byteTimes);
        throw;
    } catch (const std::bad_alloc&) {
        // A failed growth left the bytes taken so far as they were.
        StopOnOverflow(received, false, msg::kOutOfMemory);
    }
    m_bReceiveTimedOut = !bOk && m_bCommActive && m_bReceiveTimedOut;
    const EReceiveStatus eStatus = bOk ? EReceiveStatus::Ok
                                 : m_bReceiveTimedOut ? EReceiveStatus::Timeout : EReceiveStatus::Canceled;
    m_step.nBytes = SizeOf(received);
    m_step.status = eStatus;
    m_step.byteTimes = TimesOf(SizeOf(received), firstAt, lastAt);
    m_log.LogReceiveResult(received.data(), SizeOf(received), eStatus, m_step.byteTimes);
}

bool CRunEngine::TakeWaiting(std::vector<unsigned char>& received, CPacketMatcher* pMatcher, int nCount)
{
    int nWaiting = m_port.InBufferCount();
    while (nWaiting > 0) {
        // Never more than can be taken without passing the match or the count, so every
        // byte after it stays in the port for the next command.
        // Nor past the limit: the bytes beyond it stay in the port too.
        const int nRoom = std::min(pMatcher != nullptr ? pMatcher->BytesBeforeMatch()
                                                       : std::max(1, nCount - SizeOf(received)),
                                   m_nReceiveLimit - SizeOf(received));
        if (nRoom <= 0)
            return false;
        const int nFirst = SizeOf(received);
        const int nGot = ReadInto(received, std::min(nWaiting, nRoom));
        if (nGot <= 0)
            return false;
        nWaiting -= nGot;
        if (pMatcher == nullptr) {
            if (SizeOf(received) >= nCount)
                return true;
            continue;
        }
        // Within the room taken only the last byte can complete the packet.
        for (int i = nFirst; i < SizeOf(received); ++i) {
            if (pMatcher->Feed(received[static_cast<size_t>(i)]))
                return true;
        }
    }
    return false;
}

int CRunEngine::ReadInto(std::vector<unsigned char>& received, int n)
{
    const size_t nOld = received.size();
    const size_t nNeeded = nOld + static_cast<size_t>(n);
    if (received.capacity() < nNeeded)
        received.reserve(std::max(nNeeded, std::min(2 * received.capacity(), static_cast<size_t>(m_nReceiveLimit))));
    received.resize(nNeeded);
    int nGot = 0;
    try {
        nGot = std::clamp(m_port.ReadBytes(received.data() + nOld, n), 0, n);
    } catch (...) {
        received.resize(nOld);
        throw;
    }
    received.resize(nOld + static_cast<size_t>(nGot));
    return nGot;
}

void CRunEngine::StopOnOverflow(const std::vector<unsigned char>& received, bool bDrain, const msg::Message& cause)
{
    m_step.nBytes = SizeOf(received);
    m_step.status = EReceiveStatus::Overflow;
    if (bDrain)
        m_log.LogDrainResult(SizeOf(received), received.data(), SizeOf(received), EReceiveStatus::Overflow);
    else
        m_log.LogReceiveResult(received.data(), SizeOf(received), EReceiveStatus::Overflow);
    throw CRunOverflow(cause);
}

void CRunEngine::DrainInput()
{
    std::vector<unsigned char> bytes;
    DrainAfter(bytes);
}

void CRunEngine::TakeAllWaiting(std::vector<unsigned char>& bytes)
{
    int nWaiting = std::min(m_port.InBufferCount(), m_nReceiveLimit - SizeOf(bytes));
    while (nWaiting > 0) {
        const int nGot = ReadInto(bytes, nWaiting);
        if (nGot <= 0)
            return;
        nWaiting -= nGot;
    }
}

void CRunEngine::DrainAfter(std::vector<unsigned char>& bytes)
{
    if (!m_bCommActive)
        return;
    const int nTaken = SizeOf(bytes);
    int nWaiting = 0;
    try {
        // A snapshot: bytes that come after it stay for the next receiving command.
        nWaiting = nTaken + std::max(0, std::min(m_port.InBufferCount(), INT_MAX - nTaken));
        bool bRoom = nWaiting <= m_nReceiveLimit;
        try {
            if (bRoom)
                bytes.reserve(static_cast<size_t>(nWaiting));
        } catch (const std::bad_alloc&) {
            bRoom = false;
        }
        if (!bRoom) {
            // No room for the bytes (past the limit, or no memory): the count alone is logged
            // and they stay in the port.
            m_step.nBytes = nTaken;
            m_log.LogDrainResult(nWaiting, nTaken > 0 ? bytes.data() : nullptr, nTaken);
            return;
        }
        while (SizeOf(bytes) < nWaiting && ReadInto(bytes, nWaiting - SizeOf(bytes)) > 0) {
        }
    } catch (const CCommError&) {
        m_step.nBytes = SizeOf(bytes);
        m_log.LogDrainResult(std::max(nWaiting, nTaken), bytes.data(), SizeOf(bytes), EReceiveStatus::LineLost);
        throw;
    }
    m_step.nBytes = SizeOf(bytes);
    m_log.LogDrainResult(nWaiting, bytes.data(), SizeOf(bytes));
}

} // namespace pakrun
