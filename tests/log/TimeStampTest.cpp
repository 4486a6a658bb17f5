#include "log/HexDump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <ostream>
#include <string>

namespace pakrun {
namespace {

struct StampCase {
    int nYear, nMonth, nDay, nHour, nMinute, nSecond;
    char chSeparator;
    const char* pszExpected;
};

// Failures name the case instead of printing its bytes.
void PrintTo(const StampCase& c, std::ostream* pOut)
{
    *pOut << c.pszExpected;
}


class TimeStampCases : public ::testing::TestWithParam<StampCase> {};

TEST_P(TimeStampCases, FormatsFields)
{
    const StampCase& c = GetParam();
    std::tm time{};
    time.tm_year = c.nYear - 1900;
    time.tm_mon = c.nMonth - 1;
    time.tm_mday = c.nDay;
    time.tm_hour = c.nHour;
    time.tm_min = c.nMinute;
    time.tm_sec = c.nSecond;
    EXPECT_EQ(FormatTimeStamp(time, c.chSeparator), c.pszExpected);
}

INSTANTIATE_TEST_SUITE_P(
    TimeStamp, TimeStampCases,
    ::testing::Values(StampCase{2003, 3, 5, 14, 7, 9, '-', "2003-03-05 14:07:09"},
                      StampCase{2004, 1, 1, 0, 0, 0, '-', "2004-01-01 00:00:00"},
                      StampCase{1999, 12, 31, 23, 59, 59, '-', "1999-12-31 23:59:59"},
                      StampCase{2003, 3, 5, 14, 7, 9, '/', "2003/03/05 14:07:09"},
                      StampCase{987, 7, 4, 9, 5, 0, '.', "0987.07.04 09:05:00"},
                      StampCase{12345, 10, 20, 1, 2, 3, '-', "12345-10-20 01:02:03"}));

TEST(TimeStamp, NowHasTheStampShape)
{
    const std::regex shape(R"(\d{4}-(0[1-9]|1[0-2])-(0[1-9]|[12]\d|3[01]) ([01]\d|2[0-3]):[0-5]\d:[0-6]\d)");
    EXPECT_TRUE(std::regex_match(GetTimeStamp('-'), shape));
}

// Sets the process's time zone while it lives, then restores the one before. Zones are given
// as "NAMEoffset" (hours west of UTC), a form that the POSIX and the Windows C library both read;
// setting one is done each platform's own way.
class CTimeZoneGuard {
public:
    explicit CTimeZoneGuard(const char* pszZone)
    {
        const char* pszOld = std::getenv("TZ");
        m_bHadZone = pszOld != nullptr;
        if (m_bHadZone)
            m_strOldZone = pszOld;
        SetZone(pszZone);
    }
    ~CTimeZoneGuard() { SetZone(m_bHadZone ? m_strOldZone.c_str() : nullptr); }
    CTimeZoneGuard(const CTimeZoneGuard&) = delete;
    CTimeZoneGuard& operator=(const CTimeZoneGuard&) = delete;

private:
    /// pszZone null removes TZ, so the system's zone holds again.
    static void SetZone(const char* pszZone)
    {
#ifdef _WIN32
        _putenv_s("TZ", pszZone != nullptr ? pszZone : "");  // an empty value removes it
        _tzset();
#else
        if (pszZone != nullptr)
            setenv("TZ", pszZone, 1);
        else
            unsetenv("TZ");
        tzset();
#endif
    }

    bool m_bHadZone = false;
    std::string m_strOldZone;
};

// The stamp is the local time (the clock of the machine's zone), not UTC: taken in two zones
// nine hours apart within one second, the hours differ by nine.
TEST(TimeStamp, NowIsTheTimeOfTheLocalZone)
{
    for (int nTry = 0; nTry < 10; ++nTry) {
        std::string strUtc, strTokyo;
        {
            CTimeZoneGuard zone("UTC0");
            strUtc = GetTimeStamp('-');
        }
        {
            CTimeZoneGuard zone("JST-9");
            strTokyo = GetTimeStamp('-');
        }
        // "yyyy-mm-dd hh:mm:ss": a second that ticked between the two is taken again.
        if (strUtc.substr(14) != strTokyo.substr(14))
            continue;
        const int nUtcHour = std::stoi(strUtc.substr(11, 2));
        const int nTokyoHour = std::stoi(strTokyo.substr(11, 2));
        EXPECT_EQ(nTokyoHour, (nUtcHour + 9) % 24) << strUtc << " / " << strTokyo;
        return;
    }
    FAIL() << "the clock ticked between the two stamps in every try";
}

} // namespace
} // namespace pakrun
