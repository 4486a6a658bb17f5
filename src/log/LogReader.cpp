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

/// The lines of a log read from its source, split at the line break that ends its first
/// line: CR LF, or LF. (A character column may hold CR or LF, so no other place decides.)
/// Empty lines at the end are no lines; a line longer than kMaxLogLineBytes is given cut
/// there, and TooLong says so.
class CLineSource {
public:
    explicit CLineSource(CRunLogReader::FnRead fnRead) : m_fnRead(std::move(fnRead)) {}

    /// The next line into strLine; false at the end.
    bool Next(std::string& strLine)
    {
        if (m_nHeldEmpty > 0) {
            --m_nHeldEmpty;
            strLine.clear();
            return true;
        }
        if (m_bHeld) {
            m_bHeld = false;
            strLine = std::move(m_strHeld);
            return true;
        }
        if (!NextRaw(strLine))
            return false;
        if (!strLine.empty() || m_bTooLong)
            return true;
        // An empty line counts only when a line that is not empty follows it.
        std::size_t nEmpty = 1;
        while (NextRaw(m_strHeld)) {
            if (!m_strHeld.empty() || m_bTooLong) {
                m_bHeld = true;
                m_nHeldEmpty = nEmpty - 1;
                return true;
            }
            ++nEmpty;
        }
        return false;
    }

    bool TooLong() const { return m_bTooLong; }

private:
    bool NextRaw(std::string& strLine)
    {
        if (m_bTooLong)
            return false;
        for (;;) {
            const std::size_t nEnd = FindBreak();
            if (nEnd != std::string::npos) {
                strLine.assign(m_buffer, m_nPos, nEnd - m_nPos);
                m_nPos = nEnd + m_strBreak.size();
                return true;
            }
            if (m_buffer.size() - m_nPos > kMaxLogLineBytes) {
                strLine.assign(m_buffer, m_nPos, kMaxLogLineBytes);
                m_bTooLong = true;
                return true;
            }
            if (!Fill()) {
                if (m_nPos >= m_buffer.size())
                    return false;
                strLine.assign(m_buffer, m_nPos, std::string::npos);
                m_nPos = m_buffer.size();
                return true;
            }
        }
    }

    /// Where the line at m_nPos ends, once the break is known; npos while more must be read.
    std::size_t FindBreak()
    {
        if (m_strBreak.empty()) {
            const auto nLf = m_buffer.find('\n', m_nPos);
            if (nLf == std::string::npos)
                return nLf;
            m_strBreak = nLf > 0 && m_buffer[nLf - 1] == '\r' ? "\r\n" : "\n";
        }
        return m_buffer.find(m_strBreak, m_nPos);
    }

    /// Reads more of the log behind what is not yet taken; false at its end.
    bool Fill()
    {
        constexpr std::size_t kChunk = 64 * 1024;
        if (m_bEnd)
            return false;
        m_buffer.erase(0, m_nPos);
        m_nPos = 0;
        const std::size_t nHave = m_buffer.size();
        m_buffer.resize(nHave + kChunk);
        const std::size_t nRead = m_fnRead(m_buffer.data() + nHave, kChunk);
        m_buffer.resize(nHave + nRead);
        m_bEnd = nRead == 0;
        return !m_bEnd;
    }

    CRunLogReader::FnRead m_fnRead;
    std::string m_buffer;
    std::size_t m_nPos = 0;   ///< where the next line starts in m_buffer
    std::string m_strBreak;   ///< empty until the first line's end is read
    bool m_bEnd = false;
    bool m_bTooLong = false;
    std::string m_strHeld;    ///< a line read ahead past empty lines
    bool m_bHeld = false;
    std::size_t m_nHeldEmpty = 0;
};

int HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

} // namespace

/// Walks the lines of a log; each Read function consumes what it recognises. m_strLine is
/// line m_i (from 0) when m_bHaveLine.
class CLogParser {
public:
    explicit CLogParser(CRunLogReader::FnRead fnRead) : m_source(std::move(fnRead)) {}

