/*
 * Tests CResultLog, which writes a run's log as CR LF lines: a header from LogStart, then one
 * entry for each send, receive, wait and end. Sent and received bytes are shown as hex dumps
 * framed by dashed lines, received ones prefixed by a tab. Expected texts are built with Lines and
 * Header and compared byte for byte. LogStart replaces whatever the target held, while every later
 * call appends. With an ILogSink as its target, the log must hand over the same bytes in bounded
 * pieces. CFollowedLogSink must give out only new complete lines, each one once.
 */
#include "log/ResultLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace pakrun {
namespace {

// Frame lines of 78 characters: stars enclose the settings line, dashes enclose each dump.
const std::string kStars(78, '*');
const std::string kDashes(78, '-');
// "Pakrun - 実行結果 [ " in CP932.
const std::string kTitleStart = "Pakrun - \x8E\xC0\x8D\x73\x8C\x8B\x89\xCA [ ";

// Lines joined, each ended by CR LF.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string strText;
    for (const std::string& strLine : lines)
        strText += strLine + "\r\n";
    return strText;
}

// The sixth header line is empty unless the run serves a device; then it holds strServedAt after
// one blank.
std::string Header(const std::string& strTitle, const std::string& strSettings, const std::string& strStamp,
                   const std::string& strServedAt = {})
{
    return Lines({kTitleStart + strTitle + " ]", "", kStars, " $Setting \"" + strSettings + "\"", kStars,
                  strServedAt.empty() ? "" : " " + strServedAt, ">START  at " + strStamp});
}

// "template text" must be gone, since LogStart replaces the target. A receive result always writes
// its Status word, while a drain without a status writes none. A drain of 0 bytes writes its count
// line but no dashed frame.
TEST(ResultLog, ComposesARunByteForByte)
{
    std::string strPending = "template text\r\n";
    CResultLog log(strPending);
    const unsigned char packet[] = {0x02, 0x41, 0x42, 0x03};
    const unsigned char ack[] = {0x06};
    const unsigned char reply[] = {0x02, 0x31, 0x03};

    log.LogStart("test.txt", "9600,n,8,1", "2003-03-05 14:07:09");
    log.LogSend(0, packet, 4);
    log.LogWait(100);
    log.LogDrainResult(1, ack, 1);
    log.LogReceiveCount(3);
    log.LogReceiveResult(reply, 3, EReceiveStatus::Ok);
    log.LogReceiveBare();
    log.LogDrainResult(0, nullptr, 0);
    log.LogEnd("2003-03-05 14:07:10");

    const std::string strExpected = Lines({
        kTitleStart + "test.txt ]",
        "",
        kStars,
        " $Setting \"9600,n,8,1\"",
        kStars,
        "",
        ">START  at 2003-03-05 14:07:09",
        ">SEND[0]",
        kDashes,
        "0000 ; 02 41 42 03                                      : .AB.",
        kDashes,
        ">WAIT  100",
        "\t<< 1 byte(s) received.",
        "\t" + kDashes,
        "\t0000 ; 06                                               : .",
        "\t" + kDashes,
        ">RECEIVE 3",
        "\t<< 3 byte(s) received. Status:OK",
        "\t" + kDashes,
        "\t0000 ; 02 31 03                                         : .1.",
        "\t" + kDashes,
        ">RECEIVE",
        "\t<< 0 byte(s) received.",
        ">END  at 2003-03-05 14:07:10",
    });
    EXPECT_EQ(strPending, strExpected);
}

