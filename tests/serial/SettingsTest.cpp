// Settings strings, as parsed once for a run and described when refused, and the port map.

#include "lang/Translation.h"
#include "script/LineSettings.h"
#include "serial/AppSettings.h"
#include "serial/PortMap.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace pakrun {
namespace {

// One row: the text, then the parts it must parse into.
struct GoodSettingsCase {
    const char* pszText;
    int nBaud;
    EParity parity;
    int nDataBits;
    EStopBits stopBits;
};

class GoodSettings : public ::testing::TestWithParam<GoodSettingsCase> {};

// Each row is parsed and its parts checked. It is then written back with SettingsText and parsed
// again, and must equal the first result.
TEST_P(GoodSettings, AreParsedIntoTheirPartsAndWrittenBack)
{
    const GoodSettingsCase& c = GetParam();
    SettingsFault fault;
    const auto settings = ParseLineSettings(c.pszText, fault);
    ASSERT_TRUE(settings) << TranslateMessage(DescribeSettingsFault(fault)).toStdString();
    EXPECT_EQ(settings->nBaud, c.nBaud);
    EXPECT_EQ(settings->parity, c.parity);
    EXPECT_EQ(settings->nDataBits, c.nDataBits);
    EXPECT_EQ(settings->stopBits, c.stopBits);
    // Written as a settings string, they read back the same.
    const std::string strText = SettingsText(*settings);
    // The optionals are compared whole, so the second parse must succeed and its LineSettings must
    // equal the first.
    EXPECT_EQ(ParseLineSettings(strText, fault), settings) << strText;
}

// The rows show that spaces and tabs around items are trimmed and that parity letters are
// case-insensitive. Leading zeros are accepted ("08" is 8). The baud rate may be any value from 1
// up to 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Table, GoodSettings,
    ::testing::Values(
        GoodSettingsCase{"9600,n,8,1", 9600, EParity::None, 8, EStopBits::One},
        GoodSettingsCase{"115200,E,7,2", 115200, EParity::Even, 7, EStopBits::Two},
        GoodSettingsCase{" 300 , o , 5 , 1.5 ", 300, EParity::Odd, 5, EStopBits::OneAndHalf},
        GoodSettingsCase{"\t1200,\tM,6,1\t", 1200, EParity::Mark, 6, EStopBits::One},
        GoodSettingsCase{"1,s,8,2", 1, EParity::Space, 8, EStopBits::Two},
        GoodSettingsCase{"2147483647,N,8,1", 2147483647, EParity::None, 8, EStopBits::One},
        GoodSettingsCase{"009600,n,08,1", 9600, EParity::None, 8, EStopBits::One}));

struct BadSettingsCase {
    const char* pszText;
    // Matched with find, so any substring of the description is enough.
    const char* pszNamed;  ///< the part of the description that names what is wrong
};

class BadSettings : public ::testing::TestWithParam<BadSettingsCase> {};

TEST_P(BadSettings, AreRefusedNamingTheBadPart)
{
    const BadSettingsCase& c = GetParam();
    SettingsFault fault;
    // Only the description is checked; no fields of the fault are compared here.
    EXPECT_FALSE(ParseLineSettings(c.pszText, fault));
    const std::string strError = TranslateMessage(DescribeSettingsFault(fault)).toStdString();
    EXPECT_NE(strError.find(c.pszNamed), std::string::npos) << strError;
}

// The item count comes from splitting on commas. An empty string is 1 item, a trailing comma makes
// 5, and semicolons do not split. The baud rate must be plain digits with no sign, and 2147483648
// is refused as too large. A baud item that is blank after trimming is reported as missing, but an
// inner space makes it invalid. Data bits 4 and 9 are refused. Stop bits must be written exactly
// 1, 1.5 or 2, so "1.0" is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, BadSettings,
    ::testing::Values(
        BadSettingsCase{"", "There are 1 items"},
        BadSettingsCase{"9600,n,8", "There are 3 items"},
        BadSettingsCase{"9600,n,8,1,", "There are 5 items"},
        BadSettingsCase{"9600;n;8;1", "There are 1 items"},
        BadSettingsCase{"0,n,8,1", "The baud rate \"0\" cannot be used"},
        BadSettingsCase{"-9600,n,8,1", "The baud rate \"-9600\" cannot be used"},
        BadSettingsCase{"+9600,n,8,1", "The baud rate \"+9600\" cannot be used"},
        BadSettingsCase{"96O0,n,8,1", "The baud rate \"96O0\" cannot be used"},
        BadSettingsCase{"2147483648,n,8,1", "The baud rate \"2147483648\" cannot be used"},
        BadSettingsCase{"9 600,n,8,1", "The baud rate \"9 600\" cannot be used"},
        BadSettingsCase{" ,n,8,1", "The baud rate is missing"},
        BadSettingsCase{"9600,x,8,1", "The parity \"x\" cannot be used"},
        BadSettingsCase{"9600,no,8,1", "The parity \"no\" cannot be used"},
        BadSettingsCase{"9600,,8,1", "The parity is missing"},
        BadSettingsCase{"9600,n,4,1", "The data bits \"4\" cannot be used"},
        BadSettingsCase{"9600,n,9,1", "The data bits \"9\" cannot be used"},
        BadSettingsCase{"9600,n,8.0,1", "The data bits \"8.0\" cannot be used"},
        BadSettingsCase{"9600,n,8,0", "The stop bits \"0\" cannot be used"},
        BadSettingsCase{"9600,n,8,3", "The stop bits \"3\" cannot be used"},
        BadSettingsCase{"9600,n,8,1.0", "The stop bits \"1.0\" cannot be used"},
        BadSettingsCase{"9600,n,8,1 5", "The stop bits \"1 5\" cannot be used"},
        BadSettingsCase{"9600,n,8,", "The stop bits are missing"},
        // CP932 bytes from a script are shown escaped, keeping the message valid UTF-8.
        BadSettingsCase{"9600,\x82\xCE,8,1", "The parity \"\\x82\\xCE\" cannot be used"}));

