// The additions to the script language: "$Timeout" in the header, the default time-out of
// a script that sets none, and the strict check that refuses every addition.

#include "ScriptTestSupport.h"
#include "script/Messages.h"

#include <gtest/gtest.h>

namespace pakrun::test {
namespace {

TEST(Extensions, TimeoutLinesInTheHeader)
{
    struct Case {
        const char* pszLines;    // header lines between the signature and >START
        const char* pszMessage;  // "" when the scan passes
        int nSelected;           // the line reported, -1 when none
        unsigned int nTimeout;   // m_nReceiveTimeout afterwards, when the scan passed
    };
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
        for (const char* pszBreak : {"\r\n>START\r\n", "\r\n"}) {
            const bool bLastLine = std::string(pszBreak) == "\r\n";
            if (bLastLine && *c.pszMessage == '\0')
                continue;  // without >START only the failures can be told apart
            SCOPED_TRACE(std::string(c.pszLines) + (bLastLine ? " (no >START)" : ""));
            CScriptFixture f(std::string("#Pakrun\r\n") + c.pszLines + pszBreak);
            EXPECT_EQ(f.script.PrepareRun(), *c.pszMessage == '\0');
            EXPECT_EQ(f.alerts.Only(), c.pszMessage);
            EXPECT_EQ(f.text.m_nSelected, c.nSelected);
            if (*c.pszMessage == '\0') {
                EXPECT_EQ(f.script.m_nReceiveTimeout, c.nTimeout);
            }
        }
    }
}

TEST(Extensions, TheDefaultTimeoutHoldsUntilAHeaderLineReplacesIt)
{
    CScriptFixture f("#Pakrun\r\n>START\r\n");
    f.script.m_nDefaultTimeout = 700;
    ASSERT_TRUE(f.script.PrepareRun());
    EXPECT_EQ(f.script.m_nReceiveTimeout, 700u);

    f.text.SetText("#Pakrun\r\n$Timeout 0\r\n>START\r\n");
    ASSERT_TRUE(f.script.PrepareRun());
    EXPECT_EQ(f.script.m_nReceiveTimeout, 0u);

    // Each run starts again from the default, whatever the last run's body set.
    f.script.m_nReceiveTimeout = 5;
    f.text.SetText("#Pakrun\r\n>START\r\n");
    ASSERT_TRUE(f.script.PrepareRun());
    EXPECT_EQ(f.script.m_nReceiveTimeout, 700u);
}

/// The checks of a run, then every body line up to >END, as --check parses them.
bool CheckWholeScript(CScript& script)
{
    if (!script.PrepareRun())
        return false;
    std::string strLine;
    for (; script.m_nCurLine < script.GetLineCount(); ++script.m_nCurLine) {
        script.GetScriptLine(script.m_nCurLine, strLine);
        BodyCommand cmd;
        if (!script.ParseBodyLine(strLine, cmd))
            return false;
        if (cmd.eKind == EBodyCommand::End)
            break;
    }
    return true;
}

TEST(Extensions, StrictRefusesEachExtensionOnItsLine)
{
    struct Case {
        const char* pszScript;
        const char* pszName;  // the extension refused; nullptr when the script passes
        int nLine;
        bool bPlainPasses;    // the check without --strict passes
    };
    const Case cases[] = {
        {"#Pakrun\r\n$Timeout 300\r\n>START\r\n", "$Timeout", 1, true},
        {"#Pakrun\r\n$Timeout x\r\n>START\r\n", "$Timeout", 1, false},
        {"#Pakrun\r\n>START\r\n>RECEIVE\r\n$timeout 10\r\n", "$Timeout", 3, true},
        {"#Pakrun\r\n$[0] 1,2,SUM(0:1)\r\n>START\r\n", "SUM", 1, true},
        {"#Pakrun\r\n$[0] 1\r\n$[1] 1,2,crc8(0:1)\r\n>START\r\n", "CRC8", 2, true},
        {"#Pakrun\r\n$[0] 1,2,CRC16(0:1)\r\n>START\r\n", "CRC16", 1, true},
        {"#Pakrun\r\n$[0] 1,2,CCITT(0:1)\r\n>START\r\n", "CCITT", 1, true},
        {"#Pakrun\r\n$[0] 1,2,CRC32(5:9)\r\n>START\r\n", "CRC32", 1, false},  // refused before its range
        // The plain language passes, and a line after >END is never parsed.
        {"#Pakrun\r\n$Setting \"9600,n,8,1\"\r\n$[0] 2,\"A\",BCC(0:1),CRC16(0:1)h\r\n>START\r\n"
         ">SEND[0]\r\n>RECEIVE 2\r\n>WAIT 5\r\n>END\r\n$Timeout 5\r\n",
         nullptr, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszScript);
        CScriptFixture f(c.pszScript);
        f.script.m_bStrict = true;
        EXPECT_EQ(CheckWholeScript(f.script), c.pszName == nullptr);
        EXPECT_EQ(f.alerts.Only(), c.pszName ? msg::StrictRefusal(c.pszName) : "");
        EXPECT_EQ(f.text.m_nSelected, c.nLine);

        CScriptFixture plain(c.pszScript);
        EXPECT_EQ(CheckWholeScript(plain.script), c.bPlainPasses) << plain.alerts.Only();
    }
}

} // namespace
} // namespace pakrun::test
