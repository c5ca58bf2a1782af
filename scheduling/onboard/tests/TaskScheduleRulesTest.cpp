/*
 * Checks the rules behind the task dialog without any widgets: how pattern, dates, times, weekday
 * boxes, day and month lists and label texts keep in step. loaded() fills a Rules object from
 * stored values in loading mode, and the tests then call the event methods a user's input would
 * lead to and look at the outcome. StorePattern() goes the other way and turns the state into a
 * type and data code. Dates count in days, with the time of day as the fraction.
 */
#include <gtest/gtest.h>

#include "scheduling/onboard/TaskScheduleRules.h"

using namespace lumi::onboard;
using Rules = TaskScheduleRules;

namespace {

// The dialog's loading order over a stored entry.
Rules loaded(Date startDay, Date stopDay, Date startTime, Date stopTime, int32_t type,
             int32_t data) {
    Rules r;
    // Loading mode keeps the setters from reacting as they do to a user, for example by moving the
    // stop date when weekdays are checked. The lists and labels come after the dates, because they
    // are derived from the start date.
    r.setLoading(true);
    r.LoadPatternControls(type, data);
    r.LoadDateTimeControls(startDay, stopDay, startTime, stopTime);
    r.FillMonthList();
    r.UpdateMonthlyLabel();
    r.UpdateYearlyLabels();
    r.setLoading(false);
    return r;
}

// Type 2 is the weekly pattern, and data holds the weekdays as bits with Sunday as bit 0. The
// fractions 8.0 / 24 and 17.0 / 24 set the hours 08:00 to 17:00.
Rules weekly(Date startDay, Date stopDay, int32_t data) {
    return loaded(startDay, stopDay, startDay + 8.0 / 24, stopDay + 17.0 / 24, 2, data);
}

// Writes the weekday boxes as seven characters from Sunday to Saturday, with R for Thursday and a
// dash for a cleared box. Monday, Tuesday and Wednesday give "-MTW---".
std::string checked(const Rules& r) {
    std::string s;
    for (int i = 1; i <= 7; ++i) s += r.weekday(i) ? "SMTWRFS"[i - 1] : '-';
    return s;
}

// The weekday matters: the fitting tests count from this Monday, and kWed is two days later.
const Date kMon = makeDate(2025, 3, 3);  // a Monday
const Date kWed = makeDate(2025, 3, 5);

}  // namespace

TEST(TaskScheduleRules, NewWeeklyEntryOpensWithEveryDay) {
    const Rules r = weekly(kMon, kMon, 127);
    EXPECT_EQ(r.pattern(), Rules::kWeekly);
    EXPECT_TRUE(r.everyday());
    EXPECT_FALSE(r.weekdaysEnabled());
    EXPECT_EQ(checked(r), "SMTWRFS");
    EXPECT_DOUBLE_EQ(r.stopDate(), kMon);  // loading moves no date
    EXPECT_FALSE(r.minimum().has_value());
}

TEST(TaskScheduleRules, StoredPatternsOpenOnTheirPage) {
    struct Case {
        int32_t type, data;
        Rules::Pattern page;
    } cases[] = {{0, 0, Rules::kContinuous}, {1, 0, Rules::kContinuous}, {2, 62, Rules::kWeekly},
                 {4, 15, Rules::kMonthly},   {8, 3097, Rules::kYearly},  {6, 1, Rules::kMonthly},
                 {16, 0, Rules::kContinuous}};
    // Types are bit values. 6 combines weekly (2) and monthly (4) and opens as monthly, while 0
    // and the unlisted 16 fall back to the continuous page. 3097 is 12 * 256 + 25, 25 December.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(loaded(kMon, kWed, kMon, kWed, c.type, c.data).pattern(), c.page);
    }
}

TEST(TaskScheduleRules, StoredWeekdaysOutsideTheRangeOpenAsStored) {
    const Rules r = weekly(kMon, kMon + 1, 0b1010001);  // Sunday, Thursday, Saturday
    // The range covers Monday and Tuesday, yet the three stored days stay checked: fitting to the
    // range happens on user events and not on loading.
    EXPECT_EQ(checked(r), "S---R-S");
    EXPECT_FALSE(r.everyday());
    EXPECT_DOUBLE_EQ(r.stopDate(), kMon + 1);
}

