// A scheduler database on a server shared by a role per user or per machine:
// one role owns the tables, the others use them with the rights granted to
// them, each with a schema of its own first on its search path.

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "scheduling/database/tests/SchedulerTestSupport.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::test {
namespace {

using namespace std::chrono_literals;

NewScheduleEntry entryFor(const std::string& display, const std::string& file) {
    NewScheduleEntry e;
    e.fileName = file;
    e.displayName = display;
    e.startTime = minutesAfterBase(0);
    e.stopTime = minutesAfterBase(60);
    e.reoccuranceCode = 508;
    return e;
}

class RolePerUser : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch = std::make_unique<ScratchDatabase>(DbEngine::PostgreSQL);
        if (!scratch->skipReason().empty()) GTEST_SKIP() << scratch->skipReason();
        // The owner makes the tables.
        const DbStatus s = owner.open(scratch->location());
        ASSERT_TRUE(s.ok()) << s.text();
        ASSERT_TRUE(owner.registerDisplay(displayRecord("Lobby", 2), true).ok());
    }
    void TearDown() override {
        owner.close();
        roles.clear();
        scratch.reset();
    }
    ServerRole& role(const std::string& name,
                     const std::string& rights = "SELECT, INSERT, UPDATE, DELETE",
                     bool ownSchema = true) {
        roles.push_back(std::make_unique<ServerRole>(*scratch, name, rights, ownSchema));
        EXPECT_TRUE(roles.back()->error().empty()) << roles.back()->error();
        return *roles.back();
    }
    // What the owner sees of the counter's rights: granted as the README says.
    void grantCounter(const ServerRole& r) {
        ASSERT_TRUE(scratch->exec(QString::fromStdString("GRANT USAGE, SELECT ON SEQUENCE " +
                                                         scratch->schema() + ".changenumbers TO " +
                                                         r.name())))
            << scratch->lastError();
    }

    std::unique_ptr<ScratchDatabase> scratch;
    SchedulerDatabase owner;
    std::vector<std::unique_ptr<ServerRole>> roles;
};

// Two engines of one name on two machines, each under a role of its own
// with a schema of its own: the second is refused while the first holds the
// name, and sees the first one's session as the holder.
TEST_F(RolePerUser, EnginesOfOneNameUnderTwoRolesExcludeEachOther) {
    ServerRole& first = role("engine1");
    ServerRole& second = role("engine2");
    SchedulerDatabase a, b;
    ASSERT_TRUE(a.open(first.location()).ok());
    ASSERT_TRUE(b.open(second.location()).ok());
    auto held = a.lockEngine("Shop Engine");
    ASSERT_TRUE(held.ok()) << held.error();
    EXPECT_TRUE(*held);
    auto refused = b.lockEngine("shop engine");
    ASSERT_TRUE(refused.ok()) << refused.error();
    EXPECT_FALSE(*refused) << "both engines hold the name";
    const auto holder = b.engineLockHolder("Shop Engine");
    const auto session = a.sessionId();
    ASSERT_TRUE(holder.ok() && session.ok());
    EXPECT_EQ(holder->value_or(0), *session);
    // The owner, whose search path names the tables' schema alone, too.
    auto byOwner = owner.lockEngine("Shop Engine");
    ASSERT_TRUE(byOwner.ok());
    EXPECT_FALSE(*byOwner);
    a.close();
    EXPECT_TRUE(lumi::test::eventually(
        [&] {
            auto again = b.lockEngine("Shop Engine");
            return again.ok() && *again;
        },
        10s, 50ms));
}

