#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "core/commands/EmbeddedValues.h"
#include "core/commands/clsCommandInterface.h"
#include "core/controldata/RichTextBoxData.h"
#include "core/fonts/classFontMaster.h"
#include "platform/ImageCanvas.h"
#include "platform/RegAccess.h"
#include "preview/tests/PreviewTestSupport.h"
#include "tests/support/DamagedMovie.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::test {
namespace {

// The text drawn by DrawText at x: each letter's first dot column one dot
// right of its position. A text frame's line puts it at its position, as the
// display does: frameText.
QImage reference(const std::string& text, Color colour, int w, int h, int x = 0) {
    ImageCanvas canvas(w, h, 0);
    classFontMaster f;
    f.LoadFontByNum(0, 0);
    f.FontColor(colour);
    f.DrawText(text, canvas, static_cast<float>(x), 0);
    QImage out(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int xx = 0; xx < w; ++xx) {
            const Color c = canvas.dot(xx, y);
            out.setPixel(xx, y, qRgb(colorRed(c), colorGreen(c), colorBlue(c)));
        }
    return out;
}

QImage frameText(const std::string& text, Color colour, int w, int h, int x = 0) {
    return reference(text, colour, w, h, x - 1);
}

bool samePixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) return false;
    return true;
}

// The intensities of the brightness stage (transition 2111), one per step.
std::vector<int32_t> brightnessSteps(const Recorder& rec) {
    std::vector<int32_t> levels;
    for (const auto& r : rec.repaints)
        if (r.effect == 2111 && r.step == r.steps) levels.push_back(r.intensity);
    return levels;
}

TEST(PreviewStill, BlackLettersAreShownRed) {
    SmallDisplay d;
    d.textFrame(1, {rtfLine("AB", 0)});
    ASSERT_TRUE(d.engine.Play());
    EXPECT_FALSE(d.engine.IsPlaying());
    EXPECT_TRUE(samePixels(d.engine.screen().bitmap(), frameText("AB", 255, 16, 8)));
    EXPECT_TRUE(samePixels(d.engine.shown(), frameText("AB", 255, 16, 8)));
}

TEST(PreviewStill, GreenLettersAndInverseLines) {
    SmallDisplay d;
    d.textFrame(1, {rtfLine("A", 65280)});
    d.playfile.CurrentFrame(1);
    d.playfile.CurrentLineNumber(1);
    d.playfile.Inverse(true);
    ASSERT_TRUE(d.engine.Play());
    const QImage& img = d.engine.screen().bitmap();
    const QImage ref = frameText("A", 65280, 16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool letter = (ref.pixel(x, y) & 0xFFFFFF) != 0;
            EXPECT_EQ(img.pixel(x, y) & 0xFFFFFF, letter ? 0u : 0x00FF00u) << x << "," << y;
        }
    // As on the display, the cell takes the column after the letter too.
    EXPECT_EQ(SmallDisplay::lit(img, 6, 7), 8);
    EXPECT_EQ(SmallDisplay::lit(img, 7), 0);
}

