// Faults a host can see on the link: a scroll window off the display while
// another scroll runs, a departed client's bytes, clients that come together,
// silent and trickling clients, the time of the acknowledgement and packets
// served while a command runs; and what the commands that stop play, the
// display test and the font clear do.

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <mutex>

#include "player/draw/LeBytes.h"
#include "player/fuzz/ExecutorDriver.h"
#include "player/tests/PlayerPeers.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/protocol/TransHelpers.h"

namespace lumi::player {
namespace {

using test::bytes;
using test::hex;
using test::RawLink;
using test::replyFrame;
using test::request;

const std::string kAck("\x10\x06", 2);

using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point t) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// One try: a new client sends `frame` and reads up to its reply.
std::string askOnce(int port, const std::string& frame, int ms = 3000) {
    auto c = RawLink::tcp(port);
    if (!c->isOpen()) return {};
    return c->exchange(frame, true, ms);
}

class LinkFaults : public ::testing::Test {
  protected:
    void start(const std::function<void(Player&)>& before = {}) {
        folder = lumi::test::makeTempDir("zqxfault");
        if (!settingsText.empty()) {
            // Settings.txt is read over a stored record.
            std::filesystem::create_directories(folder);
            PlayerLog log;
            PlayerSettings s(folder, log);
            s.SetDefaultSettings();
            s.BuildSettingsRecord();
            ASSERT_TRUE(s.SaveSettingsNow());
            std::ofstream(folder / "Settings.txt") << settingsText;
        }
        player = std::make_unique<test::RunningPlayer>(test::tcpOptions(folder), before);
        port = player->player().tcpPort();
        ASSERT_NE(port, 0);
    }
    std::string version(std::uint16_t tn) { return replyFrame(1, 0, tn, 5, bytes("D9 00")); }

