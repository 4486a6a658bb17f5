// Body lines as the executor meets them: recognition, arguments, messages and results.

#include "ScriptTestSupport.h"
#include "script/Messages.h"

#include <gtest/gtest.h>

namespace pakrun::test {
namespace {

// Checks the body-line parser against tables of lines, each with its expected kind, result, values
// and message. CheckBodyLine loads a header plus one indented body line and runs PrepareRun to
// locate the body. It then fetches the line back with GetScriptLine, parses it with ParseBodyLine,
// and repeats the check with the kind's own argument parser. A last test runs CheckBeforeRun over
// whole bodies; it reports the first bad line before >END and releases the packet table when it
// fails. n holds a packet number or byte count and ms a wait or time-out, both zero where the kind
// does not use them.
struct BodyCase {
    const char* pszLine;
    EBodyCommand eKind;
    int nResult;  // 1: parsed; 0: a value out of range; -1: a syntax error
    int n;
    bool bPacket;
    unsigned int ms;
    const char* pszMessage;  // what is wrong with the line
};

// Short names for the kinds, used in the case tables.
constexpr EBodyCommand kSend = EBodyCommand::Send;
constexpr EBodyCommand kReceive = EBodyCommand::Receive;
constexpr EBodyCommand kWait = EBodyCommand::Wait;
constexpr EBodyCommand kEnd = EBodyCommand::End;
constexpr EBodyCommand kTimeout = EBodyCommand::Timeout;
constexpr EBodyCommand kComment = EBodyCommand::Comment;
constexpr EBodyCommand kUnknown = EBodyCommand::Unknown;

// With packets 0 to 2 defined.
const BodyCase kBodyCases[] = {
    {">WAIT 100", kWait, 1, 0, false, 100, ""},
    {">WAIT\t250 # settle", kWait, 1, 0, false, 250, ""},
    {">wait 0", kWait, 1, 0, false, 0, ""},
    {">WAITING 100", kWait, 1, 0, false, 100, ""},
    {">WAIT 4294967295", kWait, 1, 0, false, 4294967295u, ""},
    {">WAIT100", kWait, -1, 0, false, 0, msg::kWaitError},
    {">WAIT", kWait, -1, 0, false, 0, msg::kWaitError},
    {">WAIT ", kWait, -1, 0, false, 0, msg::kWaitError},
    {">WAIT x", kWait, -1, 0, false, 0, msg::kWaitError},
    {">WAIT -5", kWait, -1, 0, false, 0, msg::kWaitError},
    {">WAIT 4294967296", kWait, -1, 0, false, 0, msg::kWaitError},  // would wrap to 0
    {">WAIT 99999999999999999999", kWait, -1, 0, false, 0, msg::kWaitError},
    {">WAIT 100ms", kWait, 0, 0, false, 0, msg::kFormatError},
    {">SEND[0]", kSend, 1, 0, false, 0, ""},
    {">send [ 2 ] # reply", kSend, 1, 2, false, 0, ""},
    {">SEND[2]#", kSend, 1, 2, false, 0, ""},
    {">SEND\t[\t1\t]\t", kSend, 1, 1, false, 0, ""},
    {">SEND[3]", kSend, 0, 0, false, 0, msg::kBadPacketNumber},
    {">SEND[2147483648]", kSend, 0, 0, false, 0, msg::kBadPacketNumber},
    {">SEND[4294967296]", kSend, 0, 0, false, 0, msg::kBadPacketNumber},  // would wrap to 0
    {">SEND 1", kSend, -1, 0, false, 0, msg::kFormatError},
    {">SEND[1", kSend, -1, 0, false, 0, msg::kFormatError},
    {">SEND[]", kSend, -1, 0, false, 0, msg::kFormatError},
    {">SEND[1] x", kSend, -1, 0, false, 0, msg::kFormatError},
    {">SENDX[1]", kSend, -1, 0, false, 0, msg::kFormatError},
    {">SEND[-1]", kSend, -1, 0, false, 0, msg::kFormatError},
    {">RECEIVE", kReceive, 1, 0, false, 0, ""},
    {">RECEIVE  \t", kReceive, 1, 0, false, 0, ""},
    {">RECEIVE 0", kReceive, 1, 0, false, 0, ""},
    {">RECEIVE 16", kReceive, 1, 16, false, 0, ""},
    {">RECEIVE16", kReceive, 1, 16, false, 0, ""},
    {">RECEIVE 999", kReceive, 1, 999, false, 0, ""},
    {">RECEIVE 4 # four", kReceive, 1, 4, false, 0, ""},
    {">RECEIVE 2147483647", kReceive, 1, 2147483647, false, 0, ""},
    {">RECEIVE[1]", kReceive, 1, 1, true, 0, ""},
    {">receive [ 1 ]", kReceive, 1, 1, true, 0, ""},
    {">RECEIVE [[1]", kReceive, 1, 1, true, 0, ""},
    {">RECEIVE[3]", kReceive, 0, 0, false, 0, msg::kBadReceive},
    {">RECEIVE 2147483648", kReceive, 0, 0, false, 0, msg::kBadReceive},
    {">RECEIVE 4294967312", kReceive, 0, 0, false, 0, msg::kBadReceive},  // would wrap to 16
    {">RECEIVE[4294967297]", kReceive, 0, 0, false, 0, msg::kBadReceive},  // would wrap to 1
    {">RECEIVE[", kReceive, -1, 0, false, 0, msg::kFormatError},
    {">RECEIVE [1", kReceive, -1, 0, false, 0, msg::kFormatError},
    {">RECEIVE 5]", kReceive, -1, 0, false, 0, msg::kFormatError},
    {">RECEIVE x", kReceive, -1, 0, false, 0, msg::kFormatError},
    {">RECEIVE 5 6", kReceive, -1, 0, false, 0, msg::kFormatError},
    {">RECEIVE # why", kReceive, -1, 0, false, 0, msg::kFormatError},
    {">END", kEnd, 1, 0, false, 0, ""},
    {">ending now", kEnd, 1, 0, false, 0, ""},
    {"# comment", kComment, 1, 0, false, 0, ""},
    {"", kComment, 1, 0, false, 0, ""},  // a blank line, fetched as CR LF
    {"$Timeout 300", kTimeout, 1, 0, false, 300, ""},
    {"$timeout\t0 # none", kTimeout, 1, 0, false, 0, ""},
    {"$TIMEOUT  4294967295  ", kTimeout, 1, 0, false, 4294967295u, ""},
    {"$Timeout 25#", kTimeout, 1, 0, false, 25, ""},
    {"$Timeout 4294967296", kTimeout, -1, 0, false, 0, msg::kTimeoutError},
    {"$Timeout", kTimeout, -1, 0, false, 0, msg::kTimeoutError},
    {"$Timeout ", kTimeout, -1, 0, false, 0, msg::kTimeoutError},
    {"$Timeout#300", kTimeout, -1, 0, false, 0, msg::kTimeoutError},
    {"$Timeout -5", kTimeout, -1, 0, false, 0, msg::kTimeoutError},
    {"$Timeout +5", kTimeout, -1, 0, false, 0, msg::kTimeoutError},
    {"$Timeout 5ms", kTimeout, -1, 0, false, 0, msg::kTimeoutError},
    {"$Timeout 5 6", kTimeout, -1, 0, false, 0, msg::kTimeoutError},
    {"$Timeout:5", kTimeout, -1, 0, false, 0, msg::kTimeoutError},
    {"$TimeoutX 5", kUnknown, 0, 0, false, 0, msg::kUnknownLine},
    {"$Timeout5", kUnknown, 0, 0, false, 0, msg::kUnknownLine},
    {"$Timeout_ 5", kUnknown, 0, 0, false, 0, msg::kUnknownLine},
    {"$Time 5", kUnknown, 0, 0, false, 0, msg::kUnknownLine},
    {">START", kUnknown, 0, 0, false, 0, msg::kUnknownLine},
    {"$[0] 1", kUnknown, 0, 0, false, 0, msg::kUnknownLine},
    {"SEND[0]", kUnknown, 0, 0, false, 0, msg::kUnknownLine},
    {">SEN[0]", kUnknown, 0, 0, false, 0, msg::kUnknownLine},
};

const char kHeader[] = "#Pakrun\r\n$[0] 1\r\n$[1] 2\r\n$[2] 3\r\n>START\r\n";
const int kBodyLine = 5;

/// What the argument parser of the case's kind alone says of the line ("" when it passes).
std::string ParseDirectly(CScript& script, const std::string& strLine, const BodyCase& c)
{
    // Gives the whole line to the kind's own parser to show it yields the same message as
    // ParseBodyLine. Kinds without their own parser return the expected message, so the later
    // comparison passes for them.
    switch (c.eKind) {
    case EBodyCommand::Send: return TextOf(script.ParseSend(strLine));
    case EBodyCommand::Receive: return TextOf(script.ParseReceive(strLine));
    case EBodyCommand::Wait: return TextOf(script.ParseWait(strLine));
    case EBodyCommand::Timeout: return TextOf(script.ParseTimeout(strLine));
    default: return c.pszMessage;
    }
}

// Each line is prefixed with a space and a tab, then tried once with a trailing CR LF and once as
// the last line of the text; both must give the same result.
void CheckBodyLine(const char* pszHeader, const BodyCase& c)
{
    // Indented, and once with a line break and once as the last line of the text.
    for (const char* pszBreak : {"\r\n", ""}) {
        SCOPED_TRACE(std::string(c.pszLine) + (*pszBreak ? " (CR LF)" : " (last line)"));
        CScriptFixture f(std::string(pszHeader) + " \t" + c.pszLine + pszBreak);
        // PrepareRun must pass and find the body at kBodyLine before the fetched line is parsed.
        ASSERT_EQ(TextOf(f.script.PrepareRun()), "");
        ASSERT_EQ(f.script.m_nBodyLine, kBodyLine);
        std::string strLine;
        f.script.GetScriptLine(kBodyLine, strLine);

        // Only result 1 yields a value, and the message text is empty exactly when it does.
        const Expected<BodyCommand> cmd = f.script.ParseBodyLine(strLine, kBodyLine);
        EXPECT_EQ(cmd.HasValue(), c.nResult == 1);
        EXPECT_EQ(TextOf(cmd), c.pszMessage);
        if (cmd) {
            EXPECT_EQ(cmd->eKind, c.eKind);
            EXPECT_EQ(cmd->n, c.n);
            EXPECT_EQ(cmd->bPacket, c.bPacket);
            EXPECT_EQ(cmd->ms, c.ms);
        } else {
            // A refused line carries the line number it was parsed at.
            EXPECT_EQ(cmd.Error().nLine, kBodyLine);
        }

        // The parser of the kind alone gives the same message.
        EXPECT_EQ(ParseDirectly(f.script, strLine, c), c.pszMessage);
    }
}

TEST(BodyCommands, EachLineGivesItsValuesOrItsMessage)
{
    for (const BodyCase& c : kBodyCases)
        CheckBodyLine(kHeader, c);
}

TEST(BodyCommands, WithoutPacketsOnlyTheCountFormIsAccepted)
{
    const BodyCase cases[] = {
        {">SEND[0]", kSend, 0, 0, false, 0, msg::kBadPacketNumber},
        {">RECEIVE[0]", kReceive, 0, 0, false, 0, msg::kBadReceive},
        {">RECEIVE 4", kReceive, 1, 4, false, 0, ""},
        {">RECEIVE", kReceive, 1, 0, false, 0, ""},
    };
    for (const BodyCase& c : cases)
        CheckBodyLine("#Pakrun\r\n\r\n\r\n\r\n>START\r\n", c);
}

// The check before a run: the first bad line up to the first >END is given as the
// executor would give it, and the table is released; lines after >END are never checked.
TEST(BodyCommands, CheckBeforeRunFindsTheFirstBadBodyLine)
{
    struct Case {
        const char* pszBody;
        int nBadLine;  ///< the error's line, -1 when the check passes
        const char* pszMessage;
    };
    // Lines count from the first body line at 5, so the >SEND[9] after a comment and a blank line
    // is at 5 + 3. The check stops at the first line that reads as >END, ">ending" included, so
    // what follows it passes unchecked; an empty body passes.
    const Case cases[] = {
        {">SEND[0]\r\n>RECEIVE 2\r\n>WAIT 10\r\n>END\r\n", -1, ""},
        {">SEND[0]\r\n# note\r\n\r\n>SEND[9]\r\n>END\r\n", kBodyLine + 3, msg::kBadPacketNumber},
        {">SEND[0]\r\n>WAIT x\r\n>SEND[5]\r\n", kBodyLine + 1, msg::kWaitError},
        {">SEND[0]\r\n>RECEIVE[0]\r\nSTX\r\n", kBodyLine + 2, msg::kUnknownLine},
        {">SEND[0]\r\n>SENDX\r\n", kBodyLine + 1, msg::kFormatError},
        {">SEND[0]\r\n>END\r\nnot a command\r\n", -1, ""},
        {">SEND[0]\r\n>ending\r\n>SEND[9]\r\n", -1, ""},
        {"", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszBody);
        CScriptFixture f(std::string(kHeader) + c.pszBody);
        const std::optional<ScriptError> error = f.script.CheckBeforeRun();
        EXPECT_EQ(TextOf(error), c.pszMessage);
        EXPECT_EQ(LineOf(error), c.nBadLine);
        // The body start is found even when the check fails.
        EXPECT_EQ(f.script.m_nBodyLine, kBodyLine);
        // The packet table is emptied only when the check fails; a passing check keeps it for the
        // run.
        EXPECT_EQ(TableIsEmpty(f.script), error.has_value());
    }
}

} // namespace
} // namespace pakrun::test
