#include "log/ResultLog.h"

#include "log/HexDump.h"

namespace pakrun {

namespace {

const std::string kStarLine = std::string(78, '*') + "\r\n";
const std::string kDashLine = std::string(78, '-') + "\r\n";
const std::string kTabDashLine = "\t" + std::string(78, '-') + "\r\n";

// Room a collected log gets at its start, so that a run of some thousands of commands
// appends in place: each move of a growing log copies it into freshly mapped pages, which
// together cost as much again as the log itself. Room no text reaches stays mere address
// space where pages are mapped on first use.
constexpr std::size_t kLogRoom = 4 * 1024 * 1024;

// Dump lines per piece handed to the sink: about 90 KB of text, reused for every piece.
constexpr std::size_t kDumpLinesPerPiece = 1024;

// "Pakrun - 実行結果 [ " in CP932.
constexpr char kHeaderTitleStart[] = "Pakrun - \x8E\xC0\x8D\x73\x8C\x8B\x89\xCA [ ";

} // namespace

void CStringLogSink::Restart()
{
    std::string strFresh;
    strFresh.reserve(kLogRoom);
    m_strText.swap(strFresh);
}

void CFollowedLogSink::Restart()
{
    CStringLogSink::Restart();
    m_nFollowed = 0;
}

std::string CFollowedLogSink::TakeNewLines(std::size_t nMaxLines)
{
    const std::string& strText = Text();
    const std::size_t nLastBreak = strText.rfind('\n');
    if (nLastBreak == std::string::npos || nLastBreak < m_nFollowed)
        return {};
    const std::size_t nEnd = nLastBreak + 1;
    // Back from the end, one line at a time: only the newest lines are looked at, however
    // much was written since the last call.
    std::size_t nStart = nEnd;
    for (std::size_t n = 0; n < nMaxLines && nStart > m_nFollowed; ++n) {
        const std::size_t nBreak = nStart >= 2 ? strText.rfind('\n', nStart - 2) : std::string::npos;
        nStart = nBreak == std::string::npos || nBreak < m_nFollowed ? m_nFollowed : nBreak + 1;
    }
    m_nFollowed = nEnd;
    return strText.substr(nStart, nEnd - nStart);
}

const char* StatusText(EReceiveStatus eStatus)
{
    switch (eStatus) {
    case EReceiveStatus::Ok: return "OK";
    case EReceiveStatus::Canceled: return "CANCELED";
    case EReceiveStatus::Timeout: return "TIMEOUT";
    case EReceiveStatus::LineLost: return "LINE LOST";
    }
    return "CANCELED";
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

void CResultLog::LogStart(const std::string& strTitle, const std::string& strSettings,
                          const std::string& strTimeStamp)
{
    m_sink.Restart();
    m_strPiece.clear();
    m_strPiece += kHeaderTitleStart;
    m_strPiece += strTitle;
    m_strPiece += " ]\r\n\r\n";
    m_strPiece += kStarLine;
    m_strPiece += " $Setting \"";
    m_strPiece += strSettings;
    m_strPiece += "\"\r\n";
    m_strPiece += kStarLine;
    m_strPiece += "\r\n>START  at ";
    m_strPiece += strTimeStamp;
    m_strPiece += "\r\n";
    Append(m_strPiece);
}

void CResultLog::LogSend(int n, const unsigned char* pData, int nLength)
{
    Append(">SEND[" + std::to_string(n) + "]\r\n" + kDashLine);
    AppendDump(pData, nLength, nullptr);
    Append(kDashLine);
}

void CResultLog::LogReceivePacket(int n)
{
    Append(">RECEIVE[" + std::to_string(n) + "]\r\n");
}

void CResultLog::LogReceiveCount(int n)
{
    Append(">RECEIVE " + std::to_string(n) + "\r\n");
}

void CResultLog::LogReceiveBare()
{
    Append(">RECEIVE\r\n");
}

void CResultLog::LogReceiveResult(const unsigned char* pData, int nCount, EReceiveStatus eStatus)
{
    AppendCountLine(nCount, eStatus);
    AppendReceivedBytes(pData, nCount);
}

void CResultLog::LogWait(unsigned int ms)
{
    Append(">WAIT  " + std::to_string(ms) + "\r\n");
}

void CResultLog::LogDrainResult(int nWaiting, const unsigned char* pData, int nRead,
                                std::optional<EReceiveStatus> status)
{
    AppendCountLine(nWaiting, status);
    // Only bytes really read are shown; a failed or short read never dumps a stale buffer.
    if (nWaiting <= 0 || pData == nullptr)
        return;
    AppendReceivedBytes(pData, nRead < nWaiting ? nRead : nWaiting);
}

void CResultLog::LogEnd(const std::string& strTimeStamp)
{
    Append(">END  at " + strTimeStamp + "\r\n");
}

void CResultLog::AppendCountLine(int nCount, std::optional<EReceiveStatus> status)
{
    m_strPiece.clear();
    m_strPiece += "\t<< ";
    m_strPiece += std::to_string(nCount);
    m_strPiece += " byte(s) received.";
    if (status) {
        m_strPiece += " Status:";
        m_strPiece += StatusText(*status);
    }
    m_strPiece += "\r\n";
    Append(m_strPiece);
}

void CResultLog::AppendDump(const unsigned char* pData, int nCount, const char* pszPrefix)
{
    CHexDumper dumper(pData, nCount, pszPrefix);
    for (;;) {
        m_strPiece.clear();
        if (dumper.AppendLines(kDumpLinesPerPiece, m_strPiece) == 0)
            return;
        Append(m_strPiece);
    }
}

void CResultLog::AppendReceivedBytes(const unsigned char* pData, int nCount)
{
    if (nCount <= 0 || pData == nullptr)
        return;
    Append(kTabDashLine);
    AppendDump(pData, nCount, "\t");
    Append(kTabDashLine);
}

} // namespace pakrun
