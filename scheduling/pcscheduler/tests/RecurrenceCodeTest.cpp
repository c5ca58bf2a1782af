/*
 * Checks the editor's conversions and grid decisions that need no database: recurrence codes,
 * quoted text, header times, status words, menu states and scrolling. Most tests walk a table of
 * inputs and expected results and print the row that failed. The order of precedence between
 * competing conditions is fixed by these tables, so a change to the rules shows up as a specific
 * row.
 */
#include <gtest/gtest.h>

#include "scheduling/database/StrTran.h"
#include "scheduling/pcscheduler/DatabaseMod.h"
#include "scheduling/pcscheduler/HeaderTimes.h"
#include "scheduling/pcscheduler/MasterScheduleModel.h"
#include "scheduling/pcscheduler/RecurrenceCode.h"
#include "scheduling/pcscheduler/TaskScheduleModel.h"
#include "tests/support/ScopedTimeZone.h"

using namespace lumi;
using namespace lumi::pcsched;

TEST(RecurrenceCode, Descriptions) {
    // Weekdays are bits from 4 (Sunday) to 256 (Saturday): 248 = 8+16+32+64+128 is Monday to
    // Friday and 508 adds 4 and 256. In 5 the Sunday bit wins over the 1. Combinations without a
    // meaning, such as 3 or 516 = 512+4, and negative codes fall back to "Continuous".
    const std::pair<int16_t, const char*> rows[] = {
        {1, "Every Day"},
        {2, "Every Other Day"},
        {508, "Weekly-Sun-Mon-Tue-Wed-Thu-Fri-Sat"},
        {248, "Weekly-Mon-Tue-Wed-Thu-Fri"},
        {12, "Weekly-Sun-Mon"},
        {5, "Weekly-Sun"},
        {512, "Monthly"},
        {1024, "Yearly"},
        {0, "Continuous"},
        {3, "Continuous"},
        {516, "Continuous"},
        {2048, "Continuous"},
        {-4, "Continuous"},
    };
    for (const auto& [code, words] : rows) EXPECT_EQ(GetCodeDesc(code), words) << code;
}

TEST(RecurrenceCode, DailyOptionAndCodeText) {
    EXPECT_TRUE(DailyOptionIsOld("old"));
    EXPECT_TRUE(DailyOptionIsOld("OLD"));
    EXPECT_FALSE(DailyOptionIsOld("NEW"));
    EXPECT_FALSE(DailyOptionIsOld(""));
    // Case is ignored but blanks are not trimmed.
    EXPECT_FALSE(DailyOptionIsOld(" old"));
    EXPECT_EQ(codeFromText("508"), 508);
    // Reads the leading number, skipping blanks before it and text after it. A fraction is
    // rounded, so 511.6 gives 512, and 99999, too large for 16 bits, gives 0 like text without a
    // number.
    EXPECT_EQ(codeFromText(" 12abc"), 12);
    EXPECT_EQ(codeFromText("511.6"), 512);
    EXPECT_EQ(codeFromText("x"), 0);
    EXPECT_EQ(codeFromText("99999"), 0);
}

TEST(TextRoutines, Table) {
    EXPECT_EQ(ValidString("Chef's Special.LQ3"), "Chef''s Special.LQ3");
    // The bar is replaced by a lower-case L, a change that doubling the quotes does not share: it
    // cannot be undone from the result.
    EXPECT_EQ(ValidString("Menu|Lunch"), "MenulLunch");
    EXPECT_EQ(UndoValidString("a''b"), "a'b");
    // Four quotes collapse to one, not two, so this is not an exact inverse of ValidString for
    // text that had adjacent quotes.
    EXPECT_EQ(UndoValidString("a''''b"), "a'b");
    EXPECT_EQ(UndoValidString("a'b"), "a'b");
    EXPECT_EQ(UndoValidString(""), "");
    EXPECT_EQ(StrTran("abcabc", "bc", "X"), "aXaX");
    EXPECT_EQ(StrTran("", "b", "X"), "");
}

