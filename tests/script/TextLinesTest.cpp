// The in-memory script text: lines split as the editor splits them, found the same way in
// any order of access, for texts much longer than the distance between two noted lines.

#include "script/TextLines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using pakrun::CTextLines;

/// The lines of strText as the editor gives them, split one byte at a time.
std::vector<std::string> ReferenceLines(const std::string& strText)
{
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < strText.size(); ++i) {
        const char ch = strText[i];
        if (ch != '\r' && ch != '\n') {
            lines.back() += ch;
            continue;
        }
        lines.back() += "\r\n";
        if (ch == '\r' && i + 1 < strText.size() && strText[i + 1] == '\n')
            ++i;
        lines.emplace_back();
    }
    return lines;
}

TEST(TextLines, SplitsAtEveryKindOfLineBreak)
{
    struct Case {
        const char* pszText;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\r\n", {"a\r\n", ""}},
        {"a\nb", {"a\r\n", "b"}},
        {"a\rb\r", {"a\r\n", "b\r\n", ""}},
        {"\n\r\n\r", {"\r\n", "\r\n", "\r\n", ""}},
        {"a\n\rb", {"a\r\n", "\r\n", "b"}},
        {"\r\r\n\n", {"\r\n", "\r\n", "\r\n", ""}},
    };
    for (const Case& c : cases) {
        const CTextLines text(c.pszText);
        ASSERT_EQ(text.GetLineCount(), static_cast<int>(c.lines.size())) << c.pszText;
        for (int n = 0; n < text.GetLineCount(); ++n) {
            const std::string& strLine = c.lines[static_cast<std::size_t>(n)];
            EXPECT_EQ(text.GetLine(n), strLine) << c.pszText << " line " << n;
            // The bytes as held: without the break, whichever kind it was.
            EXPECT_EQ(text.LineBytes(n), strLine.substr(0, strLine.find('\r'))) << c.pszText << " line " << n;
        }
        EXPECT_EQ(text.GetLine(-1), "");
        EXPECT_EQ(text.GetLine(text.GetLineCount()), "");
        EXPECT_EQ(text.LineBytes(text.GetLineCount()), "");
    }
}

TEST(TextLines, LongTextsGiveEveryLineInAnyOrderOfAccess)
{
    // Thousands of lines of random length and break kind, read in order, backwards and at
    // random, as the header scan, the body check and the run read them.
    std::mt19937 rng(1303);
    for (int nRound = 0; nRound < 20; ++nRound) {
        std::string strText;
        const int nLines = static_cast<int>(rng() % 3000);
        for (int k = 0; k < nLines; ++k) {
            strText.append(rng() % 4 == 0 ? 0 : rng() % 12, static_cast<char>('a' + k % 26));
            const char* const breaks[] = {"\r\n", "\n", "\r"};
            strText += breaks[rng() % 3];
        }
        if (rng() % 2)
            strText += "tail";
        const std::vector<std::string> expected = ReferenceLines(strText);
        const CTextLines text(strText);
        ASSERT_EQ(text.GetLineCount(), static_cast<int>(expected.size()));
        const int nCount = text.GetLineCount();
        for (int n = 0; n < nCount; ++n)
            ASSERT_EQ(text.GetLine(n), expected[static_cast<std::size_t>(n)]) << "forward " << n;
        for (int n = nCount - 1; n >= 0; --n)
            ASSERT_EQ(text.GetLine(n), expected[static_cast<std::size_t>(n)]) << "backward " << n;
        for (int k = 0; k < 500; ++k) {
            const int n = static_cast<int>(rng() % static_cast<unsigned>(nCount));
            ASSERT_EQ(text.GetLine(n), expected[static_cast<std::size_t>(n)]) << "random " << n;
        }
    }
}

} // namespace
