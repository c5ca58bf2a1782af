// Raw frames to the player over loopback TCP and a pseudo-terminal pair; the
// replies are compared byte for byte.

#include <gtest/gtest.h>

#include <random>

#include "player/LeBytes.h"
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

const std::string ACK("\x10\x06", 2), NAK("\x10\x15", 2);

// Settings files for a player, written before it starts.
void writeSettings(const std::filesystem::path& folder,
                   const std::function<void(WorkingSettings&)>& change) {
    std::filesystem::create_directories(folder);
    PlayerLog log;
    PlayerSettings s(folder, log);
    s.SetDefaultSettings();
    change(s.work);
    s.BuildSettingsRecord();
    ASSERT_TRUE(s.SaveSettingsNow());
}

class LinkOverTcp : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = lumi::test::makeTempDir("zqx");
        player = std::make_unique<test::RunningPlayer>(test::tcpOptions(folder));
        link = RawLink::tcp(player->player().tcpPort());
        ASSERT_TRUE(link->isOpen());
    }
    std::string stats() {
        const std::string out = link->exchange(request(1, 0, 21, ++tn));
        const std::string r = RawLink::replyOf(out);
        return UnstuffDle(r.substr(2, r.size() - 5)).substr(7);
    }
    int counter(const std::string& s, int index) {
        return getU16(reinterpret_cast<const std::uint8_t*>(s.data()) + 317 + 2 * index);
    }

    std::filesystem::path folder;
    std::unique_ptr<test::RunningPlayer> player;
    std::unique_ptr<RawLink> link;
    std::uint16_t tn = 100;
};

TEST_F(LinkOverTcp, VersionReplyByteForByte) {
    EXPECT_EQ(hex(link->exchange(request(1, 0, 5, 0x1234))),
              hex(ACK + replyFrame(1, 0, 0x1234, 5, bytes("D9 00"))));
    EXPECT_EQ(hex(link->exchange(request(1, 0, 5, 1))),
              "10 06 10 02 00 01 00 00 01 00 05 D9 00 10 03 20");
}

struct Unsupported {
    const char* name;
    std::uint8_t cmd, fnc, code;
};
class UnsupportedCommands : public LinkOverTcp,
                            public ::testing::WithParamInterface<Unsupported> {};