TEST(HeaderTimes, WrittenOneWayReadInThreeForms) {
    const QDateTime t(QDate(2005, 4, 4), QTime(21, 22, 5));
    // Header text stops at the minute and drops the 5 seconds; grid text keeps them.
    EXPECT_EQ(headerTimeText(t), "04/04/2005 09:22 PM");
    EXPECT_EQ(gridTimeText(t), "04/04/2005 09:22:05 PM");
    EXPECT_EQ(gridTimeText(toDbTime(t)), "04/04/2005 09:22:05 PM");
    EXPECT_EQ(gridTimeText(toDbTime(QDateTime(QDate(2005, 4, 4), QTime(0, 5)))),
              "04/04/2005 12:05:00 AM");
    // The AM/PM mark may be in either case, seconds are optional, and the ISO form takes a blank
    // or a T. 12:00 AM is midnight at the start of the day named.
    const std::pair<const char*, QDateTime> rows[] = {
        {"04/04/2005 09:22 PM", QDateTime(QDate(2005, 4, 4), QTime(21, 22))},
        {"04/04/2005 09:22:05 pm", t},
        {"2005-04-04 21:22:05", t},
        {"2005-04-04T21:22", QDateTime(QDate(2005, 4, 4), QTime(21, 22))},
        {"12/31/2026 12:00 AM", QDateTime(QDate(2026, 12, 31), QTime(0, 0))},
    };
    for (const auto& [text, want] : rows) {
        auto got = parseHeaderTime(text);
        ASSERT_TRUE(got) << text;
        EXPECT_EQ(*got, want) << text;
    }
    EXPECT_FALSE(parseHeaderTime("4 April 2005"));
    EXPECT_FALSE(parseHeaderTime(""));
}

// The night the clocks go back (Europe/Berlin, 25 October 2026): a header
// time in the repeated hour is its first instance, and an hour's entry queued
// in the first pass (its stop's wall time repeating its start's) ends in the
// second, an hour later.
TEST(HeaderTime, TheRepeatedHourIsItsFirstPassAndAStopNotAfterTheStartItsSecond) {
    lumi::test::ScopedTimeZone berlin("Europe/Berlin");
    // Minutes into the UTC day, which tell the two passes of the repeated hour apart where the
    // local clock text cannot.
    const auto utcMinutes = [](const QDateTime& t) {
        return (t.toMSecsSinceEpoch() / 60000) % (24 * 60);
    };
    // Whatever pass the conversion met last.
    (void)QDateTime::fromMSecsSinceEpoch(
        QDateTime(QDate(2026, 10, 25), QTime(1, 19), Qt::UTC).toMSecsSinceEpoch());
    // The instant converted just above, 01:19 UTC, is 02:19 in the second pass. Parsing must still
    // pick the first pass, whatever was converted before it.
    for (const char* text : {"10/25/2026 02:19 AM", "2026-10-25 02:19"}) {
        const auto start = parseHeaderTime(text);
        ASSERT_TRUE(start) << text;
        EXPECT_EQ(utcMinutes(*start), 19) << text;  // 00:19 UTC, 02:19 CEST
        // Start and stop are both 02:19 in the first pass, so the stop moves to 02:19 in the
        // second: 01:19 UTC, 3600 seconds later.
        const QDateTime stop = stopAfter(*start, *parseHeaderTime(text));
        EXPECT_EQ(stop.toMSecsSinceEpoch() - start->toMSecsSinceEpoch(), 3600 * 1000) << text;
        // A stop after the start stays as it is.
        const auto later = parseHeaderTime("10/25/2026 02:40 AM");
        EXPECT_EQ(stopAfter(*start, *later), *later);
    }
}

TEST(MasterGrid, Ordinals) {
    // 11, 12 and 13 take "th" in spite of their last digit, while 21, 22 and 23 follow it.
    const std::pair<int, const char*> rows[] = {{1, "st"},  {2, "nd"},  {3, "rd"},  {4, "th"},
                                                {11, "th"}, {12, "th"}, {13, "th"}, {21, "st"},
                                                {22, "nd"}, {23, "rd"}, {30, "th"}, {31, "st"}};
    for (const auto& [n, s] : rows) EXPECT_EQ(TaskScheduleModel::ordinalSuffix(n), s) << n;
}

TEST(MasterGrid, FlatIndex) {
    // Ten cells to a row with columns counted from 1: 3 * 10 + 8 - 1 = 37. The largest case gives
    // 327670 + 9 = 327679, which needs more than 16 bits.
    EXPECT_EQ(faIndex(3, 8), 37);
    EXPECT_EQ(faIndex(0, 1), 0);
    EXPECT_EQ(faIndex(32767, 10), 327679);
}

namespace {
// One case for statusWord: the fields it weighs, and the word expected.
struct StatusRow {
    const char* name;
    const char* action;
    bool onDisplay;
    bool changed;
    int stopMinutes;  // relative to now
    bool sent;
    const char* word;
};
}  // namespace

