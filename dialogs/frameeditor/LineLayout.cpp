/*
 * Works out a frame's text layout as plain arithmetic on the values passed in, keeping no state
 * between calls. The line count is measured through the font manager, which measureLineFont sets
 * to one line's font and CalculateTotalLines then reads. The other functions work on numbers
 * alone: line heights become tops, extents decide the scroll bars, and the caret's place gives a
 * scroll value in the same 10-twip steps that PositionLines takes.
 */
#include "dialogs/frameeditor/LineLayout.h"

#include <cmath>

#include "dialogs/frameeditor/clsCustomFontMgr.h"

namespace lumi::frameeditor {

namespace {

// Whole number nearest, halves to even.
long whole(double v) { return std::lrint(v); }

}  // namespace

// An 8-dot font gives 120 twips at mag 1 and 240 at mag 2; PositionLines divides by mag to get
// back to one scale.
int lineHeightTwips(int fontDots, int mag) { return fontDots * mag * kTwipsPerPixel; }

// The size is left in fonts, so the caller must read it before the next line is measured.
void measureLineFont(clsCustomFontMgr& fonts, int16_t fontNumber, const std::string& customFile) {
    if (fontNumber == kCustomFontNumber) {
        if (customFile.empty())
            fonts.StdFontSize(0);
        else
            (void)fonts.FindFont(customFile);
    } else {
        fonts.StdFontSize(fontNumber);
    }
}

int16_t CalculateTotalLines(const LineCountInput& in, std::vector<int16_t>& fontNums,
                            std::vector<std::string>& customFiles, clsCustomFontMgr& fonts) {
    if (fontNums.empty()) fontNums.resize(1, 0);
    // A line-mode display counts by height alone: 64 dots give 64 / 7 = 9.14, so 9 lines. The
    // lists keep one entry even when the count is 0.
    if (in.lineModeDisplay) {
        long count = whole(in.displayHeight / 7.0);
        if (count < 0) count = 0;
        fontNums.resize(static_cast<size_t>(count), 0);
        if (fontNums.empty()) fontNums.resize(1, 0);
        if (in.lineModeBigFonts)
            for (auto& f : fontNums)
                if (f != 5) f = 0;
        customFiles.resize(fontNums.size());
        return static_cast<int16_t>(count);
    }
    int sum = 0;
    int smallest = -1;
    int16_t count = 0;
    // Lines past the given fonts are added in font 0 until the height runs out; an added entry
    // that fails the test below is trimmed off again.
    for (size_t i = 0;; ++i) {
        if (i >= fontNums.size()) {
            fontNums.push_back(0);
            fonts.StdFontSize(0);
        } else {
            const std::string file = i < customFiles.size() ? customFiles[i] : std::string();
            measureLineFont(fonts, fontNums[i], file);
        }
        const int h = fonts.FontHeight();
        if (smallest < 0 || h < smallest) smallest = h;
        // One dot of overrun is allowed: 8-dot lines on a 31-dot display count 4, since 24 + 8 =
        // 32 is not above 32. The test takes the smallest height so far, and as the loop's only
        // exit it relies on font heights above 0.
        if (sum + smallest > in.displayHeight + 1) {
            if (i == 0)
                fontNums[0] = 0;
            else
                fontNums.resize(i);
            break;
        }
        sum += h;
        ++count;
    }
    if (fontNums.empty()) fontNums.resize(1, 0);
    customFiles.resize(fontNums.size());
    return count;
}

LinePositions PositionLines(const std::vector<int>& heights, const std::vector<bool>& scrolling,
                            int mag, int vScrollValue) {
    LinePositions out;
    if (mag < 1) mag = 1;
    double top = vScrollValue * -static_cast<double>(kScrollStep);
    for (size_t k = 0; k < heights.size(); ++k) {
        const int i = static_cast<int>(k) + 1;
        if (i >= 2) {
            // Built on the stored top of the line before, so a line that was moved down carries
            // the later ones with it.
            top = out.tops[k - 1] + heights[k - 1] + kLineGap;
            const bool isScrolling = k < scrolling.size() && scrolling[k];
            if (isScrolling) {
                const double h = heights[k];
                // The gaps are taken out again, leaving the heights above plus the scroll offset
                // and any earlier moves.
                const double b = top - (i - 1) * kLineGap;
                const long hm = whole(h / mag), bm = whole(b / mag);
                bool misfit;
                // With neither a multiple of 120, the larger must divide evenly by the smaller:
                // two 105-twip lines fit. A zero divisor is caught first and counts as a misfit.
                // With just one a multiple of 120, the line is a misfit.
                if (hm % 120 != 0 && bm % 120 != 0) {
                    const long hw = whole(h), tw = whole(top), bw = whole(b);
                    if (h > top)
                        misfit = tw == 0 || hw % tw != 0;
                    else
                        misfit = hw == 0 || bw % hw != 0;
                } else {
                    misfit = !(hm % 120 == 0 && bm % 120 == 0);
                }
                if (misfit) {
                    // Heights 135 and 120 at mag 1, unscrolled: top is 150, 150 % 8 = 6, so it
                    // grows by 120 x 6 / 8 = 90 to 240. A top divisible by 8 stays put, but the
                    // line is still reported.
                    if (whole(top) % 8 != 0)
                        top += (mag * 120.0) * (static_cast<double>(whole(top / mag) % 8) / 8.0);
                    out.misfits.push_back(i);
                }
            }
        }
        out.tops.push_back(static_cast<int>(whole(top)));
    }
    return out;
}

std::vector<int> CheckScrollingLineFonts(const std::vector<int>& heights,
                                         const std::vector<bool>& scrolling) {
    std::vector<int> misfits;
    long s = 0;
    for (size_t k = 1; k < heights.size(); ++k) {
        s += heights[k - 1];
        if (k >= scrolling.size() || !scrolling[k]) continue;
        const long h = heights[k];
        bool misfit;
        if (s % 245 != 0 && h % 245 != 0)
            misfit = s < h ? (s == 0 || h % s != 0) : (h == 0 || s % h != 0);
        else
            misfit = !(s % 240 == 0 && h % 240 == 0);
        if (!misfit) continue;
        // The raised sum carries on to later lines: 105 % 8 = 1 turns 105 into 135.
        if (s % 8 != 0) s += 30 * (s % 8);  // 240 x (s mod 8) / 8
        misfits.push_back(static_cast<int>(k) + 1);
    }
    return misfits;
}

ScrollBars CheckIfNeedScrollBars(const ScrollInput& in) {
    ScrollBars out;
    out.vertVis = (in.lastBottom - in.line1Top) > in.holderHeight;
    out.horVis = in.line1Width > in.layoutWidth;
    const int vBarLeft = in.layoutWidth - in.vBarWidth;
    const int hBarTop = in.layoutHeight - in.hBarHeight;
    // A visible bar takes room from the other direction and can force the second bar: with width
    // 3000 and a 255 bar, a 2800 line fits until the vertical bar leaves 2745. One pass is enough,
    // as both are then shown.
    if (out.vertVis && !out.horVis && in.line1Width > vBarLeft)
        out.horVis = true;
    else if (out.horVis && !out.vertVis && in.lastBottom > hBarTop)
        out.vertVis = true;
    if (out.vertVis) {
        // The range is the hidden height in 10-twip steps, plus the strip under the horizontal
        // bar: 2400 in 2000 gives 40, or 66 with a 255 bar.
        out.vMax = static_cast<int>(whole(
            (in.totalLinesHeight - in.layoutHeight + (out.horVis ? in.hBarHeight : 0)) / 10.0));
        out.vSmall = static_cast<int>(whole(in.line1Height / 10.0));
        out.vLarge = 5 * out.vSmall;
    }
    if (out.horVis) {
        out.hMax = static_cast<int>(
            whole((in.line1Width - (out.vertVis ? vBarLeft : in.layoutWidth)) / 10.0));
        out.hSmall = static_cast<int>(whole(in.letterWidth / 5.0));
        out.hLarge = 5 * out.hSmall;
    }
    out.coverUp = out.vertVis && out.horVis;
    return out;
}

int KeepCurrentLineVisible(int caretTop, int line1Top, int holderHeight, bool vertVis, int vMin,
                           int vMax) {
    if (!vertVis) return -1;
    if (caretTop > 0 && caretTop < holderHeight) return -1;
    const double v = (caretTop - line1Top) / 10.0;
    if (v > vMin && v <= vMax) return static_cast<int>(whole(v));
    return -1;
}

LineSelector BuildLineSelector(int16_t totalLines, bool lineModeDisplay, int displayHeight,
                               int16_t fixedNumberOfLines, int16_t previousIndex) {
    LineSelector sel;
    sel.entries.push_back({"  (Free Mode)", 1});
    sel.fixedLinesIndex = previousIndex;
    if (totalLines > 8) {
        sel.enabled = false;
        sel.fixedLinesIndex = 0;
    }
    // Here the list holds just the free-mode entry, and the index is the previous one, or 0 above
    // 8 lines.
    if (lineModeDisplay) {
        sel.labelGrey = true;
        sel.enabled = false;
        return sel;
    }
    // Enabled again for a frame of 8 lines or fewer.
    if (totalLines <= 8) sel.enabled = true;
    const double limit = displayHeight / 8.0;
    if (fixedNumberOfLines > limit) {
        sel.fixedLinesIndex = 0;
        return sel;
    }
    for (int i = 1; i <= limit; ++i) {
        // Only line counts whose rounded share is 8, 16, 24 or 32 dots are offered: a 64-dot
        // display lists 2, 4 and 8. Starting at 1 keeps the division valid.
        const long n = whole(static_cast<double>(displayHeight) / i);
        int16_t data = 0;
        switch (n) {
            case 8:
                data = 1;
                break;
            case 16:
                data = 3;
                break;
            case 24:
                data = 4;
                break;
            case 32:
                data = 5;
                break;
            default:
                continue;
        }
        sel.entries.push_back({std::to_string(i) + "   (Static Text)", data});
    }
    sel.fixedLinesIndex = fixedNumberOfLines;
    return sel;
}

// A partly fitting character is dropped: 192 dots at width 7 give 27.
int TotalCharactersByLine(int displayWidth, int fontWidth) {
    if (fontWidth <= 0) fontWidth = 6;
    return displayWidth / fontWidth;
}

}  // namespace lumi::frameeditor
