#include "log/HexDump.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace pakrun
