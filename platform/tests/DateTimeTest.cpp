/*
 * Formats one fixed afternoon through a table of patterns, then tests midnight, noon, the name
 * lookups and localNow. The formatting tests build their std::tm from given fields, so no clock
 * enters into them. Only the localNow test installs a clock, through setClock.
 */
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/DateTime.h"

using namespace lumi;

namespace {

// std::tm counts years from 1900 and months from 0, so 2003 and 3 are stored as 103 and 2. For 5
// March 2003 tm_yday comes out as 63, which the y token prints as 64.
std::tm makeTm(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    t.tm_isdst = 0;
    time_t tt = timegm(&t);
    gmtime_r(&tt, &t);  // fills weekday and day of the year
    return t;
}

struct FormatCase {
    const char* name;
    const char* pattern;
    const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

// Wednesday 5 March 2003, 14:07:09 and Sunday 1 January 2006, 00:05:03.
const FormatCase kAfternoon[] = {
    {"ShortDate", "mm/dd/yyyy", "03/05/2003"},
    {"NoLeadingZeros", "m/d/yy", "3/5/03"},
    {"UpperCaseLetters", "MM-DD-YYYY", "03-05-2003"},
    {"Names", "dddd, mmmm d, yyyy", "Wednesday, March 5, 2003"},
    {"ShortNames", "ddd mmm", "Wed Mar"},
    {"Time24", "hh:nn:ss", "14:07:09"},
    {"MinutesAfterHour", "hh:mm", "14:07"},
    {"MinuteNoZeroAfterHour", "h:m:s", "14:7:9"},
    {"MonthAfterOtherToken", "hh:nn mm", "14:07 03"},
    {"AmPm", "hh:nn AM/PM", "02:07 PM"},
    {"AmPmLower", "h:nn am/pm", "2:07 pm"},
    {"AP", "h:nnA/P", "2:07P"},
    {"QuotedLiteral", "\"Day \"d\" of \"mmmm", "Day 5 of March"},
    {"BackslashLiteral", "\\d\\a\\y d", "day 5"},
    {"LogStamp", "yyyymmdd hhnnss", "20030305 140709"},
    {"DayOfYearWeekdayQuarter", "y w q", "64 4 1"},
    {"WeekOfYear", "ww", "10"},
    {"ShortDateToken", "ddddd", "3/5/2003"},
    {"LongDateToken", "dddddd", "Wednesday, March 05, 2003"},
    {"LongTimeToken", "ttttt", "2:07:09 PM"},
};

class DateFormat : public testing::TestWithParam<FormatCase> {};

// The mm rows depend on what stands before: right after an hour token it means minutes (hh:mm
// gives 14:07), after another token the month (hh:nn mm gives 14:07 03).
TEST_P(DateFormat, Afternoon) {
    EXPECT_EQ(formatDate(makeTm(2003, 3, 5, 14, 7, 9), GetParam().pattern), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Patterns, DateFormat, testing::ValuesIn(kAfternoon),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DateTime, MidnightAndNoon) {
    std::tm midnight = makeTm(2006, 1, 1, 0, 5, 3);
    EXPECT_EQ(formatDate(midnight, "h:nn AM/PM"), "12:05 AM");
    EXPECT_EQ(formatDate(midnight, "hh:nn"), "00:05");
    // ISO numbering would put this Sunday in week 52 of 2005; the expected 1 shows that ww counts
    // from the week holding 1 January.
    EXPECT_EQ(formatDate(midnight, "dddd ww y"), "Sunday 1 1");
    EXPECT_EQ(formatDate(makeTm(2006, 1, 1, 12, 0, 0), "h AM/PM"), "12 PM");
}

TEST(DateTime, EnglishNames) {
    EXPECT_STREQ(monthName(1), "January");
    EXPECT_STREQ(monthName(12), "December");
    EXPECT_STREQ(monthName(13), "");
    EXPECT_STREQ(dayName(0), "Sunday");
    EXPECT_STREQ(dayName(6), "Saturday");
    EXPECT_STREQ(dayName(7), "");
}

TEST(DateTime, LocalTimeFollowsTheSuiteClock) {
    // The test main runs in UTC.
    ManualClock manual(
        std::chrono::system_clock::from_time_t(1046873229));  // 2003-03-05 14:07:09 UTC
    setClock(&manual);
    std::tm now = localNow();
    // Reset before the checks, so that no later test reads the time through a pointer to this
    // test's local clock.
    setClock(nullptr);
    EXPECT_EQ(formatDate(now, "yyyy-mm-dd hh:nn:ss"), "2003-03-05 14:07:09");
    EXPECT_EQ(now.tm_wday, 3);
}

}  // namespace
