/*
 * Exercises TaskScheduleModel without any window. The tests build a header with makeHeader, load
 * it through showHeader, then change the model with the calls that stand for clicks and typing.
 * Results are read from the getters, from validate, or from a second header filled by save, so
 * what counts is what would be stored. The first tests cover the recurrence code and the pattern
 * it opens, the next ones dates, labels and validation, and the last ones the days on which the
 * clocks change, which need a fixed time zone before a header is loaded.
 */
#include <gtest/gtest.h>

#include <memory>

#include "scheduling/pcscheduler/HeaderTimes.h"
#include "scheduling/pcscheduler/TaskScheduleModel.h"
#include "scheduling/pcscheduler/clsHeaderType.h"
#include "tests/support/ScopedTimeZone.h"

using namespace lumi::pcsched;
using Pattern = TaskScheduleModel::Pattern;

namespace {

// Hands the header back by pointer because a QObject can be neither copied nor moved. Callers
// dereference the temporary inside the showHeader call, so the header is gone once that statement
// ends and the model has to work on without it.
std::unique_ptr<clsHeaderType> makeHeader(const char* start, const char* stop, int16_t code) {
    auto h = std::make_unique<clsHeaderType>();
    h->Start_Time = start;
    h->Stop_Time = stop;
    h->Reoccurrence_Code = code;
    return h;
}

// Opened on a long period (no weekday is pruned), optionally SetCode, saved.
struct CodeRow {
    const char* name;
    // Passed to the model's constructor. It decides how code 1 opens: daily and saved as 1 when
    // true, weekly and saved as 508 when false.
    bool old;
    int16_t headerCode;
    // Empty means SetCode is not called and the header's own code decides the pattern.
    std::optional<int16_t> setCode;
    Pattern pattern;
    int16_t saved;
    // True in the one row whose header carries 512. Reaching the monthly pattern through SetCode
    // leaves the stop date shown.
    bool stopHidden;
};

}  // namespace

// A weekly code is a sum of day bits, from 4 for Sunday up to 256 for Saturday: all seven give
// 508, Monday to Friday give 8+16+32+64+128 = 248. Codes that match no pattern, such as 3, 2048 or
// 4096, open as continuous and are saved as 0, so opening and saving such an entry changes its
// code.
TEST(TaskScheduleCodes, OpenAndSave) {
    const CodeRow rows[] = {
        {"508 new", false, 508, {}, Pattern::Weekly, 508, false},
        {"248", false, 248, {}, Pattern::Weekly, 248, false},
        {"512 header hides the stop date", false, 512, {}, Pattern::Monthly, 512, true},
        {"1024", false, 1024, {}, Pattern::Yearly, 1024, false},
        {"0 under old", true, 0, {}, Pattern::Continuous, 0, false},
        {"0 under new", false, 0, {}, Pattern::Continuous, 0, false},
        {"1 under old", true, 1, {}, Pattern::Daily, 1, false},
        {"2 under old", true, 2, {}, Pattern::Daily, 2, false},
        {"1 under new opens weekly", false, 1, {}, Pattern::Weekly, 508, false},
        {"3", false, 3, {}, Pattern::Continuous, 0, false},
        {"2048", false, 2048, {}, Pattern::Continuous, 0, false},
        {"4096", false, 4096, {}, Pattern::Continuous, 0, false},
        {"SetCode 1 under new", false, 0, 1, Pattern::Weekly, 508, false},
        {"SetCode 1 under old", true, 0, 1, Pattern::Daily, 1, false},
        {"SetCode 2 under old", true, 0, 2, Pattern::Daily, 2, false},
        {"SetCode 512 keeps the stop date", false, 0, 512, Pattern::Monthly, 512, false},
        {"SetCode 248", false, 0, 248, Pattern::Weekly, 248, false},
        {"SetCode 508", false, 0, 508, Pattern::Weekly, 508, false},
        {"SetCode 2048", false, 0, 2048, Pattern::Continuous, 0, false},
        {"SetCode 1024", false, 0, 1024, Pattern::Yearly, 1024, false},
    };
    for (const CodeRow& r : rows) {
        TaskScheduleModel m(r.old);
        // January 4 to February 28 contains every weekday several times, so a weekly code comes
        // back with all its days and the table tests the code alone.
        m.showHeader(*makeHeader("01/04/2026 09:00 AM", "02/28/2026 05:00 PM", r.headerCode));
        if (r.setCode) m.SetCode(*r.setCode);
        EXPECT_EQ(m.pattern(), r.pattern) << r.name;
        EXPECT_EQ(m.stopDateHidden(), r.stopHidden) << r.name;
        // A fresh header, so the values checked below can have come only from save.
        clsHeaderType out;
        m.save(out);
        EXPECT_EQ(out.Reoccurrence_Code, r.saved) << r.name;
        EXPECT_EQ(out.Start_Time, "01/04/2026 09:00 AM") << r.name;
        // The stop date is written even in the row where it is hidden; hiding it does not drop it
        // from the entry.
        EXPECT_EQ(out.Stop_Time, "02/28/2026 05:00 PM") << r.name;
    }
}

