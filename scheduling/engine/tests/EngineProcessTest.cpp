// The engine as a process: its own folders and registry (the test's), a
// scheduler database on SQLite or on the test PostgreSQL server, and two PC
// display players, one over loopback TCP and one over a pseudo-terminal.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <filesystem>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "dialogs/transmit/tests/TransmitTestSupport.h"
#include "platform/RegAccess.h"
#include "scheduling/database/tests/SchedulerTestSupport.h"
#include "scheduling/engine/EngineSettings.h"
#include "scheduling/engine/tests/OwnServer.h"
#include "scheduling/pcscheduler/HeaderTimes.h"
#include "scheduling/pcscheduler/clsHeaderType.h"
#include "scheduling/pcscheduler/clsScheduleInterface.h"
#include "scheduling/pcscheduler/clsSettingsInfo.h"
#include "scheduling/sync/SchedulerSync.h"
#include "scheduling/watchdog/EngineLock.h"
#include "scheduling/watchdog/Watchdog.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ZqxLauncher.h"

namespace lumi::engine {
namespace {

using lumi::test::OwnServer;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lumi::test::DbEngine;

// The engine program, ended (and collected) when the object goes.
class EngineProcess {
  public:
    // `runtimeDir`: the run-time folder of the engine's own single-instance
    // lock ("" keeps the test's).
    explicit EngineProcess(const std::string& runtimeDir = {}) {
        if (!runtimeDir.empty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtimeDir));
            p_.setProcessEnvironment(env);
        }
        p_.setProgram(LUMI_ENGINE_PROGRAM);
        p_.setProcessChannelMode(QProcess::ForwardedChannels);
        p_.start();
    }
    ~EngineProcess() {
        if (p_.state() != QProcess::NotRunning) {
            p_.kill();
            p_.waitForFinished(5000);
        }
    }
    bool running() { return p_.state() != QProcess::NotRunning; }
    qint64 pid() const { return p_.processId(); }
    bool endsWithin(int ms) { return p_.waitForFinished(ms); }
    int exitCode() const { return p_.exitCode(); }

  private:
    QProcess p_;
};

void writeIni(const std::string& extra) {
    lumi::test::writeBytes(
        engineIniFile(),
        "[DisplayManager]\r\nStartMinimized=True\r\nLogEventEnabled=True\r\n" + extra);
}

// Queues a playfile on a display the way the schedule editor's quick add does.
void quickAdd(const std::string& playfile, const char* display, int fromSeconds, int toSeconds) {
    const QDateTime now = QDateTime::currentDateTime();
    pcsched::clsHeaderType header;
    header.Start_Time = pcsched::headerTimeText(now.addSecs(fromSeconds));
    header.Stop_Time = pcsched::headerTimeText(now.addSecs(toSeconds));
    header.Reoccurrence_Code = 0;
    QObject* h = &header;
    QString file = QString::fromStdString(playfile), dest = display;
    pcsched::clsScheduleInterface().QuickAddSchedule(file, dest, h);
}

std::string playfileOf(const fs::path& folder, const std::string& name = "Show.LQ3") {
    FrameInfoClass pf;
    pf.TotalFrames(1);
    pf.CurrentFrame(1);
    pf.FrameType(2);
    pf.DelayTime(2000);
    pf.TotalLinesAllowed(1);
    pf.CurrentLineNumber(1);
    pf.CurrentLineText("HELLO");
    pf.TotalDisplayFramesUsedForThisFrame(1);
    const std::string path = (folder / name).string();
    EXPECT_TRUE(pf.WritePlayfileToDisk(path));
    return path;
}

// The newest frame the player dumped, and whether any frame was not black.
struct Frames {
    bool lastBlack = false;
    bool anyLit = false;
    int count = 0;
};
Frames framesIn(const fs::path& dir) {
    Frames f;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& p : files) {
        const QImage img(QString::fromStdString(p.string()));
        if (img.isNull()) continue;
        bool black = true;
        for (int y = 0; y < img.height() && black; ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) != 0) {
                    black = false;
                    break;
                }
        f.anyLit = f.anyLit || !black;
        f.lastBlack = black;
        ++f.count;
    }
    return f;
}

// A scratch SQLite database the engine is set to, and one network display
// on a fresh player listed there, enabled.
struct PlayerOnScratch {
    lumi::test::ScratchDatabase scratch{DbEngine::SQLite};
    lumi::test::ZqxLauncher player;
    fs::path log = fs::path(scratch.location()).parent_path() / "dm.log";

