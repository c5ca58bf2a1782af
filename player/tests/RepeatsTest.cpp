// Requests that reach the player more than once, and hosts on both lines:
// a copy that comes after the next request or on a new connection runs
// once; a long command inside a running one leaves the link served; an
// upload and each host's walks belong to their line and host.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "player/fuzz/ExecutorDriver.h"
#include "player/tests/PlayerPeers.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::player::repeats {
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

// The reply's code and FNC ("F0 00", "F1 F9"), or "" when none came.
std::string verdict(const std::string& out) {
    const std::string r = RawLink::replyOf(out);
    if (r.size() < 9) return "";
    return hex(r.substr(4, 1)) + " " + hex(r.substr(8, 1));
}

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
std::string playEntry(const std::string& name) {
    std::string e = bytes("01 00") + name;
    e.resize(23, '\0');
    return e;
}
// The play order read from its start (requests `tn` and `tn` + 1) holds
// E.BMP as its first entry, and no second one.
void expectAppendedOnce(RawLink& link, std::uint16_t tn) {
    const std::string first = RawLink::replyOf(link.exchange(request(1, 7, 3, tn)));
    EXPECT_NE(first.find("E.BMP"), std::string::npos) << hex(first);
    const auto n = static_cast<std::uint16_t>(tn + 1);
    const std::string next = RawLink::replyOf(link.exchange(request(1, 7, 4, n)));
    EXPECT_EQ(next.find("E.BMP"), std::string::npos) << "appended twice: " << hex(next);
}
std::string nameRecord(const std::string& name) {
    std::string n = name;
    n.resize(13, '\0');
    return n;
}

std::unique_ptr<RawLink> connect(int port) {
    std::unique_ptr<RawLink> l;
    EXPECT_TRUE(lumi::test::eventually([&] {
        l = RawLink::tcp(port);
        return l->isOpen();
    }));
    return l;
}

// A state-changing request, sent, then another request, then the same
// request again (on the same connection or after the host reconnected).
struct RepeatCase {
    const char* name;
    bool reconnect;
    bool append;  // else a delete
};

class RepeatedRequest : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatedRequest, RunsOnce) {
    const auto folder = lumi::test::makeTempDir("zqxrepeat");
    fs::create_directories(folder / "BMP");
    std::ofstream(folder / "BMP" / "D.BMP") << "stored";
    test::ZqxProcess zqx(folder);
    ASSERT_TRUE(zqx.ready());
    auto link = connect(zqx.port());
    EXPECT_EQ(verdict(link->exchange(request(1, 7, 1, 4001))), "F0 00");  // empty play order
    const std::string x = GetParam().append ? request(1, 7, 2, 4002, playEntry("E.BMP"))
                                            : request(1, 2, 1, 4002, nameRecord("D.BMP"));
    EXPECT_EQ(verdict(link->exchange(x)), "F0 00");
    EXPECT_EQ(hex(RawLink::replyOf(link->exchange(request(1, 0, 5, 4003)))),
              hex(replyFrame(1, 0, 4003, 5, bytes("D9 00"))));
    if (GetParam().reconnect) {
        link.reset();
        link = connect(zqx.port());
    }
    // The copy gets the reply the request got, and does not run again.
    EXPECT_EQ(verdict(link->exchange(x)), "F0 00");
    if (GetParam().append) {
        expectAppendedOnce(*link, 4004);
    } else {
        EXPECT_FALSE(fs::exists(folder / "BMP" / "D.BMP"));
        // A new delete of the same name is a new request: refused.
        EXPECT_EQ(verdict(link->exchange(request(1, 2, 1, 4004, nameRecord("D.BMP")))), "F1 F9");
    }
}

