// The display chooser against the scheduler database, on a SQLite file and on
// the loopback PostgreSQL server (LUMI_TEST_PG): the export that the marker
// file asks for (display file missing, unreadable, empty, filled; a database
// that does not open) and a rename reaching SignList, PlayFileRegistry and
// UserAccess.

#include <gtest/gtest.h>

#include <filesystem>

#include "controls/VornexEventLogger/EventLogFile.h"
#include "dialogs/choosers/DisplayListCommands.h"
#include "dialogs/choosers/LegacyImporter.h"
#include "dialogs/choosers/SchedulerExport.h"
#include "dialogs/choosers/tests/ChooserTestSupport.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "scheduling/database/SchedulerDatabase.h"
#include "scheduling/database/tests/SchedulerTestSupport.h"
#include "scheduling/sync/SchedulerSync.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/control/nyxDispTrans.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;
using choosers::test::writeDisplays;

// Runs each test on both database kinds. SetUp leaves a database with the single enabled display
// "Old", a registry value pointing to it and the marker file; a test then changes one of these and
// runs the load step. The member db stays connected to that first database, so it can check the
// result even after the registry has been pointed elsewhere.
class ChooserDatabase : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        choosers::test::resetChooserSettings();
        if (GetParam() == "sqlite") {
            location = (lumi::test::makeTempDir("admin") / "Admin.mdb").string();
        } else {
            // A schema of its own: other tests use the server at the same time.
            scratch =
                std::make_unique<lumi::test::ScratchDatabase>(lumi::test::DbEngine::PostgreSQL);
            // The skip leaves SetUp here, but TearDown still runs, then with an empty marker path.
            if (!scratch->skipReason().empty()) GTEST_SKIP() << scratch->skipReason();
            location = scratch->location();
        }
        ASSERT_TRUE(db.open(location)) << location;
        // A database that knows one display no longer listed, which this
        // user exported before.
        ASSERT_TRUE(db.exportDisplayList({}, ExportEnabled::EnableAll));
        SchedulerDisplayRecord old;
        old.name = "Old";
        ASSERT_TRUE(db.registerDisplay(old, true));
        SetRegValue("LumicueLite", "Database", "AdminLocation", location);
        // The remembered export belongs to one location, so AdminLocation is set before
        // effectiveLocation() is asked for it.
        RememberExportedDisplays({old}, DatabaseLocation::effectiveLocation());
        fs::create_directories(fs::path(GetAppPath()) / "bin");
        marker = fs::path(GetAppPath()) / "bin" / "EnablePCScheduler.flg";
        // The file is empty; the tests look only at whether it still exists.
        lumi::test::writeBytes(marker, "");
    }
    void TearDown() override {
        // The error code overloads do not throw, so a file that the test itself has already made
        // disappear causes no failure here.
        std::error_code ec;
        fs::remove(marker, ec);
        fs::remove(fs::path(GetAppPath()) / "Displays.dat", ec);
        choosers::test::resetChooserSettings();
    }

    // The chooser's load step with an empty display list in memory.
    void runSetup() {
        // The result of loading is ignored because some tests leave the display file missing or
        // unreadable on purpose. All objects are new on each call, so only files, registry and
        // database carry over from one run to the next.
        DisplayDatabaseClass list;
        (void)list.RetrieveAllDisplayInfoFromDisk();
        nyxDispTrans trans;
        EventLogFile log;
        RunOneTimeSetup(list, trans, log);
    }

    // Turns each row into one text such as "Old|Enabled", so a single comparison covers the names,
    // their state and their order.
    std::vector<std::string> signList() {
        std::vector<std::string> names;
        auto rows = db.displays();
        EXPECT_TRUE(rows.ok()) << rows.error();
        for (const SignListRow& r : *rows) names.push_back(r.displayId + "|" + r.enabled);
        return names;
    }

    std::string location;
    fs::path marker;
    std::unique_ptr<lumi::test::ScratchDatabase> scratch;
    SchedulerDatabase db;
};

