// Rows the PC schedule editor writes, read by the engine: each entry is made
// through the entry dialog's model and the editor's registration into a real
// scheduler database, then the engine's due rule is asked at the times the
// dialog meant, in a daylight-saving zone across its change days.

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "scheduling/database/tests/SchedulerTestSupport.h"
#include "scheduling/engine/EngineRules.h"
#include "scheduling/pcscheduler/DatabaseMod.h"
#include "scheduling/pcscheduler/TaskScheduleModel.h"
#include "scheduling/pcscheduler/clsHeaderType.h"
#include "scheduling/pcscheduler/clsSettingsInfo.h"

namespace {

using lumi::DbTime;
using lumi::SchedulerDatabase;
using lumi::engine::EngineIdentity;
using lumi::engine::isDue;
using lumi::engine::localTimePoint;
using lumi::pcsched::clsHeaderType;
using lumi::pcsched::RegOutcome;
using lumi::pcsched::RegPlayfile;
using lumi::pcsched::TaskScheduleModel;
using lumi::test::DbEngine;
using lumi::test::ScratchDatabase;
using Pattern = TaskScheduleModel::Pattern;

// Takes schedule entries from the editor's dialog to the engine's due rule. Each table row gives a
// time zone, the dialog choices, the expected recurrence code and sample times. For each row the
// test sets the zone, fills in the dialog model, registers the result in a scratch database, reads
// it back as an engine entry and asks isDue at every sample time. The editor finds the database
// through process-wide settings, which the fixture sets and clears.
constexpr const char* kEngine = "SeamEngine";
constexpr const char* kDisplay = "Lobby";

// Changes the time zone of the whole process for one scope and puts the former one back at its
// end, even when a failed assertion leaves the test early.
class ZoneScope {
  public:
    explicit ZoneScope(const char* zone) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        // The value is copied because the setenv below may invalidate the pointer getenv returned.
        if (had_) old_ = old;
        setenv("TZ", zone, 1);
        // The C library takes up the changed TZ for its local time conversions here.
        tzset();
    }
    ~ZoneScope() {
        // An unset TZ means the system's zone, while an empty one is a value of its own, so the
        // two are restored differently.
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // A copy would restore the old zone a second time, perhaps in the middle of another scope.
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

  private:
    bool had_ = false;
    std::string old_;
};

// A wall-clock time in the row's own zone, with the answer expected from isDue.
struct When {
    int year, month, day, hour, minute;
    bool due;
};

// One entry as the user sets it in the dialog, the code the dialog stores,
// and the local times at which the entry is meant to play or not.
struct Row {
    const char* name;
    const char* zone;
    bool dailyOptionOld;
    QDate start, stop;
    QTime from, to;
    // Makes the pattern choices in the dialog, after the dates and times have been entered.
    std::function<void(TaskScheduleModel&)> choose;
    // Expected recurrence code, checked in the saved header and again in the row read from the
    // database.
    int code;
    std::vector<When> times;
};

void weekly(TaskScheduleModel& m, std::initializer_list<int> boxes) {
    m.choosePattern(Pattern::Weekly);
    // Boxes are cleared first, so the stored code depends on the listed days alone.
    for (int box = 0; box < 7; ++box) m.dayBoxClicked(box, false);
    for (int box : boxes) m.dayBoxClicked(box, true);
}

// Built once, at the first call. Sample times sit on both sides of the limits: the start minute is
// due, the stop minute is not, so an entry from 8:00 to 18:00 is due at 17:59 and no longer at
// 18:00.
const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"Play Every Day across the spring change",
         "Europe/Berlin",
         false,
         {2024, 3, 29},
         {2024, 4, 2},
         {8, 0},
         {18, 0},
         [](TaskScheduleModel& m) {
             m.choosePattern(Pattern::Weekly);
             // Sets all seven weekday bits. Box b counts 4 << b, so Sunday is 4 and Saturday 256,
             // and 4 + 8 + 16 + 32 + 64 + 128 + 256 = 508.
             m.everydayClicked(true);
         },
         508,
         {{2024, 3, 28, 12, 0, false},
          {2024, 3, 29, 7, 59, false},
          {2024, 3, 29, 8, 0, true},
          {2024, 3, 31, 8, 0, true},
          {2024, 3, 31, 17, 59, true},
          {2024, 3, 31, 18, 0, false},
          {2024, 4, 1, 3, 0, false},
          {2024, 4, 2, 17, 59, true},
          {2024, 4, 3, 12, 0, false}}},
        {"Monday and Wednesday across the autumn change",
         "America/New_York",
         false,
         {2024, 11, 1},
         {2024, 11, 13},
         {9, 0},
         {17, 0},
         [](TaskScheduleModel& m) {
             // Monday is 4 << 1 = 8 and Wednesday 4 << 3 = 32. Tuesday 5 November lies inside the
             // dates and hours but must not be due.
             weekly(m, {1, 3});
         },
         8 + 32,
         {{2024, 11, 3, 12, 0, false},
          {2024, 11, 4, 8, 59, false},
          {2024, 11, 4, 9, 0, true},
          {2024, 11, 5, 12, 0, false},
          {2024, 11, 6, 16, 59, true},
          {2024, 11, 11, 12, 0, true},
          {2024, 11, 13, 16, 59, true},
          {2024, 11, 13, 17, 0, false}}},
        {"Sundays only, the change day among them",
         "Europe/Berlin",
         false,
         {2024, 10, 20},
         {2024, 11, 3},
         {6, 0},
         {20, 0},
         [](TaskScheduleModel& m) { weekly(m, {0}); },
         4,
         {{2024, 10, 20, 6, 0, true},
          {2024, 10, 27, 6, 0, true},
          {2024, 10, 27, 19, 59, true},
          {2024, 10, 27, 20, 0, false},
          {2024, 10, 28, 12, 0, false},
          {2024, 11, 3, 12, 0, true},
          {2024, 11, 10, 12, 0, false}}},
        {"Continuous over the night of the spring change",
         "Europe/Berlin",
         false,
         {2024, 3, 30},
         {2024, 3, 31},
         {22, 0},
         {4, 0},
         [](TaskScheduleModel& m) { m.choosePattern(Pattern::Continuous); },
         0,
         {{2024, 3, 30, 21, 59, false},
          {2024, 3, 30, 22, 0, true},
          {2024, 3, 31, 1, 59, true},
          {2024, 3, 31, 3, 0, true},
          {2024, 3, 31, 3, 59, true},
          {2024, 3, 31, 4, 0, false},
          {2024, 3, 31, 23, 0, false}}},
        {"Continuous over the night of the autumn change",
         "America/New_York",
         false,
         {2024, 11, 2},
         {2024, 11, 3},
         {23, 30},
         {3, 0},
         [](TaskScheduleModel& m) { m.choosePattern(Pattern::Continuous); },
         0,
         {{2024, 11, 2, 23, 29, false},
          {2024, 11, 3, 0, 0, true},
          {2024, 11, 3, 1, 30, true},
          {2024, 11, 3, 2, 59, true},
          {2024, 11, 3, 3, 0, false}}},
        {"Monthly on the day picked",
         "America/New_York",
         false,
         {2024, 1, 10},
         {2024, 12, 31},
         {10, 0},
         {11, 0},
         [](TaskScheduleModel& m) {
             m.choosePattern(Pattern::Monthly);
             // The picked day decides, not the start date: 10 January is the first day of the
             // range, yet the entry is first due on the 15th.
             m.monthlyDayPicked(15);
         },
         512,
         {{2024, 1, 10, 10, 30, false},
          {2024, 1, 15, 10, 30, true},
          {2024, 3, 14, 10, 30, false},
          {2024, 3, 15, 10, 0, true},
          {2024, 11, 15, 10, 59, true},
          {2024, 11, 15, 11, 0, false},
          {2025, 1, 15, 10, 30, false}}},
        {"Yearly from a change day",
         "Europe/Berlin",
         false,
         {2024, 3, 31},
         {2026, 12, 31},
         {9, 0},
         {17, 0},
         [](TaskScheduleModel& m) { m.choosePattern(Pattern::Yearly); },
         1024,
         {{2024, 3, 31, 9, 0, true},
          {2025, 3, 30, 12, 0, false},
          {2025, 3, 31, 9, 0, true},
          {2025, 4, 30, 12, 0, false},
          {2026, 3, 31, 16, 59, true},
          {2026, 3, 31, 17, 0, false}}},
        {"Every Day, the older daily scheme",
         "Europe/Berlin",
         true,
         {2024, 3, 30},
         {2024, 4, 1},
         {7, 0},
         {9, 0},
         [](TaskScheduleModel& m) {
             m.choosePattern(Pattern::Daily);
             // True stores code 1, every day; the rows below pass false and store 2, every other
             // day.
             m.chooseDaily(true);
         },
         1,
         {{2024, 3, 30, 7, 0, true},
          {2024, 3, 31, 8, 59, true},
          {2024, 4, 1, 7, 0, true},
          {2024, 4, 2, 7, 0, false}}},
        // The first day plays, then every second day, whichever month the
        // start lies in.
        {"Every other day from a March start",
         "Europe/Berlin",
         true,
         {2024, 3, 5},
         {2024, 4, 3},
         {7, 0},
         {9, 0},
         [](TaskScheduleModel& m) {
             m.choosePattern(Pattern::Daily);
             // Days count from the start: 31 March is 26 days after 5 March and due, 1 April is 27
             // and not due, 2 April is 28 and due. March has 31 days, so the due dates change from
             // odd to even, and a test of the day number alone would fail.
             m.chooseDaily(false);
         },
         2,
         {{2024, 3, 5, 7, 0, true},
          {2024, 3, 6, 7, 0, false},
          {2024, 3, 7, 7, 0, true},
          {2024, 3, 31, 8, 0, true},
          {2024, 4, 1, 8, 0, false},
          {2024, 4, 2, 8, 0, true}}},
        {"Every other day from an April start",
         "America/New_York",
         true,
         {2024, 4, 2},
         {2024, 5, 3},
         {7, 0},
         {9, 0},
         [](TaskScheduleModel& m) {
             m.choosePattern(Pattern::Daily);
             // April has 30 days, so the due dates stay even across the month's end: 30 April is
             // 28 days after the start, 2 May is 30.
             m.chooseDaily(false);
         },
         2,
         {{2024, 4, 2, 7, 0, true},
          {2024, 4, 3, 7, 0, false},
          {2024, 4, 30, 8, 0, true},
          {2024, 5, 1, 8, 0, false},
          {2024, 5, 2, 8, 0, true}}},
    };
    return table;
}

