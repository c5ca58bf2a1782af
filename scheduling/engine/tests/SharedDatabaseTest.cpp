// One scheduler database on the PostgreSQL test server, shared by two users
// on machines of their own (each with its own registry, program folder and
// display file, each running the schedule editor as a process) and by one
// engine that serves the displays of both.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "dialogs/transmit/tests/TransmitTestSupport.h"
#include "platform/RegAccess.h"
#include "scheduling/database/tests/SchedulerTestSupport.h"
#include "scheduling/engine/EngineSettings.h"
#include "scheduling/engine/tests/OwnServer.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ZqxLauncher.h"

namespace lumi::engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lumi::test::DbEngine;

// A user of the schedule editor on a machine of its own.
class User {
  public:
    User(const std::string& name, const std::string& database) {
        const fs::path root = lumi::test::makeTempDir("user-" + name);
        root_ = root;
        env_ = QProcessEnvironment::systemEnvironment();
        for (const char* folder : {"registry", "config", "data", "runtime", "app", "home"})
            fs::create_directories(root / folder);
        fs::permissions(root / "runtime", fs::perms::owner_all);
        const auto set = [&](const char* var, const fs::path& p) {
            env_.insert(var, QString::fromStdString(p.string()));
        };
        set("LUMI_REGISTRY_DIR", root / "registry");
        set("XDG_CONFIG_HOME", root / "config");
        set("XDG_DATA_HOME", root / "data");
        set("XDG_RUNTIME_DIR", root / "runtime");
        set("LUMI_APP_DIR", root / "app");
        set("HOME", root / "home");
        env_.insert("LUMI_USER_DATABASE", QString::fromStdString(database));
        env_.insert("QT_QPA_PLATFORM", "offscreen");
    }

    // Starts the steps (see SchedulerUser.cpp); finish() waits for them.
    void start(const QStringList& steps) {
        p_ = std::make_unique<QProcess>();
        p_->setProcessEnvironment(env_);
        p_->start(LUMI_SCHEDULER_USER, steps);
    }
    // True when every step went through; its output in out().
    bool finish() {
        if (!p_->waitForFinished(120000)) return false;
        out_ = p_->readAllStandardOutput().toStdString();
        err_ = p_->readAllStandardError().toStdString();
        return p_->exitStatus() == QProcess::NormalExit && p_->exitCode() == 0;
    }
    bool run(const QStringList& steps) {
        start(steps);
        return finish();
    }
    // The machine's clock and time zone (see clockOf()).
    void setClock(const std::map<QString, QString>& vars) {
        for (const auto& [k, v] : vars) env_.insert(k, v);
    }
    const std::string& out() const { return out_; }
    std::string said() const { return out_ + err_; }
    // The master schedule's rows as "display playfile" pairs.
    std::multimap<std::string, std::string> masterRows() const {
        std::multimap<std::string, std::string> rows;
        std::size_t at = 0;
        while (at < out_.size()) {
            std::size_t end = out_.find('\n', at);
            if (end == std::string::npos) end = out_.size();
            const std::string line = out_.substr(at, end - at);
            at = end + 1;
            if (line.rfind("row\t", 0) != 0) continue;
            const auto tab = line.find('\t', 4);
            rows.emplace(line.substr(4, tab - 4), fs::path(line.substr(tab + 1)).filename());
        }
        return rows;
    }

    // The engine of this machine (its registry, program folder and display
    // file, which the steps wrote), logging to dm.log in its program folder
    // on a server; `host`, when given, is the machine's name (a UTS
    // namespace of its own, for a second machine on this one).
    std::unique_ptr<QProcess> startEngine(const std::string& host = {}) {
        lumi::test::writeBytes(root_ / "app" / "dm.ini",
                               "[DisplayManager]\r\nStartMinimized=True\r\nLogEventEnabled=True\r\n"
                               "CreateDailyReport=False\r\n");
        auto engine = std::make_unique<QProcess>();
        engine->setProcessEnvironment(env_);
        engine->setProcessChannelMode(QProcess::ForwardedChannels);
        if (host.empty()) {
            engine->start(LUMI_ENGINE_PROGRAM, QStringList{});
        } else {
            engine->start("unshare", {"--uts", "sh", "-c",
                                      QString::fromStdString("hostname '" + host + "' && exec '" +
                                                             LUMI_ENGINE_PROGRAM + "'")});
        }
        engine->waitForStarted(10000);
        return engine;
    }
    fs::path appFolder() const { return root_ / "app"; }

  private:
    fs::path root_;
    QProcessEnvironment env_;
    std::unique_ptr<QProcess> p_;
    std::string out_, err_;
};

const char* const fakeTimeLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";

// The clock of a machine of the soak (libfaketime): `offset` seconds from the
// real one, in `zone` (empty: the process's own).
std::map<QString, QString> clockOf(long long offset, const std::string& zone) {
    std::map<QString, QString> vars;
    if (offset != 0) {
        vars["LD_PRELOAD"] = fakeTimeLibrary;
        vars["FAKETIME"] = QString("%1%2s").arg(offset < 0 ? "-" : "+").arg(std::llabs(offset));
        vars["FAKETIME_NO_CACHE"] = "1";
        vars["FAKETIME_DONT_FAKE_MONOTONIC"] = "1";
        // A sanitizer build's runtime then comes after the preloaded library.
        const char* asan = std::getenv("ASAN_OPTIONS");
        vars["ASAN_OPTIONS"] = QString::fromLocal8Bit(asan ? asan : "") +
                               (asan && *asan ? ":" : "") + "verify_asan_link_order=0";
    }
    if (!zone.empty()) vars["TZ"] = QString::fromStdString(zone);
    return vars;
}