    explicit PlayerOnScratch(const fs::path& playerFolder) : player(ZQX_PROGRAM, playerFolder, {}) {
        SetRegValue("LumicueLite", "Database", "AdminLocation", scratch.location());
        pcsched::settings().AdminPath = scratch.location();
        lumi::test::quickLinkSettings();
    }
    // False when the player did not start or the display could not be listed.
    bool list(const std::string& display) {
        if (!player.ready()) return false;
        DisplayDatabaseClass displays;
        lumi::test::addNetworkDisplay(displays, display, player.port());
        displays.BrightnessLevel(10);  // 0 would send the display off
        if (!displays.WriteAllDisplaysToDisk()) return false;
        SchedulerDatabase db;
        return db.open(scratch.location()).ok() &&
               db.exportDisplayList(SchedulerDisplayRecords(displays), ExportEnabled::EnableAll)
                   .ok();
    }
    std::string logText() const {
        return fs::exists(log) ? lumi::test::readBytes(log) : std::string();
    }
};

std::size_t sendsIn(const std::string& text) {
    std::size_t sends = 0;
    for (std::size_t at = text.find("DownLoad OK"); at != std::string::npos;
         at = text.find("DownLoad OK", at + 1))
        ++sends;
    return sends;
}

class EngineAsProcess : public ::testing::TestWithParam<DbEngine> {};

TEST_P(EngineAsProcess, SendsDueEntriesBlanksAndEndsOnRequest) {
    lumi::test::ScratchDatabase scratch(GetParam());
    if (!scratch.skipReason().empty()) GTEST_SKIP() << scratch.skipReason();
    SetRegValue("LumicueLite", "Database", "AdminLocation", scratch.location());
    pcsched::settings().AdminPath = scratch.location();
    lumi::test::quickLinkSettings();

    const auto root = lumi::test::makeTempDir("players");
    const fs::path frames = root / "frames";
    lumi::test::ZqxLauncher tcp(ZQX_PROGRAM, root / "tcp",
                                {false, "", {"--frame-dump", frames.string()}});
    lumi::test::ZqxLauncher serial(ZQX_PROGRAM, root / "serial", {true, "", {}});
    ASSERT_TRUE(tcp.ready() && serial.ready());

    DisplayDatabaseClass list;
    lumi::test::addNetworkDisplay(list, "TcpSign", tcp.port());
    lumi::test::addDirectDisplay(list, "SerialSign", serial.hostDevice());
    lumi::test::addNetworkDisplay(list, "DeadSign", lumi::test::deadLoopbackPort());
    ASSERT_TRUE(list.WriteAllDisplaysToDisk());
    SchedulerDatabase db;
    ASSERT_TRUE(db.open(scratch.location()).ok());
    ASSERT_TRUE(db.exportDisplayList(SchedulerDisplayRecords(list), ExportEnabled::EnableAll).ok());
    writeIni("CreateDailyReport=False\r\n");

    const std::string show = playfileOf(lumi::test::makeTempDir("shows"));
    for (const char* d : {"TcpSign", "SerialSign", "DeadSign"}) quickAdd(show, d, -120, 3600);
    const auto entryOf = [&](const char* d) {
        auto v = db.entriesOfDisplay(d);
        return v.ok() && !v->empty() ? v->front() : PlayFileEntry{};
    };
    ASSERT_EQ(entryOf("TcpSign").userAction, "Queued");

    EngineProcess engine;
    const bool sent = lumi::test::eventually(
        [&] {
            const auto a = entryOf("TcpSign"), b = entryOf("SerialSign");
            return a.onDisplay && b.onDisplay && entryOf("DeadSign").userAction == "Xmit Error";
        },
        90s, 200ms);
    const fs::path dataFolder = GetParam() == DbEngine::SQLite
                                    ? fs::path(scratch.location()).parent_path()
                                    : fs::path(GetAppPath());
    ASSERT_TRUE(sent) << lumi::test::readBytes(dataFolder / "dm.log") << "\n"
                      << entryOf("TcpSign").userAction << entryOf("SerialSign").userAction
                      << entryOf("DeadSign").userAction;
    for (const char* d : {"TcpSign", "SerialSign"}) {
        const auto e = entryOf(d);
        EXPECT_TRUE(e.sentTime) << d;
        EXPECT_GE(e.playEntryNumber, 1) << d;
    }
    // The players hold the files and a play order.
    EXPECT_FALSE(lumi::test::playerFiles(tcp.folder() / "PLAY").empty());
    EXPECT_FALSE(lumi::test::playerFiles(serial.folder() / "PLAY").empty());
    EXPECT_TRUE(lumi::test::eventually([&] { return framesIn(frames).anyLit; }, 20s, 200ms));

    // Cancelled: nothing due, "Blank Screen" blanks the player.
    ASSERT_TRUE(db.setEntriesStatus({entryOf("TcpSign").id}, "Canceled").ok());
    EXPECT_TRUE(lumi::test::eventually(
        [&] { return !entryOf("TcpSign").onDisplay && framesIn(frames).lastBlack; }, 60s, 200ms));

    EXPECT_NE(lumi::test::readBytes(dataFolder / "dm.log").find("Display Blanked:TcpSign"),
              std::string::npos);

    // A second copy ends at once, before it opens the database or waits on
    // a lock: it neither starts nor meets the running engine's claim there.
    {
        const auto count = [&](const char* text) {
            const std::string log = lumi::test::readBytes(dataFolder / "dm.log");
            int n = 0;
            for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
                ++n;
            return n;
        };
        const char* work[] = {"Application Started", "Another engine serves",
                              "Error opening database", "Error locking the engine name"};
        std::vector<int> before;
        for (const char* w : work) before.push_back(count(w));
        EngineProcess second;
        EXPECT_TRUE(second.endsWithin(120000));
        EXPECT_EQ(second.exitCode(), 0);
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(count(work[i]), before[i]) << "the second copy: " << work[i];
        EXPECT_TRUE(engine.running());
    }

    // "CLOSE" ends the engine, which answers "Off" and leaves its displays "Turned OFF".
    SetRegValue("Lumicue3", "PCScheduler", "Action", "CLOSE");
    EXPECT_TRUE(engine.endsWithin(15000));
    EXPECT_EQ(GetRegValue("Lumicue3", "PCScheduler", "Action", ""), "Off");
    auto row = db.display("TcpSign");
    ASSERT_TRUE(row.ok() && row->has_value());
    EXPECT_EQ((*row)->dmStatus, "Turned OFF");
}

