// "$Setting" lines and packet definitions: bytes, messages, selected lines and results.

#include "ScriptTestSupport.h"
#include "script/Messages.h"

#include <gtest/gtest.h>

namespace pakrun::test {
namespace {

struct PacketCase {
    const char* pszLine;
    int nLastBefore;         // m_nLastPacket before the line
    int nResult;             // 1: compiled; 0: refused by the data; -1: a syntax error
    const char* pszBytes;    // result 1: the packet's bytes
    const char* pszMessage;  // what is wrong with the line
    int nLastAfter;
};

const PacketCase kPacketCases[] = {
    // Bytes
    {"$[0] 02H,\"AB\",03H", -1, 1, "02 41 42 03", "", 0},
    {"$[0] 02H,\"ABC\",03H,BCC(1:4)", -1, 1, "02 41 42 43 03 43", "", 0},
    {"$[0] 1,2,BCC(0:1)", -1, 1, "01 02 03", "", 0},
    {"$[0] 1,2,3,BCC ( 0 : 2 ) tail", -1, 1, "01 02 03 00", "", 0},
    {"$[0] 02H , \"a b\" , 03h", -1, 1, "02 61 20 62 03", "", 0},
    {"$[0] 02H,\"A#B\",03H # comment, with commas", -1, 1, "02 41 23 42 03", "", 0},
    {"$[0] 02H # \"x\"", -1, 1, "02", "", 0},
    {"$[0] 02H,03H,", -1, 1, "02 03", "", 0},
    {"$[0] 02H,03H, # x", -1, 1, "02 03", "", 0},
    {"$[ 0 ] 12 34", -1, 1, "0C", "", 0},
    {"$[0] 1A", -1, 1, "01", "", 0},
    {"$[0] 1AH", -1, 1, "1A", "", 0},
    {"$[0] -0", -1, 1, "00", "", 0},
    {"$[2] 1", 1, 1, "01", "", 2},
    {"$[0]\t255,0FFH,0,\t+7 ,-0h", -1, 1, "FF FF 00 07 00", "", 0},
    {"$[0] 0x1FH,0X20h", -1, 1, "1F 20", "", 0},  // read as "%x" reads, prefix included
    {"$[0] 1,\"\x82\xA0\",BCC(1:2)", -1, 1, "01 82 A0 22", "", 0},  // a double-byte character
    {"$[0] 1,\" x\"y,2", -1, 1, "01 20 78 02", "", 0},  // text around the quotes is ignored
    {"$[49] 1", 48, 1, "01", "", 49},
    // Packet numbers
    {"$[1] 00", -1, 0, "", msg::kPacketNumberGap, -1},
    {"$[5", -1, 0, "", msg::kPacketNumberGap, -1},
    {"$[0] 1", 0, 0, "", msg::kPacketNumberGap, 0},
    {"$[0 x] 1", -1, -1, "", msg::kFormatError, 0},
    {"$[0]", -1, -1, "", msg::kFormatError, 0},
    {"$[0] # x", -1, -1, "", msg::kFormatError, 0},
    {"$[0] \"AB\"", -1, -1, "", msg::kFormatError, 0},
    {"$[0] +5", -1, -1, "", msg::kFormatError, 0},
    {"$[x] 1", -1, -1, "", msg::kFormatError, -1},
    // A 51st definition finds no entry and is refused before it touches anything.
    {"$[50] 1", 49, 0, "", msg::kBadPacketNumber, 49},
    // Numbers beyond an int never wrap into the next packet number.
    {"$[4294967296] 1", -1, 0, "", msg::kPacketNumberGap, -1},
    {"$[4294967297] 1", 0, 0, "", msg::kPacketNumberGap, 0},
    {"$[99999999999999999999999] 1", -1, 0, "", msg::kPacketNumberGap, -1},
    // Quoted texts
    {"$[0] 02H,\"\",03H", -1, 0, "", msg::kQuotedTextError, 0},
    {"$[0] 1,\"A\"\"B\"\"C\"", -1, 0, "", msg::kQuotedTextError, 0},
    {"$[0] 02H,\"AB\"\"CD\",03H", -1, 0, "", msg::kPacketFormat, 0},
    {"$[0] 0,\"AB\"x\"CD\"", -1, 0, "", msg::kPacketFormat, 0},
    // Fields
    {"$[0] 02H,,03H", -1, 0, "", msg::kPacketDataRead, 0},
    {"$[0] 02H, ,03H", -1, 0, "", msg::kPacketDataRead, 0},
    // BCC
    {"$[0] BCC(0:1)", -1, 0, "", msg::kBccError, 0},
    {"$[0] 1,2,BCC(1:1)", -1, 0, "", msg::kBccError, 0},
    {"$[0] 1,2,BCC(0:2)", -1, 0, "", msg::kBccError, 0},
    {"$[0] bcc(0:1)", -1, 0, "", msg::kBccError, 0},
    {"$[0] 1,2,BCC(0:1", -1, 0, "", msg::kBccError, 0},
    {"$[0] 1,2,BCC 0:1)", -1, 0, "", msg::kBccError, 0},
    {"$[0] 1,2,BCC(-0:1)", -1, 0, "", msg::kBccError, 0},
    {"$[0] 1,2,BCC(0;1)", -1, 0, "", msg::kBccError, 0},
    {"$[0] 1,2,BCC(4294967296:1)", -1, 0, "", msg::kBccError, 0},
    {"$[0] 1,2,BCC(0:4294967297)", -1, 0, "", msg::kBccError, 0},
    // Byte range
    {"$[0] 255,0FFH,-1", -1, 0, "", msg::kByteRange, 0},
    {"$[0] 100H", -1, 0, "", msg::kByteRange, 0},
    {"$[0] 256", -1, 0, "", msg::kByteRange, 0},
    {"$[0] 4294967296", -1, 0, "", msg::kByteRange, 0},  // would wrap to 0
    {"$[0] 4294967297", -1, 0, "", msg::kByteRange, 0},
    {"$[0] 100000001H", -1, 0, "", msg::kByteRange, 0},
    {"$[0] -4294967295", -1, 0, "", msg::kByteRange, 0},
    {"$[0] 1,-1H", -1, 0, "", msg::kByteRange, 0},
    // Fields without a number give no byte.
    {"$[0] FF", -1, 0, "", msg::kPacketDataRead, 0},
    {"$[0] 1,STX", -1, 0, "", msg::kPacketDataRead, 0},
    {"$[0] -", -1, 0, "", msg::kPacketDataRead, 0},
    {"$[0] 1,-,2", -1, 0, "", msg::kPacketDataRead, 0},
    {"$[0] 1,HH", -1, 0, "", msg::kPacketDataRead, 0},
    {"$[0] 1,\"A,B\"", -1, 0, "", msg::kPacketDataRead, 0},  // the piece cut at the comma
    {"$[0] 1,\"A", -1, 0, "", msg::kPacketDataRead, 0},      // a quote without partner
    // Checksums beyond BCC: catalogue check values over "123456789" ...
    {"$[0] 1,\"123456789\",SUM(1:9)", -1, 1, "01 31 32 33 34 35 36 37 38 39 DD", "", 0},
    {"$[0] 1,\"123456789\",CRC8(1:9)", -1, 1, "01 31 32 33 34 35 36 37 38 39 F4", "", 0},
    {"$[0] 1,\"123456789\",CRC16(1:9)", -1, 1, "01 31 32 33 34 35 36 37 38 39 37 4B", "", 0},
    {"$[0] 1,\"123456789\",CCITT(1:9)", -1, 1, "01 31 32 33 34 35 36 37 38 39 29 B1", "", 0},
    {"$[0] 1,\"123456789\",CRC32(1:9)", -1, 1, "01 31 32 33 34 35 36 37 38 39 26 39 F4 CB", "", 0},
    // ... a Modbus request, names in any case, blanks and a tail as BCC allows them
    {"$[0] 01H,03H,00H,00H,00H,02H,CRC16(0:5)", -1, 1, "01 03 00 00 00 02 C4 0B", "", 0},
    {"$[0] 1,3,0,0,0,2,crc16 ( 0 : 5 ) tail", -1, 1, "01 03 00 00 00 02 C4 0B", "", 0},
    {"$[0] 1,\"AB\",Crc8(1:2),sum(0:3) # x", -1, 1, "01 41 42 87 0B", "", 0},
    // Positions count the bytes of earlier checksums, which later ones cover.
    {"$[0] 1,2,CRC16(0:1),SUM(0:3)", -1, 1, "01 02 81 E1 65", "", 0},
    {"$[0] 1,2,CRC32(0:1),BCC(0:5)", -1, 1, "01 02 92 42 CC B6 A9", "", 0},
    {"$[0] 1,2,CCITT(0:1),3", -1, 1, "01 02 0E 7C 03", "", 0},
    {"$[0] 1,2,CRC16(0:1),CRC16(0:3)", -1, 1, "01 02 81 E1 00 00", "", 0},  // over its own CRC: 0
    {"$[0] 1,\"CRC16(0:1)\"", -1, 1, "01 43 52 43 31 36 28 30 3A 31 29", "", 0},  // a text
    // With a hexadecimal mark the field is the number it is in the plain language.
    {"$[0] 1,2,CRC16(0:1)h", -1, 1, "01 02 0C", "", 0},
    {"$[0] 1,2,CCITT(0:1) high", -1, 1, "01 02 CC", "", 0},
    // Names compared whole: a longer or shorter word is no checksum.
    {"$[0] 1,2,CRC160(0:1)", -1, 0, "", msg::kPacketDataRead, 0},
    {"$[0] 1,2,CRC1(0:1)", -1, 0, "", msg::kPacketDataRead, 0},
    {"$[0] 1,2,CRC(0:1)", -1, 0, "", msg::kPacketDataRead, 0},
    {"$[0] 1,2,SUMS(0:1)", -1, 0, "", msg::kPacketDataRead, 0},
    {"$[0] 1,2,CRC32_(0:1)", -1, 0, "", msg::kPacketDataRead, 0},
    // Ranges as for BCC: 0 <= a < b < the position of the checksum's first byte.
    {"$[0] CRC16(0:1)", -1, 0, "", msg::kChecksumError, 0},
    {"$[0] SUM(0:1)", -1, -1, "", msg::kFormatError, 0},  // S is no number start
    {"$[0] 1,2,SUM(1:1)", -1, 0, "", msg::kChecksumError, 0},
    {"$[0] 1,2,CRC8(1:0)", -1, 0, "", msg::kChecksumError, 0},
    {"$[0] 1,2,CRC16(0:2)", -1, 0, "", msg::kChecksumError, 0},
    {"$[0] 1,2,CRC16(0:1),CRC16(0:4)", -1, 0, "", msg::kChecksumError, 0},  // b is its own byte
    {"$[0] 1,2,CRC32(0:1", -1, 0, "", msg::kChecksumError, 0},
    {"$[0] 1,2,CCITT 0:1)", -1, 0, "", msg::kChecksumError, 0},
    {"$[0] 1,2,CRC16", -1, 0, "", msg::kChecksumError, 0},
    {"$[0] 1,2,SUM(-0:1)", -1, 0, "", msg::kChecksumError, 0},
    {"$[0] 1,2,CRC16(0;1)", -1, 0, "", msg::kChecksumError, 0},
    {"$[0] 1,2,CRC32(0:4294967297)", -1, 0, "", msg::kChecksumError, 0},
    {"$[0] 1,2,BCC(0:1),CRC8(0:3)", -1, 0, "", msg::kChecksumError, 0},
};

TEST(PacketDefs, CompilePacketGivesTheSpecifiedBytesOrMessage)
{
    for (const PacketCase& c : kPacketCases) {
        for (const char* pszBreak : {"\r\n", ""}) {
            SCOPED_TRACE(std::string(c.pszLine) + (*pszBreak ? " (CR LF)" : " (last line)"));
            CScriptFixture f("");
            f.script.m_nLastPacket = c.nLastBefore;
            const std::optional<msg::Message> error = f.script.CompilePacket(std::string(c.pszLine) + pszBreak);
            EXPECT_EQ(TextOf(error), c.pszMessage);
            EXPECT_EQ(f.script.m_nLastPacket, c.nLastAfter);
            if (c.nResult == 1) {
                EXPECT_EQ(HexBytes(f.script.m_packets[static_cast<std::size_t>(c.nLastAfter)]), c.pszBytes);
            }
        }
    }
}

TEST(PacketDefs, HeaderScanReportsEachDefinitionOnItsLine)
{
    for (const PacketCase& c : kPacketCases) {
        SCOPED_TRACE(c.pszLine);
        std::string strScript = "#Pakrun\r\n";
        for (int k = 0; k <= c.nLastBefore; ++k)
            strScript += "$[" + std::to_string(k) + "] " + std::to_string(k) + "\r\n";
        const int nLine = c.nLastBefore + 2;
        CScriptFixture f(strScript + c.pszLine + "\r\n>START\r\n");
        const std::optional<ScriptError> error = f.script.PrepareRun();
        EXPECT_EQ(!error, c.nResult == 1);
        EXPECT_EQ(TextOf(error), c.pszMessage);
        EXPECT_EQ(f.script.m_nLastPacket, c.nLastAfter);
        if (!error) {
            EXPECT_EQ(HexBytes(f.script.m_packets[static_cast<std::size_t>(c.nLastAfter)]), c.pszBytes);
            EXPECT_EQ(f.script.m_nBodyLine, nLine + 2);
        } else {
            EXPECT_EQ(LineOf(error), nLine);
            EXPECT_TRUE(TableIsEmpty(f.script));
        }
    }
}

TEST(PacketDefs, SettingLines)
{
    struct Case {
        const char* pszLines;
        const char* pszMessage;
        const char* pszSettings;  // m_strSettings afterwards, also after a failure
    };
    const Case cases[] = {
        {"$Setting \"4800,e,7,2\"", "", "4800,e,7,2"},
        {"$setting  \"1200,n,8,1\" trailing", "", "1200,n,8,1"},
        {"$SETTING\t\" 300 , o , 5 , 1.5 \"", "", " 300 , o , 5 , 1.5 "},
        {"$Setting\"2400,S,6,2\"", "", "2400,S,6,2"},
        // The last one wins, and only the one the port opens with must be good.
        {"$Setting \"x\"\r\n$Setting \"2400,n,8,1\"", "", "2400,n,8,1"},
        {"", "", kDefaultSettings},
        {"$Setting 9600", msg::kSettingError, kDefaultSettings},
        {"$SettingX \"9600\"", msg::kSettingError, kDefaultSettings},
        {"$Setting", msg::kSettingError, kDefaultSettings},
        {"$Setting \"9600", msg::kSettingError, kDefaultSettings},
        {"$Setting \"a\"\r\n$Setting \"b", msg::kSettingError, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszLines);
        CScriptFixture f(std::string("#Pakrun\r\n") + c.pszLines + "\r\n>START");
        EXPECT_EQ(TextOf(f.script.PrepareRun()), c.pszMessage);
        EXPECT_EQ(f.script.m_strSettings, c.pszSettings);
    }
    // A value without its closing quote on the last line, with no line break after it.
    CScriptFixture f("");
    EXPECT_FALSE(f.script.ParseSetting("$Setting \"abc"));
    EXPECT_FALSE(f.script.ParseSetting("$Setting \"abc\r\"def\""));
}

// A value that no port can open is refused with the header, on the line that gave it, with
// what is wrong on a second line.
TEST(PacketDefs, SettingValuesAreCheckedWithTheHeader)
{
    struct Case {
        const char* pszValue;
        const char* pszWrong;  // the second line of the message
    };
    const Case cases[] = {
        {"", "項目が 1 個あります。「ボーレート,パリティ,データビット,ストップビット」の 4 項目を「,」で区切って指定して下さい（例: 9600,n,8,1）。"},
        {"9600,n,8", "項目が 3 個あります。「ボーレート,パリティ,データビット,ストップビット」の 4 項目を「,」で区切って指定して下さい（例: 9600,n,8,1）。"},
        {"9600,n,8,1,", "項目が 5 個あります。「ボーレート,パリティ,データビット,ストップビット」の 4 項目を「,」で区切って指定して下さい（例: 9600,n,8,1）。"},
        {"0,n,8,1", "ボーレート \"0\" は使えません。1 以上の整数で指定して下さい。"},
        {"96OO,n,8,1", "ボーレート \"96OO\" は使えません。1 以上の整数で指定して下さい。"},
        {" ,n,8,1", "ボーレートがありません。1 以上の整数で指定して下さい。"},
        {"9600,x,8,1", "パリティ \"x\" は使えません。n, e, o, m, s のいずれかで指定して下さい。"},
        {"9600,\x82\xCE,8,1", "パリティ \"\\x82\\xCE\" は使えません。n, e, o, m, s のいずれかで指定して下さい。"},
        {"9600,n,9,1", "データビット \"9\" は使えません。5, 6, 7, 8 のいずれかで指定して下さい。"},
        {"9600,n,8,3", "ストップビット \"3\" は使えません。1, 1.5, 2 のいずれかで指定して下さい。"},
        {"9600,n,8, ", "ストップビットがありません。1, 1.5, 2 のいずれかで指定して下さい。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszValue);
        CScriptFixture f(std::string("#Pakrun\r\n$Setting \"9600,n,8,1\"\r\n$[0] 1\r\n$Setting \"") + c.pszValue +
                         "\"\r\n$[1] 2\r\n>START\r\n>SEND[0]\r\n");
        const std::optional<ScriptError> error = f.script.CheckBeforeRun();
        EXPECT_EQ(TextOf(error), std::string(msg::kSettingError) + "\n" + c.pszWrong);
        EXPECT_EQ(LineOf(error), 3);
        EXPECT_TRUE(TableIsEmpty(f.script));
    }
}

TEST(PacketDefs, FiftyDefinitionsFillTheTableAndAFiftyFirstIsRefused)
{
    std::string strScript = "#Pakrun\r\n";
    for (int k = 0; k < kMaxPackets; ++k)
        strScript += "$[" + std::to_string(k) + "] " + std::to_string(k) + ",1,2,BCC(0:2)\r\n";

    CScriptFixture full(strScript + ">START\r\n");
    ASSERT_EQ(TextOf(full.script.PrepareRun()), "");
    EXPECT_EQ(full.script.m_nLastPacket, 49);
    for (int k = 0; k < kMaxPackets; ++k) {
        char szExpected[16];
        std::snprintf(szExpected, sizeof szExpected, "%02X 01 02 %02X", k, k ^ 3);
        EXPECT_EQ(HexBytes(full.script.m_packets[static_cast<std::size_t>(k)]), szExpected);
    }

    // The 51st definition leaves the full table exactly as it was.
    EXPECT_EQ(TextOf(full.script.CompilePacket("$[50] 9,9,9\r\n")), msg::kBadPacketNumber);
    EXPECT_EQ(full.script.m_nLastPacket, 49);
    EXPECT_EQ(HexBytes(full.script.m_packets[49]), "31 01 02 32");

    CScriptFixture over(strScript + "$[50] 1\r\n>START\r\n");
    const std::optional<ScriptError> error = over.script.PrepareRun();
    EXPECT_EQ(TextOf(error), msg::kBadPacketNumber);
    EXPECT_EQ(LineOf(error), 51);
    EXPECT_TRUE(TableIsEmpty(over.script));
}

TEST(PacketDefs, ParseBccStoresTheXorOfItsRangeOnlyWhenTheByteFits)
{
    CScriptFixture f("");
    ASSERT_EQ(TextOf(f.script.CompilePacket("$[0] 1,2,4,8,0")), "");
    struct Case {
        const char* pszField;
        int nPos;
        bool bOk;
        const char* pszBytes;
    };
    const Case cases[] = {
        {"BCC(0:3)", 4, true, "01 02 04 08 0F"},
        {"BCC(1:2)", 4, true, "01 02 04 08 06"},
        {"BCC(0:1)", 2, true, "01 02 03 08 06"},
        {"BCC(0:4)", 4, false, "01 02 03 08 06"},  // the range must end before the byte
        {"BCC(0:4)", 5, false, "01 02 03 08 06"},  // no position 5 in a packet of five bytes
        {"BCC(2:1)", 4, false, "01 02 03 08 06"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszField);
        EXPECT_EQ(f.script.ParseBcc(c.pszField, 0, c.nPos), c.bOk);
        EXPECT_EQ(HexBytes(f.script.m_packets[0]), c.pszBytes);
    }
    EXPECT_FALSE(f.script.ParseBcc("BCC(0:1)", 1, 4));  // packet 1 does not exist

    const unsigned char bytes[] = {0x41, 0x42, 0x43, 0x03};
    EXPECT_EQ(XorBytes(bytes, 0, 3), 0x43);
    EXPECT_EQ(XorBytes(bytes, 2, 2), 0x43);
    EXPECT_EQ(XorBytes(bytes, 3, 2), 0);
}

TEST(PacketDefs, QuotedLengthCountsQuotedTextsUpToTheComment)
{
    struct Case {
        const char* pszData;
        const char* pszEmptied;
        int nResult;
        int nTotal;
    };
    const Case cases[] = {
        {"02H,\"AB\",03H", "02H,\"\",03H", 1, 2},
        {"1,\"A\",\"BCD\" # \"x\"", "1,\"\",\"\" # \"\"", 2, 4},
        {"02H,\"\",03H", "02H,\"\",03H", -1, 0},
        {"1,2", "1,2", 0, 0},
        {"1,\"A", "1,\"A", 1, 1},  // a lone quote still opens a piece
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszData);
        CScriptFixture f("");
        int nTotal = -99;
        EXPECT_EQ(f.script.GetQuotedLength(c.pszData, c.pszEmptied, nTotal), c.nResult);
        EXPECT_EQ(nTotal, c.nTotal);
    }
}

TEST(PacketDefs, CompilingADefinitionPumpsWhileItEmptiesQuotedTexts)
{
    CScriptFixture f("");
    ASSERT_EQ(TextOf(f.script.CompilePacket("$[0] 1,\"A\",\"B\"")), "");
    EXPECT_EQ(f.pump.m_nCalls, 3);
}

TEST(PacketDefs, FreePacketsEmptiesEveryEntry)
{
    CScriptFixture f("#Pakrun\r\n$[0] 1\r\n$[1] 2,3\r\n>START");
    ASSERT_EQ(TextOf(f.script.PrepareRun()), "");
    EXPECT_FALSE(TableIsEmpty(f.script));
    f.script.FreePackets();
    EXPECT_TRUE(TableIsEmpty(f.script));
    f.script.FreePackets();
    EXPECT_TRUE(TableIsEmpty(f.script));
}

} // namespace
} // namespace pakrun::test
