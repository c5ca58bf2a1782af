// Counts, sums, display frames, big fonts and the play-time estimate.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "core/playfile/tests/RecordingControls.h"
#include "core/settings/SettingsInfoClass.h"
#include "platform/RegAccess.h"
#include "platform/Rtf.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

std::string rtf(const std::string& text) { return test::rtfLine(text); }

// Moves the frame cursor first because the type and delay setters act on the current frame. The
// cursor stays there, and the tests rely on that when they set further fields afterwards. Leaving
// out the delay resets it to 0.
void setFrame(FrameInfoClass& p, int16_t frame, int16_t type, double delay = 0) {
    p.CurrentFrame(frame);
    p.FrameType(type);
    p.DelayTime(delay);
}

// The new display must become the current one before its width and speed are set, since those
// setters take no display number. It is still current in the returned object.
DisplayDatabaseClass display(int16_t width, int16_t speed) {
    DisplayDatabaseClass d;
    const int16_t n = d.AddNewDisplay("Test sign");
    d.CurrentDisplayNumber(n);
    d.DisplayWidth(width);
    d.ScrollingTextSpeed(speed);
    d.TimeZoneAdjustment(0);
    return d;
}

// Removes the saved settings so that values from an earlier test do not carry over. The error code
// overload keeps a file that does not exist from throwing.
void resetSettings() {
    std::error_code ec;
    fs::remove(fs::path(GetAppPath()) / "LumicueLite.ini", ec);
}

TEST(StatisticsTest, BlankPlayfileCountsNothing) {
    resetSettings();
    FrameInfoClass p;
    EXPECT_EQ(p.HowManyUsedFramesAreThere(), 0);
    EXPECT_EQ(p.HowManyGraphicsAreThere(), 0);
    EXPECT_EQ(p.HowManyTextFramesAreThere(), 0);
    EXPECT_EQ(p.HowManyGraphicTextFramesAreThere(), 0);
    EXPECT_EQ(p.HowManyCommandFileFramesAreThere(), 0);
    EXPECT_EQ(p.HowManyUsedDisplayFramesAreThere(), 0);
    EXPECT_EQ(p.WhatsTheTotalOfAllDelaysForThisFile(), 0);
    EXPECT_FALSE(p.UsesBigFonts());
    EXPECT_EQ(p.WhatsTheTotalPlayTime(display(96, 1)), 0);
}

// Seven frames are set and the one of type 0 is not counted as used. Type 7 counts as used but
// belongs to none of the four kinds, which is why the kinds add up to 5 and the used frames to 6.
TEST(StatisticsTest, FrameCountsByType) {
    FrameInfoClass p;
    const int16_t types[] = {1, 2, 3, 4, 3, 0, 7};
    for (int16_t i = 0; i < 7; ++i) setFrame(p, static_cast<int16_t>(i + 1), types[i]);
    EXPECT_EQ(p.HowManyUsedFramesAreThere(), 6);
    EXPECT_EQ(p.HowManyGraphicsAreThere(), 1);
    EXPECT_EQ(p.HowManyTextFramesAreThere(), 1);
    EXPECT_EQ(p.HowManyGraphicTextFramesAreThere(), 2);
    EXPECT_EQ(p.HowManyCommandFileFramesAreThere(), 1);
}

// The 5000 on the blank first frame is left out. Halves round to the even neighbour: 0.5 becomes 0
// and 1.5 becomes 2. Rounding each delay by itself would give 1 + 0 = 1 for the second sum, so the
// fraction has to be added before rounding.
TEST(StatisticsTest, DelaySumSkipsBlankFramesAndRoundsEachSum) {
    FrameInfoClass p;
    setFrame(p, 1, 0, 5000);
    setFrame(p, 2, 2, 0.5);
    EXPECT_EQ(p.WhatsTheTotalOfAllDelaysForThisFile(), 0);  // 0.5 rounds to 0
    setFrame(p, 2, 2, 1);
    setFrame(p, 3, 2, 0.5);
    EXPECT_EQ(p.WhatsTheTotalOfAllDelaysForThisFile(), 2);  // 1.5 rounds to 2
}