// Seconds from now to `wall` (local time of `zone`).
long long secondsUntil(const char* wall, const std::string& zone) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TZ", QString::fromStdString(zone));
    p.setProcessEnvironment(env);
    p.start("date", {"-d", wall, "+%s"});
    p.waitForFinished(10000);
    const long long at = QString::fromLatin1(p.readAllStandardOutput()).trimmed().toLongLong();
    return at - static_cast<long long>(std::time(nullptr));
}

std::string writeShow(const fs::path& folder, const std::string& name) {
    FrameInfoClass pf;
    pf.TotalFrames(1);
    pf.CurrentFrame(1);
    pf.FrameType(2);
    pf.DelayTime(2000);
    pf.TotalLinesAllowed(1);
    pf.CurrentLineNumber(1);
    pf.CurrentLineText(name);
    pf.TotalDisplayFramesUsedForThisFrame(1);
    const std::string path = (folder / (name + ".LQ3")).string();
    EXPECT_TRUE(pf.WritePlayfileToDisk(path));
    return path;
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Alice has two displays, Bob one. Each looks at the display table (which
// exports the user's display file), enables and queues, first in turn, then
// both at the same moment; no user's look deletes the other's displays or
// access, the one engine sends each display its entries once, and each
// user's master schedule shows the entries of both.
TEST(SharedDatabase, TwoUsersQueueAndLookAtTheTableOneEngineServesBoth) {
    lumi::test::ScratchDatabase scratch(DbEngine::PostgreSQL);
    if (!scratch.skipReason().empty()) GTEST_SKIP() << scratch.skipReason();
    const std::string db = scratch.location();
    const auto root = lumi::test::makeTempDir("shared");
    std::map<std::string, std::unique_ptr<lumi::test::ZqxLauncher>> players;
    for (const char* d : {"AliceLobby", "AliceHall", "BobGate"}) {
        players[d] = std::make_unique<lumi::test::ZqxLauncher>(ZQX_PROGRAM, root / d,
                                                               lumi::test::ZqxLauncher::Options{});
        ASSERT_TRUE(players[d]->ready()) << d;
    }
    const auto port = [&](const char* d) { return QString::number(players[d]->port()); };
    const auto shows = lumi::test::makeTempDir("sharedshows");
    const auto queue = [&](const char* show, const char* display) {
        return QString::fromStdString("queue=" + writeShow(shows, show) + "@" + display);
    };

    User alice("alice", db), bob("bob", db);
    // In turn.
    ASSERT_TRUE(alice.run({"display=AliceLobby:" + port("AliceLobby"),
                           "display=AliceHall:" + port("AliceHall"), "table", "enable=AliceLobby",
                           "enable=AliceHall", queue("AliceFirst", "AliceLobby")}))
        << alice.said();
    ASSERT_TRUE(bob.run({"display=BobGate:" + port("BobGate"), "table", "enable=BobGate",
                         queue("BobFirst", "BobGate")}))
        << bob.said();
    ASSERT_TRUE(alice.run({"table"})) << alice.said();
    // At once.
    alice.start({"table", queue("AliceSecond", "AliceHall"), "table"});
    bob.start({"table", queue("BobSecond", "BobGate"), "table"});
    ASSERT_TRUE(alice.finish()) << alice.said();
    ASSERT_TRUE(bob.finish()) << bob.said();

    SchedulerDatabase check;
    ASSERT_TRUE(check.open(db).ok());
    auto rows = check.displays();
    ASSERT_TRUE(rows.ok());
    std::vector<std::string> names;
    for (const auto& r : *rows) {
        names.push_back(r.displayId);
        EXPECT_EQ(r.enabled, "Enabled") << r.displayId;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"AliceHall", "AliceLobby", "BobGate"}));
    auto access = check.userDisplays(sched::kSchedulerUser);
    ASSERT_TRUE(access.ok());
    EXPECT_EQ(access->size(), 3u);
    const std::multimap<std::string, std::string> all{{"AliceHall", "AliceSecond.LQ3"},
                                                      {"AliceLobby", "AliceFirst.LQ3"},
                                                      {"BobGate", "BobFirst.LQ3"},
                                                      {"BobGate", "BobSecond.LQ3"}};
    for (User* u : {&alice, &bob}) {
        ASSERT_TRUE(u->run({"master"})) << u->said();
        EXPECT_EQ(u->masterRows(), all) << u->out();
    }

    // The engine's machine lists every display it serves.
    SetRegValue("LumicueLite", "Database", "AdminLocation", db);
    lumi::test::quickLinkSettings();
    DisplayDatabaseClass list;
    for (const char* d : {"AliceLobby", "AliceHall", "BobGate"})
        lumi::test::addNetworkDisplay(list, d, players[d]->port());
    list.BrightnessLevel(10);
    ASSERT_TRUE(list.WriteAllDisplaysToDisk());
    const fs::path log = fs::path(GetAppPath()) / "dm.log";
    std::error_code ec;
    fs::remove(log, ec);
    lumi::test::writeBytes(engineIniFile(),
                           "[DisplayManager]\r\nStartMinimized=True\r\nLogEventEnabled=True\r\n"
                           "CreateDailyReport=False\r\n");
    const auto logText = [&] { return fs::exists(log) ? lumi::test::readBytes(log) : ""; };
    QProcess engine;
    engine.setProgram(LUMI_ENGINE_PROGRAM);
    engine.setProcessChannelMode(QProcess::ForwardedChannels);
    engine.start();
    const auto allShown = [&] {
        for (const char* d : {"AliceLobby", "AliceHall", "BobGate"}) {
            auto v = check.entriesOfDisplay(d);
            if (!v.ok() || v->empty()) return false;
            for (const auto& e : *v)
                if (!e.onDisplay) return false;
        }
        return true;
    };
    const bool shown = lumi::test::eventually(allShown, 90s, 200ms);
    SetRegValue("Lumicue3", "PCScheduler", "Action", "CLOSE");
    EXPECT_TRUE(engine.waitForFinished(30000));
    if (engine.state() != QProcess::NotRunning) engine.kill();
    SetRegValue("Lumicue3", "PCScheduler", "Action", "Off");
    const std::string text = logText();
    ASSERT_TRUE(shown) << text;
    // One send a display, each with all of its entries.
    EXPECT_EQ(count(text, "DownLoad OK"), 3u) << text;
    for (const char* show : {"AliceFirst", "AliceSecond", "BobFirst", "BobSecond"})
        EXPECT_EQ(count(text, std::string(show) + ".LQ3 Loaded Ok"), 1u) << show << "\n" << text;
    EXPECT_EQ(count(text, "Invalid Display"), 0u) << text;
}

