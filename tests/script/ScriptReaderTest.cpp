// Reading script lines, the signature of line 0, the header scan and the character tests.

#include "ScriptTestSupport.h"
#include "script/Messages.h"

#include <gtest/gtest.h>

namespace pakrun::test {
namespace {

TEST(ScriptReader, GetScriptLineTrimsLeadingWhiteSpaceAndNeverGivesAnEmptyLine)
{
    // The second line loses its leading blanks, tab, vertical tab and form feed, but keeps its
    // comment. The blank-only fourth line trims to just "\r\n". The last line has no break and
    // comes back without one.
    CScriptFixture f("abc\r\n  \t\v\fdef # x\r\n\r\n   \t\r\n\tlast");
    const char* const expected[] = {"abc\r\n", "def # x\r\n", "\r\n", "\r\n", "last"};
    ASSERT_EQ(f.script.GetLineCount(), 5);
    for (int i = 0; i < 5; ++i) {
        // Each output is seeded with "stale", so a call that leaves the string untouched shows up
        // as a mismatch.
        std::string strLine = "stale";
        f.script.GetScriptLine(i, strLine);
        EXPECT_EQ(strLine, expected[i]) << "line " << i;
    }
    // An index past the end, here 5 of 5 lines, also gives "\r\n" rather than an empty string.
    std::string strBeyond;
    f.script.GetScriptLine(5, strBeyond);
    EXPECT_EQ(strBeyond, "\r\n");
}

/// A whole script through the checks of the Run command.
struct PrepareCase {
    const char* pszScript;
    bool bOk;
    const char* pszMessage;  // "" when none
    int nSelected;           // the error's line; -1 for none or for the script as a whole
    int nCurLine;            // where the scan stopped: the body line, or the bad line; -1: not checked
};

// Runs PrepareRun and compares the message and the error's line. On success it also checks the
// body line. On failure it checks that the packet table is left empty.
void CheckPrepare(const PrepareCase& c)
{
    SCOPED_TRACE(c.pszScript);
    CScriptFixture f(c.pszScript);
    const std::optional<ScriptError> error = f.script.PrepareRun();
    EXPECT_EQ(!error, c.bOk);
    EXPECT_EQ(TextOf(error), c.pszMessage);
    EXPECT_EQ(LineOf(error), c.nSelected);
    if (c.bOk) {
        EXPECT_EQ(f.script.m_nBodyLine, c.nCurLine);
    }
    if (!c.bOk) {
        EXPECT_TRUE(TableIsEmpty(f.script));
    }
}

TEST(ScriptReader, SignatureOfLineZero)
{
    const PrepareCase cases[] = {
        {"", false, msg::kNoSignature, -1, -1},
        {"\r\n#Pakrun\r\n>START", false, msg::kNoSignature, -1, -1},
        {"# Pakrun\r\n>START", false, msg::kNoSignature, -1, -1},
        {"#Pakru\r\n>START", false, msg::kNoSignature, -1, -1},
        {"   #pakrun\r\n>START", true, "", -1, 2},
        {"#PAKRUN\r\n>START", true, "", -1, 2},
        {"#pakrun script\r\n>START", true, "", -1, 2},
        {"\t#Pakrun", false, msg::kStartNotFound, -1, 1},
    };
    for (const PrepareCase& c : cases)
        CheckPrepare(c);
}

TEST(ScriptReader, HeaderScanFindsStartOrReportsTheFirstBadLine)
{
    // A lone ">" or ">SEND[0]" before >START gives kStartMissing on that line. ">STARTING" is
    // accepted because the keyword is matched as a prefix. With only comments and a trailing CRLF,
    // there are three lines, so the scan stops at 3.
    const PrepareCase cases[] = {
        {"#Pakrun", false, msg::kStartNotFound, -1, 1},
        {"#Pakrun\r\n# only comments\r\n", false, msg::kStartNotFound, -1, 3},
        {"#Pakrun\r\n\r\n   \r\n\t \r\n# c\r\n   # c\r\n>START\r\n", true, "", -1, 7},
        {"#Pakrun\r\n>start\r\n>SEND[0]", true, "", -1, 2},
        {"#Pakrun\r\n>STARTING\r\n", true, "", -1, 2},
        {"#Pakrun\r\n>START", true, "", -1, 2},  // >START as the last line: the body begins at the count
        {"#Pakrun\r\n>SEND[0]\r\n>START", false, msg::kStartMissing, 1, 1},
        {"#Pakrun\r\n\r\n>", false, msg::kStartMissing, 2, 2},
        {"#Pakrun\r\n$Other\r\n>START", false, msg::kUnknownLine, 1, 1},
        {"#Pakrun\r\nSTX\r\n>START", false, msg::kUnknownLine, 1, 1},
        {"#Pakrun\r\n\"abc\"\r\n>START", false, msg::kUnknownLine, 1, 1},
        {"#Pakrun\r\n$Setting 9600\r\n>START", false, msg::kSettingError, 1, 1},
        {"#Pakrun\r\n$[0]\r\n>START", false, msg::kFormatError, 1, 1},
        {"#Pakrun\r\n$[1] 1\r\n>START", false, msg::kPacketNumberGap, 1, 1},
        {"#Pakrun\r\n$[0] 1\r\n$[1] 2\r\n$[0] 3\r\n>START", false, msg::kPacketNumberGap, 3, 3},
        {"#Pakrun\r\n>START\r\n$Other", true, "", -1, 2},  // the body is not scanned
        // Only the first error is reported.
        {"#Pakrun\r\n$Other\r\n$Setting x\r\n", false, msg::kUnknownLine, 1, 1},
        // A last line without a line break counts as ending in CR.
        {"#Pakrun\r\n$Setting \"abc", false, msg::kSettingError, 1, 1},
        {"#Pakrun\r\n$[0] 1,2,BCC(0:1)", false, msg::kStartNotFound, -1, 2},
    };
    for (const PrepareCase& c : cases)
        CheckPrepare(c);
}

TEST(ScriptReader, ScriptsOfMoreThan65536LinesAreReadByTheirFullLineIndex)
{
    const int nComments = 70000;
    std::string strScript = "#Pakrun\r\n";
    for (int i = 0; i < nComments; ++i)
        strScript += "# filler\r\n";
    std::string strTail = "$[0] 7\r\n>START\r\n>SEND[0]\r\n";
    {
        CScriptFixture f(strScript + strTail);
        const std::optional<ScriptError> error = f.script.PrepareRun();
        ASSERT_FALSE(error) << TextOf(error);
        EXPECT_EQ(f.script.m_nBodyLine, nComments + 3);
        EXPECT_EQ(HexBytes(f.script.m_packets[0]), "07");
        std::string strLine;
        f.script.GetScriptLine(f.script.m_nBodyLine, strLine);
        EXPECT_EQ(strLine, ">SEND[0]\r\n");
    }
    {
        // An error past line 65536 selects its own line, not one 65536 lines earlier.
        CScriptFixture f(strScript + "$Other\r\n>START\r\n");
        const std::optional<ScriptError> error = f.script.PrepareRun();
        EXPECT_EQ(TextOf(error), msg::kUnknownLine);
        // $Other follows the signature and the 70000 fillers, so its index is nComments + 1.
        EXPECT_EQ(LineOf(error), nComments + 1);
    }
}

TEST(ScriptReader, PrepareRunResetsSettingsAndNumbering)
{
    CScriptFixture f("#Pakrun\r\n$Setting \"4800,e,7,2\"\r\n$[0] 1\r\n$[1] 2\r\n>START\r\n");
    ASSERT_EQ(TextOf(f.script.PrepareRun()), "");
    EXPECT_EQ(f.script.m_strSettings, "4800,e,7,2");
    EXPECT_EQ(f.script.m_nLastPacket, 1);

    // A second run starts from scratch: numbering restarts and the old table is gone.
    f.text.SetText("#Pakrun\r\n$[0] 3\r\n>START\r\n");
    ASSERT_EQ(TextOf(f.script.PrepareRun()), "");
    // The second text has no $Setting, so the settings fall back to kDefaultSettings. Entry 1 from
    // the first run must be emptied, not kept.
    EXPECT_EQ(f.script.m_strSettings, kDefaultSettings);
    EXPECT_EQ(f.script.m_nLastPacket, 0);
    EXPECT_EQ(HexBytes(f.script.m_packets[0]), "03");
    EXPECT_EQ(f.script.m_packets[1].nLength, 0);
    EXPECT_FALSE(f.script.m_packets[1].pData);

    // A table left behind by a run that never released it is empty after a failed check.
    f.text.SetText("no signature");
    // A failed check must leave the table empty and m_nLastPacket at -1, even though the earlier
    // table was never freed by FreePackets.
    EXPECT_EQ(TextOf(f.script.PrepareRun()), msg::kNoSignature);
    EXPECT_TRUE(TableIsEmpty(f.script));
    EXPECT_EQ(f.script.m_nLastPacket, -1);
}

TEST(ScriptReader, IsOneOfTestsMembership)
{
    struct Case {
        int value;
        bool bExpected;
        int count;
        int a, b, c;
    };
    // count says how many of a, b, c take part. With count 0 nothing matches, even 32 against a =
    // 32. With count 1 only a is compared, so 13 is not found as b. 0xA0 as a signed char is
    // negative and matches neither 32 nor 9.
    const Case cases[] = {
        {32, true, 2, 32, 9, 0},   {9, true, 2, 32, 9, 0},    {35, true, 2, 35, 13, 0},
        {13, true, 2, 35, 13, 0},  {44, true, 3, 44, 35, 13}, {65, false, 3, 44, 35, 13},
        {32, false, 0, 32, 9, 0},  {static_cast<signed char>('\xA0'), false, 2, 32, 9, 0},
        {13, false, 1, 35, 13, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(IsOneOf(c.value, c.count, c.a, c.b, c.c), c.bExpected);
    }
}

TEST(ScriptReader, CharacterTests)
{
    struct HexCase {
        const char* pszText;
        bool bExpected;
    };
    // The cases show that an H or h after a comma, '#' or CR does not count, while one inside
    // quotes does. An empty text has none.
    const HexCase hexCases[] = {
        {"1AH", true}, {"0ffh", true}, {"1A", false}, {"1,H", false}, {"1#H", false},
        {"1\rH", false}, {"h", true}, {"", false}, {"\"AH\"", true},
    };
    for (const HexCase& c : hexCases)
        EXPECT_EQ(HasHexSuffix(c.pszText), c.bExpected) << c.pszText;

    // A number may start with a digit, a hex letter of either case, or '-'. '+', a blank, a quote
    // and a non-ASCII byte do not start one.
    const HexCase startCases[] = {
        {"0", true}, {"9x", true}, {"a", true}, {"F", true}, {"f", true}, {"-", true},
        {"G", false}, {"\"", false}, {"+1", false}, {" 1", false}, {"", false}, {"\xC1", false},
    };
    for (const HexCase& c : startCases)
        EXPECT_EQ(IsNumberStart(c.pszText), c.bExpected) << c.pszText;

    struct KeywordCase {
        const char* pszText;
        const char* pszKeyword;
        bool bExpected;
    };
    // The keyword only has to be a prefix, compared with ASCII case folding, so ">STARTUP" matches
    // ">START". An empty text matches nothing.
    const KeywordCase keywordCases[] = {
        {">start", ">START", true},      {">STARTUP", ">START", true}, {">STAR", ">START", false},
        {"$setting \"x\"", "$Setting", true}, {"$[0]", "$[", true},    {"bcc(0:1)", "BCC", true},
        {"\xE1", "\xC1", false},  // only ASCII letters fold
        {"#PAKRUN", "#Pakrun", true},    {"", ">END", false},
    };
    for (const KeywordCase& c : keywordCases)
        EXPECT_EQ(StartsWithKeyword(c.pszText, c.pszKeyword), c.bExpected) << c.pszText;
    // The signature folds case but needs no blank between '#' and the name.
    EXPECT_TRUE(HasSignature("#pakrun"));
    EXPECT_FALSE(HasSignature("# Pakrun"));
}

} // namespace
} // namespace pakrun::test
