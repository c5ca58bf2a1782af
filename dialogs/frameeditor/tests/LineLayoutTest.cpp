/*
 * Tests the layout calculations behind the frame editor's lines: how many lines fit a display,
 * where they are placed, whether scrolling fonts suit the lines above, what the line selector
 * offers, and when scroll bars are needed. The functions are called directly with plain values and
 * need no editor or playfile. Heights of displays and fonts are in dots; positions and sizes on
 * screen are in twips.
 */
#include <gtest/gtest.h>

#include "dialogs/frameeditor/LineLayout.h"
#include "dialogs/frameeditor/clsCustomFontMgr.h"

namespace {

using namespace lumi;
using namespace lumi::frameeditor;

// Display height, mode and fonts going in, then the expected line count and font list. A first
// line in font 0 fits from 7 dots, and 6 give a count of 0 with one font 0 entry left. A line may
// overhang: fonts 0 and 6 need 8 + 16 = 24 dots on a 16-dot display, yet both are counted.
struct CountCase {
    const char* name;
    int height;
    bool lineMode;
    bool bigFonts;
    std::vector<int16_t> fonts;
    int16_t count;
    std::vector<int16_t> fontsAfter;
};

class LineCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(LineCounts, ByDisplayHeightAndFonts) {
    const auto& c = GetParam();
    clsCustomFontMgr fonts;
    // A copy, because the call changes the list in place: it adds font 0 entries for further lines
    // and drops those that do not fit. The file list has to keep the same length.
    std::vector<int16_t> nums = c.fonts;
    std::vector<std::string> files(nums.size());
    EXPECT_EQ(CalculateTotalLines({c.height, c.lineMode, c.bigFonts}, nums, files, fonts), c.count);
    EXPECT_EQ(nums, c.fontsAfter);
    EXPECT_EQ(files.size(), nums.size());
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineCounts,
    ::testing::Values(CountCase{"h16_font0", 16, false, false, {0, 0, 0}, 2, {0, 0}},
                      CountCase{"h7_oneLine", 7, false, false, {0}, 1, {0}},
                      CountCase{"h6_noLine", 6, false, false, {3}, 0, {0}},
                      CountCase{"h16_tallSecondOverhangs", 16, false, false, {0, 6}, 2, {0, 6}},
                      CountCase{"h16_oneTallLine", 16, false, false, {7, 0}, 1, {7}},
                      CountCase{"h32_growsWithFont0", 32, false, false, {}, 4, {0, 0, 0, 0}},
                      CountCase{"fixed16", 16, true, false, {0}, 2, {0, 0}},
                      CountCase{"fixed32", 32, true, false, {0}, 5, {0, 0, 0, 0, 0}},
                      CountCase{"fixed16_bigFonts", 16, true, true, {5, 3, 9}, 2, {5, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineLayout, HeightsFollowMagnification) {
    for (int mag = 1; mag <= 3; ++mag) {
        EXPECT_EQ(lineHeightTwips(8, mag), 120 * mag);
        // Lines are separated by 15 twips. At magnification 2 the first line is 240 high, so the
        // second starts at 255.
        const auto pos = PositionLines({lineHeightTwips(8, mag), lineHeightTwips(8, mag)},
                                       {false, false}, mag, 0);
        EXPECT_EQ(pos.tops, (std::vector<int>{0, 120 * mag + 15})) << mag;
    }
    // Scrolled down: line 1 moves up by 10 twips a step.
    EXPECT_EQ(PositionLines({240, 240}, {false, false}, 2, 3).tops, (std::vector<int>{-30, 225}));
}

TEST(LineLayout, ScrollingLineFontFitWhenLaidOut) {
    // Line 2 scrolling in a 12-dot font under an 8-dot line at 2x.
    auto pos = PositionLines({240, 360}, {false, true}, 2, 0);
    EXPECT_EQ(pos.tops, (std::vector<int>{0, 255}));
    EXPECT_EQ(pos.misfits, (std::vector<int>{2}));
    // A 16-dot font under an 8-dot line fits.
    pos = PositionLines({240, 480}, {false, true}, 2, 0);
    EXPECT_TRUE(pos.misfits.empty());
    // Static lines are not tested.
    EXPECT_TRUE(PositionLines({240, 360}, {false, false}, 2, 0).misfits.empty());
}

TEST(LineLayout, CheckScrollingLineFontsExamples) {
    EXPECT_TRUE(CheckScrollingLineFonts({240, 480}, {false, true}).empty());
    EXPECT_EQ(CheckScrollingLineFonts({240, 360}, {false, true}), (std::vector<int>{2}));
    EXPECT_EQ(CheckScrollingLineFonts({240, 360, 360}, {false, true, true}),
              (std::vector<int>{2, 3}));
    // Line 1 is never tested.
    EXPECT_TRUE(CheckScrollingLineFonts({360, 240}, {true, false}).empty());
}

// The data of an entry for n static lines is lines / n + 1, or 1 when n is the full line count:
// with 8 lines, 2 gives 5, 4 gives 3 and 8 gives 1. A stored index of 5 with 4 lines leaves just
// the free entry and index 0. In line mode the list is disabled and the previous index is kept.
struct SelectorCase {
    const char* name;
    int16_t lines;
    bool lineMode;
    int height;
    int16_t fixed;
    int16_t previous;
    std::vector<std::string> texts;
    std::vector<int16_t> data;
    bool enabled;
    int16_t index;
};

class LineSelectors : public ::testing::TestWithParam<SelectorCase> {};

TEST_P(LineSelectors, EntriesAndSelection) {
    const auto& c = GetParam();
    const auto sel = BuildLineSelector(c.lines, c.lineMode, c.height, c.fixed, c.previous);
    std::vector<std::string> texts;
    std::vector<int16_t> data;
    for (const auto& e : sel.entries) texts.push_back(e.text), data.push_back(e.data);
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(data, c.data);
    EXPECT_EQ(sel.enabled, c.enabled);
    EXPECT_EQ(sel.labelGrey, c.lineMode);
    EXPECT_EQ(sel.fixedLinesIndex, c.index);
}

// The leading blanks are part of the text the selector must return.
const std::string kFree = "  (Free Mode)";

INSTANTIATE_TEST_SUITE_P(
    Table, LineSelectors,
    ::testing::Values(
        SelectorCase{"h64_eightLineEntry",
                     8,
                     false,
                     64,
                     3,
                     0,
                     {kFree, "2   (Static Text)", "4   (Static Text)", "8   (Static Text)"},
                     {1, 5, 3, 1},
                     true,
                     3},
        SelectorCase{"h32_free",
                     4,
                     false,
                     32,
                     0,
                     2,
                     {kFree, "1   (Static Text)", "2   (Static Text)", "4   (Static Text)"},
                     {1, 5, 3, 1},
                     true,
                     0},
        SelectorCase{"h32_storedBeyond", 4, false, 32, 5, 2, {kFree}, {1}, true, 0},
        SelectorCase{"fixedLineKeepsIndex", 2, true, 16, 1, 2, {kFree}, {1}, false, 2},
        SelectorCase{"nineLinesDisabled",
                     9,
                     false,
                     72,
                     0,
                     1,
                     {kFree, "3   (Static Text)", "9   (Static Text)"},
                     {1, 4, 1},
                     false,
                     0}),
    [](const auto& info) { return std::string(info.param.name); });

struct BarsCase {
    const char* name;
    ScrollInput in;
    bool vert, hor, cover;
    int vMax, hMax;
};

class ScrollBarCases : public ::testing::TestWithParam<BarsCase> {};

TEST_P(ScrollBarCases, Needed) {
    const auto& c = GetParam();
    const auto bars = CheckIfNeedScrollBars(c.in);
    EXPECT_EQ(bars.vertVis, c.vert);
    EXPECT_EQ(bars.horVis, c.hor);
    EXPECT_EQ(bars.coverUp, c.cover);
    EXPECT_EQ(bars.vMax, c.vMax);
    EXPECT_EQ(bars.hMax, c.hMax);
}

// Layout 8250 x 4860, bars 255 thick, line height 240.
ScrollInput geometry(int lastBottom, int width, int total) {
    ScrollInput in;
    in.lastBottom = lastBottom;
    in.line1Width = width;
    in.totalLinesHeight = total;
    in.line1Height = 240;
    in.holderHeight = 4860;
    in.layoutWidth = 8250;
    in.layoutHeight = 4860;
    return in;
}

// One bar can call for the other. A width of 8100 fits in 8250, but not in the 7995 left beside a
// vertical bar 255 thick. Ranges are the excess in steps of 10 twips, with halves rounded to the
// even number: (8100 - 7995) / 10 = 10.5 gives 10, and (5700 - 4605) / 10 = 109.5 gives 110.
INSTANTIATE_TEST_SUITE_P(
    Table, ScrollBarCases,
    ::testing::Values(
        BarsCase{"fits", geometry(495, 4800, 480), false, false, false, 0, 0},
        BarsCase{"taller", geometry(6000, 4800, 5700), true, false, false, 84, 0},
        BarsCase{"tallerAndUnderTheBar", geometry(6000, 8100, 5700), true, true, true, 110, 10},
        BarsCase{"widerReachingTheBar", geometry(4700, 9000, 4650), true, true, true, 4, 100},
        BarsCase{"widerOnly", geometry(495, 9000, 480), false, true, false, 0, 75}),
    [](const auto& info) { return std::string(info.param.name); });

// -1 means the scroll position stays as it is, which is also the answer when there is no vertical
// bar. A position of 5100 lies beyond the 4860 of the holder, and in steps of 10 twips gives 510.
TEST(LineLayout, KeepCurrentLineVisible) {
    EXPECT_EQ(KeepCurrentLineVisible(1000, 0, 4860, false, 0, 100), -1);
    EXPECT_EQ(KeepCurrentLineVisible(1000, 0, 4860, true, 0, 100), -1);  // in view
    EXPECT_EQ(KeepCurrentLineVisible(5100, 0, 4860, true, 0, 600), 510);
    // Caret on line 1 while scrolled down: v is not above Min.
    EXPECT_EQ(KeepCurrentLineVisible(-300, -300, 4860, true, 0, 600), -1);
}

// Partial characters are not counted: 80 / 6 gives 13. A font width of 0 gives the same result as
// 6, so a missing width does not lead to a division by zero.
TEST(LineLayout, CharactersByLine) {
    EXPECT_EQ(TotalCharactersByLine(80, 6), 13);
    EXPECT_EQ(TotalCharactersByLine(80, 0), 13);
    EXPECT_EQ(TotalCharactersByLine(96, 16), 6);
}

}  // namespace
