/*
 * Checks the picture control from file to screen. LoadPicture reads a file, fits it to the display
 * size and caches it under a key made from the file name and the fitting mode; ShowPicture then
 * paints the cached picture magnified on the control's PictureSurface. The tests write their own
 * picture files, so a load must succeed before anything can be shown or looked up. Others drive
 * the surface directly to check effect steps and progress reports, or pass the properties through
 * a bag.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <climits>
#include <cstdint>

#include "controls/kvPicture/classPicTranslator.h"
#include "controls/kvPicture/kvDispPic.h"
#include "platform/qt/QImageCanvas.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

// A 4 x 2 picture: the top row red, a dark grey, a dim blue and a pale
// yellow; the bottom row nearly white, black, pure green, pure blue.
std::string makePicture(const std::string& name) {
    QImage p(4, 2, QImage::Format_RGB32);
    const QRgb pixels[2][4] = {
        {qRgb(200, 30, 30), qRgb(100, 100, 100), qRgb(0, 0, 200), qRgb(220, 220, 30)},
        {qRgb(250, 250, 250), qRgb(0, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) p.setPixel(x, y, pixels[y][x]);
    const std::string file = (test::makeTempDir("pics") / name).string();
    // BMP stores the pixels without loss, so the expected codes depend on the load alone.
    EXPECT_TRUE(p.save(QString::fromStdString(file), "BMP"));
    return file;
}

// The codes of a cached picture read for a display type.
std::vector<int> codes(QImage picture, int type) {
    classPicTranslator t;
    t.get_sign_conf(static_cast<uint8_t>(type), 4, 2);
    QImageCanvas canvas(picture, 0xFFFFFFFFu);
    t.LoadPicture(canvas);
    std::vector<int> out;
    // Codes are listed row by row, so the first four expected values are the top row.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) out.push_back(t.code(x, y));
    return out;
}

struct FamilyCase {
    const char* name;
    int type;
    std::vector<int> codes;
};

class PictureDots : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(PictureDots, ExactCodes) {
    const FamilyCase& c = GetParam();
    const std::string file = makePicture("fixture.bmp");
    DispPicEngine pic;
    pic.ShowLoading = false;
    pic.SignType(static_cast<int16_t>(c.type));
    pic.DispWidth = 4;
    pic.DispHeight = 2;
    ASSERT_TRUE(pic.LoadPicture(file));
    // The cached picture is already reduced, and the translator only classifies it. The nearly
    // white dot shows this: it arrives as pure white, which types 48 and 82 leave off and type 128
    // codes as 7.
    EXPECT_EQ(codes(pic.cached(pic.MakeCacheKey(file)), c.type), c.codes);
}

// The 16-colour reduction turns the dim blue into blue, the grey into
// grey 128 and the pale colours into pure yellow and pure white.
const FamilyCase kFamilies[] = {
    {"OneColour", 48, {1, 0, 0, 1, 0, 0, 1, 0}},
    {"RedGreenAmber", 82, {1, 0, 0, 3, 0, 0, 2, 0}},
    {"EightColour", 128, {1, 0, 4, 3, 7, 0, 2, 4}},
};

INSTANTIATE_TEST_SUITE_P(Picture, PictureDots, ::testing::ValuesIn(kFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Picture, Rz4PicturesKeepTheirColours) {
    const std::string file = makePicture("rz4.bmp");
    for (int16_t type : {160, 161, 165}) {
        DispPicEngine pic;
        pic.ShowLoading = false;
        pic.SignType(type);
        pic.DispWidth = 4;
        pic.DispHeight = 2;
        ASSERT_TRUE(pic.LoadPicture(file));
        const QRgb first = pic.cached(pic.MakeCacheKey(file)).pixel(0, 0);
        // The red (200, 30, 30) survives unchanged for 160 and 165; 161 is reduced although its
        // number lies between them.
        EXPECT_EQ(first == qRgb(200, 30, 30), type != 161) << type;
    }
}

TEST(Picture, StretchCropAndCacheKeys) {
    QImage big(8, 4, QImage::Format_RGB32);
    big.fill(qRgb(0, 0, 255));
    // One red corner in a blue picture: a crop taken from anywhere but the top left would show
    // blue at (0, 0).
    big.setPixel(0, 0, qRgb(255, 0, 0));
    const std::string file = (test::makeTempDir("big") / "big.png").string();
    ASSERT_TRUE(big.save(QString::fromStdString(file)));
    kvDispPic pic;
    pic.ShowLoading(false);
    pic.DispWidth(4);
    pic.DispHeight(2);
    pic.SignType(128);
    pic.Stretch(true);
    ASSERT_TRUE(pic.LoadPicture(file));
    EXPECT_EQ(pic.engine().MakeCacheKey(file), file + "QVstretch");
    EXPECT_EQ(pic.engine().cached(file + "QVstretch").size(), QSize(4, 2));
    // The mode is part of the cache key, so the stretched copy does not count as loaded once
    // cropping is on, and the file has to be loaded again.
    pic.Stretch(false);
    EXPECT_FALSE(pic.IsPictureLoaded(file));
    ASSERT_TRUE(pic.LoadPicture(file));
    EXPECT_TRUE(pic.IsPictureLoaded(file));
    const QImage crop = pic.engine().cached(file + "QVcrop");
    EXPECT_EQ(crop.size(), QSize(4, 2));
    EXPECT_EQ(crop.pixel(0, 0), qRgb(255, 0, 0));
    pic.QuickView(false);
    EXPECT_FALSE(pic.IsPictureLoaded(file));
    // Going back to the earlier setting rules out a changed key as the reason for the last result;
    // ClearLoaded has to empty the cache.
    pic.QuickView(true);
    pic.ClearLoaded();
    EXPECT_FALSE(pic.IsPictureLoaded(file));
}

TEST(Picture, ShowMagnifiesAndSizesTheControl) {
    const std::string file = makePicture("show.bmp");
    kvDispPic pic;
    pic.SignType(128);
    pic.DispWidth(96);
    pic.DispHeight(24);
    pic.Magnification(4);
    // The control is sized from the display, 96 * 4 by 24 * 4, even before a picture is loaded.
    EXPECT_EQ(pic.size(), QSize(384, 96));
    ASSERT_TRUE(pic.LoadPicture(file));
    ASSERT_TRUE(pic.ShowPicture(file));
    const QImage& screen = pic.ExposedPictureScreen().screen();
    EXPECT_EQ(screen.size(), QSize(16, 8));  // the 4 x 2 picture, cropped, times 4
    // Pixel (3, 3) is the last one of the 4 x 4 square of dot (0, 0); pixel (9, 5) below lies in
    // the square of dot (2, 1), the pure green one.
    EXPECT_EQ(screen.pixel(3, 3), qRgb(255, 0, 0));
    EXPECT_EQ(screen.pixel(4 * 2 + 1, 4 + 1), qRgb(0, 255, 0));
    EXPECT_FALSE(pic.ShowPicture("not loaded"));
}

TEST(Picture, FailuresAndStatusTexts) {
    kvDispPic pic;
    // The limit lies between 9 and 10: after 9 the type reads 48, while 10 is kept.
    pic.SignType(9);
    EXPECT_EQ(pic.engine().signType(), 48);
    pic.SignType(10);
    EXPECT_EQ(pic.engine().signType(), 10);
    EXPECT_FALSE(pic.LoadPicture(""));
    EXPECT_FALSE(pic.LoadPicture("/no/such/picture.bmp"));
    // "Loading..." stays: some red text on the black display.
    const QImage& shown = pic.ExposedPictureScreen().screen();
    bool red = false;
    // One clearly red pixel is enough, since the exact shape of the text depends on the fonts
    // installed.
    for (int y = 0; y < shown.height() && !red; ++y)
        for (int x = 0; x < shown.width() && !red; ++x)
            red = qRed(shown.pixel(x, y)) > 128 && qGreen(shown.pixel(x, y)) < 64;
    EXPECT_TRUE(red);
    // A cancel from the message yield stops the load.
    const std::string file = makePicture("cancel.bmp");
    // ShowLoading keeps its default here, because the cancel has to arrive while the message is
    // being shown.
    pic.engine().yield = [&] { pic.CancelLoad(); };
    EXPECT_FALSE(pic.LoadPicture(file));
    EXPECT_FALSE(pic.IsPictureLoaded(file));
}

TEST(Picture, HostsPaintEffectsAndHearProgress) {
    kvDispPic pic;
    pic.DispWidth(8);
    pic.DispHeight(2);
    std::vector<int> percents;
    QObject::connect(&pic, &kvDispPic::LeadPaintProgress,
                     [&](int16_t& p) { percents.push_back(p); });
    PictureSurface& screen = pic.ExposedPictureScreen();
    screen.CreateBitmap(8, 2);
    screen.image().fill(qRgb(255, 0, 0));
    screen.PaintEffect = EffectWipeRight;
    screen.EffectGrain = 4;
    screen.ForceRepaint();
    EXPECT_TRUE(percents.empty());  // reports are off until the host asks
    screen.EnableProgressEvent = true;
    screen.ForceRepaint();
    // The wipe crosses 8 columns in steps of 4, which makes two steps and so two reports.
    EXPECT_EQ(percents, (std::vector<int>{50, 100}));
    EXPECT_EQ(screen.screen().pixel(7, 1), qRgb(255, 0, 0));
}

// Every 32-bit effect number wraps onto the catalogue, the most negative one
// too: the same steps as the catalogue entry it names.
TEST(Picture, AnyEffectNumberPaintsAsItsCatalogueEntry) {
    // INT32_MIN has no positive counterpart in 32 bits, so wrapping it by plain negation would
    // overflow.
    const std::pair<int32_t, int32_t> cases[] = {{INT32_MIN, EffectWipeDown},
                                                 {INT32_MIN + 1, EffectWipeLeft},
                                                 {INT32_MAX, EffectWipeLeft},
                                                 {-3, EffectWipeDown}};
    auto steps = [](int32_t effect) {
        PictureSurface screen;
        // Width and height differ, so the percentages tell a vertical wipe from a horizontal one:
        // 4 rows with grain 2 take two steps.
        screen.setSize(8, 4);
        screen.CreateBitmap(8, 4);
        screen.image().fill(qRgb(0, 255, 0));
        std::vector<int> percents;
        screen.progress = [&](int16_t& p) { percents.push_back(p); };
        screen.EnableProgressEvent = true;
        screen.PaintEffect = effect;
        screen.EffectGrain = 2;
        screen.ForceRepaint();
        // The far corner has its colour only if the effect ran to its end.
        EXPECT_EQ(screen.screen().pixel(7, 3), qRgb(0, 255, 0)) << effect;
        return percents;
    };
    for (const auto& [effect, entry] : cases) EXPECT_EQ(steps(effect), steps(entry)) << effect;
    // The comparisons above would also hold if both sides reported nothing; this fixed list
    // excludes that.
    EXPECT_EQ(steps(INT32_MIN), (std::vector<int>{50, 100}));
}

TEST(Picture, SavedPropertiesRoundTrip) {
    kvDispPic pic;
    MemoryPropertyBag bag;
    pic.WriteProperties(bag);
    EXPECT_EQ(bag.values().size(), 1u);  // only the picture
    pic.DispWidth(80);
    pic.Magnification(2);
    pic.Stretch(true);
    pic.QuickView(false);
    // The same bag is written again, now with values that differ from their defaults and are
    // therefore stored.
    pic.WriteProperties(bag);
    kvDispPic copy;
    copy.ReadProperties(bag);
    EXPECT_EQ(copy.DispWidth(), 80);
    EXPECT_EQ(copy.Magnification(), 2);
    EXPECT_TRUE(copy.Stretch());
    EXPECT_FALSE(copy.QuickView());
    // Reading the properties also resizes the control: 80 * 2 = 160.
    EXPECT_EQ(copy.width(), 160);
}

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

TEST(PictureLook, MagnifiedPicture) {
    QImage p(48, 16, QImage::Format_RGB32);
    p.fill(Qt::black);
    for (int x = 0; x < 48; ++x)
        for (int y = 0; y < 16; ++y) {
            // The disc takes dots whose squared distance from (8, 8) is below 40, so it reaches 6
            // dots along each axis (36) but not 7 (49).
            if ((x - 8) * (x - 8) + (y - 8) * (y - 8) < 40) p.setPixel(x, y, qRgb(230, 20, 20));
            if (x > 20 && x < 44 && y > 3 && y < 12)
                p.setPixel(x, y, x < 32 ? qRgb(30, 220, 40) : qRgb(240, 240, 30));
        }
    const std::string file = (test::makeTempDir("look") / "look.png").string();
    ASSERT_TRUE(p.save(QString::fromStdString(file)));
    kvDispPic pic;
    pic.ShowLoading(false);
    pic.SignType(128);
    pic.DispWidth(48);
    pic.DispHeight(16);
    pic.Magnification(classPictureEnums::Big_3x);
    ASSERT_TRUE(pic.LoadPicture(file));
    ASSERT_TRUE(pic.ShowPicture(file));
    pic.show();
    const QImage shot = pic.grab().toImage();
    // Only the size is checked, 48 * 3 by 16 * 3; the look itself goes into the saved screenshot.
    EXPECT_EQ(shot.size(), QSize(144, 48));
    test::saveScreenshot(shot, "picture");
}

}  // namespace
}  // namespace lumi
