#pragma once
// The bytes on the line as a window follows them: the run's thread pushes each burst that its
// port sends or receives, the window's thread takes what has gathered in batches. Bounded: of
// a flood that comes faster than it is taken, only the newest bytes are kept, and the batch
// tells how many were dropped before them.

#include "log/Pcapng.h"

#include <QByteArray>

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace pakrun {

/// One burst of bytes in one direction, with the time the run saw it.
struct TrafficChunk {
    ECaptureDirection eDirection = ECaptureDirection::Sent;
    std::uint64_t nMicroseconds = 0;  ///< since 1970
    QByteArray baBytes;
};

/// What has gathered since the last batch: the chunks in order, and the bytes dropped before
/// them because they were not taken in time.
struct TrafficBatch {
    std::vector<TrafficChunk> chunks;
    std::int64_t nDropped = 0;
};

class CTrafficQueue {
public:
    /// The most bytes held between two takes.
    static constexpr int kMaxHeld = 256 * 1024;

    /// On any thread: adds a burst; the oldest bytes go when more than kMaxHeld are held.
    void Push(ECaptureDirection eDirection, std::uint64_t nMicroseconds, const unsigned char* pData, int nLength);
    /// On any thread: counts nBytes dropped before what is pushed next.
    void NoteDropped(std::int64_t nBytes);
    /// On any thread: what has gathered, and an empty queue.
    TrafficBatch Take();

private:
    /// Drops the oldest bytes until no more than kMaxHeld are held.
    void DropOldest();

    std::mutex m_mutex;
    std::deque<TrafficChunk> m_chunks;
    std::int64_t m_nHeld = 0;
    std::int64_t m_nDropped = 0;
};

} // namespace pakrun