// A list that cannot be read must not be taken for an empty one: "Old" stays, and so does the
// marker, which leaves the export pending. The second run depends on the marker having survived
// the first.
TEST_P(ChooserDatabase, MissingOrUnreadableDisplayFileExportsNothingAndKeepsTheMarker) {
    ScopedScriptedMessageBoxes boxes;
    std::error_code ec;
    fs::remove(fs::path(GetAppPath()) / "Displays.dat", ec);
    runSetup();
    EXPECT_TRUE(fs::exists(marker));
    EXPECT_EQ(signList(), (std::vector<std::string>{"Old|Enabled"}));
    lumi::test::writeBytes(fs::path(GetAppPath()) / "Displays.dat", "\x01\x02 not a display list");
    runSetup();
    EXPECT_TRUE(fs::exists(marker));
    EXPECT_EQ(signList(), (std::vector<std::string>{"Old|Enabled"}));
    EXPECT_TRUE(boxes->shown().empty());
}

// Counterpart to the test above: a readable list without entries is a valid export, so the marker
// goes and "Old" disappears from SignList and from the user's access rows.
TEST_P(ChooserDatabase, EmptyDisplayFileEmptiesSignList) {
    writeDisplays({});
    runSetup();
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(signList().empty());
    auto access = db.userDisplays(sched::kSchedulerUser);
    ASSERT_TRUE(access.ok());
    EXPECT_TRUE(access->empty());
}

TEST_P(ChooserDatabase, ExportWritesEveryDisplayEnabled) {
    // The apostrophes in the second name check that it reaches the database unchanged.
    writeDisplays({{"Lobby", "48", "1", 2}, {"O'Brien's Sign", "164", "3,4", 1}});
    runSetup();
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(signList(), (std::vector<std::string>{"Lobby|Enabled", "O'Brien's Sign|Enabled"}));
    // The name is stored as "Lobby", so this lookup succeeds only if letter case is ignored on
    // both databases.
    auto lobby = db.display("lobby");
    ASSERT_TRUE(lobby.ok());
    ASSERT_TRUE(lobby->has_value());
    EXPECT_EQ((*lobby)->ipAddress, "10.0.0.5");
    EXPECT_EQ((*lobby)->displayLocation, "Somewhere");
    auto access = db.userDisplays(sched::kSchedulerUser);
    ASSERT_TRUE(access.ok());
    // Access left over for "Old" would make this three.
    EXPECT_EQ(access->size(), 2u);
}