// On Windows the default device for port n is COMn. Elsewhere it is /dev/ttyS(n-1), so port 1
// gives /dev/ttyS0. Ports 0 and 17 are invalid.
TEST(PortMap, DefaultsFollowThePlatform)
{
    CPortMap map;
    for (int nPort = CPortMap::kFirstPort; nPort <= CPortMap::kLastPort; ++nPort) {
#ifdef Q_OS_WIN
        const std::string strExpected = "COM" + std::to_string(nPort);
#else
        const std::string strExpected = "/dev/ttyS" + std::to_string(nPort - 1);
#endif
        EXPECT_EQ(map.DeviceFor(nPort), strExpected);
        EXPECT_FALSE(map.HasOverride(nPort));
    }
    EXPECT_FALSE(CPortMap::IsValidPort(0));
    EXPECT_FALSE(CPortMap::IsValidPort(17));
}

// Overrides are written to QSettings at once. Setting an empty device, or a port's own default,
// leaves no override.
TEST(PortMap, OverridesAreKeptInTheSettingsAndCanBeRemoved)
{
    CPortMap map;
    map.SetDevice(3, "/dev/ttyUSB0");
    map.SetDevice(16, "loop://");
    EXPECT_EQ(map.DeviceFor(3), "/dev/ttyUSB0");
    EXPECT_TRUE(map.HasOverride(3));
    EXPECT_EQ(map.DeviceFor(16), "loop://");
    EXPECT_EQ(map.DeviceFor(4), CPortMap::DefaultDevice(4));

    // Under the program's own organisation and name, spelled out here once for every test.
    const QSettings settings("Pakrun", "Pakrun");
    // The key is "Ports/COM<n>" on every platform.
    EXPECT_EQ(settings.value("Ports/COM3").toString(), "/dev/ttyUSB0");
    // A new map reads the override from the settings, not from the first map.
    EXPECT_EQ(CPortMap().DeviceFor(3), "/dev/ttyUSB0");  // seen by a new map too

    map.ResetDevice(3);
    map.SetDevice(16, "");
    EXPECT_EQ(map.DeviceFor(3), CPortMap::DefaultDevice(3));
    EXPECT_EQ(map.DeviceFor(16), CPortMap::DefaultDevice(16));
    EXPECT_FALSE(map.HasOverride(16));

    map.SetDevice(5, CPortMap::DefaultDevice(5));
    EXPECT_FALSE(map.HasOverride(5));
}

// TakeOverOldSettings copies values from the old organisation's settings into the new ones only
// while the new ones hold nothing. Both stores are cleared at the start and end so that runs do
// not affect each other.
TEST(AppSettings, OldValuesAreTakenOverOnce)
{
    QSettings old(kOldSettingsOrganisation, kAppName);
    old.clear();
    old.setValue("Ports/COM2", "/dev/ttyUSB1");
    old.setValue("Settings/Language", "en");
    // A separate application name keeps the program's own settings untouched.
    QSettings settings("Pakrun", "Pakrun-takeover-test");
    settings.clear();
    TakeOverOldSettings(settings);
    EXPECT_EQ(settings.value("Ports/COM2").toString(), "/dev/ttyUSB1");
    EXPECT_EQ(settings.value("Settings/Language").toString(), "en");
    // Once the new place holds values, the old ones are never copied over them again.
    settings.remove("Ports/COM2");
    settings.setValue("Settings/Language", "ja");
    old.setValue("Ports/COM9", "loop://");
    // Settings/Language is still present, so nothing is copied this time. The removed Ports/COM2
    // stays gone, and the new Ports/COM9 is not brought over.
    TakeOverOldSettings(settings);
    EXPECT_FALSE(settings.contains("Ports/COM2"));
    EXPECT_FALSE(settings.contains("Ports/COM9"));
    EXPECT_EQ(settings.value("Settings/Language").toString(), "ja");
    old.clear();
    settings.clear();
}

} // namespace
} // namespace pakrun
