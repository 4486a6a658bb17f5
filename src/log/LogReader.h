#pragma once
// Reads a saved run log back: its settings, and for each send the bytes sent and the bytes
// received after it. Received bytes are taken from the hex column of their dumps; the
// character column is not read.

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

/// Reads the text of a saved log (CP932; CR LF or LF line ends). Gives nothing when the text
/// is not a Pakrun run log, with strError naming the line and what is wrong there.
std::optional<RecordedRun> ReadRunLog(const std::string& strText, std::string& strError);

} // namespace pakrun
