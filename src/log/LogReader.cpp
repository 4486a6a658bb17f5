#include "log/LogReader.h"

#include "script/Messages.h"

#include <cstdlib>

namespace pakrun {

namespace {

// "Pakrun - 実行結果 [ " in CP932.
constexpr char kHeaderTitleStart[] = "Pakrun - \x8E\xC0\x8D\x73\x8C\x8B\x89\xCA [ ";
const std::string kStarLine(78, '*');
const std::string kDashLine(78, '-');
constexpr std::size_t kHexColumnWidth = 48;
constexpr std::size_t kLongestCharColumn = 17;

bool StartsWith(const std::string& str, const std::string& strStart)
{
    return str.compare(0, strStart.size(), strStart) == 0;
}

/// The lines of the text, split at the line break that ends its first line: CR LF, or LF.
/// (A character column may hold CR or LF, so no other place decides.)
std::vector<std::string> SplitLines(const std::string& strText)
{
    const auto nFirstLf = strText.find('\n');
    const bool bCrLf = nFirstLf != std::string::npos && nFirstLf > 0 && strText[nFirstLf - 1] == '\r';
    const std::string strBreak = bCrLf ? "\r\n" : "\n";
    std::vector<std::string> lines;
    std::size_t nStart = 0;
    while (nStart < strText.size()) {
        const auto nEnd = strText.find(strBreak, nStart);
        if (nEnd == std::string::npos) {
            lines.push_back(strText.substr(nStart));
            break;
        }
        lines.push_back(strText.substr(nStart, nEnd - nStart));
        nStart = nEnd + strBreak.size();
    }
    return lines;
}

int HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

/// Walks the lines of a log; each Read function consumes what it recognises.
class CLogParser {
public:
    CLogParser(std::vector<std::string> lines, std::string& strError)
        : m_lines(std::move(lines)), m_strError(strError)
    {
        while (!m_lines.empty() && m_lines.back().empty())
            m_lines.pop_back();
    }

    std::optional<RecordedRun> Read()
    {
        if (!ReadHeader())
            return std::nullopt;
        while (m_i < m_lines.size())
            if (!ReadEntry())
                return std::nullopt;
        return std::move(m_run);
    }

private:
    bool ReadHeader()
    {
        if (m_lines.size() < 7 || !StartsWith(m_lines[0], kHeaderTitleStart))
            return Fail(0, PAKRUN_TRANSLATE_NOOP("Engine", "保存した Pakrun のログではありません。ヘッダで始まっていません"));
        const std::string& strSetting = m_lines[3];
        const std::string strSettingStart = " $Setting \"";
        if (m_lines[2] != kStarLine || m_lines[4] != kStarLine || !StartsWith(strSetting, strSettingStart) ||
            strSetting.size() <= strSettingStart.size() || strSetting.back() != '"')
            return Fail(3, PAKRUN_TRANSLATE_NOOP("Engine", "ヘッダの $Setting 行がないか、壊れています"));
        if (!StartsWith(m_lines[6], ">START  at "))
            return Fail(6, PAKRUN_TRANSLATE_NOOP("Engine", "ヘッダの >START 行がありません"));
        m_run.strSettings = strSetting.substr(strSettingStart.size(), strSetting.size() - strSettingStart.size() - 1);
        m_i = 7;
        return true;
    }

    bool ReadEntry()
    {
        const std::string& strLine = m_lines[m_i];
        if (StartsWith(strLine, ">SEND["))
            return ReadSend();
        if (StartsWith(strLine, "\t<< ") && strLine.find(" byte(s) received.") != std::string::npos)
            return ReadReceived();
        if (StartsWith(strLine, ">RECEIVE") || StartsWith(strLine, ">WAIT ") || StartsWith(strLine, ">END "))
            return Next();
        return Fail(m_i, PAKRUN_TRANSLATE_NOOP("Engine", "Pakrun のログの項目ではありません"));
    }

    bool Next()
    {
        ++m_i;
        return true;
    }

    bool ReadSend()
    {
        RecordedSend send;
        send.nLine = static_cast<int>(m_i) + 1;
        send.nPacket = std::atoi(m_lines[m_i].c_str() + 6);
        ++m_i;
        if (!ReadDump("", send.strSent))
            return false;
        m_run.sends.push_back(std::move(send));
        return true;
    }

