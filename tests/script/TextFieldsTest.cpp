// The general text operations the packet compiler rests on.

#include "ScriptTestSupport.h"
#include "script/TextFields.h"

#include <gtest/gtest.h>

namespace pakrun::test {
namespace {

TEST(TextFields, ExtractBetweenTakesTextBetweenFirstOpenAndNextClose)
{
    struct Case {
        const char* pszSrc;
        char chOpen;
        char chClose;
        bool bTrim;
        const char* pszExpected;
    };
    // The close is searched only after the first open, so the ')' in "x)a(b)c" before the '(' is
    // ignored. A missing close, an empty span or an open as the last character gives "". Only the
    // first quoted text is taken, so "\"AB\"x\"CD\"" gives "AB".
    const Case cases[] = {
        {"a|bc|d", '|', '|', false, "bc"},
        {"a|bc", '|', '|', false, ""},
        {"abc", '|', '|', false, ""},
        {"a||d", '|', '|', false, ""},
        {"abc|", '|', '|', false, ""},  // the open delimiter is the last character
        {"x)a(b)c", '(', ')', false, "b"},
        {"(  b  )", '(', ')', true, "b"},
        {"(  b  )", '(', ')', false, "  b  "},
        {"\"AB\"x\"CD\"", '"', '"', false, "AB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszSrc);
        EXPECT_EQ(ExtractBetween(c.pszSrc, c.chOpen, c.chClose, c.bTrim), c.pszExpected);
    }
}

TEST(TextFields, CountFieldsCountsUpToTheStopString)
{
    struct Case {
        const char* pszText;
        const char* pszStop;
        int nExpected;
    };
    // A trailing delimiter opens no field ("a,b," gives 2), but an empty field between or before
    // delimiters counts ("a,,b" gives 3, ",a" gives 2). Blank text gives 0, and text that starts
    // with the stop gives 1. A null stop counts past '#'.
    const Case cases[] = {
        {"", "#", 0},
        {" \t \r\n", "#", 0},
        {"a", "#", 1},
        {"a,b", "#", 2},
        {"a,b,", "#", 2},
        {"a,b, ", "#", 2},
        {"a,,b", "#", 3},
        {",a", "#", 2},
        {",", "#", 1},
        {"a,b # c,d", "#", 2},
        {"a,b, # c,d", "#", 2},  // a trailing delimiter before the stop opens no field
        {"#x", "#", 1},
        {"a,b # c,d", nullptr, 3},
        {"  a,b  \r\n", nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszText);
        EXPECT_EQ(CountFields(c.pszText, ',', c.pszStop), c.nExpected);
    }
}

TEST(TextFields, GetFieldTakesOneFieldBeforeTheStopString)
{
    struct Case {
        const char* pszText;
        int n;
        const char* pszStop;
        bool bTrim;
        const char* pszExpected;
    };
    // An index past the last field gives "". A negative index gives field 0, as "a,b" with -1
    // gives "a".
    const Case cases[] = {
        {"a,b#c,d", 0, "#", false, "a"},
        {"a,b#c,d", 1, "#", false, "b"},
        {"a,b#c,d", 2, "#", false, ""},
        {"a,b#c,d", 1, nullptr, false, "b#c"},
        {"a,b#c,d", 2, nullptr, false, "d"},
        {"a,b", 5, nullptr, false, ""},
        {"a , b ", 1, nullptr, true, "b"},
        {"a , b ", 1, nullptr, false, " b "},
        {"a,b", -1, nullptr, false, "a"},
        {"a,b,", 2, nullptr, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszText) + " field " + std::to_string(c.n));
        EXPECT_EQ(GetField(c.pszText, c.n, ',', c.pszStop, c.bTrim), c.pszExpected);
    }
}

TEST(TextFields, FindLastFindsTheLastOccurrenceWithinTheLimit)
{
    struct Case {
        const char* pszBuf;
        const char* pszStr;
        int nLimit;
        int nExpected;
    };
    // A match must end within the first nLimit characters. In "abcabc" with limit 5, the "bc" at 4
    // would end at 6, so the one at 1 is found. An empty string gives the limit itself, 3. A
    // negative limit gives -1.
    const Case cases[] = {
        {"abcabc", "bc", 6, 4},
        {"abcabc", "bc", 5, 1},
        {"abcabc", "bc", 1, -1},
        {"abcabc", "", 3, 3},
        {"abc", "abcd", 4, -1},
        {"abc", "c", 100, 2},  // a limit beyond the text stays within it
        {"abc", "x", -5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszBuf) + " / " + c.pszStr);
        EXPECT_EQ(FindLast(c.pszBuf, c.pszStr, c.nLimit), c.nExpected);
    }
}

TEST(TextFields, ReplaceSpansReplacesDelimitedSpansAndPumpsOncePerPass)
{
    struct Case {
        const char* pszTarget;
        const char* pszRepl;
        const char* pszLeft;
        const char* pszRight;
        const char* pszExpected;
        int nResult;
        int nPasses;  // pump calls; -1 when the operation refuses at once
    };
    // Each span, delimiters included, is replaced. The pump runs once per match plus once for the
    // final pass that finds none: the first case has 2 replacements and 3 pumps. An empty target
    // or left delimiter refuses at once with -1 and no pump. With an empty right delimiter, each
    // left one alone is replaced: "aXbXc" gives "aXXbXXc".
    const Case cases[] = {
        {"1,|ab|,2,|c,d|", "||", "|", "|", "1,||,2,||", 2, 3},
        {"1,|ab", "||", "|", "|", "1,|ab", 0, 1},
        {"", "||", "|", "|", "", -1, -1},
        {"abc", "x", "", "|", "abc", -1, -1},
        {"aXbXc", "XX", "X", "", "aXXbXXc", 2, 3},
        {"a(b)c)d", "_", "(", ")", "a_c)d", 1, 3},
        {"(a)", "", "(", ")", "", 1, 2},
        {")(a)", "<>", "(", ")", ")<>", 1, 3},
        {"x()y", "[]", "(", ")", "x[]y", 1, 2},
        {"02H,\"A,B\",\"C#\" # \"z\"", "\"\"", "\"", "\"", "02H,\"\",\"\" # \"\"", 3, 4},
        {"aaa", "a", "a", "", "aaa", 3, 4},  // inserted text is never searched again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszTarget);
        std::string strTarget = c.pszTarget;
        CCountingPump pump;
        EXPECT_EQ(ReplaceSpans(strTarget, c.pszRepl, c.pszLeft, c.pszRight, &pump), c.nResult);
        EXPECT_EQ(strTarget, c.pszExpected);
        EXPECT_EQ(pump.m_nCalls, c.nPasses < 0 ? 0 : c.nPasses);

        // Without a pump the same call must give the same text and count.
        std::string strUnpumped = c.pszTarget;
        EXPECT_EQ(ReplaceSpans(strUnpumped, c.pszRepl, c.pszLeft, c.pszRight), c.nResult);
        EXPECT_EQ(strUnpumped, c.pszExpected);
    }
}

} // namespace
} // namespace pakrun::test