INSTANTIATE_TEST_SUITE_P(Copies, RepeatedRequest,
                         ::testing::Values(RepeatCase{"AppendAfterTheNextRequest", false, true},
                                           RepeatCase{"DeleteAfterTheNextRequest", false, false},
                                           RepeatCase{"AppendAfterAReconnect", true, true},
                                           RepeatCase{"DeleteAfterAReconnect", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A state-changing request on one line, then many requests of the other
// line's host, then the same request again: each line and host keeps its
// own last requests, so the copy still does not run again.
enum class Change { Append, Delete, Time };
struct BusyCase {
    const char* name;
    bool repeatOnSerial;  // else on TCP, with the serial host busy
    Change change;
};

class RepeatBesideABusyHost : public ::testing::TestWithParam<BusyCase> {};

TEST_P(RepeatBesideABusyHost, RunsOnce) {
    const auto folder = lumi::test::makeTempDir("zqxbusyrepeat");
    EXPECT_TRUE(writeSettings(folder, [](WorkingSettings& w) { w.DIP_SW5 = 0xC0; }));  // no modem
    fs::create_directories(folder / "BMP");
    std::ofstream(folder / "BMP" / "D.BMP") << "stored";
    auto serial = RawLink::pty();
    ASSERT_TRUE(serial->isOpen());
    test::ZqxProcess zqx(folder, {"--serial", serial->slavePath()});
    ASSERT_TRUE(zqx.ready());
    auto tcp = connect(zqx.port());
    RawLink& repeating = GetParam().repeatOnSerial ? *serial : *tcp;
    RawLink& busy = GetParam().repeatOnSerial ? *tcp : *serial;
    EXPECT_EQ(verdict(repeating.exchange(request(1, 7, 1, 6001))), "F0 00");  // empty play order
    const Change change = GetParam().change;
    const std::string x = change == Change::Append ? request(1, 7, 2, 6002, playEntry("E.BMP"))
                          : change == Change::Delete
                              ? request(1, 2, 1, 6002, nameRecord("D.BMP"))
                              : request(1, 0, 0, 6002, bytes("0C 00 00 0B 03 2D 01"));
    EXPECT_EQ(verdict(repeating.exchange(x)), "F0 00");
    // More requests than a line and host keeps, from the other host.
    for (std::uint16_t n = 0; n < 40; ++n)
        EXPECT_EQ(hex(RawLink::replyOf(busy.exchange(request(1, 0, 5, 7000 + n)))),
                  hex(replyFrame(1, 0, 7000 + n, 5, bytes("D9 00"))));
    // Stored again: a delete run again would remove it.
    if (change == Change::Delete) std::ofstream(folder / "BMP" / "D.BMP") << "stored again";
    // The other host sets another date: a setting run again would bring back the first.
    if (change == Change::Time) {
        EXPECT_EQ(verdict(busy.exchange(request(1, 0, 0, 7100, bytes("0C 00 00 16 08 33 01")))),
                  "F0 00");
    }
    // The copy gets the reply the request got, and does not run again.
    EXPECT_EQ(verdict(repeating.exchange(x)), "F0 00");
    if (change == Change::Append) {
        expectAppendedOnce(repeating, 6003);
    } else if (change == Change::Delete) {
        EXPECT_EQ(test::fileOrEmpty(folder / "BMP" / "D.BMP"), "stored again");
    } else {
        // Day, month and year of the clock: the other host's.
        const std::string now = RawLink::replyOf(repeating.exchange(request(1, 0, 1, 6003)));
        ASSERT_GE(now.size(), 16u) << hex(now);
        EXPECT_EQ(hex(now.substr(12, 3)), "16 08 33") << hex(now);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Copies, RepeatBesideABusyHost,
    ::testing::Values(BusyCase{"SerialAppendWhileTheTcpHostIsBusy", true, Change::Append},
                      BusyCase{"SerialDeleteWhileTheTcpHostIsBusy", true, Change::Delete},
                      BusyCase{"SerialTimeWhileTheTcpHostIsBusy", true, Change::Time},
                      BusyCase{"TcpAppendWhileTheSerialHostIsBusy", false, Change::Append}),
    [](const auto& info) { return std::string(info.param.name); });

// A last block that leaves the file short of the size its first block
// announced: a block before it went missing (its host took another
// request's OK for it). Refused, and the stored file stays.
TEST(LastBlock, ShortOfTheAnnouncedSizeIsRefusedAndTheStoredFileStays) {
    const auto folder = lumi::test::makeTempDir("zqxshortfile");
    fs::create_directories(folder / "BMP");
    std::ofstream(folder / "BMP" / "F.BMP") << "stored";
    test::ZqxProcess zqx(folder);
    ASSERT_TRUE(zqx.ready());
    auto link = connect(zqx.port());
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 2001, firstBlock("F.BMP", 12)))), "F0 00");
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 2002, dataBlock(2, "abcd")))), "F0 00");
    // Block 3 ("efgh") never came.
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 2004, dataBlock(0, "ijkl")))), "F1 F6");
    EXPECT_EQ(test::fileOrEmpty(folder / "BMP" / "F.BMP"), "stored");
    // A whole upload is stored.
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 2005, firstBlock("F.BMP", 8)))), "F0 00");
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 2006, dataBlock(2, "abcd")))), "F0 00");
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 2007, dataBlock(0, "efgh")))), "F0 00");
    EXPECT_EQ(test::fileOrEmpty(folder / "BMP" / "F.BMP"), "abcdefgh");
}

