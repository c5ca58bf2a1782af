// The player's link side with more than one host: a scroll message that
// comes while one runs, a reply to a TCP client that has gone, uploads on
// the serial line and on TCP at once, resends after the other line's
// request, and side files of cut uploads.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "player/fuzz/ExecutorDriver.h"
#include "player/tests/PlayerPeers.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::player::sides {
namespace {

namespace fs = std::filesystem;
using test::bytes;
using test::hex;
using test::RawLink;
using test::replyFrame;
using test::request;
using test::writeSettings;
using Clock = std::chrono::steady_clock;

const std::string kAck("\x10\x06", 2);

long msSince(Clock::time_point t) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// The first block of an upload of `name` announcing `size` bytes.
std::string firstBlock(const std::string& name, std::uint32_t size) {
    std::string b = bytes("01 00") + name;
    b.resize(15, '\0');
    for (int k = 0; k < 4; ++k) b += static_cast<char>((size >> (8 * k)) & 0xFF);
    b += bytes("0C 22 38 07 08 1A");
    return b;
}
std::string dataBlock(std::uint16_t n, const std::string& data) {
    return std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)} + data;
}

// A long scroll (about half a minute at the player's speed).
const std::string kLongText(220, 'T');

TEST(ScrollDuringAScroll, EndsTheRunningOneAndTheLinkStaysServed) {
    const auto folder = lumi::test::makeTempDir("zqxscroll2");
    test::RunningPlayer p(test::tcpOptions(folder));
    auto link = RawLink::tcp(p.player().tcpPort());
    link->send(request(1, 1, 1, 1, scrollRecord(0, 0, 0, kLongText)));
    EXPECT_EQ(hex(link->readUntil([](const std::string& b) { return b.size() >= 2; }, 2000)),
              hex(kAck));
    // The second scroll is taken at once; the first ends and is answered.
    const std::string second =
        link->exchange(request(1, 1, 1, 2, scrollRecord(0, 0, 0, kLongText)));
    EXPECT_EQ(hex(second), hex(kAck + replyFrame(1, 0xF0, 2, 0)));
    const std::string first = link->readUntil(test::hasReply, 5000);
    EXPECT_EQ(hex(RawLink::replyOf(first)), hex(replyFrame(1, 0xF0, 1, 0)));
    link->send(kAck);
    // While the second one runs, a clear is answered within a couple of seconds
    // (the old player was deaf for the whole scroll, about half a minute).
    link->readFor(300);
    const auto began = Clock::now();
    EXPECT_EQ(hex(link->exchange(request(1, 1, 4, 3), true, 5000)),
              hex(kAck + replyFrame(1, 0xF0, 3, 0)));
    EXPECT_LT(msSince(began), 3000);
    // And a third scroll, and a version request after it, likewise.
    link->send(request(1, 1, 1, 4, scrollRecord(0, 0, 0, kLongText)));
    link->readUntil([](const std::string& b) { return b.size() >= 2; }, 2000);
    EXPECT_EQ(hex(link->exchange(request(1, 1, 1, 5, scrollRecord(0, 0, 0, kLongText)))),
              hex(kAck + replyFrame(1, 0xF0, 5, 0)));
    link->readUntil(test::hasReply, 5000);
    link->send(kAck);
    link->readFor(300);
    const auto began2 = Clock::now();
    EXPECT_EQ(hex(RawLink::replyOf(link->exchange(request(1, 0, 5, 6), true, 5000))),
              hex(replyFrame(1, 0, 6, 5, bytes("D9 00"))));
    EXPECT_LT(msSince(began2), 3000);
    EXPECT_EQ(hex(link->exchange(request(1, 1, 4, 7), true, 5000)),
              hex(kAck + replyFrame(1, 0xF0, 7, 0)));
}