// The entry lasts one day, a Wednesday, yet code 508 keeps all seven boxes checked. Pruning to the
// weekdays inside the period, as the next test shows it for single days, does not touch this case.
TEST(TaskScheduleCodes, NewEntryUnderNewLocksAllSevenDays) {
    TaskScheduleModel m(false);
    m.showHeader(*makeHeader("12/16/2026 10:00 AM", "12/16/2026 11:00 AM", 508));
    EXPECT_EQ(m.pattern(), Pattern::Weekly);
    EXPECT_TRUE(m.everyday());
    for (int box = 0; box < 7; ++box) EXPECT_TRUE(m.dayBox(box)) << box;
    EXPECT_FALSE(m.dailyVisible());
    EXPECT_EQ(m.buildCode(), 508);
}

TEST(TaskScheduleRules, WeekdayPruningAndTheFirstDateOfACheckedDay) {
    TaskScheduleModel m(false);
    // Wednesday to Thursday.
    m.showHeader(*makeHeader("12/16/2026 10:00 AM", "12/17/2026 11:00 AM", 0));
    // Box n stands for bit 4 << n, so 64 is box 4. The period has no Sunday or Monday, which takes
    // 4 and 8 out of 76 and leaves 64.
    m.SetCode(4 | 8 | 64);  // Sunday, Monday, Thursday
    EXPECT_EQ(m.pattern(), Pattern::Weekly);
    EXPECT_FALSE(m.dayBox(0));
    EXPECT_FALSE(m.dayBox(1));
    EXPECT_TRUE(m.dayBox(4));
    EXPECT_EQ(m.buildCode(), 64);

    TaskScheduleModel none(false);
    none.showHeader(*makeHeader("12/16/2026 10:00 AM", "12/17/2026 11:00 AM", 0));
    none.SetCode(4);  // Sunday alone: pruned, Wednesday takes its place
    EXPECT_EQ(none.buildCode(), 32);
    // A day outside the period stretches it: from Wednesday the 16th the first Saturday is the
    // 19th. Without that the checked day would never come up before the stop date.
    none.dayBoxClicked(6, true);  // Saturday moves the stop date to that Saturday
    EXPECT_EQ(none.stopDate(), QDate(2026, 12, 19));
    none.dayBoxClicked(4, true);  // Thursday lies inside already
    EXPECT_EQ(none.stopDate(), QDate(2026, 12, 19));
}

// January 31 has no counterpart in February, so picking month 2 lowers the day to the last one
// that exists: 28 in 2027, 29 in the leap year 2028. The day list shrinks to the same length. The
// ending of each label follows its number, "th" for 28 and 29, "nd" for month 2.
TEST(TaskScheduleRules, YearlyMonthLowersTheDay) {
    for (const auto& [year, day] : {std::pair{2027, 28}, std::pair{2028, 29}}) {
        TaskScheduleModel m(false);
        const std::string start = "01/31/" + std::to_string(year) + " 09:00 AM";
        m.showHeader(*makeHeader(start.c_str(), start.c_str(), 1024));
        m.yearlyMonthPicked(2);
        EXPECT_EQ(m.startDate(), QDate(year, 2, day)) << year;
        EXPECT_EQ(m.dayListCount(), day) << year;
        EXPECT_EQ(m.yearlyDayLabel(), "th day of the ");
        EXPECT_EQ(m.yearlyMonthLabel(), "nd month of every year .");
    }
}

TEST(TaskScheduleRules, DatesKeepTheirOrder) {
    TaskScheduleModel m(false);
    m.showHeader(*makeHeader("12/16/2026 10:00 AM", "12/20/2026 11:00 AM", 0));
    // A stop date before the start is pulled up to the start, so the 10th becomes the 16th. The
    // start wins in the other direction as well: moved to the 30th, it takes the stop date along.
    m.stopDateChanged(QDate(2026, 12, 10));
    EXPECT_EQ(m.stopDate(), QDate(2026, 12, 16));
    m.startDateChanged(QDate(2026, 12, 30));
    EXPECT_EQ(m.stopDate(), QDate(2026, 12, 30));
    EXPECT_EQ(m.monthlyDay(), 30);
    // The day list follows the month of the start date, 28 entries for February 2027. Picking a
    // day from it then moves the start date itself.
    m.startDateChanged(QDate(2027, 2, 3));
    EXPECT_EQ(m.dayListCount(), 28);
    m.monthlyDayPicked(21);
    EXPECT_EQ(m.startDate(), QDate(2027, 2, 21));
    EXPECT_EQ(m.monthlyLabel(), "st of every month.");
}