// Bob's display is not in the display file of the engine (which runs on
// Alice's machine), and Alice once listed it too, then removed it. Neither
// Alice's exports nor the engine delete Bob's row (Alice is told it was kept
// for its entries), every entry stays, the engine sends Bob's entries to his
// display once, from its row, and both master schedules show every entry.
TEST(SharedDatabase, AnotherUsersDisplayOutsideTheEnginesFileIsKeptAndServed) {
    lumi::test::ScratchDatabase scratch(DbEngine::PostgreSQL);
    if (!scratch.skipReason().empty()) GTEST_SKIP() << scratch.skipReason();
    const std::string db = scratch.location();
    const auto root = lumi::test::makeTempDir("sharedrow");
    std::map<std::string, std::unique_ptr<lumi::test::ZqxLauncher>> players;
    for (const char* d : {"AliceLobby", "BobGate"}) {
        players[d] = std::make_unique<lumi::test::ZqxLauncher>(ZQX_PROGRAM, root / d,
                                                               lumi::test::ZqxLauncher::Options{});
        ASSERT_TRUE(players[d]->ready()) << d;
    }
    const auto port = [&](const char* d) { return QString::number(players[d]->port()); };
    const auto shows = lumi::test::makeTempDir("sharedrowshows");
    const auto queue = [&](const char* show, const char* display) {
        return QString::fromStdString("queue=" + writeShow(shows, show) + "@" + display);
    };

    User alice("alice", db), bob("bob", db);
    ASSERT_TRUE(bob.run({"display=BobGate:" + port("BobGate"), "table", "enable=BobGate",
                         queue("BobFirst", "BobGate")}))
        << bob.said();
    ASSERT_TRUE(
        alice.run({"display=AliceLobby:" + port("AliceLobby"), "display=BobGate:" + port("BobGate"),
                   "table", "enable=AliceLobby", queue("AliceFirst", "AliceLobby")}))
        << alice.said();
    ASSERT_TRUE(alice.run({"remove=BobGate", "table"})) << alice.said();
    EXPECT_NE(alice.out().find("box\tUpdate Display Table\t"), std::string::npos)
        << "Alice is told that Bob's display was kept: " << alice.said();
    EXPECT_NE(alice.out().find("BobGate"), std::string::npos) << alice.said();
    // At once, twice.
    for (int round = 0; round < 2; ++round) {
        const std::string n = std::to_string(round);
        alice.start({"table", queue(("AliceAgain" + n).c_str(), "AliceLobby"), "table"});
        bob.start({"table", queue(("BobAgain" + n).c_str(), "BobGate"), "table"});
        ASSERT_TRUE(alice.finish()) << alice.said();
        ASSERT_TRUE(bob.finish()) << bob.said();
    }

    SchedulerDatabase check;
    ASSERT_TRUE(check.open(db).ok());
    const auto names = [&] {
        std::vector<std::string> v;
        auto rows = check.displays();
        if (rows.ok())
            for (const auto& r : *rows) v.push_back(r.displayId + ":" + r.enabled);
        return v;
    };
    const std::vector<std::string> both{"AliceLobby:Enabled", "BobGate:Enabled"};
    EXPECT_EQ(names(), both);
    const std::multimap<std::string, std::string> all{
        {"AliceLobby", "AliceFirst.LQ3"},  {"AliceLobby", "AliceAgain0.LQ3"},
        {"AliceLobby", "AliceAgain1.LQ3"}, {"BobGate", "BobFirst.LQ3"},
        {"BobGate", "BobAgain0.LQ3"},      {"BobGate", "BobAgain1.LQ3"}};
    for (User* u : {&alice, &bob}) {
        ASSERT_TRUE(u->run({"master"})) << u->said();
        EXPECT_EQ(u->masterRows(), all) << u->out();
    }

    // The engine's machine is Alice's: its display file lists her display only.
    SetRegValue("LumicueLite", "Database", "AdminLocation", db);
    lumi::test::quickLinkSettings();
    DisplayDatabaseClass list;
    lumi::test::addNetworkDisplay(list, "AliceLobby", players["AliceLobby"]->port());
    list.BrightnessLevel(10);
    ASSERT_TRUE(list.WriteAllDisplaysToDisk());
    const fs::path log = fs::path(GetAppPath()) / "dm.log";
    std::error_code ec;
    fs::remove(log, ec);
    lumi::test::writeBytes(engineIniFile(),
                           "[DisplayManager]\r\nStartMinimized=True\r\nLogEventEnabled=True\r\n"
                           "CreateDailyReport=False\r\n");
    const auto logText = [&] { return fs::exists(log) ? lumi::test::readBytes(log) : ""; };
    QProcess engine;
    engine.setProgram(LUMI_ENGINE_PROGRAM);
    engine.setProcessChannelMode(QProcess::ForwardedChannels);
    engine.start();
    const auto allShown = [&] {
        for (const char* d : {"AliceLobby", "BobGate"}) {
            auto v = check.entriesOfDisplay(d);
            if (!v.ok() || v->size() != 3) return false;
            for (const auto& e : *v)
                if (!e.onDisplay) return false;
        }
        return true;
    };
    const bool shown = lumi::test::eventually(allShown, 120s, 200ms);
    // Meanwhile both users look at their master schedules again.
    alice.start({"master"});
    bob.start({"master"});
    ASSERT_TRUE(alice.finish()) << alice.said();
    ASSERT_TRUE(bob.finish()) << bob.said();
    EXPECT_EQ(alice.masterRows(), all) << alice.out();
    EXPECT_EQ(bob.masterRows(), all) << bob.out();
    SetRegValue("Lumicue3", "PCScheduler", "Action", "CLOSE");
    EXPECT_TRUE(engine.waitForFinished(60000));
    if (engine.state() != QProcess::NotRunning) engine.kill();
    SetRegValue("Lumicue3", "PCScheduler", "Action", "Off");
    const std::string text = logText();
    ASSERT_TRUE(shown) << text;
    EXPECT_EQ(names(), both);
    // One send a display, each with all of its entries; Bob's player holds them.
    EXPECT_EQ(count(text, "DownLoad OK"), 2u) << text;
    for (const char* show :
         {"AliceFirst", "AliceAgain0", "AliceAgain1", "BobFirst", "BobAgain0", "BobAgain1"})
        EXPECT_EQ(count(text, std::string(show) + ".LQ3 Loaded Ok"), 1u) << show << "\n" << text;
    EXPECT_EQ(count(text, "Invalid Display"), 0u) << text;
    EXPECT_FALSE(lumi::test::playerFiles(players["BobGate"]->folder() / "PLAY").empty());
}