struct AlignCase {
    const char* name;
    RtfAlign align;
    int left;
};
class PreviewAlign : public ::testing::TestWithParam<AlignCase> {};
TEST_P(PreviewAlign, LineStartsWhereItsAlignmentSays) {
    SmallDisplay d(32, 8);
    d.textFrame(1, {rtfLine("A", 255, GetParam().align)});
    ASSERT_TRUE(d.engine.Play());
    const int width = classFontMaster().TextWidth("A") == 0 ? 6 : 6;
    EXPECT_TRUE(samePixels(d.engine.screen().bitmap(), frameText("A", 255, 32, 8, GetParam().left)))
        << SmallDisplay::leftmost(d.engine.screen().bitmap()) << " " << width;
}
INSTANTIATE_TEST_SUITE_P(Lines, PreviewAlign,
                         ::testing::Values(AlignCase{"Left", RtfAlign::Left, 0},
                                           AlignCase{"Centre", RtfAlign::Center, 13},
                                           AlignCase{"Right", RtfAlign::Right, 26}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(PreviewStill, OverlayFrameDrawsOverThePreviousPicture) {
    SmallDisplay d(32, 8);
    d.textFrame(1, {rtfLine("A")});
    d.textFrame(2, {rtfLine("  B")});
    d.playfile.CurrentFrame(2);
    d.playfile.OverlayFrame(true);
    d.playfile.CurrentLineNumber(1);
    d.playfile.Merge(true);
    ASSERT_TRUE(d.engine.Play());
    EXPECT_TRUE(samePixels(d.engine.screen().bitmap(), [] {
        QImage a = frameText("A", 255, 32, 8);
        const QImage b = frameText("B", 255, 32, 8, 12);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 32; ++x)
                if ((b.pixel(x, y) & 0xFFFFFF) != 0) a.setPixel(x, y, b.pixel(x, y));
        return a;
    }()));
}

// ---- Play loop, loop sections and timing -----------------------------------

struct LoopCase {
    const char* name;
    std::vector<std::tuple<int16_t, int16_t, int16_t>> marks;  // frame, prefix, suffix
    std::vector<int16_t> order;
};
// The older build repeats a looped section.
class PreviewLoops : public ::testing::TestWithParam<LoopCase> {};
TEST_P(PreviewLoops, FramesPlayInPlayOrder) {
    SmallDisplay d(16, 8, PreviewBuild::Older);
    for (int16_t f = 1; f <= 5; ++f) d.textFrame(f, {rtfLine("A")}, 0, 0, 10);
    for (auto [f, pre, suf] : GetParam().marks) {
        d.playfile.CurrentFrame(f);
        d.playfile.PrefixCode(pre);
        d.playfile.SuffixCode(suf);
    }
    std::vector<int16_t> played;
    d.engine.PlayingFrame = [&](int16_t& f) { played.push_back(f); };
    ASSERT_TRUE(d.engine.Play());
    EXPECT_EQ(played, GetParam().order);
}
INSTANTIATE_TEST_SUITE_P(
    Sections, PreviewLoops,
    ::testing::Values(
        LoopCase{"ThreeTimes", {{2, 20003, 0}, {4, 0, 20001}}, {1, 2, 3, 4, 2, 3, 4, 2, 3, 4, 5}},
        LoopCase{"Nested",
                 {{2, 20002, 0}, {3, 20002, 20001}, {4, 0, 20001}},
                 {1, 2, 3, 3, 4, 2, 3, 3, 4, 5}},
        LoopCase{"OnceAndNone", {{2, 20001, 0}, {3, 20000, 0}, {4, 0, 20001}}, {1, 2, 3, 4, 5}},
        LoopCase{"CloseWithoutOpen", {{3, 0, 20001}}, {1, 2, 3, 4, 5}}),
    [](const auto& i) { return std::string(i.param.name); });

// The current build plays a looped section once, as the display does: the
// send gives the display the loop's count as an entry's effect code only.
TEST(PreviewLoops, TheCurrentBuildPlaysALoopedSectionOnceAsTheDisplay) {
    for (const auto& marks : std::vector<std::vector<std::tuple<int16_t, int16_t, int16_t>>>{
             {{2, 20003, 0}, {4, 0, 20001}}, {{2, 20002, 0}, {3, 20002, 20001}, {4, 0, 20001}}}) {
        SmallDisplay d;
        for (int16_t f = 1; f <= 5; ++f) d.textFrame(f, {rtfLine("A")}, 0, 0, 10);
        for (auto [f, pre, suf] : marks) {
            d.playfile.CurrentFrame(f);
            d.playfile.PrefixCode(pre);
            d.playfile.SuffixCode(suf);
        }
        std::vector<int16_t> played;
        d.engine.PlayingFrame = [&](int16_t& f) { played.push_back(f); };
        ASSERT_TRUE(d.engine.Play());
        EXPECT_EQ(played, (std::vector<int16_t>{1, 2, 3, 4, 5}));
    }
}

TEST(PreviewLoops, BlankFramesRaiseNoPlayingFrame) {
    SmallDisplay d;
    for (int16_t f = 1; f <= 3; ++f) d.textFrame(f, {rtfLine("A")}, 0, 0, 10);
    d.playfile.CurrentFrame(2);
    d.playfile.FrameType(0);
    std::vector<int16_t> played;
    d.engine.PlayingFrame = [&](int16_t& f) { played.push_back(f); };
    ASSERT_TRUE(d.engine.Play());
    EXPECT_EQ(played, (std::vector<int16_t>{1, 3}));
}

TEST(PreviewLoops, APlayfileOfTheMostFramesEndsAfterItsLastFrame) {
    SmallDisplay d;
    d.textFrame(1, {rtfLine("A")}, 0, 0, 10);
    d.textFrame(32767, {rtfLine("Z")}, 0, 0, 10);
    for (int16_t f = 2; f < 32767; ++f) {
        d.playfile.CurrentFrame(f);
        d.playfile.FrameType(0);
    }
    std::vector<int16_t> played;
    d.engine.PlayingFrame = [&](int16_t& f) {
        played.push_back(f);
        if (played.size() > 2) d.engine.Reset();  // cycling: stop it
    };
    ASSERT_TRUE(d.engine.Play());
    EXPECT_EQ(played, (std::vector<int16_t>{1, 32767}));
    EXPECT_FALSE(d.engine.IsPlaying());
}

struct HoldCase {
    const char* name;
    int32_t speed;
    double delay;
    std::vector<std::string> waits;
};
class PreviewHold : public ::testing::TestWithParam<HoldCase> {};
TEST_P(PreviewHold, FrameIsHeldForItsScaledDelay) {
    SmallDisplay d;
    d.textFrame(1, {rtfLine("A")}, 0, 0, GetParam().delay);
    d.engine.PreviewSpeed(GetParam().speed);
    ASSERT_TRUE(d.engine.Play());
    EXPECT_EQ(d.rec.waits(), GetParam().waits);
}
// Each hold follows the one step the display waits after jumping the frame
// on (18 ms on 16 x 8 dots, in the display's slices of 15 ms, each scaled);
// a zero delay holds nothing more, as the display waits 0 ms.
INSTANTIATE_TEST_SUITE_P(
    Speeds, PreviewHold,
    ::testing::Values(HoldCase{"ZeroAtMedium", 20, 0, {"wait 15", "wait 3"}},
                      HoldCase{"ZeroAtDeathlySlow", 35, 0, {"wait 60", "wait 12"}},
                      HoldCase{"ZeroAtSuperFast", 5, 0, {"wait 4", "wait 1"}},
                      HoldCase{"FiveAtFast", 10, 5, {"wait 8", "wait 2", "wait 2"}},
                      HoldCase{"HundredAtSlow", 30, 100, {"wait 30", "wait 6", "wait 200"}},
                      HoldCase{"OutsideTheTable", 15, 1000, {}},
                      // 4 x 10^9 ms, held whole in sleeps of at most
                      // 2^31 - 1 ms.
                      HoldCase{"BillionAtDeathlySlow",
                               35,
                               1e9,
                               {"wait 60", "wait 12", "wait 2147483647", "wait 1852516353"}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(PreviewTiming, MyIntervalFollowsTheSpeed) {
    SmallDisplay d;
    d.engine.PreviewSpeed(PreviewSpeedTypes::SuperFast);
    EXPECT_DOUBLE_EQ(d.engine.MyInterval(30), 7.5);
    EXPECT_DOUBLE_EQ(d.engine.MyInterval(8), 5);
    d.engine.PreviewSpeed(PreviewSpeedTypes::DeathlySlow);
    EXPECT_DOUBLE_EQ(d.engine.MyInterval(100), 300);
    d.engine.PreviewSpeed(15);
    EXPECT_EQ(d.engine.PreviewSpeed(), 15);
    EXPECT_DOUBLE_EQ(d.engine.MyInterval(100), 5);
}

TEST(PreviewTiming, SpeedChangedDuringAWaitAddsTheLaterSpeedsWait) {
    SmallDisplay d;
    d.textFrame(1, {rtfLine("A")}, 0, 0, 100);
    d.engine.PreviewSpeed(PreviewSpeedTypes::DeathlySlow);
    bool changed = false;
    // Changed in the hold, after the jump on's step (60 and 12 ms at this speed).
    d.rec.onSleep = [&](int ms) {
        if (!changed && ms == 400) {
            d.engine.PreviewSpeed(PreviewSpeedTypes::Fast);
            changed = true;
        }
    };
    const auto start = d.rec.clock.steadyNow();
    ASSERT_TRUE(d.engine.Play());
    EXPECT_EQ(d.rec.waits(),
              (std::vector<std::string>{"wait 60", "wait 12", "wait 400", "wait 50"}));
    EXPECT_EQ(d.rec.clock.steadyNow() - start, std::chrono::milliseconds(522));
}

TEST(PreviewTiming, SpeedChangedToOneTestedEarlierAddsNoWait) {
    SmallDisplay d;
    d.textFrame(1, {rtfLine("A")}, 0, 0, 100);
    d.engine.PreviewSpeed(PreviewSpeedTypes::Fast);
    // Changed in the hold, after the jump on's step (8 and 2 ms at this speed).
    d.rec.onSleep = [&](int ms) {
        if (ms == 50) d.engine.PreviewSpeed(PreviewSpeedTypes::Slow);
    };
    ASSERT_TRUE(d.engine.Play());
    EXPECT_EQ(d.rec.waits(), (std::vector<std::string>{"wait 8", "wait 2", "wait 50"}));
}

TEST(PreviewTiming, NextFrameCutsTheHoldShort) {
    SmallDisplay d;
    d.textFrame(1, {rtfLine("A")}, 0, 0, 1000);
    d.textFrame(2, {rtfLine("B")}, 0, 0, 1000);
    int holds = 0;
    d.rec.onSleep = [&](int ms) {
        if (ms == 1000 && ++holds == 1) d.engine.NextFrame();
    };
    const auto start = d.rec.clock.steadyNow();
    ASSERT_TRUE(d.engine.Play());
    // Each frame after the jump on's step of 18 ms.
    EXPECT_EQ(d.rec.waits(), (std::vector<std::string>{"wait 15", "wait 3", "wait 1000", "wait 15",
                                                       "wait 3", "wait 1000"}));
    EXPECT_EQ(d.rec.clock.steadyNow() - start, std::chrono::milliseconds(2036));
}

TEST(PreviewRuns, ResetEndsTheRunAndAPlayDuringARunDoesNotNest) {
    SmallDisplay d;
    for (int16_t f = 1; f <= 3; ++f) d.textFrame(f, {rtfLine("A")}, 0, 0, 500);
    std::vector<int16_t> played;
    d.engine.PlayingFrame = [&](int16_t& f) { played.push_back(f); };
    bool nested = true;
    d.rec.onSleep = [&](int) {
        nested = d.engine.Play();
        d.engine.Reset();
    };
    ASSERT_TRUE(d.engine.Play(true));
    EXPECT_FALSE(nested);
    EXPECT_FALSE(d.engine.IsPlaying());
    EXPECT_EQ(played, (std::vector<int16_t>{1}));
}

TEST(PreviewRuns, AFailureEndsTheRunNotPlaying) {
    SmallDisplay d;
    d.textFrame(1, {rtfLine("A")});
    d.engine.setCacheFolder("/proc/no-such-folder/");
    int16_t frame = -1;
    EXPECT_FALSE(d.engine.PlayFromFrame(frame));
    EXPECT_FALSE(d.engine.IsPlaying());
    EXPECT_FALSE(d.engine.lastError().empty());
    EXPECT_TRUE(d.engine.Play());
}

// ---- Entry and exit effects -------------------------------------------------
// The older build draws a text frame's own effects; the current one draws the
// display's (PreviewPlayerTableTest compares them with the player).

TEST(PreviewEntry, WipeOnBringsTheColumnsInFromTheLeft) {
    SmallDisplay d(16, 8, PreviewBuild::Older);
    d.textFrame(1, {rtfLine("AAA")}, 2000, 0, 10);
    ASSERT_TRUE(d.engine.Play());
    const QImage full = frameText("AAA", 255, 16, 8);
    // The old (black) picture, then one repaint per column of 2 pixels.
    ASSERT_GE(d.rec.repaints.size(), 9u);
    EXPECT_EQ(SmallDisplay::lit(d.rec.repaints[0].image), 0);
    const QImage first = d.rec.repaints[1].image;
    EXPECT_EQ(SmallDisplay::lit(first, 2), 0);
    EXPECT_EQ(SmallDisplay::lit(first, 0, 2), SmallDisplay::lit(full, 0, 2));
    const QImage middle = d.rec.repaints[4].image;
    EXPECT_EQ(SmallDisplay::lit(middle, 8), 0);
    EXPECT_EQ(SmallDisplay::lit(middle, 0, 8), SmallDisplay::lit(full, 0, 8));
    EXPECT_TRUE(samePixels(d.rec.repaints.back().image, full));
    const auto waits = d.rec.waits();
    EXPECT_EQ(std::count(waits.begin(), waits.end(), "wait 10"), 8 + 1);  // 8 columns and the hold
}

TEST(PreviewEntry, FadeInStepsTheIntensityUp) {
    SmallDisplay d(16, 8, PreviewBuild::Older);
    d.textFrame(1, {rtfLine("A")}, 11006, 0, 10);
    ASSERT_TRUE(d.engine.Play());
    // The seven steps, then the final repaint at the saved intensity.
    EXPECT_EQ(brightnessSteps(d.rec),
              (std::vector<int32_t>{-600, -500, -400, -300, -200, -100, 0, 0}));
    EXPECT_EQ(d.engine.screen().PaintIntensity, 0);
    EXPECT_TRUE(samePixels(d.rec.repaints.back().image, frameText("A", 255, 16, 8)));
}

TEST(PreviewEntry, LineDropEndsOnTheNewPicture) {
    SmallDisplay d(16, 16);
    d.textFrame(1, {rtfLine("AB"), rtfLine("CD")}, 10000, 0, 10);
    ASSERT_TRUE(d.engine.Play());
    QImage full(16, 16, QImage::Format_RGB32);
    full.fill(0);
    const QImage top = frameText("AB", 255, 16, 8), bottom = frameText("CD", 255, 16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            full.setPixel(x, y, top.pixel(x, y));
            full.setPixel(x, y + 8, bottom.pixel(x, y));
        }
    EXPECT_TRUE(samePixels(d.rec.repaints.back().image, full));
    // In the middle only the lines that have fallen show.
    EXPECT_LT(SmallDisplay::lit(d.rec.repaints[d.rec.repaints.size() / 2].image),
              SmallDisplay::lit(full));
}

TEST(PreviewEntry, MarqueeBorderOnRunsFor5440Milliseconds) {
    SmallDisplay d(32, 16, PreviewBuild::Older);
    d.textFrame(1, {rtfLine("A")}, 125, 0, 0);
    ASSERT_TRUE(d.engine.Play());
    int total = 0;
    for (const auto& w : d.rec.waits()) total += std::stoi(w.substr(5));
    EXPECT_EQ(total, 5440);  // the older build holds a zero delay for nothing
    // The display's end picture: a one-dot border of alternating dots.
    const QImage& img = d.engine.screen().bitmap();
    EXPECT_EQ(img.pixel(1, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel(2, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(img.pixel(0, 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel(4, 1) & 0xFFFFFF, 0u);
}

// Border On ends on the display's picture: a white frame two dots wide at
// the edge and another one dot in from it, at every magnification.
TEST(PreviewEntry, BorderOnEndsOnTheDisplaysDoubleFrame) {
    for (int mag : {1, 3}) {
        SmallDisplay d(32, 32, PreviewBuild::Current, mag);
        d.textFrame(1, {rtfLine("")}, 127, 0, 0);
        ASSERT_TRUE(d.engine.Play());
        const QImage& img = d.engine.screen().bitmap();
        const auto at = [&](int x, int y) { return img.pixel(x * mag, y * mag) & 0xFFFFFF; };
        for (int x : {0, 1, 3, 4, 27, 28, 30, 31}) EXPECT_EQ(at(x, 10), 0xFFFFFFu) << x;
        for (int x : {2, 5, 20, 26, 29}) EXPECT_EQ(at(x, 10), 0u) << x;
        EXPECT_EQ(at(20, 20), 0u);
        EXPECT_EQ(at(20, 30), 0xFFFFFFu);
    }
}

// The border leaves the pen drawing black; an inverse line of a later frame
// still shows its letter colour around the letters.
TEST(PreviewEntry, BorderOnLeavesALaterInverseLineLit) {
    const auto inverseA = [](SmallDisplay& d, int16_t f) {
        d.textFrame(f, {rtfLine("A", 65280)}, 0, 0, 10);
        d.playfile.CurrentFrame(f);
        d.playfile.CurrentLineNumber(1);
        d.playfile.Inverse(true);
    };
    SmallDisplay d(32, 32);
    d.textFrame(1, {rtfLine("")}, 127, 0, 10);
    inverseA(d, 2);
    ASSERT_TRUE(d.engine.Play());
    SmallDisplay alone(32, 32);
    inverseA(alone, 1);
    ASSERT_TRUE(alone.engine.Play());
    EXPECT_GT(SmallDisplay::lit(alone.engine.screen().bitmap(), 0, 6, 0, 8), 20);
    EXPECT_TRUE(samePixels(d.engine.screen().bitmap(), alone.engine.screen().bitmap()));
    EXPECT_EQ(d.engine.screen().DrawMode, 13);
}

// The running border ends on the display's picture: the outer dots of every
// edge alternate, the corner dot's phase set by its column.
TEST(PreviewEntry, MarqueeBorderEndsDottedOnEveryEdge) {
    for (const auto& [w, h] : {std::pair{32, 16}, std::pair{45, 26}}) {
        SmallDisplay d(w, h);
        d.textFrame(1, {rtfLine("")}, 125, 0, 0);
        ASSERT_TRUE(d.engine.Play());
        const QImage& img = d.engine.screen().bitmap();
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const auto lit = [&](int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) != 0; };
        for (int x = 1; x < w - 1; ++x) {
            EXPECT_EQ(lit(x, 0), x % 2 != 0) << x;
            EXPECT_EQ(lit(x, h - 1), x % 2 != 0) << x;
            EXPECT_FALSE(lit(x, 1)) << x;
        }
        for (int y = 0; y < h; ++y) {
            EXPECT_EQ(lit(0, y), y % 2 != 0) << y;
            EXPECT_EQ(lit(w - 1, y), y % 2 != 0) << y;
            if (y > 0 && y < h - 1) {
                EXPECT_FALSE(lit(1, y)) << y;
            }
        }
    }
}

struct EffectCase {
    const char* name;
    int16_t code;
};
class PreviewEntryCodes : public ::testing::TestWithParam<EffectCase> {};
TEST_P(PreviewEntryCodes, EndsOnTheBuiltPicture) {
    SmallDisplay d(16, 16);
    d.textFrame(1, {rtfLine("AB"), rtfLine("CD")}, GetParam().code, 0, 10);
    ASSERT_TRUE(d.engine.Play());
    EXPECT_TRUE(samePixels(d.rec.repaints.back().image, d.engine.screen().bitmap()));
    EXPECT_GT(SmallDisplay::lit(d.rec.repaints.back().image), 0);
}
INSTANTIATE_TEST_SUITE_P(
    Codes, PreviewEntryCodes,
    ::testing::Values(
        EffectCase{"NoEffect", 0}, EffectCase{"RevealFromMiddle", 5}, EffectCase{"Checker", 114},
        EffectCase{"DropOn", 115}, EffectCase{"Jaws", 117}, EffectCase{"ScanHorizontal", 118},
        EffectCase{"Paint", 119}, EffectCase{"Shoot", 120}, EffectCase{"Venetian", 121},
        EffectCase{"ScanVertical", 123}, EffectCase{"Pulse", 124}, EffectCase{"LineWipe", 126},
        EffectCase{"BarrelVertical", 128}, EffectCase{"BarrelHorizontal", 129},
        EffectCase{"Jump", 1000}, EffectCase{"ScrollLeft", 5000}, EffectCase{"Twinkle", 12005}),
    [](const auto& i) { return std::string(i.param.name); });

class PreviewExitCodes : public ::testing::TestWithParam<EffectCase> {};
TEST_P(PreviewExitCodes, EndsBlack) {
    SmallDisplay d(16, 16);
    d.textFrame(1, {rtfLine("AB"), rtfLine("CD")}, 0, GetParam().code, 10);
    ASSERT_TRUE(d.engine.Play());
    EXPECT_EQ(SmallDisplay::lit(d.rec.repaints.back().image), 0);
    EXPECT_EQ(SmallDisplay::lit(d.engine.screen().bitmap()), 0);
    EXPECT_EQ(d.engine.screen().PaintIntensity, 0);
}
INSTANTIATE_TEST_SUITE_P(
    Codes, PreviewExitCodes,
    ::testing::Values(EffectCase{"RevealToMiddle", 10}, EffectCase{"Checker", 114},
                      EffectCase{"Jaws", 117}, EffectCase{"ScanHorizontal", 118},
                      EffectCase{"Shoot", 120}, EffectCase{"ScanVertical", 123},
                      EffectCase{"Pulse", 124}, EffectCase{"LineWipe", 126},
                      EffectCase{"BarrelVertical", 128}, EffectCase{"BarrelHorizontal", 129},
                      EffectCase{"Jump", 1000}, EffectCase{"Wipe", 2000},
                      EffectCase{"LineDrop", 10000}, EffectCase{"FadeOut", 11006},
                      EffectCase{"Twinkle", 12005}),
    [](const auto& i) { return std::string(i.param.name); });

// Marquee Border Off ends as the display's marquee exit does: the picture it
// took off comes back with a one-dot border of alternating dots.
TEST(PreviewExit, MarqueeBorderOffEndsOnThePictureWithItsBorder) {
    SmallDisplay plain(32, 16);
    plain.textFrame(1, {rtfLine("AB"), rtfLine("CD")}, 0, 0, 10);
    ASSERT_TRUE(plain.engine.Play());
    const QImage picture = plain.engine.screen().bitmap();
    SmallDisplay d(32, 16);
    d.textFrame(1, {rtfLine("AB"), rtfLine("CD")}, 0, 125, 10);
    ASSERT_TRUE(d.engine.Play());
    const QImage& end = d.rec.repaints.back().image;
    EXPECT_TRUE(samePixels(end, d.engine.screen().bitmap()));
    ASSERT_EQ(end.size(), picture.size());
    int inside = 0;
    for (int y = 1; y < 15; ++y)
        for (int x = 1; x < 31; ++x) inside += end.pixel(x, y) == picture.pixel(x, y);
    EXPECT_EQ(inside, 30 * 14);
    EXPECT_GT(SmallDisplay::lit(end, 1, 31, 1, 15), 0);
    for (int x = 1; x < 31; ++x) {
        EXPECT_EQ(end.pixel(x, 0) & 0xFFFFFF, x % 2 ? 0xFFFFFFu : 0u) << x;
        EXPECT_EQ(end.pixel(x, 15) & 0xFFFFFF, x % 2 ? 0xFFFFFFu : 0u) << x;
    }
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(end.pixel(0, y) & 0xFFFFFF, y % 2 ? 0xFFFFFFu : 0u) << y;
        EXPECT_EQ(end.pixel(31, y) & 0xFFFFFF, y % 2 ? 0xFFFFFFu : 0u) << y;
    }
}

// Hand-drawn stages: the first repaint shows the old (black) picture or, for
// the barrels, the new one in place; some repaint in the middle shows part of
// the change; the last shows the end picture.
struct StageCase {
    const char* name;
    int16_t code;
    bool inPlace;
};
class PreviewStages : public ::testing::TestWithParam<StageCase> {};
TEST_P(PreviewStages, EntryFirstMiddleAndLastStep) {
    SmallDisplay d(32, 16, PreviewBuild::Older);
    d.textFrame(1, {rtfLine("######"), rtfLine("######")}, GetParam().code, 0, 10);
    ASSERT_TRUE(d.engine.Play());
    const auto& r = d.rec.repaints;
    ASSERT_GE(r.size(), 3u);
    const QImage& last = r.back().image;
    const int full = SmallDisplay::lit(last);
    EXPECT_EQ(SmallDisplay::lit(r.front().image), GetParam().inPlace ? full : 0);
    bool middle = false;
    for (size_t i = 1; i + 1 < r.size(); ++i)
        middle = middle || (!samePixels(r[i].image, last) && SmallDisplay::lit(r[i].image) > 0);
    EXPECT_TRUE(middle);
    EXPECT_TRUE(samePixels(last, d.engine.screen().bitmap()));
}
TEST_P(PreviewStages, ExitFirstMiddleAndLastStep) {
    SmallDisplay d(32, 16);
    d.textFrame(1, {rtfLine("######"), rtfLine("######")}, 0, GetParam().code, 10);
    ASSERT_TRUE(d.engine.Play());
    const auto& r = d.rec.repaints;
    ASSERT_GE(r.size(), 3u);
    const int full = SmallDisplay::lit(r.front().image);
    EXPECT_GT(full, 0);
    bool middle = false;
    for (size_t i = 1; i + 1 < r.size(); ++i) {
        const int n = SmallDisplay::lit(r[i].image);
        middle = middle || (n > 0 && !samePixels(r[i].image, r.front().image));
    }
    EXPECT_TRUE(middle);
    EXPECT_EQ(SmallDisplay::lit(r.back().image), 0);
}
INSTANTIATE_TEST_SUITE_P(
    Codes, PreviewStages,
    ::testing::Values(StageCase{"Jaws", 117, false}, StageCase{"ScanHorizontal", 118, false},
                      StageCase{"Shoot", 120, false}, StageCase{"ScanVertical", 123, false},
                      StageCase{"LineWipe", 126, false}, StageCase{"BarrelVertical", 128, true},
                      StageCase{"BarrelHorizontal", 129, true}, StageCase{"Wipe", 2000, false},
                      StageCase{"LineDrop", 10000, false}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(PreviewExit, WipeOffBlanksColumnByColumn) {
    SmallDisplay d(16, 8, PreviewBuild::Older);
    d.textFrame(1, {rtfLine("AAA")}, 0, 2000, 10);
    ASSERT_TRUE(d.engine.Play());
    const QImage full = frameText("AAA", 255, 16, 8);
    // The entry repaint, then one per column of the exit.
    const QImage middle = d.rec.repaints[4].image;
    EXPECT_EQ(SmallDisplay::lit(middle, 0, 8), 0);
    EXPECT_EQ(SmallDisplay::lit(middle, 8), SmallDisplay::lit(full, 8));
}

TEST(PreviewExit, FadeOutDimsInFiveSteps) {
    SmallDisplay d(16, 8, PreviewBuild::Older);
    d.textFrame(1, {rtfLine("A")}, 0, 11006, 10);
    ASSERT_TRUE(d.engine.Play());
    EXPECT_EQ(brightnessSteps(d.rec), (std::vector<int32_t>{-100, -200, -300, -400, -500}));
}

TEST(PreviewExit, EndLoopLeavesABlackBitmapUnshown) {
    SmallDisplay d(16, 8, PreviewBuild::Older);
    d.textFrame(1, {rtfLine("A")}, 0, 20001, 10);
    ASSERT_TRUE(d.engine.Play());
    EXPECT_EQ(SmallDisplay::lit(d.engine.screen().bitmap()), 0);
    EXPECT_GT(SmallDisplay::lit(d.engine.shown()), 0);
}

// The display jumps a loop's last frame off: the current build shows it gone.
TEST(PreviewExit, EndLoopJumpsOffAsOnTheDisplay) {
    SmallDisplay d;
    d.textFrame(1, {rtfLine("A")}, 0, 20001, 10);
    ASSERT_TRUE(d.engine.Play());
    EXPECT_EQ(SmallDisplay::lit(d.engine.screen().bitmap()), 0);
    EXPECT_EQ(SmallDisplay::lit(d.engine.shown()), 0);
}

// ---- Scrolling lines ---------------------------------------------------------

TEST(PreviewScrolling, LinesScrollOneAfterAnotherAndAreHiddenAfterwards) {
    SmallDisplay d;
    d.textFrame(1, {rtfLine("AB"), rtfLine("CD")}, 0, 0, 0);
    d.playfile.CurrentFrame(1);
    for (int16_t l = 1; l <= 2; ++l) {
        d.playfile.CurrentLineNumber(l);
        d.playfile.Scrolling(true);
    }
    std::vector<std::pair<int, bool>> seen;  // strip tops while running
    d.rec.onSleep = [&](int ms) {
        if (ms != 4) return;
        for (auto& s : d.engine.strips())
            if (s->visible) seen.emplace_back(s->top, true);
    };
    ASSERT_TRUE(d.engine.Play());
    ASSERT_GE(d.engine.strips().size(), 2u);
    for (auto& s : d.engine.strips()) EXPECT_FALSE(s->visible);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().first, 0);
    EXPECT_EQ(seen.back().first, 8);
    // As the display scrolls, a dot a tick every 4 ms: the 12 dots of the
    // text, then the blanks of 6 dots that cross the 16-dot window (3): 30
    // ticks for each line.
    const auto waits = d.rec.waits();
    EXPECT_EQ(std::count(waits.begin(), waits.end(), "wait 4"), 2 * 30);
    // A zero delay holds nothing after the scroll, as the display waits 0 ms.
    EXPECT_EQ(waits.back(), "wait 4");
    EXPECT_EQ(SmallDisplay::lit(d.engine.screen().bitmap()),
              0);  // scrolling lines are not drawn in place
}

// At the default preview speed a line crosses the display as the display
// scrolls it: one dot every 4 x the display's speed milliseconds.
class PreviewScrollSpeed : public ::testing::TestWithParam<int16_t> {};

TEST_P(PreviewScrollSpeed, ALineCrossesAtTheDisplaysDotsPerSecond) {
    SmallDisplay d(96, 8);
    d.engine.displays().ScrollingTextSpeed(GetParam());
    d.textFrame(1, {rtfLine("I")}, 0, 0, 0);
    d.playfile.CurrentFrame(1);
    d.playfile.CurrentLineNumber(1);
    d.playfile.Scrolling(true);
    const int step = 4 * GetParam();
    int ticks = 0;
    double lastLeft = 1e9;
    bool oneDot = true;
    d.rec.onSleep = [&](int ms) {
        if (ms != step || d.engine.strips().empty()) return;
        const double now = d.engine.strips()[0]->marquee.stripLeft();
        if (ticks++ > 0) oneDot = oneDot && lastLeft - now <= 1.0;
        lastLeft = now;
    };
    ASSERT_TRUE(d.engine.Play());
    EXPECT_TRUE(oneDot);
    // Across the 96 dots and off: the letter's few dots more.
    EXPECT_GE(ticks * step, 96 * step);
    EXPECT_LE(ticks * step, (96 + 16) * step);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PreviewScrollSpeed, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return "Speed" + std::to_string(info.param); });

TEST(PreviewScrolling, SpeedOutOfRangeStillMoves) {
    SmallDisplay d;
    d.engine.displays().ScrollingTextSpeed(0);
    d.engine.PreviewSpeed(15);
    d.textFrame(1, {rtfLine("AB")}, 0, 0, 0);
    d.playfile.CurrentFrame(1);
    d.playfile.CurrentLineNumber(1);
    d.playfile.Scrolling(true);
    ASSERT_TRUE(d.engine.Play());
    EXPECT_FALSE(d.engine.IsPlaying());
}

TEST(PreviewScrolling, CompositeShowsTheStripOverThePicture) {
    SmallDisplay d;
    d.textFrame(1, {rtfLine("A")}, 0, 0, 0);
    d.playfile.CurrentFrame(1);
    d.playfile.CurrentLineNumber(1);
    d.playfile.Scrolling(true);
    int litMid = 0;
    int ticks = 0;
    d.rec.onSleep = [&](int ms) {
        if (ms == 4 && ++ticks == 3) litMid = SmallDisplay::lit(d.engine.composite());
    };
    ASSERT_TRUE(d.engine.Play());
    EXPECT_GT(litMid, 0);
}

TEST(PreviewScrolling, PauseHaltsTheLineWhereItIs) {
    SmallDisplay d;
    d.textFrame(1, {rtfLine("AB")}, 0, 0, 0);
    d.playfile.CurrentFrame(1);
    d.playfile.CurrentLineNumber(1);
    d.playfile.Scrolling(true);
    int ticks = 0, pausedWaits = 0;
    double heldAt = 0;
    bool moved = false;
    d.rec.onSleep = [&](int ms) {
        PreviewStrip& s = *d.engine.strips()[0];
        if (ms == 4 && ++ticks == 2) {
            d.engine.Pause();
            heldAt = s.marquee.stripLeft();
        } else if (ms == 50) {
            moved = moved || s.marquee.stripLeft() != heldAt;
            if (++pausedWaits == 3) d.engine.Pause();
        }
    };
    ASSERT_TRUE(d.engine.Play());
    EXPECT_EQ(pausedWaits, 3);
    EXPECT_FALSE(moved);
    EXPECT_FALSE(d.engine.IsPlaying());
}

// ---- Embedded values -------------------------------------------------------

class PreviewEmbedded : public ::testing::Test {
  protected:
    void SetUp() override {
        setClock(&d.rec.clock);
        ReloadEmbeddedCommandKeys();
    }
    void TearDown() override {
        setClock(nullptr);
        ReloadEmbeddedCommandKeys();
    }
    SmallDisplay d{48, 8};
};

TEST_F(PreviewEmbedded, TimeKeyShowsTheShiftedTime) {
    setLocalTime(d.rec.clock, 14, 5);
    d.engine.displays().TimeZoneAdjustment(-1);
    d.textFrame(1, {rtfLine("|hm|X")}, 0, 0, 0);
    ASSERT_TRUE(d.engine.Play());
    EXPECT_TRUE(samePixels(d.engine.screen().bitmap(), frameText("1305X", 255, 48, 8)));
}

// Date keys read as the display writes its date fields (Saturday, 19
// December 2026): full month names, a comma, capitals for the forms 6 to 9.
TEST_F(PreviewEmbedded, DateKeysReadAsTheDisplayWritesItsDates) {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 19;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    d.rec.clock.setNow(std::chrono::system_clock::from_time_t(std::mktime(&t)));
    const std::pair<char, const char*> forms[] = {{'1', "12/19/26"},
                                                  {'2', "December 19, 2026"},
                                                  {'3', "Saturday, December 19, 2026"},
                                                  {'4', "Dec 19"},
                                                  {'5', "Saturday"},
                                                  {'6', "DECEMBER 19, 2026"},
                                                  {'7', "SATURDAY, DECEMBER 19, 2026"},
                                                  {'8', "DEC 19"},
                                                  {'9', "SATURDAY"}};
    {
        clsCommandInterface keys;
        for (const auto& [form, shown] : forms)
            keys.sCommandBytesByKey(std::string("DATEKEY") + form, std::string("\x04") + form);
        ASSERT_TRUE(keys.Flush());
    }
    ReloadEmbeddedCommandKeys();
    SmallDisplay wide(192, 8);
    for (const auto& [form, shown] : forms) {
        wide.textFrame(1, {rtfLine(std::string("DATEKEY") + form)}, 0, 0, 0);
        ASSERT_TRUE(wide.engine.Play());
        EXPECT_TRUE(samePixels(wide.engine.screen().bitmap(), frameText(shown, 255, 192, 8)))
            << shown;
    }
    // The shipped key of the second form.
    wide.textFrame(1, {rtfLine("|mmmmmmm_dd,_yyy|")}, 0, 0, 0);
    ASSERT_TRUE(wide.engine.Play());
    EXPECT_TRUE(
        samePixels(wide.engine.screen().bitmap(), frameText("December 19, 2026", 255, 192, 8)));
}

TEST_F(PreviewEmbedded, AValueHoldingItsOwnKeyEndsAndCountersStay) {
    d.textFrame(1, {rtfLine("##CCR05")}, 0, 0, 0);
    ASSERT_TRUE(d.engine.Play());
    EXPECT_TRUE(samePixels(d.engine.screen().bitmap(), frameText("##CCR05", 255, 48, 8)));
}

TEST_F(PreviewEmbedded, OlderBuildShowsItsOwnTemperature) {
    SmallDisplay old(48, 8, PreviewBuild::Older);
    old.textFrame(1, {rtfLine("##C")}, 0, 0, 0);
    ASSERT_TRUE(old.engine.Play());
    EXPECT_TRUE(samePixels(old.engine.screen().bitmap(), frameText("33C", 255, 48, 8)));
}

TEST_F(PreviewEmbedded, OlderBuildTreatsCounterKeysLikeAnyOtherKey) {
    {
        clsCommandInterface keys;
        keys.sCommandBytesByKey("CR05", std::string("\x1e") + "5");
        ASSERT_TRUE(keys.Flush());
    }
    ReloadEmbeddedCommandKeys();
    SmallDisplay old(48, 8, PreviewBuild::Older);
    old.textFrame(1, {rtfLine("CR05")}, 0, 0, 0);
    ASSERT_TRUE(old.engine.Play());
    EXPECT_TRUE(samePixels(old.engine.screen().bitmap(), frameText("3053", 255, 48, 8)));
}

TEST_F(PreviewEmbedded, ALineExpandsAsTheSuitesRoutineExpandsIt) {
    setLocalTime(d.rec.clock, 14, 5);
    RichTextBoxData box;
    box.Text("|hm||h:m|");
    int16_t hours = 0;
    double start = 0;
    ReplaceEmbeddedCommands(box, hours, start);
    EXPECT_EQ(box.Text(), "140502:05 ");
    // A text line's 12-hour time goes to the display as its time field.
    d.textFrame(1, {rtfLine("|hm||h:m|")}, 0, 0, 0);
    ASSERT_TRUE(d.engine.Play());
    EXPECT_TRUE(samePixels(d.engine.screen().bitmap(), frameText("14052:05", 255, 48, 8)));
}

TEST_F(PreviewEmbedded, VariableKeyShowsTheStoredText) {
    clsCommandInterface keys;
    keys.sCommandBytesByKey("VBL001", std::string("\x1e") + "A");
    ASSERT_TRUE(keys.Flush());
    SetRegValue("Lumicue3", "Variables", "VBL001", "OK");
    d.textFrame(1, {rtfLine("VBL001!")}, 0, 0, 0);
    ASSERT_TRUE(d.engine.Play());
    EXPECT_TRUE(samePixels(d.engine.screen().bitmap(), frameText("OK!", 255, 48, 8)));
}

// A run that draws every frame takes the key table once: keys of the file,
// keys added to it before the run, times, values and counters come out in
// every frame as a play shows them.
TEST_F(PreviewEmbedded, EveryFrameRunExpandsKeysAsPlayDoes) {
    setLocalTime(d.rec.clock, 14, 5);
    {
        clsCommandInterface keys;
        keys.sCommandBytesByKey("VBL002", std::string("\x1e") + "B");
        ASSERT_TRUE(keys.Flush());
    }
    SetRegValue("Lumicue3", "Variables", "VBL002", "VAR");
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"|hm|", "1405"}, {"A##C", "A##C"}, {"VBL002!", "VAR!"},
        {"CR05", "CR05"}, {"", ""},         {"|h:m|VBL002", "2:05VAR"}};
    QTemporaryDir dir;
    d.engine.setCacheFolder(dir.path().toStdString() + "/");
    for (size_t f = 0; f < lines.size(); ++f)
        d.textFrame(static_cast<int16_t>(f + 1), {rtfLine(lines[f].first)}, 0, 0, 10);
    std::map<int, QImage> drawn;
    d.engine.cacheFileWritten = [&](int16_t f, const QImage& p) { drawn[f] = p.copy(); };
    int16_t start = -9999;
    ASSERT_TRUE(d.engine.PlayFromFrame(start));
    for (size_t f = 0; f < lines.size(); ++f) {
        if (lines[f].first.empty()) continue;
        EXPECT_TRUE(
            samePixels(drawn[static_cast<int>(f + 1)], frameText(lines[f].second, 255, 48, 8)))
            << lines[f].first;
    }
    SetRegValue("Lumicue3", "Variables", "VBL002", "");
}

// ---- Single-frame runs and cache files --------------------------------------

TEST(PreviewCache, CaptureRunLeavesOneBitmapPerFrame) {
    QTemporaryDir dir;
    SmallDisplay d;
    d.engine.setCacheFolder(dir.path().toStdString() + "/");
    d.textFrame(1, {rtfLine("A")}, 2000, 2000, 1000);
    d.textFrame(2, {rtfLine("B")}, 0, 0, 1000);
    d.textFrame(3, {rtfLine("C")}, 0, 0, 1000);
    int16_t start = -9999;
    ASSERT_TRUE(d.engine.PlayFromFrame(start));
    EXPECT_EQ(start, 1);
    EXPECT_TRUE(d.rec.waits().empty());
    EXPECT_FALSE(d.engine.IsPlaying());
    const char* letters[] = {"A", "B", "C"};
    for (int f = 1; f <= 3; ++f) {
        QImage img(QString::fromStdString(previewCacheFileName(dir.path().toStdString() + "/", f)));
        ASSERT_FALSE(img.isNull()) << f;
        EXPECT_TRUE(samePixels(img, frameText(letters[f - 1], 255, 16, 8))) << f;
    }
    d.playfile.CurrentFrame(1);
    EXPECT_EQ(d.playfile.PrefixCode(), 2000);
    EXPECT_EQ(d.playfile.SuffixCode(), 2000);
}

// A run over every frame keeps a line's font for the next line in the same
// font; each picture is still the one a run of that frame alone draws.
TEST(PreviewCache, EveryFrameRunDrawsEachFrameAsItsOwnRunDoes) {
    const std::vector<std::vector<int16_t>> fonts = {{0, 0}, {2, 2}, {0, 2}, {2, 0}, {0, 0},
                                                     {3, 3}, {0, 3}, {6, 0}, {2, 2}};
    auto texts = [](size_t f) {
        return std::vector<std::string>{rtfLine("W" + std::to_string(f)), rtfLine("MW")};
    };
    auto makeFrame = [&](SmallDisplay& d, int16_t at, size_t f) {
        d.textFrame(at, texts(f), 0, 0, 10);
        d.playfile.CurrentFrame(at);
        for (int16_t line = 1; line <= 2; ++line) {
            d.playfile.CurrentLineNumber(line);
            d.playfile.CurrentLineFont(fonts[f][static_cast<size_t>(line - 1)]);
        }
    };
    QTemporaryDir dir;
    SmallDisplay all(48, 16);
    all.engine.setCacheFolder(dir.path().toStdString() + "/");
    for (size_t f = 0; f < fonts.size(); ++f) makeFrame(all, static_cast<int16_t>(f + 1), f);
    std::map<int, QImage> drawn;
    all.engine.cacheFileWritten = [&](int16_t f, const QImage& p) { drawn[f] = p.copy(); };
    int16_t start = -9999;
    ASSERT_TRUE(all.engine.PlayFromFrame(start));
    ASSERT_EQ(drawn.size(), fonts.size());
    for (size_t f = 0; f < fonts.size(); ++f) {
        QTemporaryDir own;
        SmallDisplay one(48, 16);
        one.engine.setCacheFolder(own.path().toStdString() + "/");
        makeFrame(one, 1, f);
        int16_t first = -1;
        ASSERT_TRUE(one.engine.PlayFromFrame(first));
        EXPECT_TRUE(samePixels(drawn[static_cast<int>(f + 1)], one.engine.screen().bitmap()))
            << "frame " << f + 1;
        EXPECT_GT(SmallDisplay::lit(one.engine.screen().bitmap()), 0) << f + 1;
    }
}

TEST(PreviewCache, OneFrameRunDrawsThatFrameAlone) {
    QTemporaryDir dir;
    SmallDisplay d;
    d.engine.setCacheFolder(dir.path().toStdString() + "/");
    for (int16_t f = 1; f <= 3; ++f) d.textFrame(f, {rtfLine("A")}, 0, 0, 10);
    int16_t start = -2;
    ASSERT_TRUE(d.engine.PlayFromFrame(start));
    EXPECT_EQ(start, 2);
    EXPECT_TRUE(QFile::exists(
        QString::fromStdString(previewCacheFileName(dir.path().toStdString() + "/", 2))));
    EXPECT_FALSE(QFile::exists(
        QString::fromStdString(previewCacheFileName(dir.path().toStdString() + "/", 1))));
    EXPECT_FALSE(QFile::exists(
        QString::fromStdString(previewCacheFileName(dir.path().toStdString() + "/", 3))));
}

TEST(PreviewCache, ScrollingLinesAreDrawnInPlaceWithAMark) {
    QTemporaryDir dir;
    SmallDisplay d(16, 8);
    d.engine.setCacheFolder(dir.path().toStdString() + "/");
    d.textFrame(1, {rtfLine("A")}, 0, 0, 10);
    d.playfile.CurrentFrame(1);
    d.playfile.CurrentLineNumber(1);
    d.playfile.Scrolling(true);
    int16_t start = -1;
    ASSERT_TRUE(d.engine.PlayFromFrame(start));
    const QImage& img = d.engine.screen().bitmap();
    EXPECT_EQ(img.pixel(10, 6) & 0xFFFFFF,
              0xFF0000u);  // the mark two pixels above the line's bottom
    EXPECT_EQ(img.pixel(14, 6) & 0xFFFFFF, 0u);
}

TEST(PreviewCache, CacheFolderIsPrivate) {
    const std::string folder = previewCacheFolder();
    ASSERT_FALSE(folder.empty());
    const auto perms = std::filesystem::status(folder).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
    EXPECT_EQ(previewCacheFileName(folder, 12), folder + "lumicue12.bmp");
}

// The cache file reads back as the picture the former writer (the image
// kit's own 24-bit bitmap) read back as: few colours, runs longer than a run
// code holds, a picture whose runs code larger than its dots, 256 and 257
// colours, odd widths. A picture of more than 256 colours is written byte
// for byte as before; fewer colours make a smaller file (but for a few dots).
TEST(PreviewCache, CacheBitmapReadsBackAsTheFormerFileDid) {
    struct Case {
        const char* name;
        int w, h;
        int colours;  // 0: every dot its own colour
        bool noise;   // colours by dot, else in runs
    };
    const Case cases[] = {{"text", 192, 32, 3, false},       {"one dot", 1, 1, 1, false},
                          {"odd widths", 97, 5, 7, false},   {"long runs", 600, 3, 2, false},
                          {"noise", 33, 17, 2, true},        {"256 colours", 64, 9, 256, true},
                          {"257 colours", 65, 9, 257, true}, {"full colour", 50, 7, 0, true}};
    QTemporaryDir dir;
    std::mt19937 rng(60);
    for (const Case& c : cases) {
        QImage picture(c.w, c.h, QImage::Format_RGB32);
        std::vector<QRgb> palette;
        for (int i = 0; i < std::max(c.colours, 1); ++i)
            palette.push_back(qRgb(static_cast<int>(rng() % 256), static_cast<int>(i % 256),
                                   static_cast<int>(i / 256 * 7 + rng() % 7)));
        int dotsLeft = 0;
        QRgb run = palette[0];
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const int i = y * c.w + x;
                QRgb p = palette[static_cast<size_t>(i) % palette.size()];
                if (c.colours == 0) {
                    p = qRgb(static_cast<int>(rng() % 256), static_cast<int>(rng() % 256),
                             static_cast<int>(rng() % 256));
                } else if (!c.noise) {
                    if (dotsLeft == 0) {
                        run = palette[rng() % palette.size()];
                        dotsLeft = 1 + static_cast<int>(rng() % 400);
                    }
                    --dotsLeft;
                    p = run;
                }
                picture.setPixel(x, y, p);
            }
        const QString before = dir.filePath(QString("before-%1.bmp").arg(c.name));
        const QString after = dir.filePath(QString("after-%1.bmp").arg(c.name));
        ASSERT_TRUE(picture.save(before, "BMP")) << c.name;
        ASSERT_TRUE(writeCacheBitmap(after.toStdString(), picture)) << c.name;
        const QImage old(before, "BMP"), now(after, "BMP");
        ASSERT_FALSE(now.isNull()) << c.name;
        EXPECT_TRUE(samePixels(now, old)) << c.name;
        EXPECT_TRUE(samePixels(now, picture)) << c.name;
        const auto oldBytes = readBytes(before.toStdString());
        const auto newBytes = readBytes(after.toStdString());
        if (c.colours == 0 || c.colours > 256) {
            EXPECT_EQ(newBytes, oldBytes) << c.name;
        } else if (c.w * c.h > 4) {  // the colour table outweighs a few dots
            EXPECT_LT(newBytes.size(), oldBytes.size()) << c.name;
        }
    }
    // A file that was there is replaced; a folder that is not there fails.
    QImage small(3, 2, QImage::Format_RGB32);
    small.fill(qRgb(0, 255, 0));
    const std::string there = dir.filePath("after-text.bmp").toStdString();
    ASSERT_TRUE(writeCacheBitmap(there, small));
    EXPECT_TRUE(samePixels(QImage(QString::fromStdString(there), "BMP"), small));
    EXPECT_FALSE(writeCacheBitmap(dir.filePath("missing/lumicue1.bmp").toStdString(), small));
}

// Runs `body` in a child process whose files may not grow past `limit`
// bytes (a write past it fails, as on a full disk); the child's exit code.
int runWithFileLimit(rlim_t limit, const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(60);
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        _exit(body());
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A cache file whose write fails (the disk fills) is not left cut short: the
// frame's earlier file stays whole, and no partial file is left beside it.
TEST(PreviewCache, AFailedWriteLeavesTheEarlierFileWhole) {
    QTemporaryDir dir;
    const std::string file = previewCacheFileName(dir.path().toStdString() + "/", 3);
    QImage before(4, 2, QImage::Format_RGB32);
    before.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(writeCacheBitmap(file, before));
    QImage big(400, 300, QImage::Format_RGB32);
    std::mt19937 rng(70);
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x) big.setPixel(x, y, rng() & 0xFFFFFF);
    EXPECT_EQ(runWithFileLimit(4096, [&] { return writeCacheBitmap(file, big) ? 1 : 0; }), 0);
    EXPECT_TRUE(samePixels(QImage(QString::fromStdString(file), "BMP"), before));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // The same write with room succeeds.
    ASSERT_TRUE(writeCacheBitmap(file, big));
    EXPECT_TRUE(samePixels(QImage(QString::fromStdString(file), "BMP"), big));
}

// ---- Command files -----------------------------------------------------------
// Letters stand where the display puts them (frameText), as a text frame's,
// and start in white as on a full-colour display.

constexpr Color kStartColour = 0xFFFFFF;

class PreviewCommandFiles : public ::testing::Test {
  protected:
    std::string write(const std::string& bytes) {
        const std::string name = dir.path().toStdString() + "/frame" + std::to_string(++n) + ".cmd";
        std::ofstream(name, std::ios::binary) << bytes;
        return name;
    }
    void frame(int16_t f, const std::string& bytes) {
        if (d.playfile.TotalFrames() < f) d.playfile.TotalFrames(f);
        d.playfile.CurrentFrame(f);
        d.playfile.FrameType(4);
        d.playfile.DelayTime(10);
        d.playfile.commandfile(write(bytes));
    }
    QTemporaryDir dir;
    int n = 0;
    SmallDisplay d{32, 16};
};

TEST_F(PreviewCommandFiles, GreenTextAtThePositionGiven) {
    frame(1, std::string("\x07") + "AB");
    ASSERT_TRUE(d.engine.Play());
    EXPECT_TRUE(
        samePixels(d.engine.screen().bitmap().copy(0, 0, 32, 8), frameText("AB", 65280, 32, 8)));
}

TEST_F(PreviewCommandFiles, CentreCollectsTheTextAndCentresIt) {
    frame(1, std::string("\x0F") + "AB" + "\x0F");
    ASSERT_TRUE(d.engine.Play());
    EXPECT_TRUE(samePixels(d.engine.screen().bitmap().copy(0, 0, 32, 8),
                           frameText("AB", kStartColour, 32, 8, 10)));
}

TEST_F(PreviewCommandFiles, LineFeedMovesDownByTheFontHeight) {
    frame(1, std::string("A\x0A\x0D") + "B");
    ASSERT_TRUE(d.engine.Play());
    const QImage& img = d.engine.screen().bitmap();
    EXPECT_TRUE(samePixels(img.copy(0, 0, 32, 8), frameText("A", kStartColour, 32, 8)));
    EXPECT_TRUE(samePixels(img.copy(0, 8, 32, 8), frameText("B", kStartColour, 32, 8)));
}

TEST_F(PreviewCommandFiles, PositionAndCentreOnSign) {
    frame(1, std::string("\x13") + "0203" + "A");
    ASSERT_TRUE(d.engine.Play());
    EXPECT_TRUE(samePixels(d.engine.screen().bitmap().copy(16, 8, 16, 8),
                           frameText("A", kStartColour, 16, 8)));
    // A text that fits is centred across on the window's top row.
    frame(1, std::string("\x05") + "A" + "\x05");
    ASSERT_TRUE(d.engine.Play());
    EXPECT_TRUE(samePixels(d.engine.screen().bitmap().copy(0, 0, 32, 8),
                           frameText("A", kStartColour, 32, 8, 13)));
    EXPECT_EQ(SmallDisplay::lit(d.engine.screen().bitmap(), 0, 32, 8), 0);
}

// A position counts in the font's lines and cells, the window code gives the
// window's corners, and text after a closed alignment starts at the
// window's left, as the display lays them.
TEST_F(PreviewCommandFiles, PositionsWindowsAndTextAfterAnAlignmentAsTheDisplayLays) {
    SmallDisplay tall(32, 32);
    tall.playfile.CurrentFrame(1);
    tall.playfile.FrameType(4);
    tall.playfile.DelayTime(10);
    tall.playfile.commandfile(write(std::string("\x1c") + "1" + "\x13" + "0202" + "B"));
    ASSERT_TRUE(tall.engine.Play());
    const QImage& big = tall.engine.screen().bitmap();
    EXPECT_EQ(SmallDisplay::lit(big, 0, 32, 0, 16), 0);
    EXPECT_EQ(SmallDisplay::lit(big, 0, 16, 16, 32), 0);
    EXPECT_GT(SmallDisplay::lit(big, 16, 32, 16, 32), 0);

    frame(1, std::string("\x1e") + "w010000025007" + "\x0f" + "AB" + "\x0f");
    ASSERT_TRUE(d.engine.Play());
    EXPECT_TRUE(samePixels(d.engine.screen().bitmap().copy(0, 0, 32, 8),
                           frameText("AB", kStartColour, 32, 8, 12)));

    frame(1, std::string("\x0f") + "AB" + "\x0f" + "C");
    ASSERT_TRUE(d.engine.Play());
    QImage both = frameText("AB", kStartColour, 32, 8, 10);
    const QImage c = frameText("C", kStartColour, 32, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 6; ++x) both.setPixel(x, y, c.pixel(x, y));
    EXPECT_TRUE(samePixels(d.engine.screen().bitmap().copy(0, 0, 32, 8), both));
}

// A position command and text on a display of 128 x 32 after the
// magnification changed, over the current frame and over a cleared one: the
// text stands at (16, 8) in dots at every magnification.
TEST_F(PreviewCommandFiles, PositionedTextAfterAMagnificationChange) {
    SmallDisplay wide(128, 32);
    const std::string positioned = std::string("\x13") + "0203" + "A";
    for (const std::string& bytes : {positioned, std::string("\x1e\x01") + positioned}) {
        wide.playfile.CurrentFrame(1);
        wide.playfile.FrameType(4);
        wide.playfile.DelayTime(10);
        wide.playfile.commandfile(write(bytes));
        for (int mag : {1, 4, 2, 3, 1}) {
            SCOPED_TRACE(std::to_string(mag) + " " + std::to_string(bytes.size()));
            wide.engine.Magnification(mag);
            ASSERT_TRUE(wide.engine.Play());
            const QImage& img = wide.engine.screen().bitmap();
            ASSERT_EQ(img.size(), QSize(128 * mag, 32 * mag));
            EXPECT_EQ(SmallDisplay::leftmost(img), 16 * mag);
            QImage dots(128, 32, QImage::Format_RGB32);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 128; ++x) dots.setPixel(x, y, img.pixel(x * mag, y * mag));
            EXPECT_TRUE(samePixels(dots.copy(16, 8, 16, 8), frameText("A", kStartColour, 16, 8)));
            EXPECT_EQ(SmallDisplay::lit(dots),
                      SmallDisplay::lit(frameText("A", kStartColour, 16, 8)));
        }
    }
}

TEST_F(PreviewCommandFiles, TimesFromTheClock) {
    setLocalTime(d.rec.clock, 0, 30);
    setClock(&d.rec.clock);
    frame(1, std::string("\x14") + "\x0A\x0D" + "\x1e\x14");
    const bool ok = d.engine.Play();
    setClock(nullptr);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(samePixels(d.engine.screen().bitmap().copy(0, 0, 32, 8),
                           frameText("12:30", kStartColour, 32, 8)));
    EXPECT_TRUE(samePixels(d.engine.screen().bitmap().copy(0, 8, 32, 8),
                           frameText("0030", kStartColour, 32, 8)));
}

// The display scrolls the text through its window (row 0, from cell 1, three
// cells long) a dot every step, then goes on where the text was.
TEST_F(PreviewCommandFiles, ScrollingItemScrollsInItsWindowAndLeavesThePosition) {
    frame(1, std::string("\x1b") + "000103HI" + "\x1b" + "B");
    int outside = 0, inside = 0;
    d.rec.onSleep = [&](int ms) {
        const QImage& img = d.engine.screen().bitmap();
        if (img.isNull() || ms != 4) return;
        outside += SmallDisplay::lit(img, 0, 8, 0, 16) + SmallDisplay::lit(img, 8, 32, 8, 16);
        inside += SmallDisplay::lit(img, 8, 32, 0, 8);
    };
    ASSERT_TRUE(d.engine.Play());
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 0);
    // One dot every 4 ms at the display's first speed.
    EXPECT_GE(std::count(d.rec.log.begin(), d.rec.log.end(), "wait 4"), 24);
    EXPECT_TRUE(samePixels(d.engine.screen().bitmap().copy(0, 0, 32, 8),
                           frameText("B", kStartColour, 32, 8)));
}

TEST_F(PreviewCommandFiles, StartWithCurrentFrameDrawsOverThePrevious) {
    frame(1, "A");
    frame(2, std::string("\x1e\x01") + "\x13" + "0102" + "B");
    ASSERT_TRUE(d.engine.Play());
    QImage both = frameText("A", kStartColour, 32, 8);
    const QImage b = frameText("B", kStartColour, 32, 8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 32; ++x) both.setPixel(x, y, b.pixel(x, y));
    EXPECT_TRUE(samePixels(d.engine.screen().bitmap().copy(0, 0, 32, 8), both));
}

// As the display plays a command file: one with nothing in it leaves the
// display as it was, and only its first 1023 bytes are drawn.
TEST_F(PreviewCommandFiles, AnEmptyFileLeavesTheDisplayAndALongOneIsCut) {
    frame(1, "A");
    frame(2, "");
    ASSERT_TRUE(d.engine.Play());
    EXPECT_TRUE(samePixels(d.engine.screen().bitmap().copy(0, 0, 32, 8),
                           frameText("A", kStartColour, 32, 8)));
    d.playfile.TotalFrames(1);
    frame(1, std::string("\x1e\x04") + "0000" + std::string(1016, '\x0d') + "AB");
    ASSERT_TRUE(d.engine.Play());
    EXPECT_TRUE(samePixels(d.engine.screen().bitmap().copy(0, 0, 32, 8),
                           frameText("A", kStartColour, 32, 8)));
}

TEST_F(PreviewCommandFiles, CaptureRunWritesTheCacheFile) {
    d.engine.setCacheFolder(dir.path().toStdString() + "/");
    frame(1, std::string("\x12") + "C");
    int16_t start = -9999;
    ASSERT_TRUE(d.engine.PlayFromFrame(start));
    QImage img(QString::fromStdString(previewCacheFileName(dir.path().toStdString() + "/", 1)));
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(samePixels(img.copy(0, 0, 32, 8), frameText("C", 255, 32, 8)));
}

TEST_F(PreviewCommandFiles, AStopDuringADelayEndsTheFrame) {
    frame(1, std::string("A") + "\x1e\x04" + "1000" + "\x1b" + "000104HI" + "\x1b" + "B");
    d.rec.onSleep = [&](int) { d.engine.Reset(); };
    ASSERT_TRUE(d.engine.Play());
    // What was drawn before the stop is shown; the scroll never runs.
    EXPECT_TRUE(samePixels(d.engine.screen().bitmap().copy(0, 0, 32, 8),
                           frameText("A", kStartColour, 32, 8)));
    EXPECT_EQ(d.rec.waits().size(), 1u);
}

TEST_F(PreviewCommandFiles, AFailingStepIsReportedAndTheWalkGoesOn) {
    frame(1, std::string("A") + "\x1e" + "w" + "0x0000032008" + "B");
    std::vector<std::string> errors;
    d.engine.ErrorOccurred = [&](int16_t& f, std::string& m) {
        EXPECT_EQ(f, 1);
        errors.push_back(m);
    };
    ASSERT_TRUE(d.engine.Play());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Error in Template CMD # 2 ", 0), 0u) << errors[0];
}

TEST_F(PreviewCommandFiles, ABadFirstWindowValueKeepsTheOtherThree) {
    frame(1, std::string("\x1e") + "w" + "0x0" + "008" + "000" + "000" + "B");
    std::vector<std::string> errors;
    d.engine.ErrorOccurred = [&](int16_t&, std::string& m) { errors.push_back(m); };
    ASSERT_TRUE(d.engine.Play());
    ASSERT_EQ(errors.size(), 1u);
    // The window's row still applies: the text stands on the second row of eight.
    const QImage& img = d.engine.screen().bitmap();
    EXPECT_EQ(SmallDisplay::lit(img, 0, 32, 0, 8), 0);
    EXPECT_TRUE(samePixels(img.copy(0, 8, 32, 8), frameText("B", kStartColour, 32, 8)));
}

// The picture item lands at its "to" point, as the display places it.
TEST_F(PreviewCommandFiles, PictureItemLandsAtItsPointAsOnTheDisplay) {
    QImage pic(16, 8, QImage::Format_RGB32);
    pic.fill(qRgb(0, 0, 0));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) pic.setPixel(x, y, qRgb(255, 0, 0));
    const QString file = dir.path() + "/half.bmp";
    ASSERT_TRUE(pic.save(file));
    frame(1, std::string("\x1eY") + "000000015007016008" + file.toStdString() + "\x1eY");
    std::vector<std::string> errors;
    d.engine.ErrorOccurred = [&](int16_t&, std::string& m) { errors.push_back(m); };
    ASSERT_TRUE(d.engine.Play());
    EXPECT_TRUE(errors.empty());
    const QImage& img = d.engine.screen().bitmap();
    EXPECT_EQ(SmallDisplay::lit(img, 15, 23, 7, 15), 8 * 8);
    EXPECT_EQ(SmallDisplay::lit(img), 8 * 8);
    frame(1, std::string("\x1eY") + "000000000000016008" + file.toStdString() + "\x1eY");
    ASSERT_TRUE(d.engine.Play());
    EXPECT_EQ(SmallDisplay::lit(d.engine.screen().bitmap(), 0, 8, 0, 8), 8 * 8);
    EXPECT_EQ(SmallDisplay::lit(d.engine.screen().bitmap()), 8 * 8);
}

