// Raw frames to the player over loopback TCP and a pseudo-terminal pair; the
// replies are compared byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "player/draw/LeBytes.h"
#include "player/tests/PlayerPeers.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/protocol/ByteRoutines.h"
#include "transmission/protocol/TransHelpers.h"

namespace lumi::player {
namespace {

using test::bytes;
using test::hex;
using test::RawLink;
using test::replyFrame;
using test::request;
using test::writeSettings;

// Both handshakes are DLE (10h) and one control byte. A good packet is answered with ACK and,
// right behind it, the reply frame, so the tests compare with ACK + replyFrame(...).
const std::string ACK("\x10\x06", 2), NAK("\x10\x15", 2);

// Each test gets its own empty folder, a new player and one connected client, so counters,
// settings and the play order start from the defaults.
class LinkOverTcp : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = lumi::test::makeTempDir("zqx");
        player = std::make_unique<test::RunningPlayer>(test::tcpOptions(folder));
        link = RawLink::tcp(player->player().tcpPort());
        ASSERT_TRUE(link->isOpen());
    }
    // Asks for the statistics record and returns its data alone. substr(2, size - 5) cuts DLE STX
    // in front and DLE ETX and the check byte behind; after unstuffing, seven header bytes go (DST
    // SRC CMD STS TNL TNH FNC). A reply must have come: on an empty r, substr throws.
    std::string stats() {
        const std::string out = link->exchange(request(1, 0, 21, ++tn));
        const std::string r = RawLink::replyOf(out);
        return UnstuffDle(r.substr(2, r.size() - 5)).substr(7);
    }
    // The counters are 16-bit, low byte first, from byte 317 of the record: index 3 is read at
    // 323. The length of s is not checked here, so pass a whole record.
    int counter(const std::string& s, int index) {
        return getU16(reinterpret_cast<const std::uint8_t*>(s.data()) + 317 + 2 * index);
    }

    // Members are destroyed from the last to the first: the client closes its link before the
    // player stops.
    std::filesystem::path folder;
    std::unique_ptr<test::RunningPlayer> player;
    std::unique_ptr<RawLink> link;
    // stats() counts up before each request. Under an unchanged number the second request would be
    // byte for byte the first, and so a repeat that is not run again.
    std::uint16_t tn = 100;
};

TEST_F(LinkOverTcp, VersionReplyByteForByte) {
    EXPECT_EQ(hex(link->exchange(request(1, 0, 5, 0x1234))),
              hex(ACK + replyFrame(1, 0, 0x1234, 5, bytes("D9 00"))));
    // Spelled out, so that this check does not rest on replyFrame: ACK, DLE STX, DST 00, SRC 01,
    // CMD 00, STS 00, number 01 00, FNC 05, data D9 00 (217), DLE ETX. The body adds up to E0h and
    // the check byte 20h brings the sum to 00h.
    EXPECT_EQ(hex(link->exchange(request(1, 0, 5, 1))),
              "10 06 10 02 00 01 00 00 01 00 05 D9 00 10 03 20");
}

// `code` is expected in the reply's FNC byte. In the table it is 01h where the command has other
// functions that work, and 00h for commands 4, 6 and 12, refused as a whole.
struct Unsupported {
    const char* name;
    std::uint8_t cmd, fnc, code;
};
class UnsupportedCommands : public LinkOverTcp,
                            public ::testing::WithParamInterface<Unsupported> {};

// A request the player cannot carry out is still a good packet: it gets ACK, not NAK, and then a
// reply with F1h in place of the command.
TEST_P(UnsupportedCommands, AnsweredWithError) {
    const auto& c = GetParam();
    EXPECT_EQ(hex(link->exchange(request(1, c.cmd, c.fnc, 7))),
              hex(ACK + replyFrame(1, 0xF1, 7, c.code)));
}

// The last argument turns `name` into the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, UnsupportedCommands,
    ::testing::Values(Unsupported{"DiagFnc9", 0, 9, 0x01}, Unsupported{"DiagFnc172", 0, 172, 0x01},
                      Unsupported{"DefaultMessage", 4, 0, 0x00}, Unsupported{"Paged", 6, 1, 0x00},
                      Unsupported{"Cmd12", 12, 0, 0x00}, Unsupported{"TextFnc2", 1, 2, 0x01},
                      Unsupported{"FontsFnc1", 3, 1, 0x01}, Unsupported{"PlayFnc9", 7, 9, 0x01},
                      Unsupported{"DirFnc4", 8, 4, 0x01}, Unsupported{"CellFnc4", 10, 4, 0x01},
                      Unsupported{"CounterFnc4", 11, 4, 0x01}),
    [](const auto& info) { return std::string(info.param.name); });

