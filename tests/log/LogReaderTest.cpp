// A saved log read back: every session written by the log's own writer gives back its
// settings, sends and received bytes; texts that are not run logs are refused with a line.

#include "log/LogFormat.h"
#include "log/LogReader.h"
#include "log/ResultLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace pakrun {
namespace {

const unsigned char* Bytes(const std::string& str)
{
    return reinterpret_cast<const unsigned char*>(str.data());
}

int Length(const std::string& str)
{
    return static_cast<int>(str.size());
}

/// One step of a session: a send, or bytes taken by a receive or a drain.
struct Step {
    enum EKind { Send, Receive, Drain, Wait } eKind;
    std::string strBytes;
};

/// The log the writer gives for the steps, on a device served at strServedAt when given.
std::string WriteLog(const std::vector<Step>& steps, const std::string& strServedAt = {})
{
    std::string strText;
    CResultLog log(strText);
    log.LogStart("test.txt", "9600,e,7,2", "2003-03-05 14:07:09", strServedAt);
    int nPacket = 0;
    for (const Step& step : steps) {
        switch (step.eKind) {
        case Step::Send: log.LogSend(nPacket++, Bytes(step.strBytes), Length(step.strBytes)); break;
        case Step::Receive:
            log.LogReceiveCount(Length(step.strBytes) + 1);
            log.LogReceiveResult(Bytes(step.strBytes), Length(step.strBytes), EReceiveStatus::Canceled);
            break;
        case Step::Drain:
            log.LogReceiveBare();
            log.LogDrainResult(Length(step.strBytes), Bytes(step.strBytes), Length(step.strBytes));
            break;
        case Step::Wait:
            log.LogWait(100);
            log.LogDrainResult(Length(step.strBytes), Bytes(step.strBytes), Length(step.strBytes),
                               EReceiveStatus::LineLost);
            break;
        }
    }
    log.LogEnd("2003-03-05 14:07:10");
    return strText;
}

/// What reading the log must give back.
RecordedRun Expected(const std::vector<Step>& steps)
{
    RecordedRun run;
    run.strSettings = "9600,e,7,2";
    for (const Step& step : steps) {
        if (step.eKind == Step::Send) {
            run.sends.push_back({});
            run.sends.back().nPacket = static_cast<int>(run.sends.size()) - 1;
            run.sends.back().strSent = step.strBytes;
        } else {
            (run.sends.empty() ? run.strReceivedFirst : run.sends.back().strReceivedAfter) += step.strBytes;
        }
    }
    return run;
}

void ExpectReadBack(const std::string& strText, const RecordedRun& expected)
{
    msg::Message error;
    const auto run = ReadRunLog(strText, error);
    ASSERT_TRUE(run) << msg::Compose(error);
    EXPECT_EQ(run->strSettings, expected.strSettings);
    EXPECT_EQ(run->strReceivedFirst, expected.strReceivedFirst);
    ASSERT_EQ(run->sends.size(), expected.sends.size());
    for (std::size_t i = 0; i < expected.sends.size(); ++i) {
        EXPECT_EQ(run->sends[i].nPacket, expected.sends[i].nPacket) << "send " << i;
        EXPECT_EQ(run->sends[i].strSent, expected.sends[i].strSent) << "send " << i;
        EXPECT_EQ(run->sends[i].strReceivedAfter, expected.sends[i].strReceivedAfter) << "send " << i;
    }
}

void ExpectReadBack(const std::string& strText, const std::vector<Step>& steps)
{
    ExpectReadBack(strText, Expected(steps));
}

std::string WithLfBreaks(std::string strText)
{
    std::string strOut;
    for (std::size_t i = 0; i < strText.size(); ++i)
        if (!(strText[i] == '\r' && i + 1 < strText.size() && strText[i + 1] == '\n'))
            strOut += strText[i];
    return strOut;
}

// Character columns that a reader of the text could stumble on: CP932 pairs across a line
// end, a lead byte before CR, LF or NUL, and every byte value.
std::string AllByteValues()
{
    std::string str;
    for (int i = 0; i < 256; ++i)
        str += static_cast<char>(i);
    return str;
}

const std::vector<std::vector<Step>> kSessions = {
    {{Step::Send, "\x02" "AB\x03"}, {Step::Wait, "\x06"}, {Step::Receive, "\x02" "1\x03"}, {Step::Drain, ""}},
    {{Step::Drain, "early"}, {Step::Send, "x"}, {Step::Send, "y"}, {Step::Receive, "reply to y"}},
    {{Step::Send, std::string("0123456789ABCDE\x82\r\n", 18)}, {Step::Receive, std::string("\x81\n\x81\r\x81\0tail", 10)}},
    {{Step::Send, AllByteValues()}, {Step::Receive, AllByteValues()}, {Step::Wait, AllByteValues()}},
    {{Step::Send, std::string(16, '\x81')}, {Step::Receive, std::string(17, '\xE0')}},
};

TEST(LogReader, GivesBackWhatTheLogShows)
{
    for (const auto& steps : kSessions) {
        ExpectReadBack(WriteLog(steps), steps);
        ExpectReadBack(WithLfBreaks(WriteLog(steps)), steps);
        ExpectReadBack(WriteLog(steps, "pty: /dev/pts/7"), steps);
    }
}

/// Writes one entry into the log and adds to the run what reading it back must give.
using EntryWriter = std::function<void(CResultLog&, RecordedRun&)>;

void AddReceived(RecordedRun& run, const std::string& strBytes)
{
    (run.sends.empty() ? run.strReceivedFirst : run.sends.back().strReceivedAfter) += strBytes;
}

/// Every way the writer makes an entry of the kind, with strBytes where the kind carries bytes.
std::vector<EntryWriter> WritersOf(logformat::EEntry eEntry, const std::string& strBytes)
{
    using logformat::EEntry;
    const unsigned char* pData = Bytes(strBytes);
    const int nLength = Length(strBytes);
    switch (eEntry) {
    case EEntry::Send: {
        std::vector<EntryWriter> writers = {[=](CResultLog& log, RecordedRun& run) {
            log.LogSend(7, pData, nLength);
            run.sends.push_back({7, 0, strBytes, {}});
        }};
        for (const logformat::StatusWord& word : logformat::kStatusWords) {
            const EReceiveStatus eStatus = word.eStatus;
            writers.push_back([=](CResultLog& log, RecordedRun& run) {  // cut short: what left
                log.LogSendCut(7, pData, nLength / 2, eStatus);
                run.sends.push_back({7, 0, strBytes.substr(0, strBytes.size() / 2), {}});
            });
        }
        return writers;
    }
    case EEntry::ReceivePacket: return {[](CResultLog& log, RecordedRun&) { log.LogReceivePacket(12); }};
    case EEntry::ReceiveCount: return {[](CResultLog& log, RecordedRun&) { log.LogReceiveCount(300); }};
    case EEntry::ReceiveBare: return {[](CResultLog& log, RecordedRun&) { log.LogReceiveBare(); }};
    case EEntry::Wait: return {[](CResultLog& log, RecordedRun&) { log.LogWait(4294967295u); }};
    case EEntry::End: return {[](CResultLog& log, RecordedRun&) { log.LogEnd("2003-03-05 14:07:10.250"); }};
    case EEntry::Repeat: return {[](CResultLog& log, RecordedRun&) { log.LogRepeatPass(999999, 1000000); }};
    case EEntry::Dtr: return {[](CResultLog& log, RecordedRun&) { log.LogModemLine(true, false); }};
    case EEntry::Rts: return {[](CResultLog& log, RecordedRun&) { log.LogModemLine(false, true); }};
    case EEntry::Break: return {[](CResultLog& log, RecordedRun&) { log.LogBreak(10000); }};
    case EEntry::Received: {
        std::vector<EntryWriter> writers = {
            [=](CResultLog& log, RecordedRun& run) {
                log.LogDrainResult(nLength, pData, nLength);
                AddReceived(run, strBytes);
            },
            [=](CResultLog& log, RecordedRun& run) {  // a read cut short shows what it read
                log.LogDrainResult(nLength, pData, nLength / 2);
                AddReceived(run, strBytes.substr(0, strBytes.size() / 2));
            },
        };
        for (const logformat::StatusWord& word : logformat::kStatusWords) {
            const EReceiveStatus eStatus = word.eStatus;
            writers.push_back([=](CResultLog& log, RecordedRun& run) {
                log.LogReceiveResult(pData, nLength, eStatus);
                AddReceived(run, strBytes);
            });
            writers.push_back([=](CResultLog& log, RecordedRun& run) {  // with "$LogTime ms"
                log.LogReceiveResult(pData, nLength, eStatus, ByteTimes{3, 1234567});
                AddReceived(run, strBytes);
            });
            writers.push_back([=](CResultLog& log, RecordedRun& run) {
                log.LogDrainResult(nLength, pData, nLength, eStatus);
                AddReceived(run, strBytes);
            });
        }
        return writers;
    }
    }
    return {};
}

/// Each writer once in an untimed log and once in a timed one.
std::vector<std::pair<EntryWriter, bool>> TimedAndNot(const std::vector<EntryWriter>& writers)
{
    std::vector<std::pair<EntryWriter, bool>> both;
    for (const EntryWriter& writer : writers) {
        both.emplace_back(writer, false);
        both.emplace_back(writer, true);
    }
    return both;
}

// Each kind of entry the format knows, written by the writer in each way it can be, with
// bytes that reach into a second dump line and CP932 pairs across a line end, with and
// without the times of "$LogTime ms", must start with its own head and read back: a new
// entry or status that the reader does not know fails here instead of in a replay.
TEST(LogReader, ReadsBackEveryKindOfEntryTheWriterWrites)
{
    const std::string payloads[] = {"", "\x06", std::string("0123456789ABCDE\x82\r\n\x81", 19), AllByteValues()};
    for (const logformat::EntryHead& head : logformat::kEntryHeads) {
        for (const std::string& strBytes : payloads) {
            for (const auto& [WriteEntry, bTimed] : TimedAndNot(WritersOf(head.eEntry, strBytes))) {
                std::string strText;
                CResultLog log(strText);
                RecordedRun expected;
                expected.strSettings = "115200,o,8,1.5";
                log.LogStart("every entry.txt", expected.strSettings, "2003-03-05 14:07:09.125");
                if (bTimed)
                    log.TimeEntries([] { return 86400000LL; });
                log.LogSend(0, Bytes("go"), 2);
                expected.sends.push_back({0, 0, "go", {}});
                const std::size_t nEntry = strText.size();
                WriteEntry(log, expected);
                log.LogEnd("2003-03-05 14:07:10");

                const std::string strEntryLine = strText.substr(nEntry, strText.find("\r\n", nEntry) - nEntry);
                EXPECT_EQ(logformat::EntryOf(strEntryLine), head.eEntry) << strEntryLine;
                SCOPED_TRACE(strText);
                ExpectReadBack(strText, expected);
                ExpectReadBack(WithLfBreaks(strText), expected);
            }
        }
    }
}

TEST(LogReader, ReadsLongDumpsWithFiveDigitOffsets)
{
    std::mt19937 random(7);
    std::string strLong(70000, '\0');
    for (char& ch : strLong)
        ch = static_cast<char>(random());
    const std::vector<Step> steps = {{Step::Send, "go"}, {Step::Receive, strLong}};
    ExpectReadBack(WriteLog(steps), steps);
}

TEST(LogReader, NamesTheLineOfWhatIsNoLog)
{
    const std::string strGood = WriteLog(kSessions[0]);
    const auto Replaced = [&](const std::string& strFrom, const std::string& strTo) {
        std::string strText = strGood;
        strText.replace(strText.find(strFrom), strFrom.size(), strTo);
        return strText;
    };
    const struct {
        std::string strText;
        std::string strError;
    } cases[] = {
        {"#Pakrun\r\n$Setting \"9600,n,8,1\"\r\n>START\r\n", "1 行目: "},
        {"", "1 行目: "},
        {Replaced(" $Setting ", " $Settings "), "4 行目: "},
        {Replaced(">START  at", ">BEGIN at"), "7 行目: "},
        {Replaced(">WAIT  100", ">PAUSE 100"), "12 行目: "},
        {Replaced("0000 ; 02 41 42 03", "0000 ; 02 4G 42 03"), "10 行目: "},
        {Replaced("\t0000 ; 06", "\t0001 ; 06"), "15 行目: "},
        {strGood.substr(0, strGood.find("\r\n", strGood.find("\t0000 ; 06")) + 2), "16 行目: "},
        {Replaced("Status:LINE LOST", "Status:LOST"), "13 行目: "},
        {Replaced("\t<< 1 byte(s)", "\t<< one byte(s)"), "13 行目: "},
    };
    for (const auto& c : cases) {
        msg::Message error;
        EXPECT_FALSE(ReadRunLog(c.strText, error)) << c.strText;
        const std::string strError = msg::Compose(error);
        EXPECT_EQ(strError.rfind(c.strError, 0), 0u) << strError;
    }
}

/// A reader of the text that is given it in pieces of 1 to 13 bytes, so that lines and line
/// breaks are cut at every place.
class CPieceSource {
public:
    explicit CPieceSource(std::string strText) : m_strText(std::move(strText)) {}
    std::size_t operator()(char* pDst, std::size_t nMax)
    {
        const std::size_t n = m_strText.copy(pDst, std::min<std::size_t>(nMax, 1 + m_nCall++ % 13), m_nAt);
        m_nAt += n;
        return n;
    }

private:
    std::string m_strText;
    std::size_t m_nAt = 0;
    std::size_t m_nCall = 0;
};

TEST(LogReader, ReadingSendBySendGivesWhatTheWholeTextGives)
{
    std::vector<std::string> texts;
    for (const auto& steps : kSessions) {
        texts.push_back(WriteLog(steps));
        texts.push_back(WithLfBreaks(WriteLog(steps)));
        texts.push_back(WriteLog(steps) + "\r\n\r\n");
    }
    for (const std::string& strText : texts) {
        SCOPED_TRACE(strText);
        msg::Message error;
        const auto whole = ReadRunLog(strText, error);
        ASSERT_TRUE(whole) << msg::Compose(error);
        CRunLogReader reader(CPieceSource{strText});
        RecordedRun run;
        ASSERT_TRUE(reader.ReadStart(run.strSettings, run.strReceivedFirst, error)) << msg::Compose(error);
        RecordedSend send;
        while (reader.ReadSend(send, error) == CRunLogReader::ENext::Send)
            run.sends.push_back(send);
        EXPECT_EQ(reader.ReadSend(send, error), CRunLogReader::ENext::End) << msg::Compose(error);
        ExpectReadBack(strText, run);
        for (std::size_t i = 0; i < run.sends.size(); ++i)
            EXPECT_EQ(run.sends[i].nLine, whole->sends[i].nLine) << "send " << i;
    }
}

/// A log that never ends: its start, then the line that fnLine gives for each n from 0 on.
CRunLogReader::FnRead EndlessLog(std::string strStart, std::function<std::string(std::size_t)> fnLine)
{
    return [strPending = std::move(strStart), fnLine, n = std::size_t{0}](char* pDst, std::size_t nMax) mutable {
        while (strPending.size() < nMax)
            strPending += fnLine(n++);
        std::copy_n(strPending.data(), nMax, pDst);
        strPending.erase(0, nMax);
        return nMax;
    };
}

TEST(LogReader, AHostileLogIsRefusedAtItsBoundNamingTheLine)
{
    // A received dump that never ends would hold the log's bytes without limit; a line that
    // never ends would hold the line.
    std::string strStart;
    CResultLog log(strStart);
    log.LogStart("endless.txt", "9600,n,8,1", "2003-03-05 14:07:09");
    log.LogSend(0, Bytes("go"), 2);
    log.LogReceiveBare();
    const std::string strSixteen(16, 'A');
    std::string strDump;
    CResultLog(strDump).LogDrainResult(16, Bytes(strSixteen), 16);
    const std::size_t nCells = strDump.find(" ; ");
    const std::string strCells = strDump.substr(nCells, strDump.find("\r\n", nCells) + 2 - nCells);
    strStart += strDump.substr(0, strDump.find("\t0000"));
    const auto DumpLine = [&](std::size_t n) {
        char szOffset[16];
        std::snprintf(szOffset, sizeof szOffset, "\t%04zX", n * 16);
        return szOffset + strCells;
    };
    const std::size_t nFirstDumpLine = static_cast<std::size_t>(std::count(strStart.begin(), strStart.end(), '\n')) + 1;

    const struct {
        CRunLogReader::FnRead fnRead;
        std::string strError;
    } cases[] = {
        {EndlessLog(strStart, DumpLine),
         std::to_string(nFirstDumpLine + kMaxRecordedBytes / 16) + " 行目: 1 回の送信、またはその後の受信のバイトが 64 MiB を超えています"},
        {EndlessLog(strStart, [](std::size_t) { return std::string(4096, 'x'); }),
         std::to_string(nFirstDumpLine) + " 行目: 行が 64 KiB を超えています"},
    };
    for (const auto& c : cases) {
        CRunLogReader reader(c.fnRead);
        std::string strSettings;
        std::string strReceived;
        msg::Message error;
        RecordedSend send;
        ASSERT_TRUE(reader.ReadStart(strSettings, strReceived, error)) << msg::Compose(error);
        EXPECT_EQ(reader.ReadSend(send, error), CRunLogReader::ENext::Error);
        EXPECT_EQ(msg::Compose(error), c.strError);
    }
}

} // namespace
} // namespace pakrun
