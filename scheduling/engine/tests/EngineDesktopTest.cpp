// The engine as a user meets it on a desktop whose window manager has no
// system tray (openbox under a private X server).

#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>

#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/transmit/tests/TransmitTestSupport.h"
#include "platform/RegAccess.h"
#include "scheduling/database/tests/SchedulerTestSupport.h"
#include "scheduling/engine/EngineSettings.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XDesktop.h"

namespace lumi::engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The engine's windows on the screen (its question boxes among them).
QStringList engineWindows(const lumi::test::XDesktop& desk, const QProcess& p,
                          const QString& title) {
    QStringList out;
    for (const QString& w : desk.windowsOf(p.processId()))
        if (desk.tool("xdotool", {"getwindowname", w}).contains(title)) out << w;
    return out;
}

// Settings as they come (start minimised, leave running in the tray): the
// window shows, a second start brings it back from the task bar, and its
// close box asks and ends the engine.
TEST(EngineWithoutATray, ShowsItsWindowComesBackAndEndsByTheCloseBox) {
    lumi::test::XDesktop desk;
    if (!desk.skipReason().empty()) GTEST_SKIP() << desk.skipReason();
    lumi::test::ScratchDatabase scratch(lumi::test::DbEngine::SQLite);
    SetRegValue("LumicueLite", "Database", "AdminLocation", scratch.location());
    lumi::test::quickLinkSettings();
    DisplayDatabaseClass list;
    lumi::test::addNetworkDisplay(list, "DeadSign", lumi::test::deadLoopbackPort());
    ASSERT_TRUE(list.WriteAllDisplaysToDisk());
    lumi::test::writeBytes(
        engineIniFile(), "[DisplayManager]\r\nLogEventEnabled=True\r\nCreateDailyReport=False\r\n");
    const auto runtime = lumi::test::makeTempDir("run");
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    QProcessEnvironment env = desk.environment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));

    QProcess engine;
    engine.setProcessEnvironment(env);
    engine.setProcessChannelMode(QProcess::ForwardedChannels);
    engine.start(LUMI_ENGINE_PROGRAM, {});
    ASSERT_TRUE(engine.waitForStarted());
    QStringList main;
    EXPECT_TRUE(lumi::test::eventually(
        [&] {
            main = engineWindows(desk, engine, "PC-Scheduler Engine");
            return !main.isEmpty();
        },
        120s, 100ms))
        << "the engine started minimised with no tray icon";
    if (main.isEmpty()) return;

    // Minimised by the user, then started again: the running engine's window
    // comes back and the second start ends.
    (void)desk.tool("xdotool", {"windowminimize", "--sync", main.front()});
    ASSERT_TRUE(engineWindows(desk, engine, "PC-Scheduler Engine").isEmpty());
    QProcess second;
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(LUMI_ENGINE_PROGRAM, {});
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAll().contains("already running; its window is shown"));
    EXPECT_TRUE(lumi::test::eventually(
        [&] { return !engineWindows(desk, engine, "PC-Scheduler Engine").isEmpty(); }, 120s, 100ms))
        << "the second start did not bring the running engine's window up";
    EXPECT_EQ(engine.state(), QProcess::Running);
    if (const char* dir = std::getenv("LUMI_SCREENSHOT_DIR"))
        (void)desk.tool("import", {"-window", "root", QString(dir) + "/engine-without-tray.png"});

    // The close box asks ("Exit"); OK ends the engine.
    ASSERT_TRUE(desk.keys(main.front(), {"alt+F4"}));
    QStringList asked;
    EXPECT_TRUE(lumi::test::eventually(
        [&] {
            asked = engineWindows(desk, engine, "Exit");
            return !asked.isEmpty() || engine.state() == QProcess::NotRunning;
        },
        120s, 100ms));
    if (!asked.isEmpty()) {
        if (const char* dir = std::getenv("LUMI_SCREENSHOT_DIR"))
            (void)desk.tool("import",
                            {"-window", "root", QString(dir) + "/engine-without-tray-exit.png"});
        ASSERT_TRUE(desk.keys(asked.front(), {"Return"}));
    }
    EXPECT_TRUE(engine.waitForFinished(120000)) << "the engine kept running unseen";
    if (engine.state() != QProcess::NotRunning) {
        engine.kill();
        engine.waitForFinished(10000);
    }
}

}  // namespace
}  // namespace lumi::engine