// Desks and an engine under roles with the tables' rights but none on the
// change counter: the desk queues (its mark without a number, guarded by
// time), the engine's pass reads no number and guards by time, so a change
// written during the pass stays marked. Granted as the README says, both use
// numbers.
TEST_F(RolePerUser, RolesWithoutTheCountersRightsQueueAndPassByTime) {
    ServerRole& desk = role("desk");
    ServerRole& engine = role("engine");
    SchedulerDatabase d, e;
    ASSERT_TRUE(d.open(desk.location()).ok());
    ASSERT_TRUE(e.open(engine.location()).ok());
    auto id = d.queueEntry(entryFor("Lobby", "C:\\Shows\\A.LQ3"), QueueMode::OverwriteAll);
    ASSERT_TRUE(id.ok()) << id.error();
    EXPECT_TRUE(scratch->scalar("SELECT ChangeNumber FROM SignList").isNull());
    auto pass = e.passMark();
    ASSERT_TRUE(pass.ok()) << pass.error();
    EXPECT_FALSE(pass->change.has_value());
    // A change during the pass.
    std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(d.markScheduleChanged({"Lobby"}).ok());
    ASSERT_TRUE(e.finishPass(sched::kDefaultManager, *pass).ok());
    auto row = owner.display("Lobby");
    ASSERT_TRUE(row.ok() && *row);
    EXPECT_TRUE((*row)->scheduleChanged) << "a change written during the pass was cleared";
    auto next = e.passMark();
    ASSERT_TRUE(next.ok());
    ASSERT_TRUE(e.finishPass(sched::kDefaultManager, *next).ok());
    row = owner.display("Lobby");
    EXPECT_FALSE((*row)->scheduleChanged);

    // Granted: numbers again (on a fresh open).
    grantCounter(desk);
    grantCounter(engine);
    d.close();
    e.close();
    ASSERT_TRUE(d.open(desk.location()).ok());
    ASSERT_TRUE(e.open(engine.location()).ok());
    ASSERT_TRUE(d.markScheduleChanged({"Lobby"}).ok());
    EXPECT_FALSE(scratch->scalar("SELECT ChangeNumber FROM SignList").isNull());
    pass = e.passMark();
    ASSERT_TRUE(pass.ok());
    EXPECT_TRUE(pass->change.has_value());
}

// The database of an earlier version (no change counter, no ChangeNumber
// column), opened first by a desk whose role may not add them: it opens, its
// entries and marks go into the owner's tables (none into the role's own
// schema), and an engine's pass clears marks by time.
TEST_F(RolePerUser, ADeskOpensAnOlderDatabaseItMayNotUpgrade) {
    ASSERT_TRUE(scratch->exec("ALTER TABLE SignList DROP COLUMN ChangeNumber"));
    ASSERT_TRUE(scratch->exec("DROP SEQUENCE changenumbers"));
    owner.close();
    for (const bool ownSchema : {true, false}) {
        SCOPED_TRACE(ownSchema ? "with a schema of its own" : "the tables' schema alone");
        ServerRole& desk = role(ownSchema ? "olddesk" : "olddesk_plain",
                                "SELECT, INSERT, UPDATE, DELETE", ownSchema);
        SchedulerDatabase d;
        const DbStatus s = d.open(desk.location());
        ASSERT_TRUE(s.ok()) << s.text();
        const std::string file = ownSchema ? "C:\\Shows\\Own.LQ3" : "C:\\Shows\\Plain.LQ3";
        auto id = d.queueEntry(entryFor("Lobby", file), QueueMode::OverwriteAll);
        ASSERT_TRUE(id.ok()) << id.error();
        EXPECT_EQ(scratch
                      ->scalar("SELECT COUNT(*) FROM PlayFileRegistry WHERE File_Name = ?",
                               {QString::fromStdString(file)})
                      .toInt(),
                  1);
        EXPECT_EQ(scratch
                      ->scalar("SELECT COUNT(*) FROM pg_tables WHERE schemaname = ?",
                               {QString::fromStdString(desk.name())})
                      .toInt(),
                  0)
            << "tables were made in the role's own schema";
        EXPECT_TRUE(scratch->scalar("SELECT Schedule_Changed FROM SignList").toBool());
        auto pass = d.passMark();
        ASSERT_TRUE(pass.ok()) << pass.error();
        ASSERT_TRUE(d.finishPass(sched::kDefaultManager, *pass).ok());
        EXPECT_FALSE(scratch->scalar("SELECT Schedule_Changed FROM SignList").toBool());
    }
}