// A block of an earlier upload, held up on the link, that comes after the
// next upload's first block with the block number that upload awaits: it is
// refused, so that the stored file is never made of two uploads' blocks,
// whether the next upload's own block comes or went missing.
TEST(LateBlock, OfAnEarlierUploadDoesNotJoinTheNextOne) {
    const auto folder = lumi::test::makeTempDir("zqxlateblock");
    fs::create_directories(folder / "BMP");
    std::ofstream(folder / "BMP" / "F.BMP") << "stored";
    test::ZqxProcess zqx(folder);
    ASSERT_TRUE(zqx.ready());
    auto link = connect(zqx.port());
    // The first upload: its block 2 (2102) is held up, its closing block refused.
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 2101, firstBlock("E.BMP", 8)))), "F0 00");
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 2103, dataBlock(0, "wxyz")))), "F1 F6");
    // The next upload, and the earlier block 2 at last.
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 2105, firstBlock("F.BMP", 8)))), "F0 00");
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 2102, dataBlock(2, "stuv")))), "F1 F6");
    // Its own block 2 went missing: the closing block is short, and refused.
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 2107, dataBlock(0, "efgh")))), "F1 F6");
    EXPECT_EQ(test::fileOrEmpty(folder / "BMP" / "F.BMP"), "stored");
    // Again, with its own block 2 after the earlier one.
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 2110, firstBlock("F.BMP", 8)))), "F0 00");
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 2106, dataBlock(2, "stuv")))), "F1 F6");
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 2111, dataBlock(2, "abcd")))), "F0 00");
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 2112, dataBlock(0, "efgh")))), "F0 00");
    EXPECT_EQ(test::fileOrEmpty(folder / "BMP" / "F.BMP"), "abcdefgh");
    EXPECT_FALSE(fs::exists(folder / "BMP" / "E.BMP"));
}

// The first block of an earlier upload, held up on the link, comes while the
// next upload goes on: refused, and that upload stores its own bytes. Once an
// upload has been left a while, a first block of any number starts anew (a
// new host on the line numbers as it likes).
TEST(LateBlock, FirstBlockOfAnEarlierUploadLeavesTheOpenOneBe) {
    const auto folder = lumi::test::makeTempDir("zqxlatefirst");
    fs::create_directories(folder / "BMP");
    std::ofstream(folder / "BMP" / "F.BMP") << "stored";
    test::ZqxProcess zqx(folder);
    ASSERT_TRUE(zqx.ready());
    auto link = connect(zqx.port());
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 2205, firstBlock("F.BMP", 8)))), "F0 00");
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 2201, firstBlock("E.BMP", 4)))), "F1 F6");
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 2206, dataBlock(2, "abcd")))), "F0 00");
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 2207, dataBlock(0, "efgh")))), "F0 00");
    EXPECT_EQ(test::fileOrEmpty(folder / "BMP" / "F.BMP"), "abcdefgh");
    EXPECT_FALSE(fs::exists(folder / "BMP" / "E.BMP"));

    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 2300, firstBlock("F.BMP", 8)))), "F0 00");
    std::this_thread::sleep_for(std::chrono::seconds(11));  // the upload is left
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 2290, firstBlock("E.BMP", 4)))), "F0 00");
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 2291, dataBlock(0, "ijkl")))), "F0 00");
    EXPECT_EQ(test::fileOrEmpty(folder / "BMP" / "E.BMP"), "ijkl");
    EXPECT_EQ(test::fileOrEmpty(folder / "BMP" / "F.BMP"), "abcdefgh");
}