TEST_P(ChooserDatabase, AFailedOpenIsShownAndKeepsTheMarker) {
    writeDisplays({{"Lobby"}});
    // Neither location can be opened: the SQLite path lies in a folder that was not created, and
    // the PostgreSQL address uses port 1 with a one-second limit, so the failure comes quickly.
    const std::string bad =
        GetParam() == "sqlite"
            ? (lumi::test::makeTempDir("none") / "missing" / "Admin.mdb").string()
            : std::string("postgresql://nobody@127.0.0.1:1/none?connect_timeout=1");
    SetRegValue("LumicueLite", "Database", "AdminLocation", bad);
    ScopedScriptedMessageBoxes boxes;
    runSetup();
    ASSERT_EQ(boxes->shown().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so 0 means that the prompt
    // begins with this text. The size check then requires some detail after it, without fixing the
    // wording, which differs between databases.
    EXPECT_EQ(boxes->shown()[0].prompt.rfind("Error Opening Database - ", 0), 0u);
    EXPECT_GT(boxes->shown()[0].prompt.size(), std::string("Error Opening Database - ").size());
    EXPECT_EQ(boxes->shown()[0].title, "Opening Database");
    EXPECT_EQ(boxes->shown()[0].style, vbCritical);
    EXPECT_TRUE(fs::exists(marker));
    // Read through db, which is still connected to the first database: the failed attempt must not
    // have touched it.
    EXPECT_EQ(signList(), (std::vector<std::string>{"Old|Enabled"}));
}

// With an empty AdminLocation the export goes to the default location, whichever parameter is
// running. The file is deleted first, so finding "Lobby" in it later proves that this run created
// it.
TEST_P(ChooserDatabase, NoDatabaseConfiguredExportsIntoTheDefaultOne) {
    writeDisplays({{"Lobby"}});
    SetRegValue("LumicueLite", "Database", "AdminLocation", "");
    const fs::path admin = DatabaseLocation::defaultLocation();
    fs::remove(admin);
    ScopedScriptedMessageBoxes boxes;
    runSetup();
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(boxes->shown().empty());
    {
        // The inner scope ends this object's life before the file is removed below.
        SchedulerDatabase made;
        ASSERT_TRUE(made.openShared().ok());
        auto row = made.display("Lobby");
        ASSERT_TRUE(row.ok());
        EXPECT_TRUE(row->has_value()) << "made at first use, with the display list";
    }
    fs::remove(admin);
}

// The stored name can differ from the typed one: "12" becomes "12#". The display row, the queued
// entry and the user's access must all be found under the stored form.
TEST_P(ChooserDatabase, RenameReachesEveryTableWithTheStoredName) {
    writeDisplays({{"Lobby"}, {"Hall"}});
    SchedulerDisplayRecord lobby, hall;
    lobby.name = "Lobby";
    hall.name = "Hall";
    // Names "Old" for removal; the access list compared at the end expects only the two displays
    // from the file.
    ASSERT_TRUE(db.exportDisplayList({lobby, hall}, ExportEnabled::EnableAll, {"Old"}));
    // A queued entry refers to its display by name, so it would be cut off if the rename missed
    // its table.
    NewScheduleEntry entry;
    entry.fileName = "Spring.LQ3";
    entry.displayName = "Lobby";
    entry.startTime = std::chrono::system_clock::now();
    entry.stopTime = entry.startTime + std::chrono::hours(1);
    auto id = db.queueEntry(entry, QueueMode::OverwriteAll);
    ASSERT_TRUE(id.ok()) << id.error();

    DisplayDatabaseClass list;
    ASSERT_TRUE(list.RetrieveAllDisplayInfoFromDisk());
    DisplayListCommands commands(list);
    ScopedScriptedMessageBoxes boxes;
    // Has to come first: AfterLabelEdit() receives only the new text, so the old name must be
    // known from here.
    commands.BeforeLabelEdit(std::string("Lobby"));
    const RenameOutcome out = commands.AfterLabelEdit("12");
    EXPECT_TRUE(boxes->shown().empty());
    ASSERT_TRUE(out.renamed);
    EXPECT_EQ(out.storedName, "12#");
    auto row = db.display("12#");
    ASSERT_TRUE(row.ok());
    EXPECT_TRUE(row->has_value());
    auto entries = db.entriesOfDisplay("12#");
    ASSERT_TRUE(entries.ok());
    EXPECT_EQ(entries->size(), 1u);
    auto access = db.userDisplays(sched::kSchedulerUser);
    ASSERT_TRUE(access.ok());
    std::vector<std::string> names;
    for (const auto& a : *access) names.push_back(a.displayId);
    // Sorting makes the comparison independent of the order in which the rows are returned.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"12#", "Hall"}));
    ASSERT_TRUE(db.deleteEntries({*id}));
}

// The rename in the display file has to succeed even if the scheduler database cannot be reached.
// The two kinds differ only in what the user sees: SQLite stays silent, PostgreSQL shows one
// message.
TEST_P(ChooserDatabase, RenameWithAnUnreachableDatabaseKeepsTheFileAndGroups) {
    writeDisplays({{"Lobby"}});
    SetRegValue("LumicueLite", "Database", "AdminLocation",
                GetParam() == "sqlite" ? (lumi::test::makeTempDir("gone") / "none.mdb").string()
                                       : "postgresql://nobody@127.0.0.1:1/none?connect_timeout=1");
    DisplayDatabaseClass list;
    ASSERT_TRUE(list.RetrieveAllDisplayInfoFromDisk());
    DisplayListCommands commands(list);
    ScopedScriptedMessageBoxes boxes;
    commands.BeforeLabelEdit(std::string("Lobby"));
    EXPECT_TRUE(commands.AfterLabelEdit("Hall").renamed);
    EXPECT_EQ(choosers::test::storedNames(), (std::vector<std::string>{"Hall"}));
    if (GetParam() == "sqlite") {
        EXPECT_TRUE(boxes->shown().empty());  // no database file: nothing to rename
    } else {
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->shown()[0].title, "Open OLEDB");
    }
}

// SetUp and the tests compare only with "sqlite"; any other value takes the PostgreSQL branch.
INSTANTIATE_TEST_SUITE_P(Databases, ChooserDatabase, ::testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace lumi