TEST_F(PreviewCommandFiles, DatesTemperaturesAndFontsOnAWideDisplay) {
    SmallDisplay wide(96, 8);
    setLocalTime(wide.rec.clock, 15, 7);
    setClock(&wide.rec.clock);
    struct Case {
        std::string bytes;
        std::string shown;
    };
    const Case cases[] = {
        {std::string("\x04") + "1", "03/05/26"},
        {std::string("\x04") + "4", "Mar 05"},
        {std::string("\x04") + "9", "THURSDAY"},
        {std::string("\x06"), std::string("75") + char(127) + "F"},
        {std::string("\x03"), std::string("20") + char(127) + "C"},
        {std::string("\x1c") + "9" + "A", "A"},  // font 0 on a display 8 dots high
    };
    for (const auto& c : cases) {
        wide.playfile.CurrentFrame(1);
        wide.playfile.FrameType(4);
        wide.playfile.DelayTime(10);
        wide.playfile.commandfile(write(c.bytes));
        ASSERT_TRUE(wide.engine.Play());
        EXPECT_TRUE(
            samePixels(wide.engine.screen().bitmap(), frameText(c.shown, kStartColour, 96, 8)))
            << c.shown;
    }
    setClock(nullptr);
}

TEST_F(PreviewCommandFiles, TransparentLettersKeepTheirCells) {
    // "B" drawn over "A" at the same place: with clearing only B shows,
    // transparent letters leave A's dots.
    frame(1, std::string("A\x0D") + "B");
    ASSERT_TRUE(d.engine.Play());
    const QImage cleared = d.engine.screen().bitmap().copy(0, 0, 32, 8);
    frame(1, std::string("A\x0D\x1f") + "B");
    ASSERT_TRUE(d.engine.Play());
    const QImage kept = d.engine.screen().bitmap().copy(0, 0, 32, 8);
    EXPECT_TRUE(samePixels(cleared, frameText("B", kStartColour, 32, 8)));
    EXPECT_GT(SmallDisplay::lit(kept), SmallDisplay::lit(cleared));
}

