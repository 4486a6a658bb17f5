// The settings the status bar shows for a script: the header read as a run reads it, silently.

#include "ScriptTestSupport.h"
#include "script/HeaderSettings.h"

#include <gtest/gtest.h>

namespace pakrun::test {
namespace {

// One script and what reading its header should give. When bRead is false, the remaining fields
// are never compared.
struct HeaderCase {
    const char* pszScript;
    bool bRead;
    int nBaud;
    EParity parity;
    int nDataBits;
    EStopBits stopBits;
    int nBodyLine;
};

TEST(HeaderSettings, AreThoseARunWouldOpenThePortWith)
{
    // The third case shows that the last $Setting wins: 4800 replaces 1200. The fourth shows that
    // $Timeout and packet lines before the setting do not stop the read.
    const HeaderCase cases[] = {
        {"#Pakrun\r\n>START\r\n>END", true, 9600, EParity::None, 8, EStopBits::One, 2},
        {"#Pakrun\r\n$Setting \"19200,e,7,2\"\r\n>START", true, 19200, EParity::Even, 7, EStopBits::Two, 3},
        {"#Pakrun\r\n$Setting \"1200,O,5,1.5\"\r\n$Setting \"4800,m,6,1\"\r\n# c\r\n>START\r\n>SEND[0]", true,
         4800, EParity::Mark, 6, EStopBits::One, 5},
        {"#Pakrun\r\n$Timeout 500\r\n$[0] 02H,\"A\",BCC(0:1)\r\n$Setting \"115200,s,8,1\"\r\n>START", true, 115200,
         EParity::Space, 8, EStopBits::One, 5},
        // A run would refuse each of these before it opens the port.
        {"", false, 0, EParity::None, 0, EStopBits::One, 0},
        {"[2024/05/01 10:15:30] START\r\n>START", false, 0, EParity::None, 0, EStopBits::One, 0},
        {"#Pakrun\r\n$Setting \"9600,x,8,1\"\r\n>START", false, 0, EParity::None, 0, EStopBits::One, 0},
        {"#Pakrun\r\n$Setting \"9600,n,9,1\"\r\n>START", false, 0, EParity::None, 0, EStopBits::One, 0},
        {"#Pakrun\r\n$[0] 02H,,\r\n>START", false, 0, EParity::None, 0, EStopBits::One, 0},
        {"#Pakrun\r\n$Setting \"9600,n,8,1\"\r\n", false, 0, EParity::None, 0, EStopBits::One, 0},
        {"#Pakrun\r\n>SEND[0]\r\n>START", false, 0, EParity::None, 0, EStopBits::One, 0},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.pszScript);
        CEditableText text(c.pszScript);
        const std::optional<HeaderSettings> header = ReadHeaderSettings(text);
        // ASSERT ends the whole test on a mismatch, so later cases are skipped. It also keeps an
        // empty optional from being dereferenced below.
        ASSERT_EQ(header.has_value(), c.bRead);
        // Nothing in the editor is selected, whatever the scan met.
        EXPECT_TRUE(text.m_selected.empty());
        // A script whose header is refused has no settings or body line to compare.
        if (!header)
            continue;
        EXPECT_EQ(header->settings.nBaud, c.nBaud);
        EXPECT_EQ(header->settings.parity, c.parity);
        EXPECT_EQ(header->settings.nDataBits, c.nDataBits);
        EXPECT_EQ(header->settings.stopBits, c.stopBits);
        EXPECT_EQ(header->nBodyLine, c.nBodyLine);
    }
}

} // namespace
} // namespace pakrun::test
