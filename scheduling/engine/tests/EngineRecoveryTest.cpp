// The engine as a process where the world is late or out of step: a playfile
// that arrives after its window opened, a database server whose clock runs
// ahead of the engine's, and a server restarted just before the engine starts.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <thread>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "dialogs/transmit/tests/TransmitTestSupport.h"
#include "platform/Clock.h"
#include "platform/RegAccess.h"
#include "scheduling/database/tests/SchedulerTestSupport.h"
#include "scheduling/engine/EngineLog.h"
#include "scheduling/engine/EngineSettings.h"
#include "scheduling/engine/SchedulerEngine.h"
#include "scheduling/engine/tests/OwnServer.h"
#include "scheduling/pcscheduler/HeaderTimes.h"
#include "scheduling/pcscheduler/clsHeaderType.h"
#include "scheduling/pcscheduler/clsScheduleInterface.h"
#include "scheduling/pcscheduler/clsSettingsInfo.h"
#include "scheduling/sync/SchedulerSync.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ZqxLauncher.h"

namespace lumi::engine {
namespace {

using lumi::test::OwnServer;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lumi::test::DbEngine;

// The engine program, ended when the object goes.
class Engine {
  public:
    Engine() {
        p_.setProgram(LUMI_ENGINE_PROGRAM);
        p_.setProcessChannelMode(QProcess::ForwardedChannels);
        p_.start();
    }
    ~Engine() {
        if (p_.state() != QProcess::NotRunning) {
            p_.kill();
            p_.waitForFinished(5000);
        }
    }
    bool running() { return p_.state() != QProcess::NotRunning; }

  private:
    QProcess p_;
};

std::string writeShow(const fs::path& path) {
    FrameInfoClass pf;
    pf.TotalFrames(1);
    pf.CurrentFrame(1);
    pf.FrameType(2);
    pf.DelayTime(2000);
    pf.TotalLinesAllowed(1);
    pf.CurrentLineNumber(1);
    pf.CurrentLineText("LATE");
    pf.TotalDisplayFramesUsedForThisFrame(1);
    EXPECT_TRUE(pf.WritePlayfileToDisk(path.string()));
    return path.string();
}

// Queued as the schedule editor's quick add does, from `fromSeconds` to
// `toSeconds` after now.
// One display of the user's file, exported to the scheduler's table, with an
// entry due since a minute ago for an hour: the entry's id, 0 if a step failed.
std::int64_t exportWithDueEntry(SchedulerDatabase& db, const char* display, const char* show) {
    DisplayDatabaseClass list;
    lumi::test::addNetworkDisplay(list, display, lumi::test::deadLoopbackPort());
    if (!list.WriteAllDisplaysToDisk() ||
        !db.exportDisplayList(SchedulerDisplayRecords(list), ExportEnabled::EnableAll).ok())
        return 0;
    NewScheduleEntry e;
    e.fileName = writeShow(lumi::test::makeTempDir("dueshows") / show);
    e.displayName = display;
    e.startTime = std::chrono::system_clock::now() - std::chrono::minutes(1);
    e.stopTime = e.startTime + std::chrono::hours(1);
    auto queued = db.queueEntry(e, QueueMode::OverwriteAll);
    EXPECT_TRUE(queued.ok()) << queued.error();
    return queued.ok() ? *queued : 0;
}

void queue(const std::string& playfile, const char* display, int fromSeconds, int toSeconds) {
    const QDateTime now = QDateTime::currentDateTime();
    pcsched::clsHeaderType header;
    header.Start_Time = pcsched::headerTimeText(now.addSecs(fromSeconds));
    header.Stop_Time = pcsched::headerTimeText(now.addSecs(toSeconds));
    header.Reoccurrence_Code = 0;
    QObject* h = &header;
    QString file = QString::fromStdString(playfile), dest = display;
    pcsched::clsScheduleInterface().QuickAddSchedule(file, dest, h);
}

// Players listed as network displays on the database at `location`, which
// the engine and the editor are set to.
struct Signs {
    std::vector<std::unique_ptr<lumi::test::ZqxLauncher>> players;
    SchedulerDatabase db;
    fs::path log;