// A scroll's host goes; the next host stops the scroll. The reply to the
// first host's request is not sent to the second.
TEST(LateReply, OfAClientThatHasGoneDoesNotReachTheNext) {
    const auto folder = lumi::test::makeTempDir("zqxlate");
    test::RunningPlayer p(test::tcpOptions(folder));
    {
        auto a = RawLink::tcp(p.player().tcpPort());
        a->send(request(1, 1, 1, 0x0101, scrollRecord(0, 0, 0, kLongText)));
        EXPECT_EQ(hex(a->readUntil([](const std::string& b) { return b.size() >= 2; }, 2000)),
                  hex(kAck));
    }
    std::unique_ptr<RawLink> b;
    ASSERT_TRUE(lumi::test::eventually([&] {
        b = RawLink::tcp(p.player().tcpPort());
        if (!b->isOpen()) return false;
        const std::string out = b->exchange(request(1, 1, 4, 0x0202), true, 3000);
        return out == kAck + replyFrame(1, 0xF0, 0x0202, 0);
    }));
    // Nothing more: in particular no reply numbered as the first host's request.
    EXPECT_EQ(hex(b->readFor(1500)), "");
    EXPECT_EQ(hex(RawLink::replyOf(b->exchange(request(1, 0, 5, 0x0303)))),
              hex(replyFrame(1, 0, 0x0303, 5, bytes("D9 00"))));
}

class TwoLines : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = lumi::test::makeTempDir("zqxtwolines");
        EXPECT_TRUE(
            writeSettings(folder, [](WorkingSettings& w) { w.DIP_SW5 = 0xC0; }));  // no modem
        serial = RawLink::pty();
        PlayerOptions o = test::tcpOptions(folder);
        o.serialDevice = serial->slavePath();
        player = std::make_unique<test::RunningPlayer>(o);
        tcp = RawLink::tcp(player->player().tcpPort());
        ASSERT_TRUE(tcp->isOpen());
    }
    // The reply's code and FNC ("F0 00", "F1 F9"), or "" when none came.
    static std::string verdict(const std::string& out) {
        const std::string r = RawLink::replyOf(out);
        if (r.size() < 9) return "";
        return hex(r.substr(4, 1)) + " " + hex(r.substr(8, 1));
    }
    std::string stored(const std::string& name) const {
        return test::fileOrEmpty(folder / "BMP" / name);
    }
    fs::path folder;
    std::unique_ptr<RawLink> serial;
    std::unique_ptr<test::RunningPlayer> player;
    std::unique_ptr<RawLink> tcp;
};

// Each host's file is stored as it sent it or refused; blocks do not join
// the other line's transfer.
TEST_F(TwoLines, UploadsAtOnceAreNotSpliced) {
    const std::string t1(100, 't'), t0(50, 'u'), s1(80, 's'), s0(40, 'v');
    EXPECT_EQ(verdict(tcp->exchange(request(1, 2, 0, 1, firstBlock("T.BMP", 150)))), "F0 00");
    // The serial host's block 1 abandons the open transfer.
    EXPECT_EQ(verdict(serial->exchange(request(1, 2, 0, 1, firstBlock("S.BMP", 120)))), "F0 00");
    // The TCP host's next blocks belong to no transfer of its line.
    EXPECT_EQ(verdict(tcp->exchange(request(1, 2, 0, 2, dataBlock(2, t1)))), "F1 F9");
    EXPECT_EQ(verdict(serial->exchange(request(1, 2, 0, 2, dataBlock(2, s1)))), "F0 00");
    EXPECT_EQ(verdict(tcp->exchange(request(1, 2, 0, 3, dataBlock(0, t0)))), "F1 F9");
    EXPECT_EQ(verdict(serial->exchange(request(1, 2, 0, 3, dataBlock(0, s0)))), "F0 00");
    EXPECT_EQ(stored("S.BMP"), s1 + s0);
    EXPECT_EQ(stored("T.BMP"), "");
    // The TCP host sends its file again, alone: stored as sent.
    EXPECT_EQ(verdict(tcp->exchange(request(1, 2, 0, 4, firstBlock("T.BMP", 150)))), "F0 00");
    EXPECT_EQ(verdict(tcp->exchange(request(1, 2, 0, 5, dataBlock(2, t1)))), "F0 00");
    // A closing block from the other line does not close it.
    EXPECT_EQ(verdict(serial->exchange(request(1, 2, 0, 6, dataBlock(0, s0)))), "F1 F9");
    EXPECT_EQ(verdict(tcp->exchange(request(1, 2, 0, 6, dataBlock(0, t0)))), "F0 00");
    EXPECT_EQ(stored("T.BMP"), t1 + t0);
    EXPECT_EQ(stored("S.BMP"), s1 + s0);
}