// Two machines share one scheduler database (a file, or the test's own
// PostgreSQL server): a user on each queues entries on both machines' displays while one engine
// serves them and the world goes wrong: the engine is killed and started again, and on the server
// the server is restarted, stopped past the statement deadline, or the engine's own server
// processes stall. No entry is lost, every one is shown, and no display is sent more sets than its
// changes and the disturbances explain. LUMI_SOAK_ROUNDS (default 1, a round with one engine kill)
// sets the rounds; LUMI_SOAK_SEED the disturbances. LUMI_SOAK_CLOCK (needs libfaketime): "apart"
// sets the second machine's clock 3 minutes behind; "dst" runs both machines and the engine in
// Europe/Berlin from 01:59:50 of its day of the change to summer time; "both" does both;
// "autumn" runs them from 02:20 of the first pass of the hour the clocks go back (25 October
// 2026), so that every entry is queued in the repeated hour.
class SharedSoak : public ::testing::TestWithParam<DbEngine> {};

TEST_P(SharedSoak, TwoMachinesLoseNoEntryWhileTheEngineAndTheServerFail) {
    const DbEngine kind = GetParam();
    if (kind == DbEngine::PostgreSQL && !std::getenv("LUMI_TEST_PG"))
        GTEST_SKIP() << "no PostgreSQL test server";
    const int rounds = std::max(1, std::atoi(std::getenv("LUMI_SOAK_ROUNDS") ?: "1"));
    const unsigned seed = std::getenv("LUMI_SOAK_SEED")
                              ? static_cast<unsigned>(std::atoll(std::getenv("LUMI_SOAK_SEED")))
                              : std::random_device{}();
    std::printf("soak seed %u, %d rounds\n", seed, rounds);
    std::mt19937 rng(seed);
    std::unique_ptr<lumi::test::OwnServer> server;
    std::unique_ptr<lumi::test::ScratchDatabase> scratch;
    if (kind == DbEngine::PostgreSQL) {
        server = std::make_unique<lumi::test::OwnServer>();
        ASSERT_FALSE(server->url().empty());
        scratch = server->make<lumi::test::ScratchDatabase>(kind);
    } else {
        scratch = std::make_unique<lumi::test::ScratchDatabase>(kind);
    }
    ASSERT_TRUE(scratch->skipReason().empty()) << scratch->skipReason();
    const std::string db = scratch->location();
    const auto root = lumi::test::makeTempDir("soak");
    const char* const displays[] = {"AliceSign", "BobSign"};
    std::map<std::string, std::unique_ptr<lumi::test::ZqxLauncher>> players;
    for (const char* d : displays) {
        players[d] = std::make_unique<lumi::test::ZqxLauncher>(ZQX_PROGRAM, root / d,
                                                               lumi::test::ZqxLauncher::Options{});
        ASSERT_TRUE(players[d]->ready()) << d;
    }
    const auto port = [&](const char* d) { return QString::number(players[d]->port()); };
    User alice("alice", db), bob("bob", db);
    const std::string clockForm = std::getenv("LUMI_SOAK_CLOCK") ?: "";
    const bool apart = clockForm == "apart" || clockForm == "both";
    const bool dst = clockForm == "dst" || clockForm == "both";
    const bool autumn = clockForm == "autumn";
    if ((apart || dst || autumn) && !fs::exists(fakeTimeLibrary)) GTEST_SKIP() << "no libfaketime";
    const std::string zone = dst || autumn ? "Europe/Berlin" : "";
    // Autumn: from 02:20 of the first pass of the hour the clocks go back.
    const long long shift = dst      ? secondsUntil("2026-03-29 01:59:50", zone)
                            : autumn ? secondsUntil("2026-10-25 00:20:00 UTC", zone)
                                     : 0;
    if (apart || dst || autumn) std::printf("clocks: shift %llds, zone %s\n", shift, zone.c_str());
    alice.setClock(clockOf(shift, zone));
    bob.setClock(clockOf(shift - (apart ? 180 : 0), zone));
    std::map<QString, QString> engineClock = clockOf(shift, zone);
    ASSERT_TRUE(alice.run({"display=AliceSign:" + port("AliceSign"), "table", "enable=AliceSign"}))
        << alice.said();
    ASSERT_TRUE(bob.run({"display=BobSign:" + port("BobSign"), "table", "enable=BobSign"}))
        << bob.said();

    SetRegValue("LumicueLite", "Database", "AdminLocation", db);
    lumi::test::quickLinkSettings();
    DisplayDatabaseClass list;
    for (const char* d : displays) lumi::test::addNetworkDisplay(list, d, players[d]->port());
    list.BrightnessLevel(10);
    ASSERT_TRUE(list.WriteAllDisplaysToDisk());
    const fs::path log =
        (kind == DbEngine::SQLite ? fs::path(db).parent_path() : fs::path(GetAppPath())) / "dm.log";
    std::error_code ec;
    fs::remove(log, ec);
    lumi::test::writeBytes(engineIniFile(),
                           "[DisplayManager]\r\nStartMinimized=True\r\nLogEventEnabled=True\r\n"
                           "CreateDailyReport=False\r\n");
    const auto logText = [&] { return fs::exists(log) ? lumi::test::readBytes(log) : ""; };
    auto engine = std::make_unique<QProcess>();
    const auto startEngine = [&] {
        engine = std::make_unique<QProcess>();
        engine->setProgram(LUMI_ENGINE_PROGRAM);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto& [k, v] : engineClock) env.insert(k, v);
        engine->setProcessEnvironment(env);
        engine->setProcessChannelMode(QProcess::ForwardedChannels);
        engine->start();
        return engine->waitForStarted(10000);
    };
    ASSERT_TRUE(startEngine());

    SchedulerDatabase check;
    ASSERT_TRUE(check.open(db).ok());
    const auto shows = lumi::test::makeTempDir("soakshows");
    std::vector<std::string> queued;
    int kills = 0, disturbances = 0;
    const auto allShown = [&] {
        std::size_t shown = 0;
        for (const char* d : displays) {
            auto v = check.entriesOfDisplay(d);
            if (!v.ok()) {
                check.close();
                (void)check.open(db);
                return false;
            }
            for (const auto& e : *v)
                if (e.onDisplay) ++shown;
        }
        return shown == queued.size();
    };
    for (int r = 0; r < rounds; ++r) {
        const std::string n = std::to_string(r);
        const auto entry = [&](const std::string& show, const char* display) {
            queued.push_back(show);
            return QString::fromStdString("queue=" + writeShow(shows, show) + "@" + display);
        };
        // The autumn night's entries end after the repeated hour (a stop
        // written in it as wall-clock text would be its first pass).
        const QString length = autumn ? "hours=2" : "hours=1";
        alice.start({length, entry("A" + n + "a", "AliceSign"), entry("A" + n + "b", "BobSign")});
        bob.start({length, entry("B" + n + "b", "BobSign"), entry("B" + n + "a", "AliceSign")});
        ASSERT_TRUE(alice.finish()) << alice.said();
        ASSERT_TRUE(bob.finish()) << bob.said();
        const int what = r == 0 ? 0 : static_cast<int>(rng() % (kind == DbEngine::SQLite ? 2 : 5));
        std::printf("round %d: disturbance %d\n", r, what);
        if (what == 0) {  // killed without a word, started again
            ::kill(static_cast<pid_t>(engine->processId()), SIGKILL);
            engine->waitForFinished(10000);
            ++kills;
            ASSERT_TRUE(startEngine());
        } else if (what == 2) {
            ASSERT_TRUE(server->restart());
            ++disturbances;
        } else if (what == 3) {  // stopped past the statement deadline
            ASSERT_TRUE(server->stop());
            std::this_thread::sleep_for(75s);
            ASSERT_TRUE(server->start());
            ++disturbances;
        } else if (what == 4) {  // the engine's own server process stalls
            check.close();
            ASSERT_TRUE(check.open(db).ok());
            const auto holder = check.engineLockHolder(EngineSettings{}.DMName);
            ASSERT_TRUE(holder.ok() && *holder) << "no session holds the engine's name";
            const auto pid = static_cast<pid_t>(**holder);
            ASSERT_EQ(::kill(pid, SIGSTOP), 0);
            std::this_thread::sleep_for(70s);
            ASSERT_EQ(::kill(pid, SIGCONT), 0);
            ++disturbances;
        }
        ASSERT_TRUE(lumi::test::eventually(allShown, 300s, 500ms)) << "round " << r << "\n"
                                                                   << logText();
        ASSERT_TRUE(engine->state() != QProcess::NotRunning) << logText();
    }
    SetRegValue("Lumicue3", "PCScheduler", "Action", "CLOSE");
    EXPECT_TRUE(engine->waitForFinished(60000));
    if (engine->state() != QProcess::NotRunning) engine->kill();
    SetRegValue("Lumicue3", "PCScheduler", "Action", "Off");
    const std::string text = logText();
    for (const std::string& show : queued)
        EXPECT_GE(count(text, show + ".LQ3 Loaded Ok"), 1u) << show << "\n" << text;
    // Each display changes twice a round; each kill or disturbance may send
    // each display once more.
    const std::size_t most = static_cast<std::size_t>(2 * 2 * rounds + 2 * (kills + disturbances));
    EXPECT_LE(count(text, "DownLoad OK"), most) << text;
    auto rows = check.displays();
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ(rows->size(), 2u);
    std::size_t entries = 0;
    for (const char* d : displays) {
        auto v = check.entriesOfDisplay(d);
        ASSERT_TRUE(v.ok());
        entries += v->size();
    }
    EXPECT_EQ(entries, queued.size());
}

