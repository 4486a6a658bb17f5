/*
 * Holds bytes captured on the port as timestamped chunks until another thread takes them in
 * batches, keeping at most kMaxHeld bytes and counting what it drops. Push and NoteDropped add
 * under m_mutex, and Take moves everything out and starts the counts again.
 */
#include "session/TrafficQueue.h"

#include <algorithm>
#include <iterator>

namespace pakrun {

void CTrafficQueue::Push(ECaptureDirection eDirection, std::uint64_t nMicroseconds, const unsigned char* pData,
                         int nLength)
{
    if (nLength <= 0)
        return;
    // Of a burst longer than the whole queue only its end can be kept: copy no more.
    const int nKept = std::min(nLength, kMaxHeld);
    // Only the last nKept bytes are copied; the bytes before them count as dropped.
    const auto* pKept = reinterpret_cast<const char*>(pData) + (nLength - nKept);
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_nDropped += nLength - nKept;
    m_chunks.push_back({eDirection, nMicroseconds, QByteArray(pKept, nKept)});
    m_nHeld += nKept;
    DropOldest();
}

void CTrafficQueue::NoteDropped(std::int64_t nBytes)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_nDropped += nBytes;
}

void CTrafficQueue::DropOldest()
{
    while (m_nHeld > kMaxHeld) {
        TrafficChunk& oldest = m_chunks.front();
        const std::int64_t nOver = m_nHeld - kMaxHeld;
        // When only part of the oldest chunk is over the limit, it is trimmed from its front
        // rather than dropped whole.
        if (nOver < oldest.baBytes.size()) {
            oldest.baBytes.remove(0, static_cast<qsizetype>(nOver));
            m_nHeld -= nOver;
            m_nDropped += nOver;
            return;
        }
        m_nHeld -= oldest.baBytes.size();
        m_nDropped += oldest.baBytes.size();
        m_chunks.pop_front();
    }
}

TrafficBatch CTrafficQueue::Take()
{
    TrafficBatch batch;
    const std::lock_guard<std::mutex> lock(m_mutex);
    batch.chunks.assign(std::make_move_iterator(m_chunks.begin()), std::make_move_iterator(m_chunks.end()));
    // Counts the bytes dropped since the last Take.
    batch.nDropped = m_nDropped;
    m_chunks.clear();
    m_nHeld = 0;
    m_nDropped = 0;
    return batch;
}

} // namespace pakrun
