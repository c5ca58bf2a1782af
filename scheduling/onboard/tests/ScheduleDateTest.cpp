/*
 * Checks dates held as a day count, where 0 is 30 December 1899 and the fraction is the time of
 * day. The cases convert between that number, calendar parts and stored text in both directions.
 */
#include <gtest/gtest.h>

#include "scheduling/onboard/ScheduleDate.h"

using namespace lumi::onboard;

TEST(ScheduleDate, SerialNumbersOfKnownDays) {
    struct Case {
        int y, m, d;
        double serial;
        int weekday;
    } cases[] = {
        {1899, 12, 30, 0, 7},    // Saturday
        {1900, 1, 1, 2, 2},      // Monday
        {2025, 3, 5, 45721, 4},  // Wednesday
        {2028, 2, 29, 46812, 3},
    };
    // Weekdays count from Sunday as 1 to Saturday as 7.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        EXPECT_DOUBLE_EQ(makeDate(c.y, c.m, c.d), c.serial);
        const DateParts p = splitDate(c.serial);
        EXPECT_EQ(p.year, c.y);
        EXPECT_EQ(p.month, c.m);
        EXPECT_EQ(p.day, c.d);
        EXPECT_EQ(p.weekday, c.weekday);
    }
}

TEST(ScheduleDate, TimesSurviveTheRoundTrip) {
    // 86399/86400 of a day has no exact binary form, so a split that simply cut off the fraction
    // could lose a second.
    const Date d = makeDate(2025, 12, 31, 23, 59, 59);
    const DateParts p = splitDate(d);
    EXPECT_EQ(p.hour, 23);
    EXPECT_EQ(p.minute, 59);
    EXPECT_EQ(p.second, 59);
    EXPECT_EQ(toStoredText(d), "2025-12-31 23:59:59");
    Date back = 0;
    ASSERT_TRUE(fromStoredText("2025-12-31 23:59:59", back));
    EXPECT_DOUBLE_EQ(back, d);
    EXPECT_DOUBLE_EQ(minuteOf(d), makeDate(2025, 12, 31, 23, 59));
    EXPECT_DOUBLE_EQ(combineDayAndMinute(makeDate(2027, 1, 2), d), makeDate(2027, 1, 2, 23, 59));
}

TEST(ScheduleDate, StoredTextThatIsNoDateIsRefused) {
    // The value 5 is a marker: a refused text must leave the output as it was.
    Date d = 5;
    for (const char* bad :
         {"", "yesterday", "2025-02-30", "2025-13-01", "2025-01-01 25:00:00", "2025-01-01 10"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(fromStoredText(bad, d));
    }
    EXPECT_DOUBLE_EQ(d, 5);
    ASSERT_TRUE(fromStoredText("2025-01-01T10:30", d));
    EXPECT_DOUBLE_EQ(d, makeDate(2025, 1, 1, 10, 30));
}

TEST(ScheduleDate, MonthLengthsAndRollOver) {
    EXPECT_EQ(daysInMonth(2027, 2), 28);
    EXPECT_EQ(daysInMonth(2028, 2), 29);
    // Divisible by 100 but not by 400, so no leap year; 2000 is one.
    EXPECT_EQ(daysInMonth(1900, 2), 28);
    EXPECT_EQ(daysInMonth(2000, 2), 29);
    EXPECT_EQ(daysInMonth(2025, 12), 31);
    EXPECT_EQ(daysInMonth(2025, 4), 30);
    // Numbers roll over into the next year, whereas the text 2025-13-01 is refused above.
    EXPECT_DOUBLE_EQ(makeDate(2025, 13, 1), makeDate(2026, 1, 1));
}