// What a command did, checked on the player's thread with the reply's data.
using Effect = void (*)(Player& p, const std::string& data);
// Before the command: a request sent first (answered or not), or state set up
// on the player's thread.
struct Before {
    // dst 0 means that no request is sent. With dst 1 the test waits for the reply; a packet for
    // another node gets none, so the test does not wait for one.
    std::uint8_t dst = 0, cmd = 0, fnc = 0;
    const char* data = "";
    void (*prepare)(Player&) = nullptr;
};

// Leaves dst at 0, so that only the function runs.
constexpr Before prep(void (*prepare)(Player&)) { return {0, 0, 0, "", prepare}; }

// One row: the request, the reply it must get and a check of what it did. `data` is hex text;
// `length` counts the unstuffed bytes behind the seven header bytes.
struct Supported {
    const char* name;
    std::uint8_t cmd, fnc;
    const char* data;
    std::uint8_t code;   // F0h OK, else a data reply echoing CMD
    std::size_t length;  // reply data bytes
    Effect effect;
    Before before = {};
};
class SupportedCommands : public LinkOverTcp, public ::testing::WithParamInterface<Supported> {};

// Runs in a fixed order: prepare, the request in `before`, the command itself, its reply, then the
// effect. A row without an effect fails, so a reply alone never passes for a working command.
TEST_P(SupportedCommands, AnswerAsSpecifiedAndDoWhatTheySay) {
    const auto& c = GetParam();
    if (c.before.prepare) player->onPlayerThread(c.before.prepare);
    // Number 8 here and 9 below keep the two requests apart even when command and function are the
    // same, as in the Masters row.
    if (c.before.dst != 0)
        link->exchange(request(c.before.dst, c.before.cmd, c.before.fnc, 8, bytes(c.before.data)),
                       c.before.dst == 1);
    // The display test runs its pattern (about 5 s) before it answers.
    const std::string out = link->exchange(request(1, c.cmd, c.fnc, 9, bytes(c.data)), true, 15000);
    // The lines below index into the reply, so the test stops here if the handshake or the reply
    // is not there.
    ASSERT_EQ(out.substr(0, 2), ACK) << hex(out);
    const std::string r = RawLink::replyOf(out);
    ASSERT_FALSE(r.empty()) << hex(out);
    // Unstuffed first, because a 10h inside the body travels doubled and would shift the offsets
    // and the length.
    const std::string body = UnstuffDle(r.substr(2, r.size() - 5));
    EXPECT_EQ(static_cast<std::uint8_t>(body[2]), c.code);
    // An F0h reply carries FNC 0, a data reply the function asked for: Brightness (0, 3) gives F0h
    // and 0, GetTime (0, 1) gives 0 and 1.
    EXPECT_EQ(static_cast<std::uint8_t>(body[6]), c.code == 0xF0 ? 0 : c.fnc);
    EXPECT_EQ(body.size() - 7, c.length);
    // The check byte is the frame's last and is taken over the unstuffed body, without the framing
    // bytes.
    EXPECT_EQ(static_cast<std::uint8_t>(r.back()), CalcBCC(body, false));
    ASSERT_NE(c.effect, nullptr);
    const std::string data = body.substr(7);
    // The effects read settings, frame and play order with no lock, so they run on the thread that
    // changes them. An ASSERT in an effect leaves only that effect.
    player->onPlayerThread([&](Player& p) { c.effect(p, data); });
}

// ---- the effects

std::uint16_t u16(const std::string& d, std::size_t at) {
    // Low byte first: D9 00 gives 217. Data too short for two bytes at `at` gives 0 instead of a
    // read past the end.
    return d.size() >= at + 2 ? getU16(reinterpret_cast<const std::uint8_t*>(d.data()) + at) : 0;
}
// An empty frame counts as black too, since all_of is true for an empty range.
bool allBlack(const Frame& f) {
    return std::all_of(f.begin(), f.end(), [](std::uint8_t b) { return b == 0; });
}
// Dot (x, y) of the screen frame, y from the top: blue, green, red.
std::string screenDot(Player& p, int x, int y) {
    // Rows are stored from the bottom up, three bytes a dot. At 128 x 32, dot (1, 1) lies at ((32
    // - 1 - 1) * 128 + 1) * 3 = 11523. x and y must be on the display; they are not checked.
    const auto at = static_cast<std::size_t>(((p.height() - 1 - y) * p.width() + x) * 3);
    return hex(std::string(reinterpret_cast<const char*>(p.screenFrame().data() + at), 3));
}
const std::string kAppName = "ZQX (2.18)";

