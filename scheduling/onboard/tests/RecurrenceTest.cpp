/*
 * Checks the recurrence rules with two tables of cases: one compares the text built from a pattern
 * type and its data, the other asks whether an entry plays at a given moment. The entries for the
 * second table come from a helper that fills the time fields with misleading days and seconds, so
 * a rule that used those parts would give a wrong answer. Each case sets a trace, so a failure
 * names the row it came from.
 */
#include <gtest/gtest.h>

#include "scheduling/onboard/Recurrence.h"

using namespace lumi::onboard;

namespace {

// The stray seconds matter as much as the stray days. A start of 08:00 is stored as 08:00:42 and
// must still play at 08:00:00, and a stop of 17:00 is stored as 17:00:17 and must not play at
// 17:00:00, so only hour and minute may count.
ScheduleEntry entry(int32_t type, int32_t data, Date startDay, Date stopDay, int sh, int sm, int eh,
                    int em) {
    ScheduleEntry e;
    e.PatternType = type;
    e.PatternData = data;
    e.StartDate = startDay;
    e.stopDate = stopDay;
    // The time columns carry a date of their own, which is not used.
    e.StartTime = makeDate(1999, 9, 9, sh, sm, 42);
    e.stopTime = makeDate(2001, 1, 1, eh, em, 17);
    return e;
}

}  // namespace

