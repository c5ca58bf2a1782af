// What the running player does between and around its entries: blinking and
// scrolling link texts with play stopped, counters in play-order texts, the
// default picture, the dimmer field, the scroll option codes, the run start,
// the play counter, the sign-type override and the serial line's settings.
// Also a few renderer cases on the fake clock (centring, scroll text).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "player/SerialSpeed.h"
#include "player/draw/LeBytes.h"
#include "player/tests/PlayerPeers.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/protocol/TransHelpers.h"

namespace lumi::player::playstate {
namespace {

using test::bytes;
using test::hex;
using test::RawLink;
using test::replyFrame;
using test::request;

const std::string kAck("\x10\x06", 2);

int litDots(const Frame& f) {
    int n = 0;
    for (std::size_t i = 0; i + 2 < f.size(); i += 3) n += (f[i] | f[i + 1] | f[i + 2]) != 0;
    return n;
}

// A w x h 24-bit bitmap of one colour (blue, green, red).
std::string plainBitmap(int w, int h, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    const int stride = (24 * w + 31) / 32 * 4;
    std::uint8_t head[54] = {'B', 'M'};
    putU32(head + 10, 54);
    putU32(head + 14, 40);
    putU32(head + 18, static_cast<std::uint32_t>(w));
    putU32(head + 22, static_cast<std::uint32_t>(h));
    putU16(head + 26, 1);
    putU16(head + 28, 24);
    std::string s(reinterpret_cast<const char*>(head), sizeof head);
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) row += std::string{char(b), char(g), char(r)};
        row.resize(static_cast<std::size_t>(stride), '\0');
        s += row;
    }
    return s;
}

// The data of CMD 1 FNC 0: line 0, column 0, mode 0, the text, 00h.
std::string textMessage(const std::string& text) { return bytes("00 00 00") + text + '\0'; }

class PlayState : public ::testing::Test {
  protected:
    // Starts the player; `record` changes the stored settings first.
    void start(const std::function<void(WorkingSettings&)>& record = {},
               const std::function<void(PlayerOptions&)>& options = {}) {
        folder = lumi::test::makeTempDir("zqxplay");
        std::filesystem::create_directories(folder / "PLAY");
        std::filesystem::create_directories(folder / "TEXT");
        std::filesystem::create_directories(folder / "BMP");
        if (record) {
            PlayerLog log;
            PlayerSettings s(folder, log);
            s.SetDefaultSettings();
            record(s.work);
            s.BuildSettingsRecord();
            ASSERT_TRUE(s.SaveSettingsNow());
        }
        for (const auto& [name, bytes] : files)
            std::ofstream(folder / name, std::ios::binary) << bytes;
        PlayerOptions o = test::tcpOptions(folder);
        if (options) options(o);
        std::mutex& m = frameMutex;
        std::vector<int>& lit = litCounts;
        player = std::make_unique<test::RunningPlayer>(o, [&m, &lit](Player& p) {
            p.present = [&m, &lit](const Frame& f) {
                std::lock_guard lock(m);
                lit.push_back(litDots(f));
            };
        });
        port = player->player().tcpPort();
        if (port != 0) link = RawLink::tcp(port);
    }
    std::string ok(std::uint16_t tn) { return kAck + replyFrame(1, 0xF0, tn, 0); }
    std::vector<int> shownSince(std::size_t from) {
        std::lock_guard lock(frameMutex);
        return {litCounts.begin() + static_cast<long>(std::min(from, litCounts.size())),
                litCounts.end()};
    }
    std::size_t shownCount() {
        std::lock_guard lock(frameMutex);
        return litCounts.size();
    }
    template <class T>
    T onPlayer(const std::function<T(Player&)>& fn) {
        T v{};
        player->onPlayerThread([&](Player& p) { v = fn(p); });
        return v;
    }
    // Waits up to `ms` for `done`, looking every 20 ms.
    bool within(int ms, const std::function<bool()>& done) {
        return lumi::test::eventually(done, std::chrono::milliseconds(ms),
                                      std::chrono::milliseconds(20));
    }

    std::map<std::string, std::string> files;  // relative name -> bytes, written before start
    std::filesystem::path folder;
    // What the player's callbacks use outlives the player (declared first).
    std::mutex frameMutex;
    std::vector<int> litCounts;
    std::unique_ptr<test::RunningPlayer> player;
    std::unique_ptr<RawLink> link;
    int port = 0;
};

