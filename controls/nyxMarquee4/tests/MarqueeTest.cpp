/*
 * Checks the engine by calling tick() directly and the widget through its timer, simulated clicks
 * and a property bag. The engine tests share a fixture without a border and on black, so strip
 * pixel 0 belongs to the first letter and any lit pixel is text. Expected widths come from the
 * font itself and not from fixed numbers. Widget tests that need a still picture stop the timer
 * after Play(), which leaves the engine running.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "controls/nyxMarquee4/nyxMarqueeControl.h"
#include "platform/Error.h"
#include "platform/ImageCanvas.h"
#include "platform/Rtf.h"
#include "platform/qt/QImageCanvas.h"
#include "tests/support/Eventually.h"
#include "tests/support/Screenshot.h"

namespace lumi {
namespace {

constexpr Color kGreen = rgbColor(0, 255, 0);
constexpr Color kBlue = rgbColor(0, 0, 255);

// A strip of font 0 at magnification 1 in a control 20 pixels wide.
class Strip : public ::testing::Test {
  protected:
    void SetUp() override {
        e_.FontNum(0);
        e_.Magnification(1);
        e_.BorderStyle = 0;
        e_.BackColor = 0;
        // Comes after the font and border because layout reads both; with AutoHeight on, a font
        // height above 0 replaces the 8.
        e_.setControlSize(20, 8);
        letter_ = e_.fonts().TextWidth("a");
        // With a width of 0 the pixel ranges built from letter_ would be empty and prove nothing.
        ASSERT_GT(letter_, 0);
    }
    // Ticks until DoneScrolling or `limit` ticks; the number of ticks taken.
    int ticksToDone(int limit = 1000) {
        // Counts from 1, so the tick that reports the end is included.
        for (int i = 1; i <= limit; ++i)
            if (e_.tick()) return i;
        // A value no expected count can equal, so a run that does not end fails the test.
        return -1;
    }
    MarqueeEngine e_;
    int letter_ = 0;
};

// The text is still near the right edge at this point, so it is the check for empty text that ends
// the run and not the position.
TEST_F(Strip, EmptyTextEndsAtTheFirstTick) {
    e_.Play();
    EXPECT_EQ(ticksToDone(), 1);
    EXPECT_TRUE(e_.stopped());
}

struct EndCase {
    const char* name;
    int16_t magnification;
    int step;
};

class End : public Strip, public ::testing::WithParamInterface<EndCase> {};

TEST_P(End, DoneWhenTheTextHasWhollyLeft) {
    const EndCase& c = GetParam();
    // Set before Play(), which measures the text for the strip's width.
    e_.Magnification(c.magnification);
    e_.TextMovementInterval = c.step;
    e_.TextToScroll("ab");
    e_.Play();
    const int width = e_.fonts().TextWidth("ab");
    EXPECT_EQ(e_.position(), 20);
    // The end test is strict: a right end exactly on the left edge stays.
    int expected = 0;
    // Counts the positions still in the run, the start included, which equals the number of ticks
    // up to the end. A width of 13 with steps of 3 gives 20, 17 and so on to -13, 12 positions,
    // and the 12th tick reaches -16. A width of 0 with steps of 2 gives 11.
    for (double pos = 20; pos >= -width; pos -= c.step) ++expected;
    EXPECT_EQ(ticksToDone(), expected);
    EXPECT_TRUE(e_.stopped());
}

const EndCase kEndCases[] = {
    {"StepTwo", 1, 2},
    {"StepThreeMagTwo", 2, 3},
    {"MagnificationZeroMeasuresNothing", 0, 2},
};

INSTANTIATE_TEST_SUITE_P(Marquee, End, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Strip, LoopReentersAtTheRightEdgeAndNeverEnds) {
    e_.DoLoop = true;
    e_.TextToScroll("ab");
    e_.Play();
    std::vector<double> positions;
    for (int i = 0; i < 100; ++i) {
        EXPECT_FALSE(e_.tick());
        positions.push_back(e_.position());
    }
    const double back = *std::max_element(positions.begin(), positions.end());
    // The first tick already records 18, so a 20 can only come from a re-entry.
    EXPECT_EQ(back, 20);
    // The wrap happens inside the tick that passes the end, so no recorded position lies beyond
    // the text's width.
    EXPECT_GE(*std::min_element(positions.begin(), positions.end()), -2.0 * letter_);
}

TEST_F(Strip, PauseTwiceGoesOnAndResetIsSilent) {
    e_.TextToScroll("ab");
    e_.Play();
    e_.tick();
    e_.Pause();
    e_.tick();
    // Still 18 after two ticks, as the second one fell into the pause.
    EXPECT_EQ(e_.position(), 18);
    e_.Pause();
    e_.tick();
    EXPECT_EQ(e_.position(), 16);
    EXPECT_FALSE(e_.Reset());
    // A tick after Reset() finds the engine stopped and reports no end.
    EXPECT_FALSE(e_.tick());
    EXPECT_TRUE(e_.stopped());
}

TEST_F(Strip, ColoursPerCharacterBlackDrawnRed) {
    RichText r;
    r.text = "ab";
    r.colors = {kGreen, 0};
    r.alignments = {RtfAlign::Left};
    e_.ColoredText(writeRtf(r));
    EXPECT_EQ(e_.TextToScroll(), "ab");
    // The table keeps the 0; it turns red only when drawn.
    EXPECT_EQ(e_.colorTable(), (std::vector<Color>{kGreen, 0}));
    e_.Play();
    // Expected: the letters drawn one after another from the strip's pixel 0.
    classFontMaster f;
    f.LoadFontByNum(0, 0);
    // The same size and background as the strip, so every pixel can be compared, including those
    // without a letter.
    ImageCanvas want(e_.strip().width(), e_.strip().height(), 0);
    f.FontColor(kGreen);
    f.DrawLetter("a", want, 0, 0, false);
    f.FontColor(255);
    f.DrawLetter("b", want, static_cast<float>(letter_), 0, false);
    // A copy, because strip() gives a const image and the canvas takes one it may write to.
    QImage got = e_.strip();
    QImageCanvas strip(got, 0);
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            ASSERT_EQ(strip.dot(x, y), want.dot(x, y)) << x << "," << y;
}

TEST_F(Strip, CharactersBeyondTheTableTakeThePreviousColour) {
    RichText r;
    r.text = "a";
    r.colors = {kBlue};
    r.alignments = {RtfAlign::Left};
    e_.ColoredText(writeRtf(r));
    e_.keepColoredText(writeRtf(r));
    e_.TextToScroll("aaa");
    // After TextToScroll(), so the three letters stay and the table has a single entry.
    e_.keepColoredText(writeRtf(r));
    e_.Play();
    QImage got = e_.strip();
    QImageCanvas strip(got, 0);
    int blue = 0;
    // Looks only at the third letter's columns, two places beyond the table's end.
    for (int y = 0; y < got.height(); ++y)
        for (int x = 2 * letter_; x < 3 * letter_; ++x) blue += strip.dot(x, y) == kBlue;
    EXPECT_GT(blue, 0);
}

TEST(MarqueeWidget, TimerScrollsAndRaisesDoneScrolling) {
    nyxMarqueeControl m;
    m.FontNum(0);
    m.Magnification(1);
    m.resize(30, 8);
    m.TextToScroll("hi");
    m.Speed(MarqueeEnums::SuperFly);
    // Steps of 8 pixels at 1 millisecond keep the wait short.
    m.TextMovementInterval(MarqueeEnums::BaseJumping);
    QSignalSpy done(&m, &nyxMarqueeControl::DoneScrolling);
    m.show();
    EXPECT_FALSE(m.Play());
    QWidget* strip = m.findChild<QWidget*>("picMarquee");
    ASSERT_NE(strip, nullptr);
    // Still at the right edge, since no timer event can arrive before the event loop runs in the
    // wait below.
    EXPECT_EQ(strip->x(), 30);
    ASSERT_TRUE(lumi::test::eventually([&] { return (done.count()) == (1); }))
        << "done.count() == 1";
    EXPECT_FALSE(m.timer().isActive());
    EXPECT_EQ(m.height(), 8 + 2);  // the font's height and the border
}

TEST(MarqueeWidget, DesignModeClickTogglesPlay) {
    nyxMarqueeControl m;
    m.FontNum(0);
    m.Magnification(1);
    m.TextToScroll("ab");
    m.show();
    QSignalSpy clicks(&m, &nyxMarqueeControl::Click);
    QWidget* strip = m.findChild<QWidget*>("picMarquee");
    ASSERT_NE(strip, nullptr);
    // Outside design mode, which is the control's state when created.
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_TRUE(m.engine().stopped());  // at run time a click only tells the host
    m.setUserMode(false);
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_FALSE(m.engine().stopped());
    EXPECT_TRUE(m.timer().isActive());
    m.Reset();
    // Both clicks were raised, the one in design mode as well.
    EXPECT_EQ(clicks.count(), 2);
}

TEST(MarqueeWidget, BorderAndAppearanceShowAtOnce) {
    nyxMarqueeControl m;
    m.BackColor(0);
    m.FontNum(0);
    m.Magnification(1);
    m.resize(60, 10);
    m.TextToScroll("hi");
    m.show();
    m.Play();
    // Holds the strip still without Reset(), which would clear the text and stop the engine;
    // restyle() adapts the width only while it runs.
    m.timer().stop();
    // Asks for the strip at each call, so it reads the new image after a style change; the mask
    // drops the alpha byte.
    const auto at = [&m](int x, int y) { return m.engine().strip().pixel(x, y) & 0xFFFFFF; };
    const int r = m.engine().strip().width() - 1, b = m.engine().strip().height() - 1;
    EXPECT_EQ(at(0, 0), 0x808080u);
    EXPECT_EQ(at(r, b), 0x808080u);  // flat: one grey line all round
    m.Appearance(MarqueeEnums::ThreeD);
    EXPECT_EQ(at(0, 0), 0x808080u);
    EXPECT_EQ(at(r, b), 0xFFFFFFu);  // sunken: light below and right
    lumi::test::saveScreenshot(m.engine().strip().scaled(m.engine().strip().size() * 8),
                               "marquee-sunken");
    m.BorderStyle(0);
    // The bordered strip was r + 1 wide, so 2 fewer is r - 1.
    EXPECT_EQ(m.engine().strip().width(), r - 1);  // two dots of border fewer
    EXPECT_EQ(at(0, 0), 0u);
    EXPECT_EQ(m.height(), 8);
    EXPECT_FALSE(m.engine().stopped());
    // The text is still shown.
    int lit = 0;
    const QImage& strip = m.engine().strip();
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x) lit += (strip.pixel(x, y) & 0xFFFFFF) != 0;
    // Background is black and the border is gone, so a lit pixel can only be a letter.
    EXPECT_GT(lit, 0);
}

TEST(MarqueeWidget, SavedPropertiesAndDesignMode) {
    nyxMarqueeControl m;
    MemoryPropertyBag bag;
    m.WriteProperties(bag);
    // A new control writes nothing, which shows that its starting values match the defaults used
    // for saving.
    EXPECT_TRUE(bag.values().empty());
    m.TextToScroll("abc");
    m.DoLoop(true);
    m.Speed(MarqueeEnums::Slow);
    m.Magnification(2);
    m.BackColor(0);
    m.WriteProperties(bag);
    EXPECT_EQ(bag.values().at("Loop").toBool(), true);
    nyxMarqueeControl copy;
    copy.ReadProperties(bag);
    EXPECT_EQ(copy.TextToScroll(), "abc");
    EXPECT_TRUE(copy.DoLoop());
    EXPECT_EQ(copy.Speed(), MarqueeEnums::Slow);
    EXPECT_EQ(copy.Magnification(), 2);
    EXPECT_EQ(copy.BackColor(), 0u);
    copy.setUserMode(false);
    // Refused outside user mode, and the check after it shows that the text was not replaced.
    EXPECT_THROW(copy.ColoredText("{\\rtf1 x}"), VbError);
    EXPECT_EQ(copy.TextToScroll(), "abc");
}

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

TEST(MarqueeLook, MagnifiedStripMidway) {
    nyxMarqueeControl m;
    m.BackColor(0);
    m.BorderStyle(0);
    m.FontNum(0);
    m.Magnification(3);
    m.resize(240, 24);
    RichText r;
    r.text = "SALE 50%";
    // One colour for each of the eight characters.
    r.colors = {
        255, 255, 255, 255, 0, rgbColor(0, 255, 0), rgbColor(0, 255, 0), rgbColor(255, 255, 0)};
    r.alignments = {RtfAlign::Left};
    m.ColoredText(writeRtf(r));
    m.show();
    m.Play();
    m.timer().stop();
    // 60 ticks of 2 pixels take the strip from 240 to 120, the middle of the control.
    for (int i = 0; i < 60; ++i) m.tick();
    // Grabs the control with its child, so the picture shows the strip where place() put it.
    const QImage shot = m.grab().toImage();
    EXPECT_EQ(shot.size(), QSize(240, 24));
    test::saveScreenshot(shot, "marquee");
}

}  // namespace
}  // namespace lumi
