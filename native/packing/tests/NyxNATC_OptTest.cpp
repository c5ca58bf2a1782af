/*
 * Checks the packer mostly by lighting single dots and reading back which byte and bit of the
 * frame changed, so the expected numbers spell out how the tested layouts address a dot. A layout
 * is selected first, then a picture is packed, then bytes are read; type 161 is the exception in
 * that its size is known only after packing, because it comes from the rectangle. The remaining
 * tests cover colour limits, clipping at the edges of picture and frame, and the independence of
 * two packers.
 */
#include <gtest/gtest.h>

#include "native/packing/NyxNATC_Opt.h"
#include "platform/ImageCanvas.h"

namespace lumi {
namespace {

// Colours are 0x00BBGGRR, so red sits in the low byte and amber is red plus green with no blue.
constexpr Color kBlack = 0;
constexpr Color kRed = 0x0000FF;
constexpr Color kGreen = 0x00FF00;
constexpr Color kAmber = 0x00FFFF;
constexpr Color kWhite = 0xFFFFFF;

// A picture of one lit pixel on black.
ImageCanvas onePixel(int w, int h, int x, int y, Color c = kRed) {
    ImageCanvas img(w, h, kBlack);
    img.setDot(x, y, c);
    return img;
}

struct SizeCase {
    const char* name;
    int type, s1, s2;
    int32_t size;
};

class FrameSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FrameSizes, FromTypeAndSwitches) {
    const auto& c = GetParam();
    NyxNATC_Opt p;
    p.GetSignConfiguratione(static_cast<int16_t>(c.type), static_cast<int16_t>(c.s1),
                            static_cast<int16_t>(c.s2));
    EXPECT_EQ(p.GetFrameSize(), c.size);
}

// The second switch byte carries two fields: 0x45 is 2 in the top three bits and 5 in the low
// five, which gives N = 5 + 1 = 6 and 12 x 24 = 288 bytes. Type 272 is 256 + 16, so it must behave
// as 16 once the high byte is dropped.
INSTANTIATE_TEST_SUITE_P(
    Layouts, FrameSizes,
    ::testing::Values(
        SizeCase{"Type16", 16, 0, 0, 840}, SizeCase{"Type272IsType16", 272, 0, 0, 840},
        SizeCase{"Type80TwoBands", 80, 2, 0, 640},
        SizeCase{"Type80Mode7", 80, 2, 7 * 32, 3 * 16 * 40}, SizeCase{"Type32", 32, 0, 0, 256},
        SizeCase{"Type33", 33, 0, 1, 256}, SizeCase{"Type34", 34, 0, 0, 64},
        SizeCase{"Type48", 48, 0, 0, 48}, SizeCase{"Type48Mode2N6", 48, 0, 0x45, 12 * 24},
        SizeCase{"Type128", 128, 0, 0, 64}, SizeCase{"Type129", 129, 0, 0, 32},
        SizeCase{"Type144Mode0", 144, 0, 0, 16 * 16}, SizeCase{"Type96Unsupported", 96, 0, 0, -1},
        SizeCase{"Type161BeforePacking", 161, 0, 0, -1},
        SizeCase{"Type16Mode6Refused", 16, 0, 6 * 32, -1},
        SizeCase{"Type144Mode2Refused", 144, 0, 2 * 32, -1},
        SizeCase{"Type113TooLarge", 113, 31, 31, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Type 16 stores 7 rows of 120 bytes, with byte = x + (y mod 7) x 120 and bit = y div 7. For (5,
// 41) that is 41 mod 7 = 6 and 41 div 7 = 5, so byte 725, bit 5.
TEST(NyxNATC_Opt, Type16PixelPlaces) {
    NyxNATC_Opt p;
    p.GetSignConfiguratione(16, 0, 0);
    auto check = [&](int x, int y, int32_t byte, int bit) {
        auto img = onePixel(120, 42, x, y, kGreen);
        p.GetPixFromBMP(img, 120, 42, 0, 0);
        // The whole frame is compared, so a dot that also leaks into a second place fails the
        // test.
        for (int32_t i = 0; i < p.GetFrameSize(); ++i)
            EXPECT_EQ(p.FrameInfo(i), i == byte ? (1 << bit) : 0)
                << "pixel " << x << "," << y << " byte " << i;
    };
    check(0, 0, 0, 0);
    check(0, 1, 120, 0);
    check(0, 7, 0, 1);
    check(5, 41, 5 + 6 * 120, 5);
}

// Row 42 is the first below the stored 6 x 7 rows. By the place rule it would land on byte 0, bit
// 6, so packing it would show as a stray bit.
TEST(NyxNATC_Opt, Type16RowBeyondFrameIsNotPacked) {
    NyxNATC_Opt p;
    p.GetSignConfiguratione(16, 0, 0);
    auto img = onePixel(120, 50, 0, 42, kGreen);
    p.GetPixFromBMP(img, 120, 50, 0, 0);
    for (int32_t i = 0; i < p.GetFrameSize(); ++i) ASSERT_EQ(p.FrameInfo(i), 0);
}

// A dot takes a two-bit field whose group, (y div 16) mod 4, is counted from the top of the
// picture and not of the band. Row 48 gives group 3, bits 6 and 7; row 64 gives 4 mod 4 = 0, bits
// 0 and 1. Both fall in the second band, which starts at byte 256.
TEST(NyxNATC_Opt, Type144FieldCountsAcrossBands) {
    NyxNATC_Opt p;
    p.GetSignConfiguratione(144, 1, 0);  // W = 2
    auto amber = onePixel(16, 96, 0, 48, kAmber);
    p.GetPixFromBMP(amber, 16, 96, 0, 0);
    EXPECT_EQ(p.FrameInfo(16 * 16), 3 << 6);  // band 1, group 3
    auto red = onePixel(16, 96, 0, 64, kRed);
    p.GetPixFromBMP(red, 16, 96, 0, 0);
    EXPECT_EQ(p.FrameInfo(16 * 16), 1);
}

// Bits are inverted: a lit dot clears its bit. Columns run backwards, and both dots fit byte = 16
// x y + 15 - x, which is 15 for (0, 0) and 240 for (15, 15).
TEST(NyxNATC_Opt, Type32InvertedColumns) {
    NyxNATC_Opt p;
    p.GetSignConfiguratione(32, 0, 0);
    auto lit = onePixel(16, 128, 0, 0, kRed);
    p.GetPixFromBMP(lit, 16, 128, 0, 0);
    EXPECT_EQ(p.FrameInfo(15), 0xFE);
    EXPECT_EQ(p.FrameInfo(14), 0xFF);
    ImageCanvas dark(16, 128, kBlack);
    p.GetPixFromBMP(dark, 16, 128, 0, 0);
    EXPECT_EQ(p.FrameInfo(15), 0xFF);
    auto corner = onePixel(16, 128, 15, 15, kRed);
    p.GetPixFromBMP(corner, 16, 128, 0, 0);
    EXPECT_EQ(p.FrameInfo(240), 0xFE);
}

// The sense is inverted here too, but a dark dot reads 1 and not 0xFF because the other seven bits
// stay 0.
TEST(NyxNATC_Opt, Type33UsesBitZeroOnly) {
    NyxNATC_Opt p;
    p.GetSignConfiguratione(33, 0, 0);
    ImageCanvas dark(16, 8, kBlack);
    p.GetPixFromBMP(dark, 16, 8, 0, 0);
    EXPECT_EQ(p.FrameInfo(7), 1);
    auto lit = onePixel(16, 8, 0, 0, kRed);
    p.GetPixFromBMP(lit, 16, 8, 0, 0);
    EXPECT_EQ(p.FrameInfo(7), 0);
}

// Two bytes a row, leftmost dot in the top bit: (9, 1) is byte 1 x 2 + 9 div 8 = 3, bit 7 - 9 mod
// 8 = 6.
TEST(NyxNATC_Opt, Type48RowBits) {
    NyxNATC_Opt p;
    p.GetSignConfiguratione(48, 0, 0);
    auto img = onePixel(16, 24, 9, 1, kRed);
    p.GetPixFromBMP(img, 16, 24, 0, 0);
    EXPECT_EQ(p.FrameInfo(3), 1 << 6);
}

// A dot is four bits holding its inverted colour: red is 1 and gives 15 - 1 = 14, white is 7 and
// gives 15 - 7 = 8. The high nibble belongs to a dark dot and reads 15.
TEST(NyxNATC_Opt, Type128Nibbles) {
    NyxNATC_Opt p;
    p.GetSignConfiguratione(128, 0, 0);
    auto red = onePixel(8, 16, 0, 0, kRed);
    p.GetPixFromBMP(red, 8, 16, 0, 0);
    EXPECT_EQ(p.FrameInfo(7) & 0x0F, 14);
    EXPECT_EQ(p.FrameInfo(7) >> 4, 15);
    auto white = onePixel(8, 16, 0, 0, kWhite);
    p.GetPixFromBMP(white, 8, 16, 0, 0);
    EXPECT_EQ(p.FrameInfo(7) & 0x0F, 8);
}

// Amber clears bit 0 in bytes 6 and 7 but red clears it in byte 7 alone, so byte 7 carries red and
// byte 6 green.
TEST(NyxNATC_Opt, Type129Planes) {
    NyxNATC_Opt p;
    p.GetSignConfiguratione(129, 0, 0);
    auto amber = onePixel(4, 32, 0, 0, kAmber);
    p.GetPixFromBMP(amber, 4, 32, 0, 0);
    EXPECT_EQ(p.FrameInfo(6), 0xFE);
    EXPECT_EQ(p.FrameInfo(7), 0xFE);
    auto red = onePixel(4, 32, 0, 0, kRed);
    p.GetPixFromBMP(red, 4, 32, 0, 0);
    EXPECT_EQ(p.FrameInfo(6), 0xFF);
    EXPECT_EQ(p.FrameInfo(7), 0xFE);
}

// Pure white is class 0 for single and tri colour, although 254 grey is lit. Limits are inclusive:
// 170 is lit and 169 is not. In three-bit colour red adds 1 and blue 4, so (127, 0, 127) at
// threshold 127 is 5.
TEST(NyxNATC_Opt, ColourClasses) {
    EXPECT_EQ(NyxNATC_Opt::singleColour(kWhite), 0);
    EXPECT_EQ(NyxNATC_Opt::singleColour(rgbColor(254, 254, 254)), 1);
    EXPECT_EQ(NyxNATC_Opt::singleColour(rgbColor(0, 0, 255)), 0);
    EXPECT_EQ(NyxNATC_Opt::singleColour(rgbColor(170, 0, 0)), 1);
    EXPECT_EQ(NyxNATC_Opt::singleColour(rgbColor(169, 169, 0)), 0);
    EXPECT_EQ(NyxNATC_Opt::triColour(rgbColor(254, 254, 254)), 3);
    EXPECT_EQ(NyxNATC_Opt::triColour(kWhite), 0);
    EXPECT_EQ(NyxNATC_Opt::triColour(rgbColor(0, 200, 0)), 2);
    EXPECT_EQ(NyxNATC_Opt::threeBitColour(kWhite), 7);
    EXPECT_EQ(NyxNATC_Opt::threeBitColour(rgbColor(127, 0, 127), 127), 5);
}

TEST(NyxNATC_Opt, WideRectanglePacksBlackBeyondThePicture) {
    NyxNATC_Opt p;
    p.GetSignConfiguratione(48, 0, 0);
    ImageCanvas img(4, 24, kRed);
    p.GetPixFromBMP(img, 16, 24, 0, 0);
    EXPECT_EQ(p.FrameInfo(0), 0xF0);
    EXPECT_EQ(p.FrameInfo(1), 0x00);
}

// One byte a dot, with columns of eight stored bottom up: byte = 8 x + 7 - y, so (0, 0) is 7 and
// (1, 7) is 8. The limit is 127, so red 126 drops out and blue 200 leaves 4.
TEST(NyxNATC_Opt, Type161SizeFromRectangle) {
    NyxNATC_Opt p;
    p.GetSignConfiguratione(161, 0, 0);
    EXPECT_EQ(p.GetFrameSize(), -1);
    ImageCanvas img(16, 8, kBlack);
    img.setDot(0, 0, rgbColor(127, 127, 127));
    img.setDot(1, 7, rgbColor(126, 0, 200));
    p.GetPixFromBMP(img, 16, 8, 0, 0);
    EXPECT_EQ(p.GetFrameSize(), 128);
    EXPECT_EQ(p.FrameInfo(7), 7);
    EXPECT_EQ(p.FrameInfo(8), 4);
}

TEST(NyxNATC_Opt, Type161HeightNotAMultipleOfEightKeepsEveryDot) {
    NyxNATC_Opt p;
    p.GetSignConfiguratione(161, 0, 0);
    ImageCanvas img(40, 12, kWhite);
    p.GetPixFromBMP(img, 40, 12, 0, 0);
    // Two bands of eight rows; the second holds rows 8 to 11 and four dark ones.
    ASSERT_EQ(p.GetFrameSize(), 640);
    ASSERT_EQ(p.Frame().size(), 640u);
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 16; ++y)
            EXPECT_EQ(p.FrameInfo(8 * (x + (y / 8) * 40) + 7 - y % 8), y < 12 ? 7 : 0)
                << x << "," << y;
}

// The second packing covers just byte 0, so bytes 1 and 2 would still read 0xFF if the first
// picture's bits survived.
TEST(NyxNATC_Opt, FrameIsClearedBeforePackingAndPacksArePrivate) {
    NyxNATC_Opt a, b;
    a.GetSignConfiguratione(48, 0, 0);
    b.GetSignConfiguratione(32, 0, 0);
    ImageCanvas lit(16, 24, kRed);
    a.GetPixFromBMP(lit, 16, 24, 0, 0);
    EXPECT_EQ(a.FrameInfo(0), 0xFF);
    ImageCanvas small(8, 1, kRed);
    a.GetPixFromBMP(small, 8, 1, 0, 0);  // the rest of the frame is cleared
    EXPECT_EQ(a.FrameInfo(0), 0xFF);
    EXPECT_EQ(a.FrameInfo(1), 0x00);
    EXPECT_EQ(a.FrameInfo(2), 0x00);
    EXPECT_EQ(b.GetFrameSize(), 256);
    EXPECT_EQ(a.GetFrameSize(), 48);
}

TEST(NyxNATC_Opt, OversizedRectangleAndIndexesAreClipped) {
    NyxNATC_Opt p;
    p.GetSignConfiguratione(48, 0, 0);
    ImageCanvas img(1000, 1000, kRed);
    p.GetPixFromBMP(img, 1000, 1000, -5, -5);
    EXPECT_EQ(p.Frame().size(), 48u);
    EXPECT_EQ(p.FrameInfo(-1), 0);
    EXPECT_EQ(p.FrameInfo(48), 0);
    EXPECT_EQ(p.FrameInfo(100000), 0);
    p.GetSignConfiguratione(16, 31, 31);  // 32 x 32 units: beyond the format
    EXPECT_EQ(p.GetFrameSize(), -1);
}

// The lit dot belongs in the last byte, 1499 + 30,000 + 31,500 = 62,999, an index that does not
// fit a signed 16-bit integer.
TEST(NyxNATC_Opt, LargeFramesReadPastIndex32767) {
    NyxNATC_Opt p;
    p.GetSignConfiguratione(112, 1, 9);  // N 10, W 2: 2 x 21 x 1500 = 63,000 bytes
    ASSERT_EQ(p.GetFrameSize(), 63000);
    ImageCanvas img(1500, 168, kBlack);
    img.setDot(1499, 167, kRed);
    p.GetPixFromBMP(img, 1500, 168, 0, 0);
    // y 167: band 1, row 83 -> (83 mod 21) = 20; group (167 div 21) mod 4 = 3
    EXPECT_EQ(p.FrameInfo(1499 + 20 * 1500 + 21 * 1500), 1 << 3);
}

}  // namespace
}  // namespace lumi