// Request numbers start again at 1 after 10000: a block numbered just after
// the turn belongs to an upload whose first block came just before it.
TEST(LateBlock, NumbersThatStartAgainAfterTenThousandStayInTheUpload) {
    const auto folder = lumi::test::makeTempDir("zqxblockwrap");
    test::ZqxProcess zqx(folder);
    ASSERT_TRUE(zqx.ready());
    auto link = connect(zqx.port());
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 9998, firstBlock("G.BMP", 8)))), "F0 00");
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 9999, dataBlock(2, "abcd")))), "F0 00");
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 1, dataBlock(0, "efgh")))), "F0 00");
    EXPECT_EQ(test::fileOrEmpty(folder / "BMP" / "G.BMP"), "abcdefgh");
    // A block numbered just before a first block that came after the turn.
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 3, firstBlock("G.BMP", 8)))), "F0 00");
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 9997, dataBlock(2, "stuv")))), "F1 F6");
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 4, dataBlock(2, "ijkl")))), "F0 00");
    EXPECT_EQ(verdict(link->exchange(request(1, 2, 0, 5, dataBlock(0, "mnop")))), "F0 00");
    EXPECT_EQ(test::fileOrEmpty(folder / "BMP" / "G.BMP"), "ijklmnop");
}

std::unique_ptr<RawLink> connectFrom(int port, const std::string& from) {
    std::unique_ptr<RawLink> l;
    EXPECT_TRUE(lumi::test::eventually([&] {
        l = RawLink::tcp(port, from);
        return l->isOpen();
    })) << from;
    return l;
}

// A host reconnects and resends its append after ten other hosts, each from
// an address of its own, sent more requests each than a host keeps: the
// quiet host's request is still known, and runs once.
TEST(RepeatAfterManyHosts, RunsOnce) {
    const auto folder = lumi::test::makeTempDir("zqxmanyhosts");
    test::ZqxProcess zqx(folder);
    ASSERT_TRUE(zqx.ready());
    auto link = connectFrom(zqx.port(), "127.0.0.2");
    EXPECT_EQ(verdict(link->exchange(request(1, 7, 1, 3001))), "F0 00");  // empty play order
    const std::string x = request(1, 7, 2, 3002, playEntry("E.BMP"));
    EXPECT_EQ(verdict(link->exchange(x)), "F0 00");
    link.reset();
    for (int h = 3; h <= 12; ++h) {
        auto other = connectFrom(zqx.port(), "127.0.0." + std::to_string(h));
        for (std::uint16_t n = 0; n < 40; ++n) {
            const auto tn = static_cast<std::uint16_t>(h * 100 + n);
            ASSERT_EQ(hex(RawLink::replyOf(other->exchange(request(1, 0, 5, tn)))),
                      hex(replyFrame(1, 0, tn, 5, bytes("D9 00"))))
                << "host " << h;
        }
    }
    link = connectFrom(zqx.port(), "127.0.0.2");
    // The copy gets the reply the request got, and does not run again.
    EXPECT_EQ(verdict(link->exchange(x)), "F0 00");
    expectAppendedOnce(*link, 3003);
}

// A copy of an append held up on the link comes after forty later requests of
// the same host: still known, and it does not run again.
TEST(RepeatAfterManyOwnRequests, RunsOnce) {
    const auto folder = lumi::test::makeTempDir("zqxmanyown");
    test::ZqxProcess zqx(folder);
    ASSERT_TRUE(zqx.ready());
    auto link = connect(zqx.port());
    EXPECT_EQ(verdict(link->exchange(request(1, 7, 1, 4001))), "F0 00");  // empty play order
    const std::string x = request(1, 7, 2, 4002, playEntry("E.BMP"));
    EXPECT_EQ(verdict(link->exchange(x)), "F0 00");
    for (std::uint16_t n = 0; n < 40; ++n) {
        const auto tn = static_cast<std::uint16_t>(4003 + n);
        ASSERT_EQ(hex(RawLink::replyOf(link->exchange(request(1, 0, 5, tn)))),
                  hex(replyFrame(1, 0, tn, 5, bytes("D9 00"))));
    }
    EXPECT_EQ(verdict(link->exchange(x)), "F0 00");
    expectAppendedOnce(*link, 4100);
}