TEST_F(PreviewCommandFiles, OlderBuildShowsNoContent) {
    SmallDisplay old(32, 16, PreviewBuild::Older);
    old.playfile.CurrentFrame(1);
    old.playfile.FrameType(4);
    old.playfile.DelayTime(0);
    old.playfile.commandfile(write("AB"));
    ASSERT_TRUE(old.engine.Play());
    EXPECT_EQ(SmallDisplay::lit(old.engine.screen().bitmap()), 0);
    EXPECT_TRUE(old.rec.waits().empty());  // a delay of 0 is not held
}

TEST(PreviewOlder, WaitsAreNotScaledAndEffectDelaysAreThePlainTable) {
    SmallDisplay d(16, 8, PreviewBuild::Older);
    d.engine.PreviewSpeed(PreviewSpeedTypes::Slow);
    d.textFrame(1, {rtfLine("A")}, 0, 5000, 100);
    ASSERT_TRUE(d.engine.Play());
    ASSERT_FALSE(d.rec.waits().empty());
    EXPECT_EQ(d.rec.waits().front(), "wait 100");
    EXPECT_EQ(d.rec.repaints.front().delay, 0);  // "No Effect" has no minimum delay
    EXPECT_EQ(d.rec.repaints.back().delay, 38);  // nor follows the speed
}

