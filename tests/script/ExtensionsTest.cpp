// The additions to the script language: "$Timeout" in the header, the default time-out of
// a script that sets none, and the strict check that refuses every addition.

#include "ScriptTestSupport.h"
#include "script/Messages.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace pakrun::test {
namespace {

TEST(Extensions, TimeoutLinesInTheHeader)
{
    struct Case {
        const char* pszLines;    // header lines between the signature and >START
        const char* pszMessage;  // "" when the scan passes
        int nSelected;           // the line reported, -1 when none
        unsigned int nTimeout;   // m_nHeaderTimeout afterwards, when the scan passed
    };
    // Lines count from the signature at 0, so a first header line is 1 and a $Timeout after a
    // comment line is 2. A value must be a whole number from 0 to 4294967295, and the keyword must
    // be a whole word.
    const Case cases[] = {
        {"", "", -1, 0},
        {"$Timeout 300", "", -1, 300},
        {"  $timeout\t0\t# no time-out", "", -1, 0},
        {"$TIMEOUT 4294967295", "", -1, 4294967295u},
        {"$Timeout 7#", "", -1, 7},
        {"$Timeout 1\r\n$[0] 1\r\n$Timeout 2", "", -1, 2},  // the last one wins
        {"$Timeout 4294967296", msg::kTimeoutError, 1, 0},
        {"$Timeout", msg::kTimeoutError, 1, 0},
        {"$Timeout\t", msg::kTimeoutError, 1, 0},
        {"$Timeout x", msg::kTimeoutError, 1, 0},
        {"$Timeout -1", msg::kTimeoutError, 1, 0},
        {"$Timeout 1.5", msg::kTimeoutError, 1, 0},
        {"$Timeout 1 2", msg::kTimeoutError, 1, 0},
        {"$Timeout#1", msg::kTimeoutError, 1, 0},
        {"# c\r\n$Timeout(1)", msg::kTimeoutError, 2, 0},
        {"$TimeoutX 5", msg::kUnknownLine, 1, 0},
        {"$Timeout5", msg::kUnknownLine, 1, 0},
        {"$Timeouts 5", msg::kUnknownLine, 1, 0},
    };
    for (const Case& c : cases) {
        // Each case is tried with >START after its lines and with its lines ending the text.
        for (const char* pszBreak : {"\r\n>START\r\n", "\r\n"}) {
            const bool bLastLine = std::string(pszBreak) == "\r\n";
            if (bLastLine && *c.pszMessage == '\0')
                continue;  // without >START only the failures can be told apart
            SCOPED_TRACE(std::string(c.pszLines) + (bLastLine ? " (no >START)" : ""));
            CScriptFixture f(std::string("#Pakrun\r\n") + c.pszLines + pszBreak);
            const std::optional<ScriptError> error = f.script.PrepareRun();
            EXPECT_EQ(TextOf(error), c.pszMessage);
            EXPECT_EQ(LineOf(error), c.nSelected);
            // The header time-out is only compared when the scan passed.
            if (*c.pszMessage == '\0') {
                EXPECT_EQ(f.script.m_nHeaderTimeout, c.nTimeout);
            }
        }
    }
}

TEST(Extensions, LogTimeLineInTheHeader)
{
    const struct {
        const char* pszLines;    // header lines between the signature and >START
        const char* pszMessage;  // "" when the scan passes
        bool bLogTime;
    } cases[] = {
        {"", "", false},
        {"$LogTime ms", "", true},
        {"  $logtime\tMS  # times in the log", "", true},
        {"$LogTime ms#", "", true},
        {"$LogTime", msg::kLogTimeError, false},
        {"$LogTime s", msg::kLogTimeError, false},
        {"$LogTime msec", msg::kLogTimeError, false},
        {"$LogTime ms 1", msg::kLogTimeError, false},
        {"$LogTime#ms", msg::kLogTimeError, false},
        {"$LogTimes ms", msg::kUnknownLine, false},
        {"$LogTime5", msg::kUnknownLine, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszLines);
        CScriptFixture f(std::string("#Pakrun\r\n") + c.pszLines + "\r\n>START\r\n");
        f.script.m_bLogTime = true;  // a check starts from no times
        const std::optional<ScriptError> error = f.script.PrepareRun();
        EXPECT_EQ(TextOf(error), c.pszMessage);
        EXPECT_EQ(LineOf(error), *c.pszMessage ? 1 : -1);
        if (!error) {
            EXPECT_EQ(f.script.m_bLogTime, c.bLogTime);
        }
    }
    // A body line it is not.
    CScriptFixture body("#Pakrun\r\n>START\r\n$LogTime ms\r\n");
    EXPECT_EQ(TextOf(body.script.CheckBeforeRun()), msg::kUnknownLine);
}

TEST(Extensions, TheDefaultTimeoutHoldsUntilAHeaderLineReplacesIt)
{
    CScriptFixture f("#Pakrun\r\n>START\r\n");
    // A script with no header $Timeout takes the default time-out as its header time-out.
    f.script.m_nDefaultTimeout = 700;
    ASSERT_EQ(TextOf(f.script.PrepareRun()), "");
    EXPECT_EQ(f.script.m_nHeaderTimeout, 700u);

    f.text.SetText("#Pakrun\r\n$Timeout 0\r\n>START\r\n");
    ASSERT_EQ(TextOf(f.script.PrepareRun()), "");
    // A header $Timeout 0 overrides the default, so 0 is a value the header can set and not a sign
    // of no setting.
    EXPECT_EQ(f.script.m_nHeaderTimeout, 0u);

    // Each check starts again from the default, whatever the last one's header set.
    f.text.SetText("#Pakrun\r\n>START\r\n");
    ASSERT_EQ(TextOf(f.script.PrepareRun()), "");
    EXPECT_EQ(f.script.m_nHeaderTimeout, 700u);
}

TEST(Extensions, StrictRefusesEachExtensionOnItsLine)
{
    struct Case {
        const char* pszScript;
        const char* pszName;  // the extension refused; nullptr when the script passes
        int nLine;
        bool bPlainPasses;    // the check without --strict passes
    };
    // Names are reported in one spelling whatever case the script writes, so crc8 is refused as
    // CRC8 and >dtr as >DTR. Under strict, a bad value such as $Timeout x or >BREAK 5 is still
    // refused by name, while the plain check fails on its value.
    const Case cases[] = {
        {"#Pakrun\r\n$Timeout 300\r\n>START\r\n", "$Timeout", 1, true},
        {"#Pakrun\r\n$Timeout x\r\n>START\r\n", "$Timeout", 1, false},
        {"#Pakrun\r\n>START\r\n>RECEIVE\r\n$timeout 10\r\n", "$Timeout", 3, true},
        {"#Pakrun\r\n$[0] 1,2,SUM(0:1)\r\n>START\r\n", "SUM", 1, true},
        {"#Pakrun\r\n$[0] 1\r\n$[1] 1,2,crc8(0:1)\r\n>START\r\n", "CRC8", 2, true},
        {"#Pakrun\r\n$[0] 1,2,CRC16(0:1)\r\n>START\r\n", "CRC16", 1, true},
        {"#Pakrun\r\n$[0] 1,2,CCITT(0:1)\r\n>START\r\n", "CCITT", 1, true},
        {"#Pakrun\r\n$[0] 1,2,CRC32(5:9)\r\n>START\r\n", "CRC32", 1, false},  // refused before its range
        {"#Pakrun\r\n>START\r\n>dtr 0\r\n", ">DTR", 2, true},
        {"#Pakrun\r\n$logtime ms\r\n>START\r\n", "$LogTime", 1, true},
        {"#Pakrun\r\n>START\r\n>WAIT 1\r\n>RTS 1\r\n", ">RTS", 3, true},
        {"#Pakrun\r\n>START\r\n>BREAK 5\r\n", ">BREAK", 2, false},
        // The plain language passes, and a line after >END is never parsed.
        {"#Pakrun\r\n$Setting \"9600,n,8,1\"\r\n$[0] 2,\"A\",BCC(0:1),CRC16(0:1)h\r\n>START\r\n"
         ">SEND[0]\r\n>RECEIVE 2\r\n>WAIT 5\r\n>END\r\n$Timeout 5\r\n",
         nullptr, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszScript);
        CScriptFixture f(c.pszScript);
        f.script.m_bStrict = true;
        const std::optional<ScriptError> error = f.script.CheckBeforeRun();
        EXPECT_EQ(TextOf(error), c.pszName ? msg::Compose(msg::StrictRefusal(c.pszName)) : "");
        EXPECT_EQ(LineOf(error), c.nLine);

        // A separate fixture runs the plain check, since m_bStrict stays set on the first one.
        CScriptFixture plain(c.pszScript);
        const std::optional<ScriptError> plainError = plain.script.CheckBeforeRun();
        EXPECT_EQ(!plainError, c.bPlainPasses) << TextOf(plainError);
    }
}

TEST(Extensions, RepeatAndNextPairUpBeforeThePortOpens)
{
    struct Case {
        const char* pszBody;     // body lines after >START (line 2 is the first)
        const char* pszMessage;  // "" when the check passes
        int nLine;
    };
    const Case cases[] = {
        {">REPEAT 1\r\n>NEXT\r\n", "", -1},
        {">repeat\t1000000 # soak\r\n  >next # end\r\n>END\r\n", "", -1},
        {">REPEAT 2\r\n>REPEAT 3\r\n>NEXT\r\n>NEXT\r\n>REPEAT 4\r\n>NEXT\r\n", "", -1},
        {">REPEAT 1\r\n>REPEAT 1\r\n>REPEAT 1\r\n>REPEAT 1\r\n>REPEAT 1\r\n>REPEAT 1\r\n>REPEAT 1\r\n"
         ">REPEAT 1\r\n>NEXT\r\n>NEXT\r\n>NEXT\r\n>NEXT\r\n>NEXT\r\n>NEXT\r\n>NEXT\r\n>NEXT\r\n", "", -1},
        {">REPEAT 1\r\n>REPEAT 1\r\n>REPEAT 1\r\n>REPEAT 1\r\n>REPEAT 1\r\n>REPEAT 1\r\n>REPEAT 1\r\n"
         ">REPEAT 1\r\n>REPEAT 1\r\n", msg::kRepeatDepth, 10},
        {">END\r\n>NEXT\r\n", "", -1},  // never reached
        {">NEXT\r\n", msg::kNextWithoutRepeat, 2},
        {">REPEAT 2\r\n>NEXT\r\n>NEXT\r\n", msg::kNextWithoutRepeat, 4},
        {">REPEAT 2\r\n>RECEIVE 1\r\n", msg::kRepeatWithoutNext, 2},
        {">REPEAT 2\r\n>REPEAT 2\r\n>NEXT\r\n>END\r\n>NEXT\r\n", msg::kRepeatWithoutNext, 2},
        {">REPEAT 0\r\n>NEXT\r\n", msg::kRepeatError, 2},
        {">REPEAT 1000001\r\n>NEXT\r\n", msg::kRepeatError, 2},
        {">REPEAT\r\n>NEXT\r\n", msg::kRepeatError, 2},
        {">REPEAT -1\r\n>NEXT\r\n", msg::kRepeatError, 2},
        {">REPEAT 5x\r\n>NEXT\r\n", msg::kRepeatError, 2},
        {">REPEAT5\r\n", msg::kUnknownLine, 2},  // whole words only
        {">REPEATS 5\r\n", msg::kUnknownLine, 2},
        {">NEXTX\r\n", msg::kUnknownLine, 2},
        {">REPEAT 2\r\n>NEXT 1\r\n", msg::kFormatError, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszBody);
        CScriptFixture f(std::string("#Pakrun\r\n>START\r\n") + c.pszBody);
        const std::optional<ScriptError> error = f.script.CheckBeforeRun();
        EXPECT_EQ(TextOf(error), c.pszMessage);
        EXPECT_EQ(LineOf(error), c.nLine);

        f.script.m_bStrict = true;
        const std::optional<ScriptError> strict = f.script.CheckBeforeRun();
        const std::string strBody = c.pszBody;
        if (strBody.rfind(">REPEAT ", 0) == 0 || strBody.rfind(">repeat\t", 0) == 0) {
            EXPECT_EQ(TextOf(strict), msg::Compose(msg::StrictRefusal(">REPEAT")));
            EXPECT_EQ(LineOf(strict), 2);
        }
    }
}

TEST(Extensions, ModemLinesAndBreakTakeTheirValue)
{
    struct Case {
        const char* pszLine;
        const char* pszMessage;  // "" when the line is a command
        EBodyCommand eKind;
        unsigned int nValue;
    };
    // The modem line errors are composed with the command's name, so >DTR and >RTS give different
    // texts.
    const std::string strDtrError = msg::Compose({msg::kModemLineError, {">DTR"}});
    const std::string strRtsError = msg::Compose({msg::kModemLineError, {">RTS"}});
    // >DTR and >RTS take 0 or 1, where 01 still reads as 1 but 10 does not; >BREAK takes 10 to
    // 10000. The value lands in the command's ms field.
    const Case cases[] = {
        {">DTR 1", "", EBodyCommand::Dtr, 1},
        {">dtr\t0 # reset held", "", EBodyCommand::Dtr, 0},
        {">RTS 0", "", EBodyCommand::Rts, 0},
        {">Rts   1  ", "", EBodyCommand::Rts, 1},
        {">BREAK 10", "", EBodyCommand::Break, 10},
        {">break 10000#", "", EBodyCommand::Break, 10000},
        {">DTR 2", strDtrError.c_str(), EBodyCommand::Unknown, 0},
        {">DTR 01", "", EBodyCommand::Dtr, 1},
        {">DTR 10", strDtrError.c_str(), EBodyCommand::Unknown, 0},
        {">DTR", strDtrError.c_str(), EBodyCommand::Unknown, 0},
        {">DTR on", strDtrError.c_str(), EBodyCommand::Unknown, 0},
        {">RTS 1 0", strRtsError.c_str(), EBodyCommand::Unknown, 0},
        {">RTS -1", strRtsError.c_str(), EBodyCommand::Unknown, 0},
        {">BREAK 9", msg::kBreakError, EBodyCommand::Unknown, 0},
        {">BREAK 10001", msg::kBreakError, EBodyCommand::Unknown, 0},
        {">BREAK 99999999999999999999", msg::kBreakError, EBodyCommand::Unknown, 0},
        {">BREAK", msg::kBreakError, EBodyCommand::Unknown, 0},
        {">BREAK 100ms", msg::kBreakError, EBodyCommand::Unknown, 0},
        {">DTR1", msg::kUnknownLine, EBodyCommand::Unknown, 0},  // whole words only
        {">DTRX 1", msg::kUnknownLine, EBodyCommand::Unknown, 0},
        {">BREAKS 100", msg::kUnknownLine, EBodyCommand::Unknown, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszLine);
        CScriptFixture f(std::string("#Pakrun\r\n>START\r\n") + c.pszLine + "\r\n");
        ASSERT_EQ(TextOf(f.script.PrepareRun()), "");
        const Expected<BodyCommand> cmd = f.script.ParseBodyLine(c.pszLine, 2);
        EXPECT_EQ(cmd ? "" : msg::Compose(cmd.Error().text), c.pszMessage);
        if (cmd) {
            EXPECT_EQ(cmd->eKind, c.eKind);
            EXPECT_EQ(cmd->ms, c.nValue);
        }
        // The whole-script check must report the same message as the line parser.
        EXPECT_EQ(TextOf(f.script.CheckBeforeRun()), c.pszMessage);
    }
}

/// The packet's bytes as "01 ?? 03": "??" where a byte of any value is matched.
std::string PatternOf(const PacketDef& packet)
{
    std::string strOut;
    for (int i = 0; i < packet.nLength; ++i) {
        char sz[4];
        std::snprintf(sz, sizeof sz, "%02X", packet.pData[static_cast<std::size_t>(i)]);
        strOut += (i > 0 ? " " : "") + (packet.IsAnyByte(i) ? std::string("??") : std::string(sz));
    }
    return strOut;
}

TEST(Extensions, AnyBytesAndTheChecksumsOverThem)
{
    struct Case {
        const char* pszLine;
        const char* pszPattern;  // the compiled packet, or "" when refused
        const char* pszMessage;
        int nChecked;            // checksums checked on receipt
    };
    const Case cases[] = {
        {"$[0] 01H,??,03H", "01 ?? 03", "", 0},
        {"$[0] ??,02H", "?? 02", "", 0},  // the first field may be an any-byte
        {"$[0]  ?? ,?? # two", "?? ??", "", 0},
        {"$[0] 1,\"??\"", "01 3F 3F", "", 0},  // quoted, it stays text
        {"$[0] 1,2,BCC(0:1),??", "01 02 03 ??", "", 0},  // a range without ?? is computed
        {"$[0] 01H,03H,04H,??,??,??,??,CRC16(0:6)", "01 03 04 ?? ?? ?? ?? ?? ??", "", 1},
        {"$[0] 1,??,BCC(0:1)", "01 ?? ??", "", 1},
        {"$[0] ??,2,SUM(0:1),CRC32(0:2)", "?? 02 ?? ?? ?? ?? ??", "", 2},  // over a checked byte
        {"$[0] 1,??,CCITT(0:1),CRC8(0:1),SUM(0:3)", "01 ?? ?? ?? ?? ??", "", 3},
        {"$[0] 1,???", "", msg::kPacketDataRead, 0},
        {"$[0] 1,?", "", msg::kPacketDataRead, 0},
        {"$[0] 1,??H", "", msg::kPacketDataRead, 0},
        {"$[0] ???,1", "", msg::kFormatError, 0},
        {"$[0] ?,1", "", msg::kFormatError, 0},
        {"$[0] # ??", "", msg::kFormatError, 0},
        {"$[0] 1,??,BCC(1:2)", "", msg::kBccError, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszLine);
        CScriptFixture f(std::string("#Pakrun\r\n") + c.pszLine + "\r\n>START\r\n");
        const std::optional<ScriptError> error = f.script.CheckBeforeRun();
        EXPECT_EQ(TextOf(error), c.pszMessage);
        // The compiled pattern and checksum count are only compared when the check passed.
        if (*c.pszMessage == '\0') {
            EXPECT_EQ(PatternOf(f.script.m_packets[0]), c.pszPattern);
            EXPECT_EQ(f.script.m_packets[0].checkedSums.size(), static_cast<std::size_t>(c.nChecked));
        }
    }
}

TEST(Extensions, APacketWithAnyBytesIsReceivedNeverSent)
{
    const std::string strHeader = "#Pakrun\r\n$[0] 1,2\r\n$[1] 1,??\r\n>START\r\n";
    struct Case {
        const char* pszBody;
        const char* pszMessage;
        int nLine;
    };
    const Case cases[] = {
        {">SEND[0]\r\n>RECEIVE[1]\r\n>END\r\n", "", -1},
        {">RECEIVE[1]\r\n>send [1] # no\r\n", msg::kSendAnyByte, 5},
        {">END\r\n>SEND[1]\r\n", "", -1},  // after >END a line is never reached
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszBody);
        CScriptFixture f(strHeader + c.pszBody);
        const std::optional<ScriptError> error = f.script.CheckBeforeRun();
        EXPECT_EQ(TextOf(error), c.pszMessage);
        EXPECT_EQ(LineOf(error), c.nLine);
    }
}

