/*
 * Tests the hex dump that turns bytes into lines of 16. Each line holds an offset, a 48-character
 * hex column, " : ", a character column and CR LF, with an optional prefix in front of every line.
 * Dump runs HexDump on an exact-size copy of the bytes and compares its output with texts built by
 * Blanks and Row. The table-driven cases fix the line layout and the rules of the character
 * column. Randomized buffers check that every line keeps its frame, and that CHexDumper, written a
 * few lines at a time, joins to the one-shot dump.
 */
#include "log/HexDump.h"

#include <gtest/gtest.h>

#include <random>
#include <ostream>
#include <string>
#include <vector>

namespace pakrun {
namespace {

using Bytes = std::vector<unsigned char>;

// Gives nCount consecutive byte values starting at nFirst, cut to 8 bits by the cast; Range(0, 20)
// is 0x00 through 0x13, one full line and four bytes over.
Bytes Range(int nFirst, int nCount)
{
    Bytes bytes;
    for (int i = 0; i < nCount; ++i)
        bytes.push_back(static_cast<unsigned char>(nFirst + i));
    return bytes;
}

// Joins the parts in the order given, so cases can set a pair or a lead byte at an exact offset
// such as 15.
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes bytes;
    for (const Bytes& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

Bytes Text(const std::string& str)
{
    return Bytes(str.begin(), str.end());
}

std::string Dump(const Bytes& bytes, const char* pszPrefix = nullptr)
{
    // An exact-size copy, so that a read past the count is caught by the sanitizer build.
    std::unique_ptr<unsigned char[]> pCopy(new unsigned char[bytes.size() + (bytes.empty() ? 1 : 0)]);
    std::copy(bytes.begin(), bytes.end(), pCopy.get());
    // Starting from "stale" shows that HexDump replaces the output instead of appending to it.
    std::string strOut = "stale";
    HexDump(pCopy.get(), static_cast<int>(bytes.size()), strOut, pszPrefix);
    return strOut;
}

std::string Blanks(int n)
{
    return std::string(static_cast<std::size_t>(n), ' ');
}

// One dump line: the hex cells written without their trailing blanks are padded to 48.
std::string Row(const std::string& strOffset, std::string strHex, const std::string& strColumn)
{
    // Full cells are "XX " each, so 16 of them fill exactly 48 characters; Row("0010", "47", "G")
    // pads "47" with 46 blanks to line up with a full line.
    strHex.resize(48, ' ');
    return strOffset + " ; " + strHex + " : " + strColumn + "\r\n";
}

// pszPrefix nullptr means no prefix; strExpected is the whole text, every CR LF included.
struct DumpCase {
    const char* pszName;
    Bytes bytes;
    const char* pszPrefix;
    std::string strExpected;
};

// Failures name the case instead of printing its bytes.
void PrintTo(const DumpCase& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}


class HexDumpCases : public ::testing::TestWithParam<DumpCase> {};

TEST_P(HexDumpCases, RendersLines)
{
    const DumpCase& c = GetParam();
    EXPECT_EQ(Dump(c.bytes, c.pszPrefix), c.strExpected);
}

const Bytes kSixteen = Text("0123456789ABCDEF");

// ThreeBytes: "41 0D B1" is 8 characters, padded by 40 blanks to 48, and the blank before ":"
// makes Blanks(41). PairOverLineEnd: a pair that starts at the last byte of a line is shown whole
// on that line, giving it 17 characters. The next line then begins its column with a blank where
// the pair's second byte would stand.
INSTANTIATE_TEST_SUITE_P(
    Layout, HexDumpCases,
    ::testing::Values(
        DumpCase{"ThreeBytes", {0x41, 0x0D, 0xB1}, nullptr,
                 "0000 ; 41 0D B1" + Blanks(41) + ": A.\xB1\r\n"},
        DumpCase{"ThreeBytesTabPrefix", {0x41, 0x0D, 0xB1}, "\t",
                 "\t0000 ; 41 0D B1" + Blanks(41) + ": A.\xB1\r\n"},
        DumpCase{"TwentyControlBytes", Range(0, 20), nullptr,
                 "0000 ; 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  : ................\r\n"
                 "0010 ; 10 11 12 13                                      : ....\r\n"},
        DumpCase{"PairOverLineEnd", Concat({Text("0123456789ABCDE"), {0x82, 0xA0}, Text("X")}), nullptr,
                 "0000 ; 30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 82  : 0123456789ABCDE\x82\xA0\r\n"
                 "0010 ; A0 58                                            :  X\r\n"},
        DumpCase{"ExactlySixteen", kSixteen, nullptr,
                 "0000 ; 30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46  : 0123456789ABCDEF\r\n"},
        DumpCase{"Seventeen", Concat({kSixteen, Text("G")}), nullptr,
                 "0000 ; 30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46  : 0123456789ABCDEF\r\n" +
                 Row("0010", "47", "G")},
        DumpCase{"PairOverLineEndIsLastByte", Concat({Text("0123456789ABCDE"), {0x88, 0x9F}}), nullptr,
                 "0000 ; 30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 88  : 0123456789ABCDE\x88\x9F\r\n" +
                 Row("0010", "9F", " ")},
        DumpCase{"PrefixOnEveryLine", Range(0x41, 17), "> ",
                 "> 0000 ; 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50  : ABCDEFGHIJKLMNOP\r\n"
                 "> " + Row("0010", "51", "Q")},
        DumpCase{"EmptyPrefix", {0x41}, "", Row("0000", "41", "A")}),
    [](const auto& info) { return std::string(info.param.pszName); });

// The character column shows 0x20 to 0x7E and single bytes 0xA1 to 0xDF as they are, and other
// lone bytes as '.'. The exception is a lead byte that ends the data: it stands as itself even
// when no second byte follows, on a short line or a full one.
INSTANTIATE_TEST_SUITE_P(
    CharacterColumn, HexDumpCases,
    ::testing::Values(
        DumpCase{"AsciiEdges", {0x1F, 0x20, 0x7E, 0x7F}, nullptr,
                 Row("0000", "1F 20 7E 7F", ". ~.")},
        DumpCase{"KatakanaEdges", {0xA0, 0xA1, 0xDF, 0x80}, nullptr,
                 Row("0000", "A0 A1 DF 80", ".\xA1\xDF.")},
        DumpCase{"NoLeadBytes", {0xFD, 0xFE, 0xFF, 0xA0}, nullptr,
                 Row("0000", "FD FE FF A0", "....")},
        DumpCase{"LeadByteRanges", {0x81, 0x40, 0x9F, 0xFC, 0xE0, 0x41, 0xFC, 0x80}, nullptr,
                 Row("0000", "81 40 9F FC E0 41 FC 80", "\x81\x40\x9F\xFC\xE0\x41\xFC\x80")},
        DumpCase{"LeadAfterLeadIsSecondHalf", {0x82, 0x82, 0x82}, nullptr,
                 Row("0000", "82 82 82", "\x82\x82\x82")},
        DumpCase{"LoneLeadOnShortLine", {0x41, 0x42, 0x82}, nullptr,
                 Row("0000", "41 42 82", "AB\x82")},
        DumpCase{"LoneLeadOnFullLine", Concat({Text("0123456789ABCDE"), {0x82}}), nullptr,
                 "0000 ; 30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 82  : 0123456789ABCDE\x82\r\n"},
        // A lead byte opens a pair only before a byte that can be a second byte (0x40 to 0x7E,
        // 0x80 to 0xFC); otherwise it shows as '.' and that byte stands on its own, so
        // control bytes never reach the text.
        DumpCase{"LeadThenLineBreaks", {0x82, 0x0D, 0x0A, 0x41}, nullptr,
                 Row("0000", "82 0D 0A 41", "...A")},
        DumpCase{"LeadThenEscapeSequence", {0x81, 0x1B, 0x5B, 0x32, 0x4A}, nullptr,
                 Row("0000", "81 1B 5B 32 4A", "..[2J")},
        DumpCase{"LeadThenNul", {0x41, 0x82, 0x00, 0x42, 0x43}, nullptr,
                 Row("0000", "41 82 00 42 43", "A..BC")},
        DumpCase{"SecondByteEdges", {0x81, 0x3F, 0x81, 0x40, 0x81, 0x7E, 0x81, 0x7F, 0x81, 0x80, 0x81, 0xFC, 0x81, 0xFD},
                 nullptr,
                 Row("0000", "81 3F 81 40 81 7E 81 7F 81 80 81 FC 81 FD", ".?\x81\x40\x81\x7E..\x81\x80\x81\xFC..")},
        DumpCase{"LeadThenControlOverLineEnd", Concat({Text("0123456789ABCDE"), {0x82, 0x0A}, Text("AB")}), nullptr,
                 "0000 ; 30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 82  : 0123456789ABCDE.\r\n" +
                 Row("0010", "0A 41 42", ".AB")},
        DumpCase{"RefusedLeadStillTracksLaterPair",
                 Concat({{0x82, 0x00}, Text("0123456789AB"), {0x41, 0x88}, {0x9F, 0x41}}), nullptr,
                 "0000 ; 82 00 30 31 32 33 34 35 36 37 38 39 41 42 41 88  : ..0123456789ABA\x88\x9F\r\n" +
                 Row("0010", "9F 41", " A")}),
    [](const auto& info) { return std::string(info.param.pszName); });

// Zero, negative counts and null data all clear the output to empty text, so "stale" must not
// survive.
TEST(HexDump, NothingToDumpGivesEmptyText)
{
    const unsigned char byte = 0x41;
    for (int nCount : {0, -1, -100}) {
        std::string strOut = "stale";
        HexDump(&byte, nCount, strOut, "\t");
        EXPECT_EQ(strOut, "") << nCount;
    }
    std::string strOut = "stale";
    HexDump(nullptr, 4, strOut, nullptr);
    EXPECT_EQ(strOut, "");
}

// AppendHexDump keeps the text already there and puts the prefix only in front of the dump line.
TEST(HexDump, AppendKeepsWhatWasThere)
{
    const unsigned char bytes[] = {0x41};
    std::string strOut = "head\r\n";
    AppendHexDump(bytes, 1, strOut, "\t");
    EXPECT_EQ(strOut, "head\r\n\t" + Row("0000", "41", "A"));
}

// 0x10011 bytes are 0x1001 full lines and one byte over. Offsets keep four hex digits through FFF0
// and take a fifth from 10000 on.
TEST(HexDump, OffsetsGrowToFiveDigits)
{
    const Bytes bytes(0x10011, 0x41);
    const std::string strDump = Dump(bytes);
    const std::string strFull = std::string(" ; ") + "41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41  : AAAAAAAAAAAAAAAA\r\n";
    EXPECT_EQ(strDump.substr(0, 4 + strFull.size()), "0000" + strFull);
    // Searching with the leading CR LF matches FFF0 only at the start of a line, not inside a hex
    // column.
    const std::size_t nAt = strDump.find("\r\nFFF0 ; ");
    ASSERT_NE(nAt, std::string::npos);
    EXPECT_EQ(strDump.substr(nAt + 2),
              "FFF0" + strFull + "10000" + strFull + Row("10010", "41", "A"));
}

// Every line of a dump of arbitrary bytes keeps its frame: prefix, offset, a 48-character hex
// column that spells the bytes, the separator, a column of 1 to 17 characters without any
// control byte, CR LF.
TEST(HexDump, RandomBuffersKeepLineFrame)
{
    // A fixed seed keeps the buffers the same on every run.
    std::mt19937 rng(1234);
    for (int nRound = 0; nRound < 200; ++nRound) {
        Bytes bytes(rng() % 100 + 1);
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(rng() % 4 == 0 ? 0x82 : rng() % 4 == 0 ? 0 : rng());
        const std::string strDump = Dump(bytes, "\t");
        SCOPED_TRACE(strDump);

        std::size_t nPos = 0;
        for (std::size_t nStart = 0; nStart < bytes.size(); nStart += 16) {
            char szHead[16];
            // Buffers stay under 100 bytes, so every offset has four digits and the head is 8
            // characters: tab, offset, " ; ".
            std::snprintf(szHead, sizeof szHead, "\t%04X ; ", static_cast<unsigned>(nStart));
            ASSERT_EQ(strDump.compare(nPos, 8, szHead), 0);
            std::string strHex;
            for (std::size_t j = nStart; j < nStart + 16; ++j) {
                char szCell[4];
                // Past the end of the data the value 0 is only a placeholder; the cell used there
                // is three blanks.
                std::snprintf(szCell, sizeof szCell, "%02X ", j < bytes.size() ? bytes[j] : 0);
                strHex += j < bytes.size() ? szCell : "   ";
            }
            EXPECT_EQ(strDump.substr(nPos + 8, 48 + 3), strHex + " : ");
            const std::size_t nEnd = strDump.find("\r\n", nPos + 8 + 48 + 3);
            ASSERT_NE(nEnd, std::string::npos);
            const std::size_t nColumn = nEnd - (nPos + 8 + 48 + 3);
            // The column holds at least one character, and at most 17 when a pair reaches over the
            // line end.
            EXPECT_GE(nColumn, 1u);
            EXPECT_LE(nColumn, 17u);
            for (std::size_t k = nPos + 8 + 48 + 3; k < nEnd; ++k) {
                const auto b = static_cast<unsigned char>(strDump[k]);
                EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "control byte in the column at " << k;
            }
            nPos = nEnd + 2;
        }
        // Every line was consumed and nothing follows the last CR LF.
        EXPECT_EQ(nPos, strDump.size());
    }
}

// A dump written piece by piece joins to exactly the dump made at once, also where a pair
// or a refused lead byte lies on the border of two pieces.
TEST(HexDump, PiecesJoinToTheWholeDump)
{
    // Different seed and longer buffers than the frame test, so pieces cross many line borders.
    std::mt19937 rng(99);
    for (int nRound = 0; nRound < 50; ++nRound) {
        Bytes bytes(rng() % 300 + 1);
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(rng() % 3 == 0 ? 0x82 : rng() % 5 == 0 ? 0 : rng());
        const std::string strWhole = Dump(bytes, "\t");
        // Piece sizes of 1 to 7 lines cut the dump at many borders; 100 lines covers the whole of
        // most buffers in a single call.
        for (std::size_t nPiece : {1, 2, 3, 7, 100}) {
            CHexDumper dumper(bytes.data(), static_cast<int>(bytes.size()), "\t");
            std::string strJoined;
            // AppendLines returns how many lines it appended, so 0 ends the loop once the data is
            // used up.
            while (dumper.AppendLines(nPiece, strJoined) > 0) {
            }
            EXPECT_EQ(strJoined, strWhole) << "pieces of " << nPiece << " lines";
            // LineCount rounds up to whole lines: 17 bytes give (17 + 15) / 16 = 2.
            EXPECT_EQ(dumper.LineCount(), (bytes.size() + 15) / 16);
        }
    }
}

} // namespace
} // namespace pakrun