// The middle line names the days played from midnight to midnight, which are those strictly
// between the start and stop dates. From the 16th to the 18th that is the 17th alone, to the 20th
// it is a range, and with the stop on the same or the next day the line stays empty.
TEST(TaskScheduleRules, OverviewLines) {
    struct Row {
        const char* stop;
        const char* middle;
        const char* last;
    };
    const Row rows[] = {
        {"12/16/2026 11:30 PM", "", "Stop at 12/16/26 11:30 PM"},
        {"12/17/2026 11:00 AM", "", "Stop at 12/17/26 11:00 AM"},
        {"12/18/2026 08:05 AM", "Keep Playing all 24 hours in 12/17/26;",
         "Stop at 12/18/26 8:05 AM"},
        {"12/20/2026 11:00 AM", "Keep Playing all 24 hours between 12/17/26 - 12/19/26;",
         "Stop at 12/20/26 11:00 AM"},
    };
    for (const Row& r : rows) {
        TaskScheduleModel m(false);
        m.showHeader(*makeHeader("12/16/2026 10:00 AM", r.stop, 0));
        EXPECT_EQ(m.overview1(), "Start Playing at 12/16/26 10:00 AM;");
        EXPECT_EQ(m.overview2(), r.middle) << r.stop;
        EXPECT_EQ(m.overview3(), r.last) << r.stop;
    }
}

// The complaints come one at a time in a fixed order: playfile, destinations, weekdays. An empty
// optional means the entry can be saved, which is why the check in the middle is EXPECT_FALSE.
TEST(TaskScheduleRules, Validation) {
    TaskScheduleModel m(false);
    m.showHeader(*makeHeader("12/16/2026 10:00 AM", "12/16/2026 11:00 AM", 508));
    EXPECT_EQ(m.validate(), "You must choose a playfile for this task.");
    m.setPlayfile("/data/Menu.LQ3");
    EXPECT_EQ(m.validate(), "You must choose at least one destination for this playfile.");
    m.SetCurrentDisplays("Lobby,Hall");
    EXPECT_EQ(m.destinations(), (std::vector<std::string>{"Lobby", "Hall"}));
    EXPECT_FALSE(m.validate());
    m.everydayClicked(false);
    // Clearing the boxes by click leaves no day at all. Nothing is filled in here, unlike
    // SetCode(4) above, where Wednesday took the place of the pruned Sunday, so validate has to
    // catch it.
    for (int box = 0; box < 7; ++box) m.dayBoxClicked(box, false);
    EXPECT_EQ(m.validate(), "You must choose at least one week day for this playfile to play.");
}

// Times on change days: one in the skipped spring hour is saved as the change
// itself, never as an empty field; one in the repeated autumn hour as it is.
// A repeating entry whose time of day the clocks skip on its first or last
// date is refused with the gap named (its later days would all move); an
// entry played once takes the first time after the gap.
TEST(TaskScheduleTimes, RepeatingEntryInTheSkippedHourIsRefusedNamingTheGap) {
    lumi::test::ScopedTimeZone zone("Europe/Berlin");
    struct Case {
        int16_t code;
        const char* start;
        const char* stop;
        QTime typedStart, typedEnd;
        const char* refusal;  // "" when saved
    };
    // The first two rows fall into the gap, one with its start on the first date and one with its
    // end on the last. The third starts the day after the change, the fourth lies in the repeated
    // hour, which exists, and the fifth has code 0 and plays once, so these three are accepted.
    const Case cases[] = {
        {1, "03/30/2025 01:00 AM", "04/30/2025 05:00 AM", QTime(2, 30), QTime(5, 0),
         "The time 2:30 AM does not exist on 03/30/2025: the clocks go from 2:00 AM to 3:00 AM. "
         "Choose another time or another date for this repeating playfile."},
        {508, "03/01/2025 01:00 AM", "03/30/2025 05:00 AM", QTime(1, 0), QTime(2, 15),
         "The time 2:15 AM does not exist on 03/30/2025: the clocks go from 2:00 AM to 3:00 AM. "
         "Choose another time or another date for this repeating playfile."},
        {1, "03/31/2025 01:00 AM", "04/30/2025 05:00 AM", QTime(2, 30), QTime(5, 0), ""},
        {1, "10/26/2025 01:00 AM", "11/30/2025 05:00 AM", QTime(2, 30), QTime(5, 0), ""},
        {0, "03/30/2025 01:00 AM", "03/30/2025 05:00 AM", QTime(2, 30), QTime(5, 0), ""},
    };
    for (const Case& c : cases) {
        TaskScheduleModel m(false);
        m.showHeader(*makeHeader(c.start, c.stop, c.code));
        m.setPlayfile("/shows/Night.LQ3");
        m.addDestination("Lobby");
        m.startTimeChanged(c.typedStart);
        m.endTimeChanged(c.typedEnd);
        const auto why = m.validate();
        if (*c.refusal) {
            // value_or turns a missing refusal into an ordinary mismatch with an empty text, where
            // reading an empty optional would be undefined.
            EXPECT_EQ(why.value_or(""), c.refusal) << c.start << " code " << c.code;
        } else {
            // The message part runs only when the check fails, and then why holds a text, so
            // dereferencing it there is sound.
            EXPECT_FALSE(why.has_value()) << c.start << " code " << c.code << ": " << *why;
            clsHeaderType out;
            m.save(out);
            EXPECT_TRUE(parseHeaderTime(out.Start_Time).has_value()) << out.Start_Time;
        }
    }
}

