/*
 * Runs the schedule editor's database routines and grid models against a scratch database, on
 * SQLite and again on PostgreSQL. Tests seed sign and schedule rows, call SaveChanges, RegPlayfile
 * or a model, then compare the tables, the grid's text and the message boxes shown.
 * Schedule_Changed is the handshake between editor and engine: the editor's changes set it, and a
 * test clears it in the engine's place before the next guarded action. Order therefore matters,
 * since a step taken while the flag is still set can be refused.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QProcess>

#include "platform/MessageBox.h"
#include "scheduling/pcscheduler/DatabaseMod.h"
#include "scheduling/pcscheduler/DisplayTableModel.h"
#include "scheduling/pcscheduler/HeaderTimes.h"
#include "scheduling/pcscheduler/MasterScheduleModel.h"
#include "scheduling/pcscheduler/clsHeaderType.h"
#include "scheduling/pcscheduler/clsSettingsInfo.h"
#include "scheduling/pcscheduler/tests/PcSchedulerTestSupport.h"
#include "scheduling/sync/SchedulerSync.h"

using namespace lumi;
using namespace lumi::pcsched;
using namespace lumi::test;

namespace {

class SaveChangesTest : public EditorDbTest {
  protected:
    // The column name is spliced into the SQL because a placeholder can stand only for a value;
    // the display is bound. A NULL read through toString() gives "", so comparisons with "" do not
    // tell NULL from empty text.
    QVariant cell(const char* column, const char* display) {
        return scratch->scalar(QStringLiteral("SELECT %1 FROM SignList WHERE DisplayID = ?")
                                   .arg(QString::fromLatin1(column)),
                               {display});
    }
    ScopedScriptedMessageBoxes boxes;
};

// Runs SQL from a process of its own (the engine's side).
void fromSecondProcess(const ScratchDatabase& scratch, DbEngine engine, const std::string& sql) {
    QProcess p;
    // sqlite3 takes the database as its argument and psql a connection string; both then read the
    // SQL from standard input. Without ON_ERROR_STOP psql carries on after a failed statement and
    // exits with 0, which would hide the error from the exit code check.
    if (engine == DbEngine::SQLite)
        p.start(QStringLiteral("sqlite3"), {QString::fromStdString(scratch.location())});
    else
        p.start(QStringLiteral("psql"),
                {QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                 QString::fromStdString(scratch.location())});
    // A fatal assertion here leaves only this helper; the calling test runs on.
    ASSERT_TRUE(p.waitForStarted(10000));
    p.write((sql + "\n").c_str());
    // End of input is what makes the client finish; with the channel left open it would wait for
    // more SQL until the timeout below.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
}

}  // namespace

// A and C are the displays this user exported before.
TEST_P(SaveChangesTest, DisplaysAAndBAgainstRowsAAndC) {
    addSign("A", true);
    addSign("C", true);
    // C is remembered as exported but is not in the file written below, which is the case that
    // leads to its removal.
    RememberExportedDisplays({displayRecord("A"), displayRecord("C")},
                             DatabaseLocation::effectiveLocation(settings().AdminPath));
    // Raised by hand so that the check after SaveChanges shows a pending change on A surviving the
    // export.
    ASSERT_TRUE(
        scratch->exec("UPDATE SignList SET Schedule_Changed = ? WHERE DisplayID = 'A'", {true}));
    // A becomes a network display (2) and B a modem one (3).
    writeDisplayFile({{"A", 2}, {"B", 3}});
    EXPECT_TRUE(SaveChanges());
    // Two rows before, B added and C removed: 2 + 1 - 1 = 2. The UserAccess rows follow the same
    // sum.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SignList"), 2);
    // An existing row keeps its Enabled word, while a newly inserted one starts out disabled.
    EXPECT_EQ(cell("Enabled", "A").toString(), "Enabled");
    EXPECT_TRUE(cell("Schedule_Changed", "A").toBool());
    EXPECT_EQ(cell("Enabled", "B").toString(), "Disabled");
    EXPECT_EQ(count("SELECT COUNT(*) FROM SignList WHERE DisplayID = 'C'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM UserAccess WHERE User_Name = 'Lumicue3SchedulerUserNYX'"),
              2);
    // Existing network row: IPAddress and its port; new modem row: all four as recorded.
    EXPECT_EQ(cell("IPAddress", "A").toString(), "10.0.0.5");
    EXPECT_EQ(cell("CommPort", "A").toString(), "3001");
    // The file records 9600 and 555-0100 for A too, so the blanks show that an existing row takes
    // only the columns its connection method uses.
    EXPECT_EQ(cell("Baud_Rate", "A").toString(), "");
    EXPECT_EQ(cell("Telephone", "A").toString(), "");
    EXPECT_EQ(cell("CommPort", "B").toString(), "COM2");
    EXPECT_EQ(cell("IPAddress", "B").toString(), "10.0.0.5");
    EXPECT_EQ(cell("Telephone", "B").toString(), "555-0100");
    EXPECT_EQ(cell("Display_Manager", "B").toString(), "Lumicue3 Display Scheduler");
}

// The signs are added first, so this covers existing rows rather than inserts. writeDisplayFile
// gives all three displays the same baud rate, address and phone number, so the differences
// expected below come from the choice SaveChanges makes by method.
TEST_P(SaveChangesTest, ConnectionColumnsByMethod) {
    struct Row {
        const char* name;
        int method;
        const char* comm;
        const char* ip;
        const char* baud;
        const char* phone;
    };
    const Row rows[] = {{"Direct", 1, "COM2", "", "9600", ""},
                        {"Network", 2, "3001", "10.0.0.5", "", ""},
                        {"Modem", 3, "COM2", "", "9600", "555-0100"}};
    std::vector<DisplaySpec> specs;
    for (const Row& r : rows) {
        addSign(r.name, false);
        specs.push_back({r.name, r.method});
    }
    writeDisplayFile(specs);
    ASSERT_TRUE(SaveChanges());
    for (const Row& r : rows) {
        EXPECT_EQ(cell("CommPort", r.name).toString(), r.comm) << r.name;
        EXPECT_EQ(cell("IPAddress", r.name).toString(), r.ip) << r.name;
        EXPECT_EQ(cell("Baud_Rate", r.name).toString(), r.baud) << r.name;
        EXPECT_EQ(cell("Telephone", r.name).toString(), r.phone) << r.name;
    }
}

TEST_P(SaveChangesTest, ANameDifferingInCaseStaysAndAMissingFileChangesNothing) {
    // The row says "lobby" and the file "Lobby". Matched without regard to case, they leave one
    // row that keeps its spelling and stays enabled; an exact match would have added a second,
    // disabled row.
    addSign("lobby", true);
    writeDisplayFile({{"Lobby", 1}});
    ASSERT_TRUE(SaveChanges());
    EXPECT_EQ(count("SELECT COUNT(*) FROM SignList"), 1);
    EXPECT_EQ(cell("Enabled", "lobby").toString(), "Enabled");
    EXPECT_EQ(cell("Display_Location", "lobby").toString(), "Somewhere");

    removeDisplayFile();
    // Comparing whole dumps also catches a partial write to a table that the test does not name.
    const std::string before = scratch->dump();
    EXPECT_FALSE(SaveChanges());
    EXPECT_EQ(scratch->dump(), before);
    ASSERT_FALSE(boxes->shown().empty());
    EXPECT_EQ(boxes->shown().back().title, "Update Display Table");

    // A file that lists no displays is a valid list, unlike a missing one: the call succeeds and
    // empties both tables.
    writeDisplayFile({});
    EXPECT_TRUE(SaveChanges());
    EXPECT_EQ(count("SELECT COUNT(*) FROM SignList"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM UserAccess"), 0);
}

namespace {

class MasterScheduleTest : public EditorDbTest {
  protected:
    void SetUp() override {
        EditorDbTest::SetUp();
        // GTEST_SKIP in the base SetUp returns from that function only, so without this check the
        // inserts would run with no usable database.
        if (IsSkipped()) return;
        addSign("Lobby", true);
        addSign("Lobby 2", true);
        addSign("Off", false);
    }
    // Queues an entry that started an hour ago and stops stopHours from now, so a negative value
    // gives one already expired. The default author is the user that addSign grants access to;
    // another name makes the entry a foreign one.
    std::int64_t entry(const std::string& file, const std::string& display, int stopHours = 2,
                       const std::string& author = "Lumicue3SchedulerUserNYX") {
        NewScheduleEntry e;
        e.fileName = file;
        e.displayName = display;
        e.author = author;
        e.startTime = std::chrono::system_clock::now() - std::chrono::hours(1);
        e.stopTime = std::chrono::system_clock::now() + std::chrono::hours(stopHours);
        // 12 is 4 + 8, the Sunday and Monday bits, which the grid shows as "Weekly-Sun-Mon".
        e.reoccuranceCode = 12;
        auto id = db.queueEntry(e, QueueMode::OverwriteAll);
        // Not ASSERT_TRUE, because a fatal assertion cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(id.ok()) << id.error();
        return *id;
    }
    // Stands in for the engine by clearing the flag on all signs. The value is bound, so the
    // driver writes it as the boolean its engine expects.
    void engineTookUp() {
        ASSERT_TRUE(scratch->exec("UPDATE SignList SET Schedule_Changed = ?", {false}));
    }
    // Starts at row 1 because row 0 holds the headings. The tests read column 3 for the file, 7
    // for the status word and 8 for the recurrence.
    std::vector<std::string> column(const MasterScheduleModel& m, int c) {
        std::vector<std::string> out;
        for (size_t r = 1; r < m.rows().size(); ++r)
            out.push_back(m.rows()[r][static_cast<size_t>(c)]);
        return out;
    }
    ScopedScriptedMessageBoxes boxes;
};

}  // namespace

TEST_P(MasterScheduleTest, ViewsAndAuthors) {
    // Four entries for four cases: a is shown, b has expired (stopHours -1), c has another author,
    // and d sits on a disabled sign. That sign is missing from the chooser, and d stays hidden
    // even when all users are shown.
    entry("a.LQ3", "Lobby");
    entry("b.LQ3", "Lobby 2", -1);
    entry("c.LQ3", "Lobby", 2, "Remote");
    entry("d.LQ3", "Off");
    ASSERT_TRUE(scratch->exec("UPDATE PlayFileRegistry SET OnDisplay = ? WHERE File_Name = 'a.LQ3'",
                              {true}));
    engineTookUp();
    MasterScheduleModel m;
    ASSERT_TRUE(m.Load());
    EXPECT_EQ(m.chooser(), (std::vector<std::string>{"<All Displays>", "Lobby", "Lobby 2"}));
    EXPECT_EQ(column(m, 3), (std::vector<std::string>{"a.LQ3", "b.LQ3"}));
    EXPECT_EQ(column(m, 7), (std::vector<std::string>{"Displaying", "Expired / Not Played"}));
    EXPECT_EQ(column(m, 8)[0], "Weekly-Sun-Mon");
    EXPECT_TRUE(m.displayColumnShown());
    m.setView(ScheduleView::CurrentlyPlaying);
    EXPECT_EQ(column(m, 3), (std::vector<std::string>{"a.LQ3"}));
    // Nothing is pending: a is already on display and b is past its stop time.
    m.setView(ScheduleView::PendingToday);
    EXPECT_TRUE(column(m, 3).empty());
    EXPECT_EQ(m.rows().size(), 1u);  // the header alone, no earlier row left
    m.setView(ScheduleView::AnyStatus);
    m.showAllUsers();
    // Rows are grouped by display, not kept in queueing order: a and c on Lobby come before b on
    // Lobby 2.
    EXPECT_EQ(column(m, 3), (std::vector<std::string>{"a.LQ3", "c.LQ3", "b.LQ3"}));
    // Unlike showAllUsers, this does not refill the grid by itself, so the three rows stay until
    // something else does.
    m.onlyLocalUsers();
    EXPECT_EQ(column(m, 3).size(), 3u);  // at the next fill
    // An index into the chooser, where 0 is all displays and 2 is "Lobby 2". With one display
    // chosen its column is redundant and is hidden. The choice refills the grid.
    m.chooseDisplay(2);
    EXPECT_FALSE(m.displayColumnShown());
    EXPECT_EQ(column(m, 3), (std::vector<std::string>{"b.LQ3"}));
    EXPECT_EQ(m.statusBoxText(), "Playing ");
}

TEST_P(MasterScheduleTest, TheGridRefillsOnceASecondProcessTookTheChangeUp) {
    entry("a.LQ3", "Lobby");
    MasterScheduleModel m;
    ASSERT_TRUE(m.Load());
    // queueEntry has raised Lobby's flag and no engine has cleared it, hence "Processing...".
    EXPECT_EQ(column(m, 7), (std::vector<std::string>{"Processing..."}));
    entry("b.LQ3", "Lobby");
    ASSERT_TRUE(scratch->exec("UPDATE SignList SET Schedule_Changed = ?", {true}));
    // While the flag is up a tick does not refill, so b, though already stored, is not in the grid
    // yet.
    EXPECT_FALSE(m.timerTick());
    EXPECT_EQ(column(m, 3).size(), 1u);
    // Only Lobby is cleared. The other two signs keep their flag, yet the tick below refills, so
    // it does not wait for signs without entries. PostgreSQL needs FALSE for a boolean column,
    // where SQLite stores 0.
    fromSecondProcess(
        *scratch, GetParam(),
        GetParam() == DbEngine::SQLite
            ? "UPDATE SignList SET Schedule_Changed = 0 WHERE DisplayID = 'Lobby';"
            : "UPDATE SignList SET Schedule_Changed = FALSE WHERE DisplayID = 'Lobby';");
    EXPECT_EQ(m.timerInterval(), 5000);
    EXPECT_TRUE(m.timerTick());
    // The refill brings in b and also renews the word of a, which was "Processing..." before.
    EXPECT_EQ(column(m, 7), (std::vector<std::string>{"Queued", "Queued"}));
}

TEST_P(MasterScheduleTest, ActivateCancelDeleteAndEditWithTheGuard) {
    const auto a = entry("a.LQ3", "Lobby");
    const auto b = entry("b.LQ3", "Lobby 2");
    // One dependent row for each entry: the counter row shows what a status change does to
    // ClearMode, and both must disappear when the entries are deleted.
    ASSERT_TRUE(scratch->exec(
        "INSERT INTO CounterVarRegistry (PlayFileID, ClearMode) VALUES (?, 0)", {qlonglong(a)}));
    ASSERT_TRUE(scratch->exec("INSERT INTO OLERegistry (PlayFileID) VALUES (?)", {qlonglong(b)}));
    MasterScheduleModel m;
    ASSERT_TRUE(m.Load());
    // Lobby still awaits its engine (Schedule_Changed true, DMStatus empty).
    m.ChangeStatus("Canceled", 2, 1);
    EXPECT_EQ(boxes->shown().back().prompt,
              "Please wait until the Scheduler has completed previous operation...");
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlayFileRegistry WHERE User_Action = 'Canceled'"), 0);

    engineTookUp();
    m.ChangeStatus("Canceled", 2, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlayFileRegistry WHERE User_Action = 'Canceled'"), 2);
    // Cancelling raises the flag again on the two displays concerned and leaves "Off" alone, so
    // the count is 2 of 3.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SignList WHERE Schedule_Changed = ?", {true}), 2);
    EXPECT_EQ(count("SELECT ClearMode FROM CounterVarRegistry"), 0);
    EXPECT_EQ(column(m, 7), (std::vector<std::string>{"Processing...", "Processing..."}));

    // Needed again because the cancel has just raised the flags, and the guard would refuse the
    // next change.
    engineTookUp();
    // An empty action activates row 1 again: its action and Sent_Time are cleared and its counters
    // get ClearMode 1, which cancelling had left at 0. Entry b stays cancelled, so one row
    // matches.
    m.ChangeStatus("", 1, 1);
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM PlayFileRegistry WHERE User_Action = '' AND Sent_Time IS NULL"),
        1);
    EXPECT_EQ(count("SELECT ClearMode FROM CounterVarRegistry"), 1);

    // Edit of a row whose selection holds a displayed entry: asked, No changes nothing.
    ASSERT_TRUE(m.FillGrid());
    boxes->answer(vbNo);
    EXPECT_FALSE(m.mnuEdit_Click(true, 1, 2));
    EXPECT_EQ(boxes->shown().back().title, "Cancel Confirmation");
    std::vector<std::string> edited;
    m.setEditor([&](const std::string& file, const std::string& display, clsHeaderType& h,
                    const std::string& code) {
        edited = {file, display, h.Start_Time.substr(0, 10), code};
    });
    // With the first argument false no confirmation is needed. The range runs backwards, and the
    // entry opened is that of the first row given, row 2, which holds b.
    EXPECT_TRUE(m.mnuEdit_Click(false, 2, 1));
    ASSERT_EQ(edited.size(), 4u);
    EXPECT_EQ(edited[0], "b.LQ3");
    EXPECT_EQ(edited[1], "Lobby 2");
    EXPECT_EQ(edited[3], "12");
    // After an edit the timer runs at 500 instead of the 5000 seen while waiting on the engine.
    EXPECT_EQ(m.timerInterval(), 500);

    // Deleting takes the dependent rows along but leaves the three signs; only the heading row
    // remains in the grid.
    m.DeleteSchedule(1, 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlayFileRegistry"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM OLERegistry"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CounterVarRegistry"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SignList"), 3);
    EXPECT_EQ(m.rows().size(), 1u);
}

namespace {
class DisplayTableTest : public EditorDbTest {
  protected:
    ScopedScriptedMessageBoxes boxes;
};
}  // namespace

TEST_P(DisplayTableTest, SynchronisedSortedAndSwitched) {
    addSign("Gone", true);  // removed from this user's display file since
    // Remembered as exported but absent from the file below, "Gone" is removed on first
    // activation, which leaves the heading and three displays: 4 rows.
    RememberExportedDisplays({displayRecord("Gone")},
                             DatabaseLocation::effectiveLocation(settings().AdminPath));
    writeDisplayFile({{"Zeta", 1, "165"}, {"Alpha", 1, "20"}, {"Mid", 2, "3"}});
    DisplayTableModel m;
    ASSERT_TRUE(m.firstActivation());
    ASSERT_EQ(m.rows().size(), 4u);
    EXPECT_EQ(m.rows()[1][1], "Alpha");
    EXPECT_EQ(m.rows()[1][10], "Disabled");
    // The types are 165, 20 and 3. Sorted as text, "165" would come first; as numbers 3 does,
    // which is Mid. A second click on the same column reverses the order and puts Zeta first.
    m.headerClicked(2);  // numbers as numbers
    EXPECT_EQ(m.rows()[1][1], "Mid");
    m.headerClicked(2);
    EXPECT_EQ(m.rows()[1][1], "Zeta");
    EXPECT_EQ(m.lastSort(), 2);
    m.headerClicked(1);
    EXPECT_EQ(m.rows()[1][1], "Alpha");
    EXPECT_EQ(m.lastSort(), 1);

    // Enabling the type-165 display asks the on-board question; No ends there.
    int dialogs = 0;
    // Builds the callback that stands in for the enable dialog and counts its calls. enable is
    // copied because it is a parameter of the outer lambda and is gone once that returns.
    auto choose = [&](bool enable) {
        return [&, enable](const std::string&, bool) -> std::optional<bool> {
            ++dialogs;
            return enable;
        };
    };
    // Sorted by name the rows are Alpha, Mid, Zeta, so Zeta is row 3 below the heading.
    const int zeta = 3;
    boxes->answer(vbNo);
    m.switchDisplay(zeta, choose(true));
    EXPECT_EQ(dialogs, 0);
    boxes->answer(vbYes);
    m.switchDisplay(zeta, choose(true));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SignList WHERE Enabled = 'Enabled'"), 1);

    // Disabling asks nothing and takes the display's entries off display.
    NewScheduleEntry e;
    e.fileName = "a.LQ3";
    e.displayName = "Zeta";
    e.startTime = e.stopTime = std::chrono::system_clock::now();
    ASSERT_TRUE(db.queueEntry(e, QueueMode::OverwriteAll).ok());
    ASSERT_TRUE(scratch->exec("UPDATE PlayFileRegistry SET OnDisplay = ?", {true}));
    const size_t asked = boxes->shown().size();
    // Zeta's row is looked up afresh, since its place depends on the current fill and sort.
    int row = 0;
    for (size_t r = 1; r < m.rows().size(); ++r)
        if (m.rows()[r][1] == "Zeta") row = static_cast<int>(r);
    m.switchDisplay(row, choose(false));
    EXPECT_EQ(boxes->shown().size(), asked);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlayFileRegistry WHERE OnDisplay = ?", {true}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SignList WHERE Enabled = 'Enabled'"), 0);
}

// Boxes answered as the user would, with something another user does while
// the overwrite question is open.
class AnswerLater : public MessageBoxHandler {
  public:
    int msgBox(const std::string& prompt, int, const std::string& title) override {
        shown.push_back({prompt, title});
        if (prompt.find("overwrite") != std::string::npos && meanwhile) {
            // The action is taken out and the member cleared before the call, so it runs once even
            // if another overwrite question comes up meanwhile. A moved-from std::function has an
            // unspecified value, hence the explicit reset.
            auto act = std::move(meanwhile);
            meanwhile = {};
            act();
            return vbYes;
        }
        return vbOK;
    }
    std::optional<std::string> inputBox(const std::string&, const std::string&,
                                        const std::string& text) override {
        // Returns the proposed text, as if the user accepted it unchanged.
        return text;
    }
    std::function<void()> meanwhile;
    std::vector<std::pair<std::string, std::string>> shown;
};

using QueueingTest = EditorDbTest;

// The display's row is there when the entry is asked for, and another user's
// export removes it while this user answers the overwrite question: the
// entry is refused with the message, not stored "Queued" for no engine.
TEST_P(QueueingTest, ARowRemovedWhileTheUserAnswersIsRefusedWhereTheEntryIsWritten) {
    addSign("Gone", true);
    NewScheduleEntry old;
    old.fileName = "/data/Old.LQ3";
    old.displayName = "Gone";
    old.author = "Lumicue3SchedulerUserNYX";
    // The old entry ran from 50 to 49 hours ago, so its stop time cannot be mistaken for that of
    // the new request, an hour ahead.
    old.startTime = std::chrono::system_clock::now() - std::chrono::hours(50);
    old.stopTime = old.startTime + std::chrono::hours(1);
    const auto oldId = db.queueEntry(old, QueueMode::OverwriteAll);
    ASSERT_TRUE(oldId.ok()) << oldId.error();
    // Read back rather than taken from old, so any rounding of times by the database affects both
    // sides of the later comparison alike.
    const auto oldStop = db.entry(*oldId);
    ASSERT_TRUE(oldStop.ok() && oldStop->has_value());

    ScopedScriptedMessageBoxes restore;
    auto boxes = std::make_shared<AnswerLater>();
    setMessageBoxHandler(boxes);
    bool removed = false;
    // Runs inside RegPlayfile, on a connection of its own. Its assertions leave only the lambda,
    // so removed reports success to the test, which checks it before judging the outcome.
    boxes->meanwhile = [&] {
        SchedulerDatabase other;
        ASSERT_TRUE(other.open(scratch->location()).ok());
        // Exports no displays and names "Gone" as the one to delete.
        auto done = other.exportDisplayList({}, ExportEnabled::KeepExistingNewDisabled, {"Gone"});
        ASSERT_TRUE(done.ok()) << done.error();
        removed = done->deleted == 1;
    };
    clsHeaderType header;
    header.Start_Time = headerTimeText(QDateTime::currentDateTime());
    header.Stop_Time = headerTimeText(QDateTime::currentDateTime().addSecs(3600));
    header.Reoccurrence_Code = 0;
    const RegOutcome outcome = RegPlayfile("/data/Old.LQ3", "Gone", header);
    ASSERT_TRUE(removed) << "the other user's export kept the row";
    EXPECT_EQ(outcome, RegOutcome::Failed);
    ASSERT_FALSE(boxes->shown.empty());
    EXPECT_EQ(boxes->shown.back().second, "Schedule Error");
    EXPECT_NE(boxes->shown.back().first.find("not enabled"), std::string::npos)
        << boxes->shown.back().first;
    const auto after = db.entry(*oldId);
    ASSERT_TRUE(after.ok() && after->has_value());
    // The answer was to overwrite, so an unchanged stop time and a count of one show that the old
    // entry was neither replaced nor joined by a second.
    EXPECT_EQ((*after)->stopTime, (*oldStop)->stopTime) << "the entry was written anyway";
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlayFileRegistry"), 1);
}

// A TEST_P body runs only through an instantiation, and each fixture name needs its own; a new
// fixture here needs another such line.
INSTANTIATE_TEST_SUITE_P(Engines, SaveChangesTest,
                         ::testing::Values(DbEngine::SQLite, DbEngine::PostgreSQL), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, MasterScheduleTest,
                         ::testing::Values(DbEngine::SQLite, DbEngine::PostgreSQL), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, DisplayTableTest,
                         ::testing::Values(DbEngine::SQLite, DbEngine::PostgreSQL), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, QueueingTest,
                         ::testing::Values(DbEngine::SQLite, DbEngine::PostgreSQL), engineName);