// Titles and settings holding "%d %s", "%" or CP932 bytes must come out literally, and an empty
// settings text still gets its quotes.
TEST(ResultLog, HeaderKeepsTextAsWrittenAndReplacesTheLog)
{
    struct Case {
        std::string strTitle, strSettings, strServedAt;
    };
    const Case cases[] = {
        {"100%.txt", "9600,n,8,1", ""},
        {"Pakrun1", "4800,e,7,2 %d %s", ""},
        {"\x83\x65\x83\x58\x83\x67.txt", "", ""},  // "テスト.txt" in CP932
        // A device that the run serves: where its client reaches it, on the empty line.
        {"sim.txt", "9600,n,8,1", "pty: /dev/pts/7"},
    };
    std::string strPending;
    CResultLog log(strPending);
    for (const Case& c : cases) {
        // Text written before LogStart stands for an earlier run; the Header comparison proves it
        // is dropped.
        log.LogSend(0, nullptr, 0);  // text of an earlier run, replaced by the header
        log.LogStart(c.strTitle, c.strSettings, "2004-01-01 00:00:00", c.strServedAt);
        EXPECT_EQ(strPending, Header(c.strTitle, c.strSettings, "2004-01-01 00:00:00", c.strServedAt));
    }
}

struct EntryCase {
    const char* pszName;
    std::function<void(CResultLog&)> fnWrite;
    std::string strExpected;
};

// Failures name the case instead of printing its bytes.
void PrintTo(const EntryCase& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}


class ResultLogEntries : public ::testing::TestWithParam<EntryCase> {};

// "before\r\n" must stay in front: entries append and never replace.
TEST_P(ResultLogEntries, AppendsEntry)
{
    const EntryCase& c = GetParam();
    std::string strPending = "before\r\n";
    CResultLog log(strPending);
    c.fnWrite(log);
    EXPECT_EQ(strPending, "before\r\n" + c.strExpected);
}

// A lead byte and a second byte, which the dump shows together as one pair in the character
// column.
const unsigned char kTwo[] = {0x82, 0xA0};

// A send keeps both dashed lines even with no bytes. WAIT and END use two blanks before their
// value, and the largest unsigned wait is written in full.
INSTANTIATE_TEST_SUITE_P(
    Entries, ResultLogEntries,
    ::testing::Values(
        EntryCase{"SendOfPacket12", [](CResultLog& l) { l.LogSend(12, kTwo, 2); },
                  Lines({">SEND[12]", kDashes,
                         "0000 ; 82 A0                                            : \x82\xA0", kDashes})},
        EntryCase{"SendOfNothingKeepsFrame", [](CResultLog& l) { l.LogSend(0, kTwo, 0); },
                  Lines({">SEND[0]", kDashes, kDashes})},
        EntryCase{"ReceivePacket", [](CResultLog& l) { l.LogReceivePacket(49); }, Lines({">RECEIVE[49]"})},
        EntryCase{"ReceiveCount", [](CResultLog& l) { l.LogReceiveCount(999); }, Lines({">RECEIVE 999"})},
        EntryCase{"ReceiveBare", [](CResultLog& l) { l.LogReceiveBare(); }, Lines({">RECEIVE"})},
        EntryCase{"WaitZero", [](CResultLog& l) { l.LogWait(0); }, Lines({">WAIT  0"})},
        EntryCase{"WaitUnsignedMax", [](CResultLog& l) { l.LogWait(4294967295u); },
                  Lines({">WAIT  4294967295"})},
        EntryCase{"End", [](CResultLog& l) { l.LogEnd("2004-01-01 00:00:00"); },
                  Lines({">END  at 2004-01-01 00:00:00"})}),
    [](const auto& info) { return std::string(info.param.pszName); });

