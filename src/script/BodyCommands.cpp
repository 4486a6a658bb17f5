/*
 * Parses the body lines of a script into BodyCommand values and checks a whole body before a run.
 * ParseBodyLine finds the line's keyword and passes the line to that keyword's parser. CommandOf
 * then turns either the parsed value into a command or the parser's message into a ScriptError at
 * that line. Extension keywords and the time-out line first go to RefuseExtension, so a script
 * that does not allow them gets the refusal instead of a parse. CheckBody runs ParseBodyLine over
 * the lines from m_nBodyLine to >END, keeping a stack of open >REPEAT lines that
 * CheckRepeatNesting checks.
 */
#include "script/Messages.h"
#include "script/Script.h"
#include "script/ScriptScan.h"

#include <climits>
#include <vector>

namespace pakrun {

// Unlike the other parsers, it skips the whole first word rather than a known keyword length. A
// line that ends inside that word, such as a bare >WAIT, therefore has no time and gives
// kWaitError.
ParsedLine<unsigned int> CScript::ParseWait(const std::string& strLine) const
{
    // The first word of the line is the keyword, whatever its tail.
    CLineCursor cur(strLine);
    while (!cur.AtLineEnd() && !cur.AtBlank())
        cur.Next();
    if (cur.AtLineEnd())
        return msg::Message(msg::kWaitError);
    cur.SkipBlanks();
    // Digits above the range of a 32-bit count are no valid time.
    const std::optional<unsigned long long> nValue = cur.ReadDigits(UINT_MAX);
    if (!nValue)
        return msg::Message(msg::kWaitError);
    // Anything after the digits that is not a blank makes it a format error rather than a wait
    // error, so ">WAIT 100ms" gives kFormatError.
    if (!cur.AtLineEndAfterBlanks())
        return msg::Message(msg::kFormatError);
    return static_cast<unsigned int>(*nValue);
}

// Accepts ">SEND [n]" with blanks allowed around the '['. With packets 0 to 3 defined, "[4]" gives
// kBadPacketNumber, while "[x]" gives kFormatError because no digit follows.
ParsedLine<int> CScript::ParseSend(const std::string& strLine) const
{
    CLineCursor cur(strLine, kSendKeyword.size());
    cur.SkipBlanks();
    if (!cur.Is('['))
        return msg::Message(msg::kFormatError);
    cur.Next();
    cur.SkipBlanks();
    if (!cur.AtDigit())
        return msg::Message(msg::kFormatError);
    const std::optional<unsigned long long> nValue = cur.ReadDigits(INT_MAX);
    if (!nValue || static_cast<long long>(*nValue) > m_nLastPacket)
        return msg::Message(msg::kBadPacketNumber);
    if (!cur.SkipClosingBracket() || !cur.AtLineEndAfterBlanks())
        return msg::Message(msg::kFormatError);
    // A packet with bytes of any value can only be received.
    if (m_packets[static_cast<std::size_t>(*nValue)].HasAnyByte())
        return msg::Message(msg::kSendAnyByte);
    return static_cast<int>(*nValue);
}

// Before the first digit it walks over blanks and '[' characters. A '[' marks a packet receive,
// and any other character is a format error. Reaching the line end with no digit gives a bare
// >RECEIVE, whose n keeps its default, unless a '[' was seen.
ParsedLine<BodyCommand> CScript::ParseReceive(const std::string& strLine) const
{
    BodyCommand cmd;
    cmd.eKind = EBodyCommand::Receive;
    CLineCursor cur(strLine, kReceiveKeyword.size());
    while (!cur.AtDigit()) {
        if (cur.Is('[')) {
            cmd.bPacket = true;
        } else if (cur.AtLineEnd()) {
            if (cmd.bPacket)
                return msg::Message(msg::kFormatError);
            return cmd;
        } else if (!cur.AtBlank()) {
            return msg::Message(msg::kFormatError);
        }
        cur.Next();
    }
    const std::optional<unsigned long long> nValue = cur.ReadDigits(INT_MAX);
    // A count receive is bounded only by INT_MAX. A packet receive must name a defined packet, so
    // "[9]" with m_nLastPacket 3 gives kBadReceive.
    if (!nValue || (cmd.bPacket && static_cast<long long>(*nValue) > m_nLastPacket))
        return msg::Message(msg::kBadReceive);
    cmd.n = static_cast<int>(*nValue);
    // Only a packet receive needs the closing bracket. A stray ']' after a count is not a blank
    // and fails the line-end check below.
    if (cmd.bPacket && !cur.SkipClosingBracket())
        return msg::Message(msg::kFormatError);
    if (!cur.AtLineEndAfterBlanks())
        return msg::Message(msg::kFormatError);
    return cmd;
}

// At least one blank must follow the keyword. A value of 0 is accepted, as is any value up to
// UINT_MAX.
ParsedLine<unsigned int> CScript::ParseTimeout(const std::string& strLine) const
{
    CLineCursor cur(strLine, kTimeoutKeyword.size());
    if (!cur.AtBlank())
        return msg::Message(msg::kTimeoutError);
    cur.SkipBlanks();
    const std::optional<unsigned long long> nValue = cur.ReadDigits(UINT_MAX);
    if (!nValue || !cur.AtLineEndAfterBlanks())
        return msg::Message(msg::kTimeoutError);
    return static_cast<unsigned int>(*nValue);
}

// Returns no message when the line is well formed: the keyword, blanks, the unit as a whole word,
// then only blanks. Nothing is stored here.
std::optional<msg::Message> CScript::ParseLogTime(const std::string& strLine) const
{
    CLineCursor cur(strLine, kLogTimeKeyword.size());
    if (!cur.AtBlank())
        return msg::Message(msg::kLogTimeError);
    cur.SkipBlanks();
    const std::string_view rest = std::string_view(strLine).substr(cur.Position());
    if (!StartsWithWord(rest, kLogTimeUnit))
        return msg::Message(msg::kLogTimeError);
    // A second cursor starts just after the unit to check that only blanks remain.
    CLineCursor after(strLine, cur.Position() + kLogTimeUnit.size());
    if (!after.AtLineEndAfterBlanks())
        return msg::Message(msg::kLogTimeError);
    return std::nullopt;
}

// The count must lie from 1 to kMaxRepeatCount; 0 is refused like a count above that bound.
ParsedLine<unsigned int> CScript::ParseRepeat(const std::string& strLine) const
{
    CLineCursor cur(strLine, kRepeatKeyword.size());
    if (!cur.AtBlank())
        return msg::Message(msg::kRepeatError);
    cur.SkipBlanks();
    const std::optional<unsigned long long> nValue = cur.ReadDigits(kMaxRepeatCount);
    if (!nValue || *nValue == 0 || !cur.AtLineEndAfterBlanks())
        return msg::Message(msg::kRepeatError);
    return static_cast<unsigned int>(*nValue);
}

// Takes no operand: anything other than blanks after the keyword is a format error.
ParsedLine<EBodyCommand> CScript::ParseNext(const std::string& strLine) const
{
    CLineCursor cur(strLine, kNextKeyword.size());
    if (!cur.AtLineEndAfterBlanks())
        return msg::Message(msg::kFormatError);
    return EBodyCommand::Next;
}

// Shared by >DTR and >RTS. ReadDigits is bounded by 1, so the only accepted levels are 0 and 1.
// The error message names the keyword it was given.
ParsedLine<unsigned int> CScript::ParseModemLine(const std::string& strLine, std::string_view keyword) const
{
    CLineCursor cur(strLine, keyword.size());
    const msg::Message error(msg::kModemLineError, {std::string(keyword)});
    if (!cur.AtBlank())
        return error;
    cur.SkipBlanks();
    const std::optional<unsigned long long> nValue = cur.ReadDigits(1);
    if (!nValue || !cur.AtLineEndAfterBlanks())
        return error;
    return static_cast<unsigned int>(*nValue);
}

// The length must lie from kMinBreakMs to kMaxBreakMs inclusive.
ParsedLine<unsigned int> CScript::ParseBreak(const std::string& strLine) const
{
    CLineCursor cur(strLine, kBreakKeyword.size());
    if (!cur.AtBlank())
        return msg::Message(msg::kBreakError);
    cur.SkipBlanks();
    const std::optional<unsigned long long> nValue = cur.ReadDigits(kMaxBreakMs);
    if (!nValue || *nValue < kMinBreakMs || !cur.AtLineEndAfterBlanks())
        return msg::Message(msg::kBreakError);
    return static_cast<unsigned int>(*nValue);
}

namespace {

/// The command of kind eKind with the value a parser gave it, or that parser's error at nLine.
template <class T, class Fill>
Expected<BodyCommand> CommandOf(EBodyCommand eKind, const ParsedLine<T>& parsed, int nLine, Fill fnFill)
{
    // On success, fnFill copies the value into a fresh command whose kind is already set. The
    // receive filler replaces the whole command with the one ParseReceive built, which is already
    // a Receive.
    if (!parsed)
        return ScriptError{nLine, parsed.Error()};
    BodyCommand cmd;
    cmd.eKind = eKind;
    fnFill(cmd, *parsed);
    return cmd;
}

} // namespace

// Tries the standard keywords first, then the extension keywords, then the time-out line, then a
// comment. The first match decides, and a line that matches none gives kUnknownLine.
Expected<BodyCommand> CScript::ParseBodyLine(const std::string& strLine, int nLine) const
{
    if (const BodyKeyword* pKeyword = FindBodyKeyword(strLine)) {
        switch (pKeyword->eKind) {
        case EBodyCommand::Send:
            return CommandOf(EBodyCommand::Send, ParseSend(strLine), nLine, [](BodyCommand& cmd, int n) { cmd.n = n; });
        case EBodyCommand::Receive:
            return CommandOf(EBodyCommand::Receive, ParseReceive(strLine), nLine,
                             [](BodyCommand& cmd, const BodyCommand& parsed) { cmd = parsed; });
        case EBodyCommand::Wait:
            return CommandOf(EBodyCommand::Wait, ParseWait(strLine), nLine,
                             [](BodyCommand& cmd, unsigned int ms) { cmd.ms = ms; });
        default: {  // >END takes nothing
            BodyCommand cmd;
            cmd.eKind = pKeyword->eKind;
            return cmd;
        }
        }
    }
    if (const BodyKeyword* pKeyword = FindExtensionKeyword(strLine)) {
        if (std::optional<msg::Message> refusal = RefuseExtension(pKeyword->name))
            return ScriptError{nLine, std::move(*refusal)};
        // Every extension value (a repeat count, a modem-line level or a break length) is stored
        // in cmd.ms.
        const auto fnValue = [](BodyCommand& cmd, unsigned int n) { cmd.ms = n; };
        switch (pKeyword->eKind) {
        case EBodyCommand::Repeat: return CommandOf(EBodyCommand::Repeat, ParseRepeat(strLine), nLine, fnValue);
        case EBodyCommand::Dtr:
        case EBodyCommand::Rts:
            return CommandOf(pKeyword->eKind, ParseModemLine(strLine, pKeyword->name), nLine, fnValue);
        case EBodyCommand::Break: return CommandOf(EBodyCommand::Break, ParseBreak(strLine), nLine, fnValue);
        // Any other extension kind is parsed as >NEXT.
        default: return CommandOf(EBodyCommand::Next, ParseNext(strLine), nLine, [](BodyCommand&, EBodyCommand) {});
        }
    }
    if (IsTimeoutLine(strLine)) {
        if (std::optional<msg::Message> refusal = RefuseExtension(kTimeoutKeyword))
            return ScriptError{nLine, std::move(*refusal)};
        return CommandOf(EBodyCommand::Timeout, ParseTimeout(strLine), nLine,
                         [](BodyCommand& cmd, unsigned int ms) { cmd.ms = ms; });
    }
    // An empty line, or one whose first byte is one of the listed values, is a comment and carries
    // no command.
    if (strLine.empty() || IsOneOf(static_cast<signed char>(strLine[0]), 2, 35, 13)) {
        BodyCommand cmd;
        cmd.eKind = EBodyCommand::Comment;
        return cmd;
    }
    return ScriptError{nLine, msg::kUnknownLine};
}

std::optional<ScriptError> CScript::CheckBody() const
{
    const int nLines = GetLineCount();
    std::string strLine;
    std::vector<int> repeats;  // the lines of the >REPEAT commands not yet closed
    for (int nLine = m_nBodyLine; nLine < nLines; ++nLine) {
        GetScriptLine(nLine, strLine);
        const Expected<BodyCommand> cmd = ParseBodyLine(strLine, nLine);
        if (!cmd)
            return cmd.Error();
        // Lines after >END are never parsed.
        if (cmd->eKind == EBodyCommand::End)
            break;
        // This check comes before the push and pop below, so pop_back never runs on an empty
        // stack.
        if (std::optional<msg::Message> error = CheckRepeatNesting(cmd->eKind, static_cast<int>(repeats.size()))) 
            return ScriptError{nLine, std::move(*error)};
        if (cmd->eKind == EBodyCommand::Repeat)
            repeats.push_back(nLine);
        else if (cmd->eKind == EBodyCommand::Next)
            repeats.pop_back();
    }
    if (!repeats.empty())
        return ScriptError{repeats.back(), msg::kRepeatWithoutNext};
    return std::nullopt;
}

// nOpen is the number of open >REPEAT commands before this line. A >REPEAT is refused when
// kMaxRepeatDepth are already open, and a >NEXT is refused when none is open.
std::optional<msg::Message> CheckRepeatNesting(EBodyCommand eKind, int nOpen)
{
    if (eKind == EBodyCommand::Repeat && nOpen >= kMaxRepeatDepth)
        return msg::Message(msg::kRepeatDepth);
    if (eKind == EBodyCommand::Next && nOpen == 0)
        return msg::Message(msg::kNextWithoutRepeat);
    return std::nullopt;
}

} // namespace pakrun