// What one set of the soak came to: entries queued, shown, never shown, and
// sets sent by two engines at once (a display's change served by both).
struct SoakCount {
    int queued = 0, shown = 0, missed = 0, doubled = 0;
};
void printCount(const char* set, const SoakCount& c) {
    std::printf("soak set %s: %d queued, %d sent, %d missed, %d sent twice\n", set, c.queued,
                c.shown, c.missed, c.doubled);
}

int soakRounds() { return std::max(1, std::atoi(std::getenv("LUMI_SOAK_ROUNDS") ?: "1")); }

void stopEngine(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(10000);
    }
}

// A site with a role per machine: one role owns the tables; two desks and
// two engines (one on each desk's machine) connect under roles of their own,
// each with a schema of its own first on its search path, with the tables'
// rights granted and none on the change counter. Each round both desks queue
// on both displays; the engines are started together (from the second
// round on after the serving one was killed): one serves, the other ends,
// and no entry is missed or sent by both. LUMI_SOAK_ROUNDS sets the rounds.
TEST(SharedSoakSites, RolesPerMachineOneEngineServesEachSetOnce) {
    lumi::test::ScratchDatabase scratch(DbEngine::PostgreSQL);
    if (!scratch.skipReason().empty()) GTEST_SKIP() << scratch.skipReason();
    const int rounds = soakRounds();
    {
        SchedulerDatabase owner;  // the tables' owner makes them
        ASSERT_TRUE(owner.open(scratch.location()).ok());
    }
    lumi::test::ServerRole deskA(scratch, "deska"), deskB(scratch, "deskb");
    lumi::test::ServerRole engineA(scratch, "enginea"), engineB(scratch, "engineb");
    for (auto* r : {&deskA, &deskB, &engineA, &engineB})
        ASSERT_TRUE(r->error().empty()) << r->error();
    const auto root = lumi::test::makeTempDir("rolesoak");
    const char* const displays[] = {"AliceSign", "BobSign"};
    std::map<std::string, std::unique_ptr<lumi::test::ZqxLauncher>> players;
    for (const char* d : displays) {
        players[d] = std::make_unique<lumi::test::ZqxLauncher>(ZQX_PROGRAM, root / d,
                                                               lumi::test::ZqxLauncher::Options{});
        ASSERT_TRUE(players[d]->ready()) << d;
    }
    const auto port = [&](const char* d) { return QString::number(players[d]->port()); };
    User alice("alice", deskA.location()), bob("bob", deskB.location());
    // Each engine's machine: the engine's role, both displays in its file.
    User machineA("machinea", engineA.location()), machineB("machineb", engineB.location());
    ASSERT_TRUE(alice.run({"display=AliceSign:" + port("AliceSign"), "table", "enable=AliceSign"}))
        << alice.said();
    ASSERT_TRUE(bob.run({"display=BobSign:" + port("BobSign"), "table", "enable=BobSign"}))
        << bob.said();
    for (User* m : {&machineA, &machineB})
        ASSERT_TRUE(m->run(
            {"display=AliceSign:" + port("AliceSign"), "display=BobSign:" + port("BobSign")}))
            << m->said();
    const auto logOf = [](const User& m) {
        const fs::path log = m.appFolder() / "dm.log";
        return fs::exists(log) ? lumi::test::readBytes(log) : std::string();
    };
    SchedulerDatabase check;
    ASSERT_TRUE(check.open(scratch.location()).ok());
    const auto shows = lumi::test::makeTempDir("rolesoakshows");
    std::vector<std::string> queued;
    std::unique_ptr<QProcess> a, b;
    SoakCount tally;
    for (int r = 0; r < rounds; ++r) {
        const std::string before[] = {logOf(machineA), logOf(machineB)};
        if (!a || a->state() == QProcess::NotRunning) a = machineA.startEngine();
        if (!b || b->state() == QProcess::NotRunning) b = machineB.startEngine();
        const std::string n = std::to_string(r);
        const auto entry = [&](const std::string& show, const char* display) {
            queued.push_back(show);
            return QString::fromStdString("queue=" + writeShow(shows, show) + "@" + display);
        };
        alice.start({entry("RA" + n + "a", "AliceSign"), entry("RA" + n + "b", "BobSign")});
        bob.start({entry("RB" + n + "b", "BobSign"), entry("RB" + n + "a", "AliceSign")});
        ASSERT_TRUE(alice.finish()) << alice.said();
        ASSERT_TRUE(bob.finish()) << bob.said();
        const auto allShown = [&] {
            std::size_t shown = 0;
            for (const char* d : displays) {
                auto v = check.entriesOfDisplay(d);
                if (!v.ok()) return false;
                for (const auto& e : *v) shown += e.onDisplay;
            }
            return shown == queued.size();
        };
        const bool shown = lumi::test::eventually(allShown, 120s, 500ms);
        const std::string added[] = {logOf(machineA).substr(before[0].size()),
                                     logOf(machineB).substr(before[1].size())};
        ASSERT_TRUE(shown) << "round " << r << "\nA:\n" << added[0] << "\nB:\n" << added[1];
        // Each of this round's entries: loaded by one engine or by both.
        for (const std::string& show : std::vector<std::string>(queued.end() - 4, queued.end())) {
            const bool byA = count(added[0], show + ".LQ3 Loaded Ok") > 0;
            const bool byB = count(added[1], show + ".LQ3 Loaded Ok") > 0;
            ++tally.queued;
            tally.shown += byA || byB;
            tally.missed += !byA && !byB;
            tally.doubled += byA && byB;
        }
        // The serving engine dies; both start again next round.
        QProcess* serving = a->state() != QProcess::NotRunning ? a.get() : b.get();
        ::kill(static_cast<pid_t>(serving->processId()), SIGKILL);
        serving->waitForFinished(10000);
    }
    stopEngine(*a);
    stopEngine(*b);
    printCount("roles per machine", tally);
    EXPECT_EQ(tally.missed, 0);
    EXPECT_EQ(tally.doubled, 0);
    EXPECT_EQ(tally.shown, tally.queued);
    const std::string both = logOf(machineA) + logOf(machineB);
    EXPECT_EQ(count(both, "permission denied"), 0u) << both;
    // The engines may not read the change counter: each run that served
    // says so once.
    const std::size_t said = count(both, "cannot be read under this role");
    EXPECT_GE(said, static_cast<std::size_t>(rounds)) << both;
    EXPECT_LE(said, static_cast<std::size_t>(2 * rounds)) << both;
}