// ---- Picture frames ------------------------------------------------------------

TEST(PreviewPicture, GraphicFrameShowsThePictureAsDots) {
    QTemporaryDir dir;
    QImage pic(16, 8, QImage::Format_RGB32);
    pic.fill(qRgb(0, 0, 0));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) pic.setPixel(x, y, qRgb(255, 0, 0));
    const QString file = dir.path() + "/half.bmp";
    ASSERT_TRUE(pic.save(file));
    SmallDisplay d;
    d.playfile.CurrentFrame(1);
    d.playfile.FrameType(1);
    d.playfile.DelayTime(10);
    d.playfile.PicturefileName(file.toStdString());
    d.playfile.PictureFileDisplay(0);
    ASSERT_TRUE(d.engine.Play());
    const QImage& img = d.engine.screen().bitmap();
    EXPECT_GT(SmallDisplay::lit(img, 0, 8), 0);
    EXPECT_EQ(SmallDisplay::lit(img, 8), 0);
}

// A cropped picture smaller than the display, after a green frame: black
// around it, in the preview and in the frame's cache file.
TEST(PreviewPicture, ACroppedPictureSmallerThanTheDisplayHasBlackAround) {
    QTemporaryDir dir;
    QImage green(8, 8, QImage::Format_RGB32);
    green.fill(qRgb(0, 255, 0));
    QImage red(8, 4, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    const std::string greenFile = dir.path().toStdString() + "/green.bmp";
    const std::string redFile = dir.path().toStdString() + "/red.bmp";
    ASSERT_TRUE(green.save(QString::fromStdString(greenFile)));
    ASSERT_TRUE(red.save(QString::fromStdString(redFile)));
    SmallDisplay d(16, 8, PreviewBuild::Current, 2);
    d.playfile.TotalFrames(2);
    for (int16_t f : {1, 2}) {
        d.playfile.CurrentFrame(f);
        d.playfile.FrameType(1);
        d.playfile.DelayTime(10);
        d.playfile.PicturefileName(f == 1 ? greenFile : redFile);
        d.playfile.PictureFileDisplay(f == 1 ? 0 : 1);
    }
    QImage expected(32, 16, QImage::Format_RGB32);
    expected.fill(qRgb(0, 0, 0));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) expected.setPixel(x, y, qRgb(255, 0, 0));
    ASSERT_TRUE(d.engine.Play());
    EXPECT_TRUE(samePixels(d.engine.screen().bitmap(), expected));
    EXPECT_TRUE(samePixels(d.rec.repaints.back().image, expected));

    d.engine.setCacheFolder(dir.path().toStdString() + "/");
    int16_t every = -9999;
    ASSERT_TRUE(d.engine.PlayFromFrame(every));
    const QImage cached(
        QString::fromStdString(previewCacheFileName(dir.path().toStdString() + "/", 2)));
    EXPECT_TRUE(samePixels(cached, expected));
}