// With the daily report on, the player's play counter is read (and cleared on
// the player) before each send and spread over the entries it shows.
// The player counts the passes it plays (not while its brightness is 0, when
// the display is blank: a display whose level is off reports no passes); the
// engine reads and clears that count before each send and spreads it over the
// entries shown, so the counts match the passes the player played.
TEST(EngineCounters, PlayerCountIsReadBeforeEachSend) {
    PlayerOnScratch on(lumi::test::makeTempDir("player"));
    ASSERT_TRUE(on.list("TcpSign"));
    const lumi::test::ZqxLauncher& tcp = on.player;
    auto& scratch = on.scratch;
    SchedulerDatabase db;
    ASSERT_TRUE(db.open(scratch.location()).ok());
    writeIni("CreateDailyReport=True\r\n");
    const auto shows = lumi::test::makeTempDir("shows");
    quickAdd(playfileOf(shows, "First.LQ3"), "TcpSign", -120, 3600);  // one entry of 2 s
    const auto started = std::chrono::steady_clock::now();
    EngineProcess engine;
    const auto entries = [&] {
        auto v = db.entriesOfDisplay("TcpSign");
        return v.ok() ? v.value() : std::vector<PlayFileEntry>{};
    };
    ASSERT_TRUE(lumi::test::eventually(
        [&] { return !entries().empty() && entries().front().onDisplay; }, 120s, 200ms));
    // The player's own count of passes, as its settings record keeps it.
    const auto playerPasses = [&] {
        const std::string rec = lumi::test::readBytes(tcp.folder() / "SETTINGS.DAT");
        return rec.size() > 424 ? static_cast<unsigned char>(rec[423]) |
                                      (static_cast<unsigned char>(rec[424]) << 8)
                                : 0;
    };
    ASSERT_TRUE(lumi::test::eventually([&] { return playerPasses() >= 3; }, 120s, 200ms))
        << "the player counts the passes it plays";
    // A second entry: the counter is read before the new play order goes out.
    quickAdd(playfileOf(shows, "Second.LQ3"), "TcpSign", -60, 3600);
    ASSERT_TRUE(lumi::test::eventually(
        [&] {
            const auto v = entries();
            return v.size() == 2 && v[0].onDisplay && v[1].onDisplay;
        },
        120s, 200ms));
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started)
            .count();
    const auto v = entries();
    const auto first = v[0].fileName.find("First") != std::string::npos ? v[0] : v[1];
    // At least the three passes seen, plus the one under way; at most one a 2 s.
    EXPECT_GE(first.playCounter, 4);
    EXPECT_LE(first.playCounter, seconds / 2 + 2);
    const std::string log =
        lumi::test::readBytes(fs::path(scratch.location()).parent_path() / "dm.log");
    EXPECT_NE(log.find("Play Counter Collected:TcpSign"), std::string::npos);
}

