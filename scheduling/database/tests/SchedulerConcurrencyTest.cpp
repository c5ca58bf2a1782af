/*
 * Runs two separate writer processes against one scheduler database and checks that none of their
 * entries is lost. Each test makes a ScratchDatabase for the engine under test, starts both
 * writers through startWriter, waits in expectBothFinish, and then opens the database afresh to
 * count rows. One test prepares the display beforehand; the other leaves the writers to race at
 * creating everything. Both run on SQLite and PostgreSQL.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "scheduling/database/SchedulerDatabase.h"
#include "scheduling/database/tests/SchedulerTestSupport.h"

namespace lumi::test {
namespace {

constexpr int kEntriesEach = 40;

// Starts a writer process that queues `count` entries named prefix + n.
std::unique_ptr<QProcess> startWriter(const std::string& location, const std::string& prefix) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LUMI_WRITER_LOCATION",
               QString::fromStdString(location));  // not on the command line
    p->setProcessEnvironment(env);
    // Error output is merged in so that readAll shows it when the exit code is wrong.
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(LUMI_SCHEDULER_DB_WRITER,
             {QString::fromStdString(prefix), QString::number(kEntriesEach), "Lobby"});
    return p;
}

// A failed ASSERT here returns from this helper only, so the caller still goes on to count
// entries. The two waits run in turn, each up to 120 seconds.
void expectBothFinish(QProcess& a, QProcess& b) {
    for (QProcess* p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(120000)) << "writer did not finish";
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
}

class TwoWriters : public ::testing::TestWithParam<DbEngine> {};

TEST_P(TwoWriters, LoseNoEntry) {
    ScratchDatabase scratch(GetParam());
    if (!scratch.skipReason().empty()) GTEST_SKIP() << scratch.skipReason();
    {
        SchedulerDatabase db;
        ASSERT_TRUE(db.open(scratch.location()).ok());
        ASSERT_TRUE(db.registerDisplay(displayRecord("Lobby"), true).ok());
    }
    // Distinct prefixes keep the writers' file names apart, so the expected total is 2 * 40 = 80.
    auto a = startWriter(scratch.location(), "first-");
    auto b = startWriter(scratch.location(), "second-");
    expectBothFinish(*a, *b);

    SchedulerDatabase db;
    ASSERT_TRUE(db.open(scratch.location()).ok());
    auto entries = db.entriesOfDisplay("Lobby");
    ASSERT_TRUE(entries.ok()) << entries.error();
    EXPECT_EQ(entries->size(), 2u * kEntriesEach);
    EXPECT_TRUE(db.display("Lobby")->value().scheduleChanged);
}

TEST_P(TwoWriters, CreateAFreshDatabaseTogether) {
    ScratchDatabase scratch(GetParam());
    if (!scratch.skipReason().empty()) GTEST_SKIP() << scratch.skipReason();
    auto a = startWriter(scratch.location(), "first-");
    auto b = startWriter(scratch.location(), "second-");
    expectBothFinish(*a, *b);
    SchedulerDatabase db;
    ASSERT_TRUE(db.open(scratch.location()).ok());
    EXPECT_EQ(db.entriesOfDisplay("lobby")->size(), 2u * kEntriesEach);
}

INSTANTIATE_TEST_SUITE_P(Engines, TwoWriters,
                         ::testing::Values(DbEngine::SQLite, DbEngine::PostgreSQL), engineName);

}  // namespace
}  // namespace lumi::test
