/*
 * Tests the text helpers and the sync from display file to scheduler database. The fixture points
 * the settings at a database in a temporary folder, and makeRows fills it with recognisable old
 * values. Most tests then build a display list and write it to disk, which itself starts the sync,
 * and read the rows back through a fresh connection. Whether a row may be deleted depends on the
 * names remembered in the registry, so makeRows can also leave them unrecorded to imitate another
 * user.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/tests/DisplayDbTestSupport.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "scheduling/database/DatabaseLocation.h"
#include "scheduling/database/SchedulerDatabase.h"
#include "scheduling/sync/SchedulerSync.h"

using namespace lumi;
using lumi::test::appFolder;
using lumi::test::writeBytes;

namespace {

// The "old" texts differ from everything addDisplay sets, so a field the sync failed to overwrite
// or clear shows up in the comparisons.
SchedulerDisplayRecord row(const std::string& name) {
    SchedulerDisplayRecord r;
    r.name = name;
    r.displayType = "1";
    r.height = 1;
    r.width = 1;
    r.displayIds = "9";
    r.commPort = "old port";
    r.ipAddress = "old ip";
    r.baudRate = "old baud";
    r.phoneNumber = "old phone";
    return r;
}

class SchedulerSync : public lumi::test::DisplayDbTest {
  protected:
    // The base set-up runs first, then the settings the sync depends on: where the database is,
    // and the switch that lets a write of the display file start it.
    void SetUp() override {
        DisplayDbTest::SetUp();
        dbFile_ = (lumi::test::makeTempDir("sched") / "Admin.db").string();
        SetRegValue("LumicueLite", "Database", "AdminLocation", dbFile_);
        SetRegValue("Lumicue3", "Settings", "SyncPCScheduler", "True");
    }

    // A scheduler database whose SignList holds rows of these names, as
    // this user exported them (else another user).
    void makeRows(const std::vector<std::string>& names, bool byThisUser = true) {
        SchedulerDatabase db;
        ASSERT_TRUE(db.open(dbFile_).ok());
        std::vector<SchedulerDisplayRecord> rows;
        for (const auto& n : names) rows.push_back(row(n));
        ASSERT_TRUE(db.exportDisplayList(rows, ExportEnabled::EnableAll).ok());
        // Stored under the effective location because the sync looks the names up by that same
        // text. Each call replaces the list remembered before, so only the latest names count as
        // this user's.
        if (byThisUser)
            RememberExportedDisplays(rows, DatabaseLocation::effectiveLocation(dbFile_));
    }

    std::vector<SignListRow> rows() {
        SchedulerDatabase db;
        EXPECT_TRUE(db.open(dbFile_).ok());
        auto all = db.displays();
        EXPECT_TRUE(all.ok()) << all.error();
        return all.value();
    }

    // Fills in the port, speed, address and phone number whatever the method is, so the tests can
    // tell which of them the sync copies for that method and which it blanks. Method 2 gets a
    // network port number in place of a COM port.
    static void addDisplay(DisplayDatabaseClass& db, const std::string& name, int16_t method) {
        db.CurrentDisplayNumber(db.AddNewDisplay(name));
        db.DisplayType("160");
        db.DisplayHeight(32);
        db.DisplayWidth(0);
        db.DisplayIDs("1,2");
        db.CommPort(method == 2 ? "3001" : "COM1");
        db.BaudRate("9600");
        db.IPAddress("10.0.0.5");
        db.PhoneNumber("555-0100");
        db.ConnectionMethod(method);
    }

    std::string dbFile_;
};

}  // namespace

TEST(SqlText, QuoteForSQL) {
    EXPECT_EQ(QuoteForSQL(""), "");
    EXPECT_EQ(QuoteForSQL("a'b'c"), "a''b''c");
    EXPECT_EQ(QuoteForSQL("x|y"), "xly");
    EXPECT_EQ(QuoteForSQL("O'Neil|East"), "O''NeillEast");
    EXPECT_EQ(QuoteForSQL("plain"), "plain");
    // Matches do not overlap and replaced text is not searched again: the first two letters become
    // "b" and the single "a" left over stays.
    EXPECT_EQ(ReplaceAllText("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ReplaceAllText("", "|", "l"), "");
}

// Covers the possible fates of a name: "Lobby" matches exactly, "stage" matches "Stage" despite
// its case, "Old" is remembered but gone from the list and so is deleted, and "Gate" has no row
// and gets none.
TEST_F(SchedulerSync, UpdatesMatchingRowsDeletesOthersAddsNone) {
    makeRows({"Lobby", "stage", "Old"});
    DisplayDatabaseClass list;
    addDisplay(list, "Lobby", 2);
    addDisplay(list, "Stage", 3);
    addDisplay(list, "Gate", 1);
    ScopedScriptedMessageBoxes boxes;
    // Writing the file runs the sync, so the rows are already up to date when this returns.
    ASSERT_TRUE(list.WriteAllDisplaysToDisk());
    EXPECT_TRUE(boxes->shown().empty());

    auto all = rows();
    ASSERT_EQ(all.size(), 2u);
    const SignListRow& lobby = all[0];
    EXPECT_EQ(lobby.displayId, "Lobby");
    EXPECT_EQ(lobby.displayType, "160");
    EXPECT_EQ(lobby.displayHeight, 32);
    // addDisplay set the width to 0; the row receives the corrected value 8.
    EXPECT_EQ(lobby.displayWidth, 8);
    EXPECT_EQ(lobby.displayAddress, "1,2");
    EXPECT_EQ(lobby.displayManager, "Lumicue3 Display Scheduler");
    EXPECT_EQ(lobby.commPort, "3001");  // the network port
    EXPECT_EQ(lobby.ipAddress, "10.0.0.5");
    // A network display has no use for speed or phone number, so the old texts are cleared rather
    // than left standing.
    EXPECT_EQ(lobby.baudRate, "");
    EXPECT_EQ(lobby.telephone, "");
    const SignListRow& stage = all[1];
    EXPECT_EQ(stage.displayId, "stage");  // keeps its own spelling
    EXPECT_EQ(stage.commPort, "COM1");
    EXPECT_EQ(stage.baudRate, "9600");
    EXPECT_EQ(stage.telephone, "555-0100");
    EXPECT_EQ(stage.ipAddress, "");
}

// On a database other users share: the rows of displays this user never
// exported stay; the ones it exported and then removed go.
TEST_F(SchedulerSync, RowsOfOtherUsersStay) {
    // This call must leave "Theirs" unremembered; the second adds its rows beside it and remembers
    // only "Lobby" and "Mine". The sync may therefore delete "Mine" but not "Theirs", although
    // neither is in the list.
    makeRows({"Theirs"}, false);
    makeRows({"Lobby", "Mine"});
    DisplayDatabaseClass list;
    addDisplay(list, "Lobby", 2);
    ScopedScriptedMessageBoxes boxes;
    ASSERT_TRUE(list.WriteAllDisplaysToDisk());
    EXPECT_TRUE(boxes->shown().empty());
    std::vector<std::string> names;
    for (const auto& r : rows()) names.push_back(r.displayId);
    EXPECT_EQ(names, (std::vector<std::string>{"Lobby", "Theirs"}));
    // With no records at all, every remembered name counts as dropped, so this call returns the
    // whole remembered list. It shows that "Mine" was forgotten once its row had gone.
    EXPECT_EQ(DisplaysDroppedSinceLastExport({}, DatabaseLocation::effectiveLocation(dbFile_)),
              (std::vector<std::string>{"Lobby"}));
}

TEST_F(SchedulerSync, DirectDisplayWritesPortAndSpeedOnly) {
    makeRows({"Gate"});
    DisplayDatabaseClass list;
    addDisplay(list, "Gate", 1);
    ASSERT_TRUE(list.WriteAllDisplaysToDisk());
    auto all = rows();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].commPort, "COM1");
    EXPECT_EQ(all[0].baudRate, "9600");
    EXPECT_EQ(all[0].ipAddress, "");
    EXPECT_EQ(all[0].telephone, "");
}

TEST_F(SchedulerSync, NoDatabaseConfiguredDoesNothing) {
    makeRows({"Old"});
    // Two settings that count as no database: the value missing altogether, and the value naming
    // the application folder itself, tried without a trailing slash.
    for (std::string location : {std::string(), appFolder().string()}) {
        if (location.empty()) {
            RegistryStore::instance().deleteValue(
                HKEY_LOCAL_MACHINE, "Software\\Vornex\\LumicueLite\\Database", "AdminLocation");
        } else {
            if (location.back() == '/') location.pop_back();
            SetRegValue("LumicueLite", "Database", "AdminLocation", location);
        }
        DisplayDatabaseClass list;
        addDisplay(list, "Lobby", 1);
        ASSERT_TRUE(list.WriteAllDisplaysToDisk());
        SetRegValue("LumicueLite", "Database", "AdminLocation", dbFile_);
        ASSERT_EQ(rows().size(), 1u);
        // "Old" is remembered and absent from the list, so a sync that had run would have deleted
        // it.
        EXPECT_EQ(rows()[0].displayId, "Old");
    }
}

TEST_F(SchedulerSync, EmptyOrUnreadableListChangesNothing) {
    makeRows({"Lobby", "Old"});
    DisplayDatabaseClass empty;
    // Both rows are remembered as this user's, so syncing against an empty list would delete them
    // both.
    ASSERT_TRUE(empty.WriteAllDisplaysToDisk());
    EXPECT_EQ(rows().size(), 2u);

    // The record breaks off after the name and type, so the list cannot be read. The sync is
    // called directly because writing a list would replace this damaged file.
    writeBytes(appFolder() / "Displays.dat", "\"Lobby\"\r\n160\r\n");
    SyncSchedulerDisplays();
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(SchedulerSync, MissingDatabaseShowsOneBoxAndKeepsTheFile) {
    SetRegValue("LumicueLite", "Database", "AdminLocation",
                (appFolder() / "nowhere" / "Admin.db").string());
    DisplayDatabaseClass list;
    addDisplay(list, "Lobby", 1);
    ScopedScriptedMessageBoxes boxes;
    // The folder "nowhere" does not exist, so opening fails. The write still succeeds, since that
    // failure ends in a message box and not in an exception.
    EXPECT_TRUE(list.WriteAllDisplaysToDisk());
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "Opening Database");
    EXPECT_EQ(boxes->shown()[0].prompt.rfind("Error Opening Database - ", 0), 0u);
    EXPECT_EQ(boxes->shown()[0].prompt.find("QUARTZMOLDING"), std::string::npos);
    DisplayDatabaseClass again;
    ASSERT_TRUE(again.RetrieveAllDisplayInfoFromDisk());
    EXPECT_EQ(again.TotalDisplays(), 1);
}

TEST_F(SchedulerSync, RunsOnlyWhenTheSettingIsExactlyTrue) {
    makeRows({"Old"});
    // Differs from the fixture's "True" only in case, which is enough to keep the sync from
    // running; otherwise the row "Old" would be deleted.
    SetRegValue("Lumicue3", "Settings", "SyncPCScheduler", "true");
    DisplayDatabaseClass list;
    addDisplay(list, "Lobby", 1);
    ASSERT_TRUE(list.WriteAllDisplaysToDisk());
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].displayId, "Old");
}