// ---------------------------------------------------------------- link texts

TEST_F(PlayState, BlinkingTextMessageKeepsBlinkingWithPlayStopped) {
    start();
    const std::size_t from = shownCount();
    ASSERT_EQ(hex(link->exchange(request(1, 1, 0, 1,
                                         textMessage("\x0B"
                                                     "BLINK")))),
              hex(ok(1)));
    // Both phases come up again and again while nothing else happens.
    int changes = 0;
    within(60000, [&] {
        const auto shown = shownSince(from);
        changes = 0;
        for (std::size_t i = 1; i < shown.size(); ++i)
            changes += (shown[i] == 0) != (shown[i - 1] == 0);
        return changes >= 4;
    });
    EXPECT_GE(changes, 4);
}

TEST_F(PlayState, ScrollInsideATextMessageRunsToItsEnd) {
    start();
    const std::size_t from = shownCount();
    const std::string text =
        "\x1B"
        "000000"
        "SCROLLING ALONG\x1B";
    ASSERT_EQ(hex(link->exchange(request(1, 1, 0, 1, textMessage(text)), true, 20000)), hex(ok(1)));
    // One frame a column: the text and the trailing fill pass the band.
    EXPECT_GT(shownSince(from).size(), 100u);
}

// A scroll message runs inside its command for all its repeats; a command
// served meanwhile that stops it (clear, stop, display off, restart, a new
// play order) ends it at once: both are answered, the display shows what the
// command left.
struct StopCase {
    const char* name;
    std::uint8_t cmd, fnc;
    bool newPlayOrder;
    bool black;  // the display is black afterwards
};
class ScrollStop : public PlayState, public ::testing::WithParamInterface<StopCase> {};

