/*
 * Exercises SchedulerDatabase against real databases, from registering displays and queueing
 * entries to the engine's passes, reports and locks. Tests on SchedulerDbTest run once per engine:
 * db is the object under test, and scratch is a second connection whose raw SQL prepares or reads
 * rows without going through db. Most follow one path: register a display, queue entries, apply
 * the step in question, read the rows back. The plain tests open several SchedulerDatabase objects
 * to play competing programs or machines. Where a test replaces the clock, time zone or file
 * system probe, a local object puts it back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/Clock.h"
#include "scheduling/database/DatabaseLocation.h"
#include "scheduling/database/SchedulerDatabase.h"
#include "scheduling/database/tests/SchedulerTestSupport.h"
#include "tests/support/Eventually.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::test {
namespace {

using namespace std::chrono_literals;

// The times are offsets in minutes handed to minutesAfterBase, so a test can compare them exactly
// after a round trip; negative offsets lie before the base, as the daily report test uses them.
// Author and action stay unset here, and QueueingWritesTheEntryAndMarksTheDisplay shows that they
// are then stored as sched::kSchedulerUser and sched::kQueued.
NewScheduleEntry newEntry(const std::string& file, const std::string& display, int startMin = 0,
                          int stopMin = 60) {
    NewScheduleEntry e;
    e.fileName = file;
    e.displayName = display;
    e.startTime = minutesAfterBase(startMin);
    e.stopTime = minutesAfterBase(stopMin);
    e.reoccuranceCode = 508;
    return e;
}

// Queues an entry that is expected to succeed and hands back its id. A repeat for the same file
// and display yields the id of the existing entry, which several tests rely on. A test that
// expects a refusal calls queueEntry itself and looks at the status, because this helper reports
// an error as a test failure.
std::int64_t queued(SchedulerDatabase& db, const NewScheduleEntry& e,
                    QueueMode mode = QueueMode::OverwriteAll) {
    auto id = db.queueEntry(e, mode);
    EXPECT_TRUE(id.ok()) << id.error();
    return id.value();
}

TEST_P(SchedulerDbTest, FreshDatabaseIsEmptyAndHasAClock) {
    auto rows = db.displays();
    ASSERT_TRUE(rows.ok()) << rows.error();
    EXPECT_TRUE(rows->empty());
    auto now = db.now();
    ASSERT_TRUE(now.ok()) << now.error();
    // Five minutes of slack, as now() may come from a database server whose clock differs from the
    // one of the test machine.
    EXPECT_LT(std::chrono::abs(*now - std::chrono::system_clock::now()), std::chrono::minutes(5));
    EXPECT_EQ(db.engine(), GetParam() == DbEngine::SQLite ? SchedulerDatabase::Engine::SQLite
                                                          : SchedulerDatabase::Engine::PostgreSQL);
}

// The server's time keeps its fraction of a second under a comma-decimal
// locale (it comes as "1734460800.123456").
TEST_P(SchedulerDbTest, ServerTimeReadsWhateverTheLocale) {
    if (GetParam() != DbEngine::PostgreSQL) GTEST_SKIP() << "the embedded file uses the clock";
    lumi::test::ScopedNumericLocale comma({"de_DE.UTF-8", "de_DE.utf8", "de_DE"});
    ASSERT_TRUE(comma.ok())
        << "no comma-decimal locale (scripts/install-deps.sh makes de_DE.UTF-8)";
    // A server time can fall on a whole second by chance, so up to five readings are taken and one
    // with a fraction is enough. A parser that stopped at the decimal point would give zero each
    // time.
    bool fraction = false;
    for (int i = 0; i < 5 && !fraction; ++i) {
        const auto now = db.now();
        ASSERT_TRUE(now.ok()) << now.error();
        EXPECT_LT(std::chrono::abs(*now - std::chrono::system_clock::now()),
                  std::chrono::minutes(5));
        // For the time 1734460800.123456 the count is 1734460800123456 microseconds, and the
        // remainder by 1000000 is 123456, not 0.
        fraction =
            std::chrono::duration_cast<std::chrono::microseconds>(now->time_since_epoch()).count() %
                1000000 !=
            0;
    }
    EXPECT_TRUE(fraction) << "the server's fraction of a second was lost";
}

// Names that would change a statement if they were spliced into it.
const char* const kAwkward[] = {
    "Chef's Special",  "Menu|Lunch",      "Lobby; DROP TABLE SignList",
    "Gate -- east",    "O'Neil|East';--", "x'); DELETE FROM PlayFileRegistry; --",
    "Caf\xe9 \x80uro",
};

// The names are all stored before the first is looked up, so a statement that one of them managed
// to change could also damage the rows of the others and be noticed. The last name holds the bytes
// 0xE9 and 0x80, which are not valid UTF-8 where they stand, and has to come back byte for byte as
// well.
TEST_P(SchedulerDbTest, AwkwardNamesAreStoredAndFoundExactly) {
    for (const char* name : kAwkward) {
        ASSERT_TRUE(db.registerDisplay(displayRecord(name), true).ok()) << name;
        const std::string file = std::string("C:\\Shows\\") + name + ".LQ3";
        queued(db, newEntry(file, name));
    }
    for (const char* name : kAwkward) {
        auto row = db.display(name);
        ASSERT_TRUE(row.ok()) << row.error();
        ASSERT_TRUE(row->has_value()) << name;
        EXPECT_EQ((*row)->displayId, name);
        auto enabled = db.isDisplayEnabled(name);
        EXPECT_TRUE(enabled.ok() && *enabled) << name;
        const std::string file = std::string("C:\\Shows\\") + name + ".LQ3";
        auto found = db.findEntries(file, name);
        ASSERT_TRUE(found.ok()) << found.error();
        ASSERT_EQ(found->size(), 1u) << name;
        EXPECT_EQ(found->front().fileName, file);
        EXPECT_EQ(found->front().displayName, name);
    }
    // Seven displays and seven entries must be left: fewer would mean that a name deleted rows,
    // more that one was stored twice.
    auto all = db.displays();
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all->size(), std::size(kAwkward));
    EXPECT_EQ(scratch->scalar("SELECT COUNT(*) FROM PlayFileRegistry").toInt(),
              static_cast<int>(std::size(kAwkward)));
}

// Text with a zero byte: SQLite keeps it whole; PostgreSQL, which takes text
// as C strings, refuses it on every write rather than storing it cut short.
TEST_P(SchedulerDbTest, TextWithAZeroByteIsKeptOrRefusedNeverCut) {
    // The explicit lengths matter: built from the literal alone, the string would end at the first
    // zero byte and hold just "nul". The counts are 3 + 1 + 4 = 8 here, 16 for the file and 5 + 1
    // + 4 = 10 for the other name.
    const std::string name("nul\0byte", 8);
    const std::string file("C:\\Shows\\a\0b.LQ3", 16);
    const std::string other("other\0zero", 10);
    const bool keeps = GetParam() == DbEngine::SQLite;
    // Plain gives the rename something to work on: its own name is ordinary, so a refusal of
    // renameDisplay has to be due to the new name.
    ASSERT_TRUE(db.registerDisplay(displayRecord("Plain"), true).ok());
    const DbStatus reg = db.registerDisplay(displayRecord(name), true);
    EXPECT_EQ(reg.ok(), keeps) << reg.text();
    const auto entry = db.queueEntry(newEntry(file, name), QueueMode::OverwriteAll);
    EXPECT_EQ(entry.ok(), keeps) << entry.error();
    const DbStatus renamed = db.renameDisplay("Plain", other);
    EXPECT_EQ(renamed.ok(), keeps) << renamed.text();
    // On PostgreSQL the three refused writes must leave no trace: Plain is still the one display,
    // under its old name, and no entry was added. The reads below expect the rows that SQLite
    // kept, hence the return.
    if (!keeps) {
        EXPECT_EQ(reg.kind(), DbErrorKind::InvalidInput);
        EXPECT_EQ(entry.status().kind(), DbErrorKind::InvalidInput);
        auto rows = db.displays();
        ASSERT_TRUE(rows.ok());
        ASSERT_EQ(rows->size(), 1u);
        EXPECT_EQ(rows->front().displayId, "Plain");
        EXPECT_EQ(scratch->scalar("SELECT COUNT(*) FROM PlayFileRegistry").toInt(), 0);
        return;
    }
    auto row = db.display(name);
    ASSERT_TRUE(row.ok() && row->has_value());
    EXPECT_EQ((*row)->displayId, name);
    auto found = db.findEntries(file, name);
    ASSERT_TRUE(found.ok()) << found.error();
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->front().fileName, file);
}

TEST_P(SchedulerDbTest, NamesCompareWithoutLetterCase) {
    ASSERT_TRUE(db.registerDisplay(displayRecord("Lobby"), true).ok());
    auto row = db.display("lobby");
    ASSERT_TRUE(row.ok());
    ASSERT_TRUE(row->has_value());
    EXPECT_EQ((*row)->displayId, "Lobby");
    EXPECT_TRUE(*db.isDisplayEnabled("LOBBY"));
    // The same display under another case replaces the row, never adds one.
    ASSERT_TRUE(db.registerDisplay(displayRecord("LOBBY"), false).ok());
    EXPECT_EQ(db.displays()->size(), 1u);
    EXPECT_FALSE(*db.isDisplayEnabled("Lobby"));

    // The second registration left the display disabled; it is enabled again through yet another
    // spelling before entries are queued.
    ASSERT_TRUE(db.setDisplayEnabled("lobby", true).ok());
    std::int64_t id = queued(db, newEntry("C:\\A.LQ3", "lobby"));
    // File and display differ from the first entry in letter case alone, so this has to overwrite
    // it and return its id rather than add a row.
    std::int64_t again = queued(db, newEntry("c:\\a.lq3", "LOBBY", 5, 65));
    EXPECT_EQ(id, again);  // one entry, overwritten
    EXPECT_EQ(db.entriesOfDisplay("Lobby")->size(), 1u);
}

TEST_P(SchedulerDbTest, QueueingWritesTheEntryAndMarksTheDisplay) {
    ASSERT_TRUE(db.registerDisplay(displayRecord("Lobby"), true).ok());
    auto id = db.queueEntry(newEntry("C:\\Shows\\A.LQ3", "Lobby", 10, 70), QueueMode::OverwriteAll);
    ASSERT_TRUE(id.ok()) << id.error();
    auto e = db.entry(*id);
    ASSERT_TRUE(e.ok() && e->has_value());
    EXPECT_EQ((*e)->author, sched::kSchedulerUser);
    EXPECT_EQ((*e)->userAction, sched::kQueued);
    EXPECT_EQ((*e)->reoccuranceCode, 508);
    EXPECT_EQ((*e)->startTime, minutesAfterBase(10));
    EXPECT_EQ((*e)->stopTime, minutesAfterBase(70));
    EXPECT_FALSE((*e)->sentTime.has_value());
    EXPECT_TRUE((*e)->dateCreated.has_value());
    auto row = db.display("Lobby");
    EXPECT_TRUE((*row)->scheduleChanged);
    ASSERT_TRUE((*row)->lastUpdate.has_value());

    // Overwriting re-queues: state, times and sent time start afresh.
    ASSERT_TRUE(db.markEntrySent(*id).ok());
    // Sending and failing leave a sent time and the action Xmit Error behind. Without them the
    // checks after the re-queue would also pass if overwriting kept the old state.
    ASSERT_TRUE(db.recordEntryFailed(*id).ok());
    NewScheduleEntry later = newEntry("C:\\Shows\\A.LQ3", "Lobby", 20, 80);
    later.reoccuranceCode = -1;
    EXPECT_EQ(queued(db, later), *id);
    e = db.entry(*id);
    EXPECT_EQ((*e)->userAction, sched::kQueued);
    EXPECT_EQ((*e)->reoccuranceCode, -1);
    EXPECT_EQ((*e)->startTime, minutesAfterBase(20));
    EXPECT_FALSE((*e)->sentTime.has_value());
}

// The first and third entry name the same file and display, the display in different case, so
// three inputs give two rows and ids of the form x, y, x. The start of 30 minutes that remains
// shows the order: had the first been written last, it would read 10.
TEST_P(SchedulerDbTest, ABatchQueuesEveryEntryInOrder) {
    ASSERT_TRUE(db.registerDisplay(displayRecord("Lobby"), true).ok());
    ASSERT_TRUE(db.registerDisplay(displayRecord("Hall"), true).ok());
    auto ids =
        db.queueEntries({newEntry("A.LQ3", "Lobby", 10, 70), newEntry("B.LQ3", "Hall", 20, 80),
                         newEntry("A.LQ3", "LOBBY", 30, 90)},
                        QueueMode::OverwriteAll);
    ASSERT_TRUE(ids.ok()) << ids.error();
    ASSERT_EQ(ids->size(), 3u);
    EXPECT_EQ((*ids)[2], (*ids)[0]);  // the third overwrites the first
    auto first = db.entry((*ids)[0]);
    auto second = db.entry((*ids)[1]);
    ASSERT_TRUE(first.ok() && first->has_value() && second.ok() && second->has_value());
    EXPECT_EQ((*first)->startTime, minutesAfterBase(30));
    EXPECT_EQ((*second)->displayName, "Hall");
    EXPECT_TRUE((*db.display("Hall"))->scheduleChanged);
}

TEST_P(SchedulerDbTest, RemoteModeOverwritesOnlyTheFirstMatchingEntry) {
    // Two rows for one playfile and display, as an older database may hold.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(scratch->exec(
            "INSERT INTO PlayFileRegistry (File_Name, Display_Name, User_Action, Author) "
            "VALUES ('R.LQ3', 'Gate', 'Queued', 'Someone')"))
            << scratch->lastError();
    // The pair had to be inserted by hand, as queueing the same file and display again reuses the
    // row. With OverwriteFirst one row takes the new author and action, and the other keeps
    // Someone.
    NewScheduleEntry e = newEntry("R.LQ3", "Gate");
    e.author = sched::kRemoteAuthor;
    e.userAction = sched::kCanceled;
    queued(db, e, QueueMode::OverwriteFirst);
    auto rows = db.findEntries("R.LQ3", "Gate");
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ(rows->at(0).author, sched::kRemoteAuthor);
    EXPECT_EQ(rows->at(0).userAction, sched::kCanceled);
    EXPECT_EQ(rows->at(1).author, "Someone");
}

// The user's display list and the displays it dropped since the last export:
// listed rows refreshed, new ones inserted, dropped ones deleted; other
// users' access rows stay.
TEST_P(SchedulerDbTest, ExportMakesTheTablesMatchTheDisplayList) {
    // There is one display for each outcome: A is listed as "a" and gets refreshed, B has no row
    // yet and is inserted, and C is named as dropped and deleted. Listed and dropped names are
    // both matched to the rows without regard to letter case.
    ASSERT_TRUE(db.registerDisplay(displayRecord("A"), true).ok());
    ASSERT_TRUE(db.registerDisplay(displayRecord("C"), true).ok());
    ASSERT_TRUE(
        scratch->exec("INSERT INTO UserAccess (User_Name, DisplayID) VALUES ('Someone', 'A')"));
    auto counts = db.exportDisplayList({displayRecord("a", 2), displayRecord("B", 3)},
                                       ExportEnabled::KeepExistingNewDisabled, {"c"});
    ASSERT_TRUE(counts.ok()) << counts.error();
    EXPECT_EQ(counts->updated, 1);
    EXPECT_EQ(counts->inserted, 1);
    EXPECT_EQ(counts->deleted, 1);
    auto rows = db.displays();
    ASSERT_EQ(rows->size(), 2u);
    // A is refreshed from a record built with 2, which fills the port and the address and empties
    // the baud rate and the telephone. Under KeepExistingNewDisabled the row that was already
    // there stays Enabled.
    const SignListRow& a = rows->at(0);
    EXPECT_EQ(a.displayId, "A");  // keeps its own letter case
    EXPECT_EQ(a.enabled, "Enabled");
    EXPECT_EQ(a.commPort, "3001");  // network display: the address and its port
    EXPECT_EQ(a.ipAddress, "10.0.0.7");
    EXPECT_EQ(a.baudRate, "");
    EXPECT_EQ(a.telephone, "");
    // B is inserted from a record built with 3 and still gets port, address and telephone
    // together. An existing row refreshed with 3 ends with an empty address instead, as
    // RefreshUpdatesAndDeletesButNeverAdds shows. Being new, B starts Disabled.
    const SignListRow& b = rows->at(1);
    EXPECT_EQ(b.displayId, "B");
    EXPECT_EQ(b.enabled, "Disabled");
    EXPECT_EQ(b.commPort, "3001");  // a new row gets all four
    EXPECT_EQ(b.ipAddress, "10.0.0.7");
    EXPECT_EQ(b.telephone, "555-0101");
    EXPECT_EQ(b.displayLocation, "Somewhere");
    EXPECT_EQ(b.romVersion, "1");
    EXPECT_EQ(b.maxFrameEntries, 2000);
    EXPECT_EQ(b.displayManager, "Lumicue3 Display Scheduler");
    EXPECT_EQ(b.showByDefault, "Blank Screen");
    EXPECT_EQ(b.displayHeight, 16);
    EXPECT_EQ(b.displayWidth, 96);
    // The sort uses the lower-case name so that "a" comes before "B" on both engines; a bytewise
    // sort would put "B" first and swap the rows checked below.
    auto users = scratch->rows(
        "SELECT User_Name, DisplayID FROM UserAccess WHERE User_Name <> 'Someone' "
        "ORDER BY lower(DisplayID)");
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0][0].toString(), "Lumicue3SchedulerUserNYX");
    EXPECT_EQ(users[0][1].toString(), "a");  // the display file's letter case
    EXPECT_EQ(users[1][1].toString(), "B");
    EXPECT_EQ(
        scratch->scalar("SELECT COUNT(*) FROM UserAccess WHERE User_Name = 'Someone'").toInt(), 1);

    ASSERT_TRUE(
        db.exportDisplayList({displayRecord("A"), displayRecord("B")}, ExportEnabled::EnableAll)
            .ok());
    auto enabledRows = db.displays();
    for (const auto& r : *enabledRows) EXPECT_EQ(r.enabled, "Enabled") << r.displayId;

    // An empty list deletes nothing by itself; A and B go because they are named as dropped.
    ASSERT_TRUE(db.exportDisplayList({}, ExportEnabled::KeepExistingNewDisabled, {"A", "B"}).ok());
    EXPECT_TRUE(db.displays()->empty());
    EXPECT_EQ(
        scratch->scalar("SELECT COUNT(*) FROM UserAccess WHERE User_Name <> 'Someone'").toInt(), 0);
}

// Another user's displays on the same database: a list that does not hold
// them, and did not drop them, leaves their rows and access as they are,
// the scheduler user's access rows written once each.
TEST_P(SchedulerDbTest, ExportKeepsTheDisplaysOfOtherUsers) {
    // Both exports write access rows for the same scheduler user, so the two lists stand for two
    // people who share the database. Hers is in the first list only and Shared in both, spelled
    // differently the second time.
    ASSERT_TRUE(db.exportDisplayList({displayRecord("Hers"), displayRecord("Shared")},
                                     ExportEnabled::EnableAll)
                    .ok());
    auto counts = db.exportDisplayList({displayRecord("His"), displayRecord("shared")},
                                       ExportEnabled::KeepExistingNewDisabled);
    ASSERT_TRUE(counts.ok()) << counts.error();
    EXPECT_EQ(counts->updated, 1);
    EXPECT_EQ(counts->inserted, 1);
    EXPECT_EQ(counts->deleted, 0);
    std::vector<std::string> names;
    auto rows = db.displays();
    ASSERT_TRUE(rows.ok());
    for (const auto& r : *rows) names.push_back(r.displayId + " " + r.enabled);
    // His is new and starts Disabled, while Shared keeps its first spelling and the Enabled it got
    // from the first export.
    EXPECT_EQ(names, (std::vector<std::string>{"Hers Enabled", "His Disabled", "Shared Enabled"}));
    // Three access rows exist by now, but userDisplays leaves out His, whose display is disabled,
    // and so returns two.
    auto access = db.userDisplays(sched::kSchedulerUser);
    ASSERT_TRUE(access.ok());
    EXPECT_EQ(access->size(), 2u) << "the enabled rows, each once";
    EXPECT_EQ(scratch->scalar("SELECT COUNT(*) FROM UserAccess").toInt(), 3);
    // Her list again, with Shared dropped: its row and access go, His stays.
    ASSERT_TRUE(
        db.exportDisplayList({displayRecord("Hers")}, ExportEnabled::EnableAll, {"Shared"}).ok());
    names.clear();
    rows = db.displays();
    ASSERT_TRUE(rows.ok());
    for (const auto& r : *rows) names.push_back(r.displayId);
    EXPECT_EQ(names, (std::vector<std::string>{"Hers", "His"}));
    EXPECT_EQ(scratch->scalar("SELECT COUNT(*) FROM UserAccess").toInt(), 2);
}

// A display one user dropped stays while entries (of any author) that have
// not ended still need it; the export says which rows it wrote and which it
// kept, and only those are remembered as the user's.
TEST_P(SchedulerDbTest, ADroppedDisplayStaysWhileEntriesStillNeedIt) {
    ASSERT_TRUE(
        db.exportDisplayList({displayRecord("Mine"), displayRecord("Busy"), displayRecord("Idle")},
                             ExportEnabled::EnableAll)
            .ok());
    const auto now = db.now();
    ASSERT_TRUE(now.ok());
    // Times are taken from the database clock because the outcome depends on what has ended by
    // now. Busy has an entry by another author with an hour left; the one entry of Idle ended an
    // hour ago, so it does not hold its display back.
    NewScheduleEntry live = newEntry("/data/Live.LQ3", "Busy");
    live.author = "Someone Else";
    live.startTime = *now - 1h;
    live.stopTime = *now + 1h;
    NewScheduleEntry ended = newEntry("/data/Ended.LQ3", "Idle");
    ended.startTime = *now - 2h;
    ended.stopTime = *now - 1h;
    queued(db, live);
    queued(db, ended);
    // The first round refreshes and the second exports. Both must write Mine and keep Busy, which
    // is reported in its stored spelling though dropped as "busy". Idle is dropped in the second
    // round only, hence 0 and then 1 deletions. New is listed in the first round, where a refresh
    // must not add it, so it is missing from the final names as well.
    for (const bool refresh : {true, false}) {
        auto counts =
            refresh ? db.refreshDisplayRows({displayRecord("Mine"), displayRecord("New")}, {"busy"})
                    : db.exportDisplayList({displayRecord("Mine")}, ExportEnabled::EnableAll,
                                           {"busy", "Idle"});
        ASSERT_TRUE(counts.ok()) << counts.error();
        EXPECT_EQ(counts->written, std::vector<std::string>{"Mine"}) << "no row for New";
        EXPECT_EQ(counts->kept, std::vector<std::string>{"Busy"});
        EXPECT_EQ(counts->deleted, refresh ? 0 : 1);
    }
    std::vector<std::string> names;
    auto rows = db.displays();
    ASSERT_TRUE(rows.ok());
    for (const auto& r : *rows) names.push_back(r.displayId);
    EXPECT_EQ(names, (std::vector<std::string>{"Busy", "Mine"}));
    auto entries = db.entriesOfDisplay("Busy");
    ASSERT_TRUE(entries.ok());
    EXPECT_EQ(entries->size(), 1u);
    auto access = db.userDisplays(sched::kSchedulerUser);
    ASSERT_TRUE(access.ok());
    EXPECT_EQ(access->size(), 2u) << "the kept display keeps its access row";
}

// Name locks of a scheduler in one schema never hold back the writers or
// the pass start of a scheduler in another schema of the same server
// database (a writer there holds its display's lock and its mark for long).
TEST(SchedulerDbLocks, SchedulersInOtherSchemasNeverWaitOnEachOther) {
    ScratchDatabase here(DbEngine::PostgreSQL), there(DbEngine::PostgreSQL);
    if (!here.skipReason().empty()) GTEST_SKIP() << here.skipReason();
    SchedulerDatabase slow, quick;
    const std::string schema = there.scalar("SELECT current_schema()").toString().toStdString();
    const std::string slowName = schema + "_slow";
    // slow works in the schema of there and quick in that of here. The location already carries a
    // query part, so another parameter can be appended with "&"; the application name singles out
    // this backend in pg_stat_activity.
    ASSERT_TRUE(slow.open(there.location() + "&application_name=" + slowName).ok());
    OpenOptions once;
    // With a single attempt, a busy error on a held lock reaches the checks below instead of being
    // hidden by a retry.
    once.retry.attempts = 1;
    ASSERT_TRUE(quick.open(here.location(), once).ok());
    for (SchedulerDatabase* db : {&slow, &quick})
        ASSERT_TRUE(db->registerDisplay(displayRecord("Lobby"), true).ok());
    // The trigger sleeps 8 seconds inside the writer's own statement when a row is marked as
    // changed. PostgreSQL keeps locks until the transaction ends, so whatever the writer has
    // locked by then stays locked for that time.
    ASSERT_TRUE(there.exec(QString::fromStdString(
        "CREATE FUNCTION " + schema +
        ".slow_mark() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF NEW.Schedule_Changed THEN PERFORM pg_sleep(8); END IF; RETURN NEW; END $$")))
        << there.lastError();
    ASSERT_TRUE(
        there.exec(QString::fromStdString("CREATE TRIGGER slow_mark BEFORE UPDATE ON " + schema +
                                          ".SignList FOR EACH ROW EXECUTE "
                                          "FUNCTION " +
                                          schema + ".slow_mark()")))
        << there.lastError();
    std::atomic<bool> slowDone{false};
    std::thread writer([&] {
        slowDone =
            slow.queueEntry(newEntry("/data/Slow.LQ3", "Lobby"), QueueMode::OverwriteAll).ok();
    });
    // Only the slow writer's own backend counts: other tests sleep on the server too.
    const bool holding = eventually(
        [&] {
            return there
                       .scalar(
                           "SELECT count(*) FROM pg_stat_activity WHERE application_name = ? "
                           "AND wait_event = 'PgSleep'",
                           {QString::fromStdString(slowName)})
                       .toInt() > 0;
        },
        60s, 20ms);
    // Both calls run while the other writer sleeps. Their results are kept and checked after the
    // join: an ASSERT that failed earlier would leave the test with a joinable std::thread, whose
    // destructor ends the whole process.
    const auto start = quick.passStart();
    const auto id = quick.queueEntry(newEntry("/data/Quick.LQ3", "Lobby"), QueueMode::OverwriteAll);
    writer.join();
    ASSERT_TRUE(holding) << "the other writer never reached its mark";
    EXPECT_TRUE(slowDone);
    EXPECT_TRUE(start.ok()) << start.status().text();
    EXPECT_TRUE(id.ok()) << id.error();
}

// Two connections whose search paths name the same schema in other words
// still exclude each other: a pass start on one waits for a writer on the
// other that holds its mark, and then reads what that writer queued.
TEST(SchedulerDbLocks, OneSchemaNamedInOtherWordsIsOneScope) {
    ScratchDatabase scratch(DbEngine::PostgreSQL);
    if (!scratch.skipReason().empty()) GTEST_SKIP() << scratch.skipReason();
    SchedulerDatabase writer, pass;
    const std::string schema = scratch.scalar("SELECT current_schema()").toString().toStdString();
    const std::string writerName = schema + "_writer";
    ASSERT_TRUE(writer.open(scratch.location() + "&application_name=" + writerName).ok());
    // "public" holds no tables of the scheduler: both resolve to one schema.
    ASSERT_TRUE(pass.open(scratch.location() + "%2Cpublic").ok());
    ASSERT_TRUE(writer.registerDisplay(displayRecord("Lobby"), true).ok());
    // The sleep holds the writer's mark uncommitted for 2 seconds. A pass on the other connection
    // that did not wait could start and read in that time without seeing the new entry.
    ASSERT_TRUE(scratch.exec(QString::fromStdString(
        "CREATE FUNCTION " + schema +
        ".held_mark() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF NEW.Schedule_Changed THEN PERFORM pg_sleep(2); END IF; RETURN NEW; END $$")))
        << scratch.lastError();
    ASSERT_TRUE(scratch.exec(QString::fromStdString(
        "CREATE TRIGGER held_mark BEFORE UPDATE ON " + schema +
        ".SignList FOR EACH ROW EXECUTE FUNCTION " + schema + ".held_mark()")))
        << scratch.lastError();
    // This local hides the queued() helper; the thread calls queueEntry itself and stores whether
    // it succeeded.
    std::atomic<bool> queued{false};
    std::thread write([&] {
        queued =
            writer.queueEntry(newEntry("/data/Held.LQ3", "Lobby"), QueueMode::OverwriteAll).ok();
    });
    // Only the writer's own backend counts: other tests sleep on the server too.
    const bool holding = eventually(
        [&] {
            return scratch
                       .scalar(
                           "SELECT count(*) FROM pg_stat_activity WHERE application_name = ? "
                           "AND wait_event = 'PgSleep'",
                           {QString::fromStdString(writerName)})
                       .toInt() > 0;
        },
        60s, 20ms);
    // passStart has to block until the writer is done, and the read comes after it. Both happen
    // before the join, so the join cannot be what makes the entry visible.
    const auto start = pass.passStart();
    const auto seen = pass.findEntries("/data/Held.LQ3", "Lobby");
    write.join();
    ASSERT_TRUE(holding) << "the writer never reached its mark";
    EXPECT_TRUE(queued);
    ASSERT_TRUE(start.ok()) << start.status().text();
    ASSERT_TRUE(seen.ok()) << seen.error();
    EXPECT_EQ(seen->size(), 1u) << "the pass started before the writer that held its mark ended";
}

TEST_P(SchedulerDbTest, RefreshUpdatesAndDeletesButNeverAdds) {
    for (const char* n : {"lobby", "Stage", "Old"})
        ASSERT_TRUE(db.registerDisplay(displayRecord(n), false).ok());
    // Two columns are given foreign values so that the refresh can be seen to rewrite one and
    // leave the other: Display_Manager goes back to the scheduler's name, ShowbyDefault stays Last
    // Playfile.
    ASSERT_TRUE(scratch->exec(
        "UPDATE SignList SET ShowbyDefault = 'Last Playfile', Display_Manager = 'Other'"));
    // The lobby row is refreshed from a record built with 3 and Stage from one built with 2. The
    // first ends with a telephone number and an empty address, the second with the port and the
    // address.
    SchedulerDisplayRecord lobby = displayRecord("Lobby", 3);
    lobby.width = 8;
    // Old is not the list's to delete until the list says it dropped it.
    auto kept = db.refreshDisplayRows({lobby, displayRecord("Stage", 2), displayRecord("Gate")});
    ASSERT_TRUE(kept.ok()) << kept.error();
    EXPECT_EQ(kept->deleted, 0);
    EXPECT_EQ(db.displays()->size(), 3u);
    // The same list again, now with Old named as dropped. Gate has had no row throughout and gets
    // none, so two updates and one deletion remain.
    auto counts =
        db.refreshDisplayRows({lobby, displayRecord("Stage", 2), displayRecord("Gate")}, {"Old"});
    ASSERT_TRUE(counts.ok()) << counts.error();
    EXPECT_EQ(counts->updated, 2);
    EXPECT_EQ(counts->deleted, 1);
    EXPECT_EQ(counts->inserted, 0);
    auto rows = db.displays();
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ(rows->at(0).displayId, "lobby");
    EXPECT_EQ(rows->at(0).displayWidth, 8);
    EXPECT_EQ(rows->at(0).telephone, "555-0101");
    EXPECT_EQ(rows->at(0).ipAddress, "");
    EXPECT_EQ(rows->at(0).displayManager, "Lumicue3 Display Scheduler");
    EXPECT_EQ(rows->at(0).showByDefault, "Last Playfile");  // not this routine's column
    EXPECT_EQ(rows->at(1).displayId, "Stage");
    EXPECT_EQ(rows->at(1).commPort, "3001");  // the network port
    EXPECT_EQ(rows->at(1).ipAddress, "10.0.0.7");
}

// Every existing row gets its own display's values, whatever the order of
// the list and the rows' letter case; a dropped row between them goes.
TEST_P(SchedulerDbTest, ExportRefreshesEachRowFromItsOwnDisplay) {
    for (const char* name : {"d1", "D2", "d3", "Gone", "d4"})
        ASSERT_TRUE(db.registerDisplay(displayRecord(name), true).ok());
    std::vector<SchedulerDisplayRecord> list;
    for (const char* name : {"D4", "d2", "D1", "d3"}) {
        list.push_back(displayRecord(name, 2));
        // Height and type are derived from the digit in the name, so D4 gets 40 and T4. The digit
        // is the same in either letter case, which lets the check below work out the expected
        // values from the stored name; a row refreshed from the wrong display would show another
        // number.
        list.back().height = 10 * (name[1] - '0');
        list.back().displayType = std::string("T") + name[1];
    }
    // The list runs 4, 2, 1, 3 while the rows were added as 1, 2, 3, Gone, 4, so pairing them by
    // position would mix them up.
    auto counts = db.exportDisplayList(list, ExportEnabled::EnableAll, {"Gone"});
    ASSERT_TRUE(counts.ok()) << counts.error();
    EXPECT_EQ(counts->updated, 4);
    EXPECT_EQ(counts->deleted, 1);
    auto rows = db.displays();
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 4u);
    for (const auto& row : *rows) {
        const int n = row.displayId.back() - '0';
        EXPECT_EQ(row.displayHeight, 10 * n) << row.displayId;
        EXPECT_EQ(row.displayType, "T" + std::to_string(n)) << row.displayId;
        EXPECT_EQ(row.commPort, "3001") << row.displayId;  // the network port
    }
}

TEST_P(SchedulerDbTest, EngineAddsOnlyMissingDisplays) {
    ASSERT_TRUE(db.registerDisplay(displayRecord("Lobby"), false).ok());
    // Lobby has a row and stays disabled. Gate is added, enabled, and "gate" is by then the same
    // display, so the count is 1. The two access rows are Lobby's from its registration and
    // Gate's.
    auto n = db.addMissingDisplays(
        {displayRecord("Lobby"), displayRecord("Gate"), displayRecord("gate")});
    ASSERT_TRUE(n.ok()) << n.error();
    EXPECT_EQ(*n, 1);
    EXPECT_FALSE(*db.isDisplayEnabled("Lobby"));
    EXPECT_TRUE(*db.isDisplayEnabled("Gate"));
    EXPECT_EQ(scratch->scalar("SELECT COUNT(*) FROM UserAccess").toInt(), 2);
}

TEST_P(SchedulerDbTest, RenameMovesTheNameInEveryTable) {
    ASSERT_TRUE(db.registerDisplay(displayRecord("Lobby"), true).ok());
    ASSERT_TRUE(db.registerDisplay(displayRecord("Gate"), true).ok());
    queued(db, newEntry("A.LQ3", "Lobby"));
    // The old name is given in lower case and still matches, and the entry and the access row have
    // to follow the display. The apostrophe in the new name must survive in each of the tables.
    ASSERT_TRUE(db.renameDisplay("lobby", "Foyer's").ok());
    EXPECT_FALSE(db.display("Lobby")->has_value());
    EXPECT_TRUE(db.display("Foyer's")->has_value());
    EXPECT_EQ(db.entriesOfDisplay("Foyer's")->size(), 1u);
    EXPECT_EQ(
        scratch->scalar("SELECT COUNT(*) FROM UserAccess WHERE DisplayID = ?", {"Foyer's"}).toInt(),
        1);

    // GATE differs from the existing Gate in letter case alone and counts as taken, and the
    // refused rename leaves the old name in place. A new spelling of the display's own name is no
    // clash and goes through.
    DbStatus clash = db.renameDisplay("Foyer's", "GATE");
    EXPECT_EQ(clash.kind(), DbErrorKind::Duplicate);
    EXPECT_TRUE(db.display("Foyer's")->has_value());
    EXPECT_TRUE(db.renameDisplay("Foyer's", "FOYER'S").ok());  // a change of case only
    EXPECT_EQ(db.display("foyer's")->value().displayId, "FOYER'S");
}

TEST_P(SchedulerDbTest, DisablingTakesEntriesOffDisplay) {
    ASSERT_TRUE(db.registerDisplay(displayRecord("Lobby"), true).ok());
    std::int64_t id = queued(db, newEntry("A.LQ3", "Lobby"));
    ASSERT_TRUE(db.recordEntryShown(id).ok());
    // Enabling must leave the on-display flag alone. That is checked first so that the later
    // change can be put down to disabling.
    ASSERT_TRUE(db.setDisplayEnabled("Lobby", true).ok());
    EXPECT_TRUE(db.entry(id)->value().onDisplay);
    ASSERT_TRUE(db.setDisplayEnabled("Lobby", false).ok());
    EXPECT_FALSE(db.entry(id)->value().onDisplay);
    EXPECT_EQ(db.display("Lobby")->value().enabled, "Disabled");
}

TEST_P(SchedulerDbTest, StatusChangesAndDeletion) {
    ASSERT_TRUE(db.registerDisplay(displayRecord("Lobby"), true).ok());
    ASSERT_TRUE(db.registerDisplay(displayRecord("Lobby 2"), true).ok());
    std::int64_t a = queued(db, newEntry("A.LQ3", "Lobby"));
    std::int64_t b = queued(db, newEntry("B.LQ3", "Lobby 2"));
    std::int64_t c = queued(db, newEntry("C.LQ3", "Lobby 2"));
    // Each entry gets one row in each of two dependent tables. ClearMode starts at 0, so a later 1
    // shows which status change set it.
    for (auto id : {a, b, c}) {
        ASSERT_TRUE(
            scratch->exec("INSERT INTO CounterVarRegistry (PlayFileID, ClearMode) VALUES (?, 0)",
                          {qlonglong(id)}));
        ASSERT_TRUE(
            scratch->exec("INSERT INTO OLERegistry (PlayFileID) VALUES (?)", {qlonglong(id)}));
    }
    // Queueing marked both displays; this clears the marks and sets DMStatus to an empty string.
    // From there nothing awaits the engine and the change counts as taken up. Canceling below
    // marks the displays again, and the two questions are then answered the other way round.
    ASSERT_TRUE(scratch->exec("UPDATE SignList SET Schedule_Changed = FALSE, DMStatus = ''"));
    EXPECT_FALSE(*db.anyAwaitingEngine({"Lobby", "Lobby 2"}));
    EXPECT_TRUE(*db.anyChangeTakenUp(std::nullopt));

    ASSERT_TRUE(db.setEntriesStatus({a, b}, sched::kCanceled).ok());
    EXPECT_EQ(db.entry(a)->value().userAction, "Canceled");
    EXPECT_EQ(db.entry(c)->value().userAction, "Queued");
    EXPECT_EQ(scratch->scalar("SELECT MAX(ClearMode) FROM CounterVarRegistry").toInt(), 0);
    EXPECT_TRUE(db.display("Lobby")->value().scheduleChanged);
    EXPECT_TRUE(db.display("Lobby 2")->value().scheduleChanged);
    EXPECT_TRUE(*db.anyAwaitingEngine({"lobby 2"}));
    EXPECT_FALSE(*db.anyChangeTakenUp(std::string("Lobby")));

    // An empty status, unlike Canceled above, also sets ClearMode to 1 in the counter row of the
    // entry.
    ASSERT_TRUE(db.setEntriesStatus({a}, "").ok());
    EXPECT_EQ(db.entry(a)->value().userAction, "");
    EXPECT_FALSE(db.entry(a)->value().sentTime.has_value());
    EXPECT_EQ(scratch
                  ->scalar("SELECT ClearMode FROM CounterVarRegistry WHERE PlayFileID = ?",
                           {qlonglong(a)})
                  .toInt(),
              1);

    // Deleting takes the dependent rows along: of three in each table only b's is left. The
    // displays stay.
    ASSERT_TRUE(db.deleteEntries({a, c}).ok());
    EXPECT_FALSE(db.entry(a)->has_value());
    EXPECT_TRUE(db.entry(b)->has_value());
    EXPECT_EQ(scratch->scalar("SELECT COUNT(*) FROM CounterVarRegistry").toInt(), 1);
    EXPECT_EQ(scratch->scalar("SELECT COUNT(*) FROM OLERegistry").toInt(), 1);
    EXPECT_EQ(db.displays()->size(), 2u);
}

TEST_P(SchedulerDbTest, ChangeMarkSurvivesAChangeWrittenDuringThePass) {
    ASSERT_TRUE(db.registerDisplay(displayRecord("Lobby"), true).ok());
    ASSERT_TRUE(db.registerDisplay(displayRecord("Stage"), true).ok());
    queued(db, newEntry("A.LQ3", "Lobby"));  // LastUpdate: before the pass
    auto passStart = db.now();
    ASSERT_TRUE(passStart.ok());
    ASSERT_TRUE(db.markScheduleChanged({"Stage"}).ok());  // written during the pass
    auto changed = db.changedDisplays(sched::kDefaultManager);
    ASSERT_TRUE(changed.ok());
    EXPECT_EQ(changed->size(), 2u);

    // Lobby was stamped before the pass began, Stage during it.
    ASSERT_TRUE(db.clearScheduleChanged("Lobby", *passStart + 1ms).ok());
    // clearScheduleChanged compares the stamp of the mark with the time given. For Stage that time
    // lies an hour before the pass, well under its stamp, so the mark stays. For Lobby the limit
    // is 1 ms past the pass start, which still covers a stamp made just before it.
    ASSERT_TRUE(db.clearScheduleChanged("Stage", *passStart - 1h).ok());
    EXPECT_FALSE(db.display("Lobby")->value().scheduleChanged);
    EXPECT_TRUE(db.display("Stage")->value().scheduleChanged);

    // A mark from a clock ahead of ours, and a row never stamped, are cleared.
    ASSERT_TRUE(
        scratch->exec("UPDATE SignList SET Schedule_Changed = TRUE, LastUpdate = NULL WHERE "
                      "DisplayID = 'Lobby'"));
    // finishPass clears marks for the manager's displays together. A missing LastUpdate does not
    // protect Lobby's mark, and the display goes to Up. Stage was marked after *passStart was
    // read, so its mark has to wait for the next pass.
    ASSERT_TRUE(db.finishPass(sched::kDefaultManager, *passStart).ok());
    EXPECT_FALSE(db.display("Lobby")->value().scheduleChanged);
    EXPECT_EQ(db.display("Lobby")->value().status, "Up");
    EXPECT_TRUE(db.display("Stage")->value().scheduleChanged);

    // A limit one day ahead lies past the stamps made here, so the mark goes. DMStatus must be an
    // empty string afterwards, which the row tells apart from NULL.
    ASSERT_TRUE(db.displayTransmitted("Stage", *passStart + 24h).ok());
    EXPECT_FALSE(db.display("Stage")->value().scheduleChanged);
    EXPECT_EQ(db.display("Stage")->value().dmStatus, "");
    EXPECT_FALSE(db.display("Stage")->value().dmStatusIsNull);
}

TEST_P(SchedulerDbTest, EngineStateAndItsDisplays) {
    ASSERT_TRUE(db.registerDisplay(displayRecord("Lobby"), true).ok());
    ASSERT_TRUE(db.registerDisplay(displayRecord("Gate"), false).ok());
    ASSERT_TRUE(db.registerDisplay(displayRecord("Annex"), true).ok());
    // This gives three cases for one manager name: Lobby is enabled and belongs to it, Gate
    // belongs to it but is disabled, and Annex is enabled under another manager.
    ASSERT_TRUE(
        scratch->exec("UPDATE SignList SET Display_Manager = 'Other' WHERE DisplayID = 'Annex'"));
    // The manager's name is given in lower case and still matches. Starting sets Lobby to
    // Refreshing and leaves the DMStatus of the disabled Gate at NULL.
    ASSERT_TRUE(db.engineStarted("lumicue3 display scheduler").ok());
    auto mine = db.engineDisplays(sched::kDefaultManager);
    ASSERT_EQ(mine->size(), 1u);
    EXPECT_EQ(mine->front().displayId, "Lobby");
    EXPECT_EQ(mine->front().status, "Refreshing");
    EXPECT_TRUE(db.display("Gate")->value().dmStatusIsNull);
    // enabledDisplays looks past the manager, so Annex counts along with Lobby. Stopping also sets
    // Gate to Turned OFF although it is disabled, while Annex, which another manager runs, is left
    // alone.
    EXPECT_EQ(db.enabledDisplays()->size(), 2u);
    ASSERT_TRUE(db.engineStopped(sched::kDefaultManager).ok());
    EXPECT_EQ(db.display("Lobby")->value().dmStatus, "Turned OFF");
    EXPECT_EQ(db.display("Gate")->value().dmStatus, "Turned OFF");
    EXPECT_TRUE(db.display("Annex")->value().dmStatusIsNull);
    ASSERT_TRUE(db.setDisplayStatus("lobby", "Up").ok());
    EXPECT_EQ(db.display("Lobby")->value().status, "Up");
}

TEST_P(SchedulerDbTest, EnginePassWritesItsMarks) {
    ASSERT_TRUE(db.registerDisplay(displayRecord("Lobby"), true).ok());
    ASSERT_TRUE(db.registerDisplay(displayRecord("gate"), true).ok());
    std::int64_t a = queued(db, newEntry("A.LQ3", "Lobby", 30));
    std::int64_t b = queued(db, newEntry("B.LQ3", "LOBBY", 10));
    std::int64_t c = queued(db, newEntry("C.LQ3", "Gate"));
    // The flag is set on a only to be wiped by the reset. b is flagged after the reset, so that
    // engineEntries can be seen to carry the flag.
    ASSERT_TRUE(db.setReadyToGo(a).ok());
    ASSERT_TRUE(db.resetReadyToGo(sched::kDefaultManager).ok());
    EXPECT_FALSE(db.entry(a)->value().readyToGo);
    ASSERT_TRUE(db.setReadyToGo(b).ok());

    // A bytewise comparison would place the capital L of Lobby before the g of gate. The start
    // offsets are 0 for c, 10 for b and 30 for a, so b comes before a although it was queued
    // later.
    auto rows = db.engineEntries(sched::kDefaultManager);
    ASSERT_TRUE(rows.ok()) << rows.error();
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ(rows->at(0).entry.id, c);  // "gate" before "lobby", letter case ignored
    EXPECT_EQ(rows->at(1).entry.id, b);  // then by start
    EXPECT_EQ(rows->at(2).entry.id, a);
    EXPECT_TRUE(rows->at(1).entry.readyToGo);
    EXPECT_EQ(rows->at(1).display.displayId, "Lobby");

    ASSERT_TRUE(db.markEntrySent(a).ok());
    EXPECT_TRUE(db.entry(a)->value().sentTime.has_value());
    ASSERT_TRUE(db.recordEntryFailed(a).ok());
    EXPECT_EQ(db.entry(a)->value().userAction, "Xmit Error");
    EXPECT_TRUE(db.entry(a)->value().registerTime.has_value());
    // Showing clears the Xmit Error that the failure left on a, but b was still Queued and stays
    // so.
    ASSERT_TRUE(db.recordEntryShown(a).ok());
    ASSERT_TRUE(db.recordEntryShown(b).ok());
    EXPECT_EQ(db.entry(a)->value().userAction, "");
    EXPECT_EQ(db.entry(b)->value().userAction, "Queued");
    EXPECT_TRUE(db.entry(b)->value().onDisplay);
    ASSERT_TRUE(db.setPlayEntryNumber(b, 7).ok());
    EXPECT_EQ(db.entry(b)->value().playEntryNumber, 7);

    // With the time cleared on all rows, the stamp can be seen to reach b, which is on display on
    // Lobby, but not c, which belongs to another display and was not recorded as shown.
    ASSERT_TRUE(scratch->exec("UPDATE PlayFileRegistry SET Register_Time = NULL"));
    ASSERT_TRUE(db.stampShownEntries("lobby").ok());
    EXPECT_TRUE(db.entry(b)->value().registerTime.has_value());
    EXPECT_FALSE(db.entry(c)->value().registerTime.has_value());
    ASSERT_TRUE(db.clearOnDisplay("Lobby").ok());
    EXPECT_FALSE(db.entry(a)->value().onDisplay);
    EXPECT_FALSE(db.entry(b)->value().onDisplay);
}

TEST_P(SchedulerDbTest, PlayCountsSpreadOverTheShownEntries) {
    ASSERT_TRUE(db.registerDisplay(displayRecord("Lobby"), true).ok());
    std::vector<std::int64_t> ids;
    // The numbers lie on both sides of the limit of 6 used below: 2 and 5 under it, 9 over it.
    const int numbers[] = {2, 5, 9};
    for (int i = 0; i < 3; ++i) {
        ids.push_back(queued(db, newEntry("F" + std::to_string(i) + ".LQ3", "Lobby", i)));
        ASSERT_TRUE(db.recordEntryShown(ids.back()).ok());
        ASSERT_TRUE(db.setPlayEntryNumber(ids.back(), numbers[i]).ok());
    }
    std::int64_t off = queued(db, newEntry("Off.LQ3", "Lobby"));
    // Each shown entry gets 4 plays, and those numbered under the limit get one more: the entries
    // numbered 2 and 5 reach 5, the one numbered 9 stops at 4. Off was not recorded as shown and
    // gets nothing.
    ASSERT_TRUE(db.addPlayCounts("LOBBY", 4, 6).ok());
    EXPECT_EQ(db.entry(ids[0])->value().playCounter, 5);
    EXPECT_EQ(db.entry(ids[1])->value().playCounter, 5);
    EXPECT_EQ(db.entry(ids[2])->value().playCounter, 4);
    EXPECT_EQ(db.entry(off)->value().playCounter, 0);
    // Zero plays for each and a limit of 1: the lowest number is 2, so the first counter stays at
    // 5.
    ASSERT_TRUE(db.addPlayCounts("Lobby", 0, 1).ok());
    EXPECT_EQ(db.entry(ids[0])->value().playCounter, 5);
}

TEST_P(SchedulerDbTest, DailyReportRowsAndPurge) {
    ASSERT_TRUE(db.registerDisplay(displayRecord("Lobby"), true).ok());
    ASSERT_TRUE(db.registerDisplay(displayRecord("Gate"), false).ok());
    std::int64_t current = queued(db, newEntry("Now.LQ3", "Lobby", 0, 24 * 60));
    std::int64_t oldCounted = queued(db, newEntry("Old.LQ3", "Lobby", -3 * 24 * 60, -2 * 24 * 60));
    std::int64_t oldIdle = queued(db, newEntry("Idle.LQ3", "Lobby", -3 * 24 * 60, -2 * 24 * 60));
    std::int64_t disabled = queued(db, newEntry("Gate.LQ3", "Gate", 0, 24 * 60));
    // When Lobby gets its 3 plays, oldCounted is its only entry on display, so current and oldIdle
    // stay at 0.
    for (auto id : {oldCounted, disabled}) {
        ASSERT_TRUE(db.recordEntryShown(id).ok());
        ASSERT_TRUE(db.addPlayCounts(id == disabled ? "Gate" : "Lobby", 3, 0).ok());
    }
    // The limit is one day before the base. current ends after it; oldCounted ended two days
    // before the base but still has plays to report; oldIdle ended then with none. The Gate entry
    // has plays too, but its display is disabled.
    auto rows = db.reportEntries(sched::kDefaultManager, minutesAfterBase(-24 * 60));
    ASSERT_TRUE(rows.ok()) << rows.error();
    std::vector<std::int64_t> got;
    for (const auto& r : *rows) got.push_back(r.entry.id);
    EXPECT_EQ(got, (std::vector<std::int64_t>{current, oldCounted}));
    ASSERT_TRUE(db.resetPlayCounter(oldCounted).ok());
    EXPECT_EQ(db.entry(oldCounted)->value().playCounter, 0);

    // Both old entries ended before the limit and go. current and the Gate entry end a day after
    // the base, so two rows are purged.
    auto purged = db.purgeEntriesEndedBefore(minutesAfterBase(-24 * 60));
    ASSERT_TRUE(purged.ok()) << purged.error();
    EXPECT_EQ(*purged, 2);
    EXPECT_FALSE(db.entry(oldIdle)->has_value());
    EXPECT_TRUE(db.entry(current)->has_value());
}

TEST_P(SchedulerDbTest, MasterScheduleView) {
    ASSERT_TRUE(
        db.exportDisplayList({displayRecord("Lobby"), displayRecord("Gate"), displayRecord("Off")},
                             ExportEnabled::EnableAll)
            .ok());
    ASSERT_TRUE(db.setDisplayEnabled("Off", false).ok());
    // The stop lies 10 * 365 days after the base, so that the entry is still running when the
    // views below ask about the present day.
    std::int64_t mine = queued(db, newEntry("Mine.LQ3", "Lobby", 0, 10 * 365 * 24 * 60));
    NewScheduleEntry remote = newEntry("Remote.LQ3", "Gate", 0, 10 * 365 * 24 * 60);
    remote.author = "Remote";
    std::int64_t theirs = queued(db, remote);
    std::int64_t deleted = queued(db, newEntry("Gone.LQ3", "Lobby"));
    ASSERT_TRUE(db.setEntriesStatus({deleted}, sched::kDeleted).ok());
    queued(db, newEntry("Hidden.LQ3", "Off"));
    ASSERT_TRUE(db.recordEntryShown(theirs).ok());

    // Gone is marked deleted and Hidden sits on a disabled display; neither appears, which leaves
    // two of the four entries, ordered by display name.
    auto all = db.scheduleView({});
    ASSERT_TRUE(all.ok()) << all.error();
    ASSERT_EQ(all->size(), 2u);
    EXPECT_EQ(all->at(0).entry.id, theirs);  // Gate before Lobby
    EXPECT_EQ(all->at(1).entry.id, mine);
    // The author filter here and the display filter after it each leave one entry, and both match
    // in another letter case than the one stored.
    EXPECT_EQ(db.scheduleView({std::string("lumicue3scheduleruserNYX"), std::nullopt,
                               ScheduleView::AnyStatus})
                  ->size(),
              1u);
    EXPECT_EQ(db.scheduleView({std::nullopt, std::string("gate"), ScheduleView::AnyStatus})->size(),
              1u);
    // What splits the two entries is the on-display flag: Remote was recorded as shown and counts
    // as playing, Mine was not and is pending.
    auto playing = db.scheduleView({std::nullopt, std::nullopt, ScheduleView::CurrentlyPlaying});
    ASSERT_EQ(playing->size(), 1u);
    EXPECT_EQ(playing->front().entry.id, theirs);
    auto pending = db.scheduleView({std::nullopt, std::nullopt, ScheduleView::PendingToday});
    ASSERT_EQ(pending->size(), 1u);
    EXPECT_EQ(pending->front().entry.id, mine);

    auto users = db.userDisplays(sched::kSchedulerUser);
    ASSERT_TRUE(users.ok()) << users.error();
    ASSERT_EQ(users->size(), 2u);
    EXPECT_EQ(users->at(0).displayId, "Gate");
}

TEST_P(SchedulerDbTest, EngineNamesAreUnique) {
    auto added = db.registerEngineName("North Engine");
    ASSERT_TRUE(added.ok()) << added.error();
    EXPECT_TRUE(*added);
    // The same name in other letter case is no error: the call succeeds with the value false, and
    // DMList keeps one row.
    EXPECT_FALSE(*db.registerEngineName("north engine"));
    EXPECT_TRUE(*db.engineNameExists("NORTH ENGINE"));
    EXPECT_FALSE(*db.engineNameExists("South"));
    EXPECT_EQ(scratch->scalar("SELECT COUNT(*) FROM DMList").toInt(), 1);
}

TEST_P(SchedulerDbTest, ALockHeldTooLongEndsInABusyError) {
    ASSERT_TRUE(db.registerDisplay(displayRecord("Lobby"), true).ok());
    // The connection has to be opened anew, as the retry and timeout settings are passed to open.
    db.close();
    OpenOptions options = fastOptions();
    int waits = 0;
    options.retry.attempts = 3;
    // The callback stands in for the pause between attempts and just counts, so no time is spent
    // there. Three attempts have two pauses between them, hence the 2 below.
    options.retry.wait = [&](std::chrono::milliseconds) { ++waits; };
    options.lockTimeout = 50ms;
    ASSERT_TRUE(db.open(scratch->location(), options).ok());

    // Another program holds the display row (SQLite: the whole file) locked.
    ASSERT_TRUE(scratch->exec(GetParam() == DbEngine::SQLite ? "BEGIN IMMEDIATE" : "BEGIN"));
    // On PostgreSQL it is this UPDATE that locks the row; on SQLite BEGIN IMMEDIATE has already
    // reserved the whole file for writing.
    ASSERT_TRUE(scratch->exec("UPDATE SignList SET Status = 'Held' WHERE DisplayID = 'Lobby'"));
    DbStatus s = db.setDisplayStatus("Lobby", "Up");
    EXPECT_EQ(s.kind(), DbErrorKind::Busy) << s.text();
    EXPECT_NE(s.text().find("locked"), std::string::npos) << s.text();
    EXPECT_EQ(waits, 2);
    ASSERT_TRUE(scratch->exec("ROLLBACK"));

    // After the rollback the same connection must work again without being reopened, and Up rather
    // than Held is stored.
    EXPECT_TRUE(db.setDisplayStatus("Lobby", "Up").ok());
    EXPECT_EQ(db.display("Lobby")->value().status, "Up");
}

TEST_P(SchedulerDbTest, AClosedDatabaseSaysSo) {
    // A read on a closed database has to return the NotOpen kind with some text, rather than an
    // empty list that could pass for a database with no displays.
    db.close();
    EXPECT_FALSE(db.isOpen());
    auto rows = db.displays();
    EXPECT_EQ(rows.status().kind(), DbErrorKind::NotOpen);
    EXPECT_FALSE(rows.error().empty());
}

// The night the clocks go back (Europe/Berlin, 25 October 2026: 03:00 CEST
// becomes 02:00 CET): entries whose start and stop lie in the hour shown
// twice read back as the pass they were written in, whichever pass.
TEST_P(SchedulerDbTest, EntryTimesInTheRepeatedHourReadAsThePassTheyWereWrittenIn) {
    ScopedTimeZone berlin("Europe/Berlin");
    // Builds a moment on 25 October 2026 from UTC hours; tm_mon counts from 0, so 9 is October.
    // timegm ignores the zone set above, whereas mktime would read the hours as Berlin time, where
    // 02:30 is ambiguous on that day.
    const auto utc = [](int h, int m) {
        std::tm tm{};
        tm.tm_year = 2026 - 1900;
        tm.tm_mon = 9;
        tm.tm_mday = 25;
        tm.tm_hour = h;
        tm.tm_min = m;
        return std::chrono::system_clock::from_time_t(timegm(&tm));
    };
    ASSERT_TRUE(db.registerDisplay(displayRecord("Lobby"), true).ok());
    struct Case {
        const char* what;
        DbTime start, stop;
    };
    // In the third case the wall clock runs backwards: 00:45 UTC is 02:45 CEST and 01:15 UTC is
    // 02:15 CET, so in local time the stop looks earlier than the start. The last case, 04:00 to
    // 05:00 CET, is unambiguous.
    const Case cases[] = {
        {"first pass (summer time)", utc(0, 30), utc(0, 50)},   // 02:30 to 02:50 CEST
        {"second pass (winter time)", utc(1, 10), utc(1, 40)},  // 02:10 to 02:40 CET
        {"from the first pass into the second", utc(0, 45), utc(1, 15)},
        {"outside the hour", utc(3, 0), utc(4, 0)},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A file name of its own for each case keeps it from overwriting the entry of the one
        // before.
        NewScheduleEntry e = newEntry("C:\\Shows\\Night" + std::to_string(++n) + ".LQ3", "Lobby");
        e.startTime = c.start;
        e.stopTime = c.stop;
        e.reoccuranceCode = 0;
        const std::int64_t id = queued(db, e);
        auto back = db.entry(id);
        ASSERT_TRUE(back.ok() && back->has_value());
        EXPECT_EQ((*back)->startTime, c.start);
        EXPECT_EQ((*back)->stopTime, c.stop);
        // The pass's read, too.
        auto pass = db.passEntries(sched::kDefaultManager, c.start, c.start);
        ASSERT_TRUE(pass.ok()) << pass.error();
        bool found = false;
        for (const auto& s : *pass)
            if (s.entry.id == id) {
                found = true;
                EXPECT_EQ(s.entry.startTime, c.start);
            }
        EXPECT_TRUE(found);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, SchedulerDbTest,
                         ::testing::Values(DbEngine::SQLite, DbEngine::PostgreSQL), engineName);

// The engine lock beside a file that machines share over a network: a lock
// left by an engine on another machine is taken over once the heartbeat
// beside it has stopped, never while it goes on, nor when its holder never
// wrote one; a lock of this machine's own live engine is never taken.
TEST(SchedulerDbEngineLock, ALockOfAnotherMachineIsTakenOverOnlyOnceItsHeartbeatStops) {
    ScratchDatabase scratch(DbEngine::SQLite);
    if (!scratch.skipReason().empty()) GTEST_SKIP() << scratch.skipReason();
    const std::filesystem::path folder =
        std::filesystem::path(DatabaseLocation::localFile(scratch.location())).parent_path();
    std::string lockPath;
    {
        // first takes the lock and keeps it for the length of this block, while second, in the
        // same process, is refused. That refusal is a successful call with the value false, not an
        // error. The path of the lock file is found by its extension while the file exists.
        SchedulerDatabase first;
        ASSERT_TRUE(first.open(scratch.location()).ok());
        auto held = first.lockEngine("North");
        ASSERT_TRUE(held.ok() && *held);
        SchedulerDatabase second;
        ASSERT_TRUE(second.open(scratch.location()).ok());
        held = second.lockEngine("North");
        ASSERT_TRUE(held.ok());
        EXPECT_FALSE(*held) << "the live engine of this machine lost its lock";
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().extension() == ".lock") lockPath = e.path().string();
    }
    ASSERT_FALSE(lockPath.empty());
    // Leaving the block released the lock and removed its file, so the steps below decide alone
    // what stands under that path.
    ASSERT_FALSE(std::filesystem::exists(lockPath));
    const auto write = [](const std::string& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    };
    // As an engine on another machine left it (pid, program, host, machine).
    const auto leaveLock = [&] {
        write(lockPath, "4242\nL3_Display_Scheduler\nanother-machine\n0123456789abcdef\n");
    };
    const std::string beat = lockPath + ".beat";

    leaveLock();  // its holder wrote no heartbeat
    SchedulerDatabase db;
    ASSERT_TRUE(db.open(scratch.location()).ok());
    // Without a heartbeat file there is nothing that could be seen to stop, so the lock is left to
    // its holder.
    auto held = db.lockEngine("North");
    ASSERT_TRUE(held.ok());
    EXPECT_FALSE(*held);

    write(beat, "0\nanother-machine\n");  // beating before it is looked at
    std::atomic<bool> beating{true};
    std::thread holder([&] {
        // The number changes about every half second. lockEngine has to look at the file over a
        // longer span than that to tell a live holder from one that has stopped.
        for (int n = 1; beating; ++n) {
            write(beat, std::to_string(n) + "\nanother-machine\n");
            std::this_thread::sleep_for(500ms);
        }
    });
    // The result is checked after the join, since a failed ASSERT with the thread still joinable
    // would end the process.
    held = db.lockEngine("North");
    beating = false;
    holder.join();
    ASSERT_TRUE(held.ok());
    EXPECT_FALSE(*held) << "taken from an engine whose heartbeat goes on";

    held = db.lockEngine("North");  // the heartbeat stood still since
    ASSERT_TRUE(held.ok());
    EXPECT_TRUE(*held) << "the lock of an engine whose heartbeat stopped was kept";
    // Taking over rewrites the lock file: its first line changes from 4242 to the pid of this
    // process.
    std::ifstream in(lockPath);
    std::string pid;
    std::getline(in, pid);
    EXPECT_EQ(pid, std::to_string(::getpid()));
}

// A database file on a network file system (machines share it) is kept in
// a rollback journal: write-ahead mode needs all its users on one machine.
// A file that another program holds open in write-ahead mode is refused.
TEST(SchedulerDbJournal, AFileOnANetworkFileSystemKeepsARollbackJournal) {
    const auto folder = makeTempDir("netdb");
    bool network = true;
    // The probe is set for the class, not for one object, and refers to the local variable, so
    // flipping network changes the answer from then on. restore is declared after network and so
    // is destroyed before it: the probe is taken away while the variable still exists, also when
    // an ASSERT leaves the test early.
    SchedulerDatabase::setNetworkFileSystemProbe([&](const std::string&) { return network; });
    struct Restore {
        ~Restore() { SchedulerDatabase::setNetworkFileSystemProbe(nullptr); }
    } restore;
    // Reads the journal mode through a connection of its own, and gives an empty string if the
    // file cannot be opened or asked.
    const auto journalOf = [](const std::string& path) {
        QSqlDatabase q = QSqlDatabase::addDatabase("QSQLITE", "journal_probe");
        q.setDatabaseName(QString::fromStdString(path));
        std::string mode;
        if (q.open()) {
            QSqlQuery r(q);
            if (r.exec("PRAGMA journal_mode") && r.next())
                mode = r.value(0).toString().toStdString();
            r.finish();
            q.close();
        }
        // The handle is emptied before removeDatabase, because Qt warns about a connection that is
        // still in use when it is removed. That also frees the name for the next call.
        q = QSqlDatabase();
        QSqlDatabase::removeDatabase("journal_probe");
        return mode;
    };

    const std::string shared = (folder / "shared.db").string();
    {
        SchedulerDatabase db;
        ASSERT_TRUE(db.open(shared).ok());
        ASSERT_TRUE(db.registerDisplay(displayRecord("Lobby"), true).ok());
        ASSERT_TRUE(db.queueEntry(newEntry("/data/A.LQ3", "Lobby"), QueueMode::OverwriteAll).ok());
        // This is checked while db is still open, since SQLite normally removes the -wal file when
        // the last connection closes.
        EXPECT_FALSE(std::filesystem::exists(shared + "-wal"));
    }
    EXPECT_EQ(journalOf(shared), "delete");

    network = false;  // made and held open in write-ahead mode on one machine
    const std::string local = (folder / "local.db").string();
    SchedulerDatabase holder;
    ASSERT_TRUE(holder.open(local).ok());
    ASSERT_TRUE(holder.registerDisplay(displayRecord("Lobby"), true).ok());
    EXPECT_EQ(journalOf(local), "wal");
    network = true;
    SchedulerDatabase other;
    // SQLite cannot leave write-ahead mode while another connection has the file open. holder
    // still does, so the file cannot be switched to a rollback journal and open has to fail with a
    // reason.
    const DbStatus refused = other.open(local);
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(refused.text().find("network file system"), std::string::npos) << refused.text();
    holder.close();
    // With holder gone, the same object that was refused before opens the file, which changes from
    // wal to delete.
    EXPECT_TRUE(other.open(local).ok()) << "opened once the other program let go";
    EXPECT_EQ(journalOf(local), "delete");
}

// Another machine marks a display while a pass runs; its clock is behind
// the engine's, or it lies in another time zone (times are stored as local
// wall-clock text). The pass leaves that mark for the next pass.
struct OtherMachine {
    // Also becomes the last part of the test's name, where googletest accepts letters, digits and
    // underscores only.
    const char* name;
    DbEngine engine;
    // Subtracted from the engine's clock to give the time on the other machine; 0 leaves the zone
    // as the only difference.
    std::chrono::minutes clockBehind;
    const char* zone;  // nullptr: the engine's own
};

class SchedulerDbOtherMachine : public ::testing::TestWithParam<OtherMachine> {};

TEST_P(SchedulerDbOtherMachine, AMarkWrittenDuringThePassStaysWhateverItsClock) {
    const OtherMachine& m = GetParam();
    ScopedTimeZone here("Europe/Berlin");
    ScratchDatabase scratch(m.engine);
    if (!scratch.skipReason().empty()) GTEST_SKIP() << scratch.skipReason();
    // The clock is set for the whole process, so the test plays two machines by swapping it
    // between calls. restore is declared after engineClock and thus puts the clock back before
    // that object is destroyed.
    ManualClock engineClock(std::chrono::system_clock::now());
    setClock(&engineClock);
    struct Restore {
        ~Restore() { setClock(nullptr); }
    } restore;
    SchedulerDatabase engine, other;
    ASSERT_TRUE(engine.open(scratch.location()).ok());
    ASSERT_TRUE(other.open(scratch.location()).ok());
    for (const char* name : {"Lobby", "Stage"})
        ASSERT_TRUE(engine.registerDisplay(displayRecord(name), true).ok());
    ASSERT_TRUE(engine.markScheduleChanged({"Stage"}).ok());  // before the pass
    // The steps keep the events apart in time: Stage is marked at 0 s, the pass begins at 2 s, the
    // other machine writes at 3 s and the engine clears marks at 4 s.
    engineClock.advance(2s);
    const auto pass = engine.passMark();
    ASSERT_TRUE(pass.ok()) << pass.status().text();
    engineClock.advance(1s);
    {
        // With 3 minutes of lag the clock reads 3 - 180 = -177 s at this point, before the pass
        // began at 2 s; in New York the wall-clock text is hours earlier. A comparison of times
        // alone would take the mark for an old one and clear it.
        ManualClock otherClock(engineClock.now() - m.clockBehind);
        setClock(&otherClock);
        std::optional<ScopedTimeZone> there;
        if (m.zone) there.emplace(m.zone);
        const auto id =
            other.queueEntry(newEntry("/data/During.LQ3", "Lobby"), QueueMode::OverwriteAll);
        ASSERT_TRUE(id.ok()) << id.error();
        // otherClock ends with this block, so the engine's clock has to be set again before that.
        setClock(&engineClock);
    }
    engineClock.advance(1s);
    // Both ways of clearing are tried with the same mark of the pass: one display by name, then
    // the manager's displays together. Neither may touch Lobby, while Stage, marked before the
    // pass, is cleared.
    ASSERT_TRUE(engine.clearScheduleChanged("Lobby", *pass).ok());
    ASSERT_TRUE(engine.finishPass(sched::kDefaultManager, *pass).ok());
    EXPECT_TRUE(engine.display("Lobby")->value().scheduleChanged)
        << "the pass cleared a mark it never read";
    EXPECT_FALSE(engine.display("Stage")->value().scheduleChanged);
    // The next pass read it: cleared then.
    engineClock.advance(1s);
    // A pass mark taken after the other machine's write covers that write, so the change is held
    // over for one pass and then cleared.
    const auto next = engine.passMark();
    ASSERT_TRUE(next.ok()) << next.status().text();
    engineClock.advance(1s);
    ASSERT_TRUE(engine.finishPass(sched::kDefaultManager, *next).ok());
    EXPECT_FALSE(engine.display("Lobby")->value().scheduleChanged);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, SchedulerDbOtherMachine,
    ::testing::Values(
        OtherMachine{"SQLiteClockThreeMinutesBehind", DbEngine::SQLite, 3min, nullptr},
        OtherMachine{"SQLiteInNewYork", DbEngine::SQLite, 0min, "America/New_York"},
        OtherMachine{"PostgreSQLInNewYork", DbEngine::PostgreSQL, 0min, "America/New_York"}),
    [](const ::testing::TestParamInfo<OtherMachine>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace lumi::test