TEST(PreviewPicture, AviNameMarksAMovieWithoutExit) {
    SmallDisplay d;
    d.playfile.CurrentFrame(1);
    d.playfile.FrameType(1);
    d.playfile.SuffixCode(2000);
    d.playfile.PicturefileName("missing.avi");
    ASSERT_TRUE(d.engine.Play());
    d.playfile.CurrentFrame(1);
    EXPECT_EQ(d.playfile.PictureFileType(), 1);
    EXPECT_TRUE(d.engine.movieShown());
    EXPECT_EQ(d.rec.repaints.size(), 0u);
}

// A movie of three red pictures of 16 x 8, made by ffmpeg.
std::string makeMovie(const QString& dir) {
    std::string frames;
    for (int i = 0; i < 16 * 8 * 3 * 3; ++i) frames += (i % 3 == 0) ? '\xff' : '\0';
    const std::string out = dir.toStdString() + "/red.avi";
    EXPECT_TRUE(lumi::test::writeRawMovie(out, frames, 16, 8));
    return out;
}

// A frame with a sound keeps its exit effect on a display outside the family
// that plays sounds, and loses it on one of that family, as a send gives it.
TEST(PreviewSound, OnlyTheSoundPlayingFamilyDropsTheExitEffect) {
    for (const char* type : {"128", "164"}) {
        SCOPED_TRACE(type);
        SmallDisplay d;
        d.engine.displays().DisplayType(type);
        d.engine.SetupDisplay();
        d.textFrame(1, {rtfLine("AB")}, 0, 2000, 10);
        d.playfile.AudioFile("chime.wav");
        ASSERT_TRUE(d.engine.Play());
        EXPECT_EQ(SmallDisplay::lit(d.engine.shown()) > 0, std::string(type) == "164");
    }
}

