/*
 * Checks how classPicTranslator turns colours into dot codes and paints the codes back as squares.
 * A translator first gets its display type and size from get_sign_conf; dots then enter singly
 * through Build_pix or as a canvas through LoadPicture, and code() or a painted canvas shows the
 * result. Tests use translators of their own, which matters because the last code carries over
 * between calls.
 */
#include <gtest/gtest.h>

#include "controls/kvPicture/classPicTranslator.h"
#include "platform/Error.h"
#include "platform/ImageCanvas.h"

namespace lumi {
namespace {

struct ClassifyCase {
    const char* name;
    int type;
    Color colour;
    int code;
};

class Classify : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(Classify, CodeByFamily) {
    const ClassifyCase& c = GetParam();
    classPicTranslator t;
    t.get_sign_conf(static_cast<uint8_t>(c.type), 2, 2);
    // Build_pix returns the display colour of the code it stores, so one call checks both the
    // colour and the dot.
    EXPECT_EQ(t.Build_pix(1, 1, c.colour),
              classPicTranslator::ConvertColorToRealColor(static_cast<uint8_t>(c.code)));
    EXPECT_EQ(t.code(1, 1), c.code);
}

// Codes add up from red 1, green 2 and blue 4: magenta (200, 0, 180) gives 1 + 4 = 5. In the
// one-colour and red-green rows full white is off while 254 in all channels is lit; the
// eight-colour rows give 7 for both.
const ClassifyCase kClassify[] = {
    {"OneWhiteOff", 48, rgbColor(255, 255, 255), 0},
    {"OneNearWhiteLit", 48, rgbColor(254, 254, 254), 1},
    {"OneRedAt170", 48, rgbColor(170, 0, 0), 1},
    {"OneRedAt169", 48, rgbColor(169, 0, 0), 0},
    {"OneBlueNever", 16, rgbColor(0, 0, 255), 0},
    {"OneGreen", 113, rgbColor(0, 255, 0), 1},
    {"RgWhiteOff", 64, rgbColor(255, 255, 255), 0},
    {"RgNearWhiteAmber", 80, rgbColor(254, 254, 254), 3},
    {"RgRed", 129, rgbColor(255, 0, 0), 1},
    {"RgGreen", 146, rgbColor(0, 255, 0), 2},
    {"RgBlueOff", 64, rgbColor(0, 0, 255), 0},
    {"EightWhite", 128, rgbColor(255, 255, 255), 7},
    {"EightNearWhite", 128, rgbColor(254, 254, 254), 7},
    {"EightBlue", 128, rgbColor(0, 0, 255), 4},
    {"EightMagenta", 128, rgbColor(200, 0, 180), 5},
    {"EightGreen", 128, rgbColor(0, 255, 0), 2},
    {"NoFamilyKeepsLastCode", 200, rgbColor(255, 0, 0), 0},
};

INSTANTIATE_TEST_SUITE_P(Translator, Classify, ::testing::ValuesIn(kClassify),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Translator, TypeWithoutFamilyTakesTheLastCode) {
    classPicTranslator t;
    t.get_sign_conf(128, 2, 2);
    (void)t.Build_pix(0, 0, rgbColor(0, 0, 255));
    // A new configuration keeps the last code: blue left 4 and type 200 classifies nothing, so the
    // red dot gets 4 as well. In the table above the same type starts on a fresh translator and
    // gives 0.
    t.get_sign_conf(200, 2, 2);
    (void)t.Build_pix(0, 0, rgbColor(255, 0, 0));
    EXPECT_EQ(t.code(0, 0), 4);
}

TEST(Translator, DisplayTypeTests) {
    EXPECT_TRUE(IsSignGlidecast(161));
    EXPECT_TRUE(IsSignRZ4(160));
    EXPECT_TRUE(IsSignRZ4(169));
    EXPECT_FALSE(IsSignRZ4(170));
    // 161 lies between 160 and 169 but still reduces to dots, unlike 160, 162 and 169.
    for (int16_t t : {48, 128, 159, 161, 170}) EXPECT_TRUE(ReducesToDots(t)) << t;
    for (int16_t t : {160, 162, 169}) EXPECT_FALSE(ReducesToDots(t)) << t;
}

TEST(Translator, MyModAndBounds) {
    EXPECT_EQ(classPicTranslator::MyMod(7, 3), 1);
    EXPECT_EQ(classPicTranslator::MyMod(-7, 3), -1);
    EXPECT_THROW(classPicTranslator::MyMod(1, 0), VbError);
    classPicTranslator t;
    t.get_sign_conf(48, 4, 3);
    // The bounds are inclusive: with a size of 4 x 3, x = 4 is accepted and x = 5 throws.
    EXPECT_NO_THROW(t.Build_pix(4, 3, rgbColor(255, 0, 0)));
    EXPECT_THROW(t.Build_pix(5, 0, rgbColor(255, 0, 0)), VbError);
}

TEST(Translator, ReadSkipsBlackAndLeavesDotsBeyondThePictureOff) {
    ImageCanvas picture(2, 1, 0);
    picture.setDot(0, 0, rgbColor(255, 0, 0));
    picture.setDot(1, 0, 0);
    classPicTranslator t;
    t.get_sign_conf(128, 3, 1);
    t.LoadPicture(picture);
    EXPECT_EQ(t.code(0, 0), 1);
    EXPECT_EQ(t.code(1, 0), 0);
    EXPECT_EQ(t.code(2, 0), 0);  // beyond the picture: off
}

TEST(Translator, CancelStopsARunningRead) {
    ImageCanvas picture(4, 1, 0);
    picture.fill(rgbColor(255, 0, 0));
    classPicTranslator t;
    t.get_sign_conf(48, 4, 1);
    t.CancelLoad();  // before a read: no effect
    int columns = 0;
    t.yield = [&] {
        // The cancel comes with the second call, so columns 0 and 1 are read and column 2 stays
        // off.
        if (++columns == 2) t.CancelLoad();
    };
    t.LoadPicture(picture);
    EXPECT_EQ(t.code(0, 0), 1);
    EXPECT_EQ(t.code(1, 0), 1);
    EXPECT_EQ(t.code(2, 0), 0);
}

TEST(Translator, PaintsSquares) {
    classPicTranslator t;
    t.get_sign_conf(128, 2, 1);
    (void)t.Build_pix(0, 0, rgbColor(0, 255, 0));
    ImageCanvas screen(4, 2, 0x123456);
    // At magnification 2 the off dot (1, 0) begins at pixel x = 2.
    t.DrawPicture(screen, false, 2);
    EXPECT_EQ(screen.dot(0, 0), rgbColor(0, 255, 0));
    EXPECT_EQ(screen.dot(1, 1), rgbColor(0, 255, 0));
    EXPECT_EQ(screen.dot(2, 0), 0x123456u);  // off dot left alone
    t.DrawPicture(screen, true, 2);
    EXPECT_EQ(screen.dot(3, 1), 0u);  // off dot painted black
    ImageCanvas untouched(4, 2, 0x123456);
    t.DrawPicture(untouched, true, 0);
    EXPECT_EQ(untouched.dot(0, 0), 0x123456u);
    EXPECT_EQ(classPicTranslator::ConvertColorToRealColor(9), 0u);
}

TEST(Translator, StretchImageCopiesTheWholeSource) {
    ImageCanvas source(2, 1, 0);
    source.setDot(0, 0, rgbColor(255, 0, 0));
    source.setDot(1, 0, rgbColor(0, 0, 255));
    ImageCanvas destination(4, 2, 0x00FF00);
    // Going from 2 x 1 to 4 x 2, each source dot fills a 2 x 2 block, so the colour changes
    // between x = 1 and x = 2.
    classPicTranslator::StretchImage(source, destination);
    EXPECT_EQ(destination.dot(1, 1), rgbColor(255, 0, 0));
    EXPECT_EQ(destination.dot(2, 0), rgbColor(0, 0, 255));
}

}  // namespace
}  // namespace lumi