TEST_P(UnsupportedCommands, AnsweredWithError) {
    const auto& c = GetParam();
    EXPECT_EQ(hex(link->exchange(request(1, c.cmd, c.fnc, 7))),
              hex(ACK + replyFrame(1, 0xF1, 7, c.code)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnsupportedCommands,
    ::testing::Values(Unsupported{"DiagFnc9", 0, 9, 0x01}, Unsupported{"DiagFnc172", 0, 172, 0x01},
                      Unsupported{"DefaultMessage", 4, 0, 0x00}, Unsupported{"Paged", 6, 1, 0x00},
                      Unsupported{"Cmd12", 12, 0, 0x00}, Unsupported{"TextFnc2", 1, 2, 0x01},
                      Unsupported{"FontsFnc1", 3, 1, 0x01}, Unsupported{"PlayFnc9", 7, 9, 0x01},
                      Unsupported{"DirFnc4", 8, 4, 0x01}, Unsupported{"CellFnc4", 10, 4, 0x01},
                      Unsupported{"CounterFnc4", 11, 4, 0x01}),
    [](const auto& info) { return std::string(info.param.name); });

struct Supported {
    const char* name;
    std::uint8_t cmd, fnc;
    const char* data;
    std::uint8_t code;   // F0h OK, else a data reply echoing CMD
    std::size_t length;  // reply data bytes
};
class SupportedCommands : public LinkOverTcp, public ::testing::WithParamInterface<Supported> {};

TEST_P(SupportedCommands, AnswerAsSpecified) {
    const auto& c = GetParam();
    // The display test runs its pattern (about 5 s) before it answers.
    const std::string out = link->exchange(request(1, c.cmd, c.fnc, 9, bytes(c.data)), true, 15000);
    ASSERT_EQ(out.substr(0, 2), ACK) << hex(out);
    const std::string r = RawLink::replyOf(out);
    ASSERT_FALSE(r.empty()) << hex(out);
    const std::string body = UnstuffDle(r.substr(2, r.size() - 5));
    EXPECT_EQ(static_cast<std::uint8_t>(body[2]), c.code);
    EXPECT_EQ(static_cast<std::uint8_t>(body[6]), c.code == 0xF0 ? 0 : c.fnc);
    EXPECT_EQ(body.size() - 7, c.length);
    EXPECT_EQ(static_cast<std::uint8_t>(r.back()), CalcBCC(body, false));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SupportedCommands,
    ::testing::Values(
        Supported{"GetTime", 0, 1, "", 0, 7}, Supported{"SignType", 0, 2, "", 0, 71},
        Supported{"Brightness", 0, 3, "05", 0xF0, 0}, Supported{"Groups", 0, 4, "C9", 0xF0, 0},
        Supported{"Version", 0, 5, "", 0, 2}, Supported{"Test", 0, 6, "", 0xF0, 0},
        Supported{"ScanOff", 0, 7, "", 0xF0, 0}, Supported{"ScanOn", 0, 8, "", 0xF0, 0},
        Supported{"Range", 0, 13, "02 09", 0xF0, 0},
        Supported{"Schedule", 0, 14, "00 00 05", 0xF0, 0},
        Supported{"TempAdjust", 0, 15, "05 00", 0xF0, 0}, Supported{"DstOn", 0, 17, "", 0xF0, 0},
        Supported{"Masters", 0, 20, "00", 0xF0, 0}, Supported{"Stats", 0, 21, "", 0, 446},
        Supported{"ClearCounts", 0, 22, "", 0xF0, 0},
        Supported{"ScrollOptions", 0, 23, "00 02", 0xF0, 0},
        Supported{"Pixels", 0, 24, "01 01 00 01 00 07 00 01 00", 0xF0, 0},
        Supported{"DefaultOn", 0, 30, "", 0xF0, 0}, Supported{"DefaultOff", 0, 31, "", 0xF0, 0},
        Supported{"CheckMode", 0, 44, "", 0xF0, 0}, Supported{"Clear", 1, 4, "", 0xF0, 0},
        Supported{"ScrollSpeed", 1, 5, "02", 0xF0, 0},
        Supported{"Tabs", 1, 6, "31 38 2C 31 36 00", 0xF0, 0},
        Supported{"PauseRate", 1, 7, "03", 0xF0, 0}, Supported{"BlinkRate", 1, 14, "02", 0xF0, 0},
        Supported{"ClearFonts", 3, 0, "", 0xF0, 0}, Supported{"EmptyPlayOrder", 7, 1, "", 0xF0, 0},
        Supported{"FirstEntry", 7, 3, "", 7, 23}, Supported{"Restart", 7, 5, "00", 0xF0, 0},
        Supported{"Resume", 7, 6, "", 0xF0, 0}, Supported{"Stop", 7, 7, "", 0xF0, 0},
        Supported{"Pause", 7, 8, "", 0xF0, 0}, Supported{"Poll", 7, 10, "", 7, 4},
        Supported{"PlayCount", 7, 17, "", 7, 2}, Supported{"PlayCountClear", 7, 18, "", 0xF0, 0},
        Supported{"AutoPlayOn", 7, 64, "", 0xF0, 0}, Supported{"DirFirst", 8, 0, "", 8, 30},
        Supported{"DirFile", 8, 3, "41 2E 42 4D 50 00 00 00 00 00 00 00 00", 8, 30},
        Supported{"ReadVariable", 9, 0, "01", 9, 4}, Supported{"ReadCell", 10, 0, "9F", 10, 4},
        Supported{"ReadCounter", 11, 0, "10", 11, 24}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkOverTcp, BadCheckByteIsRefusedAndCounted) {
    std::string f = request(1, 0, 5, 3);
    f.back() = static_cast<char>(f.back() + 1);
    EXPECT_EQ(hex(link->exchange(f, false)), hex(NAK));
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
    const std::string f = "\x10\x02" + body + "\x10\x03" + static_cast<char>(CalcBCC(body, false));
    EXPECT_EQ(hex(link->exchange(f, false)), hex(NAK));
    EXPECT_EQ(counter(stats(), msgrec_nakbadsize), 1);
}

TEST_F(LinkOverTcp, InquiryBeforeAnyPacketIsAnsweredWithNak) {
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
    EXPECT_EQ(counter(stats(), msgrec_notme), 1);
}

TEST_F(LinkOverTcp, RepeatedRequestIsExecutedAgainWithTheSameNumber) {
    const std::string f = request(1, 0, 5, 0x0777);
    const std::string first = link->exchange(f);
    EXPECT_EQ(hex(link->exchange(f)), hex(first));
    EXPECT_EQ(counter(stats(), msgrec_duplicate), 1);
}

TEST_F(LinkOverTcp, BroadcastAnsweredOnlyByTheBroadcastMaster) {
    // Executed (groups stored) but neither acknowledged nor answered.
    link->send(request(255, 0, 4, 1, bytes("C9 CB")));
    EXPECT_EQ(hex(link->readFor(300)), "");
    // Now the player becomes the broadcast master and master of 203.
    EXPECT_EQ(hex(link->exchange(request(1, 0, 20, 2, bytes("FF CB 00")))),
              hex(ACK + replyFrame(1, 0xF0, 2, 0)));
    EXPECT_EQ(hex(link->exchange(request(255, 0, 5, 3))),
              hex(ACK + replyFrame(1, 0, 3, 5, bytes("D9 00"))));
    // Group 201 is not mastered: silent; group 203 is: answered.
    link->send(request(201, 0, 5, 4));
    EXPECT_EQ(hex(link->readFor(300)), "");
    EXPECT_EQ(hex(link->exchange(request(203, 0, 5, 5))),
              hex(ACK + replyFrame(1, 0, 5, 5, bytes("D9 00"))));
    const std::string s = stats();
    EXPECT_EQ(hex(s.substr(36, 10)), "C9 CB 00 00 00 00 00 00 00 00");
    EXPECT_EQ(hex(s.substr(46, 3)), "FF CB 00");
}

TEST_F(LinkOverTcp, NewCheckModeCountsZerosAsOne) {
    const std::string f = request(1, 0, 5, 0x0100, bytes("00 00"), true);
    EXPECT_EQ(hex(link->exchange(f)), hex(ACK + replyFrame(1, 0, 0x0100, 5, bytes("D9 00"), true)));
}

TEST_F(LinkOverTcp, StatisticsRecordLayout) {
    const std::string s = stats();
    ASSERT_EQ(s.size(), 446u);
    EXPECT_EQ(s.substr(0, 11), std::string("ZQX (2.18)\0", 11));
    EXPECT_EQ(static_cast<std::uint8_t>(s[26]), 80);
    EXPECT_EQ(static_cast<std::uint8_t>(s[35]), 1);
    EXPECT_EQ(getU16(reinterpret_cast<const std::uint8_t*>(s.data()) + 57), 128);
    EXPECT_EQ(getU16(reinterpret_cast<const std::uint8_t*>(s.data()) + 59), 32);
    EXPECT_EQ(s.substr(355, 15), "ZQX LOADER v1.0");
    EXPECT_EQ(s.substr(101, 45),
              std::string("ATE0S0=1S7=20S9=50S10=50M0Q0V0X4B0&B1&N0&K0\r\0", 45));
    EXPECT_EQ(counter(s, msgrec_me), 1);
}

// A new client right after the previous one left may meet the listener
// before it listens again (refused, as while a client is connected): like a
// host, it tries again.
std::string askFreshClient(int port, const std::string& frame) {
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
    EXPECT_TRUE(!second->isOpen() || second->closedWithin(2000));
    link.reset();
    EXPECT_EQ(hex(askFreshClient(player->player().tcpPort(), request(1, 0, 5, 1))),
              hex(replyFrame(1, 0, 1, 5, bytes("D9 00"))));
}

TEST_F(LinkOverTcp, ClientVanishingMidPacketLeavesThePlayerServing) {
    const std::string f = request(1, 0, 5, 1);
    link->send(f.substr(0, 6));
    link.reset();
    // The cut packet is abandoned when the next client comes; that one is served.
    EXPECT_EQ(hex(askFreshClient(player->player().tcpPort(), request(1, 0, 5, 2))),
              hex(replyFrame(1, 0, 2, 5, bytes("D9 00"))));
}

TEST_F(LinkOverTcp, RandomBytesLeaveThePlayerAnswering) {
    std::mt19937 rng(7);
    std::string noise(256 * 1024, '\0');
    for (auto& c : noise) c = static_cast<char>(rng());
    for (std::size_t i = 0; i < noise.size(); i += 16384) link->send(noise.substr(i, 16384));
    // Let the player chew on it, then ask it something after a pause.
    link->readFor(500);
    std::string out;
    for (int i = 0; i < 20 && !test::hasReply(out); ++i)
        out = link->exchange(request(1, 0, 5, 0x4242), true, 4000);
    EXPECT_NE(out.find(replyFrame(1, 0, 0x4242, 5, bytes("D9 00"))), std::string::npos);
}

TEST(LinkNode16, InquiryStuffedOrNotAndStuffedAddress) {
    const auto folder = lumi::test::makeTempDir("zqx16");
    writeSettings(folder, [](WorkingSettings& w) { w.DIP_SW3 = 16; });
    test::RunningPlayer p(test::tcpOptions(folder));
    auto link = RawLink::tcp(p.player().tcpPort());
    // DST 10h goes stuffed in the request and SRC 10h stuffed in the reply.
    EXPECT_EQ(hex(link->exchange(request(16, 0, 5, 1))),
              hex(ACK + replyFrame(16, 0, 1, 5, bytes("D9 00"))));
    EXPECT_EQ(hex(link->exchange(bytes("10 05 10 10 F0"), false)), hex(ACK));
    EXPECT_EQ(hex(link->exchange(bytes("10 05 10 F0"), false)), hex(ACK));
}

TEST(LinkOverPty, RepliesByteForByte) {
    const auto folder = lumi::test::makeTempDir("zqxpty");
    auto host = RawLink::pty();
    PlayerOptions o;
    o.folder = folder;
    o.headless = true;
    o.serialDevice = host->slavePath();
    test::RunningPlayer p(o);
    ASSERT_TRUE(p.player().serialOpen());
    EXPECT_EQ(hex(host->exchange(request(1, 0, 5, 0x2010))),
              hex(ACK + replyFrame(1, 0, 0x2010, 5, bytes("D9 00"))));
    EXPECT_EQ(hex(host->exchange(request(1, 0, 9, 2))), hex(ACK + replyFrame(1, 0xF1, 2, 1)));
    std::string bad = request(1, 0, 5, 3);
    bad.back() = static_cast<char>(bad.back() ^ 0x55);
    EXPECT_EQ(hex(host->exchange(bad, false)), hex(NAK));
    EXPECT_EQ(hex(host->exchange(bytes("10 05 01 FF"), false)), hex(NAK));
}

}  // namespace
}  // namespace lumi::player

namespace lumi::player {
namespace {

TEST(BothTransports, RepliesGoOutOnBoth) {
    const auto folder = lumi::test::makeTempDir("zqxboth");
    writeSettings(folder, [](WorkingSettings& w) { w.DIP_SW5 = 0xC0; });  // no modem
    auto serial = RawLink::pty();
    PlayerOptions o = test::tcpOptions(folder);
    o.serialDevice = serial->slavePath();
    test::RunningPlayer p(o);
    auto tcp = RawLink::tcp(p.player().tcpPort());
    const std::string expected = ACK + replyFrame(1, 0, 3, 5, bytes("D9 00"));
    EXPECT_EQ(hex(tcp->exchange(request(1, 0, 5, 3))), hex(expected));
    EXPECT_EQ(
        hex(serial->readUntil([&](const std::string& b) { return b.size() >= expected.size(); })),
        hex(expected));
    // A request on the serial line is answered on both as well.
    EXPECT_EQ(hex(serial->exchange(request(1, 0, 5, 4))),
              hex(ACK + replyFrame(1, 0, 4, 5, bytes("D9 00"))));
    EXPECT_EQ(hex(tcp->readUntil([](const std::string& b) { return test::hasReply(b); })),
              hex(ACK + replyFrame(1, 0, 4, 5, bytes("D9 00"))));
}

TEST(BothTransports, ModemBitKeepsRepliesOffTcp) {
    const auto folder = lumi::test::makeTempDir("zqxmodem");
    writeSettings(folder,
                  [](WorkingSettings& w) { w.DIP_SW5 = 0xD0; });  // modem on the serial line
    auto serial = RawLink::pty();
    PlayerOptions o = test::tcpOptions(folder);
    o.serialDevice = serial->slavePath();
    test::RunningPlayer p(o);
    auto tcp = RawLink::tcp(p.player().tcpPort());
    tcp->send(request(1, 0, 5, 5));
    EXPECT_EQ(hex(serial->readUntil(test::hasReply)),
              hex(ACK + replyFrame(1, 0, 5, 5, bytes("D9 00"))));
    EXPECT_EQ(hex(tcp->readFor(300)), "");
}

}  // namespace
}  // namespace lumi::player
