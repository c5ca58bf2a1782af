// The player's window on an X server, as a user starts the player.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "player/draw/PlaySequence.h"
#include "player/tests/PlayerPeers.h"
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
    const auto ended = [&] {
        return zqx.state() == QProcess::NotRunning
                   ? "the player ended (" + std::to_string(zqx.exitCode()) +
                         "): " + zqx.readAllStandardError().toStdString()
                   : std::string("the player runs");
    };
    ASSERT_TRUE(shown && zqx.state() != QProcess::NotRunning) << ended();
    EXPECT_FALSE(readyFirst) << "the window came only after the start-up wait";
    // It carries the suite's icon.
    const QStringList windows = desk.windowsOf(zqx.processId());
    ASSERT_FALSE(windows.isEmpty()) << ended();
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

// A scroll sent over TCP plays when the window is closed by its close box:
// the scroll ends, its reply still goes out, and the process ends without
// waiting for the host's verdict on that reply. The host keeps its line busy
// with bytes that are no verdict (each would restart such a wait), so a
// player that waited for the verdict would never end.
TEST(PlayerOnADesktop, ClosingTheWindowWhilePlayingEndsTheProcessWithoutAwaitingTheHost) {
    using namespace lumi::player::test;
    lumi::test::XDesktop desk;
    if (!desk.skipReason().empty()) GTEST_SKIP() << desk.skipReason();
    const auto folder = lumi::test::makeTempDir("desktop-player-close");
    QProcess zqx;
    zqx.setProcessEnvironment(desk.environment());
    zqx.start(ZQX_PROGRAM, {"--folder", QString::fromStdString(folder.string()), "--port", "0",
                            "--bind", "127.0.0.1", "--serial", "none"});
    ASSERT_TRUE(zqx.waitForStarted());
    QByteArray out;
    ASSERT_TRUE(lumi::test::eventually(
        [&] {
            out += zqx.readAllStandardOutput();
            return out.contains("\n") || zqx.state() == QProcess::NotRunning;
        },
        120s, 20ms));
    const int at = out.indexOf("tcp=");
    ASSERT_GE(at, 0) << out.constData();
    const int port = out.mid(at + 4).split(' ').front().toInt();
    ASSERT_GT(port, 0);
    QStringList windows;
    ASSERT_TRUE(lumi::test::eventually(
        [&] {
            windows = desk.windowsOf(zqx.processId());
            return !windows.isEmpty();
        },
        120s, 50ms));

    auto link = RawLink::tcp(port);
    ASSERT_TRUE(link && link->isOpen());
    // 99 repeats of a long text: it plays far longer than the test.
    ASSERT_TRUE(hasReply(link->exchange(request(1, 0, 23, 1, bytes("00 63")), true, 60000)));
    const std::string text = "\x1B" + std::string("000000") + std::string(400, 'W') + '\0';
    ASSERT_TRUE(link->send(request(1, 1, 1, 2, text)));
    EXPECT_EQ(hex(link->readUntil([](const std::string& b) { return b.size() >= 2; }, 60000)),
              "10 06");

    // The scroll's answer comes when it ends. A close key the window manager
    // passes over while it is busy is typed again while the window shows.
    const std::string scrollOk = replyFrame(1, 0xF0, 2, 0);
    std::string got;
    const auto viewable = [&] {
        return desk.tool("xwininfo", {"-id", windows.front()}).contains("IsViewable");
    };
    EXPECT_TRUE(lumi::test::eventually(
        [&] {
            if (viewable()) (void)desk.keys(windows.front(), {"alt+F4"});
            got += link->readFor(3000);
            return got.find(scrollOk) != std::string::npos;
        },
        180s, 10ms));
    EXPECT_NE(got.find(scrollOk), std::string::npos) << hex(got);
    const bool ended = lumi::test::eventually(
        [&] {
            link->send(std::string("\x10\x00", 2));
            return zqx.state() == QProcess::NotRunning;
        },
        120s, 100ms);
    EXPECT_TRUE(ended) << "the player waited for the host after its window closed";
    if (!ended) {
        zqx.kill();
        zqx.waitForFinished(60000);
        return;
    }
    EXPECT_EQ(zqx.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(zqx.exitCode(), 0);
    // What it keeps at its close is kept.
    EXPECT_TRUE(std::filesystem::exists(folder / "SETTINGS.DAT"));
}

// Whatever the player is doing, it ends soon after its window is closed,
// and keeps what it saves at its close. Each case readies the player (a
// live link to it when `link` is given) before the close box is pressed.
struct CloseCase {
    const char* name;
    bool awaitReady;  // false: closed during the start-up wait
    std::function<void(lumi::player::test::RawLink&)> before;  // null: no host
    const char* shows = nullptr;  // a colour the window shows before the close
};
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class PlayerClosing : public ::testing::TestWithParam<CloseCase> {};

TEST_P(PlayerClosing, TheProcessEndsSoonAfterItsWindowCloses) {
    using namespace lumi::player::test;
    const CloseCase& c = GetParam();
    lumi::test::XDesktop desk;
    if (!desk.skipReason().empty()) GTEST_SKIP() << desk.skipReason();
    const auto folder = lumi::test::makeTempDir("desktop-player-ends");
    QProcess zqx;
    zqx.setProcessEnvironment(desk.environment());
    zqx.start(ZQX_PROGRAM, {"--folder", QString::fromStdString(folder.string()), "--port", "0",
                            "--bind", "127.0.0.1", "--serial", "none"});
    ASSERT_TRUE(zqx.waitForStarted());
    QStringList windows;
    ASSERT_TRUE(lumi::test::eventually(
        [&] {
            windows = desk.windowsOf(zqx.processId());
            return !windows.isEmpty() || zqx.state() == QProcess::NotRunning;
        },
        120s, 20ms));
    ASSERT_FALSE(windows.isEmpty());
    std::unique_ptr<RawLink> link;
    if (c.awaitReady) {
        QByteArray out;
        ASSERT_TRUE(lumi::test::eventually(
            [&] {
                out += zqx.readAllStandardOutput();
                return out.contains("\n") || zqx.state() == QProcess::NotRunning;
            },
            120s, 20ms));
        const int at = out.indexOf("tcp=");
        ASSERT_GE(at, 0) << out.constData();
        if (c.before) {
            link = RawLink::tcp(out.mid(at + 4).split(' ').front().toInt());
            ASSERT_TRUE(link && link->isOpen());
            c.before(*link);
            // What plays is on the screen before the close.
            if (c.shows) {
                QString colours;
                ASSERT_TRUE(lumi::test::eventually(
                    [&] {
                        colours = desk.tool("import", {"-window", windows.front(), "-depth", "8",
                                                       "-format", "%c", "histogram:info:-"});
                        return colours.contains(c.shows);
                    },
                    120s, 100ms))
                    << c.name << ": the window never showed " << c.shows << " but "
                    << colours.toStdString();
            }
        }
    }
    // Timed from the key's start: the key tool returns only after its delay.
    // Under load the window manager may pass a close key over: one typed
    // while the window still shows five seconds on is typed again, and the
    // time runs from that key.
    auto closed = std::chrono::steady_clock::now();
    ASSERT_TRUE(desk.keys(windows.front(), {"alt+F4"}));
    int typed = 1;
    const bool ended = lumi::test::eventually(
        [&] {
            if (zqx.state() == QProcess::NotRunning) return true;
            (void)zqx.waitForFinished(5);
            if (std::chrono::steady_clock::now() - closed > 5s &&
                desk.tool("xwininfo", {"-id", windows.front()}).contains("IsViewable")) {
                closed = std::chrono::steady_clock::now();
                (void)desk.keys(windows.front(), {"alt+F4"});
                ++typed;
            }
            return false;
        },
        120s, 1ms);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - closed);
    std::printf("%s: the process ended %lld ms after the close (close key typed %d times)\n",
                c.name, static_cast<long long>(took.count()), typed);
    if (!ended) {
        zqx.kill();
        zqx.waitForFinished(60000);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(zqx.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(zqx.exitCode(), 0);
    // No wait of its own: what is left is the program's own ending, far
    // below the second a timed wait of the player takes.
    EXPECT_LT(took.count(), 2000) << "the player waited after its window closed";
    EXPECT_TRUE(std::filesystem::exists(folder / "SETTINGS.DAT"));
}

// A green movie of 30 seconds (300 pictures of 16 x 8) made by ffmpeg, sent
// block by block as the host sends files, and played as the only entry of
// the play order; the close comes once it shows (after the start-up's
// status screens).
void sendAndPlayAMovie(lumi::player::test::RawLink& link) {
    using namespace lumi::player::test;
    std::string rgb;
    for (int f = 0; f < 300; ++f)
        for (int i = 0; i < 16 * 8; ++i) rgb += std::string{char(0), char(255), char(0)};
    const auto movie = lumi::test::makeTempDir("desktop-player-movie") / "CLIP.AVI";
    ASSERT_TRUE(lumi::test::writeRawMovie(movie, rgb, 16, 8));
    const std::string file = lumi::test::readBytes(movie);
    ASSERT_GT(file.size(), 1000u);
    std::uint16_t tn = 1;
    // The reply's code ("F0" for done) and data.
    struct Reply {
        std::string code, data;
    };
    auto send = [&](std::uint8_t cmd, std::uint8_t fnc, const std::string& data) {
        const std::uint16_t n = tn++;
        const std::string r =
            RawLink::replyOf(link.exchange(request(1, cmd, fnc, n, data), true, 60000));
        if (r.size() < 12) return Reply{};
        return Reply{hex(r.substr(4, 1)), r.substr(9, r.size() - 12)};
    };
    const std::uint32_t size = static_cast<std::uint32_t>(file.size());
    std::string first = bytes("01 00") + std::string("CLIP.AVI\0\0\0\0\0", 13);
    for (int i = 0; i < 4; ++i) first += static_cast<char>((size >> (8 * i)) & 0xFF);
    first += bytes("0C 22 38 07 08 1A");
    ASSERT_EQ(send(2, 0, first).code, "F0");
    std::uint16_t block = 2;
    std::size_t at = 0;
    for (; at + 1000 < file.size(); at += 1000, ++block) {
        const std::string number{static_cast<char>(block & 0xFF), static_cast<char>(block >> 8)};
        ASSERT_EQ(send(2, 0, number + file.substr(at, 1000)).code, "F0");
    }
    ASSERT_EQ(send(2, 0, bytes("00 00") + file.substr(at)).code, "F0");
    lumi::player::ProtocolEntry e;
    e.name = "CLIP.AVI";
    e.delay = 100;
    e.prefix = -1;
    e.suffix = -1;
    const auto b = e.toBytes();
    ASSERT_EQ(
        send(7, 0, bytes("01 00") + std::string(reinterpret_cast<const char*>(b.data()), b.size()))
            .code,
        "F0");
    ASSERT_EQ(send(7, 6, "").code, "F0");
    // The play order loaded and playing, as the player reports it.
    EXPECT_TRUE(lumi::test::eventually(
        [&] {
            const std::string state = send(7, 10, "").data;
            return state.size() == 4 && state[0] == 1 && state[1] == 1;
        },
        60s, 50ms));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerClosing,
    ::testing::Values(CloseCase{"justStarted", false, {}}, CloseCase{"idle", true, {}},
                      CloseCase{"withAHostConnected", true, [](lumi::player::test::RawLink&) {}},
                      CloseCase{"afterASend", true,
                                [](lumi::player::test::RawLink& link) {
                                    using namespace lumi::player::test;
                                    ASSERT_TRUE(hasReply(link.exchange(
                                        request(1, 0, 23, 1, bytes("00 01")), true, 60000)));
                                }},
                      CloseCase{
                          "playing", true,
                          [](lumi::player::test::RawLink& link) {
                              using namespace lumi::player::test;
                              ASSERT_TRUE(hasReply(link.exchange(
                                  request(1, 0, 23, 1, bytes("00 63")), true, 60000)));
                              const std::string text =
                                  "\x1B" + std::string("000000") + std::string(400, 'W') + '\0';
                              ASSERT_TRUE(link.send(request(1, 1, 1, 2, text)));
                              EXPECT_EQ(
                                  hex(link.readUntil(
                                      [](const std::string& b) { return b.size() >= 2; }, 60000)),
                                  "10 06");
                          }},
                      CloseCase{"playingAMovie", true, sendAndPlayAMovie, "(0,255,0)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
