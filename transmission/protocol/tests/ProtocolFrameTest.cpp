/*
 * Checks the serial framing from both ends. On the sending side, request frames and inquiries are
 * compared with fixed bytes, and the one-pass writer with a slower construction from the stuffing
 * and check-byte helpers. On the receiving side, FrameReader and AckReader take one byte at a time
 * until a step other than More, and judgeReply turns a complete reply into a verdict with its
 * error text. Old and new mode differ in a marker byte and in how zero bytes count towards the
 * check byte.
 */
#include <gtest/gtest.h>

#include <random>

#include "transmission/link/tests/ByteText.h"
#include "transmission/protocol/AckReader.h"
#include "transmission/protocol/ByteRoutines.h"
#include "transmission/protocol/FrameReader.h"
#include "transmission/protocol/ProtocolFrame.h"
#include "transmission/protocol/TransHelpers.h"

namespace lumi {
namespace {

using test::bytes;
using test::hex;

// Both data and wire are hex text that bytes() turns into raw bytes before the comparison.
struct FrameCase {
    const char* name;
    std::uint8_t dst, cmd, fnc;
    std::uint16_t transNum;
    const char* data;
    bool newMode;
    const char* wire;
};

class RequestFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(RequestFrames, GoldenBytes) {
    const auto& c = GetParam();
    EXPECT_EQ(hex(buildRequestFrame(c.dst, c.cmd, c.fnc, c.transNum, bytes(c.data), c.newMode)),
              hex(bytes(c.wire)));
}

// A frame is 10 02, node, 00, command, 00 or AA for new mode, transaction number low byte first,
// function, data, 10 03 and a check byte. The check byte is the negated low byte of the body sum:
// OldMode has 01 + 07 + 05 + 01 = 0E, giving F2. New mode counts a zero byte as 1, so NewMode has
// 01 + 01 + 07 + AA + 05 + 01 + 01 = BA, giving 46. A 10 in the body is doubled but summed once,
// while a check byte of 10 is sent single.
INSTANTIATE_TEST_SUITE_P(
    Frames, RequestFrames,
    ::testing::Values(
        FrameCase{"OldMode", 1, 7, 1, 5, "", false, "10 02 01 00 07 00 05 00 01 10 03 F2"},
        FrameCase{"NewMode", 1, 7, 1, 5, "", true, "10 02 01 00 07 AA 05 00 01 10 03 46"},
        FrameCase{"TransactionSixteenStuffed", 1, 9, 1, 16, "41", false,
                  "10 02 01 00 09 00 10 10 00 01 41 10 03 A4"},
        FrameCase{"NodeSixteenStuffed", 16, 7, 1, 5, "", false,
                  "10 02 10 10 00 07 00 05 00 01 10 03 E3"},
        FrameCase{"NodeSixteenNewMode", 16, 7, 1, 5, "", true,
                  "10 02 10 10 00 07 AA 05 00 01 10 03 37"},
        FrameCase{"CheckByteSixteenSentOnce", 1, 7, 1, 5, "E2", false,
                  "10 02 01 00 07 00 05 00 01 E2 10 03 10"},
        FrameCase{"CheckByteSixteenNewMode", 1, 7, 1, 5, "36", true,
                  "10 02 01 00 07 AA 05 00 01 36 10 03 10"},
        FrameCase{"DataSixteenDoubledCountedOnce", 1, 7, 1, 5, "10 10", false,
                  "10 02 01 00 07 00 05 00 01 10 10 10 10 10 03 D2"},
        FrameCase{"ZeroDataNewMode", 1, 7, 1, 5, "00 00 00", true,
                  "10 02 01 00 07 AA 05 00 01 00 00 00 10 03 43"},
        FrameCase{"DisplayTypeRequest", 1, 0, 2, 1, "", false,
                  "10 02 01 00 00 00 01 00 02 10 03 FC"},
        FrameCase{"HighTransactionNumber", 1, 7, 1, 10000, "", false,
                  "10 02 01 00 07 00 10 10 27 01 10 03 C0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The one-pass frame writer against stuffing the body and summing the stuffed
// text, for random bodies full of 10h and 00h, into a buffer holding an older
// frame.
TEST(RequestFrames, WrittenFrameMatchesStuffedBodyAndItsCheckByte) {
    // The fixed seed repeats the same bodies on each run, so a failing round number can be
    // reproduced.
    std::mt19937 rng(7);
    std::string reused = "stale bytes of an earlier, longer frame";
    for (int round = 0; round < 400; ++round) {
        // The first 20 rounds cover the sizes 0 to 19 one by one; later ones vary up to 2999
        // bytes.
        const std::size_t size = round < 20 ? static_cast<std::size_t>(round) : rng() % 3000;
        std::string data(size, '\0');
        for (auto& c : data) {
            const unsigned pick = rng() % 4;
            c = static_cast<char>(pick == 0 ? 0x10 : pick == 1 ? 0x00 : rng() & 0xFF);
        }
        // The header fields are forced to 10h or 00h at different intervals so that stuffing and
        // zero counting meet in changing combinations. A transaction number of 1010h needs both of
        // its bytes doubled.
        const auto dst = static_cast<std::uint8_t>(round % 3 == 0 ? 0x10 : rng() & 0xFF);
        const auto cmd = static_cast<std::uint8_t>(round % 5 == 0 ? 0x00 : rng() & 0xFF);
        const auto fnc = static_cast<std::uint8_t>(round % 7 == 0 ? 0x10 : rng() & 0xFF);
        const auto tn = static_cast<std::uint16_t>(round % 4 == 0 ? 0x1010 : rng() & 0xFFFF);
        const bool newMode = (round & 1) != 0;
        // The expected frame stuffs the body first and sums the stuffed text, so CalcStuffedBCC
        // has to count a doubled 10h once.
        const std::string stuffed = StuffDle(requestBody(dst, cmd, fnc, tn, data, newMode));
        const std::string expected = std::string{'\x10', '\x02'} + stuffed +
                                     std::string{'\x10', '\x03'} +
                                     static_cast<char>(CalcStuffedBCC(stuffed, newMode));
        // The buffer still holds the previous frame, which shows that the writer replaces old
        // content and does not append to it.
        writeRequestFrame(reused, dst, cmd, fnc, tn, data, newMode);
        ASSERT_EQ(hex(reused), hex(expected)) << "round " << round;
        ASSERT_EQ(buildRequestFrame(dst, cmd, fnc, tn, data, newMode), expected);
    }
}

// An inquiry is 10 05, the node and a check byte over the node alone. Node 16 is not doubled here.
// Node 0 sums to 0 in old mode but counts as 1 in new mode, hence 00 against FF.
TEST(Inquiry, CheckByteOfTheNodeInEitherMode) {
    EXPECT_EQ(hex(buildInquiry(1, false)), "10 05 01 FF");
    EXPECT_EQ(hex(buildInquiry(16, false)), "10 05 10 F0");
    EXPECT_EQ(hex(buildInquiry(0, true)), "10 05 00 FF");
    EXPECT_EQ(hex(buildInquiry(0, false)), "10 05 00 00");
}

TEST(TransHelpers, HandshakeTests) {
    EXPECT_TRUE(IsAck(bytes("10 06")));
    // The start of a reply frame counts as an acknowledgement too.
    EXPECT_TRUE(IsAck(bytes("10 02 01")));
    EXPECT_FALSE(IsAck(bytes("10")));
    EXPECT_FALSE(IsAck(bytes("10 15")));
    EXPECT_TRUE(IsNak(bytes("10 15")));
    EXPECT_FALSE(IsNak(bytes("15")));
    // The verdict sits in the fifth byte, F0 for good and F1 for an error, so four bytes are not
    // enough.
    EXPECT_TRUE(IsReplyOK(bytes("10 02 00 01 F0")));
    EXPECT_FALSE(IsReplyOK(bytes("10 02 00 01")));
    EXPECT_TRUE(IsReplyError(bytes("10 02 00 01 F1")));
    EXPECT_FALSE(IsReplyError(bytes("10 02 00 01 F0")));
}

TEST(TransHelpers, StuffingAndNulRoutines) {
    EXPECT_EQ(hex(StuffDle(bytes("01 10 02 10"))), "01 10 10 02 10 10");
    // Pairs collapse from the left, so of three 10h at the end two remain: one from the pair and
    // the unpaired last one.
    EXPECT_EQ(hex(UnstuffDle(bytes("01 10 10 02 10 10 10"))), "01 10 02 10 10");
    EXPECT_EQ(hex(UnstuffDle(bytes("10"))), "10");
    EXPECT_EQ(UnstuffDle(StuffDle(bytes("10 10 10 00 10"))), bytes("10 10 10 00 10"));
    // The explicit length is needed because a plain literal would already end at its inner NUL.
    EXPECT_EQ(TrimAtNul(std::string("AB\0CD", 5)), "AB");
    EXPECT_EQ(TrimAtNul(std::string("\0A", 2)), "");
    EXPECT_EQ(TrimAtNul("ABC"), "ABC");
    EXPECT_EQ(PadWithNul("AB", 4), std::string("AB\0\0", 4));
    // Padding does not shorten a text that is already longer than the width.
    EXPECT_EQ(PadWithNul("ABCDE", 4), "ABCDE");
    EXPECT_EQ(hexText(0xF0), "F0");
    EXPECT_EQ(hexText(7), "7");
    EXPECT_EQ(hexText(0), "0");
}

TEST(CodeTexts, Tables) {
    EXPECT_EQ(LookUpCommandErrorCode(0), "COMMAND ERROR");
    EXPECT_EQ(LookUpCommandErrorCode(0xF0), "MESSAGE OK");
    EXPECT_EQ(LookUpCommandErrorCode(255), "No Command Received");
    EXPECT_EQ(LookUpCommandErrorCode(0xF1), "");
    EXPECT_EQ(LookUpFunctionErrorCode(4), "Message Block out of sequence");
    EXPECT_EQ(LookUpFunctionErrorCode(0xF9), "File Not Found");
    EXPECT_EQ(LookUpFunctionErrorCode(6), "Command Error Unknown");
}

TEST(JudgeReply, EchoAndDoneAreGood) {
    // The reply repeats command 7 and function 3, which counts as success; the verdict then
    // reports F0 and 0 and not the echoed codes.
    auto v = judgeReply(7, 3, bytes("10 02 00 00 07 00 05 00 03 10 03 F1"), false);
    EXPECT_TRUE(v.good);
    EXPECT_EQ(v.lastCmd, 0xF0);
    EXPECT_EQ(v.lastFnc, 0);
    v = judgeReply(2, 0, bytes("10 02 00 00 F0 00 05 00 00 10 03 0B"), false);
    EXPECT_TRUE(v.good);
}

TEST(JudgeReply, FailureTexts) {
    auto v = judgeReply(7, 3, bytes("10 02 00 00 00 00 05 00 01 10 03 FA"), false);
    EXPECT_FALSE(v.good);
    EXPECT_EQ(v.message,
              "Xmit Error - CMD:[0] COMMAND ERROR - FNC:[1] Function Not Supported for CMD:[7] - "
              "FNC:[3] ");
    EXPECT_EQ(v.lastCmd, 0);
    EXPECT_EQ(v.lastFnc, 1);

    v = judgeReply(2, 0, bytes("10 02 00 00 F1 00 05 00 04 10 03 06"), false);
    // Code F1 has no text in the command table, which leaves two spaces before the dash.
    EXPECT_EQ(
        v.message,
        "Xmit Error - CMD:[F1]  - FNC:[4] Message Block out of sequence for CMD:[2] - FNC:[0] ");
    EXPECT_EQ(v.lastCmd, 0xF1);

    // Without its check byte the reply is not good, yet there is no message, and lastCmd still
    // names the command that was sent.
    v = judgeReply(7, 1, bytes("10 02 00 00 F0 00 05 00 01 10 03"), false);
    EXPECT_FALSE(v.good);
    EXPECT_EQ(v.message, "");
    EXPECT_EQ(v.lastCmd, 7);

    // The body sums to F0 + 05 + 01 = F6, so the check byte should be 0A and 00 fails.
    v = judgeReply(7, 1, bytes("10 02 00 00 F0 00 05 00 01 10 03 00"), false);
    EXPECT_EQ(v.message, "Xmit Error - Checksum Failed for CMD:[7] - FNC:[1] ");

    // 0A fits this body, but 11 stands where the closing 10 belongs, so the text reports an
    // incomplete response.
    v = judgeReply(7, 1, bytes("10 02 00 00 F0 00 05 00 01 11 03 0A"), false);
    EXPECT_EQ(v.message, "Xmit Error - Response Incomplete for CMD:[7] - FNC:[1] ");
}

TEST(JudgeReply, NewModeCountsZeroBytes) {
    // Body 00 00 F0 AA 05 00 01: 1 + 1 + F0 + AA + 5 + 1 + 1 = 1A3 -> 5D.
    EXPECT_TRUE(judgeReply(7, 1, bytes("10 02 00 00 F0 AA 05 00 01 10 03 5D"), true).good);
    // Old mode skips the zero bytes and gets F0 + AA + 05 + 01 = 1A0, which asks for 60 and not
    // 5D.
    EXPECT_FALSE(judgeReply(7, 1, bytes("10 02 00 00 F0 AA 05 00 01 10 03 5D"), false).good);
}

TEST(ReplyTransactionNumber, LowByteFirst) {
    // The number is read from the seventh and eighth bytes of an unstuffed reply: 10 27 is 2710h =
    // 10000. With just seven bytes there is no result.
    EXPECT_EQ(replyTransactionNumber(bytes("10 02 00 01 F0 00 10 27 00 10 03 00")), 10000);
    EXPECT_FALSE(replyTransactionNumber(bytes("10 02 00 01 F0 00 10")).has_value());
}

TEST(DisplayReportedError, Text) {
    EXPECT_EQ(displayReportedError(0xF1, 0xF9, 2, 3),
              "Display Reported Error [F1]- [F9]-File Not Found for last CMD:[2] FNC:[3]");
}

// Feeds bytes until the reader stops asking for more, so input behind the check byte is not
// consumed. With continueFrame the reader acts as if 10 02 had already arrived.
std::string readFrame(const std::string& input, bool continueFrame = false) {
    FrameReader r;
    if (continueFrame) r.startInFrame();
    for (char b : input)
        if (r.feed(b) != FrameReader::Step::More) break;
    return r.frame();
}

TEST(FrameReader, SkipsNoiseAndAcknowledgementBeforeTheFrame) {
    // The doubled 10 ahead of 10 02 must not be taken for the start of the frame, and the doubled
    // 10 inside it comes out single. The sum 01 + F0 + 10 + 01 = 102 gives FE.
    EXPECT_EQ(hex(readFrame(bytes("41 10 06 10 10 10 02 00 01 F0 00 10 10 00 01 10 03 FE 55"))),
              "10 02 00 01 F0 00 10 00 01 10 03 FE");
}

TEST(FrameReader, ContinuesAFrameWhoseStartWasTaken) {
    EXPECT_EQ(hex(readFrame(bytes("00 01 F0 00 05 00 01 10 03 09"), true)),
              "10 02 00 01 F0 00 05 00 01 10 03 09");
}

TEST(FrameReader, IncompleteWithoutCheckByte) {
    EXPECT_EQ(readFrame(bytes("10 02 00 01 F0 00 05 00 01 10 03")), "");
}

TEST(FrameReader, GivesUpPastItsLimit) {
    FrameReader r(16);
    FrameReader::Step step = FrameReader::Step::More;
    const std::string babble = bytes("10 02") + std::string(40, 'x');
    for (char b : babble) {
        step = r.feed(b);
        if (step != FrameReader::Step::More) break;
    }
    EXPECT_EQ(step, FrameReader::Step::TooLong);
    // The limit also bounds what the reader stores, so endless input without 10 03 cannot grow the
    // buffer.
    EXPECT_LE(r.held().size(), 16u);
}

std::string readAck(const std::string& input) {
    AckReader r;
    for (char b : input)
        if (r.feed(b) != AckReader::Step::More) break;
    return r.held();
}

// Bytes ahead of a 10 are dropped and a doubled 10 leaves a single one waiting for its partner. A
// lone 10 stays held, since the byte that decides its meaning has not come yet.
TEST(AckReader, PairsAndDroppedBytes) {
    EXPECT_EQ(hex(readAck(bytes("78 10 06"))), "10 06");
    EXPECT_EQ(hex(readAck(bytes("10 10 10 15"))), "10 15");
    EXPECT_EQ(hex(readAck(bytes("10 02 00"))), "10 02");
    EXPECT_EQ(hex(readAck(bytes("10"))), "10");
    EXPECT_EQ(hex(readAck(bytes("41 42"))), "");
}

}  // namespace
}  // namespace lumi