// A host's resend after the other line's request is still a repeat: it is
// answered again and not run again.
TEST_F(TwoLines, ResendAfterTheOtherLinesRequestRunsOnce) {
    struct Case {
        const char* name;
        bool tcpFirst;
    };
    for (const Case c : {Case{"tcp resends", true}, Case{"serial resends", false}}) {
        SCOPED_TRACE(c.name);
        RawLink& resender = c.tcpFirst ? *tcp : *serial;
        RawLink& other = c.tcpFirst ? *serial : *tcp;
        EXPECT_EQ(verdict(resender.exchange(request(1, 7, 1, 10))), "F0 00");  // empty play order
        std::string entry = bytes("01 00") + "E.BMP";
        entry.resize(23, '\0');
        const std::string append = request(1, 7, 2, 11, entry);
        EXPECT_EQ(verdict(resender.exchange(append)), "F0 00");
        EXPECT_EQ(hex(RawLink::replyOf(other.exchange(request(1, 0, 5, 11)))),
                  hex(replyFrame(1, 0, 11, 5, bytes("D9 00"))));
        EXPECT_EQ(verdict(resender.exchange(append)), "F0 00");
        // One entry in the play order.
        const std::string first = RawLink::replyOf(resender.exchange(request(1, 7, 3, 12)));
        EXPECT_NE(first.find("E.BMP"), std::string::npos);
        const std::string next = RawLink::replyOf(resender.exchange(request(1, 7, 4, 13)));
        EXPECT_EQ(next.find("E.BMP"), std::string::npos) << hex(next);
    }
}

// An upload cut by a restart leaves no side file behind.
TEST(SideFiles, OfCutUploadsGoAtStart) {
    const auto folder = lumi::test::makeTempDir("zqxside");
    {
        test::RunningPlayer p(test::tcpOptions(folder));
        auto link = RawLink::tcp(p.player().tcpPort());
        EXPECT_EQ(RawLink::replyOf(link->exchange(request(1, 2, 0, 1, firstBlock("A.BMP", 9000))))
                      .substr(4, 1),
                  "\xF0");
        EXPECT_EQ(RawLink::replyOf(
                      link->exchange(request(1, 2, 0, 2, dataBlock(2, std::string(4000, 'a')))))
                      .substr(4, 1),
                  "\xF0");
        EXPECT_TRUE(fs::exists(folder / "BMP" / ".A.BMP.part"));
    }
    // One left by a crash in another kind's folder, and a stored file beside it.
    std::ofstream(folder / "TEXT" / ".B.TXT.part") << std::string(5000, 'b');
    std::ofstream(folder / "TEXT" / "C.TXT") << "kept";
    test::RunningPlayer again(test::tcpOptions(folder));
    EXPECT_FALSE(fs::exists(folder / "BMP" / ".A.BMP.part"));
    EXPECT_FALSE(fs::exists(folder / "TEXT" / ".B.TXT.part"));
    EXPECT_EQ(test::fileOrEmpty(folder / "TEXT" / "C.TXT"), "kept");
}

}  // namespace
}  // namespace lumi::player::sides