// The clock is read here some time after the reply was made, so the first three bytes are not
// compared, only the date and the day of the week. The year travels as two digits.
void clockRead(Player& p, const std::string& d) {
    const LocalTime t = p.playerClock().now();
    ASSERT_EQ(d.size(), 7u);
    EXPECT_EQ(d[3], t.day);
    EXPECT_EQ(d[4], t.month);
    EXPECT_EQ(d[5], t.year % 100);
    EXPECT_EQ(d[6], t.wday);
}
void signTypeRead(Player& p, const std::string& d) {
    EXPECT_EQ(static_cast<std::uint8_t>(d[0]), p.settings().work.signtype);
    EXPECT_EQ(u16(d, 1), p.width());
    EXPECT_EQ(u16(d, 3), p.height());
    EXPECT_EQ(d.substr(10, kAppName.size()), kAppName);
    EXPECT_EQ(d[27], 1);  // node
}
void brightnessSet(Player& p, const std::string&) { EXPECT_EQ(p.settings().work.dimlevel, 5); }
// C9h is group 201. The second slot must stay 0: one byte was sent, so one group is stored.
void groupsSet(Player& p, const std::string&) {
    EXPECT_EQ(p.settings().work.group_addresses[0], 0xC9);
    EXPECT_EQ(p.settings().work.group_addresses[1], 0);
}
void versionRead(Player&, const std::string& d) { EXPECT_EQ(u16(d, 0), 217); }
void testPatternEndsBlack(Player& p, const std::string&) { EXPECT_TRUE(allBlack(p.screenFrame())); }
void scanOff(Player& p, const std::string&) {
    EXPECT_FALSE(p.playEnabled());
    EXPECT_FALSE(p.displayOn());
    EXPECT_TRUE(allBlack(p.screenFrame()));
}
// The row sends function 7 first; without it the display would be on already and the check would
// show nothing.
void scanOn(Player& p, const std::string&) { EXPECT_TRUE(p.displayOn()); }
void rangeSet(Player& p, const std::string&) {
    EXPECT_EQ(p.settings().work.low_level, 2);
    EXPECT_EQ(p.settings().work.hi_level, 9);
}
void dimScheduleSet(Player& p, const std::string&) {
    EXPECT_EQ(p.settings().work.dim_default, 5);
    EXPECT_EQ(p.settings().work.dim_period_count, 0u);
    EXPECT_EQ(p.settings().work.autodim, 0);
}
void tempAdjustSet(Player& p, const std::string&) { EXPECT_EQ(p.settings().work.temp_adjust, 5); }
// Looks at the first group address only, which is 0 in a new player.
void nothingStored(Player& p, const std::string&) {
    EXPECT_EQ(p.settings().work.group_addresses[0], 0);  // a command that stores nothing
}
// The row first makes the player master of FFh and CBh, so that there is something to clear.
void mastersCleared(Player& p, const std::string&) {
    for (auto m : p.settings().work.group_masters) EXPECT_EQ(m, 0);
}
void statsRead(Player&, const std::string& d) { EXPECT_EQ(d.substr(0, kAppName.size()), kAppName); }
// The row first sends a packet for node 2, which raises this counter to 1.
void countersCleared(Player& p, const std::string&) {
    EXPECT_EQ(p.receiver().counters[msgrec_notme], 0);
}
// The first byte is not stored as sent: 00h gives mode 1. The second is the repeat count, 2.
void scrollOptionsSet(Player& p, const std::string&) {
    EXPECT_EQ(p.settings().work.auto_text_mode, 1);
    EXPECT_EQ(p.settings().work.auto_text_repeat, 2);
}
// The row's data is one dot: x 1, y 1, colour 7, on. Dot (0, 0) shows that its neighbour was left
// alone. Play is paused first, since a running play order would draw over the dot.
void dotSet(Player& p, const std::string&) {
    EXPECT_EQ(screenDot(p, 1, 1), "FF FF FF");
    EXPECT_EQ(screenDot(p, 0, 0), "00 00 00");
}
// Serves two rows. Switching on is answered with OK, yet the setting stays 0 because the new
// folder holds no default picture; switching off starts from 1, set by enableDefault.
void defaultNotEnabledWithoutPicture(Player& p, const std::string&) {
    EXPECT_EQ(p.settings().work.def_enabled, 0);
}
void enableDefault(Player& p) { p.settings().work.def_enabled = 1; }
// The clear stops play as well; otherwise the next entry would be drawn over the black screen.
void textCleared(Player& p, const std::string&) {
    EXPECT_FALSE(p.playEnabled());
    EXPECT_TRUE(allBlack(p.screenFrame()));
}
void scrollSpeedSet(Player& p, const std::string&) { EXPECT_EQ(p.settings().work.scrspeed, 2); }
void tabsSet(Player& p, const std::string&) {
    EXPECT_NE(p.settings().work.tab_tables[0], (std::array<std::uint8_t, 36>{}));
}
// The stored value is not the byte sent: 03h becomes 3000 here, and 02h becomes 500 for the blink
// rate.
void pauseRateSet(Player& p, const std::string&) { EXPECT_EQ(p.settings().work.pause_rate, 3000u); }
void blinkRateSet(Player& p, const std::string&) { EXPECT_EQ(p.settings().work.blinkrate, 500u); }
void registerFont(Player& p) { ASSERT_TRUE(p.renderer().registerCustomFont("MINE.FNT")); }
void fontsCleared(Player& p, const std::string&) { EXPECT_EQ(p.renderer().customFontCount(), 0u); }
void playOrderEmptied(Player& p, const std::string&) {
    EXPECT_EQ(p.playOrder().text().find("A.BMP"), std::string::npos);
}
// Two bytes come before the 21-byte entry, 23 in all, so the name starts at offset 2.
void firstEntryRead(Player&, const std::string& d) {
    EXPECT_EQ(d.substr(2, 6), std::string("A.BMP\0", 6));
}
void playing(Player& p, const std::string&) { EXPECT_TRUE(p.playEnabled()); }
void stopped(Player& p, const std::string&) { EXPECT_FALSE(p.playEnabled()); }
// Stop must also black the screen; for Pause only the end of play is checked.
void stoppedBlack(Player& p, const std::string& d) {
    stopped(p, d);
    EXPECT_TRUE(allBlack(p.screenFrame()));
}
void pollRead(Player& p, const std::string& d) {
    EXPECT_EQ(d[1], p.playEnabled() ? 1 : 0);
    EXPECT_EQ(d[3], p.settings().work.def_enabled);
}
// Any value but 0 will do: the read must return it and the clear must remove it.
void setPlayCounter(Player& p) { p.settings().work.play_counter = 7; }
void playCountRead(Player&, const std::string& d) { EXPECT_EQ(u16(d, 0), 7); }
void playCountCleared(Player& p, const std::string&) {
    EXPECT_EQ(p.settings().work.play_counter, 0);
}
void autoPlayOn(Player& p, const std::string&) { EXPECT_TRUE(p.playOrderLoaded()); }
// An ofstream makes no folders, so this works only once the BMP folder is there. The content does
// not matter, as the directory rows look only for the name.
void putFileA(Player& p) {
    std::ofstream(std::filesystem::path(p.folder()) / "BMP" / "A.BMP", std::ios::binary) << "abc";
}
void dirNamesTheFile(Player&, const std::string& d) {
    EXPECT_NE(d.find("A.BMP"), std::string::npos) << hex(d);
}
// Three bytes come before the text, and the reply adds the closing NUL that the request storing it
// did not have: 3 + 3 = 6 bytes, and for the cell 3 + 5 = 8.
void variableRead(Player&, const std::string& d) { EXPECT_EQ(d.substr(3), std::string("HI\0", 3)); }
void cellRead(Player&, const std::string& d) { EXPECT_EQ(d.substr(3), std::string("CELL\0", 5)); }
// The request's 10h is counter 16; its 24 bytes go out just as they are held.
void counterRead(Player& p, const std::string& d) {
    EXPECT_EQ(d, std::string(reinterpret_cast<const char*>(p.variables().counter(16)), 24));
}