TEST(Extensions, StrictRefusesAnyBytesWhereverTheyStand)
{
    for (const char* pszLine : {"$[0] 1,??", "$[0] ??,1", "$[0] 1,??,CRC16(0:1)"}) {
        SCOPED_TRACE(pszLine);
        CScriptFixture f(std::string("#Pakrun\r\n") + pszLine + "\r\n>START\r\n");
        f.script.m_bStrict = true;
        const std::optional<ScriptError> error = f.script.CheckBeforeRun();
        EXPECT_EQ(TextOf(error), msg::Compose(msg::StrictRefusal("??")));
        EXPECT_EQ(LineOf(error), 1);
    }
    // A quoted "??" is text, in the plain language too.
    CScriptFixture quoted("#Pakrun\r\n$[0] 1,\"??\"\r\n>START\r\n>SEND[0]\r\n");
    quoted.script.m_bStrict = true;
    EXPECT_EQ(TextOf(quoted.script.CheckBeforeRun()), "");
}

TEST(Extensions, FreePacketsForgetsAnyBytes)
{
    CScriptFixture f("#Pakrun\r\n$[0] 1,??,SUM(0:1)\r\n>START\r\n");
    ASSERT_EQ(TextOf(f.script.CheckBeforeRun()), "");
    // After FreePackets the packet entry can still be read, but it keeps no any-byte marks and no
    // checked sums.
    f.script.FreePackets();
    EXPECT_FALSE(f.script.m_packets[0].HasAnyByte());
    EXPECT_TRUE(f.script.m_packets[0].checkedSums.empty());
}

} // namespace
} // namespace pakrun::test
