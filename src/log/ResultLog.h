#pragma once
// The entries of a run's result log, written to a sink as they are made. CP932 bytes, lines
// ended by CR LF.

#include "log/LogFormat.h"
#include "log/LogSink.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pakrun {

/// When a receive's first and last byte came, in ms after the end of the last send.
struct ByteTimes {
    long long nFirstMs = 0;
    long long nLastMs = 0;
};

class CResultLog {
public:
    explicit CResultLog(ILogSink& sink) : m_sink(sink) {}
    /// A log collected in strPendingText.
    explicit CResultLog(std::string& strPendingText);
    ~CResultLog();
    CResultLog(const CResultLog&) = delete;
    CResultLog& operator=(const CResultLog&) = delete;

    /// From now on each entry head carries fnElapsedMs() ("\t@ N ms"); null: none does.
    void TimeEntries(std::function<long long()> fnElapsedMs) { m_fnElapsedMs = std::move(fnElapsedMs); }
    /// Replaces the log with the header of a run; strServedAt: where the client reaches a
    /// device that the run serves (ICommPort::ServedAt), shown on the header's empty line.
    void LogStart(const std::string& strTitle, const std::string& strSettings, const std::string& strTimeStamp,
                  const std::string& strServedAt = {});
    void LogSend(int n, const unsigned char* pData, int nLength);
    /// A send that ended before its whole packet had left: ">SEND[n]", then
    /// "\t>> N byte(s) sent. Status:..." and the dump of the nSent bytes that left.
    void LogSendCut(int n, const unsigned char* pData, int nSent, EReceiveStatus eStatus);
    void LogReceivePacket(int n);  ///< ">RECEIVE[n]"
    void LogReceiveCount(int n);   ///< ">RECEIVE n"
    void LogReceiveBare();         ///< ">RECEIVE"
    /// The result of a waiting receive: count, status, the byte times when given, and the dump.
    void LogReceiveResult(const unsigned char* pData, int nCount, EReceiveStatus eStatus,
                          std::optional<ByteTimes> times = std::nullopt);
    void LogWait(unsigned int ms);
    /// The result of a drain: the count waiting and, when they could be read, the bytes.
    /// After a failed read (pData null or nRead short) only the bytes read are dumped.
    /// A drain whose wait was ended early carries that status, as a receive result does.
    void LogDrainResult(int nWaiting, const unsigned char* pData, int nRead,
                        std::optional<EReceiveStatus> status = std::nullopt);
    void LogEnd(const std::string& strTimeStamp);
    /// Pass nPass (from 1) of nCount of a >REPEAT begins.
    void LogRepeatPass(unsigned int nPass, unsigned int nCount);
    /// A modem line set by the script: ">DTR  1" (raised) or ">RTS  0" (lowered).
    void LogModemLine(bool bDtr, bool bOn);
    /// A break of ms begun on the line.
    void LogBreak(unsigned int ms);

private:
    void Append(const std::string& str) { m_sink.Append(str.data(), str.size()); }
    void Append(const char* psz);
    /// The parts joined and ended by CR LF, added to m_strPiece.
    void AddLine(std::initializer_list<std::string_view> parts);
    /// The same line as the whole of one piece handed to the sink.
    void AppendLine(std::initializer_list<std::string_view> parts);
    /// An entry head: the parts, and its time when entries are timed.
    void AddHead(std::initializer_list<std::string_view> parts);
    void AppendHead(std::initializer_list<std::string_view> parts);
    /// "\t<< N byte(s) received." and the status when there is one, the byte times when
    /// given, then CR LF.
    void AppendCountLine(int nCount, std::optional<EReceiveStatus> status, std::optional<ByteTimes> times = std::nullopt);
    /// A dump handed to the sink in pieces of a reused buffer, so that no dump of a long
    /// receive is ever held whole.
    void AppendDump(const unsigned char* pData, int nCount, const char* pszPrefix);
    /// Received bytes framed by tab dash lines; nothing when there are none.
    void AppendReceivedBytes(const unsigned char* pData, int nCount);

    std::unique_ptr<CStringLogSink> m_pOwnedSink;
    ILogSink& m_sink;
    std::string m_strPiece;  ///< reused for every entry and dump piece
    std::function<long long()> m_fnElapsedMs;  ///< the time of an entry head; null: untimed
};

} // namespace pakrun