TEST(TaskScheduleTimes, ChangeDaysSaveReadableTimes) {
    struct Case {
        const char* zone;
        const char* start;
        const char* stop;
        const char* savedStart;
        const char* savedStop;
    };
    // Both ends of the first row lie in the gap and collapse to 3:00 AM, giving equal start and
    // stop times. The second row sits just outside it, 1:59 and 3:00, and stays unchanged. In New
    // York 2:00 AM is already the first skipped minute. The autumn rows keep their times, since
    // that hour exists twice.
    const Case cases[] = {
        {"Europe/Berlin", "03/30/2025 02:30 AM", "03/30/2025 02:59 AM", "03/30/2025 03:00 AM",
         "03/30/2025 03:00 AM"},
        {"Europe/Berlin", "03/30/2025 01:59 AM", "03/30/2025 03:00 AM", "03/30/2025 01:59 AM",
         "03/30/2025 03:00 AM"},
        {"Europe/Berlin", "10/26/2025 02:30 AM", "10/26/2025 02:45 AM", "10/26/2025 02:30 AM",
         "10/26/2025 02:45 AM"},
        {"America/New_York", "03/09/2025 02:00 AM", "03/09/2025 02:15 AM", "03/09/2025 03:00 AM",
         "03/09/2025 03:00 AM"},
        {"America/New_York", "11/02/2025 01:30 AM", "11/02/2025 01:45 AM", "11/02/2025 01:30 AM",
         "11/02/2025 01:45 AM"},
    };
    for (const Case& c : cases) {
        // Declared first in the loop body, so the zone is set before the header is loaded and
        // still holds when the saved texts are parsed.
        lumi::test::ScopedTimeZone zone(c.zone);
        TaskScheduleModel m(false);
        m.showHeader(*makeHeader(c.start, c.stop, 0));
        clsHeaderType out;
        m.save(out);
        EXPECT_EQ(out.Start_Time, c.savedStart) << c.zone << " " << c.start;
        EXPECT_EQ(out.Stop_Time, c.savedStop) << c.zone << " " << c.stop;
        // What the editor saves reads back (RegPlayfile's check).
        EXPECT_TRUE(parseHeaderTime(out.Start_Time).has_value()) << out.Start_Time;
        EXPECT_TRUE(parseHeaderTime(out.Stop_Time).has_value()) << out.Stop_Time;
        // A time in the gap written by another program reads as the change.
        const auto read = parseHeaderTime(c.start);
        ASSERT_TRUE(read.has_value()) << c.start;
        // Reading and saving have to agree: the raw start time, parsed and written again, gives
        // the same text as the one the model saved.
        EXPECT_EQ(headerTimeText(*read), c.savedStart);
    }
    // Typed into the time box.
    lumi::test::ScopedTimeZone zone("Europe/Berlin");
    TaskScheduleModel m(false);
    m.showHeader(*makeHeader("03/30/2025 01:00 AM", "03/30/2025 05:00 AM", 0));
    // The header itself is valid here; the gap is reached only by typing, so this covers the
    // conversion on the input path and not the one in showHeader.
    m.startTimeChanged(QTime(2, 30));
    clsHeaderType out;
    m.save(out);
    EXPECT_EQ(out.Start_Time, "03/30/2025 03:00 AM");
}