// A clone is a frame whose file was already named by an earlier frame, and it needs no display
// frames of its own. Frames 1 and 3 start out with the same picture, so 3 is a clone of 1 and the
// two together count as 1.
TEST(StatisticsTest, ClonesAndDisplayFrames) {
    FrameInfoClass p;
    for (int16_t f : {1, 3}) {
        setFrame(p, f, 1);
        p.PicturefileName("C:\\p\\logo.bmp");
        p.TotalDisplayFramesUsedForThisFrame(1);
    }
    EXPECT_TRUE(p.IsThereAPreviousClone(3));
    EXPECT_FALSE(p.IsThereAPreviousClone(1));
    // A new playfile has twenty frames, so 21 lies past the end and must give false.
    EXPECT_FALSE(p.IsThereAPreviousClone(21));
    EXPECT_EQ(p.HowManyUsedDisplayFramesAreThere(), 1);
    // A frame of type 3 adds one display frame even if its picture is a clone, because it has text
    // as well. The count therefore goes from 1 to 2.
    setFrame(p, 3, 3);
    EXPECT_EQ(p.HowManyUsedDisplayFramesAreThere(), 2);
    p.CurrentFrame(1);
    p.PrefixCode(9999);
    EXPECT_FALSE(p.IsThereAPreviousClone(3));
    EXPECT_EQ(p.HowManyUsedDisplayFramesAreThere(), 9);  // 8 for the photo frame, 1 for frame 3
    p.PrefixCode(0);
    p.CurrentFrame(3);
    // The same path in capitals is not a clone, so names are compared with case.
    p.PicturefileName("C:\\P\\LOGO.BMP");
    EXPECT_FALSE(p.IsThereAPreviousClone(3));
    // A blank frame naming the command file still counts as the earlier one.
    setFrame(p, 5, 0);
    p.commandfile("a.cmd");
    setFrame(p, 6, 4);
    p.commandfile("a.cmd");
    p.TotalDisplayFramesUsedForThisFrame(1);
    EXPECT_TRUE(p.IsThereAPreviousClone(6));
    // The one-pass count gives what the frame-by-frame test gives.
    int expected = 0;
    for (int16_t f = 1; f <= p.TotalFrames(); ++f) {
        const FrameInfoType& r = p.frames()[static_cast<size_t>(f - 1)];
        // Blank frames add nothing to the count, though they can still make a later frame a clone,
        // as frame 5 does for frame 6.
        if (r.FrameType == 0) continue;
        if (!p.IsThereAPreviousClone(f))
            expected += r.TotalDisplayFramesUsedForThisFrame *
                        ((r.PrefixCode == 9999 && r.SuffixCode == 9999) ? 8 : 1);
        else if (r.FrameType == 3)
            expected += 1;
    }
    EXPECT_EQ(p.HowManyUsedDisplayFramesAreThere(), expected);
}

// A photo frame counts eightfold: 2 * 8 = 16. With 5000 the product is 40000, beyond the 32767
// that a 16-bit integer can hold, and the expected answer is then 0 instead of a wrapped number.
TEST(StatisticsTest, PhotoFrameOverflowIsTrapped) {
    FrameInfoClass p;
    setFrame(p, 1, 1);
    p.PrefixCode(9999);
    p.TotalDisplayFramesUsedForThisFrame(2);
    EXPECT_EQ(p.HowManyUsedDisplayFramesAreThere(), 16);
    p.TotalDisplayFramesUsedForThisFrame(5000);
    EXPECT_EQ(p.HowManyUsedDisplayFramesAreThere(), 0);
}

