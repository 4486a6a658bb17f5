#include "log/LogReader.h"

#include "log/LogFormat.h"
#include "script/Messages.h"

#include <cstdlib>

namespace pakrun {

using namespace logformat;

namespace {

constexpr std::size_t kLineBytes = kBytesPerLine;
constexpr std::size_t kCellWidth = kHexCellWidth;
const std::string kBlankCell(kCellWidth, ' ');  ///< a hex cell past the last byte of a dump line

bool StartsWith(std::string_view str, std::string_view strStart)
{
    return str.substr(0, strStart.size()) == strStart;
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
        if (m_lines.size() < kHeaderLines || !StartsWith(m_lines[0], kTitleStart))
            return Fail(0, PAKRUN_TRANSLATE_NOOP("Engine", "保存した Pakrun のログではありません。ヘッダで始まっていません"));
        const std::string& strSetting = m_lines[kSettingLine];
        const std::size_t nFrame = kSettingStart.size() + kSettingEnd.size();
        if (m_lines[kSettingLine - 1] != kStarRule || m_lines[kSettingLine + 1] != kStarRule ||
            !StartsWith(strSetting, kSettingStart) || strSetting.size() <= nFrame ||
            strSetting.compare(strSetting.size() - kSettingEnd.size(), kSettingEnd.size(), kSettingEnd) != 0)
            return Fail(kSettingLine, PAKRUN_TRANSLATE_NOOP("Engine", "ヘッダの $Setting 行がないか、壊れています"));
        if (!StartsWith(m_lines[kStartLine], kStartHead))
            return Fail(kStartLine, PAKRUN_TRANSLATE_NOOP("Engine", "ヘッダの >START 行がありません"));
        m_run.strSettings = strSetting.substr(kSettingStart.size(), strSetting.size() - nFrame);
        m_i = kHeaderLines;
        return true;
    }

    bool ReadEntry()
    {
        const std::optional<EEntry> entry = EntryOf(m_lines[m_i]);
        if (!entry)
            return Fail(m_i, PAKRUN_TRANSLATE_NOOP("Engine", "Pakrun のログの項目ではありません"));
        switch (*entry) {
        case EEntry::Send: return ReadSend();
        case EEntry::Received: return ReadReceived();
        case EEntry::ReceivePacket:
        case EEntry::ReceiveCount:
        case EEntry::ReceiveBare:
        case EEntry::Wait:
        case EEntry::End: return Next();
        }
        return Next();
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
        send.nPacket = std::atoi(m_lines[m_i].c_str() + kSendHead.size());
        ++m_i;
        if (!ReadDump("", send.strSent))
            return false;
        m_run.sends.push_back(std::move(send));
        return true;
    }

    bool ReadReceived()
    {
        ++m_i;
        const std::string strPrefix(kReceivedPrefix);
        if (m_i >= m_lines.size() || m_lines[m_i] != strPrefix + std::string(kDashRule))
            return true;  // nothing was received
        std::string& strTo = m_run.sends.empty() ? m_run.strReceivedFirst : m_run.sends.back().strReceivedAfter;
        return ReadDump(strPrefix, strTo);
    }

    /// A dump framed by dash lines with the prefix; its bytes are appended to strBytes.
    bool ReadDump(const std::string& strPrefix, std::string& strBytes)
    {
        const std::string strFrame = strPrefix + std::string(kDashRule);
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
        const auto nSep = strLine.find(kOffsetEnd, strPrefix.size());
        if (nSep == std::string::npos || nSep < strPrefix.size() + kMinOffsetDigits)
            return false;
        std::size_t nOffset = 0;
        for (std::size_t i = strPrefix.size(); i < nSep; ++i) {
            const int nDigit = HexDigit(strLine[i]);
            if (nDigit < 0)
                return false;
            nOffset = nOffset * 16 + static_cast<std::size_t>(nDigit);
        }
        const std::size_t nHex = nSep + kOffsetEnd.size();
        if (strLine.size() < nHex + kHexColumnWidth + kHexEnd.size())
            return false;
        if (nOffset != nCount || strLine.compare(nHex + kHexColumnWidth, kHexEnd.size(), kHexEnd) != 0)
            return false;
        std::string strOnLine;
        for (std::size_t nCell = 0; nCell < kLineBytes; ++nCell) {
            const std::size_t nAt = nHex + kCellWidth * nCell;
            if (strLine.compare(nAt, kCellWidth, kBlankCell) == 0)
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
        bLineEnded = strOnLine.size() < kLineBytes;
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
