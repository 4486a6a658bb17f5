#pragma once
// The literals and the layout of a run's result log, in one place for the writer that makes
// a log and the reader that plays a saved one back. CP932 bytes, lines ended by CR LF.

#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>

namespace pakrun {

/// How a waiting receive, or the wait before a drain, ended.
enum class EReceiveStatus {
    Ok,        ///< the awaited packet or count arrived
    Canceled,  ///< the run was cancelled first
    Timeout,   ///< a time-out ran out first
    LineLost,  ///< the line failed first (hang-up, device removed, connection closed)
    Overflow,  ///< the bytes reached the receive's limit, or memory ran out, first
};

/// The word after "Status:" in the log: "OK", "CANCELED", "TIMEOUT", "LINE LOST" or "OVERFLOW".
const char* StatusText(EReceiveStatus eStatus);

namespace logformat {

inline constexpr std::string_view kLineBreak = "\r\n";

// The header: title, a framed $Setting line and the start.
//   Pakrun - 実行結果 [ TITLE ]
//   (empty)
//   STAR RULE
//    $Setting "SETTINGS"
//   STAR RULE
//   (empty; for a device that the run serves, where its client reaches it: " pty: /dev/pts/7")
//   >START  at TIME STAMP
inline constexpr std::string_view kTitleStart = "Pakrun - \x8E\xC0\x8D\x73\x8C\x8B\x89\xCA [ ";  // "実行結果"
inline constexpr std::string_view kTitleEnd = " ]";
inline constexpr std::string_view kStarRule =
    "******************************************************************************";
inline constexpr std::string_view kSettingStart = " $Setting \"";
inline constexpr std::string_view kSettingEnd = "\"";
inline constexpr std::string_view kServedStart = " ";
inline constexpr std::string_view kStartHead = ">START  at ";
inline constexpr std::size_t kHeaderLines = 7;
inline constexpr std::size_t kSettingLine = 3;  ///< index of the $Setting line in the header
inline constexpr std::size_t kStartLine = 6;    ///< index of the >START line

// The heads of the entries after the header.
inline constexpr std::string_view kSendHead = ">SEND[";            ///< ">SEND[n]", then a dump
inline constexpr std::string_view kReceivePacketHead = ">RECEIVE[";  ///< ">RECEIVE[n]"
inline constexpr std::string_view kPacketEnd = "]";
inline constexpr std::string_view kReceiveCountHead = ">RECEIVE ";  ///< ">RECEIVE n"
inline constexpr std::string_view kReceiveBareHead = ">RECEIVE";
inline constexpr std::string_view kWaitHead = ">WAIT  ";             ///< ">WAIT  ms"
inline constexpr std::string_view kEndHead = ">END  at ";            ///< ">END  at TIME STAMP"
/// A pass of >REPEAT begins: ">REPEAT  PASS/COUNT" (the pass from 1).
inline constexpr std::string_view kRepeatHead = ">REPEAT  ";
inline constexpr std::string_view kPassSeparator = "/";
/// A modem line set, or a break sent: ">DTR  1", ">RTS  0", ">BREAK  ms".
inline constexpr std::string_view kDtrHead = ">DTR  ";
inline constexpr std::string_view kRtsHead = ">RTS  ";
inline constexpr std::string_view kBreakHead = ">BREAK  ";

// A log of a script with "$LogTime ms" gives each entry head after the header the time it
// was written, in ms since >START ("\t@ 125 ms" behind the head), and the count line of a
// waiting receive that took bytes how long after the end of the last send (or >START) its
// first and its last byte came ("\tfirst 3 ms, last 9 ms" behind the count or status).
inline constexpr std::string_view kTimeHead = "\t@ ";
inline constexpr std::string_view kTimeEnd = " ms";
inline constexpr std::string_view kFirstByteHead = "\tfirst ";
inline constexpr std::string_view kLastByteHead = " ms, last ";

// What a receive, drain or wait took: "\t<< N byte(s) received." with " Status:WORD" when the
// wait had a status, then the bytes as a dump framed by dash rules, all behind a tab.
inline constexpr std::string_view kReceivedPrefix = "\t";
inline constexpr std::string_view kCountHead = "\t<< ";
inline constexpr std::string_view kCountEnd = " byte(s) received.";
inline constexpr std::string_view kStatusHead = " Status:";

// A send cut short (a network device whose server went or took nothing, or a cancel): the
// send's head, then "\t>> N byte(s) sent. Status:WORD", then the N bytes that left as a
// send's dump; no dump when none left.
inline constexpr std::string_view kSentCountHead = "\t>> ";
inline constexpr std::string_view kSentCountEnd = " byte(s) sent.";

// A dump: sixteen bytes a line, "OFFSET ; HEX COLUMN : CHARACTER COLUMN", framed by dash rules
// (behind the prefix of its entry). The offset is uppercase hex of four to eight digits; a hex
// cell is two uppercase digits and a blank, and cells past the last byte are blank. The
// character column holds a line's bytes, and the second byte of a pair begun on its last cell.
inline constexpr std::string_view kDashRule =
    "------------------------------------------------------------------------------";
inline constexpr int kBytesPerLine = 16;
inline constexpr int kMinOffsetDigits = 4;
inline constexpr int kMaxOffsetDigits = 8;
inline constexpr std::string_view kOffsetEnd = " ; ";
inline constexpr int kHexCellWidth = 3;
inline constexpr std::size_t kHexColumnWidth = kBytesPerLine * kHexCellWidth;
inline constexpr std::string_view kHexEnd = " : ";
inline constexpr std::size_t kLongestCharColumn = kBytesPerLine + 1;

static_assert(kStarRule.size() == 78 && kDashRule.size() == 78);

/// The kinds of entry that follow the header.
enum class EEntry {
    Send,           ///< ">SEND[n]" and the dump of the packet, or of what left of it
    ReceivePacket,  ///< ">RECEIVE[n]"
    ReceiveCount,   ///< ">RECEIVE n"
    ReceiveBare,    ///< ">RECEIVE"
    Wait,           ///< ">WAIT  ms"
    Received,       ///< the count line of a receive, drain or wait, and the dump of the bytes
    Repeat,         ///< ">REPEAT  PASS/COUNT"
    Dtr,            ///< ">DTR  0|1"
    Rts,            ///< ">RTS  0|1"
    Break,          ///< ">BREAK  ms"
    End,            ///< ">END  at TIME STAMP"
};

struct EntryHead {
    EEntry eEntry;
    std::string_view strHead;  ///< what the entry's first line starts with
};

/// Every entry kind with its head, the more particular heads before those they begin with.
inline constexpr EntryHead kEntryHeads[] = {
    {EEntry::Send, kSendHead},
    {EEntry::ReceivePacket, kReceivePacketHead},
    {EEntry::ReceiveCount, kReceiveCountHead},
    {EEntry::ReceiveBare, kReceiveBareHead},
    {EEntry::Wait, kWaitHead},
    {EEntry::Received, kCountHead},
    {EEntry::Repeat, kRepeatHead},
    {EEntry::Dtr, kDtrHead},
    {EEntry::Rts, kRtsHead},
    {EEntry::Break, kBreakHead},
    {EEntry::End, kEndHead},
};
static_assert(std::size(kEntryHeads) == static_cast<std::size_t>(EEntry::End) + 1, "a head for every entry kind");

struct StatusWord {
    EReceiveStatus eStatus;
    const char* pszWord;
};

inline constexpr StatusWord kStatusWords[] = {
    {EReceiveStatus::Ok, "OK"},
    {EReceiveStatus::Canceled, "CANCELED"},
    {EReceiveStatus::Timeout, "TIMEOUT"},
    {EReceiveStatus::LineLost, "LINE LOST"},
    {EReceiveStatus::Overflow, "OVERFLOW"},
};

/// The entry whose first line strLine is; nothing for a line no entry starts with. A count
/// line must be whole: a count, kCountEnd and, when there is one, a status word of the table.
std::optional<EEntry> EntryOf(std::string_view strLine);

} // namespace logformat
} // namespace pakrun