    bool ReadStart(std::string& strSettings, std::string& strReceivedFirst, msg::Message& error)
    {
        m_pError = &error;
        return ReadHeader(strSettings) && ReadUntilSend(strReceivedFirst);
    }

    CRunLogReader::ENext ReadSend(RecordedSend& send, msg::Message& error)
    {
        m_pError = &error;
        if (!m_bHaveLine)
            return CRunLogReader::ENext::End;
        send = {};
        send.nLine = static_cast<int>(m_i) + 1;
        send.nPacket = std::atoi(m_strLine.c_str() + kSendHead.size());
        if (!Advance())
            return CRunLogReader::ENext::Error;
        // A send cut short names how many bytes left, and dumps them when there were any.
        const bool bCut = m_bHaveLine && StartsWith(m_strLine, kSentCountHead) &&
                          m_strLine.find(kSentCountEnd) != std::string::npos;
        if (bCut && !Advance())
            return CRunLogReader::ENext::Error;
        const bool bDump = !bCut || (m_bHaveLine && m_strLine == kDashRule);
        if ((bDump && !ReadDump("", send.strSent)) || !ReadUntilSend(send.strReceivedAfter))
            return CRunLogReader::ENext::Error;
        return CRunLogReader::ENext::Send;
    }

private:
    bool ReadHeader(std::string& strSettings)
    {
        std::string lines[kHeaderLines];
        for (std::size_t i = 0; i < kHeaderLines; ++i) {
            if (!m_source.Next(lines[i]) || !StartsWith(lines[0], kTitleStart))
                return Fail(0, PAKRUN_TRANSLATE_NOOP("Engine", "保存した Pakrun のログではありません。ヘッダで始まっていません"));
            if (m_source.TooLong())
                return FailTooLong(i);
        }
        const std::string& strSetting = lines[kSettingLine];
        const std::size_t nFrame = kSettingStart.size() + kSettingEnd.size();
        if (lines[kSettingLine - 1] != kStarRule || lines[kSettingLine + 1] != kStarRule ||
            !StartsWith(strSetting, kSettingStart) || strSetting.size() <= nFrame ||
            strSetting.compare(strSetting.size() - kSettingEnd.size(), kSettingEnd.size(), kSettingEnd) != 0)
            return Fail(kSettingLine, PAKRUN_TRANSLATE_NOOP("Engine", "ヘッダの $Setting 行がないか、壊れています"));
        if (!StartsWith(lines[kStartLine], kStartHead))
            return Fail(kStartLine, PAKRUN_TRANSLATE_NOOP("Engine", "ヘッダの >START 行がありません"));
        strSettings = strSetting.substr(kSettingStart.size(), strSetting.size() - nFrame);
        m_i = kHeaderLines - 1;
        return Advance();
    }

    /// Reads entries up to the next send (left as the current line) or the end; the bytes
    /// they show received are appended to strReceived.
    bool ReadUntilSend(std::string& strReceived)
    {
        while (m_bHaveLine) {
            const std::optional<EEntry> entry = EntryOf(m_strLine);
            if (!entry)
                return Fail(m_i, PAKRUN_TRANSLATE_NOOP("Engine", "Pakrun のログの項目ではありません"));
            if (*entry == EEntry::Send)
                return true;
            if (!(*entry == EEntry::Received ? ReadReceived(strReceived) : Advance()))
                return false;
        }
        return true;
    }

    /// Makes the next line current; false (with the error) when it is too long.
    bool Advance()
    {
        ++m_i;
        m_bHaveLine = m_source.Next(m_strLine);
        return !m_source.TooLong() || FailTooLong(m_i);
    }