// One host fills the whole memory with its requests, and another host sends
// more: the entries of the host past its share go, not a quiet host's, whose
// resend is still known and does not run again.
TEST(RepeatAfterAFullMemory, RunsOnce) {
    const auto folder = lumi::test::makeTempDir("zqxfullmemory");
    test::ZqxProcess zqx(folder);
    ASSERT_TRUE(zqx.ready());
    auto quiet = connectFrom(zqx.port(), "127.0.0.2");
    EXPECT_EQ(verdict(quiet->exchange(request(1, 7, 1, 5001))), "F0 00");  // empty play order
    const std::string x = request(1, 7, 2, 5002, playEntry("E.BMP"));
    EXPECT_EQ(verdict(quiet->exchange(x)), "F0 00");
    quiet.reset();
    auto busy = connectFrom(zqx.port(), "127.0.0.3");
    for (std::uint16_t n = 1; n <= 4200; ++n)
        ASSERT_EQ(hex(RawLink::replyOf(busy->exchange(request(1, 0, 5, n)))),
                  hex(replyFrame(1, 0, n, 5, bytes("D9 00"))))
            << n;
    busy.reset();
    auto other = connectFrom(zqx.port(), "127.0.0.4");
    for (std::uint16_t n = 6001; n <= 6010; ++n)
        ASSERT_EQ(hex(RawLink::replyOf(other->exchange(request(1, 0, 5, n)))),
                  hex(replyFrame(1, 0, n, 5, bytes("D9 00"))));
    other.reset();
    quiet = connectFrom(zqx.port(), "127.0.0.2");
    EXPECT_EQ(verdict(quiet->exchange(x)), "F0 00");
    expectAppendedOnce(*quiet, 5003);
}

// A long command that comes while another runs: answered at once, the running
// one ends, and while the new one runs a stop is answered within seconds.
struct LongCase {
    const char* name;
    bool showFiles;  // else a scroll message, then a text message holding a scroll
};

class LongInsideLong : public ::testing::TestWithParam<LongCase> {};

const std::string kLongText(220, 'T');
const std::string kScrollCode =
    "\x1B"
    "000000" +
    kLongText + "\x1B";

TEST_P(LongInsideLong, TheLinkStaysServed) {
    const auto folder = lumi::test::makeTempDir("zqxlonglong");
    fs::create_directories(folder / "TEXT");
    std::ofstream(folder / "TEXT" / "S1.TXT", std::ios::binary) << kScrollCode;
    std::ofstream(folder / "TEXT" / "S2.TXT", std::ios::binary) << kScrollCode;
    test::ZqxProcess zqx(folder);
    ASSERT_TRUE(zqx.ready());
    auto link = connect(zqx.port());
    const std::string first = GetParam().showFiles
                                  ? request(1, 2, 2, 5001, nameRecord("S1.TXT"))
                                  : request(1, 1, 1, 5001, scrollRecord(0, 0, 0, kLongText));
    const std::string second = GetParam().showFiles
                                   ? request(1, 2, 2, 5002, nameRecord("S2.TXT"))
                                   : request(1, 1, 0, 5002, std::string("\0\0\0", 3) + kScrollCode);
    link->send(first);
    EXPECT_EQ(hex(link->readUntil([](const std::string& b) { return b.size() >= 2; }, 3000)),
              hex(kAck));
    link->readFor(500);
    // The second is answered at once; the first ends and is answered.
    EXPECT_EQ(hex(link->exchange(second, true, 5000)), hex(kAck + replyFrame(1, 0xF0, 5002, 0)));
    const std::string firstReply = link->readUntil(test::hasReply, 5000);
    EXPECT_EQ(hex(RawLink::replyOf(firstReply)), hex(replyFrame(1, 0xF0, 5001, 0)));
    link->send(kAck);
    link->readFor(500);
    // The second runs now (about half a minute); a stop is answered within seconds.
    const auto began = Clock::now();
    EXPECT_EQ(hex(link->exchange(request(1, 7, 7, 5003), true, 5000)),
              hex(kAck + replyFrame(1, 0xF0, 5003, 0)));
    EXPECT_LT(Clock::now() - began, std::chrono::seconds(3));
    EXPECT_EQ(hex(RawLink::replyOf(link->exchange(request(1, 0, 5, 5004), true, 5000))),
              hex(replyFrame(1, 0, 5004, 5, bytes("D9 00"))));
}