// The status word is written whatever the count, but the dashed frame and dump appear only when
// bytes came. OkWithBytes passes a count of 1, so only the lead byte is dumped, as the last byte
// of the data.
INSTANTIATE_TEST_SUITE_P(
    ReceiveResults, ResultLogEntries,
    ::testing::Values(
        EntryCase{"CancelledBeforeAnyByte", [](CResultLog& l) { l.LogReceiveResult(nullptr, 0, EReceiveStatus::Canceled); },
                  Lines({"\t<< 0 byte(s) received. Status:CANCELED"})},
        EntryCase{"CancelledWithBytes", [](CResultLog& l) { l.LogReceiveResult(kTwo, 2, EReceiveStatus::Canceled); },
                  Lines({"\t<< 2 byte(s) received. Status:CANCELED", "\t" + kDashes,
                         "\t0000 ; 82 A0                                            : \x82\xA0",
                         "\t" + kDashes})},
        EntryCase{"OkWithBytes", [](CResultLog& l) { l.LogReceiveResult(kTwo, 1, EReceiveStatus::Ok); },
                  Lines({"\t<< 1 byte(s) received. Status:OK", "\t" + kDashes,
                         "\t0000 ; 82                                               : \x82",
                         "\t" + kDashes})},
        EntryCase{"TimedOut", [](CResultLog& l) { l.LogReceiveResult(nullptr, 0, EReceiveStatus::Timeout); },
                  Lines({"\t<< 0 byte(s) received. Status:TIMEOUT"})},
        EntryCase{"LineLostWithBytes", [](CResultLog& l) { l.LogReceiveResult(kTwo, 2, EReceiveStatus::LineLost); },
                  Lines({"\t<< 2 byte(s) received. Status:LINE LOST", "\t" + kDashes,
                         "\t0000 ; 82 A0                                            : \x82\xA0",
                         "\t" + kDashes})}),
    [](const auto& info) { return std::string(info.param.pszName); });

// A drain whose read failed shows its count and only the bytes that were really read.
INSTANTIATE_TEST_SUITE_P(
    DrainResults, ResultLogEntries,
    ::testing::Values(
        EntryCase{"NothingWaiting", [](CResultLog& l) { l.LogDrainResult(0, kTwo, 0); },
                  Lines({"\t<< 0 byte(s) received."})},
        EntryCase{"AllRead", [](CResultLog& l) { l.LogDrainResult(2, kTwo, 2); },
                  Lines({"\t<< 2 byte(s) received.", "\t" + kDashes,
                         "\t0000 ; 82 A0                                            : \x82\xA0",
                         "\t" + kDashes})},
        EntryCase{"NoBuffer", [](CResultLog& l) { l.LogDrainResult(5, nullptr, 0); },
                  Lines({"\t<< 5 byte(s) received."})},
        EntryCase{"ReadFailed", [](CResultLog& l) { l.LogDrainResult(2, kTwo, 0); },
                  Lines({"\t<< 2 byte(s) received."})},
        EntryCase{"ReadShort", [](CResultLog& l) { l.LogDrainResult(2, kTwo, 1); },
                  Lines({"\t<< 2 byte(s) received.", "\t" + kDashes,
                         "\t0000 ; 82                                               : \x82",
                         "\t" + kDashes})},
        EntryCase{"WaitCancelledKeepsItsBytes",
                  [](CResultLog& l) { l.LogDrainResult(2, kTwo, 2, EReceiveStatus::Canceled); },
                  Lines({"\t<< 2 byte(s) received. Status:CANCELED", "\t" + kDashes,
                         "\t0000 ; 82 A0                                            : \x82\xA0",
                         "\t" + kDashes})},
        EntryCase{"WaitLineLostBeforeAnyByte",
                  [](CResultLog& l) { l.LogDrainResult(0, nullptr, 0, EReceiveStatus::LineLost); },
                  Lines({"\t<< 0 byte(s) received. Status:LINE LOST"})},
        EntryCase{"ReadMoreThanCountedIsCut", [](CResultLog& l) { l.LogDrainResult(1, kTwo, 2); },
                  Lines({"\t<< 1 byte(s) received.", "\t" + kDashes,
                         "\t0000 ; 82                                               : \x82",
                         "\t" + kDashes})}),
    [](const auto& info) { return std::string(info.param.pszName); });

/// Records every piece handed to it.
class CPieceSink : public ILogSink {
public:
    // Restart drops the pieces held so far and counts the call.
    void Restart() override { m_pieces.clear(); ++m_nRestarts; }
    void Append(const char* pData, std::size_t nSize) override { m_pieces.emplace_back(pData, nSize); }
    std::string Joined() const
    {
        std::string str;
        for (const std::string& strPiece : m_pieces)
            str += strPiece;
        return str;
    }
    std::vector<std::string> m_pieces;
    int m_nRestarts = 0;
};

