#include "log/ResultLog.h"

#include "log/HexDump.h"

namespace pakrun {

namespace {

const std::string kStarLine = std::string(78, '*') + "\r\n";
const std::string kDashLine = std::string(78, '-') + "\r\n";
const std::string kTabDashLine = "\t" + std::string(78, '-') + "\r\n";

// Room a log gets at its start, so that a run of some thousands of commands appends in place:
// each move of a growing log copies it into freshly mapped pages, which together cost as
// much again as the log itself. Room no text reaches stays mere address space where pages
// are mapped on first use.
constexpr std::size_t kLogRoom = 4 * 1024 * 1024;

// "Pakrun - 実行結果 [ " in CP932.
constexpr char kHeaderTitleStart[] = "Pakrun - \x8E\xC0\x8D\x73\x8C\x8B\x89\xCA [ ";

} // namespace

void CResultLog::LogStart(const std::string& strTitle, const std::string& strSettings,
                          const std::string& strTimeStamp)
{
    std::string strHeader;
    strHeader.reserve(kLogRoom);
    strHeader += kHeaderTitleStart;
    strHeader += strTitle;
    strHeader += " ]\r\n\r\n";
    strHeader += kStarLine;
    strHeader += " $Setting \"";
    strHeader += strSettings;
    strHeader += "\"\r\n";
    strHeader += kStarLine;
    strHeader += "\r\n>START  at ";
    strHeader += strTimeStamp;
    strHeader += "\r\n";
    m_strText = std::move(strHeader);
}

void CResultLog::LogSend(int n, const unsigned char* pData, int nLength)
{
    m_strText += ">SEND[" + std::to_string(n) + "]\r\n";
    m_strText += kDashLine;
    AppendHexDump(pData, nLength, m_strText, nullptr);
    m_strText += kDashLine;
}

void CResultLog::LogReceivePacket(int n)
{
    m_strText += ">RECEIVE[" + std::to_string(n) + "]\r\n";
}

void CResultLog::LogReceiveCount(int n)
{
    m_strText += ">RECEIVE ";
    m_strText += std::to_string(n);
    m_strText += "\r\n";
}

void CResultLog::LogReceiveBare()
{
    m_strText += ">RECEIVE\r\n";
}

void CResultLog::LogReceiveResult(const unsigned char* pData, int nCount, bool bOk)
{
    // Appended piece by piece: a joined temporary this long would be allocated each time.
    m_strText += "\t<< ";
    m_strText += std::to_string(nCount);
    m_strText += " byte(s) received. Status:";
    m_strText += bOk ? "OK\r\n" : "CANCELED\r\n";
    AppendReceivedBytes(pData, nCount);
}

void CResultLog::LogWait(unsigned int ms)
{
    m_strText += ">WAIT  " + std::to_string(ms) + "\r\n";
}

void CResultLog::LogDrainResult(int nWaiting, const unsigned char* pData, int nRead)
{
    m_strText += "\t<< ";
    m_strText += std::to_string(nWaiting);
    m_strText += " byte(s) received.\r\n";
    // Only bytes really read are shown; a failed or short read never dumps a stale buffer.
    if (nWaiting <= 0 || pData == nullptr)
        return;
    AppendReceivedBytes(pData, nRead < nWaiting ? nRead : nWaiting);
}

void CResultLog::LogEnd(const std::string& strTimeStamp)
{
    m_strText += ">END  at " + strTimeStamp + "\r\n";
}

void CResultLog::AppendReceivedBytes(const unsigned char* pData, int nCount)
{
    if (nCount <= 0 || pData == nullptr)
        return;
    m_strText += kTabDashLine;
    AppendHexDump(pData, nCount, m_strText, "\t");
    m_strText += kTabDashLine;
}

} // namespace pakrun