// The product's host passes the first command's late answer over without a
// verdict and sends its next request at once: the player, awaiting the
// verdict, takes that request and answers it.
TEST_P(LongInsideLong, TheNextRequestIsServedWhileTheFirstsVerdictIsAwaited) {
    const auto folder = lumi::test::makeTempDir("zqxlongnext");
    fs::create_directories(folder / "TEXT");
    std::ofstream(folder / "TEXT" / "S1.TXT", std::ios::binary) << kScrollCode;
    std::ofstream(folder / "TEXT" / "S2.TXT", std::ios::binary) << kScrollCode;
    test::ZqxProcess zqx(folder);
    ASSERT_TRUE(zqx.ready());
    auto link = connect(zqx.port());
    const std::string first = GetParam().showFiles
                                  ? request(1, 2, 2, 5101, nameRecord("S1.TXT"))
                                  : request(1, 1, 1, 5101, scrollRecord(0, 0, 0, kLongText));
    const std::string second = GetParam().showFiles
                                   ? request(1, 2, 2, 5102, nameRecord("S2.TXT"))
                                   : request(1, 1, 0, 5102, std::string("\0\0\0", 3) + kScrollCode);
    link->send(first);
    EXPECT_EQ(hex(link->readUntil([](const std::string& b) { return b.size() >= 2; }, 3000)),
              hex(kAck));
    link->readFor(500);
    EXPECT_EQ(hex(link->exchange(second, true, 5000)), hex(kAck + replyFrame(1, 0xF0, 5102, 0)));
    const std::string firstReply = link->readUntil(test::hasReply, 5000);
    EXPECT_EQ(hex(RawLink::replyOf(firstReply)), hex(replyFrame(1, 0xF0, 5101, 0)));
    // No verdict: the stop goes at once, and is answered well within the
    // player's wait for the verdict.
    const auto began = Clock::now();
    EXPECT_EQ(hex(link->exchange(request(1, 7, 7, 5103), true, 5000)),
              hex(kAck + replyFrame(1, 0xF0, 5103, 0)));
    EXPECT_LT(Clock::now() - began, std::chrono::milliseconds(2500));
    EXPECT_EQ(hex(RawLink::replyOf(link->exchange(request(1, 0, 5, 5104), true, 5000))),
              hex(replyFrame(1, 0, 5104, 5, bytes("D9 00"))));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, LongInsideLong,
    ::testing::Values(LongCase{"TextMessageHoldingAScrollDuringAScrollMessage", false},
                      LongCase{"ShowFileOfAScrollingTextDuringAShowFile", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A host on the serial line and one on TCP at once.
class BothHosts : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = lumi::test::makeTempDir("zqxbothhosts");
        EXPECT_TRUE(
            writeSettings(folder, [](WorkingSettings& w) { w.DIP_SW5 = 0xC0; }));  // no modem
        serial = RawLink::pty();
        PlayerOptions o = test::tcpOptions(folder);
        o.serialDevice = serial->slavePath();
        player = std::make_unique<test::RunningPlayer>(o);
        tcp = connect(player->player().tcpPort());
    }
    std::string stored(const std::string& name) const {
        return test::fileOrEmpty(folder / "BMP" / name);
    }
    void upload(RawLink& l, const std::string& name, std::uint16_t tn) {
        EXPECT_EQ(verdict(l.exchange(request(1, 2, 0, tn, firstBlock(name, 4)))), "F0 00");
        EXPECT_EQ(verdict(l.exchange(request(1, 2, 0, tn + 1, dataBlock(0, "abcd")))), "F0 00");
    }
    fs::path folder;
    std::unique_ptr<RawLink> serial;
    std::unique_ptr<test::RunningPlayer> player;
    std::unique_ptr<RawLink> tcp;
};

// A delete from the other line of another file leaves the upload under way alone.
TEST_F(BothHosts, DeleteOfAnotherFileLeavesTheUploadAlone) {
    const std::string a(100, 'a'), b(60, 'b');
    EXPECT_EQ(verdict(tcp->exchange(request(1, 2, 0, 1, firstBlock("T.BMP", 160)))), "F0 00");
    EXPECT_EQ(verdict(tcp->exchange(request(1, 2, 0, 2, dataBlock(2, a)))), "F0 00");
    EXPECT_EQ(verdict(serial->exchange(request(1, 2, 1, 1, nameRecord("OTHER.BMP")))), "F1 F9");
    EXPECT_EQ(verdict(tcp->exchange(request(1, 2, 0, 3, dataBlock(0, b)))), "F0 00");
    EXPECT_EQ(stored("T.BMP"), a + b);
    // A delete that names the file being received ends its upload.
    EXPECT_EQ(verdict(tcp->exchange(request(1, 2, 0, 4, firstBlock("U.BMP", 160)))), "F0 00");
    EXPECT_EQ(verdict(serial->exchange(request(1, 2, 1, 2, nameRecord("U.BMP")))), "F0 00");
    EXPECT_EQ(verdict(tcp->exchange(request(1, 2, 0, 5, dataBlock(2, a)))), "F1 F9");
    EXPECT_FALSE(fs::exists(folder / "BMP" / ".U.BMP.part"));
}

// The TCP host reconnects in the middle of an upload and goes on; the
// serial host's blocks are still refused.
TEST_F(BothHosts, UploadGoesOnAfterItsHostReconnects) {
    const std::string a(100, 'a'), b(60, 'b');
    EXPECT_EQ(verdict(tcp->exchange(request(1, 2, 0, 11, firstBlock("R.BMP", 160)))), "F0 00");
    EXPECT_EQ(verdict(tcp->exchange(request(1, 2, 0, 12, dataBlock(2, a)))), "F0 00");
    tcp.reset();
    tcp = connect(player->player().tcpPort());
    EXPECT_EQ(verdict(serial->exchange(request(1, 2, 0, 13, dataBlock(0, b)))), "F1 F9");
    EXPECT_EQ(verdict(tcp->exchange(request(1, 2, 0, 13, dataBlock(0, b)))), "F0 00");
    EXPECT_EQ(stored("R.BMP"), a + b);
}

// While the serial host's scroll message runs, the TCP host's read is served
// from inside it. The TCP host sends no verdict and its next request at
// once: that request, begun in the wait for the read's verdict, is read on
// from its own line and answered.
TEST_F(BothHosts, ARequestBegunInTheVerdictWaitOfAReadServedInsideACommandIsAnswered) {
    serial->send(request(1, 1, 1, 7001, scrollRecord(0, 0, 0, kLongText)));
    EXPECT_EQ(hex(serial->readUntil([](const std::string& b) { return b.size() >= 2; }, 3000)),
              hex(kAck));
    serial->readFor(500);
    ASSERT_TRUE(tcp->send(request(1, 0, 5, 7002)));
    EXPECT_EQ(hex(RawLink::replyOf(tcp->readUntil(test::hasReply, 5000))),
              hex(replyFrame(1, 0, 7002, 5, bytes("D9 00"))));
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(hex(tcp->exchange(request(1, 0, 5, 7003), true, 5000)),
              hex(kAck + replyFrame(1, 0, 7003, 5, bytes("D9 00"))));
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(2500));
}