TEST(Recurrence, DescriptionTexts) {
    // Weekly data is a bit mask from Sunday, bit 0, to Saturday, bit 6: 62 = 2+4+8+16+32 gives
    // Monday to Friday, 65 = 1+64 gives the weekend. Monthly data uses the low byte only, so
    // 0x0301 is day 1. Yearly data is month * 256 + day: 3097 = 12 * 256 + 25, while 256 is month
    // 1 with day 0 and is refused, as is month 13. Unknown types give an empty text, not an error
    // text.
    struct Case {
        int32_t type, data;
        const char* text;
    } cases[] = {
        {0, 0, "Daily: All day continuous"},
        {1, 99, "Daily: All day continuous"},
        {2, 62, "Weekly: - M T W R F - "},
        {2, 127, "Weekly: S M T W R F S "},
        {2, 0, "Weekly: - - - - - - - "},
        {2, 65, "Weekly: S - - - - - S "},
        {4, 15, "Monthly: Every month on the 15"},
        {4, 0x0301, "Monthly: Every month on the 1"},
        {8, 3097, "Yearly: Every December 25"},
        {8, 256, "Invalid yearly pattern data"},
        {8, 257, "Yearly: Every January 1"},
        {8, 13 * 256 + 1, "Invalid yearly pattern data"},
        {3, 0, ""},
        {16, 1, ""},
        {-1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScheduleEntry e;
        e.PatternType = c.type;
        e.PatternData = c.data;
        EXPECT_EQ(recurrenceDescription(e), c.text);
    }
}

TEST(Recurrence, TimePointAnswers) {
    const ScheduleEntry weekly =
        entry(2, 62, makeDate(2025, 3, 1), makeDate(2025, 3, 31), 8, 0, 17, 0);
    // Every weekday bit is set and both moments lie inside the period, so only the time window can
    // refuse them. It does not wrap: 23:00 is not before 02:00, and 01:00 is not after 22:00.
    const ScheduleEntry overnight =
        entry(2, 127, makeDate(2025, 3, 1), makeDate(2025, 3, 31), 22, 0, 2, 0);
    // Daily is one unbroken span from 1 March 08:00 to 3 March 17:00, so 03:00 on 2 March plays
    // although it is outside 08:00 to 17:00.
    const ScheduleEntry daily =
        entry(1, 0, makeDate(2025, 3, 1), makeDate(2025, 3, 3), 8, 0, 17, 0);
    const ScheduleEntry dailyZero =
        entry(0, 0, makeDate(2025, 3, 1), makeDate(2025, 3, 3), 8, 0, 17, 0);
    // April has no day 31, so the entry skips that month and does not move to the 30th.
    const ScheduleEntry monthly31 =
        entry(4, 31, makeDate(2025, 1, 1), makeDate(2025, 12, 31), 8, 0, 9, 0);
    // Monthly and yearly entries match on the day alone: 23:30 on the 15th plays despite the 08:00
    // to 09:00 window.
    const ScheduleEntry monthly15 =
        entry(4, 15, makeDate(2025, 1, 1), makeDate(2025, 12, 31), 8, 0, 9, 0);
    const ScheduleEntry yearly =
        entry(8, 3097, makeDate(2020, 1, 1), makeDate(2030, 12, 31), 8, 0, 9, 0);
    // Period and times are as wide as they can be here and in the next entry, which leaves the
    // pattern as the only reason for not playing.
    const ScheduleEntry yearly256 =
        entry(8, 256, makeDate(2020, 1, 1), makeDate(2030, 12, 31), 0, 0, 23, 59);
    const ScheduleEntry unknown =
        entry(3, 0, makeDate(2020, 1, 1), makeDate(2030, 12, 31), 0, 0, 23, 59);
    const ScheduleEntry neutral{};

    struct Case {
        const char* what;
        const ScheduleEntry& e;
        Date t;
        bool plays;
    } cases[] = {
        {"weekly Wednesday 16:59", weekly, makeDate(2025, 3, 5, 16, 59, 59), true},
        {"weekly Wednesday 17:00", weekly, makeDate(2025, 3, 5, 17, 0), false},
        {"weekly Wednesday 08:00", weekly, makeDate(2025, 3, 5, 8, 0), true},
        {"weekly Wednesday 07:59", weekly, makeDate(2025, 3, 5, 7, 59, 59), false},
        {"weekly Saturday 10:00", weekly, makeDate(2025, 3, 8, 10, 0), false},
        {"weekly Monday 31 March 16:30", weekly, makeDate(2025, 3, 31, 16, 30), true},
        {"weekly Monday 31 March 17:00", weekly, makeDate(2025, 3, 31, 17, 0), false},
        {"weekly before the period", weekly, makeDate(2025, 2, 28, 10, 0), false},
        {"weekly after the period", weekly, makeDate(2025, 4, 1, 10, 0), false},
        {"overnight 23:00", overnight, makeDate(2025, 3, 5, 23, 0), false},
        {"overnight 01:00", overnight, makeDate(2025, 3, 6, 1, 0), false},
        {"daily 2 March 03:00", daily, makeDate(2025, 3, 2, 3, 0), true},
        {"daily 3 March 16:59", daily, makeDate(2025, 3, 3, 16, 59), true},
        {"daily 3 March 17:00", daily, makeDate(2025, 3, 3, 17, 0), false},
        {"daily 1 March 07:59", daily, makeDate(2025, 3, 1, 7, 59), false},
        {"type 0 reads as daily", dailyZero, makeDate(2025, 3, 2, 3, 0), true},
        {"monthly 31 in April", monthly31, makeDate(2025, 4, 30, 8, 30), false},
        {"monthly 31 in March", monthly31, makeDate(2025, 3, 31, 8, 30), true},
        {"monthly plays all day", monthly15, makeDate(2025, 6, 15, 23, 30), true},
        {"monthly other day", monthly15, makeDate(2025, 6, 16, 8, 30), false},
        {"yearly 25 December", yearly, makeDate(2026, 12, 25, 20, 0), true},
        {"yearly 25 November", yearly, makeDate(2026, 11, 25, 20, 0), false},
        {"yearly 256 never", yearly256, makeDate(2026, 1, 1, 12, 0), false},
        {"unknown type", unknown, makeDate(2026, 1, 1, 12, 0), false},
        {"neutral entry", neutral, makeDate(2026, 1, 1, 12, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(scheduledAt(c.e, c.t), c.plays);
    }
}
