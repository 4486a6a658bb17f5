#pragma once
// The keywords of the script language and the tests of which one a line begins with: one
// table for the reader, the body parser and the editor's highlighting. Keywords are ASCII
// and compared without case; a line is tested after its leading white space.

#include <array>
#include <cstddef>
#include <string_view>

namespace pakrun {

inline constexpr std::string_view kSignatureKeyword = "#Pakrun";
inline constexpr std::string_view kSettingKeyword = "$Setting";
inline constexpr std::string_view kDefinitionKeyword = "$[";
inline constexpr std::string_view kTimeoutKeyword = "$Timeout";  ///< a whole word
inline constexpr std::string_view kLogTimeKeyword = "$LogTime";  ///< a whole word
/// The one unit of "$LogTime".
inline constexpr std::string_view kLogTimeUnit = "ms";
inline constexpr std::string_view kStartKeyword = ">START";
inline constexpr std::string_view kSendKeyword = ">SEND";
inline constexpr std::string_view kReceiveKeyword = ">RECEIVE";
inline constexpr std::string_view kWaitKeyword = ">WAIT";
inline constexpr std::string_view kEndKeyword = ">END";
/// The extensions of the body, each a whole word (see kExtensionKeywords).
inline constexpr std::string_view kRepeatKeyword = ">REPEAT";
inline constexpr std::string_view kNextKeyword = ">NEXT";
inline constexpr std::string_view kDtrKeyword = ">DTR";
inline constexpr std::string_view kRtsKeyword = ">RTS";
inline constexpr std::string_view kBreakKeyword = ">BREAK";
/// The XOR field of a packet definition (the other checksums are in Checksums.h).
inline constexpr std::string_view kBccKeyword = "BCC";
/// A packet field that stands for one byte of any value (received packets only).
inline constexpr std::string_view kAnyByteField = "??";

/// What a body line asks for, as the executor recognises it.
enum class EBodyCommand { Send, Receive, Wait, End, Timeout, Repeat, Next, Dtr, Rts, Break, Comment, Unknown };

struct BodyKeyword {
    std::string_view name;
    EBodyCommand eKind;
};

/// The body commands written with '>', in the order the body parser tests them, each as a
/// prefix of the line.
inline constexpr std::array<BodyKeyword, 4> kBodyKeywords{{
    {kSendKeyword, EBodyCommand::Send},
    {kReceiveKeyword, EBodyCommand::Receive},
    {kWaitKeyword, EBodyCommand::Wait},
    {kEndKeyword, EBodyCommand::End},
}};

/// The body commands that extend the language, each compared as a whole word after the
/// specified ones have been tested (none of these begins with one of them).
inline constexpr std::array<BodyKeyword, 5> kExtensionKeywords{{
    {kRepeatKeyword, EBodyCommand::Repeat},
    {kNextKeyword, EBodyCommand::Next},
    {kDtrKeyword, EBodyCommand::Dtr},
    {kRtsKeyword, EBodyCommand::Rts},
    {kBreakKeyword, EBodyCommand::Break},
}};

/// The deepest nesting of >REPEAT.
inline constexpr int kMaxRepeatDepth = 8;
/// The most passes of one >REPEAT.
inline constexpr unsigned int kMaxRepeatCount = 1000000;
/// The shortest and the longest break of >BREAK, in ms.
inline constexpr unsigned int kMinBreakMs = 10;
inline constexpr unsigned int kMaxBreakMs = 10000;

/// Letters, digits and '_': the characters that make a word go on.
bool IsWordChar(char ch);
/// Where the text of a line begins after its leading white space (space, tab, CR, LF,
/// vertical tab, form feed), as the reader trims every line it fetches.
std::size_t SkipLeadingWhiteSpace(std::string_view strLine);
/// Case-insensitive prefix test of strText against the ASCII keyword.
bool StartsWithKeyword(std::string_view strText, std::string_view keyword);
/// A "$Timeout" line: the keyword as a whole word at the start.
bool IsTimeoutLine(std::string_view strLine);
/// The signature test without a message: line 0 begins with "#Pakrun".
bool HasSignature(std::string_view strLine0);
/// The body keyword of kBodyKeywords that strLine begins with, or nullptr.
const BodyKeyword* FindBodyKeyword(std::string_view strLine);
/// Case-insensitive test that strText begins with the keyword as a whole word.
bool StartsWithWord(std::string_view strText, std::string_view keyword);
/// The keyword of kExtensionKeywords that strLine begins with as a whole word, or nullptr.
const BodyKeyword* FindExtensionKeyword(std::string_view strLine);

} // namespace pakrun