TEST(PreviewMovie, EachPictureShowsForTheFrameDelayThenTheHold) {
    QTemporaryDir dir;
    const std::string movie = makeMovie(dir.path());
    SmallDisplay d;
    d.playfile.CurrentFrame(1);
    d.playfile.FrameType(1);
    d.playfile.DelayTime(50);
    d.playfile.PicturefileName(movie);
    int lit = 0;
    d.rec.onSleep = [&](int) { lit = std::max(lit, SmallDisplay::lit(d.engine.composite())); };
    ASSERT_TRUE(d.engine.Play());
    // The display gets the movie as pictures: each jumps on (the effect's
    // step, its two waits) and is held the movie's time a picture.
    EXPECT_EQ(d.rec.waits(),
              (std::vector<std::string>{"wait 15", "wait 3", "wait 100", "wait 15", "wait 3",
                                        "wait 100", "wait 15", "wait 3", "wait 100", "wait 50"}));
    EXPECT_GT(lit, 0);
    EXPECT_GT(SmallDisplay::lit(d.engine.composite()), 0);

    SmallDisplay fixed;
    fixed.engine.settings().AVIFixedDelay(true);
    fixed.engine.settings().AVIDelay(30);
    fixed.playfile.CurrentFrame(1);
    fixed.playfile.FrameType(3);
    fixed.playfile.DelayTime(3000);
    fixed.playfile.PicturefileName(movie);
    ASSERT_TRUE(fixed.engine.Play());
    // A display sent the movie as pictures holds each for the fixed delay;
    // the last one, composed with the text, comes on with it (a jump, its
    // two waits) without a time of its own before the hold.
    EXPECT_EQ(fixed.rec.waits(),
              (std::vector<std::string>{"wait 15", "wait 3", "wait 30", "wait 15", "wait 3",
                                        "wait 30", "wait 15", "wait 3", "wait 3000"}));
}

