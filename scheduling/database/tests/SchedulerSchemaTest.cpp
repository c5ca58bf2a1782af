#include <gtest/gtest.h>

#include "platform/Error.h"
#include "scheduling/database/SchedulerDatabase.h"
#include "scheduling/database/StrTran.h"
#include "scheduling/database/tests/SchedulerTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::test {
namespace {

// A database as older programs left it: no LastUpdate, no PlayEntryNumber.
class OldSchema : public ::testing::TestWithParam<DbEngine> {
  protected:
    void SetUp() override {
        scratch = std::make_unique<ScratchDatabase>(GetParam());
        if (!scratch->skipReason().empty()) GTEST_SKIP() << scratch->skipReason();
        const bool pg = GetParam() == DbEngine::PostgreSQL;
        const QString ts = pg ? "TIMESTAMP" : "TEXT";
        const QString boolean = pg ? "BOOLEAN" : "INTEGER";
        const QString id = pg ? "SERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
        ASSERT_TRUE(
            scratch->exec("CREATE TABLE SignList (DisplayID TEXT, Display_Type TEXT, "
                          "Display_Height INTEGER, Display_Width INTEGER, "
                          "Display_Address TEXT, Display_Location TEXT, ROM_Version TEXT, "
                          "Max_Frame_Entries INTEGER, Enabled TEXT, "
                          "Display_Manager TEXT, ShowbyDefault TEXT, Default_Message TEXT, "
                          "Default_PlayFile TEXT, CommPort TEXT, "
                          "IPAddress TEXT, Baud_Rate TEXT, Telephone TEXT, DMStatus TEXT, Status "
                          "TEXT, Schedule_Changed " +
                          boolean + ", InstantMessage TEXT, IMonDisplay " + boolean + ")"))
            << scratch->lastError();
        ASSERT_TRUE(scratch->exec("CREATE TABLE PlayFileRegistry (ID " + id +
                                  ", File_Name TEXT, Author TEXT, Date_Created " + ts +
                                  ", Start_Time " + ts + ", Stop_Time " + ts +
                                  ", Reoccurance_Code SMALLINT, Display_Name TEXT, "
                                  "User_Action TEXT, Sent_Time " +
                                  ts + ", Register_Time " + ts + ", OnDisplay " + boolean +
                                  ", ReadyToGo " + boolean + ", Play_Counter INTEGER)"))
            << scratch->lastError();
        ASSERT_TRUE(scratch->exec(
            "INSERT INTO SignList (DisplayID, Enabled, Display_Manager, Schedule_Changed, "
            "IMonDisplay) VALUES ('Lobby', 'Enabled', 'Lumicue3 Display Scheduler', ?, ?)",
            {false, false}));
        for (const char* file : {"A.LQ3", "B.LQ3"})
            ASSERT_TRUE(scratch->exec(
                "INSERT INTO PlayFileRegistry (File_Name, Display_Name, User_Action, OnDisplay, "
                "ReadyToGo, Play_Counter) VALUES (?, 'Lobby', 'Queued', ?, ?, 0)",
                {file, false, false}));
    }
    std::unique_ptr<ScratchDatabase> scratch;
};

TEST_P(OldSchema, IsUpgradedOnceAndASecondOpenChangesNothing) {
    {
        SchedulerDatabase db;
        DbStatus s = db.open(scratch->location());
        ASSERT_TRUE(s.ok()) << s.text();
        auto entries = db.entriesOfDisplay("lobby");
        ASSERT_TRUE(entries.ok()) << entries.error();
        ASSERT_EQ(entries->size(), 2u);
        for (const auto& e : *entries) EXPECT_EQ(e.playEntryNumber, 0);
        auto row = db.display("Lobby");
        ASSERT_TRUE(row.ok() && row->has_value());
        EXPECT_FALSE((*row)->lastUpdate.has_value());
        // The tables the old database lacked are there as well.
        EXPECT_TRUE(*db.registerEngineName("North"));
    }
    EXPECT_EQ(
        scratch->scalar("SELECT COUNT(*) FROM PlayFileRegistry WHERE PlayEntryNumber = 0").toInt(),
        2);
    EXPECT_EQ(scratch->scalar("SELECT COUNT(*) FROM SignList WHERE LastUpdate IS NULL").toInt(), 1);

    const std::string before = scratch->dump();
    std::string fileBefore;
    if (GetParam() == DbEngine::SQLite) fileBefore = readBytes(scratch->location());
    {
        SchedulerDatabase db;
        DbStatus s = db.open(scratch->location());
        ASSERT_TRUE(s.ok()) << s.text();
    }
    EXPECT_EQ(scratch->dump(), before);
    if (GetParam() == DbEngine::SQLite) {
        EXPECT_EQ(readBytes(scratch->location()), fileBefore);
    }
}

TEST_P(OldSchema, TheMarkingOfAChangeWorksAfterTheUpgrade) {
    SchedulerDatabase db;
    ASSERT_TRUE(db.open(scratch->location()).ok());
    ASSERT_TRUE(db.markScheduleChanged({"LOBBY"}).ok());
    auto row = db.display("Lobby");
    EXPECT_TRUE((*row)->scheduleChanged);
    EXPECT_TRUE((*row)->lastUpdate.has_value());
}

// An upgrade step that cannot run: the old entries table is a view here.
TEST_P(OldSchema, AFailedUpgradeStepIsReportedAndTheOpenGoesOn) {
    ASSERT_TRUE(scratch->exec("ALTER TABLE PlayFileRegistry RENAME TO OldEntries"))
        << scratch->lastError();
    ASSERT_TRUE(scratch->exec("CREATE VIEW PlayFileRegistry AS SELECT * FROM OldEntries"))
        << scratch->lastError();
    SchedulerDatabase db;
    DbStatus s = db.open(scratch->location());
    ASSERT_TRUE(s.ok()) << s.text();
    EXPECT_NE(ErrorReport::lastReport().find("PlayEntryNumber"), std::string::npos)
        << ErrorReport::lastReport();
    // What does not need the column works; what needs it says why it fails.
    auto row = db.display("Lobby");
    ASSERT_TRUE(row.ok() && row->has_value()) << row.error();
    auto entries = db.entriesOfDisplay("lobby");
    ASSERT_FALSE(entries.ok());
    EXPECT_NE(entries.error().find("lacks the column PlayEntryNumber"), std::string::npos)
        << entries.error();
}

INSTANTIATE_TEST_SUITE_P(Engines, OldSchema,
                         ::testing::Values(DbEngine::SQLite, DbEngine::PostgreSQL), engineName);

TEST(SchedulerDatabaseOpen, AMissingFileIsCreatedOnlyWhenAsked) {
    const std::string path = (makeTempDir("open") / "sub" / "admin.mdb").string();
    SchedulerDatabase db;
    OpenOptions options;
    options.createIfMissing = false;
    DbStatus s = db.open(path, options);
    EXPECT_EQ(s.kind(), DbErrorKind::OpenFailed);
    EXPECT_NE(s.text().find("does not exist"), std::string::npos) << s.text();
    EXPECT_FALSE(db.isOpen());
    ASSERT_TRUE(db.open(path).ok());
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(db.engine(), SchedulerDatabase::Engine::SQLite);
}

TEST(SchedulerDatabaseOpen, AFileThatIsNoDatabaseIsRefused) {
    const auto path = makeTempDir("open") / "admin.mdb";
    std::string bytes = "Standard Jet DB";
    bytes += std::string(4, '\0') + std::string(4096, 'x');
    writeBytes(path, bytes);
    SchedulerDatabase db;
    DbStatus s = db.open(path.string());
    EXPECT_FALSE(s.ok());
    EXPECT_FALSE(db.isOpen());
}

TEST(SchedulerDatabaseOpen, AWindowsStylePathFindsTheFileWhateverItsCase) {
    const auto dir = makeTempDir("open");
    {
        SchedulerDatabase db;
        ASSERT_TRUE(db.open((dir / "Admin.mdb").string()).ok());
        ASSERT_TRUE(db.registerDisplay(displayRecord("Lobby"), true).ok());
    }
    std::string windows = dir.string() + "\\ADMIN.MDB";
    SchedulerDatabase db;
    OpenOptions options;
    options.createIfMissing = false;
    ASSERT_TRUE(db.open(windows, options).ok());
    EXPECT_EQ(db.displays()->size(), 1u);
}

TEST(SchedulerDatabaseOpen, AnUnreachableServerFailsWithoutShowingThePassword) {
    SchedulerDatabase db;
    OpenOptions options;
    options.retry.attempts = 1;
    DbStatus s =
        db.open("postgresql://someone:S3cretPass@127.0.0.1:1/nowhere?connect_timeout=2", options);
    EXPECT_EQ(s.kind(), DbErrorKind::OpenFailed);
    EXPECT_EQ(s.text().find("S3cretPass"), std::string::npos) << s.text();
    EXPECT_NE(s.text().find("nowhere"), std::string::npos) << s.text();
    EXPECT_FALSE(db.isOpen());
}

TEST(StrTran, ReplacesEveryOccurrenceLeftToRightWithoutOverlaps) {
    EXPECT_EQ(StrTran("a|b||c", "|", "l"), "albllc");
    EXPECT_EQ(StrTran("aaa", "aa", "b"), "ba");
    EXPECT_EQ(StrTran("", "|", "l"), "");
    EXPECT_EQ(StrTran("Lobby", "x", "y"), "Lobby");
}

}  // namespace
}  // namespace lumi::test