// A disable of a display takes the display's lock, as queueing's check does:
// while another session holds the display's row, the disabling session
// holds an exclusive advisory lock.
TEST_F(RolePerUser, ADisableTakesTheDisplaysLock) {
    ServerRole& desk = role("disabler");
    SchedulerDatabase d;
    OpenOptions slow;
    slow.lockTimeout = 20000ms;
    ASSERT_TRUE(d.open(desk.location(), slow).ok());
    const auto session = d.sessionId();
    ASSERT_TRUE(session.ok());
    ASSERT_TRUE(scratch->exec("BEGIN"));
    ASSERT_TRUE(scratch->exec("SELECT * FROM SignList FOR UPDATE"));
    std::atomic<bool> done{false};
    std::thread disable([&] {
        (void)d.setDisplayEnabled("Lobby", false);
        done = true;
    });
    const auto advisory = [&] {
        return scratch
            ->scalar(
                "SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND granted AND "
                "mode = 'ExclusiveLock' AND pid = ?",
                {QVariant::fromValue(*session)})
            .toInt();
    };
    const auto waiting = [&] {
        return scratch
                   ->scalar("SELECT COUNT(*) FROM pg_locks WHERE NOT granted AND pid = ?",
                            {QVariant::fromValue(*session)})
                   .toInt() > 0;
    };
    const bool blocked = lumi::test::eventually(waiting, 20s, 20ms);
    const int locks = advisory();
    ASSERT_TRUE(scratch->exec("ROLLBACK"));
    disable.join();
    ASSERT_TRUE(blocked);
    EXPECT_EQ(locks, 1);
    EXPECT_TRUE(done);
}

// The engine's claim beside an embedded file, when another machine takes the
// name while this one's heartbeat stood still: the claim notices it at its
// next beat, and at its end leaves the new holder's lock file and heartbeat.
TEST(EngineClaimFile, AClaimTakenByAnotherMachineIsLostAndItsFilesStay) {
    ScratchDatabase scratch(DbEngine::SQLite);
    SchedulerDatabase db;
    ASSERT_TRUE(db.open(scratch.location()).ok());
    auto held = db.lockEngine("Shop Engine");
    ASSERT_TRUE(held.ok() && *held);
    namespace fs = std::filesystem;
    fs::path lockFile;
    for (const auto& f : fs::directory_iterator(fs::path(scratch.location()).parent_path()))
        if (f.path().extension() == ".lock") lockFile = f.path();
    ASSERT_FALSE(lockFile.empty());
    EXPECT_FALSE(db.engineClaimLost());
    // The other machine's take-over: its lock file and its heartbeat.
    const std::string theirs = "4242\nL3_Display_Scheduler\nother-machine\n";
    const std::string theirBeat = "7\nother-machine\n";
    writeBytes(lockFile.string() + ".tmp", theirs);
    fs::rename(lockFile.string() + ".tmp", lockFile);
    ASSERT_TRUE(lumi::test::eventually([&] { return db.engineClaimLost(); }, 15s, 50ms));
    writeBytes(lockFile.string() + ".beat", theirBeat);
    auto again = db.lockEngine("Shop Engine");
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(*again);
    db.close();
    ASSERT_TRUE(fs::exists(lockFile));
    EXPECT_EQ(readBytes(lockFile), theirs);
    ASSERT_TRUE(fs::exists(lockFile.string() + ".beat"));
    EXPECT_EQ(readBytes(lockFile.string() + ".beat"), theirBeat);
}

}  // namespace
}  // namespace lumi::test
