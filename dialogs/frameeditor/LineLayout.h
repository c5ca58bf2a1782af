#pragma once

// The frame editor's text line layout without a window: how many lines a
// display takes in the lines' fonts, their heights and tops, the scroll bars,
// the scrolling-line font checks and the line-count selector. Lengths are in
// twips at 15 a screen pixel; one display dot is `mag` screen pixels.

#include <cstdint>
#include <string>
#include <vector>

namespace lumi {

class clsCustomFontMgr;

namespace frameeditor {

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kLineGap = 15;     // between two lines
inline constexpr int kScrollStep = 10;  // twips per scroll-bar step
inline constexpr int kCustomFontNumber = 12;

// Height of a line in twips for a font `fontDots` high at magnification mag.
int lineHeightTwips(int fontDots, int mag);

// The size of line i's font: a custom file for number 12 with a name, else
// the built-in font (font 0 for 12 without a name). Sets fonts' FontWidth/Height.
void measureLineFont(clsCustomFontMgr& fonts, int16_t fontNumber, const std::string& customFile);

struct LineCountInput {
    int displayHeight = 0;  // dots
    bool lineModeDisplay = false;
    bool lineModeBigFonts = false;
};

// Number of lines the display takes. Trims or grows fontNums (and custom
// files alike) to the lines counted; on a display where not even line 1 fits,
// the count is 0 and line 1 gets font 0.
int16_t CalculateTotalLines(const LineCountInput& in, std::vector<int16_t>& fontNums,
                            std::vector<std::string>& customFiles, clsCustomFontMgr& fonts);

// Tops of the lines (twips) laid out from the vertical scroll value, with the
// gap between lines; scrolling lines are moved down to the font grid when
// their font does not fit the lines above. `misfits` gets the numbers (from 1)
// of scrolling lines that would not scroll on a proper line.
struct LinePositions {
    std::vector<int> tops;
    std::vector<int> misfits;
};
LinePositions PositionLines(const std::vector<int>& heights, const std::vector<bool>& scrolling,
                            int mag, int vScrollValue);

// The check of the scrolling toggle: scrolling lines (from 2) whose height does
// not fit the sum of the lines above. Numbers from 1.
std::vector<int> CheckScrollingLineFonts(const std::vector<int>& heights,
                                         const std::vector<bool>& scrolling);

struct ScrollInput {
    int line1Top = 0;
    int lastBottom = 0;        // last line's Top + Height
    int line1Width = 0;        // line 1's Left + Width
    int totalLinesHeight = 0;  // sum of line heights
    int line1Height = 0;
    int holderHeight = 0;  // the text holder's height
    int layoutWidth = 0;
    int layoutHeight = 0;
    int vBarWidth = 255;
    int hBarHeight = 255;
    int letterWidth = 120;  // width of "H" in the measuring font
};
struct ScrollBars {
    bool vertVis = false;
    bool horVis = false;
    int vMax = 0, vSmall = 0, vLarge = 0;
    int hMax = 0, hSmall = 0, hLarge = 0;
    bool coverUp = false;
};
ScrollBars CheckIfNeedScrollBars(const ScrollInput& in);

// The scroll value that brings the caret line into view, or -1 to leave it.
int KeepCurrentLineVisible(int caretTop, int line1Top, int holderHeight, bool vertVis, int vMin,
                           int vMax);

struct SelectorEntry {
    std::string text;
    int16_t data = 0;
};
struct LineSelector {
    std::vector<SelectorEntry> entries;
    bool enabled = true;
    bool labelGrey = false;
    int16_t fixedLinesIndex = 0;  // entry to select
};
// The line-count selector for a frame of `totalLines` lines with stored
// FixedNumberOfLines f. previousIndex is kept on a fixed-line display.
LineSelector BuildLineSelector(int16_t totalLines, bool lineModeDisplay, int displayHeight,
                               int16_t fixedNumberOfLines, int16_t previousIndex);

// Characters of a font `fontWidth` dots wide on a display; the width used
// (6 for a font that failed to load).
int TotalCharactersByLine(int displayWidth, int fontWidth);

}  // namespace frameeditor
}  // namespace lumi