TEST(StatisticsTest, ScrollingLinesOfTheCurrentFrame) {
    FrameInfoClass p;
    p.CurrentFrame(2);
    p.TotalLinesAllowed(4);
    for (int16_t l : {2, 4}) {
        p.CurrentLineNumber(l);
        p.Scrolling(true);
    }
    EXPECT_EQ(p.HowManyScrollingLinesInThisFrame(), 2);
    // Frame 0 stands for no current frame; the count must then be 0 although frame 2 still has its
    // two scrolling lines.
    p.CurrentFrame(0);
    EXPECT_EQ(p.HowManyScrollingLinesInThisFrame(), 0);
}

struct BigFontCase {
    int16_t font;
    const char* text;
    bool big;
};

class BigFontsTest : public testing::TestWithParam<BigFontCase> {};

// The text sits on the second line of frame 4, so a search that stopped at the first frame or the
// first line would miss it.
TEST_P(BigFontsTest, OnlyTheTwentyFourDotFontsWithText) {
    FrameInfoClass p;
    p.CurrentFrame(4);
    p.TotalLinesAllowed(2);
    p.CurrentLineNumber(2);
    p.LineFontSize(GetParam().font);
    p.CurrentLineText(GetParam().text);
    EXPECT_EQ(p.UsesBigFonts(), GetParam().big);
}

// Fonts 8 to 11 count as big, the two ends included. Font 10 with an empty text shows that the
// font number alone is not enough.
INSTANTIATE_TEST_SUITE_P(Fonts, BigFontsTest,
                         testing::Values(BigFontCase{8, "x", true}, BigFontCase{10, "x", true},
                                         BigFontCase{9, "x", true}, BigFontCase{11, "x", true},
                                         BigFontCase{10, "", false}, BigFontCase{6, "x", false}));

TEST(StatisticsTest, CommandFileThatSelectsABigFont) {
    const fs::path dir = test::makeTempDir("cmd");
    // The literal is split because a hex escape takes in all hex digits that follow: written as
    // one string, the 2, A and B would become part of the escape. The file holds the byte 0x1c
    // followed by "2AB".
    test::writeBytes(dir / "small.cmd",
                     "\x1c"
                     "2AB");
    test::writeBytes(dir / "big.cmd",
                     "\x1c"
                     "4AB");
    FrameInfoClass p;
    setFrame(p, 1, 4);
    p.commandfile((dir / "small.cmd").string());
    EXPECT_FALSE(p.UsesBigFonts());
    // The small command file stays in frame 1, so the search has to go on past a command file that
    // needs no big font. The two files differ just in the digit after 0x1c.
    setFrame(p, 3, 4);
    p.commandfile((dir / "big.cmd").string());
    EXPECT_TRUE(p.UsesBigFonts());
}

TEST(StatisticsTest, MissingCommandFileDoesNotNeedBigFonts) {
    FrameInfoClass p;
    setFrame(p, 1, 4);
    p.commandfile("C:\\none\\gone.cmd");
    EXPECT_FALSE(p.UsesBigFonts());
}

// Play time depends on the saved settings, and one of these tests writes them, so they are removed
// both before and after each test.
class PlayTimeTest : public testing::Test {
  protected:
    void SetUp() override { resetSettings(); }
    void TearDown() override { resetSettings(); }
    void scrollingLine(int16_t frame, int16_t font, const std::string& text) {
        p_.CurrentFrame(frame);
        p_.CurrentLineNumber(1);
        p_.Scrolling(true);
        p_.LineFontSize(font);
        p_.CurrentLineText(rtf(text));
    }
    FrameInfoClass p_;
};

// Without the 2000 delay, scrolling takes 1448 at width 96 and 2896 at width 192, so doubling the
// width doubles the scrolling time.
TEST_F(PlayTimeTest, ScrollingTextOnDisplaysOfTwoWidths) {
    p_.TotalFrames(1);
    setFrame(p_, 1, 2, 2000);
    scrollingLine(1, 0, "HELLO");
    EXPECT_EQ(p_.WhatsTheTotalPlayTime(display(96, 1)), 3448);
    EXPECT_EQ(p_.WhatsTheTotalPlayTime(display(192, 1)), 4896);
}