TEST(TaskScheduleRules, EndTimeNeverBeforeStartOnTheSameDay) {
    Rules r = loaded(kMon, kMon, kMon + 8.0 / 24, kMon + 9.0 / 24, 1, 0);
    // Just the hour and minute of the argument count. Its date gives way to the start date and its
    // 12 seconds are dropped. The end of 09:00 then lies before the start and is raised to 10:30.
    r.startTimeChanged(makeDate(2000, 1, 1, 10, 30, 12));
    EXPECT_DOUBLE_EQ(r.startTime(), makeDate(2025, 3, 3, 10, 30));
    EXPECT_DOUBLE_EQ(*r.minimum(), makeDate(2025, 3, 3, 10, 30));
    EXPECT_DOUBLE_EQ(r.endTime(), makeDate(2025, 3, 3, 10, 30));
    r.endTimeChanged(makeDate(2025, 3, 3, 7, 0));
    EXPECT_DOUBLE_EQ(r.endTime(), makeDate(2025, 3, 3, 10, 30));
    r.endTimeChanged(makeDate(2025, 3, 3, 18, 0));
    EXPECT_DOUBLE_EQ(r.endTime(), makeDate(2025, 3, 3, 18, 0));
}

TEST(TaskScheduleRules, EndTimeMayBeEarlierWhenTheStopIsALaterDay) {
    Rules r = loaded(kMon, kMon + 1, kMon + 22.0 / 24, kMon + 2.0 / 24, 1, 0);
    r.startTimeChanged(makeDate(2025, 3, 3, 22, 0));
    // 02:00 is earlier in the day than 22:00 but lies on the next date, so it stands. The end time
    // was loaded with Monday's date and comes out on the stop date.
    EXPECT_DOUBLE_EQ(r.endTime(), makeDate(2025, 3, 4, 2, 0));
    EXPECT_DOUBLE_EQ(r.stopDate(), kMon + 1);
}

TEST(TaskScheduleRules, StopDateBeforeTheStartBecomesTheStart) {
    Rules r = loaded(kWed, kWed + 3, kWed + 8.0 / 24, kWed + 17.0 / 24, 1, 0);
    r.stopDateChanged(kMon);
    EXPECT_DOUBLE_EQ(r.stopDate(), kWed);
    // The end time moves to the new stop date and keeps its 17:00.
    EXPECT_DOUBLE_EQ(r.endTime(), makeDate(2025, 3, 5, 17, 0));
    r.stopDateChanged(std::nullopt);
    EXPECT_DOUBLE_EQ(r.stopDate(), kWed);
    r.stopDateChanged(kWed + 10);
    EXPECT_DOUBLE_EQ(r.stopDate(), kWed + 10);
    EXPECT_DOUBLE_EQ(r.endTime(), makeDate(2025, 3, 15, 17, 0));
}

TEST(TaskScheduleRules, StartDateLeftPastTheStopMovesTheStop) {
    Rules r = loaded(kMon, kWed, kMon + 8.0 / 24, kWed + 7.0 / 24, 1, 0);
    r.startDateLeft(kWed + 2);
    EXPECT_DOUBLE_EQ(r.startDate(), kWed + 2);
    EXPECT_DOUBLE_EQ(r.stopDate(), kWed + 2);
    EXPECT_DOUBLE_EQ(r.startTime(), makeDate(2025, 3, 7, 8, 0));
    // The loaded end of 07:00 was fine while the stop was a later day. With both on 7 March it
    // would precede 08:00.
    EXPECT_DOUBLE_EQ(r.endTime(), makeDate(2025, 3, 7, 8, 0));  // raised to the start
}

TEST(TaskScheduleRules, CheckingAWeekdayPastTheStopExtendsIt) {
    Rules r = weekly(kMon, kWed, 0b0000010);
    r.weekdayClicked(7, true);  // Saturday
    // The first Saturday after Monday 3 March. The stop moves just far enough to take in the
    // checked day.
    EXPECT_DOUBLE_EQ(r.stopDate(), makeDate(2025, 3, 8));
    r.weekdayClicked(7, false);  // clearing moves nothing
    EXPECT_DOUBLE_EQ(r.stopDate(), makeDate(2025, 3, 8));
    r.weekdayClicked(3, true);  // Tuesday lies inside
    EXPECT_DOUBLE_EQ(r.stopDate(), makeDate(2025, 3, 8));
}

