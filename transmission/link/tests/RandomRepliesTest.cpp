// Random and mutated bytes from a display, fed to the readers and to the
// engine itself: nothing may crash, hang or trip a sanitizer, and only a
// well-formed reply may count as good.

#include <gtest/gtest.h>

#include <random>

#include "platform/Clock.h"
#include "platform/RegAccess.h"
#include "transmission/link/PipeTransport.h"
#include "transmission/link/classrOutPutRoutines.h"
#include "transmission/link/classrTransRoutines.h"
#include "transmission/link/tests/LinkPeers.h"
#include "transmission/link/tests/ScriptedDisplay.h"
#include "transmission/protocol/AckReader.h"
#include "transmission/protocol/FrameReader.h"
#include "transmission/protocol/ProtocolFrame.h"
#include "transmission/protocol/TransHelpers.h"

namespace lumi {
namespace {

using test::ScriptedDisplay;

// Returns between 0 and maxLen bytes, both ends included.
std::string randomBytes(std::mt19937& rng, std::size_t maxLen) {
    std::uniform_int_distribution<std::size_t> len(0, maxLen);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> special(0, 7);
    std::string out(len(rng), '\0');
    // Lean towards the protocol's control bytes so that frames actually form.
    for (auto& c : out) {
        const int s = special(rng);
        // Three of the eight draws give a control byte. A 10 02 pair then turns up about once in
        // 60 positions, against once in 65536 with evenly spread bytes.
        c = static_cast<char>(s == 0 ? 0x10 : s == 1 ? 0x02 : s == 2 ? 0x03 : byte(rng));
    }
    return out;
}

// Works on its own copy and makes one to three edits, each at a random place: flip one bit, delete
// a byte, insert a 0x10, cut the tail or insert a random byte. It stops early when the string runs
// empty, as the position is taken modulo the size.
std::string mutate(std::mt19937& rng, std::string s) {
    std::uniform_int_distribution<int> what(0, 4);
    std::uniform_int_distribution<int> byte(0, 255);
    const int edits = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < edits && !s.empty(); ++i) {
        const std::size_t at = rng() % s.size();
        switch (what(rng)) {
            case 0:
                s[at] = static_cast<char>(s[at] ^ (1 << (rng() % 8)));
                break;
            case 1:
                s.erase(at, 1);
                break;
            case 2:
                // An extra 0x10 upsets the doubling rule, so the bytes after it can be read as a
                // frame end or a broken frame.
                s.insert(at, 1, '\x10');
                break;
            case 3:
                // Keeps only what lies before the position; at 0 nothing is left and the loop
                // ends.
                s.resize(at);
                break;
            default:
                s.insert(at, 1, static_cast<char>(byte(rng)));
                break;
        }
    }
    return s;
}

// A reply that fits CMD 7, FNC 1: to node 0 from node 1, code F0, with 0 to 39 random data bytes
// and a correct check byte.
std::string goodReply(std::mt19937& rng) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::string data(rng() % 40, '\0');
    for (auto& c : data) c = static_cast<char>(byte(rng));
    return ScriptedDisplay::replyFrame(0, 1, 0xF0, 0, 1, 1, data, false);
}

TEST(RandomReplies, ReadersAndJudgementHoldTheirShape) {
    // The fixed seed makes a failing round come up again on the next run.
    std::mt19937 rng(20261216);
    for (int round = 0; round < 20000; ++round) {
        // Odd rounds use noise, even rounds a damaged reply behind its 10 06 acknowledgement.
        const std::string input =
            round % 2 ? randomBytes(rng, 300) : mutate(rng, "\x10\x06" + goodReply(rng));
        FrameReader reader(1024);
        for (char b : input) {
            const auto step = reader.feed(b);
            if (step == FrameReader::Step::TooLong) break;
            if (step != FrameReader::Step::Complete) continue;
            const std::string f = reader.frame();
            // The shortest frame is 10 02, 10 03 and the check byte, which is 5 bytes. The check
            // byte comes last, so 10 03 sits three from the end.
            ASSERT_GE(f.size(), 5u);
            EXPECT_EQ(f.substr(0, 2), "\x10\x02");
            EXPECT_EQ(f.substr(f.size() - 3, 2), "\x10\x03");
            const auto v = judgeReply(7, 1, f, false);
            // Tested in one direction only: a good verdict must have the length and code of a
            // finished reply, while a bad verdict may have many causes.
            if (v.good) {
                EXPECT_GE(f.size(), kMinReplyBytes);
                EXPECT_EQ(v.lastCmd, kReplyDone);
            }
            // A completed reader is replaced by a new one, so later frames in the same input are
            // examined as well.
            reader = FrameReader(1024);
        }
        AckReader ack(64);
        for (char b : input)
            if (ack.feed(b) != AckReader::Step::More) break;
        EXPECT_LE(ack.held().size(), 2u);
        // Doubling and undoubling must return the input unchanged, including lone or repeated 0x10
        // bytes.
        EXPECT_EQ(UnstuffDle(StuffDle(input)), input);
    }
}

TEST(RandomReplies, EngineSurvivesAnyReply) {
    SetRegValue("Lumicue3", "Settings", "MessageResponseTime", "50");
    // No retries, so a bad answer costs one pass per round.
    SetRegValue("Lumicue3", "Settings", "TransmitRetry", "0");
    SetRegValue("Lumicue3", "Settings", "DebugMode", "Off");
    ManualClock manual;
    test::ScopedClock useClock{manual};
    std::mt19937 rng(7);
    int good = 0;
    for (int round = 0; round < 300; ++round) {
        const std::string answer =
            round % 3 == 0 ? randomBytes(rng, 200) : mutate(rng, "\x10\x06" + goodReply(rng));
        // New objects each round, so nothing a bad reply leaves behind can affect the next one.
        classrTransVars vars;
        classrOutPutRoutines link(vars);
        classrTransRoutines engine(vars, link);
        bool answered = false;
        link.attachTransport(std::make_unique<PipeTransport>([&](std::string_view in) {
                                 // A request frame is at least 12 bytes: 2 to start, 7 of header,
                                 // 2 to end and the check. Acknowledgements and 4-byte inquiries
                                 // are shorter and get nothing, and only the first request is
                                 // answered.
                                 if (answered || in.size() < 12) return std::string();
                                 answered = true;
                                 return answer;
                             }),
                             round % 2 ? DirectConnect : NetworkConnect);
        std::string reply;
        bool broadcast = false;
        const bool ok = engine.TransmitPacket(7, 1, 12, "", reply, broadcast, "");
        if (ok) {
            ++good;
            // Whatever the engine accepted must also pass the reply check on its own.
            EXPECT_TRUE(judgeReply(7, 1, reply, false).good);
        }
        // The flag has to be down after a failed exchange as well as after a good one.
        EXPECT_FALSE(vars.m_Transmitting);
    }
    // Guards against an empty pass: some replies must survive the edits, or the check on accepted
    // replies would never have run.
    EXPECT_GT(good, 0);
    SetRegValue("Lumicue3", "Settings", "MessageResponseTime", "5000");
    SetRegValue("Lumicue3", "Settings", "TransmitRetry", "3");
}

}  // namespace
}  // namespace lumi