// The two letters make up the difference between 3323 and 2835, which is 488 or 244 each. An empty
// line marked as scrolling still takes time to cross the display.
TEST_F(PlayTimeTest, BigFontUsesTheEffectiveWidth) {
    p_.TotalFrames(1);
    setFrame(p_, 1, 2, 0);
    scrollingLine(1, 6, "AB");
    EXPECT_EQ(p_.WhatsTheTotalPlayTime(display(160, 2)), 3079 + 244);
    scrollingLine(1, 6, "");
    EXPECT_EQ(p_.WhatsTheTotalPlayTime(display(160, 2)), 3079 - 244);
}

// The two effects together take 2365 - 1000 = 1365 for one line. With three lines that becomes 3 *
// 1365 = 4095, plus the delay of 1000, which is still added once: 5095. Codes that do not fit
// their side add nothing and leave the bare delay.
TEST_F(PlayTimeTest, EffectsCountOncePerLine) {
    p_.TotalFrames(1);
    setFrame(p_, 1, 1, 1000);
    p_.PrefixCode(5000);
    p_.SuffixCode(11006);
    EXPECT_EQ(p_.WhatsTheTotalPlayTime(display(96, 1)), 2365);
    p_.TotalLinesAllowed(3);
    EXPECT_EQ(p_.WhatsTheTotalPlayTime(display(96, 1)), 5095);
    p_.PrefixCode(10);  // an exit-only code on the appear side
    p_.SuffixCode(5);
    EXPECT_EQ(p_.WhatsTheTotalPlayTime(display(96, 1)), 1000);
}

TEST_F(PlayTimeTest, BlankFrameAddsEffectsButNotItsDelay) {
    p_.TotalFrames(1);
    setFrame(p_, 1, 0, 5000);
    p_.PrefixCode(2000);
    EXPECT_EQ(p_.WhatsTheTotalPlayTime(display(96, 3)), 200);
}

TEST_F(PlayTimeTest, MovieFrames) {
    // The clip is made on the spot, so a machine without ffmpeg skips the test instead of failing
    // it.
    if (std::system("ffmpeg -version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    const fs::path dir = test::makeTempDir("movie");
    const std::string movie = (dir / "clip.avi").string();
    const std::string cmd =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=size=16x8:rate=15 "
        "-frames:v 100 -c:v rawvideo -pix_fmt bgr24 " +
        movie;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    p_.TotalFrames(1);
    setFrame(p_, 1, 1, 0);
    p_.PicturefileName(movie);
    p_.PictureFileType(1);
    // The clip has 100 frames at 15 per second, which is 6666.7 milliseconds and rounds to 6667.
    EXPECT_EQ(p_.WhatsTheTotalPlayTime(display(96, 1)), 6667);
    SettingsInfoClass s;
    // Loads the present settings first, so that saving changes the two movie values and writes the
    // others back as they were.
    s.GetSettingsFromDisk();
    s.AVIFixedDelay(true);
    s.AVIDelay(50);
    ASSERT_TRUE(s.SaveSettingsToDisk());
    // The playfile is not handed the settings object and picks up the saved values on its next
    // calculation. The fixed delay replaces the clip's own rate: 100 frames * 50 = 5000.
    EXPECT_EQ(p_.WhatsTheTotalPlayTime(display(96, 1)), 5000);
    p_.PicturefileName((dir / "gone.avi").string());
    EXPECT_EQ(p_.WhatsTheTotalPlayTime(display(96, 1)), 0);
    p_.PicturefileName(movie);
    p_.PictureFileType(0);  // the stored field decides
    EXPECT_EQ(p_.WhatsTheTotalPlayTime(display(96, 1)), 0);
}

}  // namespace
}  // namespace lumi