    bool ReadReceived()
    {
        ++m_i;
        if (m_i >= m_lines.size() || m_lines[m_i] != "\t" + kDashLine)
            return true;  // nothing was received
        std::string& strTo = m_run.sends.empty() ? m_run.strReceivedFirst : m_run.sends.back().strReceivedAfter;
        return ReadDump("\t", strTo);
    }

    /// A dump framed by dash lines with the prefix; its bytes are appended to strBytes.
    bool ReadDump(const std::string& strPrefix, std::string& strBytes)
    {
        const std::string strFrame = strPrefix + kDashLine;
        if (m_i >= m_lines.size() || m_lines[m_i] != strFrame)
            return Fail(m_i, PAKRUN_TRANSLATE_NOOP("Engine", "16 進ダンプの前の破線がありません"));
        ++m_i;
        std::size_t nCount = 0;
        bool bLineEnded = false;  ///< the last dump line had fewer than 16 bytes
        bool bAfterDumpLine = false;
        for (; m_i < m_lines.size(); ++m_i) {
            const std::string& strLine = m_lines[m_i];
            if (strLine == strFrame)
                return Next();
            if (!bLineEnded && ReadDumpLine(strLine, strPrefix, nCount, strBytes, bLineEnded)) {
                bAfterDumpLine = true;
                continue;
            }
            // A line break in a character column (LF after a lead byte, in a log saved with
            // LF line ends) leaves a short piece of it on a line of its own.
            if (bAfterDumpLine && strLine.size() <= kLongestCharColumn) {
                bAfterDumpLine = false;
                continue;
            }
            return Fail(m_i, PAKRUN_TRANSLATE_NOOP("Engine", "16 進ダンプの行が壊れています"));
        }
        return Fail(m_i, PAKRUN_TRANSLATE_NOOP("Engine", "16 進ダンプが破線で閉じられていません"));
    }

    /// One line "PREFIX%04X ; hex column : chars" at offset nCount.
    static bool ReadDumpLine(const std::string& strLine, const std::string& strPrefix, std::size_t& nCount,
                             std::string& strBytes, bool& bLineEnded)
    {
        if (!StartsWith(strLine, strPrefix))
            return false;
        const auto nSep = strLine.find(" ; ", strPrefix.size());
        if (nSep == std::string::npos || nSep < strPrefix.size() + 4)
            return false;
        std::size_t nOffset = 0;
        for (std::size_t i = strPrefix.size(); i < nSep; ++i) {
            const int nDigit = HexDigit(strLine[i]);
            if (nDigit < 0)
                return false;
            nOffset = nOffset * 16 + static_cast<std::size_t>(nDigit);
        }
        const std::size_t nHex = nSep + 3;
        if (strLine.size() < nHex + kHexColumnWidth + 3)
            return false;
        if (nOffset != nCount || strLine.compare(nHex + kHexColumnWidth, 3, " : ") != 0)
            return false;
        std::string strOnLine;
        for (std::size_t nCell = 0; nCell < 16; ++nCell) {
            const std::size_t nAt = nHex + 3 * nCell;
            if (strLine.compare(nAt, 3, "   ") == 0)
                continue;
            const int nHigh = HexDigit(strLine[nAt]);
            const int nLow = HexDigit(strLine[nAt + 1]);
            // Blank cells come only after the last byte.
            if (strOnLine.size() != nCell || nHigh < 0 || nLow < 0 || strLine[nAt + 2] != ' ')
                return false;
            strOnLine += static_cast<char>(nHigh * 16 + nLow);
        }
        if (strOnLine.empty())
            return false;
        bLineEnded = strOnLine.size() < 16;
        nCount += strOnLine.size();
        strBytes += strOnLine;
        return true;
    }

    bool Fail(std::size_t nLine, const char* pszWhat)
    {
        m_strError = msg::Format(msg::kLogLine, {std::to_string(nLine + 1), pszWhat});
        return false;
    }

    std::vector<std::string> m_lines;
    std::string& m_strError;
    std::size_t m_i = 0;
    RecordedRun m_run;
};

} // namespace

std::optional<RecordedRun> ReadRunLog(const std::string& strText, std::string& strError)
{
    return CLogParser(SplitLines(strText), strError).Read();
}

} // namespace pakrun