    bool set(const std::string& location, bool embedded, const std::vector<std::string>& names) {
        SetRegValue("LumicueLite", "Database", "AdminLocation", location);
        pcsched::settings().AdminPath = location;
        lumi::test::quickLinkSettings();
        const auto root = lumi::test::makeTempDir("signs");
        DisplayDatabaseClass list;
        for (const auto& n : names) {
            players.push_back(std::make_unique<lumi::test::ZqxLauncher>(
                ZQX_PROGRAM, root / n, lumi::test::ZqxLauncher::Options{}));
            if (!players.back()->ready()) return false;
            lumi::test::addNetworkDisplay(list, n, players.back()->port());
        }
        list.BrightnessLevel(10);
        if (!list.WriteAllDisplaysToDisk()) return false;
        log = (embedded ? fs::path(location).parent_path() : fs::path(GetAppPath())) / "dm.log";
        std::error_code ec;
        fs::remove(log, ec);
        return db.open(location).ok() &&
               db.exportDisplayList(SchedulerDisplayRecords(list), ExportEnabled::EnableAll).ok();
    }
    PlayFileEntry entryOf(const char* display) {
        auto v = db.entriesOfDisplay(display);
        return v.ok() && !v->empty() ? v->front() : PlayFileEntry{};
    }
    std::optional<SignListRow> row(const char* display) {
        auto r = db.display(display);
        return r.ok() ? *r : std::nullopt;
    }
    std::string logText() const {
        return fs::exists(log) ? lumi::test::readBytes(log) : std::string();
    }
};

void writeIni(const std::string& extra) {
    lumi::test::writeBytes(engineIniFile(),
                           "[DisplayManager]\r\nStartMinimized=True\r\nLogEventEnabled=True\r\n"
                           "CreateDailyReport=False\r\n" +
                               extra);
}

class EngineLatePlayfile : public ::testing::TestWithParam<DbEngine> {};

// The playfile is still being copied when its window opens: the send goes
// out without it and marks the entry "Xmit Error"; once the retry delay has
// passed the entry is sent again and the display shows it.
TEST_P(EngineLatePlayfile, IsSentOnceItArrivesWithinItsWindow) {
    lumi::test::ScratchDatabase scratch(GetParam());
    if (!scratch.skipReason().empty()) GTEST_SKIP() << scratch.skipReason();
    Signs signs;
    ASSERT_TRUE(signs.set(scratch.location(), GetParam() == DbEngine::SQLite, {"LateSign"}));
    writeIni("XmitRetry=1\r\n");
    const fs::path show = lumi::test::makeTempDir("lateshows") / "Late.LQ3";
    queue(show.string(), "LateSign", -60, 3600);

    Engine engine;
    ASSERT_TRUE(lumi::test::eventually(
        [&] { return signs.entryOf("LateSign").userAction == "Xmit Error"; }, 90s, 200ms))
        << signs.logText();
    EXPECT_FALSE(signs.entryOf("LateSign").onDisplay);
    EXPECT_NE(signs.logText().find("Load Error"), std::string::npos) << signs.logText();

    writeShow(show);
    // One minute of retry delay, then the next pass.
    EXPECT_TRUE(lumi::test::eventually(
        [&] {
            const auto e = signs.entryOf("LateSign");
            return e.onDisplay && e.userAction.empty();
        },
        180s, 500ms))
        << signs.logText();
    EXPECT_NE(signs.logText().find("Late.LQ3 Loaded Ok"), std::string::npos) << signs.logText();
    EXPECT_FALSE(lumi::test::playerFiles(signs.players.front()->folder() / "PLAY").empty());
    EXPECT_TRUE(engine.running());
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineLatePlayfile,
                         ::testing::Values(DbEngine::SQLite, DbEngine::PostgreSQL),
                         lumi::test::engineName);

// The server's clock ten minutes ahead of the engine's: every session of the
// test's schema reads its time from a clock_timestamp() of the schema that
// adds ten minutes, ahead of the server's own in the search path.
TEST(EngineServerClock, ChangeMarksClearWhenTheServerRunsAhead) {
    lumi::test::ScratchDatabase scratch(DbEngine::PostgreSQL);
    if (!scratch.skipReason().empty()) GTEST_SKIP() << scratch.skipReason();
    const std::string schema = scratch.scalar("SELECT current_schema()").toString().toStdString();
    ASSERT_FALSE(schema.empty());
    ASSERT_TRUE(scratch.exec(
        QString::fromStdString("CREATE FUNCTION " + schema +
                               ".clock_timestamp() RETURNS timestamptz LANGUAGE sql AS "
                               "'SELECT pg_catalog.clock_timestamp() + interval ''10 minutes'''")))
        << scratch.lastError();
    const std::string ahead = scratch.location() + "%2Cpg_catalog";

    Signs signs;
    ASSERT_TRUE(signs.set(ahead, false, {"AheadSign", "IdleSign"}));
    const auto rowsText = [&] {
        std::string text;
        for (const char* d : {"AheadSign", "IdleSign"})
            if (const auto r = signs.row(d))
                text += std::string(d) + ": changed " + std::to_string(r->scheduleChanged) +
                        ", status " + r->status + "\n";
        return text;
    };
    const auto serverNow = signs.db.now();
    ASSERT_TRUE(serverNow.ok());
    ASSERT_GT(*serverNow - std::chrono::system_clock::now(), 9min) << "the server's clock is ahead";
    writeIni("");
    const auto shows = lumi::test::makeTempDir("aheadshows");
    queue(writeShow(shows / "Ahead.LQ3"), "AheadSign", -60, 3600);
    ASSERT_TRUE(signs.row("AheadSign") && signs.row("AheadSign")->scheduleChanged);
    // The idle display's entry was cancelled just now: its mark too is
    // stamped by the server's clock, and it is blanked once.
    queue(writeShow(shows / "Idle.LQ3"), "IdleSign", -60, 3600);
    ASSERT_TRUE(signs.db.setEntriesStatus({signs.entryOf("IdleSign").id}, "Canceled").ok());

    Engine engine;
    ASSERT_TRUE(
        lumi::test::eventually([&] { return signs.entryOf("AheadSign").onDisplay; }, 90s, 200ms))
        << signs.logText();
    // The pass that sent it, or the next, clears both marks and ends the
    // idle display's refresh (a display left "Refreshing" is blanked again
    // by every pass).
    EXPECT_TRUE(lumi::test::eventually(
        [&] {
            const auto a = signs.row("AheadSign"), b = signs.row("IdleSign");
            return a && b && !a->scheduleChanged && !b->scheduleChanged && b->status == "Up";
        },
        60s, 200ms))
        << signs.logText() << rowsText();
    EXPECT_TRUE(engine.running());
}

// The server's clock almost an hour ahead of the engine's, and an entry
// whose send failed before the engine started (Register_Time stamped by the
// server): it is tried again once the retry delay has passed on one clock,
// not when the engine's clock catches up with the server's.
TEST(EngineServerClock, AnEntryThatFailedBeforeTheStartIsRetriedWhenTheServerRunsAhead) {
    lumi::test::ScratchDatabase scratch(DbEngine::PostgreSQL);
    if (!scratch.skipReason().empty()) GTEST_SKIP() << scratch.skipReason();
    const std::string schema = scratch.scalar("SELECT current_schema()").toString().toStdString();
    ASSERT_FALSE(schema.empty());
    ASSERT_TRUE(scratch.exec(
        QString::fromStdString("CREATE FUNCTION " + schema +
                               ".clock_timestamp() RETURNS timestamptz LANGUAGE sql AS "
                               "'SELECT pg_catalog.clock_timestamp() + interval ''56 minutes'''")))
        << scratch.lastError();
    const std::string ahead = scratch.location() + "%2Cpg_catalog";

    Signs signs;
    ASSERT_TRUE(signs.set(ahead, false, {"FailedSign"}));
    const auto serverNow = signs.db.now();
    ASSERT_TRUE(serverNow.ok());
    ASSERT_GT(*serverNow - std::chrono::system_clock::now(), 55min)
        << "the server's clock is ahead";
    writeIni("XmitRetry=1\r\n");
    queue(writeShow(lumi::test::makeTempDir("failedshows") / "Failed.LQ3"), "FailedSign", -60,
          7200);
    const auto id = signs.entryOf("FailedSign").id;
    ASSERT_TRUE(signs.db.recordEntryFailed(id).ok());
    ASSERT_EQ(signs.entryOf("FailedSign").userAction, "Xmit Error");

    Engine engine;
    // One minute of retry delay, then the next pass.
    EXPECT_TRUE(lumi::test::eventually(
        [&] {
            const auto e = signs.entryOf("FailedSign");
            return e.onDisplay && e.userAction.empty();
        },
        180s, 500ms))
        << signs.logText();
    EXPECT_TRUE(engine.running());
}

// The server restarted just before the engine starts: the entry already due
// goes out at the engine's first passes, not at some later change.
TEST(EngineServerRestart, JustBeforeTheEngineStartsTheDueEntryStillGoesOut) {
    if (!std::getenv("LUMI_TEST_PG")) GTEST_SKIP() << "no PostgreSQL test server";
    OwnServer server;
    ASSERT_FALSE(server.url().empty());
    const auto onServer = server.make<lumi::test::ScratchDatabase>(DbEngine::PostgreSQL);
    lumi::test::ScratchDatabase& scratch = *onServer;
    ASSERT_TRUE(scratch.skipReason().empty()) << scratch.skipReason();
    Signs signs;
    ASSERT_TRUE(signs.set(scratch.location(), false, {"RestartSign", "OtherSign"}));
    writeIni("");
    const auto shows = lumi::test::makeTempDir("restartshows");
    queue(writeShow(shows / "First.LQ3"), "RestartSign", -60, 3600);
    queue(writeShow(shows / "Other.LQ3"), "OtherSign", -60, 3600);
    signs.db.close();

    ASSERT_TRUE(server.restart());
    Engine engine;
    ASSERT_TRUE(signs.db.open(scratch.location()).ok());
    EXPECT_TRUE(lumi::test::eventually(
        [&] {
            return signs.entryOf("RestartSign").onDisplay && signs.entryOf("OtherSign").onDisplay;
        },
        90s, 200ms))
        << signs.logText();
    EXPECT_TRUE(engine.running());
}

// The engine starts while the restarted server still refuses connections
// ("the database system is starting up"): once it takes them, the due
// entries go out.
TEST(EngineServerRestart, StartedWhileTheServerStartsUpTheDueEntryGoesOutOnceItIsUp) {
    if (!std::getenv("LUMI_TEST_PG")) GTEST_SKIP() << "no PostgreSQL test server";
    OwnServer server;
    ASSERT_FALSE(server.url().empty());
    const auto onServer = server.make<lumi::test::ScratchDatabase>(DbEngine::PostgreSQL);
    lumi::test::ScratchDatabase& scratch = *onServer;
    ASSERT_TRUE(scratch.skipReason().empty()) << scratch.skipReason();
    Signs signs;
    ASSERT_TRUE(signs.set(scratch.location(), false, {"HeldSign", "OtherSign"}));
    writeIni("");
    const auto shows = lumi::test::makeTempDir("heldshows");
    queue(writeShow(shows / "First.LQ3"), "HeldSign", -60, 3600);
    queue(writeShow(shows / "Other.LQ3"), "OtherSign", -60, 3600);
    signs.db.close();

    ASSERT_TRUE(server.stop());
    ASSERT_TRUE(server.startHeld());
    Engine engine;
    // The engine's first open is refused.
    EXPECT_TRUE(lumi::test::eventually(
        [&] { return signs.logText().find("Error opening database") != std::string::npos; }, 90s,
        100ms))
        << signs.logText();
    ASSERT_TRUE(server.promote());
    ASSERT_TRUE(
        lumi::test::eventually([&] { return signs.db.open(scratch.location()).ok(); }, 60s, 200ms));
    EXPECT_TRUE(lumi::test::eventually(
        [&] { return signs.entryOf("HeldSign").onDisplay && signs.entryOf("OtherSign").onDisplay; },
        90s, 200ms))
        << signs.logText();
    EXPECT_TRUE(engine.running());
}

// A link whose first transfer goes through while the database server is
// stopped under it.
class ServerStoppingLink : public DisplayLink {
  public:
    explicit ServerStoppingLink(OwnServer& server) : server_(server) {}
    bool transfer(DisplayDatabaseClass&, FrameInfoClass&, bool) override {
        if (++sends == 1) stopped = server_.stop();
        return true;
    }
    std::int32_t playCounter(DisplayDatabaseClass&, std::int16_t& currentEntry) override {
        currentEntry = 0;
        return 0;
    }
    int sends = 0;
    bool stopped = false;