// Two engines whose single-instance locks do not meet (another run-time
// folder, another user or host) on one database: the second does not serve it,
// and the entry goes out once.
TEST(EngineLocks, SecondEngineOnTheDatabaseEndsWithoutServing) {
    PlayerOnScratch on(lumi::test::makeTempDir("lockplayer"));
    ASSERT_TRUE(on.list("TcpSign"));
    SchedulerDatabase db;
    ASSERT_TRUE(db.open(on.scratch.location()).ok());
    writeIni("CreateDailyReport=False\r\n");
    const auto logText = [&] { return on.logText(); };
    const auto runA = lumi::test::makeTempDir("runA"), runB = lumi::test::makeTempDir("runB");
    fs::permissions(runA, fs::perms::owner_all, fs::perm_options::replace);
    fs::permissions(runB, fs::perms::owner_all, fs::perm_options::replace);
    EngineProcess first(runA.string());
    ASSERT_TRUE(lumi::test::eventually(
        [&] { return logText().find("Application Started") != std::string::npos; }, 120s, 100ms));
    EngineProcess second(runB.string());
    EXPECT_TRUE(second.endsWithin(120000)) << logText();
    EXPECT_NE(logText().find("Another engine serves Lumicue3 Display Scheduler"),
              std::string::npos);
    EXPECT_TRUE(first.running());
    quickAdd(playfileOf(lumi::test::makeTempDir("lockshows")), "TcpSign", -60, 3600);
    ASSERT_TRUE(lumi::test::eventually(
        [&] {
            auto v = db.entriesOfDisplay("TcpSign");
            // A display's log lines reach the file after its rows.
            return v.ok() && !v->empty() && v->front().onDisplay && sendsIn(logText()) >= 1;
        },
        120s, 200ms))
        << logText();
    const std::string text = logText();
    EXPECT_EQ(sendsIn(text), 1u) << text;
}

// The database held in exclusive mode by another program while the engine
// starts: no box stops it; it logs, opens the database once it is free and
// sends what is due.
TEST(EngineLocks, DatabaseHeldAtStartIsOpenedOnceFree) {
    PlayerOnScratch on(lumi::test::makeTempDir("heldplayer"));
    ASSERT_TRUE(on.list("TcpSign"));
    auto& scratch = on.scratch;
    quickAdd(playfileOf(lumi::test::makeTempDir("heldshows")), "TcpSign", -60, 3600);
    writeIni("CreateDailyReport=False\r\n");
    const fs::path log = fs::path(scratch.location()).parent_path() / "dm.log";
    const auto logText = [&] { return fs::exists(log) ? lumi::test::readBytes(log) : ""; };

    scratch.raw().close();
    QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "process_holder");
    holder.setDatabaseName(QString::fromStdString(scratch.location()));
    ASSERT_TRUE(holder.open());
    {
        QSqlQuery q(holder);
        ASSERT_TRUE(q.exec("PRAGMA locking_mode = EXCLUSIVE"));
        ASSERT_TRUE(q.exec("BEGIN EXCLUSIVE"));
        ASSERT_TRUE(q.exec("UPDATE SignList SET LastUpdate = LastUpdate"));
    }
    EngineProcess engine;
    ASSERT_TRUE(lumi::test::eventually(
        [&] { return logText().find("Error opening database in -") != std::string::npos; }, 60s,
        200ms))
        << logText();
    EXPECT_TRUE(engine.running());
    {
        QSqlQuery q(holder);
        ASSERT_TRUE(q.exec("ROLLBACK"));
    }
    holder.close();
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase("process_holder");
    ASSERT_TRUE(scratch.raw().open());
    SchedulerDatabase db;
    ASSERT_TRUE(db.open(scratch.location()).ok());
    EXPECT_TRUE(lumi::test::eventually(
        [&] {
            auto v = db.entriesOfDisplay("TcpSign");
            return v.ok() && !v->empty() && v->front().onDisplay;
        },
        90s, 200ms))
        << logText();
    EXPECT_NE(logText().find("Database connection restored"), std::string::npos);
}