TEST_P(ScrollStop, EndsTheRunningScrollMessage) {
    const auto& c = GetParam();
    files["BMP/G.BMP"] = plainBitmap(8, 8, 0, 255, 0);
    start();
    // 99 repeats of a long text: far more than an hour of scrolling.
    ASSERT_EQ(hex(link->exchange(request(1, 0, 23, 1, bytes("00 63")))), hex(ok(1)));
    const std::string text = "\x1B" + std::string("000000") + std::string(400, 'W') + '\0';
    const std::size_t from = shownCount();
    ASSERT_TRUE(link->send(request(1, 1, 1, 2, text)));
    ASSERT_TRUE(within(60000, [&] { return shownCount() > from + 40; }));
    std::string data;
    if (c.newPlayOrder) {
        ProtocolEntry e;
        e.name = "G.BMP";
        e.delay = 100;
        const auto b = e.toBytes();
        data = bytes("01 00") + std::string(reinterpret_cast<const char*>(b.data()), 21);
    }
    std::string out = link->exchange(request(1, c.cmd, c.fnc, 3, data), true, 60000);
    const std::string stopOk = replyFrame(1, 0xF0, 3, 0), scrollOk = replyFrame(1, 0xF0, 2, 0);
    out += link->readUntil(
        [&](const std::string& more) { return (out + more).find(scrollOk) != std::string::npos; },
        120000);
    link->send(kAck);
    EXPECT_NE(out.find(stopOk), std::string::npos) << hex(out);
    ASSERT_NE(out.find(scrollOk), std::string::npos) << hex(out);
    EXPECT_FALSE(onPlayer<bool>([](Player& p) { return p.renderer().scrollRunning; }));
    if (c.black) {
        EXPECT_EQ(shownSince(0).back(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ScrollStop,
                         ::testing::Values(StopCase{"Clear", 1, 4, false, true},
                                           StopCase{"Stop", 7, 7, false, true},
                                           StopCase{"StopAtOnce", 7, 11, false, true},
                                           StopCase{"DisplayOff", 0, 7, false, true},
                                           StopCase{"Restart", 7, 5, false, true},
                                           StopCase{"NewPlayOrder", 7, 0, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A night period (22:00 to 06:00, split at midnight) holds its level through
// the last minute before midnight.
TEST_F(PlayState, NightBrightnessCoversTheMinuteBeforeMidnight) {
    start();
    std::uint16_t tn = 0;
    std::string stats;
    // Set again when a slow machine let the display's clock pass midnight
    // before the statistics were read.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // 23:59:00 on 31 December 2025.
        ++tn;
        ASSERT_EQ(hex(link->exchange(request(1, 0, 0, tn, bytes("17 3B 00 1F 0C 19 03")))),
                  hex(ok(tn)));
        // One period 22:00-06:00 at level 3; the default level 10.
        ++tn;
        ASSERT_EQ(hex(link->exchange(request(1, 0, 14, tn, bytes("01 00 0A 16 00 06 00 03")))),
                  hex(ok(tn)));
        const std::string r = RawLink::replyOf(link->exchange(request(1, 0, 21, ++tn)));
        stats = r.size() > 5 ? UnstuffDle(r.substr(2, r.size() - 5)) : "";
        ASSERT_GE(stats.size(), 7u + 446u);
        if (stats[7 + 20] == 23) break;
    }
    // The display's clock reads 23:59; the level is the night's.
    EXPECT_EQ(stats[7 + 20], 23);
    EXPECT_EQ(stats[7 + 21], 59);
    EXPECT_EQ(stats[7 + 202], 3);
    EXPECT_EQ(stats[7 + 212], 2);  // the period was split in two
}

// A damaged SETTINGS.DAT without its copy: the player comes up with the
// defaults (node 1), keeps the damaged file aside and logs it.
TEST_F(PlayState, DamagedSettingsWithoutCopyStartWithTheDefaults) {
    const auto scratch = lumi::test::makeTempDir("zqxbad");
    {
        PlayerLog log;
        PlayerSettings s(scratch, log);
        s.SetDefaultSettings();
        s.work.DIP_SW3 = 121;
        s.BuildSettingsRecord();
        ASSERT_TRUE(s.SaveSettingsNow());
    }
    std::string dat = lumi::test::readBytes(scratch / "SETTINGS.DAT");
    ASSERT_EQ(dat.size(), kSettingsSize);
    dat[600] = static_cast<char>(dat[600] + 1);
    files["SETTINGS.DAT"] = dat;
    start();
    ASSERT_EQ(hex(link->exchange(request(1, 0, 8, 1))), hex(ok(1)));
    EXPECT_EQ(lumi::test::readBytes(folder / "SETTINGS.BAD"), dat);
    const std::string saved = lumi::test::readBytes(folder / "SETTINGS.DAT");
    ASSERT_EQ(saved.size(), kSettingsSize);
    EXPECT_EQ(saved[so::DIP_SW3], 1);
    EXPECT_NE(lumi::test::readBytes(folder / "ZQX_log.txt")
                  .find("Damaged SETTINGS.DAT kept as SETTINGS.BAD"),
              std::string::npos);
}

TEST_F(PlayState, ScrollOptionCodesReachTheSettingsRecord) {
    start();
    const std::string text = std::string(
        "\x1E\x30"
        "0"
        "\x1E\x31"
        "07"
        "\x1E\x32"
        "TAIL"
        "\x1E\x32"
        "X");
    ASSERT_EQ(hex(link->exchange(request(1, 1, 0, 1, textMessage(text)))), hex(ok(1)));
    std::string rec;
    EXPECT_TRUE(within(5000, [&] {
        rec = test::fileOrEmpty(folder / "SETTINGS.DAT");
        return rec.size() == kSettingsSize && rec[so::auto_text_repeat] == 7;
    }));
    ASSERT_EQ(rec.size(), kSettingsSize);
    EXPECT_EQ(rec[so::auto_text_mode], 0);
    EXPECT_EQ(rec.substr(so::auto_text, 5), std::string("TAIL\0", 5));
}

// The light meter runs once play has started: the dimmer field shows its
// readings, not "no dimmer".
TEST_F(PlayState, DimmerFieldShowsTheMeterOncePlayStarted) {
    start();
    const std::string text = onPlayer<std::string>([](Player& p) {
        VarField v;
        return p.renderer().host().variable('C', 160, v) ? v.text : std::string("none");
    });
    EXPECT_EQ(text, "r0 a0");
}

// ---------------------------------------------------------------- play order

TEST_F(PlayState, CountersAdvanceWhilePlayOrderTextsShowThem) {
    files["TEXT/C.TXT"] =
        "\x1E\x55"
        "01";
    files["PLAY/PLAYLIST.INI"] = "[PLAYSEQ1]\r\nTEXT\\C.TXT, 300\r\n[END PLAYSEQ1]\r\n";
    start();
    // Counter 1: up by one a second from 0, running.
    ASSERT_EQ(hex(link->exchange(
                  request(1, 11, 1, 1, bytes("01 00 00 00 01 00 00 01 00 00 00 00 FF FF 00 00")))),
              hex(ok(1)));
    ASSERT_EQ(hex(link->exchange(request(1, 11, 2, 2, bytes("01 01 00 00 00")))), hex(ok(2)));
    std::uint16_t tn = 2;
    auto value = [&] {
        const std::string r =
            RawLink::replyOf(link->exchange(request(1, 11, 0, ++tn, bytes("01"))));
        const std::string body = r.size() > 5 ? UnstuffDle(r.substr(2, r.size() - 5)) : "";
        return body.size() >= 7 + 24
                   ? getU32(reinterpret_cast<const std::uint8_t*>(body.data()) + 7 + 16)
                   : 0u;
    };
    std::uint32_t v = 0;
    EXPECT_TRUE(within(6000, [&] { return (v = value()) >= 2; })) << v;
}

// An entry whose name is longer than twelve characters is known by its
// extension and shown; one the player cannot play is logged, once.
TEST_F(PlayState, LongNamesPlayAndUnplayableEntriesAreLogged) {
    files["BMP/A_LONG_PICTURE_NAME.BMP"] = plainBitmap(8, 8, 0, 255, 0);
    files["PLAY/PLAYLIST.INI"] =
        "[PLAYSEQ1]\r\nBMP\\A_LONG_PICTURE_NAME.BMP, 200\r\nBMP\\LOGO.JPG, 100\r\n"
        "[END PLAYSEQ1]\r\n";
    start();
    EXPECT_TRUE(within(60000, [&] {
        const auto shown = shownSince(0);
        return std::find(shown.begin(), shown.end(), 64) != shown.end();
    }));
    auto passes = [&] {
        return onPlayer<std::uint32_t>([](Player& p) { return p.passesEnded(); });
    };
    ASSERT_TRUE(within(90000, [&] { return passes() >= 3; }));
    const auto lines =
        onPlayer<std::vector<std::string>>([](Player& p) { return p.log().recent(); });
    const auto logged = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Unable to play") != std::string::npos &&
               l.find("LOGO.JPG") != std::string::npos;
    });
    EXPECT_EQ(logged, 1);
}

// Each entry the player cannot play is logged once, however many there are
// and however many passes go by, and once more after the play order changed.
TEST_F(PlayState, EachUnplayableEntryIsLoggedOnceUntilThePlayOrderChanges) {
    files["BMP/G.BMP"] = plainBitmap(8, 8, 0, 255, 0);
    files["PLAY/PLAYLIST.INI"] =
        "[PLAYSEQ1]\r\nBMP\\G.BMP, 50\r\nBMP\\LOGO.JPG, 50\r\nBMP\\GONE.BMP, 50\r\n"
        "[END PLAYSEQ1]\r\n";
    start();
    auto passes = [&] {
        return onPlayer<std::uint32_t>([](Player& p) { return p.passesEnded(); });
    };
    auto logged = [&](const char* name) {
        const auto lines =
            onPlayer<std::vector<std::string>>([](Player& p) { return p.log().recent(); });
        return std::count_if(lines.begin(), lines.end(), [name](const std::string& l) {
            return l.find("Unable to play") != std::string::npos &&
                   l.find(name) != std::string::npos;
        });
    };
    ASSERT_TRUE(within(90000, [&] { return passes() >= 4; }));
    EXPECT_EQ(logged("LOGO.JPG"), 1);
    EXPECT_EQ(logged("GONE.BMP"), 1);
    // The same entries in another order.
    const auto order = folder / "PLAY" / "PLAYLIST.INI";
    std::ofstream(folder / "PLAY" / "NEXT.TMP", std::ios::binary)
        << "[PLAYSEQ1]\r\nBMP\\GONE.BMP, 50\r\nBMP\\G.BMP, 50\r\nBMP\\LOGO.JPG, 50\r\n"
           "[END PLAYSEQ1]\r\n";
    std::filesystem::rename(folder / "PLAY" / "NEXT.TMP", order);
    ASSERT_TRUE(within(90000, [&] { return logged("LOGO.JPG") >= 2 && logged("GONE.BMP") >= 2; }));
    const std::uint32_t from = passes();
    ASSERT_TRUE(within(90000, [&] { return passes() >= from + 4; }));
    EXPECT_EQ(logged("LOGO.JPG"), 2);
    EXPECT_EQ(logged("GONE.BMP"), 2);
}

TEST_F(PlayState, PlayCounterIsSavedWithTheRecord) {
    files["BMP/G.BMP"] = plainBitmap(8, 8, 0, 255, 0);
    files["PLAY/PLAYLIST.INI"] = "[PLAYSEQ1]\r\nBMP\\G.BMP, 50\r\n[END PLAYSEQ1]\r\n";
    start();
    std::uint16_t stored = 0;
    EXPECT_TRUE(within(8000, [&] {
        const std::string rec = test::fileOrEmpty(folder / "SETTINGS.DAT");
        if (rec.size() != kSettingsSize) return false;
        stored = getU16(reinterpret_cast<const std::uint8_t*>(rec.data()) + so::play_counter);
        return stored >= 2;
    })) << stored;
}

// A player with nothing to play passes through its empty play order once a
// second: nothing is counted, saved or logged.
TEST_F(PlayState, IdlePlayerLogStaysFlat) {
    files["PLAY/PLAYLIST.INI"] = "[PLAYSEQ1]\r\n[END PLAYSEQ1]";
    start();
    auto passes = [&] {
        return onPlayer<std::uint32_t>([](Player& p) { return p.passesEnded(); });
    };
    ASSERT_TRUE(within(20000, [&] { return passes() >= 2; }));
    const std::uint32_t from = passes();
    auto lines = [&] {
        return onPlayer<std::vector<std::string>>([](Player& p) { return p.log().recent(); });
    };
    const std::vector<std::string> before = lines();
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(within(30000, [&] { return passes() >= from + 5; }));
    EXPECT_EQ(lines(), before);
    EXPECT_EQ(onPlayer<int>([](Player& p) { return p.settings().work.play_counter; }), 0);
    EXPECT_TRUE(onPlayer<bool>([](Player& p) { return p.settingsSaved(); }));
}

// From its start on, the link reports the play order the player holds: also
// while the start-up screens run, before the first pass has read it.
TEST(PlayStateAtStart, TheStoredPlayOrderIsReadBackBeforeTheFirstPass) {
    const std::filesystem::path folder = lumi::test::makeTempDir("zqxstart");
    std::filesystem::create_directories(folder / "PLAY");
    std::filesystem::create_directories(folder / "TEXT");
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"})
        std::ofstream(folder / "TEXT" / name, std::ios::binary) << "HI";
    std::ofstream(folder / "PLAY" / "PLAYLIST.INI", std::ios::binary)
        << "[PLAYSEQ1]\r\nTEXT\\A.TXT, 3000\r\nTEXT\\B.TXT, 3000\r\nTEXT\\C.TXT, "
           "3000\r\n[END PLAYSEQ1]\r\n";
    Player p(test::tcpOptions(folder));
    ASSERT_TRUE(p.start());
    std::vector<std::string> names;
    std::thread host([&] {
        auto link = RawLink::tcp(p.tcpPort());
        for (std::uint16_t tn = 1; tn <= 4; ++tn) {
            const std::string body = UnstuffDle([&] {
                const std::string r =
                    RawLink::replyOf(link->exchange(request(1, 7, tn == 1 ? 3 : 4, tn)));
                return r.size() > 5 ? r.substr(2, r.size() - 5) : std::string();
            }());
            // Count (2 bytes), then the entry: a name of up to 13 bytes.
            names.push_back(body.size() >= 7 + 2 + 13 ? std::string(body.c_str() + 9) : "");
        }
    });
    p.runStartScreens();  // serves the link while it shows its screens
    host.join();
    p.stop();
    EXPECT_EQ(names, (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT", ""}));
}

// A run that ends (a play order without its section) starts the next one
// afresh: the schedule is read again and names the play order.
TEST_F(PlayState, EndedRunReadsTheScheduleAgain) {
    files["PLAY/PLAYLIST.INI"] = "no section here\r\n";
    start();
    EXPECT_NE(
        onPlayer<std::string>([](Player& p) { return p.playOrderPath(); }).find("PLAYLIST.INI"),
        std::string::npos);
    std::ofstream(folder / "BMP" / "G.BMP", std::ios::binary) << plainBitmap(8, 8, 0, 255, 0);
    std::ofstream(folder / "PLAY" / "DAY.INI", std::ios::binary)
        << "[PLAYSEQ1]\r\nBMP\\G.BMP, 200\r\n[END PLAYSEQ1]\r\n";
    std::ofstream(folder / "PLAY" / "schedule.dat", std::ios::binary)
        << "DAY.INI,01/01/2000,00:00,p3\r\n";
    std::string path;
    EXPECT_TRUE(within(5000, [&] {
        path = onPlayer<std::string>([](Player& p) { return p.playOrderPath(); });
        return path.find("DAY.INI") != std::string::npos;
    })) << path;
}

// ---------------------------------------------------------------- pictures

TEST_F(PlayState, DefaultPictureIsReadAsABitmap) {
    files["DEFAULT.DFT"] = plainBitmap(8, 8, 0, 255, 0);
    start();
    ASSERT_EQ(hex(link->exchange(request(1, 0, 30, 1))), hex(ok(1)));  // default on
    ASSERT_EQ(hex(link->exchange(request(1, 0, 7, 2))), hex(ok(2)));   // display off
    const std::string top = onPlayer<std::string>([](Player& p) {
        const Frame& f = p.screenFrame();
        const auto row = static_cast<std::size_t>((p.height() - 1) * p.width() * 3);
        std::string s;
        for (int x = 0; x < 10; ++x)
            s += f[row + x * 3 + 1] == 255 && f[row + x * 3] == 0 ? 'G' : '.';
        return s;
    });
    EXPECT_EQ(top, "GGGGGGGG..");
}

// The sign-type override changes what replies report, not the blanking of
// sign types 164 and 165 (code 1E 0C 2 in a text).
struct OverrideCase {
    const char* name;
    std::uint8_t signtype, override;
    bool blanks;
};
class SignTypeOverride : public PlayState, public ::testing::WithParamInterface<OverrideCase> {};

TEST_P(SignTypeOverride, BlankingFollowsTheRealSignType) {
    const auto c = GetParam();
    start([&](WorkingSettings& w) {
        w.signtype = c.signtype;
        w.signtype_override = c.override;
    });
    const std::size_t from = shownCount();
    ASSERT_EQ(hex(link->exchange(request(1, 1, 0, 1,
                                         textMessage("AB\x1E\x02\x1E\x0C"
                                                     "2")))),
              hex(ok(1)));
    const auto shown = shownSince(from);
    // "AB" is shown by 1E 02; a blank frame follows only when the type blanks.
    const auto firstLit = std::find_if(shown.begin(), shown.end(), [](int n) { return n > 0; });
    ASSERT_NE(firstLit, shown.end());
    const bool blanked = std::find(firstLit, shown.end(), 0) != shown.end();
    EXPECT_EQ(blanked, c.blanks);
}

INSTANTIATE_TEST_SUITE_P(Table, SignTypeOverride,
                         ::testing::Values(OverrideCase{"Real164Override160", 164, 160, true},
                                           OverrideCase{"Real165NoOverride", 165, 0, true},
                                           OverrideCase{"Real160Override164", 160, 164, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each pass blanks the display first on sign types 164 and 165 (a picture
// whose exit effect is "none" stays up otherwise).
struct PassCase {
    const char* name;
    std::uint8_t signtype;
    bool blanks;
};
class PassBlanking : public PlayState, public ::testing::WithParamInterface<PassCase> {};

TEST_P(PassBlanking, FollowsTheSignType) {
    const auto c = GetParam();
    files["BMP/G.BMP"] = plainBitmap(8, 8, 0, 255, 0);
    files["PLAY/PLAYLIST.INI"] =
        "[PLAYSEQ1]\r\njump_on, BMP\\G.BMP, 100, none\r\n[END PLAYSEQ1]\r\n";
    start([&](WorkingSettings& w) { w.signtype = c.signtype; });
    // Three passes at least after the picture first came up.
    std::size_t firstLit = 0;
    ASSERT_TRUE(within(5000, [&] {
        const auto shown = shownSince(0);
        const auto it = std::find_if(shown.begin(), shown.end(), [](int n) { return n > 0; });
        firstLit = static_cast<std::size_t>(it - shown.begin());
        return it != shown.end();
    }));
    ASSERT_TRUE(within(5000, [&] {
        return onPlayer<std::uint32_t>([](Player& p) { return p.entriesPlayed(); }) >= 4;
    }));
    const auto shown = shownSince(firstLit);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 0) > 0, c.blanks);
}

INSTANTIATE_TEST_SUITE_P(Table, PassBlanking,
                         ::testing::Values(PassCase{"Type164", 164, true},
                                           PassCase{"Type165", 165, true},
                                           PassCase{"Type160", 160, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- serial line

TEST_F(PlayState, BaudCodeFourOpensTheLineAt14400) {
    auto host = RawLink::pty();
    start([](WorkingSettings& w) { w.DIP_SW5 = 0xD4; },
          [&](PlayerOptions& o) { o.serialDevice = host->slavePath(); });
    EXPECT_EQ(onPlayer<int>([](Player& p) { return p.serialLink().baudRate(); }), 14400);
    // The line itself says so.
    const int fd = ::open(host->slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(LineSpeed(fd), 14400);
    ::close(fd);
}

struct RtsCase {
    const char* name;
    std::uint8_t dipSw5;
    int portMode;
    bool handshake;
};
class RtsHandshake : public PlayState, public ::testing::WithParamInterface<RtsCase> {};

TEST_P(RtsHandshake, FollowsTheModemBitAndPortMode) {
    const auto c = GetParam();
    auto host = RawLink::pty();
    start(
        [&](WorkingSettings& w) {
            w.DIP_SW5 = c.dipSw5;
            w.serial_port = c.portMode;
        },
        [&](PlayerOptions& o) { o.serialDevice = host->slavePath(); });
    EXPECT_EQ(onPlayer<bool>([](Player& p) { return p.serialLink().rtsHandshake(); }), c.handshake);
}

INSTANTIATE_TEST_SUITE_P(Table, RtsHandshake,
                         ::testing::Values(RtsCase{"ModemBit", 0xD5, 1, true},
                                           RtsCase{"PortMode3", 0xC5, 3, true},
                                           RtsCase{"Neither", 0xC5, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Modem commands are written only in port mode 1; in port mode 3 nothing is
// written (RTS raised), in other modes nothing happens.
TEST_F(PlayState, ModemCommandsFollowThePortMode) {
    auto host = RawLink::pty();
    start([](WorkingSettings& w) { w.DIP_SW5 = 0xC5; },
          [&](PlayerOptions& o) { o.serialDevice = host->slavePath(); });
    host->readFor(200);
    for (const int mode : {2, 3, 1}) {
        const auto answer = onPlayer<int>([mode](Player& p) {
            p.settings().work.serial_port = mode;
            Modem m(p.modemIo());
            m.lineTimeoutMs = 100;
            return m.SendModemCommand("ATI\r");
        });
        EXPECT_EQ(answer, 255);
        EXPECT_EQ(host->readFor(200), mode == 1 ? "ATI\r" : "") << "port mode " << mode;
    }
}

// ---------------------------------------------------------------- renderer

class Coded : public ::testing::Test {
  protected:
    void SetUp() override {
        RenderHost h;
        h.nowMs = [this] { return now; };
        h.sleepMs = [this](int ms) { now += ms; };
        r = std::make_unique<Renderer>(h);
        r->resize(32, 16);
    }
    int litRows(int y0, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = 0; x < r->width(); ++x) n += !(r->dot(r->work, x, y) == Rgb{});
        return n;
    }
    std::int64_t now = 0;
    std::unique_ptr<Renderer> r;
};

// Code 5: a line that fits is centred across and stays on the top line; one
// that does not fit is centred down.
TEST_F(Coded, CentreOnDisplayMovesDownOnlyWhenTheLineDoesNotFit) {
    int done = 1;
    std::string fits =
        "\x05"
        "AB";
    r->RenderCodedText(0, 0, fits, r->work, 0, done);
    EXPECT_GT(litRows(0, 7), 0);
    EXPECT_EQ(litRows(8, 15), 0);
    std::string wide =
        "\x05"
        "ABCDEFGHIJ";
    r->RenderCodedText(0, 0, wide, r->work, 0, done);
    EXPECT_GT(litRows(8, 11), 0);
}

TEST_F(Coded, ScrollTextDropsPositionsAndKeepsALeadingStartWithTheFrame) {
    const std::string s =
        "\x1B"
        "000000"
        "\x1E\x01"
        "x\x13"
        "0102"
        "y\x1B";
    ASSERT_GT(r->SetUpScroll(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()), 0u);
    EXPECT_EQ(hex(r->scrollText().substr(0, 4)), hex("\x1E\x01xy"));
}

}  // namespace
}  // namespace lumi::player::playstate