// 01 00, then one entry of 21 bytes: the name A.BMP filled up with NULs to 13 bytes, and eight
// more bytes, of which E8 03 is 1000, low byte first. Tests that change the name write from index
// 2 on.
const char* const kOneEntry =
    "01 00 41 2E 42 4D 50 00 00 00 00 00 00 00 00 E8 03 00 00 00 00 00 00";

// Each row runs on its own player, so rows may stand in any order, and whatever state a command
// needs must come from its own last column.
INSTANTIATE_TEST_SUITE_P(
    Table, SupportedCommands,
    ::testing::Values(
        Supported{"GetTime", 0, 1, "", 0, 7, clockRead},
        Supported{"SignType", 0, 2, "", 0, 71, signTypeRead},
        Supported{"Brightness", 0, 3, "05", 0xF0, 0, brightnessSet},
        Supported{"Groups", 0, 4, "C9", 0xF0, 0, groupsSet},
        Supported{"Version", 0, 5, "", 0, 2, versionRead},
        Supported{"Test", 0, 6, "", 0xF0, 0, testPatternEndsBlack},
        Supported{"ScanOff", 0, 7, "", 0xF0, 0, scanOff},
        Supported{"ScanOn", 0, 8, "", 0xF0, 0, scanOn, {1, 0, 7}},
        Supported{"Range", 0, 13, "02 09", 0xF0, 0, rangeSet},
        Supported{"Schedule", 0, 14, "00 00 05", 0xF0, 0, dimScheduleSet},
        Supported{"TempAdjust", 0, 15, "05 00", 0xF0, 0, tempAdjustSet},
        Supported{"DstOn", 0, 17, "", 0xF0, 0, nothingStored},
        Supported{"Masters", 0, 20, "00", 0xF0, 0, mastersCleared, {1, 0, 20, "FF CB 00"}},
        Supported{"Stats", 0, 21, "", 0, 446, statsRead},
        // A packet for another node is counted, then the counters are cleared.
        Supported{"ClearCounts", 0, 22, "", 0xF0, 0, countersCleared, {2, 0, 5}},
        Supported{"ScrollOptions", 0, 23, "00 02", 0xF0, 0, scrollOptionsSet},
        Supported{"Pixels", 0, 24, "01 01 00 01 00 07 00 01 00", 0xF0, 0, dotSet, {1, 7, 8}},
        Supported{"DefaultOn", 0, 30, "", 0xF0, 0, defaultNotEnabledWithoutPicture},
        Supported{"DefaultOff", 0, 31, "", 0xF0, 0, defaultNotEnabledWithoutPicture,
                  prep(enableDefault)},
        Supported{"CheckMode", 0, 44, "", 0xF0, 0, nothingStored},
        Supported{"Clear", 1, 4, "", 0xF0, 0, textCleared},
        Supported{"ScrollSpeed", 1, 5, "02", 0xF0, 0, scrollSpeedSet},
        Supported{"Tabs", 1, 6, "31 38 2C 31 36 00", 0xF0, 0, tabsSet},
        Supported{"PauseRate", 1, 7, "03", 0xF0, 0, pauseRateSet},
        Supported{"BlinkRate", 1, 14, "02", 0xF0, 0, blinkRateSet},
        Supported{"ClearFonts", 3, 0, "", 0xF0, 0, fontsCleared, prep(registerFont)},
        Supported{"EmptyPlayOrder", 7, 1, "", 0xF0, 0, playOrderEmptied, {1, 7, 0, kOneEntry}},
        Supported{"FirstEntry", 7, 3, "", 7, 23, firstEntryRead, {1, 7, 0, kOneEntry}},
        Supported{"Restart", 7, 5, "00", 0xF0, 0, playing, {1, 7, 8}},
        Supported{"Resume", 7, 6, "", 0xF0, 0, playing, {1, 7, 8}},
        Supported{"Stop", 7, 7, "", 0xF0, 0, stoppedBlack},
        Supported{"Pause", 7, 8, "", 0xF0, 0, stopped},
        Supported{"Poll", 7, 10, "", 7, 4, pollRead},
        Supported{"PlayCount", 7, 17, "", 7, 2, playCountRead, prep(setPlayCounter)},
        Supported{"PlayCountClear", 7, 18, "", 0xF0, 0, playCountCleared, prep(setPlayCounter)},
        Supported{"AutoPlayOn", 7, 64, "", 0xF0, 0, autoPlayOn, {1, 7, 65}},
        Supported{"DirFirst", 8, 0, "", 8, 30, dirNamesTheFile, prep(putFileA)},
        Supported{"DirFile", 8, 3, "41 2E 42 4D 50 00 00 00 00 00 00 00 00", 8, 30, dirNamesTheFile,
                  prep(putFileA)},
        Supported{"ReadVariable", 9, 0, "01", 9, 6, variableRead, {1, 9, 1, "01 48 49"}},
        Supported{"ReadCell", 10, 0, "9F", 10, 8, cellRead, {1, 10, 1, "9F 43 45 4C 4C"}},
        Supported{"ReadCounter", 11, 0, "10", 11, 24, counterRead}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkOverTcp, BadCheckByteIsRefusedAndCounted) {
    std::string f = request(1, 0, 5, 3);
    // The last byte of a frame is the check byte; adding 1 makes it wrong and leaves the rest
    // intact.
    f.back() = static_cast<char>(f.back() + 1);
    EXPECT_EQ(hex(link->exchange(f, false)), hex(NAK));
    // No reply may follow the NAK: a refused packet is not carried out.
    EXPECT_EQ(hex(link->readFor(200)), "");
    // An inquiry now gets the last handshake, NAK.
    EXPECT_EQ(hex(link->exchange(bytes("10 05 01 FF"), false)), hex(NAK));
    const std::string s = stats();
    EXPECT_EQ(counter(s, msgrec_nakbadcrc), 1);
    EXPECT_EQ(counter(s, msgrec_enq), 1);
}

TEST_F(LinkOverTcp, PacketWithoutFunctionIsRefused) {
    // DST SRC CMD STS TNL TNH: six bytes and a right check byte.
    const std::string body = bytes("01 00 00 00 05 00");
    // Put together by hand, with no stuffing, which is right only because the body holds no 10h.
    // The check byte is good, so the refusal can come only from the missing FNC byte, and it has
    // its own counter.
    const std::string f = "\x10\x02" + body + "\x10\x03" + static_cast<char>(CalcBCC(body, false));
    EXPECT_EQ(hex(link->exchange(f, false)), hex(NAK));
    EXPECT_EQ(counter(stats(), msgrec_nakbadsize), 1);
}

TEST_F(LinkOverTcp, InquiryBeforeAnyPacketIsAnsweredWithNak) {
    // An inquiry is DLE 05h, the node and a byte that brings the sum of the two to 00h: 01 + FF
    // here, 02 + FE below. It asks for the last handshake, and before any packet that is NAK.
    EXPECT_EQ(hex(link->exchange(bytes("10 05 01 FF"), false)), hex(NAK));
    link->exchange(request(1, 0, 5, 1));
    EXPECT_EQ(hex(link->exchange(bytes("10 05 01 FF"), false)), hex(ACK));
    // An inquiry for another node is not answered.
    link->send(bytes("10 05 02 FE"));
    EXPECT_EQ(hex(link->readFor(300)), "");
}

TEST_F(LinkOverTcp, OtherNodesPacketsAreSkipped) {
    link->send(request(2, 0, 5, 1));
    EXPECT_EQ(hex(link->readFor(300)), "");
    // The statistics request goes to node 1 and so does not raise this counter itself.
    EXPECT_EQ(counter(stats(), msgrec_notme), 1);
}

// Counts places in the play order's text, not whole names: A.BMP would also be found inside
// AA.BMP.
std::size_t entriesNamed(Player& p, const std::string& name) {
    std::size_t n = 0;
    const std::string& t = p.playOrder().text();
    for (auto at = t.find(name); at != std::string::npos; at = t.find(name, at + 1)) ++n;
    return n;
}

TEST_F(LinkOverTcp, RepeatedRequestIsAnsweredAgainWithoutRunningAgain) {
    // A play-order append resent under its number (the host missed the reply).
    const std::string f = request(1, 7, 2, 0x0777, bytes(kOneEntry));
    const std::string first = link->exchange(f);
    ASSERT_EQ(hex(first), hex(ACK + replyFrame(1, 0xF0, 0x0777, 0)));
    // The same bytes under the same number bring the same ACK and reply; the entry count below
    // shows that the append ran once.
    EXPECT_EQ(hex(link->exchange(f)), hex(first));
    std::size_t entries = 0;
    player->onPlayerThread([&](Player& p) { entries = entriesNamed(p, "A.BMP"); });
    EXPECT_EQ(entries, 1u);
    EXPECT_EQ(counter(stats(), msgrec_duplicate), 1);
}

TEST_F(LinkOverTcp, BroadcastAnsweredOnlyByTheBroadcastMaster) {
    // Executed (groups stored) but neither acknowledged nor answered.
    link->send(request(255, 0, 4, 1, bytes("C9 CB")));
    // Silence alone does not show that the command ran; the group bytes C9 CB in the record at the
    // end do.
    EXPECT_EQ(hex(link->readFor(300)), "");
    // Now the player becomes the broadcast master and master of 203.
    EXPECT_EQ(hex(link->exchange(request(1, 0, 20, 2, bytes("FF CB 00")))),
              hex(ACK + replyFrame(1, 0xF0, 2, 0)));
    // FFh in the list of masters stands for the broadcast address 255, so from here on broadcasts
    // get both handshake and reply.
    EXPECT_EQ(hex(link->exchange(request(255, 0, 5, 3))),
              hex(ACK + replyFrame(1, 0, 3, 5, bytes("D9 00"))));
    // Group 201 is not mastered: silent; group 203 is: answered.
    link->send(request(201, 0, 5, 4));
    EXPECT_EQ(hex(link->readFor(300)), "");
    EXPECT_EQ(hex(link->exchange(request(203, 0, 5, 5))),
              hex(ACK + replyFrame(1, 0, 5, 5, bytes("D9 00"))));
    // Bytes 36 to 45 hold the ten group addresses, and the masters start at 46.
    const std::string s = stats();
    EXPECT_EQ(hex(s.substr(36, 10)), "C9 CB 00 00 00 00 00 00 00 00");
    EXPECT_EQ(hex(s.substr(46, 3)), "FF CB 00");
}

TEST_F(LinkOverTcp, NewCheckModeCountsZerosAsOne) {
    // Zero bytes add nothing to a plain sum. Number 0100h and two zero data bytes make the two
    // ways of checking give different results, and the reply must use the request's way.
    const std::string f = request(1, 0, 5, 0x0100, bytes("00 00"), true);
    EXPECT_EQ(hex(link->exchange(f)), hex(ACK + replyFrame(1, 0, 0x0100, 5, bytes("D9 00"), true)));
}

TEST_F(LinkOverTcp, StatisticsRecordLayout) {
    const std::string s = stats();
    ASSERT_EQ(s.size(), 446u);
    // The length is given so that the closing NUL is compared too; a plain literal would end
    // before it. The same goes for the 45 bytes further down.
    EXPECT_EQ(s.substr(0, 11), std::string("ZQX (2.18)\0", 11));
    EXPECT_EQ(static_cast<std::uint8_t>(s[26]), 80);
    EXPECT_EQ(static_cast<std::uint8_t>(s[35]), 1);
    EXPECT_EQ(getU16(reinterpret_cast<const std::uint8_t*>(s.data()) + 57), 128);
    EXPECT_EQ(getU16(reinterpret_cast<const std::uint8_t*>(s.data()) + 59), 32);
    EXPECT_EQ(s.substr(355, 15), "ZQX LOADER v1.0");
    EXPECT_EQ(s.substr(101, 45),
              std::string("ATE0S0=1S7=20S9=50S10=50M0Q0V0X4B0&B1&N0&K0\r\0", 45));
    // The request for the record is counted before the record is filled, so the first one reports
    // itself.
    EXPECT_EQ(counter(s, msgrec_me), 1);
}

// A new client right after the previous one left may meet the listener
// before it listens again (refused, as while a client is connected): like a
// host, it tries again.
std::string askFreshClient(int port, const std::string& frame) {
    // Tries for up to 10 s with a new connection each time and returns the reply frame without its
    // ACK, or an empty string if none came.
    std::string reply;
    lumi::test::eventually(
        [&] {
            auto next = RawLink::tcp(port);
            if (!next->isOpen()) return false;
            const std::string out = next->exchange(frame, true, 8000);
            if (!test::hasReply(out)) return false;
            reply = RawLink::replyOf(out);
            return true;
        },
        std::chrono::seconds(10), std::chrono::milliseconds(20));
    return reply;
}

TEST_F(LinkOverTcp, SecondClientIsRefusedUntilTheFirstLeaves) {
    auto second = RawLink::tcp(player->player().tcpPort());
    // Either way of turning a client away will do: the connection is refused, or it is accepted
    // and then closed.
    EXPECT_TRUE(!second->isOpen() || second->closedWithin(2000));
    link.reset();
    EXPECT_EQ(hex(askFreshClient(player->player().tcpPort(), request(1, 0, 5, 1))),
              hex(replyFrame(1, 0, 1, 5, bytes("D9 00"))));
}

TEST_F(LinkOverTcp, SameNumberWithAnotherRequestIsServed) {
    // A host that numbers from the start again: same number, other bytes.
    link->exchange(request(1, 7, 2, 1, bytes(kOneEntry)));
    // The number alone does not make a repeat. This request has the append's number but other
    // bytes, so it must be carried out.
    EXPECT_EQ(hex(link->exchange(request(1, 0, 5, 1))),
              hex(ACK + replyFrame(1, 0, 1, 5, bytes("D9 00"))));
    // Another append under the same number, from a new client.
    std::string other = bytes(kOneEntry);
    // Index 2 is the first letter of the name, behind 01 00. The two appends have the same number,
    // command and length; one letter tells them apart.
    other[2] = 'B';
    link.reset();
    EXPECT_EQ(hex(askFreshClient(player->player().tcpPort(), request(1, 7, 2, 1, other))),
              hex(replyFrame(1, 0xF0, 1, 0)));
    std::size_t a = 0, b = 0;
    player->onPlayerThread([&](Player& p) {
        a = entriesNamed(p, "A.BMP");
        b = entriesNamed(p, "B.BMP");
    });
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 1u);
}