// SIGTERM and SIGINT end the engine as its menu does: its displays read
// "Turned OFF" and the log closes.
TEST(EngineSignals, TermAndIntEndAsFromTheMenu) {
    for (const int sig : {SIGTERM, SIGINT}) {
        lumi::test::ScratchDatabase scratch(DbEngine::SQLite);
        SetRegValue("LumicueLite", "Database", "AdminLocation", scratch.location());
        lumi::test::quickLinkSettings();
        DisplayDatabaseClass list;
        lumi::test::addNetworkDisplay(list, "DeadSign", lumi::test::deadLoopbackPort());
        ASSERT_TRUE(list.WriteAllDisplaysToDisk());
        SchedulerDatabase db;
        ASSERT_TRUE(db.open(scratch.location()).ok());
        ASSERT_TRUE(
            db.exportDisplayList(SchedulerDisplayRecords(list), ExportEnabled::EnableAll).ok());
        writeIni("CreateDailyReport=False\r\n");
        const fs::path log = fs::path(scratch.location()).parent_path() / "dm.log";
        EngineProcess engine;
        ASSERT_TRUE(lumi::test::eventually(
            [&] {
                return fs::exists(log) &&
                       lumi::test::readBytes(log).find("Application Started") != std::string::npos;
            },
            30s, 100ms));
        ASSERT_GT(engine.pid(), 0);
        ::kill(static_cast<pid_t>(engine.pid()), sig);
        EXPECT_TRUE(engine.endsWithin(20000)) << sig;
        EXPECT_EQ(engine.exitCode(), 0) << sig;
        auto row = db.display("DeadSign");
        ASSERT_TRUE(row.ok() && row->has_value());
        EXPECT_EQ((*row)->dmStatus, "Turned OFF") << sig << lumi::test::readBytes(log);
        EXPECT_NE(lumi::test::readBytes(log).find("Application Closed"), std::string::npos) << sig;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineAsProcess,
                         ::testing::Values(DbEngine::SQLite, DbEngine::PostgreSQL),
                         lumi::test::engineName);

TEST(Watchdog, StartsAKilledEngineAgainAndNoSecondBesideARunningOne) {
    lumi::test::ScratchDatabase scratch(DbEngine::SQLite);
    SetRegValue("LumicueLite", "Database", "AdminLocation", scratch.location());
    writeIni("SilentMode=True\r\n");
    // The suite's program folder: the watchdog, the engine two folders below.
    const auto bin = lumi::test::makeTempDir("bin");
    fs::create_directories(bin / "a" / "b");
    fs::create_symlink(LUMI_ENGINE_PROGRAM, bin / "a" / "b" / "L3_Display_Scheduler");
    fs::create_symlink(LUMI_WATCHDOG_PROGRAM, bin / "SchedulerWatchdog");
    QProcess dog;
    dog.setProgram(QString::fromStdString((bin / "SchedulerWatchdog").string()));
    dog.start();
    ASSERT_TRUE(dog.waitForStarted(5000));
    QByteArray out;
    const auto starts = [&] {
        out += dog.readAllStandardOutput();
        return out.count("started ");
    };
    ASSERT_TRUE(lumi::test::eventually([] { return engineLockHeld(); }, 20s, 100ms));
    QLockFile probe(QString::fromStdString(engineLockPath()));
    qint64 pid = 0;
    QString host, app;
    ASSERT_TRUE(probe.getLockInfo(&pid, &host, &app));
    // A round of the watchdog beside a running (windowless) engine starts nothing.
    ASSERT_TRUE(lumi::test::eventually([&] { return starts() >= 1; }, 5s, 100ms));
    const bool quiet = !lumi::test::eventually([&] { return starts() > 1; }, 17s, 500ms);
    EXPECT_TRUE(quiet) << "no second engine beside a running one";
    // Killed: started again within a round.
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    EXPECT_TRUE(lumi::test::eventually(
        [&] {
            qint64 now = 0;
            QLockFile again(QString::fromStdString(engineLockPath()));
            return engineLockHeld() && again.getLockInfo(&now, &host, &app) && now != pid;
        },
        40s, 200ms));
    // The new engine may hold its lock before the watchdog's line about it is read.
    lumi::test::eventually([&] { return starts() >= 2; }, 10s, 100ms);
    EXPECT_EQ(starts(), 2);
    // End the new engine and the watchdog.
    qint64 second = 0;
    QLockFile again(QString::fromStdString(engineLockPath()));
    if (again.getLockInfo(&second, &host, &app) && second > 0)
        ::kill(static_cast<pid_t>(second), SIGTERM);
    dog.kill();
    dog.waitForFinished(5000);
}

// Where the watchdog looks for the engine, by the folders of both programs.
struct LayoutCase {
    const char* name;
    const char* watchdogFolder;
    const char* engineFolder;
    bool found;
};

class WatchdogLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(WatchdogLayout, FindsTheEngine) {
    const fs::path root = lumi::test::makeTempDir("layout");
    const LayoutCase& c = GetParam();
    fs::create_directories(root / c.watchdogFolder);
    fs::create_directories(root / c.engineFolder);
    lumi::test::writeBytes(root / c.engineFolder / "L3_Display_Scheduler", "");
    lumi::watchdog::Found found;
    EXPECT_EQ(lumi::watchdog::FindEngineNear((root / c.watchdogFolder).string(), found),
              c.found ? 0 : 1);
    EXPECT_EQ(found.path, c.found ? (root / c.engineFolder / "L3_Display_Scheduler").string() : "");
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WatchdogLayout,
    ::testing::Values(LayoutCase{"InstalledTogether", "bin", "bin", true},
                      LayoutCase{"InstalledBelow", "bin", "bin/a/b", true},
                      LayoutCase{"BuildTree", "scheduling/watchdog", "scheduling/engine", true},
                      LayoutCase{"BesideTheParent", "scheduling/watchdog", "scheduling", true},
                      LayoutCase{"TwoFoldersAway", "a/watchdog", "b/c", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Watchdog, FromTheBuildTreeStartsTheBuiltEngineOnTheDefaultDatabase) {
    // A first start: no database configured, none made yet.
    SetRegValue("LumicueLite", "Database", "AdminLocation", "");
    const fs::path admin = fs::path(GetAppPath()) / "admin.mdb";
    fs::remove(admin);
    writeIni("SilentMode=True\r\n");
    // An engine another test ended may still be on its way out.
    ASSERT_TRUE(lumi::test::eventually([] { return !engineLockHeld(); }, 20s, 100ms));
    // The programs where the build puts them, each in a folder of its own.
    QProcess dog;
    dog.setProgram(LUMI_WATCHDOG_PROGRAM);
    dog.start();
    ASSERT_TRUE(dog.waitForStarted(5000));
    EXPECT_TRUE(lumi::test::eventually([] { return engineLockHeld(); }, 30s, 100ms))
        << "the watchdog found no engine: " << dog.readAllStandardOutput().toStdString();
    dog.kill();
    dog.waitForFinished(5000);
    qint64 pid = 0;
    QString host, app;
    QLockFile probe(QString::fromStdString(engineLockPath()));
    if (engineLockHeld() && probe.getLockInfo(&pid, &host, &app) && pid > 0) {
        // The engine made the default database with its tables where every component looks.
        EXPECT_TRUE(lumi::test::eventually([&] { return fs::exists(admin); }, 20s, 100ms));
        ::kill(static_cast<pid_t>(pid), SIGTERM);
        EXPECT_TRUE(lumi::test::eventually([] { return !engineLockHeld(); }, 20s, 100ms));
    }
    SchedulerDatabase db;
    ASSERT_TRUE(db.openShared().ok());
    EXPECT_TRUE(db.displays().ok());
}

// The road of a scheduled playfile end to end: the watchdog starts the
// engine, a quick add due shortly is sent to the PC display player, the engine
// is killed and started again by the watchdog, and what falls due meanwhile is
// sent once; the entry already shown is not marked failed.
TEST(EngineRoad, QuickAddSentKilledEngineReplacedAndNextSent) {
    const auto root = lumi::test::makeTempDir("road");
    PlayerOnScratch on(root / "player");
    ASSERT_TRUE(on.list("RoadSign"));
    SchedulerDatabase db;
    ASSERT_TRUE(db.open(on.scratch.location()).ok());
    writeIni("SilentMode=True\r\nCreateDailyReport=False\r\n");
    const fs::path& log = on.log;

    const auto bin = root / "bin";
    fs::create_directories(bin / "a" / "b");
    fs::create_symlink(LUMI_ENGINE_PROGRAM, bin / "a" / "b" / "L3_Display_Scheduler");
    fs::create_symlink(LUMI_WATCHDOG_PROGRAM, bin / "SchedulerWatchdog");
    QProcess dog;
    dog.setProgram(QString::fromStdString((bin / "SchedulerWatchdog").string()));
    dog.start();
    ASSERT_TRUE(dog.waitForStarted(5000));
    const auto enginePid = [] {
        qint64 pid = 0;
        QString host, app;
        QLockFile probe(QString::fromStdString(engineLockPath()));
        return engineLockHeld() && probe.getLockInfo(&pid, &host, &app) ? pid : qint64(0);
    };
    ASSERT_TRUE(lumi::test::eventually([&] { return enginePid() > 0; }, 30s, 100ms));
    const qint64 firstPid = enginePid();

    const auto shows = lumi::test::makeTempDir("roadshows");
    const auto entryOf = [&](const std::string& file) {
        auto v = db.entriesOfDisplay("RoadSign");
        if (v.ok())
            for (const auto& e : *v)
                if (e.fileName.find(file) != std::string::npos) return e;
        return PlayFileEntry{};
    };
    quickAdd(playfileOf(shows, "Soon.LQ3"), "RoadSign", 5, 3600);  // due in five seconds
    ASSERT_TRUE(lumi::test::eventually([&] { return entryOf("Soon").onDisplay; }, 90s, 200ms))
        << (fs::exists(log) ? lumi::test::readBytes(log) : std::string());
    const auto soonSent = entryOf("Soon").sentTime;
    ASSERT_TRUE(soonSent);

    // Killed without a word: the watchdog starts another engine.
    ::kill(static_cast<pid_t>(firstPid), SIGKILL);
    quickAdd(playfileOf(shows, "Next.LQ3"), "RoadSign", -1, 3600);
    ASSERT_TRUE(lumi::test::eventually(
        [&] {
            const qint64 now = enginePid();
            return now > 0 && now != firstPid;
        },
        40s, 200ms));
    ASSERT_TRUE(lumi::test::eventually(
        [&] { return entryOf("Next").onDisplay && entryOf("Soon").onDisplay; }, 90s, 200ms))
        << (fs::exists(log) ? lumi::test::readBytes(log) : std::string());
    EXPECT_EQ(entryOf("Next").userAction, "Queued");
    EXPECT_EQ(entryOf("Soon").userAction, "Queued");
    const std::string text = lumi::test::readBytes(log);
    EXPECT_EQ(sendsIn(text), 2u) << "one send before the kill, one after: " << text;

    if (const qint64 pid = enginePid()) ::kill(static_cast<pid_t>(pid), SIGTERM);
    dog.kill();
    dog.waitForFinished(5000);
    EXPECT_TRUE(lumi::test::eventually([] { return !engineLockHeld(); }, 20s, 100ms));
}

// A display that takes its connection and never answers.
class SilentListener {
  public:
    SilentListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        (void)::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        (void)::listen(fd_, 8);
        socklen_t len = sizeof a;
        (void)::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// Two displays served by one engine process, each due entry queued at once;
// the first display by name is the one in trouble.
struct TwoDisplays {
    lumi::test::ScratchDatabase scratch;
    std::unique_ptr<lumi::test::ZqxLauncher> healthy, second;
    SchedulerDatabase db;
    fs::path log;
    DbEngine kind;

    explicit TwoDisplays(DbEngine engine) : scratch(engine), kind(engine) {}
    // `troubled` is reached on `troubledPort` (or on a player of its own when 0).
    bool set(const char* troubled, int troubledPort) {
        if (!scratch.skipReason().empty()) return false;
        SetRegValue("LumicueLite", "Database", "AdminLocation", scratch.location());
        pcsched::settings().AdminPath = scratch.location();
        lumi::test::quickLinkSettings();
        const auto root = lumi::test::makeTempDir("twodisplays");
        healthy = std::make_unique<lumi::test::ZqxLauncher>(ZQX_PROGRAM, root / "healthy",
                                                            lumi::test::ZqxLauncher::Options{});
        if (troubledPort == 0)
            second = std::make_unique<lumi::test::ZqxLauncher>(ZQX_PROGRAM, root / "second",
                                                               lumi::test::ZqxLauncher::Options{});
        if (!healthy->ready() || (second && !second->ready())) return false;
        DisplayDatabaseClass list;
        lumi::test::addNetworkDisplay(list, troubled, second ? second->port() : troubledPort);
        lumi::test::addNetworkDisplay(list, "TcpSign", healthy->port());
        list.BrightnessLevel(10);
        if (!list.WriteAllDisplaysToDisk()) return false;
        log = (kind == DbEngine::SQLite ? fs::path(scratch.location()).parent_path()
                                        : fs::path(GetAppPath())) /
              "dm.log";
        std::error_code ec;
        fs::remove(log, ec);
        return db.open(scratch.location()).ok() &&
               db.exportDisplayList(SchedulerDisplayRecords(list), ExportEnabled::EnableAll).ok();
    }
    PlayFileEntry entryOf(const char* display) {
        auto v = db.entriesOfDisplay(display);
        return v.ok() && !v->empty() ? v->front() : PlayFileEntry{};
    }
    std::string logText() const {
        return fs::exists(log) ? lumi::test::readBytes(log) : std::string();
    }
};

class EngineDisplaysApart : public ::testing::TestWithParam<DbEngine> {};

// A display that never answers is tried on its own: the healthy display's
// entry, due at the same time, reaches its player while the silent one is
// still being waited for.
TEST_P(EngineDisplaysApart, SilentDisplayHoldsBackOnlyItsOwnEntries) {
    SilentListener silent;
    TwoDisplays two(GetParam());
    if (!two.scratch.skipReason().empty()) GTEST_SKIP() << two.scratch.skipReason();
    ASSERT_TRUE(two.set("AQuietSign", silent.port()));
    // Each unanswered message waits the longest the link allows (about 33 s), three
    // passes: longer than the wait below for the send to the player.
    SetRegValue("Lumicue3", "Settings", "MessageResponseTime", "32767");
    writeIni("CreateDailyReport=False\r\n");
    const std::string show = playfileOf(lumi::test::makeTempDir("quietshows"));
    for (const char* d : {"AQuietSign", "TcpSign"}) quickAdd(show, d, -60, 3600);

    EngineProcess engine;
    // The display's log lines reach the file after its rows.
    ASSERT_TRUE(lumi::test::eventually(
        [&] { return two.entryOf("TcpSign").onDisplay && sendsIn(two.logText()) >= 1; }, 90s,
        100ms))
        << two.logText();
    // The silent display's first try has not ended yet.
    EXPECT_EQ(two.logText().find("DownLoad Error"), std::string::npos) << two.logText();
    EXPECT_NE(two.entryOf("AQuietSign").userAction, "Xmit Error");
    EXPECT_FALSE(two.entryOf("AQuietSign").onDisplay);
    EXPECT_EQ(sendsIn(two.logText()), 1u);
    SetRegValue("Lumicue3", "Settings", "MessageResponseTime", "3000");
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineDisplaysApart,
                         ::testing::Values(DbEngine::SQLite, DbEngine::PostgreSQL),
                         lumi::test::engineName);

// Another program holds the rows of one display in an open transaction: the
// other display's entry goes out meanwhile, and the held one once the rows
// are free. (On SQLite a writer locks the whole file, so every display waits.)
TEST(EngineDisplaysApartOnServer, RowsHeldByAnotherProgramHoldBackOnlyTheirDisplay) {
    TwoDisplays two(DbEngine::PostgreSQL);
    if (!two.scratch.skipReason().empty()) GTEST_SKIP() << two.scratch.skipReason();
    ASSERT_TRUE(two.set("AHeldSign", 0));
    writeIni("CreateDailyReport=False\r\n");
    const std::string show = playfileOf(lumi::test::makeTempDir("heldshows"));
    for (const char* d : {"AHeldSign", "TcpSign"}) quickAdd(show, d, -60, 3600);
    ASSERT_TRUE(two.scratch.exec("BEGIN")) << two.scratch.lastError();
    ASSERT_TRUE(
        two.scratch.exec("SELECT ID FROM PlayFileRegistry WHERE Display_Name = "
                         "'AHeldSign' FOR UPDATE"))
        << two.scratch.lastError();

    EngineProcess engine;
    ASSERT_TRUE(
        lumi::test::eventually([&] { return two.entryOf("TcpSign").onDisplay; }, 90s, 100ms))
        << two.logText();
    EXPECT_FALSE(two.entryOf("AHeldSign").onDisplay);
    ASSERT_TRUE(lumi::test::eventually(
        [&] {
            return two.logText().find("Database busy - AHELDSIGN is served again") !=
                   std::string::npos;
        },
        60s, 200ms))
        << two.logText();
    EXPECT_FALSE(two.entryOf("AHeldSign").onDisplay);
    ASSERT_TRUE(two.scratch.exec("COMMIT")) << two.scratch.lastError();
    // The row shows before the engine's main thread logs the send.
    EXPECT_TRUE(lumi::test::eventually(
        [&] { return two.entryOf("AHeldSign").onDisplay && sendsIn(two.logText()) >= 2; }, 120s,
        200ms))
        << two.logText();
    EXPECT_EQ(sendsIn(two.logText()), 2u) << two.logText();
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The server stopped and started again while the engine runs: the entry due
// during the outage goes out once it is back, without a new engine; the loss
// and the return are logged once each. However late the stop comes (the
// entry may go out before it, or while the server goes down), the display
// gets each set once: a send whose record the lost connection kept out is
// written when the server is back, not sent again.
TEST(EngineOnServer, RestartedServerIsServedAgainByTheRunningEngine) {
    if (!std::getenv("LUMI_TEST_PG")) GTEST_SKIP() << "no PostgreSQL test server";
    OwnServer server;
    ASSERT_FALSE(server.url().empty());
    const auto onServer = server.make<TwoDisplays>(DbEngine::PostgreSQL);
    TwoDisplays& two = *onServer;
    ASSERT_TRUE(two.set("AOtherSign", 0));
    writeIni("CreateDailyReport=False\r\n");
    const auto shows = lumi::test::makeTempDir("restartshows");
    quickAdd(playfileOf(shows, "Before.LQ3"), "TcpSign", -60, 3600);
    EngineProcess engine;
    ASSERT_TRUE(
        lumi::test::eventually([&] { return two.entryOf("TcpSign").onDisplay; }, 90s, 100ms))
        << two.logText();
    // Due a few seconds from now, while the server is down.
    quickAdd(playfileOf(shows, "During.LQ3"), "TcpSign", 4, 3600);
    const auto due = std::chrono::steady_clock::now() + 4s;
    two.db.close();
    ASSERT_TRUE(server.stop());
    ASSERT_TRUE(lumi::test::eventually(
        [&] {
            return two.logText().find("Database connection lost") != std::string::npos &&
                   std::chrono::steady_clock::now() > due;
        },
        60s, 100ms))
        << two.logText();
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(two.db.open(two.scratch.location()).ok());
    const auto shown = [&](const char* file) {
        auto v = two.db.entriesOfDisplay("TcpSign");
        if (v.ok())
            for (const auto& e : *v)
                if (e.fileName.find(file) != std::string::npos) return e.onDisplay;
        return false;
    };
    EXPECT_TRUE(lumi::test::eventually(
        [&] {
            return shown("During") && shown("Before") &&
                   two.logText().find("Database connection restored") != std::string::npos;
        },
        90s, 200ms))
        << two.logText();
    EXPECT_TRUE(engine.running());
    const std::string text = two.logText();
    EXPECT_EQ(occurrences(text, "Database connection lost"), 1u) << text;
    EXPECT_EQ(occurrences(text, "Database connection restored"), 1u) << text;
    EXPECT_EQ(sendsIn(text), 2u) << text;
}

}  // namespace
}  // namespace lumi::engine
