/*
 * Turns each run event into log text and hands it to a sink, and implements the sinks' restart and
 * line following. Each entry is built in the one reused m_strPiece buffer. The Add methods extend
 * the piece; the Append methods clear it, build one line and hand it on, so the sink receives
 * whole entries or whole dump pieces. Hex dumps are streamed through CHexDumper in pieces of
 * kDumpLinesPerPiece lines. LogStart restarts the sink, which drops whatever an earlier run left
 * there.
 */
#include "log/ResultLog.h"

#include "log/HexDump.h"

namespace pakrun {

using namespace logformat;

namespace {

// Room a collected log gets at its start, so that a run of some thousands of commands
// appends in place: each move of a growing log copies it into freshly mapped pages, which
// together cost as much again as the log itself. Room no text reaches stays mere address
// space where pages are mapped on first use.
constexpr std::size_t kLogRoom = 4 * 1024 * 1024;

// Dump lines per piece handed to the sink: about 90 KB of text, reused for every piece.
constexpr std::size_t kDumpLinesPerPiece = 1024;

} // namespace

void CStringLogSink::Restart()
{
    // Swapping in a fresh reserved string drops the old text in one step and gives the new log its
    // room from the start.
    std::string strFresh;
    strFresh.reserve(kLogRoom);
    m_strText.swap(strFresh);
}

void CFollowedLogSink::Restart()
{
    CStringLogSink::Restart();
    // Without this reset, m_nFollowed would point past the end of the new, shorter text, and
    // nothing would be handed out until the text grew beyond it.
    m_nFollowed = 0;
}

std::string CFollowedLogSink::TakeNewLines(std::size_t nMaxLines)
{
    const std::string& strText = Text();
    // Only text up to the last LF counts; a line still being written waits for a later call.
    const std::size_t nLastBreak = strText.rfind('\n');
    // m_nFollowed is one past the last LF handed out, so a last break before it means that no line
    // has been completed since.
    if (nLastBreak == std::string::npos || nLastBreak < m_nFollowed)
        return {};
    const std::size_t nEnd = nLastBreak + 1;
    // Back from the end, one line at a time: only the newest lines are looked at, however
    // much was written since the last call.
    std::size_t nStart = nEnd;
    for (std::size_t n = 0; n < nMaxLines && nStart > m_nFollowed; ++n) {
        // nStart is one past an LF, so the search from nStart - 2 skips that LF and finds the one
        // before the previous line. For "a\nb\nc\n" with nMaxLines 2, nStart goes from 6 to 4 to
        // 2, and the call gives "b\nc\n".
        const std::size_t nBreak = nStart >= 2 ? strText.rfind('\n', nStart - 2) : std::string::npos;
        nStart = nBreak == std::string::npos || nBreak < m_nFollowed ? m_nFollowed : nBreak + 1;
    }
    // Lines older than the newest nMaxLines are passed over here and never handed out. With
    // nMaxLines 0, every new line is passed over.
    m_nFollowed = nEnd;
    return strText.substr(nStart, nEnd - nStart);
}

CResultLog::CResultLog(std::string& strPendingText)
    : m_pOwnedSink(std::make_unique<CStringLogSink>(strPendingText)), m_sink(*m_pOwnedSink)
{
}

CResultLog::~CResultLog() = default;

void CResultLog::Append(const char* psz)
{
    m_sink.Append(psz, std::char_traits<char>::length(psz));
}

void CResultLog::AddLine(std::initializer_list<std::string_view> parts)
{
    for (std::string_view strPart : parts)
        m_strPiece += strPart;
    // AddLine({}) adds only the break, which makes an empty line.
    m_strPiece += kLineBreak;
}

void CResultLog::AppendLine(std::initializer_list<std::string_view> parts)
{
    m_strPiece.clear();
    AddLine(parts);
    Append(m_strPiece);
}

void CResultLog::AddHead(std::initializer_list<std::string_view> parts)
{
    for (std::string_view strPart : parts)
        m_strPiece += strPart;
    // The time goes after the parts, at the end of the head line, and is taken when the head is
    // built.
    if (m_fnElapsedMs) {
        m_strPiece += kTimeHead;
        m_strPiece += std::to_string(m_fnElapsedMs());
        m_strPiece += kTimeEnd;
    }
    m_strPiece += kLineBreak;
}

void CResultLog::AppendHead(std::initializer_list<std::string_view> parts)
{
    m_strPiece.clear();
    AddHead(parts);
    Append(m_strPiece);
}

void CResultLog::LogStart(const std::string& strTitle, const std::string& strSettings,
                          const std::string& strTimeStamp, const std::string& strServedAt)
{
    // The restart must come before the header, so that the header begins the new log.
    m_sink.Restart();
    m_strPiece.clear();
    AddLine({kTitleStart, strTitle, kTitleEnd});
    AddLine({});
    AddLine({kStarRule});
    AddLine({kSettingStart, strSettings, kSettingEnd});
    AddLine({kStarRule});
    // The header keeps the same number of lines either way: an empty line stands where no
    // served-at text is given.
    if (strServedAt.empty())
        AddLine({});
    else
        AddLine({kServedStart, strServedAt});
    AddLine({kStartHead, strTimeStamp});
    Append(m_strPiece);
}

void CResultLog::LogSend(int n, const unsigned char* pData, int nLength)
{
    m_strPiece.clear();
    AddHead({kSendHead, std::to_string(n), kPacketEnd});
    AddLine({kDashRule});
    // The head must be handed on before AppendDump, which clears m_strPiece for its own pieces.
    Append(m_strPiece);
    AppendDump(pData, nLength, nullptr);
    AppendLine({kDashRule});
}

void CResultLog::LogSendCut(int n, const unsigned char* pData, int nSent, EReceiveStatus eStatus)
{
    m_strPiece.clear();
    AddHead({kSendHead, std::to_string(n), kPacketEnd});
    AddLine({kSentCountHead, std::to_string(nSent), kSentCountEnd, kStatusHead, StatusText(eStatus)});
    Append(m_strPiece);
    // When no byte left, only the head and the count line are written, with no empty dump frame.
    if (nSent <= 0)
        return;
    AppendLine({kDashRule});
    AppendDump(pData, nSent, nullptr);
    AppendLine({kDashRule});
}

void CResultLog::LogReceivePacket(int n)
{
    AppendHead({kReceivePacketHead, std::to_string(n), kPacketEnd});
}

void CResultLog::LogReceiveCount(int n)
{
    AppendHead({kReceiveCountHead, std::to_string(n)});
}

void CResultLog::LogReceiveBare()
{
    AppendHead({kReceiveBareHead});
}

void CResultLog::LogReceiveResult(const unsigned char* pData, int nCount, EReceiveStatus eStatus,
                                  std::optional<ByteTimes> times)
{
    AppendCountLine(nCount, eStatus, times);
    AppendReceivedBytes(pData, nCount);
}

void CResultLog::LogWait(unsigned int ms)
{
    AppendHead({kWaitHead, std::to_string(ms)});
}

void CResultLog::LogDrainResult(int nWaiting, const unsigned char* pData, int nRead,
                                std::optional<EReceiveStatus> status)
{
    AppendCountLine(nWaiting, status);
    // Only bytes really read are shown; a failed or short read never dumps a stale buffer.
    if (nWaiting <= 0 || pData == nullptr)
        return;
    // Dumps the smaller of the two counts: with 10 bytes waiting and 6 read, 6 bytes are dumped. A
    // count of 0 or less is dropped by AppendReceivedBytes.
    AppendReceivedBytes(pData, nRead < nWaiting ? nRead : nWaiting);
}

void CResultLog::LogEnd(const std::string& strTimeStamp)
{
    AppendHead({kEndHead, strTimeStamp});
}

void CResultLog::LogRepeatPass(unsigned int nPass, unsigned int nCount)
{
    AppendHead({kRepeatHead, std::to_string(nPass), kPassSeparator, std::to_string(nCount)});
}

void CResultLog::LogModemLine(bool bDtr, bool bOn)
{
    AppendHead({bDtr ? kDtrHead : kRtsHead, bOn ? "1" : "0"});
}

void CResultLog::LogBreak(unsigned int ms)
{
    AppendHead({kBreakHead, std::to_string(ms)});
}

void CResultLog::AppendCountLine(int nCount, std::optional<EReceiveStatus> status, std::optional<ByteTimes> times)
{
    m_strPiece.clear();
    m_strPiece += kCountHead;
    m_strPiece += std::to_string(nCount);
    m_strPiece += kCountEnd;
    // A drain may pass no status, and passes no times; each part is written only when it is given.
    if (status) {
        m_strPiece += kStatusHead;
        m_strPiece += StatusText(*status);
    }
    if (times) {
        m_strPiece += kFirstByteHead;
        m_strPiece += std::to_string(times->nFirstMs);
        m_strPiece += kLastByteHead;
        m_strPiece += std::to_string(times->nLastMs);
        m_strPiece += kTimeEnd;
    }
    m_strPiece += kLineBreak;
    Append(m_strPiece);
}

void CResultLog::AppendDump(const unsigned char* pData, int nCount, const char* pszPrefix)
{
    CHexDumper dumper(pData, nCount, pszPrefix);
    for (;;) {
        m_strPiece.clear();
        // A return of 0 lines means the dumper has nothing left, and no empty piece is handed to
        // the sink.
        if (dumper.AppendLines(kDumpLinesPerPiece, m_strPiece) == 0)
            return;
        Append(m_strPiece);
    }
}

void CResultLog::AppendReceivedBytes(const unsigned char* pData, int nCount)
{
    if (nCount <= 0 || pData == nullptr)
        return;
    AppendLine({kReceivedPrefix, kDashRule});
    // The temporary string lives until the end of the full expression, which covers the whole
    // call, so the local dumper's prefix pointer stays valid while it is used.
    AppendDump(pData, nCount, std::string(kReceivedPrefix).c_str());
    AppendLine({kReceivedPrefix, kDashRule});
}

} // namespace pakrun
