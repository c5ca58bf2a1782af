// The engine as a process: its own folders and registry (the test's), a
// scheduler database on SQLite or on the test PostgreSQL server, and two PC
// display players, one over loopback TCP and one over a pseudo-terminal.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QImage>
#include <QLockFile>
#include <QProcess>
#include <filesystem>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "dialogs/transmit/tests/TransmitTestSupport.h"
#include "platform/RegAccess.h"
#include "scheduling/database/tests/SchedulerTestSupport.h"
#include "scheduling/engine/EngineSettings.h"
#include "scheduling/pcscheduler/HeaderTimes.h"
#include "scheduling/pcscheduler/clsHeaderType.h"
#include "scheduling/pcscheduler/clsScheduleInterface.h"
#include "scheduling/pcscheduler/clsSettingsInfo.h"
#include "scheduling/sync/SchedulerSync.h"
#include "scheduling/watchdog/EngineLock.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ZqxLauncher.h"

namespace lumi::engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lumi::test::DbEngine;

// The engine program, ended (and collected) when the object goes.
class EngineProcess {
  public:
    EngineProcess() {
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

    // A second copy ends at once.
    {
        EngineProcess second;
        EXPECT_TRUE(second.endsWithin(10000));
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
TEST(EngineCounters, PlayerCountIsReadBeforeEachSend) {
    lumi::test::ScratchDatabase scratch(DbEngine::SQLite);
    SetRegValue("LumicueLite", "Database", "AdminLocation", scratch.location());
    pcsched::settings().AdminPath = scratch.location();
    lumi::test::quickLinkSettings();
    lumi::test::ZqxLauncher tcp(ZQX_PROGRAM, lumi::test::makeTempDir("player"), {});
    ASSERT_TRUE(tcp.ready());
    DisplayDatabaseClass list;
    lumi::test::addNetworkDisplay(list, "TcpSign", tcp.port());
    ASSERT_TRUE(list.WriteAllDisplaysToDisk());
    SchedulerDatabase db;
    ASSERT_TRUE(db.open(scratch.location()).ok());
    ASSERT_TRUE(db.exportDisplayList(SchedulerDisplayRecords(list), ExportEnabled::EnableAll).ok());
    writeIni("CreateDailyReport=True\r\n");
    const auto shows = lumi::test::makeTempDir("shows");
    quickAdd(playfileOf(shows, "First.LQ3"), "TcpSign", -120, 3600);
    EngineProcess engine;
    const auto entries = [&] {
        auto v = db.entriesOfDisplay("TcpSign");
        return v.ok() ? v.value() : std::vector<PlayFileEntry>{};
    };
    ASSERT_TRUE(lumi::test::eventually(
        [&] { return !entries().empty() && entries().front().onDisplay; }, 60s, 200ms));
    // A second entry: the counter is read before the new play order goes out.
    quickAdd(playfileOf(shows, "Second.LQ3"), "TcpSign", -60, 3600);
    ASSERT_TRUE(lumi::test::eventually(
        [&] {
            const auto v = entries();
            return v.size() == 2 && v[0].onDisplay && v[1].onDisplay;
        },
        60s, 200ms));
    const auto v = entries();
    const auto first = v[0].fileName.find("First") != std::string::npos ? v[0] : v[1];
    EXPECT_GE(first.playCounter, 1);
    const std::string log =
        lumi::test::readBytes(fs::path(scratch.location()).parent_path() / "dm.log");
    EXPECT_NE(log.find("Play Counter Collected:TcpSign"), std::string::npos);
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

}  // namespace
}  // namespace lumi::engine