  private:
    OwnServer& server_;
};

// The display took the set but the server went down before the engine
// recorded it: the record is written once the server is back, and the same
// set is not sent again.
TEST(EngineServerRestart, ASendWhoseRecordWasLostIsNotSentAgain) {
    if (!std::getenv("LUMI_TEST_PG")) GTEST_SKIP() << "no PostgreSQL test server";
    OwnServer server;
    ASSERT_FALSE(server.url().empty());
    const auto onServer = server.make<lumi::test::ScratchDatabase>(DbEngine::PostgreSQL);
    lumi::test::ScratchDatabase& scratch = *onServer;
    ASSERT_TRUE(scratch.skipReason().empty()) << scratch.skipReason();
    SetRegValue("LumicueLite", "Database", "AdminLocation", scratch.location());
    std::int64_t id = 0;
    {
        SchedulerDatabase db;
        ASSERT_TRUE(db.open(scratch.location()).ok());
        id = exportWithDueEntry(db, "KeptSign", "Kept.LQ3");
        ASSERT_NE(id, 0);
    }

    auto own = std::make_unique<ServerStoppingLink>(server);
    ServerStoppingLink& link = *own;
    SchedulerEngine engine(std::move(own));
    EngineSettings settings;
    settings.CreateDailyReport = false;
    ASSERT_TRUE(engine.startWith(settings, false));
    engine.Verify();
    ASSERT_EQ(link.sends, 1);
    ASSERT_TRUE(link.stopped);
    ASSERT_TRUE(server.start());

    SchedulerDatabase db;
    ASSERT_TRUE(db.open(scratch.location()).ok());
    const auto shown = [&] {
        auto e = db.entry(id);
        return e.ok() && e->has_value() && (*e)->onDisplay;
    };
    // The engine's ticks open the database again; then its passes run.
    EXPECT_TRUE(lumi::test::eventually(
        [&] {
            engine.TimerNextEvent_Timer();
            return shown();
        },
        60s, 200ms));
    for (int i = 0; i < 3; ++i) engine.Verify();
    EXPECT_EQ(link.sends, 1) << "the set the display took is not sent again";
    EXPECT_TRUE(shown());
    auto e = db.entry(id);
    ASSERT_TRUE(e.ok() && e->has_value());
    EXPECT_EQ((*e)->userAction, "Queued");
    EXPECT_EQ((*e)->playEntryNumber, 1);
}

// A link that takes every set.
class TakingLink : public DisplayLink {
  public:
    bool transfer(DisplayDatabaseClass&, FrameInfoClass&, bool) override {
        ++sends;
        return true;
    }
    std::int32_t playCounter(DisplayDatabaseClass&, std::int16_t& currentEntry) override {
        currentEntry = 0;
        return 0;
    }
    std::atomic<int> sends = 0;
};

// The engine opened its database on the server just before the server was
// restarted: its first tick finds the connection gone, and the due entry
// goes out once it has opened it again.
TEST(EngineServerRestart, ConnectionOpenedBeforeTheRestartIsOpenedAgainAndTheEntryGoesOut) {
    if (!std::getenv("LUMI_TEST_PG")) GTEST_SKIP() << "no PostgreSQL test server";
    OwnServer server;
    ASSERT_FALSE(server.url().empty());
    const auto onServer = server.make<lumi::test::ScratchDatabase>(DbEngine::PostgreSQL);
    lumi::test::ScratchDatabase& scratch = *onServer;
    ASSERT_TRUE(scratch.skipReason().empty()) << scratch.skipReason();
    SetRegValue("LumicueLite", "Database", "AdminLocation", scratch.location());
    std::int64_t id = 0;
    {
        SchedulerDatabase db;
        ASSERT_TRUE(db.open(scratch.location()).ok());
        id = exportWithDueEntry(db, "EarlySign", "Early.LQ3");
        ASSERT_NE(id, 0);
        // No change mark: only the engine's own next check brings the pass.
        ASSERT_TRUE(
            db.clearScheduleChanged("EarlySign", std::chrono::system_clock::now() + 1h).ok());
    }

    auto own = std::make_unique<TakingLink>();
    TakingLink& link = *own;
    SchedulerEngine engine(std::move(own));
    EngineSettings settings;
    settings.CreateDailyReport = true;  // the first tick's report reads first
    ASSERT_TRUE(engine.startWith(settings, false));
    ASSERT_TRUE(server.restart());

    SchedulerDatabase db;
    ASSERT_TRUE(db.open(scratch.location()).ok());
    const auto shown = [&] {
        auto e = db.entry(id);
        return e.ok() && e->has_value() && (*e)->onDisplay;
    };
    EXPECT_TRUE(lumi::test::eventually(
        [&] {
            engine.TimerNextEvent_Timer();
            return shown();
        },
        60s, 200ms));
    EXPECT_GE(link.sends.load(), 1);
}

// Which of the pass's reads fail: the statements whose text is like the
// pattern, where they touch the display's rows.
// Without a change mark only the engine's own next check brings the pass.
struct FailedRead {
    const char* what;
    const char* pattern;
    bool marked;
};

class EnginePassReadFailure : public ::testing::TestWithParam<FailedRead> {};

// A pass whose reads fail for another reason than a lost connection or a
// lock (here the error a statement time-out gives, raised by the test
// schema's lower() for the display's rows): it neither clears the change
// mark nor sends the display what it could not read, and it runs again
// soon; once the reads work again the due entry goes out.
TEST_P(EnginePassReadFailure, TheDueEntryGoesOutOnceTheReadsWorkAgain) {
    lumi::test::ScratchDatabase scratch(DbEngine::PostgreSQL);
    if (!scratch.skipReason().empty()) GTEST_SKIP() << scratch.skipReason();
    std::int64_t id = 0;
    {
        SchedulerDatabase db;
        ASSERT_TRUE(db.open(scratch.location()).ok());
        id = exportWithDueEntry(db, "ReadSign", "Read.LQ3");
        ASSERT_NE(id, 0);
        if (GetParam().marked)
            ASSERT_TRUE(db.markScheduleChanged({"ReadSign"}).ok());
        else
            ASSERT_TRUE(
                db.clearScheduleChanged("ReadSign", std::chrono::system_clock::now() + 1h).ok());
    }
    // Made after the tables, whose indexes keep the server's own lower().
    const std::string schema = scratch.scalar("SELECT current_schema()").toString().toStdString();
    ASSERT_FALSE(schema.empty());
    ASSERT_TRUE(scratch.exec(
        QString::fromStdString("CREATE TABLE " + schema + ".failing_reads (pattern TEXT)")))
        << scratch.lastError();
    ASSERT_TRUE(scratch.exec(QString::fromStdString(
        "CREATE FUNCTION " + schema +
        ".lower(t text) RETURNS text LANGUAGE plpgsql AS $$ BEGIN "
        "IF pg_catalog.lower(t) = 'readsign' AND EXISTS (SELECT 1 FROM " +
        schema +
        ".failing_reads WHERE current_query() LIKE pattern) THEN "
        "RAISE EXCEPTION 'canceling statement due to statement timeout' "
        "USING ERRCODE = '57014'; END IF; RETURN pg_catalog.lower(t); END $$")))
        << scratch.lastError();
    ASSERT_TRUE(
        scratch.exec(QString::fromStdString("INSERT INTO " + schema + ".failing_reads VALUES (?)"),
                     {QString(GetParam().pattern)}))
        << scratch.lastError();
    SetRegValue("LumicueLite", "Database", "AdminLocation", scratch.location() + "%2Cpg_catalog");

    auto own = std::make_unique<TakingLink>();
    TakingLink& link = *own;
    SchedulerEngine engine(std::move(own));
    EngineSettings settings;
    settings.CreateDailyReport = false;
    settings.XmitRetry = 60;
    ASSERT_TRUE(engine.startWith(settings, false));
    engine.TimerNextEvent_Timer();  // the first pass: its reads fail

    SchedulerDatabase db;
    ASSERT_TRUE(db.open(scratch.location()).ok());
    const auto shown = [&] {
        auto e = db.entry(id);
        return e.ok() && e->has_value() && (*e)->onDisplay;
    };
    EXPECT_FALSE(shown());
    EXPECT_EQ(link.sends.load(), 0) << "nothing sent in place of what could not be read";
    auto row = db.display("ReadSign");
    ASSERT_TRUE(row.ok() && row->has_value());
    EXPECT_EQ((*row)->scheduleChanged, GetParam().marked) << "the change mark stays";
    ASSERT_TRUE(engine.nextCheck().has_value()) << "the pass runs again";
    EXPECT_LE(*engine.nextCheck(), std::chrono::system_clock::now() + 1min);

    ASSERT_TRUE(scratch.exec(QString::fromStdString("DELETE FROM " + schema + ".failing_reads")));
    EXPECT_TRUE(lumi::test::eventually(
        [&] {
            engine.TimerNextEvent_Timer();
            return shown();
        },
        90s, 200ms));
    EXPECT_EQ(link.sends.load(), 1);
}

// A writer has stamped its change mark and is still in its transaction when
// a pass starts: the pass start waits for the writer's commit, so the pass
// reads the new entry. (Read before the commit, the entry was missed and the
// mark, stamped before the pass start, was cleared at the pass's end.)
TEST(EnginePassStart, WaitsForAWriterThatHasStampedItsMark) {
    lumi::test::ScratchDatabase scratch(DbEngine::PostgreSQL);
    if (!scratch.skipReason().empty()) GTEST_SKIP() << scratch.skipReason();
    {
        SchedulerDatabase setUp;
        ASSERT_TRUE(setUp.open(scratch.location()).ok());
        DisplayDatabaseClass list;
        lumi::test::addNetworkDisplay(list, "RaceSign", lumi::test::deadLoopbackPort());
        ASSERT_TRUE(list.WriteAllDisplaysToDisk());
        ASSERT_TRUE(
            setUp.exportDisplayList(SchedulerDisplayRecords(list), ExportEnabled::EnableAll).ok());
    }
    // The writer's mark statement, after its stamp, takes a while.
    const std::string schema = scratch.scalar("SELECT current_schema()").toString().toStdString();
    ASSERT_FALSE(schema.empty());
    ASSERT_TRUE(scratch.exec(QString::fromStdString(
        "CREATE FUNCTION " + schema +
        ".slow_mark() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF NEW.Schedule_Changed THEN PERFORM pg_sleep(1); END IF; RETURN NEW; END $$")))
        << scratch.lastError();
    ASSERT_TRUE(scratch.exec(QString::fromStdString(
        "CREATE TRIGGER slow_mark BEFORE UPDATE ON " + schema +
        ".SignList FOR EACH ROW EXECUTE FUNCTION " + schema + ".slow_mark()")))
        << scratch.lastError();
    SchedulerDatabase writer, pass;
    const std::string writerName = schema + "_writer";
    ASSERT_TRUE(writer.open(scratch.location() + "&application_name=" + writerName).ok());
    ASSERT_TRUE(pass.open(scratch.location()).ok());

    NewScheduleEntry e;
    e.fileName = writeShow(lumi::test::makeTempDir("raceshows") / "Race.LQ3");
    e.displayName = "RaceSign";
    e.startTime = std::chrono::system_clock::now() - std::chrono::minutes(1);
    e.stopTime = e.startTime + std::chrono::hours(1);
    std::atomic<bool> queued{false};
    std::thread write([&] { queued = writer.queueEntry(e, QueueMode::OverwriteAll).ok(); });
    // Only this writer's own backend counts: other tests sleep on the server too.
    const bool writing = lumi::test::eventually(
        [&] {
            return scratch
                       .scalar(
                           "SELECT count(*) FROM pg_stat_activity WHERE application_name = ? "
                           "AND wait_event = 'PgSleep'",
                           {QString::fromStdString(writerName)})
                       .toInt() > 0;
        },
        60s, 20ms);
    const auto start = pass.passStart();
    const auto read = pass.entriesOfDisplay("RaceSign");
    write.join();
    ASSERT_TRUE(writing) << "the writer never reached its mark";
    ASSERT_TRUE(queued);
    ASSERT_TRUE(start.ok()) << start.status().text();
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->size(), 1u) << "the pass read what the mark before its start stands for";
}

// A writer holds its change mark longer than the pass start waits for it
// (its mark statement is slow): the pass is put off as a busy pass instead of
// starting without that start, so it clears no mark whose entry it did not
// read; once the writer has committed, the entry goes out. (Started on the
// engine's own clock, the pass cleared the writer's mark when the writer
// committed and the entry stayed unsent.)
TEST(EnginePassStart, AWriterHoldingItsMarkPastTheWaitPutsThePassOff) {
    lumi::test::ScratchDatabase scratch(DbEngine::PostgreSQL);
    if (!scratch.skipReason().empty()) GTEST_SKIP() << scratch.skipReason();
    SetRegValue("LumicueLite", "Database", "AdminLocation", scratch.location());
    {
        SchedulerDatabase setUp;
        ASSERT_TRUE(setUp.open(scratch.location()).ok());
        DisplayDatabaseClass list;
        lumi::test::addNetworkDisplay(list, "HoldSign", lumi::test::deadLoopbackPort());
        ASSERT_TRUE(list.WriteAllDisplaysToDisk());
        ASSERT_TRUE(
            setUp.exportDisplayList(SchedulerDisplayRecords(list), ExportEnabled::EnableAll).ok());
        ASSERT_TRUE(
            setUp.clearScheduleChanged("HoldSign", std::chrono::system_clock::now() + 1h).ok());
    }
    auto own = std::make_unique<TakingLink>();
    TakingLink& link = *own;
    SchedulerEngine engine(std::move(own));
    EngineSettings settings;
    settings.CreateDailyReport = false;
    ASSERT_TRUE(engine.startWith(settings, false));
    engine.TimerNextEvent_Timer();  // the first pass: nothing due, the display blanked
    const int blanked = link.sends.load();

    // The writer's mark statement, after its stamp, takes longer than the
    // pass start's two waits of the lock time-out.
    const std::string schema = scratch.scalar("SELECT current_schema()").toString().toStdString();
    ASSERT_FALSE(schema.empty());
    ASSERT_TRUE(scratch.exec(QString::fromStdString(
        "CREATE FUNCTION " + schema +
        ".slow_mark() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF NEW.Schedule_Changed THEN PERFORM pg_sleep(12); END IF; RETURN NEW; END $$")))
        << scratch.lastError();
    ASSERT_TRUE(scratch.exec(QString::fromStdString(
        "CREATE TRIGGER slow_mark BEFORE UPDATE ON " + schema +
        ".SignList FOR EACH ROW EXECUTE FUNCTION " + schema + ".slow_mark()")))
        << scratch.lastError();
    SchedulerDatabase writer;
    const std::string writerName = schema + "_writer";
    ASSERT_TRUE(writer.open(scratch.location() + "&application_name=" + writerName).ok());
    NewScheduleEntry e;
    e.fileName = writeShow(lumi::test::makeTempDir("holdshows") / "Hold.LQ3");
    e.displayName = "HoldSign";
    e.startTime = std::chrono::system_clock::now() - std::chrono::minutes(1);
    e.stopTime = e.startTime + std::chrono::hours(1);
    std::atomic<std::int64_t> id{0};
    std::thread write([&] {
        auto q = writer.queueEntry(e, QueueMode::OverwriteAll);
        id = q.ok() ? *q : -1;
    });
    // Only this writer's own backend counts: other tests sleep on the server too.
    const bool writing = lumi::test::eventually(
        [&] {
            return scratch
                       .scalar(
                           "SELECT count(*) FROM pg_stat_activity WHERE application_name = ? "
                           "AND wait_event = 'PgSleep'",
                           {QString::fromStdString(writerName)})
                       .toInt() > 0;
        },
        60s, 20ms);
    engine.Verify();
    write.join();
    ASSERT_TRUE(writing) << "the writer never reached its mark";
    ASSERT_GT(id.load(), 0);

    SchedulerDatabase db;
    ASSERT_TRUE(db.open(scratch.location()).ok());
    auto row = db.display("HoldSign");
    ASSERT_TRUE(row.ok() && row->has_value());
    EXPECT_TRUE((*row)->scheduleChanged) << "the writer's mark stays";
    EXPECT_EQ(link.sends.load(), blanked);
    EXPECT_EQ(engine.statusMessage(), "Database busy");
    ASSERT_TRUE(
        scratch.exec(QString::fromStdString("DROP TRIGGER slow_mark ON " + schema + ".SignList")));
    const auto shown = [&] {
        auto v = db.entry(id.load());
        return v.ok() && v->has_value() && (*v)->onDisplay;
    };
    EXPECT_TRUE(lumi::test::eventually(
        [&] {
            engine.TimerNextEvent_Timer();
            return shown();
        },
        60s, 200ms));
    EXPECT_EQ(link.sends.load(), blanked + 1);
}

// A database server that stops answering (its processes stopped): a
// statement gives up at its deadline, the connection counts as lost and is
// opened again once the server answers; an open gives up at its own
// time-out. (The statement waited for as long as the server was stopped.)
TEST(EngineServerFrozen, AStatementAndAnOpenGiveUpAndTheConnectionIsOpenedAgain) {
    if (!std::getenv("LUMI_TEST_PG")) GTEST_SKIP() << "no PostgreSQL test server";
    OwnServer server;
    ASSERT_FALSE(server.url().empty());
    const auto onServer = server.make<lumi::test::ScratchDatabase>(DbEngine::PostgreSQL);
    lumi::test::ScratchDatabase& scratch = *onServer;
    ASSERT_TRUE(scratch.skipReason().empty()) << scratch.skipReason();
    OpenOptions options;
    options.retry.attempts = 1;
    options.statementTimeout = 3s;
    options.connectTimeout = 3s;
    SchedulerDatabase db;
    ASSERT_TRUE(db.open(scratch.location(), options).ok());
    ASSERT_TRUE(db.displays().ok());

    ASSERT_TRUE(server.freeze());
    std::atomic<bool> read{false}, opened{false};
    bool readOk = true, openOk = true;
    std::thread reader([&] {
        readOk = db.displays().ok();
        read = true;
    });
    std::thread opener([&] {
        SchedulerDatabase other;
        openOk = other.open(scratch.location(), options).ok();
        opened = true;
    });
    const bool gaveUp = lumi::test::eventually([&] { return read && opened; }, 90s, 50ms);
    EXPECT_TRUE(server.thaw());
    reader.join();
    opener.join();
    ASSERT_TRUE(gaveUp) << "statements and opens waited for the stopped server";
    EXPECT_FALSE(readOk);
    EXPECT_FALSE(openOk);
    EXPECT_TRUE(db.connectionLost());
    db.close();
    ASSERT_TRUE(db.open(scratch.location(), options).ok());
    EXPECT_TRUE(db.displays().ok());
}

// The engine ends while records of a send that a lost connection kept back
// are waiting: they are written at the end when the server is back (else
// the next start sends again what the display shows), and what could not be
// written is logged.
TEST(EngineServerRestart, RecordsKeptFromALostConnectionAreWrittenWhenTheEngineEnds) {
    if (!std::getenv("LUMI_TEST_PG")) GTEST_SKIP() << "no PostgreSQL test server";
    for (const bool back : {true, false}) {
        OwnServer server;
        ASSERT_FALSE(server.url().empty());
        const auto onServer = server.make<lumi::test::ScratchDatabase>(DbEngine::PostgreSQL);
        lumi::test::ScratchDatabase& scratch = *onServer;
        ASSERT_TRUE(scratch.skipReason().empty()) << scratch.skipReason();
        SetRegValue("LumicueLite", "Database", "AdminLocation", scratch.location());
        std::int64_t id = 0;
        {
            SchedulerDatabase db;
            ASSERT_TRUE(db.open(scratch.location()).ok());
            id = exportWithDueEntry(db, "ClosingSign", "Closing.LQ3");
            ASSERT_NE(id, 0);
        }
        auto own = std::make_unique<ServerStoppingLink>(server);
        ServerStoppingLink& link = *own;
        auto engine = std::make_unique<SchedulerEngine>(std::move(own));
        EngineSettings settings;
        settings.CreateDailyReport = false;
        ASSERT_TRUE(engine->startWith(settings, false));
        engine->Verify();
        ASSERT_EQ(link.sends, 1);
        ASSERT_TRUE(link.stopped);
        if (back) {
            ASSERT_TRUE(server.start());
        }
        engine->Main_exit();
        EXPECT_TRUE(engine->ended());
        std::string logged;
        for (const auto& line : engineLog().lines()) logged += line + "\n";
        if (!back) {
            EXPECT_NE(logged.find("records of sends could not be written"), std::string::npos)
                << logged;
            continue;
        }
        SchedulerDatabase db;
        ASSERT_TRUE(db.open(scratch.location()).ok());
        auto e = db.entry(id);
        ASSERT_TRUE(e.ok() && e->has_value());
        EXPECT_TRUE((*e)->onDisplay) << "the record kept back is written at the end\n" << logged;
        EXPECT_EQ((*e)->playEntryNumber, 1);
        auto row = db.display("ClosingSign");
        ASSERT_TRUE(row.ok() && row->has_value());
        EXPECT_EQ((*row)->dmStatus, "Turned OFF");
    }
}

// A new session's server process stops once the session has started (the
// server still answering): the open gives up at its deadline instead of
// waiting for the stopped process. A version() of the session's search path
// is slow enough for the process to be caught while the database driver's
// own set-up asks for it.
TEST(EngineServerFrozen, AnOpenWhoseSessionStopsOnceStartedGivesUp) {
    if (!std::getenv("LUMI_TEST_PG")) GTEST_SKIP() << "no PostgreSQL test server";
    OwnServer server;
    ASSERT_FALSE(server.url().empty());
    const auto onServer = server.make<lumi::test::ScratchDatabase>(DbEngine::PostgreSQL);
    lumi::test::ScratchDatabase& scratch = *onServer;
    ASSERT_TRUE(scratch.skipReason().empty()) << scratch.skipReason();
    const std::string schema = scratch.scalar("SELECT current_schema()").toString().toStdString();
    ASSERT_FALSE(schema.empty());
    // Functions of the schema come before the server's own ones here.
    ASSERT_TRUE(scratch.exec(QString::fromStdString(
        "CREATE FUNCTION " + schema +
        ".version() RETURNS text LANGUAGE sql AS $$ SELECT pg_sleep(2)::text || "
        "pg_catalog.version() $$")));
    std::string location = scratch.location();
    const std::string path = "search_path%3D" + schema;
    const auto at = location.find(path);
    ASSERT_NE(at, std::string::npos) << location;
    location.insert(at + path.size(), "%2Cpg_catalog");
    // The session is told by a name of this test's own scratch schema.
    const std::string openName = schema + "_frozen_open";
    location += "&application_name=" + openName;

    QProcess watcher;
    watcher.start(
        "bash",
        {"-c",
         "while :; do p=$(psql -XAt -d \"$1\" -c \"SELECT pid FROM "
         "pg_stat_activity WHERE application_name = '$2' AND "
         "state IN ('idle', 'active')\" 2>/dev/null | head -n 1); if [ -n \"$p\" ]; then "
         "kill -STOP \"$p\" && echo \"$p\"; exit; fi; sleep 0.02; done",
         "watcher", QString::fromStdString(server.url()), QString::fromStdString(openName)});
    ASSERT_TRUE(watcher.waitForStarted());
    OpenOptions options;
    options.retry.attempts = 1;
    options.statementTimeout = 3s;
    options.connectTimeout = 3s;
    std::atomic<bool> opened{false}, caught{false};
    std::thread opener([&] {
        SchedulerDatabase db;
        (void)db.open(location, options);
        opened = true;
        // The session stays until the watcher has found it.
        (void)lumi::test::eventually([&] { return caught.load(); }, 60s, 10ms);
    });
    const bool frozen = lumi::test::eventually(
        [&] { return watcher.waitForFinished(10) || watcher.state() == QProcess::NotRunning; }, 60s,
        10ms);
    caught = true;
    const QString pid = QString::fromLatin1(watcher.readAllStandardOutput()).trimmed();
    const bool gaveUp = lumi::test::eventually([&] { return opened.load(); }, 60s, 50ms);
    if (!pid.isEmpty()) ::kill(static_cast<pid_t>(pid.toLongLong()), SIGCONT);
    if (watcher.state() != QProcess::NotRunning) {
        watcher.kill();
        watcher.waitForFinished();
    }
    opener.join();
    EXPECT_TRUE(frozen && !pid.isEmpty()) << "the session's process was not caught running";
    EXPECT_TRUE(gaveUp) << "the open waited for the stopped server process";
}

// The engine log's lines since `marker` was logged (the log is the process's).
std::string logSince(const std::string& marker) {
    std::string out;
    for (const auto& line : engineLog().lines()) {
        if (line.find(marker) != std::string::npos) out.clear();
        out += line + "\n";
    }
    return out;
}

// The engine's connection broke while another engine took its name: at the
// end it writes neither its kept records nor "Turned OFF" into the rows the
// other engine now serves.
TEST(EngineServerRestart, AnEngineEndingAfterAnotherTookItsNameWritesNothing) {
    if (!std::getenv("LUMI_TEST_PG")) GTEST_SKIP() << "no PostgreSQL test server";
    OwnServer server;
    ASSERT_FALSE(server.url().empty());
    const auto onServer = server.make<lumi::test::ScratchDatabase>(DbEngine::PostgreSQL);
    lumi::test::ScratchDatabase& scratch = *onServer;
    ASSERT_TRUE(scratch.skipReason().empty()) << scratch.skipReason();
    SetRegValue("LumicueLite", "Database", "AdminLocation", scratch.location());
    std::int64_t id = 0;
    {
        SchedulerDatabase db;
        ASSERT_TRUE(db.open(scratch.location()).ok());
        id = exportWithDueEntry(db, "TakenSign", "Taken.LQ3");
        ASSERT_NE(id, 0);
    }
    auto own = std::make_unique<ServerStoppingLink>(server);
    ServerStoppingLink& link = *own;
    auto engine = std::make_unique<SchedulerEngine>(std::move(own));
    EngineSettings settings;
    settings.CreateDailyReport = false;
    ASSERT_TRUE(engine->startWith(settings, false));
    engine->Verify();
    ASSERT_EQ(link.sends, 1);
    ASSERT_TRUE(link.stopped);
    ASSERT_TRUE(server.start());
    // The other engine of the name, started meanwhile.
    SchedulerDatabase other;
    ASSERT_TRUE(other.open(scratch.location()).ok());
    auto took = other.lockEngine(engine->settings().DMName);
    ASSERT_TRUE(took.ok() && *took) << took.error();
    ASSERT_TRUE(other.engineStarted(engine->settings().DMName).ok());

    const std::string marker = "-- the name taken by another engine";
    LogEvent(marker, 1);
    engine->Main_exit();
    EXPECT_TRUE(engine->ended());
    const std::string logged = logSince(marker);
    EXPECT_NE(logged.find("another engine serves"), std::string::npos) << logged;
    auto e = other.entry(id);
    ASSERT_TRUE(e.ok() && e->has_value());
    EXPECT_FALSE((*e)->onDisplay) << "a record written into the other engine's rows";
    auto row = other.display("TakenSign");
    ASSERT_TRUE(row.ok() && row->has_value());
    EXPECT_EQ((*row)->dmStatus, "") << "the other engine's display marked as turned off";
}

// The display takes the set while the engine's own server process stalls,
// so the record of the send is kept back; the engine is closed while that
// stalled session still holds its name. The close waits for the session to
// end (the server ends it once its process runs again, after the five
// seconds an earlier close waited), then writes the record and "Turned OFF",
// and never blames another engine.
class StallingLink : public DisplayLink {
  public:
    bool transfer(DisplayDatabaseClass&, FrameInfoClass&, bool) override {
        if (++sends == 1 && stall > 0) stopped = ::kill(stall, SIGSTOP) == 0;
        return true;
    }
    std::int32_t playCounter(DisplayDatabaseClass&, std::int16_t& currentEntry) override {
        currentEntry = 0;
        return 0;
    }
    int sends = 0;
    pid_t stall = 0;
    bool stopped = false;
};

TEST(EngineServerFrozen, AnEngineClosedWhileItsOwnSessionLingersWritesItsRecords) {
    if (!std::getenv("LUMI_TEST_PG")) GTEST_SKIP() << "no PostgreSQL test server";
    OwnServer server;
    ASSERT_FALSE(server.url().empty());
    const auto onServer = server.make<lumi::test::ScratchDatabase>(DbEngine::PostgreSQL);
    lumi::test::ScratchDatabase& scratch = *onServer;
    ASSERT_TRUE(scratch.skipReason().empty()) << scratch.skipReason();
    SetRegValue("LumicueLite", "Database", "AdminLocation", scratch.location());
    SchedulerDatabase db;
    ASSERT_TRUE(db.open(scratch.location()).ok());
    const std::int64_t id = exportWithDueEntry(db, "LingerSign", "Linger.LQ3");
    ASSERT_NE(id, 0);

    SchedulerEngine::setStatementDeadline(3s);
    struct Restore {
        pid_t stopped = 0;
        std::thread later;
        ~Restore() {
            if (later.joinable()) later.join();
            if (stopped > 0) ::kill(stopped, SIGCONT);
            SchedulerEngine::setStatementDeadline(std::nullopt);
        }
    } restore;
    auto own = std::make_unique<StallingLink>();
    StallingLink& link = *own;
    auto engine = std::make_unique<SchedulerEngine>(std::move(own));
    EngineSettings settings;
    settings.CreateDailyReport = false;
    ASSERT_TRUE(engine->startWith(settings, false));
    const auto session = engine->db().sessionId();
    ASSERT_TRUE(session.ok() && *session > 0) << session.error();
    link.stall = static_cast<pid_t>(*session);
    restore.stopped = link.stall;
    engine->Verify();
    ASSERT_EQ(link.sends, 1);
    ASSERT_TRUE(link.stopped);
    // The stalled process runs again 8 s into the close.
    restore.later = std::thread([pid = link.stall] {
        std::this_thread::sleep_for(8s);
        ::kill(pid, SIGCONT);
    });
    const std::string marker = "-- closed while the own session lingers";
    LogEvent(marker, 1);
    engine->Main_exit();
    EXPECT_TRUE(engine->ended());
    const std::string logged = logSince(marker);
    EXPECT_EQ(logged.find("another engine serves"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("records of sends are not written"), std::string::npos) << logged;
    auto e = db.entry(id);
    ASSERT_TRUE(e.ok() && e->has_value()) << e.error();
    EXPECT_TRUE((*e)->onDisplay) << "the record kept back is written at the end\n" << logged;
    auto row = db.display("LingerSign");
    ASSERT_TRUE(row.ok() && row->has_value());
    EXPECT_EQ((*row)->dmStatus, "Turned OFF") << logged;
}

// The engine's own server process stalls (the server still answers new
// connections, as over a half-open link): the engine gives the connection
// up, opens another, finds its own earlier session holding its name, has it
// ended and claims the name again, and goes on serving instead of ending.
TEST(EngineServerFrozen, AnEngineWhoseOwnSessionStallsClaimsItsNameAgainAndGoesOn) {
    if (!std::getenv("LUMI_TEST_PG")) GTEST_SKIP() << "no PostgreSQL test server";
    OwnServer server;
    ASSERT_FALSE(server.url().empty());
    const auto onServer = server.make<lumi::test::ScratchDatabase>(DbEngine::PostgreSQL);
    lumi::test::ScratchDatabase& scratch = *onServer;
    ASSERT_TRUE(scratch.skipReason().empty()) << scratch.skipReason();
    SetRegValue("LumicueLite", "Database", "AdminLocation", scratch.location());
    SchedulerDatabase db;
    ASSERT_TRUE(db.open(scratch.location()).ok());
    ASSERT_NE(exportWithDueEntry(db, "StallSign", "Stall.LQ3"), 0);

    SchedulerEngine::setStatementDeadline(3s);
    struct Restore {
        pid_t stopped = 0;
        ~Restore() {
            if (stopped > 0) ::kill(stopped, SIGCONT);
            SchedulerEngine::setStatementDeadline(std::nullopt);
        }
    } restore;
    auto own = std::make_unique<TakingLink>();
    TakingLink& link = *own;
    SchedulerEngine engine(std::move(own));
    EngineSettings settings;
    settings.CreateDailyReport = false;
    ASSERT_TRUE(engine.startWith(settings, false));
    engine.Verify();
    ASSERT_EQ(link.sends, 1);
    const auto session = engine.db().sessionId();
    ASSERT_TRUE(session.ok() && *session > 0) << session.error();

    ASSERT_EQ(::kill(static_cast<pid_t>(*session), SIGSTOP), 0);
    restore.stopped = static_cast<pid_t>(*session);
    NewScheduleEntry next;
    next.fileName = writeShow(lumi::test::makeTempDir("stallshows") / "Next.LQ3");
    next.displayName = "StallSign";
    next.startTime = std::chrono::system_clock::now() - std::chrono::minutes(1);
    next.stopTime = next.startTime + std::chrono::hours(1);
    const auto queued = db.queueEntry(next, QueueMode::OverwriteAll);
    ASSERT_TRUE(queued.ok()) << queued.error();
    const std::string marker = "-- the engine's own session stalls";
    LogEvent(marker, 1);
    const auto logged = [&marker](const char* text) {
        return logSince(marker).find(text) != std::string::npos;
    };
    // Ticks until the engine has found its own session in the way.
    EXPECT_TRUE(lumi::test::eventually(
        [&] {
            engine.TimerNextEvent_Timer();
            return engine.ended() || logged("own earlier database session");
        },
        90s, 200ms));
    EXPECT_FALSE(engine.ended()) << "the engine ended on its own session's lock";
    ASSERT_EQ(::kill(restore.stopped, SIGCONT), 0);
    restore.stopped = 0;
    const auto shown = [&] {
        auto e = db.entry(*queued);
        return e.ok() && e->has_value() && (*e)->onDisplay;
    };
    EXPECT_TRUE(lumi::test::eventually(
        [&] {
            if (!engine.ended()) engine.TimerNextEvent_Timer();
            return engine.ended() || shown();
        },
        90s, 200ms));
    EXPECT_FALSE(engine.ended());
    EXPECT_TRUE(shown());
    EXPECT_EQ(link.sends, 2);
    EXPECT_FALSE(logged("Another engine serves"));
}

// While the engine's own server process is stopped, a tick waits up to the
// statement deadline; the engine's thread serves its events meanwhile (its
// windows answer), and a tick or a load that fires then does not run into
// the statement under way.
TEST(EngineServerFrozen, TheEngineServesEventsWhileItsOwnSessionStalls) {
    if (!std::getenv("LUMI_TEST_PG")) GTEST_SKIP() << "no PostgreSQL test server";
    OwnServer server;
    ASSERT_FALSE(server.url().empty());
    const auto onServer = server.make<lumi::test::ScratchDatabase>(DbEngine::PostgreSQL);
    lumi::test::ScratchDatabase& scratch = *onServer;
    ASSERT_TRUE(scratch.skipReason().empty()) << scratch.skipReason();
    SetRegValue("LumicueLite", "Database", "AdminLocation", scratch.location());
    SchedulerDatabase db;
    ASSERT_TRUE(db.open(scratch.location()).ok());
    ASSERT_NE(exportWithDueEntry(db, "ServedSign", "Served.LQ3"), 0);

    SchedulerEngine::setStatementDeadline(3s);
    struct Restore {
        pid_t stopped = 0;
        ~Restore() {
            if (stopped > 0) ::kill(stopped, SIGCONT);
            SchedulerEngine::setStatementDeadline(std::nullopt);
        }
    } restore;
    auto own = std::make_unique<TakingLink>();
    TakingLink& link = *own;
    SchedulerEngine engine(std::move(own));
    EngineSettings settings;
    settings.CreateDailyReport = false;
    ASSERT_TRUE(engine.startWith(settings, false));
    engine.Verify();
    ASSERT_EQ(link.sends, 1);
    const auto session = engine.db().sessionId();
    ASSERT_TRUE(session.ok() && *session > 0) << session.error();
    ASSERT_EQ(::kill(static_cast<pid_t>(*session), SIGSTOP), 0);
    restore.stopped = static_cast<pid_t>(*session);

    QElapsedTimer clock;
    std::optional<qint64> served;
    QObject context;
    QTimer::singleShot(200, &context, [&] {
        served = clock.elapsed();
        engine.TimerNextEvent_Timer();
        engine.tmrLoadSchedule_Timer();
    });
    clock.start();
    engine.TimerNextEvent_Timer();
    const qint64 tick = clock.elapsed();
    ASSERT_EQ(::kill(restore.stopped, SIGCONT), 0);
    restore.stopped = 0;
    ASSERT_GE(tick, 2500) << "the tick did not wait for the stopped server process";
    ASSERT_TRUE(served.has_value());
    EXPECT_LT(*served, 2000) << "events waited for the whole stalled statement (" << tick << " ms)";
    EXPECT_FALSE(engine.ended());
    EXPECT_EQ(link.sends, 1);
}

// The tick's read of the change marks keeps failing: it is logged once per
// back-off period (5 seconds, then 10, ...), not at every tick (twice a
// second), and again at once when its text changes.
TEST(EngineTickRead, AReadThatKeepsFailingIsLoggedOncePerBackOff) {
    lumi::test::ScratchDatabase scratch(DbEngine::PostgreSQL);
    if (!scratch.skipReason().empty()) GTEST_SKIP() << scratch.skipReason();
    {
        SchedulerDatabase db;
        ASSERT_TRUE(db.open(scratch.location()).ok());
        ASSERT_NE(exportWithDueEntry(db, "MarkSign", "Mark.LQ3"), 0);
    }
    const std::string schema = scratch.scalar("SELECT current_schema()").toString().toStdString();
    ASSERT_FALSE(schema.empty());
    ASSERT_TRUE(scratch.exec(
        QString::fromStdString("CREATE TABLE " + schema + ".failing_reads (message TEXT)")))
        << scratch.lastError();
    // The change-mark read alone fails, with the text the table holds.
    ASSERT_TRUE(scratch.exec(QString::fromStdString(
        "CREATE FUNCTION " + schema +
        ".lower(t text) RETURNS text LANGUAGE plpgsql AS $$ DECLARE m TEXT; BEGIN "
        "IF current_query() LIKE '%Schedule_Changed = TRUE AND%' THEN SELECT message INTO m FROM " +
        schema +
        ".failing_reads LIMIT 1; IF m IS NOT NULL THEN RAISE EXCEPTION '%', m; END IF; END IF; "
        "RETURN pg_catalog.lower(t); END $$")))
        << scratch.lastError();
    SetRegValue("LumicueLite", "Database", "AdminLocation", scratch.location() + "%2Cpg_catalog");

    ManualClock manual(std::chrono::system_clock::now());
    setClock(&manual);
    struct Restore {
        ~Restore() { setClock(nullptr); }
    } restore;
    SchedulerEngine engine(std::make_unique<TakingLink>());
    EngineSettings settings;
    settings.CreateDailyReport = false;
    ASSERT_TRUE(engine.startWith(settings, false));
    engine.TimerNextEvent_Timer();
    const auto logged = [](const char* text) {
        return std::count_if(
            engineLog().lines().begin(), engineLog().lines().end(),
            [text](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    {
        SchedulerDatabase db;
        ASSERT_TRUE(db.open(scratch.location()).ok());
        ASSERT_TRUE(db.markScheduleChanged({"MarkSign"}).ok());  // a row for the read to meet
    }
    ASSERT_TRUE(scratch.exec(QString::fromStdString(
        "INSERT INTO " + schema + ".failing_reads VALUES ('the marks are unreadable')")))
        << scratch.lastError();
    const auto ticks = [&](int n) {
        for (int i = 0; i < n; ++i) {
            engine.TimerNextEvent_Timer();
            manual.advance(500ms);
        }
    };
    ticks(9);  // 4.5 seconds
    EXPECT_EQ(logged("the marks are unreadable"), 1);
    ticks(2);  // past the first 5 seconds
    EXPECT_EQ(logged("the marks are unreadable"), 2);
    ticks(19);  // within the next 10
    EXPECT_EQ(logged("the marks are unreadable"), 2);
    ASSERT_TRUE(scratch.exec(QString::fromStdString(
        "UPDATE " + schema + ".failing_reads SET message = 'the marks are elsewhere'")));
    ticks(3);
    EXPECT_EQ(logged("the marks are elsewhere"), 1) << "a new text is logged at once";
}

INSTANTIATE_TEST_SUITE_P(
    Reads, EnginePassReadFailure,
    ::testing::Values(FailedRead{"Every", "%", true}, FailedRead{"EveryUnmarked", "%", false},
                      // Only the display's own entries, read just before its send.
                      FailedRead{"DisplayEntries", "%p.Start_Time, p.ID%", true}),
    [](const ::testing::TestParamInfo<FailedRead>& i) { return std::string(i.param.what); });

}  // namespace
}  // namespace lumi::engine