TEST_F(LinkOverTcp, ClientVanishingMidPacketLeavesThePlayerServing) {
    const std::string f = request(1, 0, 5, 1);
    // DLE STX and four more bytes: a packet has begun, and its end never comes.
    link->send(f.substr(0, 6));
    link.reset();
    // The cut packet is abandoned when the next client comes; that one is served.
    EXPECT_EQ(hex(askFreshClient(player->player().tcpPort(), request(1, 0, 5, 2))),
              hex(replyFrame(1, 0, 2, 5, bytes("D9 00"))));
}

TEST_F(LinkOverTcp, RandomBytesLeaveThePlayerAnswering) {
    // With a fixed seed mt19937 gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::string noise(256 * 1024, '\0');
    for (auto& c : noise) c = static_cast<char>(rng());
    for (std::size_t i = 0; i < noise.size(); i += 16384) link->send(noise.substr(i, 16384));
    // Let the player chew on it, then ask it something after a pause.
    link->readFor(500);
    std::string out;
    // The noise may end inside something that looks like a packet and swallow a request, so the
    // request is sent up to 20 times.
    for (int i = 0; i < 20 && !test::hasReply(out); ++i)
        out = link->exchange(request(1, 0, 5, 0x4242), true, 4000);
    // Searched for, not compared whole, because handshakes for pieces of the noise may come before
    // the reply.
    EXPECT_NE(out.find(replyFrame(1, 0, 0x4242, 5, bytes("D9 00"))), std::string::npos);
}