TEST(MasterGrid, StatusWords) {
    // The rows fix the precedence. A cancel or a transmit error comes before being on display,
    // which comes before having expired; only then does a pending change give "Processing...".
    // Whether an expired entry was ever sent decides between "Expired" and "Expired / Not Played".
    const StatusRow rows[] = {
        {"cancel on display", "Canceled", true, true, 60, false, "Cancel Requested"},
        {"cancel awaiting engine", "Canceled", false, true, 60, false, "Processing..."},
        {"cancelled", "Canceled", false, false, -60, true, "Canceled"},
        {"transmit error", "Xmit Error", true, true, -60, false, "Xmit Error"},
        {"on display", "Queued", true, true, -60, false, "Displaying"},
        {"expired and sent", "Queued", false, true, -60, true, "Expired"},
        {"expired unsent", "", false, true, -60, false, "Expired / Not Played"},
        {"awaiting engine", "Queued", false, true, 60, false, "Processing..."},
        {"queued", "Queued", false, false, 60, false, "Queued"},
    };
    // Taken once, so stop times and the comparison share the same instant.
    const DbTime now = std::chrono::system_clock::now();
    for (const StatusRow& r : rows) {
        ScheduledEntry e;
        e.entry.userAction = r.action;
        e.entry.onDisplay = r.onDisplay;
        e.display.scheduleChanged = r.changed;
        e.entry.stopTime = now + std::chrono::minutes(r.stopMinutes);
        if (r.sent) e.entry.sentTime = now - std::chrono::hours(2);
        EXPECT_EQ(statusWord(e, now), r.word) << r.name;
    }
    // An entry without a stop time does not count as expired.
    ScheduledEntry noStop;
    EXPECT_EQ(statusWord(noStop, now), "Queued");
}

TEST(MasterGrid, StatusBoxForms) {
    // An instant message takes over the whole text; the message argument is ignored otherwise, as
    // the "x" cases show.
    EXPECT_EQ(displayStatusText(true, "Instant Message", "Fire drill"),
              "Instant Message Fire drill");
    EXPECT_EQ(displayStatusText(false, "Refreshing", "x"), "Display Manager Refreshing");
    EXPECT_EQ(displayStatusText(false, "", "x"), "Playing ");
}

TEST(MasterGrid, PopupEnabling) {
    struct Row {
        const char* name;
        std::vector<std::pair<int, std::string>> sel;
        PopupState want;
    };
    // Each selected line is a grid row number with its status word. Row 0 is the heading and
    // enables nothing. One displaying entry changes the menu for the whole selection: two flags
    // differ from the plain queued case.
    const Row rows[] = {
        {"header only", {{0, "Status"}}, {false, false, false, false, false}},
        {"displaying with queued",
         {{1, "Displaying"}, {2, "Queued"}},
         {false, true, true, true, true}},
        {"cancelled only", {{1, "Canceled"}, {2, "Canceled"}}, {true, true, false, false, true}},
        {"cancel requested", {{1, "Cancel Requested"}}, {false, false, false, false, true}},
        {"queued", {{3, "Queued"}}, {true, true, false, true, true}},
    };
    for (const Row& r : rows) {
        const PopupState p = popupFor(r.sel);
        EXPECT_EQ(p.deleteEnabled, r.want.deleteEnabled) << r.name;
        EXPECT_EQ(p.editEnabled, r.want.editEnabled) << r.name;
        EXPECT_EQ(p.editActive, r.want.editActive) << r.name;
        EXPECT_EQ(p.cancelEnabled, r.want.cancelEnabled) << r.name;
        EXPECT_EQ(p.activateEnabled, r.want.activateEnabled) << r.name;
    }
}

TEST(MasterGrid, TheFirstThreeColumnsScrollAsOneBlock) {
    struct Step {
        int last, left, want;
    };
    // Columns 0 to 2 move together. Landing on 1 or 2 from the left jumps to 3, and from the right
    // to 0; a target equal to the last position, or outside 1 and 2, is kept.
    const Step steps[] = {
        {0, 1, 3},  // right into the block: past it
        {0, 2, 3},  //
        {3, 2, 0},  // left into the block: to its start
        {3, 1, 0},  //
        {5, 2, 0},  //
        {2, 2, 2},  // no move: left alone
        {0, 0, 0},  //
        {0, 4, 4},  // beyond the block: as scrolled
        {6, 3, 3},  //
        {6, 5, 5},  //
    };
    for (const Step& s : steps) {
        // A new model for each step, because the direction is judged against the last position it
        // remembers.
        MasterScheduleModel m;
        EXPECT_EQ(m.lastLeftCol(), 0);
        m.scrolledTo(s.last);
        EXPECT_EQ(m.scrollTarget(s.left), s.want) << s.last << " -> " << s.left;
    }
}
