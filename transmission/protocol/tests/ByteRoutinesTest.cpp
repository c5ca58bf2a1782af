/*
 * Pins the byte arithmetic under the protocol to worked values: the check byte over plain and
 * DLE-stuffed text in both modes, joining and splitting of words, and the hex trace. The check
 * byte table runs through one parameterized test that picks the stuffed or plain routine by a
 * flag. The later tests tie both routines together over a whole frame and a long body.
 */
#include <gtest/gtest.h>

#include "platform/Error.h"
#include "transmission/protocol/ByteRoutines.h"
#include "transmission/protocol/tests/WireTestBytes.h"

namespace lumi {
namespace {

using test::bytes;

struct BccCase {
    const char* name;
    std::string text;
    bool stuffed;
    bool newMode;
    int expected;
};

class CheckByte : public ::testing::TestWithParam<BccCase> {};

// The check byte is the negated sum modulo 256: 01 + 01 + 02 = 04 gives FCh. In new mode a 00 byte
// adds one to the sum, so three of them give FDh. The stuffed routine skips every second DLE even
// when they are not adjacent: 10 05 10 sums to 15h and gives EBh, while the plain one sums to 25h
// and gives DBh.
TEST_P(CheckByte, MatchesWorkedValue) {
    const auto& c = GetParam();
    const std::uint8_t got =
        c.stuffed ? CalcStuffedBCC(c.text, c.newMode) : CalcBCC(c.text, c.newMode);
    EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CheckByte,
    ::testing::Values(
        BccCase{"TypeRequestOld", bytes({0x01, 0, 0, 0, 0x01, 0, 0x02}), false, false, 0xFC},
        BccCase{"TypeRequestNew", bytes({0x01, 0, 0, 0xAA, 0x01, 0, 0x02}), false, true, 0x4F},
        BccCase{"Node16Old", bytes({0x10, 0, 0x07, 0, 0x10, 0, 0x01}), false, false, 0xD8},
        BccCase{"Node16New", bytes({0x10, 0, 0x07, 0, 0x10, 0, 0x01}), false, true, 0xD5},
        BccCase{"Node16StuffedOld", bytes({0x10, 0x10, 0, 0x07, 0, 0x10, 0x10, 0, 0x01}), true,
                false, 0xD8},
        BccCase{"Node16StuffedNew", bytes({0x10, 0x10, 0, 0x07, 0, 0x10, 0x10, 0, 0x01}), true,
                true, 0xD5},
        BccCase{"StuffedSkipsSecondDleApart", bytes({0x10, 0x05, 0x10}), true, false, 0xEB},
        BccCase{"PlainCountsBothDles", bytes({0x10, 0x05, 0x10}), false, false, 0xDB},
        BccCase{"SingleDleStuffedCounted", bytes({0x10}), true, false, 0xF0},
        BccCase{"CheckByteOf10hOld", bytes({0xF0}), false, false, 0x10},
        BccCase{"CheckByteOf10hNew", bytes({0xEF, 0x00}), false, true, 0x10},
        BccCase{"CheckByteOf10hStuffedNew", bytes({0xEF, 0x00}), true, true, 0x10},
        BccCase{"EmptyPlainOld", "", false, false, 0}, BccCase{"EmptyPlainNew", "", false, true, 0},
        BccCase{"EmptyStuffedOld", "", true, false, 0},
        BccCase{"EmptyStuffedNew", "", true, true, 0},
        BccCase{"SumMultipleOf256", bytes({0x80, 0x80}), false, false, 0},
        BccCase{"ThreeNulsNew", bytes({0, 0, 0}), false, true, 0xFD},
        BccCase{"ThreeNulsOld", bytes({0, 0, 0}), false, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckByte, FrameOfTypeRequestEndsWithCheckByte) {
    const std::string body = bytes({0x01, 0, 0, 0, 0x01, 0, 0x02});
    // The check byte covers the body alone, without the DLE STX before it or the DLE ETX after it.
    const std::string frame = bytes({0x10, 0x02}) + body + bytes({0x10, 0x03}) +
                              static_cast<char>(CalcStuffedBCC(body, false));
    EXPECT_EQ(frame, bytes({0x10, 0x02, 0x01, 0, 0, 0, 0x01, 0, 0x02, 0x10, 0x03, 0xFC}));
}

TEST(CheckByte, StuffedEqualsPlainForLongBodies) {
    std::string plain;
    // 37 is odd, so each run of 256 steps yields every byte value once, DLE and 00 included. The
    // sum passes 65535, which would show an accumulator that loses low bits.
    for (int i = 0; i < 40000; ++i) plain += static_cast<char>((i * 37) & 0xFF);
    std::string stuffed;
    for (char c : plain) {
        stuffed += c;
        if (c == 0x10) stuffed += c;
    }
    for (bool mode : {false, true}) EXPECT_EQ(CalcStuffedBCC(stuffed, mode), CalcBCC(plain, mode));
}

TEST(ByteRoutines, Joins) {
    // The high byte comes first. Two bytes joined as an Integer are signed, so FFFFh is -1, while
    // the Long version keeps 800Ah at 32778.
    EXPECT_EQ(GetIntegerFromBytes(0x12, 0x34), 4660);
    EXPECT_EQ(GetIntegerFromBytes(0xFF, 0xFF), -1);
    EXPECT_EQ(GetIntegerFromBytes(0x80, 0x00), -32768);
    EXPECT_EQ(GetLongFromBytes(0x80, 0x0A), 32778);
    EXPECT_EQ(GetLongFromBytes(0x01, 0x0B), 267);
    EXPECT_EQ(GetLongFromBytes(0x80, 0x00), 32768);
    EXPECT_EQ(GetLongFromVariantBytes(0, 0, 1, 0x0A), 266);
    EXPECT_EQ(GetLongFromVariantBytes(0xFF, 0xFF, 0xFF, 0xFE), -2);
    EXPECT_EQ(GetLongFromVariantBytes(0x80, 0x0A, 0, 0), static_cast<std::int32_t>(0x800A0000u));
}

TEST(ByteRoutines, Splits) {
    std::uint8_t hi = 0, lo = 0;
    SplitWord(4660, hi, lo);
    EXPECT_EQ(hi, 0x12);
    EXPECT_EQ(lo, 0x34);
    SplitWord(65535, hi, lo);
    EXPECT_EQ(hi, 0xFF);
    EXPECT_EQ(lo, 0xFF);
    EXPECT_EQ(LoByte(300), 44);
    EXPECT_EQ(LoByte(-1), 255);
    EXPECT_EQ(HiByte(300), 1);
    EXPECT_EQ(HiByte(0x80FF), 0x80);
    // Negative input is split by its bit pattern: -5 is FFFFFFFBh, so bits 8 to 15 are FFh.
    EXPECT_EQ(HiByte(-5), 255);
    EXPECT_EQ(HiByte(0), 0);
    EXPECT_EQ(HiByte(255), 0);
    EXPECT_EQ(HiByte(0xFF01), 0xFF);
    EXPECT_EQ(LoWord(70000), 4464);
    EXPECT_EQ(LoWord(-1), 65535);
    EXPECT_EQ(HiWord(70000), 1);
    EXPECT_EQ(HiWord(-65536), 65535);
    EXPECT_EQ(HiWord(-1), 65535);
    // The low word is the first argument: 2 * 65536 + 1 = 131073. Bits above 16 are dropped from
    // it, so 65536 counts as 0 and -32768 does not spill its sign into the high word.
    EXPECT_EQ(MakeLong(1, 2), 131073);
    EXPECT_EQ(MakeLong(0, 65535), -65536);
    EXPECT_EQ(MakeLong(65536, 0), 0);
    EXPECT_EQ(MakeLong(-32768, 0), 0x8000);
}

TEST(ByteRoutines, SplitWordOutOfRangeIsOverflow) {
    for (std::int32_t bad : {-1, 65536}) {
        std::uint8_t hi = 7, lo = 9;
        try {
            SplitWord(bad, hi, lo);
            FAIL() << bad;
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), kErrOverflow);
        }
        // The range check must precede both writes: on failure the outputs keep their old values.
        EXPECT_EQ(hi, 7);
        EXPECT_EQ(lo, 9);
    }
}

TEST(ByteRoutines, HexTrace) {
    // Bytes below 10h get no leading zero, and a space follows the last byte too.
    EXPECT_EQ(HexTrace(bytes({0x10, 0x02, 0xFF}), "Out="), "Out=0x10 0x2 0xFF ");
    EXPECT_EQ(HexTrace("", "In ="), "In =");
}

}  // namespace
}  // namespace lumi