// Each host walks the directory and the play order on its own.
TEST_F(BothHosts, EachHostHasItsOwnWalks) {
    upload(*tcp, "A.BMP", 21);
    upload(*tcp, "B.BMP", 23);
    upload(*tcp, "C.BMP", 25);
    auto name = [](const std::string& out) {
        const std::string r = RawLink::replyOf(out);
        return r.size() > 27 ? std::string(r.c_str() + 15) : std::string();
    };
    EXPECT_EQ(name(tcp->exchange(request(1, 8, 0, 30))).substr(0, 5), "A.BMP");
    EXPECT_EQ(name(serial->exchange(request(1, 8, 0, 30))).substr(0, 5), "A.BMP");
    EXPECT_EQ(name(tcp->exchange(request(1, 8, 1, 31))).substr(0, 5), "B.BMP");
    EXPECT_EQ(name(serial->exchange(request(1, 8, 1, 31))).substr(0, 5), "B.BMP");
    EXPECT_EQ(name(tcp->exchange(request(1, 8, 1, 32))).substr(0, 5), "C.BMP");
    EXPECT_EQ(name(serial->exchange(request(1, 8, 1, 32))).substr(0, 5), "C.BMP");

    EXPECT_EQ(verdict(tcp->exchange(request(1, 7, 1, 40))), "F0 00");
    EXPECT_EQ(verdict(tcp->exchange(request(1, 7, 2, 41, playEntry("A.BMP")))), "F0 00");
    EXPECT_EQ(verdict(tcp->exchange(request(1, 7, 2, 42, playEntry("B.BMP")))), "F0 00");
    auto entry = [](const std::string& out) { return RawLink::replyOf(out); };
    EXPECT_NE(entry(tcp->exchange(request(1, 7, 3, 43))).find("A.BMP"), std::string::npos);
    EXPECT_NE(entry(serial->exchange(request(1, 7, 3, 43))).find("A.BMP"), std::string::npos);
    EXPECT_NE(entry(tcp->exchange(request(1, 7, 4, 44))).find("B.BMP"), std::string::npos);
    EXPECT_NE(entry(serial->exchange(request(1, 7, 4, 44))).find("B.BMP"), std::string::npos);
}

}  // namespace
}  // namespace lumi::player::repeats