    std::string settingsText;
    std::filesystem::path folder;
    // What the player's callbacks use outlives the player (declared first).
    std::mutex frameMutex;
    std::vector<Frame> frames;
    bool flag = false;
    std::atomic<bool> stopFlag{false};
    std::unique_ptr<test::RunningPlayer> player;
    int port = 0;
};

TEST_F(LinkFaults, ScrollOffTheDisplayWhileAScrollRunsIsRefusedAndTheFirstEnds) {
    start();
    auto link = RawLink::tcp(port);
    link->send(request(1, 1, 1, 1, scrollRecord(0, 0, 0, std::string(40, 'A'))));
    // Acknowledged when accepted, long before the scroll ends.
    EXPECT_EQ(hex(link->readUntil([](const std::string& b) { return b.size() >= 2; }, 1000)),
              hex(kAck));
    link->readFor(300);
    // Column 20 lies past the 128-dot width: refused with 02h, under its own number.
    EXPECT_EQ(hex(link->exchange(request(1, 1, 1, 2, scrollRecord(0, 20, 1, "B")))),
              hex(kAck + replyFrame(1, 0xF1, 2, 0x02)));
    // The first scroll goes on to its end and is answered under its own number.
    const std::string out = link->readUntil(test::hasReply, 20000);
    EXPECT_EQ(hex(RawLink::replyOf(out)), hex(replyFrame(1, 0xF0, 1, 0)));
    link->send(kAck);
    EXPECT_EQ(hex(link->exchange(request(1, 0, 5, 3))), hex(kAck + version(3)));
}

// The record form carries any byte: values two digits cannot hold are
// clamped to the display (the link tester sends length 120).
TEST_F(LinkFaults, ScrollRecordTakesEveryValueItCanCarry) {
    start();
    auto link = RawLink::tcp(port);
    EXPECT_EQ(hex(link->exchange(request(1, 1, 1, 1, scrollRecord(0, 0, 120, "HI")), true, 20000)),
              hex(kAck + replyFrame(1, 0xF0, 1, 0)));
    EXPECT_EQ(
        hex(link->exchange(request(1, 1, 1, 2, scrollRecord(200, 255, 255, "HI")), true, 20000)),
        hex(kAck + replyFrame(1, 0xF0, 2, 0)));
}

TEST_F(LinkFaults, DepartedClientsBytesDoNotReachTheNextClient) {
    start();
    std::string junk(1 << 20, 'j');
    for (int round = 0; round < 4; ++round) {
        {
            auto c = RawLink::tcp(port);
            ASSERT_TRUE(c->isOpen());
            for (std::size_t i = 0; i < junk.size(); i += 65536) c->send(junk.substr(i, 65536));
        }
        const auto tn = static_cast<std::uint16_t>(10 + round);
        EXPECT_EQ(hex(askOnce(port, request(1, 0, 5, tn))), hex(kAck + version(tn)))
            << "round " << round;
    }
    // A cut packet: its start must not swallow the next client's request.
    for (int round = 0; round < 5; ++round) {
        {
            auto c = RawLink::tcp(port);
            c->send(request(1, 0, 5, 99).substr(0, 7));
        }
        const auto tn = static_cast<std::uint16_t>(20 + round);
        EXPECT_EQ(hex(askOnce(port, request(1, 0, 5, tn))), hex(kAck + version(tn)))
            << "round " << round;
    }
}

TEST_F(LinkFaults, SecondClientIsTurnedAwayCleanlyAndASuccessorIsServed) {
    start();
    auto first = RawLink::tcp(port);
    ASSERT_EQ(hex(first->exchange(request(1, 0, 5, 1))), hex(kAck + version(1)));
    for (int i = 0; i < 20; ++i) {
        auto second = RawLink::tcp(port);
        if (!second->isOpen()) continue;  // refused outright is clean too
        EXPECT_TRUE(second->closedWithin(2000)) << i;
    }
    EXPECT_EQ(hex(first->exchange(request(1, 0, 5, 2))), hex(kAck + version(2)));
    first.reset();
    // Each client's successor, connecting at once, is served.
    for (int i = 0; i < 30; ++i) {
        const auto tn = static_cast<std::uint16_t>(100 + i);
        EXPECT_EQ(hex(askOnce(port, request(1, 0, 5, tn))), hex(kAck + version(tn))) << i;
    }
}

TEST_F(LinkFaults, TurnedAwayClientReadsTheEndNotAReset) {
    start();
    auto first = RawLink::tcp(port);
    ASSERT_EQ(hex(first->exchange(request(1, 0, 5, 1))), hex(kAck + version(1)));
    for (int i = 0; i < 10; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        char b = 0;
        timeval tv{3, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        const ssize_t n = ::recv(fd, &b, 1, 0);
        EXPECT_EQ(n, 0) << "errno " << errno;
        ::close(fd);
    }
}

TEST_F(LinkFaults, SilentClientIsClosedAfterTheIdleTime) {
    settingsText = "NetworkIdleClose=1\r\n";
    start();
    auto silent = RawLink::tcp(port);
    ASSERT_TRUE(silent->isOpen());
    EXPECT_TRUE(silent->closedWithin(5000));
    EXPECT_EQ(hex(askOnce(port, request(1, 0, 5, 7))), hex(kAck + version(7)));
}

TEST_F(LinkFaults, TricklingPacketIsAbandonedWithinTheWholePacketBound) {
    start([](Player& p) { p.receiver().packetTimeoutMs = 600; });
    auto link = RawLink::tcp(port);
    const std::string f = request(1, 0, 5, 1);
    const auto began = Clock::now();
    std::string seen;
    // One byte every 150 ms: each comes well inside the byte time-out.
    for (char c : f) {
        link->send(std::string(1, c));
        seen += link->readFor(150);
    }
    EXPECT_LT(msSince(began), 5000);
    EXPECT_FALSE(test::hasReply(seen)) << hex(seen);
    EXPECT_EQ(hex(link->exchange(request(1, 0, 5, 2))), hex(kAck + version(2)));
}

TEST_F(LinkFaults, LongTextIsAcknowledgedAtOnceAndANestedPacketGetsItsOwnReply) {
    start();
    auto link = RawLink::tcp(port);
    const auto began = Clock::now();
    link->send(request(1, 1, 1, 0x0101, scrollRecord(0, 0, 0, std::string(220, 'T'))));
    EXPECT_EQ(hex(link->readUntil([](const std::string& b) { return b.size() >= 2; }, 1000)),
              hex(kAck));
    EXPECT_LT(msSince(began), 1000);
    // While the text runs: its own kAck and reply, its own transaction number.
    EXPECT_EQ(hex(link->exchange(request(1, 0, 5, 0x0202))), hex(kAck + version(0x0202)));
    EXPECT_EQ(hex(link->exchange(request(1, 0, 2, 0x0303)).substr(0, 2)), hex(kAck));
    const std::string out = link->readUntil(test::hasReply, 30000);
    EXPECT_EQ(hex(RawLink::replyOf(out)), hex(replyFrame(1, 0xF0, 0x0101, 0)));
    link->send(kAck);
}

// ---------------------------------------------------------------- effects

TEST_F(LinkFaults, DisplayTestRunsTheTestPattern) {
    std::mutex& m = frameMutex;
    std::vector<Frame>& shown = frames;
    start([&](Player& p) {
        p.present = [&](const Frame& f) {
            std::lock_guard lock(m);
            shown.push_back(f);
        };
    });
    auto link = RawLink::tcp(port);
    {
        std::lock_guard lock(m);
        shown.clear();
    }
    EXPECT_EQ(hex(link->exchange(request(1, 0, 6, 1), true, 15000)),
              hex(kAck + replyFrame(1, 0xF0, 1, 0)));
    std::lock_guard lock(m);
    auto filled = [&](std::uint8_t b, std::uint8_t g, std::uint8_t r) {
        for (const auto& f : shown) {
            bool all = !f.empty();
            for (std::size_t i = 0; all && i + 2 < f.size(); i += 3)
                all = f[i] == b && f[i + 1] == g && f[i + 2] == r;
            if (all) return true;
        }
        return false;
    };
    EXPECT_TRUE(filled(255, 255, 255));
    EXPECT_TRUE(filled(0, 0, 255));  // red
    EXPECT_TRUE(filled(0, 255, 0));  // green
    EXPECT_TRUE(filled(255, 0, 0));  // blue
    EXPECT_GT(shown.size(), 20u);    // and the stripes
}

// Dots: colour numbers past the six colours are white; bit 7 gives the
// colour word's own bits.
TEST_F(LinkFaults, DotColourNumbersBeyondTheSixAreWhite) {
    start();
    auto link = RawLink::tcp(port);
    // Play paused: a run that starts again would clear the dots.
    ASSERT_EQ(hex(link->exchange(request(1, 7, 8, 9))), hex(kAck + replyFrame(1, 0xF0, 9, 0)));
    // x, y, colour, on (16-bit each): (0,0) colour 9, (1,0) colour 2, (2,0) colour 127.
    const std::string dots = bytes("03") + bytes("00 00 00 00 09 00 01 00") +
                             bytes("01 00 00 00 02 00 01 00") + bytes("02 00 00 00 7F 00 01 00");
    EXPECT_EQ(hex(link->exchange(request(1, 0, 24, 1, dots))),
              hex(kAck + replyFrame(1, 0xF0, 1, 0)));
    std::string top;
    player->onPlayerThread([&](Player& p) {
        const Frame& f = p.screenFrame();
        const std::size_t row = static_cast<std::size_t>((p.height() - 1) * p.width() * 3);
        top.assign(reinterpret_cast<const char*>(f.data() + row), 9);
    });
    EXPECT_EQ(hex(top), "FF FF FF 00 FF 00 FF FF FF");
}

// A reset sent to every display enters the console too, after the record
// was saved with the line's baud rate.
TEST_F(LinkFaults, ResetByBroadcastEntersTheConsoleAndSavesTheBaudRate) {
    std::atomic<bool>& ending = stopFlag;
    start([&](Player& p) { p.shouldEnd = [&] { return ending.load(); }; });
    auto link = RawLink::tcp(port);
    // Not the broadcast master: no reply, but the console's text comes.
    link->send(request(255, 0, 170, 1));
    const std::string out =
        link->readUntil([](const std::string& b) { return b.size() > 20; }, 5000);
    EXPECT_GT(out.size(), 20u) << hex(out);
    EXPECT_FALSE(test::hasReply(out));
    const std::string rec = test::fileOrEmpty(folder / "SETTINGS.DAT");
    ASSERT_GT(rec.size(), 16u);
    EXPECT_EQ(getU32(reinterpret_cast<const std::uint8_t*>(rec.data()) + 12), 115200u);
    ending = true;
    link.reset();
    player.reset();
}

// The statistics record reports the font in use, the custom fonts, the
// scroll options and the temperature as drawn.
TEST_F(LinkFaults, StatisticsRecordFontScrollAndTemperatureFields) {
    start();
    int width = 0, height = 0;
    player->onPlayerThread([&](Player& p) {
        p.renderer().SelectFont(1);
        ASSERT_TRUE(p.renderer().registerCustomFont("MINE.FNT"));
        width = p.renderer().cellWidth();
        height = p.renderer().fontHeight();
    });
    auto link = RawLink::tcp(port);
    std::uint16_t tn = 1;
    auto stats = [&] {
        const std::string r = RawLink::replyOf(link->exchange(request(1, 0, 21, ++tn)));
        const std::string body = UnstuffDle(r.substr(2, r.size() - 5));
        return body.size() > 7 ? body.substr(7) : std::string();
    };
    link->exchange(request(1, 0, 23, ++tn, bytes("00 05")));  // scroll clear, five repeats
    link->exchange(request(1, 0, 15, ++tn, bytes("FB FF")));  // temperature adjust -5
    std::string s = stats();
    ASSERT_EQ(s.size(), 446u);
    EXPECT_NE(height, 8);
    EXPECT_EQ(static_cast<std::uint8_t>(s[268]), width);
    EXPECT_EQ(static_cast<std::uint8_t>(s[269]), height);
    EXPECT_EQ(static_cast<std::uint8_t>(s[271]), 1);
    EXPECT_EQ(static_cast<std::uint8_t>(s[351]), 1);
    EXPECT_EQ(static_cast<std::uint8_t>(s[352]), 5);
    // The temperature is taken every 6 s.
    const auto began = Clock::now();
    auto fahrenheit = [&] {
        return static_cast<std::int16_t>(
            getU16(reinterpret_cast<const std::uint8_t*>(s.data()) + 205));
    };
    while (fahrenheit() == 0 && msSince(began) < 10000) {
        link->readFor(250);
        s = stats();
    }
    EXPECT_EQ(fahrenheit(), -5);
}

// A received FONT2432.CMD is read again at the font's next use.
TEST_F(LinkFaults, ReceivedLargeFontFileIsReadAgain) {
    start();
    std::filesystem::create_directories(folder / "CMD");
    std::ofstream(folder / "CMD" / "FONT2432.CMD", std::ios::binary) << std::string(8000, '\x01');
    bool before = false, after = true;
    player->onPlayerThread([&](Player& p) {
        p.renderer().SelectFont(3);
        before = p.renderer().font2432Loaded();
    });
    auto link = RawLink::tcp(port);
    std::string first = bytes("01 00") + std::string("FONT2432.CMD\0", 13);
    first += bytes("01 00 00 00 0C 22 38 07 08 1A");
    EXPECT_EQ(hex(link->exchange(request(1, 2, 0, 1, first))),
              hex(kAck + replyFrame(1, 0xF0, 1, 0)));
    // The font in use stays until the new file has arrived whole.
    bool during = false;
    player->onPlayerThread([&](Player& p) { during = p.renderer().font2432Loaded(); });
    EXPECT_EQ(hex(link->exchange(request(1, 2, 0, 2, bytes("00 00 02")))),
              hex(kAck + replyFrame(1, 0xF0, 2, 0)));
    player->onPlayerThread([&](Player& p) { after = p.renderer().font2432Loaded(); });
    EXPECT_TRUE(before);
    EXPECT_TRUE(during);
    EXPECT_FALSE(after);
}

// The light meter runs from the start of play: with automatic dimming and no
// light the display settles at the lowest level.
TEST_F(LinkFaults, AutomaticDimmingSettlesAtTheLowestLevelFromTheStart) {
    settingsText = "AutoDim=1\r\nDimLevel=10\r\n";
    start();
    int level = -1;
    lumi::test::eventually(
        [&] {
            player->onPlayerThread([&](Player& p) { level = p.settings().work.dimlevel; });
            return level == 1;
        },
        std::chrono::seconds(3), std::chrono::milliseconds(20));
    EXPECT_EQ(level, 1);
}

// The start-up screens show the links in effect: TCP opened by the command
// line on its port, no serial line.
TEST_F(LinkFaults, StatusScreensShowTheLinksInEffect) {
    start();
    std::vector<std::string> texts;
    player->onPlayerThread(
        [&](Player& p) { texts = Renderer::StatusTexts(p.statusInfo(), p.width(), p.height()); });
    auto has = [&](const std::string& t) {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    };
    EXPECT_TRUE(has("NETWORK=ON"));
    EXPECT_TRUE(has("PORT=" + std::to_string(port)));
    EXPECT_TRUE(has("COM=NONE"));
    EXPECT_TRUE(has("CABLE"));
}

// An 8 x 8 green 24-bit bitmap.
std::string greenBitmap() {
    std::string s = "BM" + std::string(8, '\0') +
                    bytes("36 00 00 00 28 00 00 00 08 00 00 00 08 00 00 00 01 00 18 00") +
                    std::string(24, '\0');
    for (int i = 0; i < 64; ++i) s += bytes("00 FF 00");
    return s;
}

// Commands that stop play end the wait the renderer is in: one play state.
TEST_F(LinkFaults, PauseCutsTheRunningEntryWait) {
    std::mutex& m = frameMutex;
    bool& green = flag;
    start([&](Player& p) {
        p.present = [&](const Frame& f) {
            for (std::size_t i = 0; i + 2 < f.size(); i += 3)
                if (f[i] == 0 && f[i + 1] == 255 && f[i + 2] == 0) {
                    std::lock_guard lock(m);
                    green = true;
                    return;
                }
        };
    });
    std::ofstream(folder / "BMP" / "G.BMP", std::ios::binary) << greenBitmap();
    ProtocolEntry e;
    e.name = "G.BMP";
    e.delay = 8000;
    const auto b = e.toBytes();
    auto link = RawLink::tcp(port);
    ASSERT_EQ(hex(link->exchange(request(
                  1, 7, 0, 1,
                  bytes("01 00") + std::string(reinterpret_cast<const char*>(b.data()), 21)))),
              hex(kAck + replyFrame(1, 0xF0, 1, 0)));
    for (int i = 0; i < 300; ++i) {
        {
            std::lock_guard lock(m);
            if (green) break;
        }
        link->readFor(20);
    }
    {
        std::lock_guard lock(m);
        ASSERT_TRUE(green);
    }
    // The picture is up and its 8 s wait runs; a pause ends it.
    ASSERT_EQ(hex(link->exchange(request(1, 7, 8, 2))), hex(kAck + replyFrame(1, 0xF0, 2, 0)));
    const auto paused = Clock::now();
    bool waiting = true;
    player->onPlayerThread([&](Player& p) { waiting = p.renderer().waitActive; });
    EXPECT_LT(msSince(paused), 4000);
    EXPECT_FALSE(waiting);
}

TEST_F(LinkFaults, FontClearEmptiesTheCustomFontList) {
    start();
    std::size_t before = 0, after = 9;
    player->onPlayerThread([&](Player& p) {
        ASSERT_TRUE(p.renderer().registerCustomFont("MINE.FNT"));
        before = p.renderer().customFontCount();
    });
    auto link = RawLink::tcp(port);
    EXPECT_EQ(hex(link->exchange(request(1, 3, 0, 1))), hex(kAck + replyFrame(1, 0xF0, 1, 0)));
    player->onPlayerThread([&](Player& p) { after = p.renderer().customFontCount(); });
    EXPECT_EQ(before, 1u);
    EXPECT_EQ(after, 0u);
    // A new play order empties it as well.
    player->onPlayerThread([&](Player& p) { (void)p.renderer().registerCustomFont("MINE.FNT"); });
    ProtocolEntry e;
    e.name = "NONE.BMP";
    const auto b = e.toBytes();
    EXPECT_EQ(hex(link->exchange(request(
                  1, 7, 0, 2,
                  bytes("01 00") + std::string(reinterpret_cast<const char*>(b.data()), 21)))),
              hex(kAck + replyFrame(1, 0xF0, 2, 0)));
    player->onPlayerThread([&](Player& p) { after = p.renderer().customFontCount(); });
    EXPECT_EQ(after, 0u);
}

}  // namespace
}  // namespace lumi::player