// A streamed log is the collected log, byte for byte, and a long dump reaches the sink in
// bounded pieces instead of as one text of its whole size.
TEST(ResultLog, SinkGetsTheSameBytesInBoundedPieces)
{
    // Multiplying by 7 and cutting to a byte spreads values over the whole range, so the dumps
    // carry varied bytes.
    std::vector<unsigned char> bytes(200000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7);
    const int nCount = static_cast<int>(bytes.size());
    const auto fnWrite = [&](CResultLog& log) {
        log.LogStart("t.txt", "9600,n,8,1", "2004-01-01 00:00:00");
        log.LogSend(0, bytes.data(), 100);
        log.LogReceiveCount(nCount);
        log.LogReceiveResult(bytes.data(), nCount, EReceiveStatus::Ok);
        log.LogWait(10);
        log.LogDrainResult(nCount, bytes.data(), nCount);
        log.LogEnd("2004-01-01 00:00:01");
    };
    // The collected target starts with text that LogStart must replace; the sink then sees exactly
    // one Restart, from LogStart.
    std::string strCollected = "an earlier run";
    CResultLog collected(strCollected);
    fnWrite(collected);
    CPieceSink sink;
    CResultLog streamed(sink);
    fnWrite(streamed);

    EXPECT_EQ(sink.m_nRestarts, 1);
    EXPECT_EQ(sink.Joined(), strCollected);
    std::size_t nLongest = 0;
    for (const std::string& strPiece : sink.m_pieces)
        nLongest = std::max(nLongest, strPiece.size());
    // The 200000-byte dumps run to about 960,000 characters each, at 77 per full line, yet no
    // single piece may exceed 128 KiB.
    EXPECT_LE(nLongest, 128u * 1024u);
}

// A watcher of the log gets each whole line once, the newest first kept when too many came,
// and never a line that is still being written.
TEST(FollowedLogSink, HandsOutNewWholeLinesOnce)
{
    struct Case {
        const char* pszName;
        std::vector<std::string> pieces;  // appended, then the lines are taken; "" restarts
        std::size_t nMaxLines;
        std::vector<std::string> taken;   // after each piece
    };
    // SplitLine: "a\r\nb" gives "a\r\n" and holds "b", "c\r" completes nothing, and "\nd" gives
    // "bc\r\n". NewestWhenTooMany: four new lines with a limit of 3 give "2" to "4".
    const Case cases[] = {
        {"WholeLines", {"a\r\nb\r\n", "c\r\n"}, 10, {"a\r\nb\r\n", "c\r\n"}},
        {"SplitLine", {"a\r\nb", "c\r", "\nd"}, 10, {"a\r\n", "", "bc\r\n"}},
        {"NewestWhenTooMany", {"1\n2\n3\n4\n", "5\n6\n"}, 3, {"2\n3\n4\n", "5\n6\n"}},
        {"NothingNew", {"a\n", "", "x"}, 2, {"a\n", "", ""}},
        {"EmptyLines", {"\n\n", "\n"}, 5, {"\n\n", "\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::string strText;
        CFollowedLogSink sink(strText);
        // Restart before the first Append, as LogStart does before any entry.
        sink.Restart();
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            if (c.pieces[i].empty())
                sink.Restart();
            else
                sink.Append(c.pieces[i].data(), c.pieces[i].size());
            EXPECT_EQ(sink.TakeNewLines(c.nMaxLines), c.taken[i]) << "after piece " << i;
        }
    }
}

// A run's header restarts the log: what follows is new, even where it is shorter.
TEST(FollowedLogSink, RestartFollowsTheNewLogFromItsStart)
{
    // After a Restart, even a shorter log counts as new from its start, and the followed text
    // holds only the new log.
    std::string strText;
    CFollowedLogSink sink(strText);
    sink.Append("old line\n", 9);
    EXPECT_EQ(sink.TakeNewLines(5), "old line\n");
    sink.Restart();
    sink.Append("n\n", 2);
    EXPECT_EQ(sink.TakeNewLines(5), "n\n");
    EXPECT_EQ(strText, "n\n");
}

} // namespace
} // namespace pakrun