    bool ReadReceived(std::string& strTo)
    {
        if (!Advance())
            return false;
        const std::string strPrefix(kReceivedPrefix);
        if (!m_bHaveLine || m_strLine != strPrefix + std::string(kDashRule))
            return true;  // nothing was received
        return ReadDump(strPrefix, strTo);
    }

    /// A dump framed by dash lines with the prefix; its bytes are appended to strBytes.
    bool ReadDump(const std::string& strPrefix, std::string& strBytes)
    {
        const std::string strFrame = strPrefix + std::string(kDashRule);
        if (!m_bHaveLine || m_strLine != strFrame)
            return Fail(m_i, PAKRUN_TRANSLATE_NOOP("Engine", "16 進ダンプの前の破線がありません"));
        std::size_t nCount = 0;
        bool bLineEnded = false;  ///< the last dump line had fewer than 16 bytes
        bool bAfterDumpLine = false;
        for (;;) {
            if (!Advance())
                return false;
            if (!m_bHaveLine)
                return Fail(m_i, PAKRUN_TRANSLATE_NOOP("Engine", "16 進ダンプが破線で閉じられていません"));
            if (m_strLine == strFrame)
                return Advance();
            if (!bLineEnded && ReadDumpLine(m_strLine, strPrefix, nCount, strBytes, bLineEnded)) {
                if (strBytes.size() > kMaxRecordedBytes)
                    return Fail(m_i, PAKRUN_TRANSLATE_NOOP("Engine", "1 回の送信、またはその後の受信のバイトが 64 MiB を超えています"));
                bAfterDumpLine = true;
                continue;
            }
            // A line break in a character column (LF after a lead byte, in a log saved with
            // LF line ends) leaves a short piece of it on a line of its own.
            if (bAfterDumpLine && m_strLine.size() <= kLongestCharColumn) {
                bAfterDumpLine = false;
                continue;
            }
            return Fail(m_i, PAKRUN_TRANSLATE_NOOP("Engine", "16 進ダンプの行が壊れています"));
        }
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

    bool FailTooLong(std::size_t nLine)
    {
        return Fail(nLine, PAKRUN_TRANSLATE_NOOP("Engine", "行が 64 KiB を超えています"));
    }

    bool Fail(std::size_t nLine, const char* pszWhat)
    {
        *m_pError = {msg::kLogLine, {std::to_string(nLine + 1), msg::Message(pszWhat)}};
        return false;
    }

    CLineSource m_source;
    msg::Message* m_pError = nullptr;
    std::string m_strLine;
    bool m_bHaveLine = false;
    std::size_t m_i = 0;
};

CRunLogReader::CRunLogReader(FnRead fnRead) : m_pParser(std::make_unique<CLogParser>(std::move(fnRead))) {}

CRunLogReader::~CRunLogReader() = default;

bool CRunLogReader::ReadStart(std::string& strSettings, std::string& strReceivedFirst, msg::Message& error)
{
    return m_pParser->ReadStart(strSettings, strReceivedFirst, error);
}

CRunLogReader::ENext CRunLogReader::ReadSend(RecordedSend& send, msg::Message& error)
{
    return m_pParser->ReadSend(send, error);
}

std::optional<RecordedRun> ReadRunLog(const std::string& strText, msg::Message& error)
{
    std::size_t nAt = 0;
    CRunLogReader reader([&](char* pDst, std::size_t nMax) {
        const std::size_t n = strText.copy(pDst, nMax, nAt);
        nAt += n;
        return n;
    });
    RecordedRun run;
    if (!reader.ReadStart(run.strSettings, run.strReceivedFirst, error))
        return std::nullopt;
    for (;;) {
        RecordedSend send;
        switch (reader.ReadSend(send, error)) {
        case CRunLogReader::ENext::Send: run.sends.push_back(std::move(send)); break;
        case CRunLogReader::ENext::End: return run;
        case CRunLogReader::ENext::Error: return std::nullopt;
        }
    }
}

} // namespace pakrun