TEST(LinkNode16, InquiryStuffedOrNotAndStuffedAddress) {
    const auto folder = lumi::test::makeTempDir("zqx16");
    // Written before the player is made, which reads its settings at the start. Node 16 is 10h,
    // the DLE value, so the address itself must be stuffed.
    EXPECT_TRUE(writeSettings(folder, [](WorkingSettings& w) { w.DIP_SW3 = 16; }));
    test::RunningPlayer p(test::tcpOptions(folder));
    auto link = RawLink::tcp(p.player().tcpPort());
    // DST 10h goes stuffed in the request and SRC 10h stuffed in the reply.
    EXPECT_EQ(hex(link->exchange(request(16, 0, 5, 1))),
              hex(ACK + replyFrame(16, 0, 1, 5, bytes("D9 00"))));
    // 10h and F0h add up to 00h. The address is doubled here and single in the next line; both
    // forms must be understood.
    EXPECT_EQ(hex(link->exchange(bytes("10 05 10 10 F0"), false)), hex(ACK));
    EXPECT_EQ(hex(link->exchange(bytes("10 05 10 F0"), false)), hex(ACK));
}

TEST(LinkOverPty, RepliesByteForByte) {
    const auto folder = lumi::test::makeTempDir("zqxpty");
    // Made before the player, which needs the path of its other end, and destroyed after it.
    auto host = RawLink::pty();
    PlayerOptions o;
    o.folder = folder;
    o.headless = true;
    o.serialDevice = host->slavePath();
    test::RunningPlayer p(o);
    ASSERT_TRUE(p.player().serialOpen());
    // The number's low byte is 10h, so it is stuffed in both the request and the reply.
    EXPECT_EQ(hex(host->exchange(request(1, 0, 5, 0x2010))),
              hex(ACK + replyFrame(1, 0, 0x2010, 5, bytes("D9 00"))));
    EXPECT_EQ(hex(host->exchange(request(1, 0, 9, 2))), hex(ACK + replyFrame(1, 0xF1, 2, 1)));
    std::string bad = request(1, 0, 5, 3);
    // An XOR with a value other than 0 always changes the byte, whatever the check byte was.
    bad.back() = static_cast<char>(bad.back() ^ 0x55);
    EXPECT_EQ(hex(host->exchange(bad, false)), hex(NAK));
    EXPECT_EQ(hex(host->exchange(bytes("10 05 01 FF"), false)), hex(NAK));
}

}  // namespace
}  // namespace lumi::player

