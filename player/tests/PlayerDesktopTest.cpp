// The player's window on an X server, as a user starts the player.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <chrono>

#include "tests/support/Eventually.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XDesktop.h"

namespace {

using namespace std::chrono_literals;

// The window shows while the player still waits for the setup console's
// blank (some seconds), before its ready line.
TEST(PlayerOnADesktop, TheWindowShowsBeforeTheStartUpWaitEnds) {
    lumi::test::XDesktop desk(false);  // no window manager: a window maps when asked
    if (!desk.skipReason().empty()) GTEST_SKIP() << desk.skipReason();
    QProcess zqx;
    zqx.setProcessEnvironment(desk.environment());
    zqx.start(
        ZQX_PROGRAM,
        {"--folder", QString::fromStdString(lumi::test::makeTempDir("desktop-player").string()),
         "--port", "0", "--bind", "127.0.0.1", "--serial", "none"});
    ASSERT_TRUE(zqx.waitForStarted());
    QByteArray out;
    bool readyFirst = false;
    const bool shown = lumi::test::eventually(
        [&] {
            out += zqx.readAllStandardOutput();
            const bool ready = out.contains("ZQX ready");
            if (!desk.windowsOf(zqx.processId()).isEmpty()) return true;
            readyFirst = readyFirst || ready;
            return zqx.state() == QProcess::NotRunning;
        },
        120s, 20ms);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(readyFirst) << "the window came only after the start-up wait";
    // It carries the suite's icon.
    const QStringList windows = desk.windowsOf(zqx.processId());
    ASSERT_FALSE(windows.isEmpty());
    EXPECT_TRUE(desk.tool("xprop", {"-id", windows.front(), "_NET_WM_ICON"})
                    .contains("_NET_WM_ICON(CARDINAL)"));
    EXPECT_TRUE(lumi::test::eventually(
        [&] {
            out += zqx.readAllStandardOutput();
            return out.contains("ZQX ready");
        },
        120s, 50ms));
    zqx.terminate();
    if (!zqx.waitForFinished(60000)) zqx.kill();
    zqx.waitForFinished(10000);
}

}  // namespace