// A movie sent as pictures at a slow preview speed: each picture's time
// and its jump step are stretched as every frame's hold is.
TEST(PreviewMovie, PicturesSentAsEntriesFollowThePreviewSpeed) {
    QTemporaryDir dir;
    const std::string movie = makeMovie(dir.path());
    SmallDisplay d;
    d.engine.PreviewSpeed(PreviewSpeedTypes::Slow);
    d.playfile.CurrentFrame(1);
    d.playfile.FrameType(1);
    d.playfile.DelayTime(50);
    d.playfile.PicturefileName(movie);
    ASSERT_TRUE(d.engine.Play());
    EXPECT_EQ(d.rec.waits(),
              (std::vector<std::string>{"wait 30", "wait 6", "wait 200", "wait 30", "wait 6",
                                        "wait 200", "wait 30", "wait 6", "wait 200", "wait 100"}));
}

// A movie whose middle picture is damaged, on a display sent the movie as
// pictures: the send leaves that picture out, the pictures after it show,
// and a stop during a picture's time ends the run.
TEST(PreviewMovie, ADamagedPictureIsLeftOutAndAStopEndsTheRun) {
    QTemporaryDir dir;
    constexpr int kPictures = 9;
    constexpr int kBad = 4;
    // Picture i: a white bar over columns 0 to i.
    std::string rgb;
    for (int i = 0; i < kPictures; ++i)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) rgb += std::string(3, x <= i ? '\xff' : '\0');
    const std::string raw = dir.path().toStdString() + "/pictures.rgb";
    const std::string movie = dir.path().toStdString() + "/damaged.avi";
    lumi::test::writeBytes(raw, rgb);
    const std::string cmd =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f rawvideo -pix_fmt rgb24 -s 16x8 -r "
        "10 -i '" +
        raw + "' -c:v mjpeg -q:v 2 -pix_fmt yuvj444p '" + movie + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::string bytes = lumi::test::readBytes(movie);
    ASSERT_TRUE(lumi::test::damageMovieFrame(bytes, kBad));
    lumi::test::writeBytes(movie, bytes);

    for (const bool stop : {false, true}) {
        SmallDisplay d;
        d.playfile.CurrentFrame(1);
        d.playfile.FrameType(1);
        d.playfile.DelayTime(50);
        d.playfile.PicturefileName(movie);
        std::vector<int> bars;  // the bar's last column at each wait
        d.rec.onSleep = [&](int) {
            bars.push_back(SmallDisplay::rightmost(d.engine.composite()));
            if (stop && bars.size() == kBad + 1) d.engine.Reset();
        };
        ASSERT_TRUE(d.engine.Play());
        // Each picture at its jump's two waits and its time.
        std::vector<int> expected;
        for (int i = 0; i < kPictures; ++i)
            if (i != kBad) expected.insert(expected.end(), 3, i);
        if (stop) {
            expected.resize(kBad + 1);
        } else {
            expected.push_back(expected.back());  // the frame's own delay after the movie
        }
        EXPECT_EQ(bars, expected) << (stop ? "stopped" : "whole");
    }
}

// A graphic-and-text movie frame after a text frame: each frame's scrolling
// line runs in its own frame, the earlier one not again.
TEST(PreviewMovie, AMovieFrameWithTextRunsItsOwnScrollingLines) {
    QTemporaryDir dir;
    const std::string movie = makeMovie(dir.path());
    SmallDisplay d;
    d.textFrame(1, {rtfLine("AB")}, 0, 0, 10);
    d.textFrame(2, {rtfLine("CDE")}, 0, 0, 10);
    for (int16_t f : {1, 2}) {
        d.playfile.CurrentFrame(f);
        d.playfile.CurrentLineNumber(1);
        d.playfile.Scrolling(true);
    }
    d.playfile.CurrentFrame(2);
    d.playfile.FrameType(3);
    d.playfile.PicturefileName(movie);
    int16_t frame = 0;
    d.engine.PlayingFrame = [&](int16_t& f) { frame = f; };
    std::map<int, std::set<std::string>> scrolled;
    d.rec.onSleep = [&](int) {
        for (auto& s : d.engine.strips())
            if (s->visible) scrolled[frame].insert(s->marquee.TextToScroll());
    };
    ASSERT_TRUE(d.engine.Play());
    EXPECT_EQ(scrolled[1], (std::set<std::string>{"AB"}));
    EXPECT_EQ(scrolled[2], (std::set<std::string>{"CDE"}));
}

// A graphic-and-text movie frame: after the movie its static lines stand over
// the movie's last picture, as the display draws them.
TEST(PreviewMovie, StaticLinesComeOverTheMoviesLastPicture) {
    QTemporaryDir dir;
    const std::string movie = makeMovie(dir.path());
    SmallDisplay d;
    d.textFrame(1, {rtfLine("AB", 65280)}, 0, 0, 10);
    d.playfile.CurrentFrame(1);
    d.playfile.FrameType(3);
    d.playfile.PicturefileName(movie);
    ASSERT_TRUE(d.engine.Play());
    EXPECT_FALSE(d.engine.movieShown());
    const QImage shown = d.engine.shown().convertToFormat(QImage::Format_RGB32);
    int green = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) green += (shown.pixel(x, y) & 0xFFFFFF) == 0x00FF00;
    const QImage letters = frameText("AB", 65280, 16, 8);
    int expected = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) expected += (letters.pixel(x, y) & 0xFFFFFF) == 0x00FF00;
    EXPECT_EQ(green, expected);
    EXPECT_EQ(shown.pixel(15, 4) & 0xFFFFFF, 0xFF0000u);  // the movie beside the text
}

// ---- Display setup -------------------------------------------------------------

TEST(PreviewSetup, DisplaySizeIsReportedInTwips) {
    SmallDisplay d(96, 16);
    float w = 0, h = 0;
    d.engine.DisplaySize = [&](float& tw, float& th) {
        w = tw;
        h = th;
    };
    d.engine.Magnification(4);
    EXPECT_FLOAT_EQ(w, 5760);
    EXPECT_FLOAT_EQ(h, 960);
    d.engine.Magnification(0);
    EXPECT_EQ(d.engine.fonts().MagTimes(), 1);
    EXPECT_EQ(d.engine.displayWidthPixels(), 96);
}

TEST(PreviewSetup, ANewDisplayNumberWaitsForTheNextSetup) {
    SmallDisplay d(16, 8);
    const int16_t other = d.engine.displays().AddNewDisplay("Other");
    d.engine.displays().CurrentDisplayNumber(other);
    d.engine.displays().DisplayWidth(40);
    d.engine.displays().DisplayHeight(16);
    d.engine.DisplayNum(other);
    EXPECT_EQ(d.engine.displayWidthPixels(), 16);
    d.engine.Magnification(1);
    EXPECT_EQ(d.engine.displayWidthPixels(), 40);
    EXPECT_EQ(d.engine.displayHeightPixels(), 16);
}

TEST(PreviewEntry, ResetDuringPulseOnStillShowsTheFrame) {
    SmallDisplay d(16, 8, PreviewBuild::Older);
    d.textFrame(1, {rtfLine("A")}, 124, 0, 10);
    d.rec.onSleep = [&](int ms) {
        if (ms == 100) d.engine.Reset();
    };
    ASSERT_TRUE(d.engine.Play());
    EXPECT_FALSE(d.engine.IsPlaying());
    EXPECT_EQ(d.engine.screen().PaintIntensity, 0);
    EXPECT_EQ(d.rec.waits(), (std::vector<std::string>{"wait 100"}));
    // Repainted at the intensity the pulses stopped at.
    EXPECT_EQ(d.rec.repaints.back().intensity, -400);
    EXPECT_EQ(SmallDisplay::lit(d.rec.repaints.back().image),
              SmallDisplay::lit(reference("A", 255, 16, 8)));
}

}  // namespace
}  // namespace lumi::test