namespace lumi::player {
namespace {

// Two hosts at once, one on each line: each gets its own handshakes and
// replies only, never the other's.
TEST(BothTransports, RepliesGoToTheLineOfTheirRequestOnly) {
    const auto folder = lumi::test::makeTempDir("zqxboth");
    EXPECT_TRUE(writeSettings(folder, [](WorkingSettings& w) { w.DIP_SW5 = 0xC0; }));  // no modem
    auto serial = RawLink::pty();
    PlayerOptions o = test::tcpOptions(folder);
    o.serialDevice = serial->slavePath();
    test::RunningPlayer p(o);
    auto tcp = RawLink::tcp(p.player().tcpPort());
    const std::string expected = ACK + replyFrame(1, 0, 3, 5, bytes("D9 00"));
    EXPECT_EQ(hex(tcp->exchange(request(1, 0, 5, 3))), hex(expected));
    // The wait gives a reply sent to both lines time to show up on the wrong one.
    EXPECT_EQ(hex(serial->readFor(300)), "");
    EXPECT_EQ(hex(serial->exchange(request(1, 0, 5, 4))),
              hex(ACK + replyFrame(1, 0, 4, 5, bytes("D9 00"))));
    EXPECT_EQ(hex(tcp->readFor(300)), "");
}

TEST(BothTransports, ModemBitKeepsRepliesOffTcp) {
    const auto folder = lumi::test::makeTempDir("zqxmodem");
    // D0h differs from the C0h of the test above in bit 10h alone, the modem bit, so the change of
    // line comes from that bit.
    EXPECT_TRUE(writeSettings(
        folder, [](WorkingSettings& w) { w.DIP_SW5 = 0xD0; }));  // modem on the serial line
    auto serial = RawLink::pty();
    PlayerOptions o = test::tcpOptions(folder);
    o.serialDevice = serial->slavePath();
    test::RunningPlayer p(o);
    auto tcp = RawLink::tcp(p.player().tcpPort());
    // Only sent, not exchanged: the handshake and the reply to this TCP request are both expected
    // on the serial line.
    tcp->send(request(1, 0, 5, 5));
    EXPECT_EQ(hex(serial->readUntil(test::hasReply)),
              hex(ACK + replyFrame(1, 0, 5, 5, bytes("D9 00"))));
    EXPECT_EQ(hex(tcp->readFor(300)), "");
}

}  // namespace
}  // namespace lumi::player