TEST(TaskScheduleRules, FittingClearsWeekdaysOutsideTheRange) {
    struct Case {
        int32_t stored;
        const char* after;
        bool viaCalendar;
    } cases[] = {
        {127, "-MTW---", false},
        {0b0100000, "-M-----", false},  // only Friday: none remains, Monday
        {0b0001100, "--TW---", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        Rules r = loaded(kMon, kWed, kMon, kWed, 1, 0);
        // Loading mode again, so that putting the boxes in place moves no date; the fitting is
        // left to the event that follows.
        r.setLoading(true);
        r.LoadPatternControls(2, c.stored);
        r.everydayClicked(false);
        r.setLoading(false);
        if (c.viaCalendar)
            r.calendarClosed();
        else
            r.patternChosen(Rules::kWeekly);
        // From Monday to Wednesday, 127 shrinks to those three days. Friday alone would leave
        // nothing, so the start day is checked in its place. Tuesday and Wednesday fit already and
        // stay.
        EXPECT_EQ(checked(r), c.after);
    }
}

TEST(TaskScheduleRules, CalendarClosedFitsOnlyOnTheWeeklyPage) {
    Rules r = loaded(kMon, kWed, kMon, kWed, 1, 0);
    r.setLoading(true);
    r.LoadPatternControls(2, 127);
    r.setLoading(false);
    // Leaves the weekly page, so the closing calendar must not touch the hidden weekday boxes.
    r.patternChosen(Rules::kContinuous);
    r.calendarClosed();
    EXPECT_EQ(checked(r), "SMTWRFS");
}

TEST(TaskScheduleRules, PlayEveryDayFromOneDayMovesTheStopSixDays) {
    Rules r = weekly(kMon, kMon, 0b0000010);
    r.everydayClicked(true);
    EXPECT_EQ(checked(r), "SMTWRFS");
    EXPECT_FALSE(r.weekdaysEnabled());
    // Monday plus six days is the shortest range that holds each weekday once.
    EXPECT_DOUBLE_EQ(r.stopDate(), kMon + 6);
    r.everydayClicked(false);
    EXPECT_TRUE(r.weekdaysEnabled());
    // Switching it off unlocks the boxes but leaves them checked.
    EXPECT_EQ(checked(r), "SMTWRFS");
}

TEST(TaskScheduleRules, PlayEveryDayStores127WhateverTheBoxes) {
    Rules r = weekly(kMon, kMon, 127);
    r.patternChosen(Rules::kWeekly);  // fitting clears all but Monday
    EXPECT_EQ(checked(r), "-M-----");
    int32_t type = 0, data = 0;
    r.StorePattern(type, data);
    EXPECT_EQ(type, 2);
    // The every-day choice decides the stored value, not the single box left after fitting;
    // NoWeekdayChosen() follows the same rule.
    EXPECT_EQ(data, 127);
    EXPECT_FALSE(r.NoWeekdayChosen());
}

TEST(TaskScheduleRules, StoredCodes) {
    // Starting from -1 shows that both outputs are written, even where the expected data is 0.
    int32_t type = -1, data = -1;
    Rules weeklyDays = weekly(kMon, kMon + 7, 0b0101010);
    weeklyDays.StorePattern(type, data);
    EXPECT_EQ(type, 2);
    // Monday, Wednesday and Friday: 2 + 8 + 32 = 42. The range spans a full week, so no day lies
    // outside it.
    EXPECT_EQ(data, 42);

    Rules yearly = loaded(makeDate(2025, 12, 25), makeDate(2030, 1, 1), 0, 0, 8, 3097);
    yearly.StorePattern(type, data);
    EXPECT_EQ(type, 8);
    EXPECT_EQ(data, 3097);

    Rules monthly = loaded(makeDate(2025, 3, 1), makeDate(2025, 9, 1), 0, 0, 1, 0);
    monthly.patternChosen(Rules::kMonthly);
    monthly.monthlyDayChosen(15);
    monthly.StorePattern(type, data);
    EXPECT_EQ(type, 4);
    EXPECT_EQ(data, 15);

    Rules continuous = loaded(kMon, kWed, 0, 0, 0, 0);
    EXPECT_EQ(continuous.pattern(), Rules::kContinuous);
    continuous.StorePattern(type, data);
    // An entry loaded with type 0 is stored as type 1, so both codes open as continuous but one is
    // written.
    EXPECT_EQ(type, 1);
    EXPECT_EQ(data, 0);

    Rules none = weekly(kMon, kWed, 0);
    EXPECT_TRUE(none.NoWeekdayChosen());
}

TEST(TaskScheduleRules, DayListsFollowTheStartMonth) {
    struct Case {
        Date start;
        int days;
    } cases[] = {{makeDate(2027, 2, 10), 28},
                 {makeDate(2028, 2, 10), 29},
                 {makeDate(2025, 4, 30), 30},
                 {makeDate(2025, 12, 31), 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        const Rules r = loaded(c.start, c.start + 40, c.start, c.start, 4, 0);
        EXPECT_EQ(r.dayListCount(), c.days);
        EXPECT_EQ(r.monthListCount(), 12);
        // The stored data is 0 here, so day and month can come from nowhere but the start date.
        EXPECT_EQ(r.monthlyDay(), splitDate(c.start).day);
        EXPECT_EQ(r.yearlyMonth(), splitDate(c.start).month);
    }
}

TEST(TaskScheduleRules, MonthlyDayMovesTheStartDate) {
    Rules r = loaded(makeDate(2025, 3, 3), makeDate(2025, 9, 1), 0, 0, 4, 3);
    r.monthlyDayChosen(15);
    // Choosing a day rewrites the start date within its month; the label's suffix follows the day,
    // 15th and then 21st.
    EXPECT_DOUBLE_EQ(r.startDate(), makeDate(2025, 3, 15));
    EXPECT_EQ(r.monthlyLabel(), "th of every month.");
    r.monthlyDayChosen(21);
    EXPECT_EQ(r.monthlyLabel(), "st of every month.");
}

TEST(TaskScheduleRules, YearlyMonthKeepsTheDayInsideTheMonth) {
    struct Case {
        int year, lastDay;
    } cases[] = {{2027, 28}, {2028, 29}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        Rules r = loaded(makeDate(c.year, 1, 31), makeDate(c.year + 1, 1, 1), 0, 0, 8, 256 + 31);
        EXPECT_EQ(r.yearlyDay(), 31);
        r.yearlyMonthChosen(2);
        // 31 January has no counterpart in February, so the day drops to the month's last, 28 or
        // 29 in a leap year. Start date, list length and chosen day have to agree afterwards.
        EXPECT_DOUBLE_EQ(r.startDate(), makeDate(c.year, 2, c.lastDay));
        EXPECT_EQ(r.dayListCount(), c.lastDay);
        EXPECT_EQ(r.yearlyDay(), c.lastDay);
        EXPECT_EQ(r.yearlyMonth(), 2);
        EXPECT_EQ(r.yearlyMonthLabel(), "nd month of every year .");
        int32_t type = 0, data = 0;
        r.StorePattern(type, data);
        // 540 for 28 February and 541 for 29 February; the loaded 256 + 31 = 287 stood for 31
        // January.
        EXPECT_EQ(data, 2 * 256 + c.lastDay);
    }
}

TEST(TaskScheduleRules, TypingAStartDateInAnotherMonthRefillsTheLists) {
    Rules r =
        loaded(makeDate(2027, 1, 31), makeDate(2027, 6, 1), makeDate(2027, 1, 31, 9, 0), 0, 8, 287);
    EXPECT_EQ(r.dayListCount(), 31);
    // A new start date refills the day list, from 31 entries to 28, and reselects day and month.
    // The start time keeps 09:00 and moves to the new date.
    r.startDateChanged(makeDate(2027, 2, 15));
    EXPECT_EQ(r.dayListCount(), 28);
    EXPECT_EQ(r.monthlyDay(), 15);
    EXPECT_EQ(r.yearlyDay(), 15);
    EXPECT_EQ(r.yearlyMonth(), 2);
    EXPECT_DOUBLE_EQ(r.startDate(), makeDate(2027, 2, 15));
    EXPECT_DOUBLE_EQ(r.startTime(), makeDate(2027, 2, 15, 9, 0));
    EXPECT_EQ(r.yearlyDayLabel(), "th day of the ");
    EXPECT_EQ(r.yearlyMonthLabel(), "nd month of every year .");
}

TEST(TaskScheduleRules, ExistingYearlyEntryOpensOnItsStartDayAndMonth) {
    const Rules r = loaded(makeDate(2026, 12, 25), makeDate(2030, 1, 1), 0, 0, 8, 3097);
    EXPECT_EQ(r.yearlyDay(), 25);
    EXPECT_EQ(r.yearlyMonth(), 12);
    EXPECT_EQ(r.yearlyDayLabel(), "th day of the ");
    // The space before the full stop belongs to the expected text.
    EXPECT_EQ(r.yearlyMonthLabel(), "th month of every year .");
    EXPECT_EQ(r.monthlyLabel(), "th of every month.");
}

TEST(TaskScheduleRules, OrdinalSuffixes) {
    const std::pair<int, const char*> cases[] = {{1, "st"},  {2, "nd"},  {3, "rd"},  {4, "th"},
                                                 {11, "th"}, {12, "th"}, {13, "th"}, {21, "st"},
                                                 {22, "nd"}, {23, "rd"}, {31, "st"}, {30, "th"}};
    for (const auto& [n, suffix] : cases) {
        SCOPED_TRACE(n);
        // 11, 12 and 13 take "th" in spite of their last digits, while 21, 22 and 23 follow
        // theirs.
        EXPECT_EQ(Rules::OrdinalSuffix(n), suffix);
    }
}

TEST(TaskScheduleRules, LabelsMatchRightAfterLoading) {
    const Rules r = loaded(makeDate(2025, 3, 22), makeDate(2025, 4, 1), 0, 0, 4, 22);
    // The entry is monthly, but the yearly labels are set as well, from 22 March, so the other
    // page is right before the user first turns to it.
    EXPECT_EQ(r.monthlyLabel(), "nd of every month.");
    EXPECT_EQ(r.yearlyDayLabel(), "nd day of the ");
    EXPECT_EQ(r.yearlyMonthLabel(), "rd month of every year .");
}
