#pragma once
// Reads a saved run log back: its settings, and for each send the bytes sent and the bytes
// received after it. Received bytes are taken from the hex column of their dumps; the
// character column is not read. The log is read as a stream, one send at a time, so that
// memory holds one send's worth and never the whole log.

#include "script/Messages.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pakrun {

struct RecordedSend {
    int nPacket = 0;               ///< n of >SEND[n]
    int nLine = 0;                 ///< line of >SEND[n] in the log, from 1
    std::string strSent;
    std::string strReceivedAfter;  ///< received after this send, up to the next one
};

struct RecordedRun {
    std::string strSettings;       ///< of the $Setting line
    std::string strReceivedFirst;  ///< received before the first send
    std::vector<RecordedSend> sends;
};

/// The longest line of a log that is read: 64 KiB.
inline constexpr std::size_t kMaxLogLineBytes = std::size_t{64} * 1024;
/// The most bytes one send, or what was received before the first send or after one send,
/// may hold in a log that is read: 64 MiB (more than a log of 256 MiB could show).
inline constexpr std::size_t kMaxRecordedBytes = std::size_t{64} * 1024 * 1024;

class CLogParser;

/// Reads a saved log (CP932; CR LF or LF line ends) from a source of bytes, piece by piece:
/// ReadStart once, then ReadSend for each send. Each step reads only as far as it needs.
class CRunLogReader {
public:
    /// Copies up to nMax bytes of the log to pDst and gives how many; 0 at the end.
    using FnRead = std::function<std::size_t(char* pDst, std::size_t nMax)>;
    enum class ENext { Send, End, Error };

    explicit CRunLogReader(FnRead fnRead);
    ~CRunLogReader();
    CRunLogReader(const CRunLogReader&) = delete;
    CRunLogReader& operator=(const CRunLogReader&) = delete;

    /// Reads the header and the entries before the first send. false when the text is not a
    /// Pakrun run log, with error naming the line and what is wrong there.
    bool ReadStart(std::string& strSettings, std::string& strReceivedFirst, msg::Message& error);
    /// Reads the next send and the bytes received after it; End when the log has no more sends.
    ENext ReadSend(RecordedSend& send, msg::Message& error);

private:
    std::unique_ptr<CLogParser> m_pParser;
};

/// Reads the whole text of a saved log. Gives nothing when the text is not a Pakrun run log,
/// with error naming the line and what is wrong there.
std::optional<RecordedRun> ReadRunLog(const std::string& strText, msg::Message& error);

} // namespace pakrun