class EditorRowsSeam : public ::testing::TestWithParam<DbEngine> {
  protected:
    void SetUp() override {
        scratch = std::make_unique<ScratchDatabase>(GetParam());
        // A database engine that cannot be used here skips the test instead of failing it;
        // TearDown still runs.
        if (!scratch->skipReason().empty()) GTEST_SKIP() << scratch->skipReason();
        ASSERT_TRUE(db.open(scratch->location()).ok());
        ASSERT_TRUE(db.registerDisplay(lumi::test::displayRecord(kDisplay, 2), true).ok());
        // Hands the display to kEngine, the name under which the test later asks for entries.
        ASSERT_TRUE(scratch->exec("UPDATE SignList SET Display_Manager = ? WHERE DisplayID = ?",
                                  {kEngine, kDisplay}))
            << scratch->lastError();
        lumi::pcsched::settings().AdminPath = scratch->location();
    }
    void TearDown() override {
        db.close();
        lumi::pcsched::settings().AdminPath.clear();
    }

    // Declared before db, so it is destroyed after it and the connection is gone before the
    // scratch database.
    std::unique_ptr<ScratchDatabase> scratch;
    SchedulerDatabase db;
};

TEST_P(EditorRowsSeam, EditorEntriesAreDueWhenTheDialogMeantThem) {
    const EngineIdentity who{kEngine, 5};
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        // Must come before the dialog and localTimePoint are used, since both work with local
        // times; it lasts until the end of this row.
        ZoneScope zone(row.zone);
        // The row's name makes the path unique. Entries of earlier rows stay in the database, and
        // this path is how the row's own entry is found again.
        const std::string playfile = std::string("C:\\Playfiles\\") + row.name + ".PLF";

        TaskScheduleModel dialog(row.dailyOptionOld);
        dialog.startDateChanged(row.start);
        dialog.stopDateChanged(row.stop);
        dialog.startTimeChanged(row.from);
        dialog.endTimeChanged(row.to);
        row.choose(dialog);
        dialog.setPlayfile(playfile);
        dialog.addDestination(kDisplay);
        ASSERT_EQ(dialog.validate(), std::nullopt);
        clsHeaderType header;
        dialog.save(header);
        // Checked before registration, so a wrong code from the dialog can be told from one
        // changed on its way through the database.
        EXPECT_EQ(header.Reoccurrence_Code, row.code);
        ASSERT_EQ(RegPlayfile(playfile, kDisplay, header), RegOutcome::Written);

        auto entries = db.engineEntries(kEngine);
        ASSERT_TRUE(entries.ok()) << entries.error();
        // Points into entries, so it is valid only while that result lives.
        const lumi::ScheduledEntry* mine = nullptr;
        for (const auto& s : *entries)
            if (s.entry.fileName == playfile) mine = &s;
        // Ends the test here, as the lines below dereference the pointer.
        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(mine->entry.reoccuranceCode, row.code);
        for (const When& w : row.times) {
            // Converted in the row's zone. On 3 November 2024, 1:30 occurs twice in New York, but
            // both instants lie between 23:30 and 3:00, so the expected answer holds for either.
            const DbTime t = localTimePoint(w.year, w.month, w.day, w.hour, w.minute);
            EXPECT_EQ(isDue(*mine, t, who), w.due)
                << w.year << "-" << w.month << "-" << w.day << " " << w.hour << ":" << w.minute;
        }
    }
}

// Runs the same table on both database engines, so a difference in how they store times or codes
// shows up as a failure of one.
INSTANTIATE_TEST_SUITE_P(Engines, EditorRowsSeam,
                         ::testing::Values(DbEngine::SQLite, DbEngine::PostgreSQL),
                         lumi::test::engineName);

}  // namespace