// A SQLite file shared by two machines whose file locks stay on each
// machine (the engine claim goes by the lock file and its heartbeat): the
// engine of machine A stands still past the heartbeat (stopped), the engine
// of machine B takes the name over and serves; when A runs again it stops
// serving, sends nothing, and leaves B's claim. Each change is sent once.
TEST(SharedSoakSites, AStalledEngineOnAShareYieldsToTheMachineThatTookItsName) {
    if (::geteuid() != 0) GTEST_SKIP() << "a second machine name needs a UTS namespace (root)";
    {
        QProcess probe;
        probe.start("unshare", {"--uts", "true"});
        if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
            GTEST_SKIP() << "no UTS namespace here for a second machine name";
    }
    lumi::test::ScratchDatabase scratch(DbEngine::SQLite);
    const std::string db = scratch.location();
    const auto root = lumi::test::makeTempDir("sharestall");
    const char* const displays[] = {"AliceSign", "BobSign"};
    std::map<std::string, std::unique_ptr<lumi::test::ZqxLauncher>> players;
    for (const char* d : displays) {
        players[d] = std::make_unique<lumi::test::ZqxLauncher>(ZQX_PROGRAM, root / d,
                                                               lumi::test::ZqxLauncher::Options{});
        ASSERT_TRUE(players[d]->ready()) << d;
    }
    const auto port = [&](const char* d) { return QString::number(players[d]->port()); };
    User alice("alice", db), bob("bob", db);
    ASSERT_TRUE(alice.run({"display=AliceSign:" + port("AliceSign"), "table", "enable=AliceSign"}))
        << alice.said();
    ASSERT_TRUE(bob.run({"display=BobSign:" + port("BobSign"), "table", "enable=BobSign"}))
        << bob.said();
    // Each machine's engine serves both displays.
    ASSERT_TRUE(alice.run({"display=BobSign:" + port("BobSign")})) << alice.said();
    ASSERT_TRUE(bob.run({"display=AliceSign:" + port("AliceSign")})) << bob.said();
    const fs::path log = fs::path(db).parent_path() / "dm.log";  // beside the file
    const auto logText = [&] { return fs::exists(log) ? lumi::test::readBytes(log) : ""; };
    SchedulerDatabase check;
    ASSERT_TRUE(check.open(db).ok());
    const auto shows = lumi::test::makeTempDir("sharestallshows");
    std::vector<std::string> queued;
    SoakCount tally;
    const auto round = [&](const std::string& n) {
        const auto entry = [&](const std::string& show, const char* display) {
            queued.push_back(show);
            return QString::fromStdString("queue=" + writeShow(shows, show) + "@" + display);
        };
        const std::size_t from = logText().size();
        alice.start({entry("SA" + n + "a", "AliceSign"), entry("SA" + n + "b", "BobSign")});
        bob.start({entry("SB" + n + "b", "BobSign"), entry("SB" + n + "a", "AliceSign")});
        const bool queuedOk = alice.finish() && bob.finish();
        const auto allShown = [&] {
            std::size_t shown = 0;
            for (const char* d : displays) {
                auto v = check.entriesOfDisplay(d);
                if (!v.ok()) return false;
                for (const auto& e : *v) shown += e.onDisplay;
            }
            return shown == queued.size();
        };
        const bool shown = lumi::test::eventually(allShown, 120s, 500ms);
        // Settled: no set goes out later for these changes.
        std::this_thread::sleep_for(3s);
        const std::string added = logText().substr(from);
        for (const std::string& show : std::vector<std::string>(queued.end() - 4, queued.end())) {
            const std::size_t loads = count(added, show + ".LQ3 Loaded Ok");
            ++tally.queued;
            tally.shown += loads > 0;
            tally.missed += loads == 0;
        }
        // Each display changed twice (once by each user): at most a set for
        // each change, from one engine.
        const std::size_t sets = count(added, "DownLoad OK");
        if (sets > 4) tally.doubled += static_cast<int>(sets - 4);
        return queuedOk && shown;
    };
    auto a = alice.startEngine();
    ASSERT_TRUE(round("0")) << logText();
    // A stands still past the heartbeat; B takes the name over.
    const auto stalled = static_cast<pid_t>(a->processId());
    ASSERT_EQ(::kill(stalled, SIGSTOP), 0);
    struct Resume {
        pid_t pid;
        bool done = false;
        ~Resume() {
            if (!done) ::kill(pid, SIGCONT);
        }
    } resume{stalled};
    // On one machine the stalled holder's own file lock would keep the
    // other machine from removing its lock file; across machines that lock
    // stays on the holder's machine, and the other machine's engine removes
    // the file once the heartbeat has stood still for 12 s. So does this
    // test, then starts that engine.
    std::this_thread::sleep_for(13s);
    for (const auto& f : fs::directory_iterator(fs::path(db).parent_path()))
        if (f.path().extension() == ".lock") fs::remove(f.path());
    auto b = bob.startEngine("lumi-second-machine");
    const bool tookOver = lumi::test::eventually(
        [&] {
            return logText().find("Application Started") != logText().rfind("Application Started");
        },
        60s, 250ms);
    ASSERT_TRUE(tookOver) << logText();
    ASSERT_TRUE(round("1")) << logText();
    // A runs again: it says so and ends, leaving B serving.
    ASSERT_EQ(::kill(stalled, SIGCONT), 0);
    resume.done = true;
    EXPECT_TRUE(a->waitForFinished(60000)) << logText();
    EXPECT_NE(logText().find("Another machine took the engine name"), std::string::npos)
        << logText();
    // B's claim stays.
    std::string claim;
    for (const auto& f : fs::directory_iterator(fs::path(db).parent_path()))
        if (f.path().extension() == ".lock") claim = lumi::test::readBytes(f.path());
    EXPECT_NE(claim.find("lumi-second-machine"), std::string::npos) << claim;
    const int rounds = soakRounds();
    for (int r = 2; r <= rounds + 1; ++r) ASSERT_TRUE(round(std::to_string(r))) << logText();
    EXPECT_NE(b->state(), QProcess::NotRunning) << logText();
    stopEngine(*b);
    stopEngine(*a);
    printCount("share without cross-machine locks", tally);
    EXPECT_EQ(tally.missed, 0);
    EXPECT_EQ(tally.doubled, 0) << logText();
    EXPECT_EQ(tally.shown, tally.queued);
}

INSTANTIATE_TEST_SUITE_P(Engines, SharedSoak,
                         ::testing::Values(DbEngine::SQLite, DbEngine::PostgreSQL),
                         [](const ::testing::TestParamInfo<DbEngine>& i) {
                             return std::string(i.param == DbEngine::SQLite ? "SQLite"
                                                                            : "PostgreSQL");
                         });

}  // namespace
}  // namespace lumi::engine
