/*
 * Answers the frame editor's questions from plain values: the inputs come in as arguments or
 * structs, the decision goes out as a result, and no widget is touched. What lasts between calls
 * sits in objects the caller keeps, namely EffectBoxes, TypeAhead and SpecialCharFollower. The
 * font functions form a chain: BuildFontList makes the full list, AvailableLineHeight gives the
 * room for a line, and FilterFontList cuts the list to that room. The last two measure by
 * selecting fonts in the shared clsCustomFontMgr, so they leave it on another font than before.
 */
#include "dialogs/frameeditor/FrameContentRules.h"

#include <algorithm>
#include <cmath>

#include "core/fonts/BuiltInFonts.h"
#include "core/playfile/FrameInfoClass.h"
#include "dialogs/frameeditor/LineLayout.h"
#include "dialogs/frameeditor/clsCustomFontMgr.h"
#include "platform/FileRoutines.h"
#include "platform/Numbers.h"
#include "platform/SharedRoutines.h"
#include "platform/Text.h"

namespace lumi::frameeditor {

// ---- Content mode -------------------------------------------------------

bool asksToClearAvi(const ContentInputs& in) {
    return in.currentTab != 1 && in.viewText && !in.graphicFile.empty() &&
           IsMovieFile(in.graphicFile) == 1;
}

ContentDecision DecideContentMode(const ContentInputs& in) {
    ContentDecision d;
    d.graphicFile = in.graphicFile;
    d.viewGraphic = in.viewGraphic;
    d.viewText = in.viewText;
    d.warningVisible = in.templateChosen;
    d.textTabVisible = !in.templateChosen;
    d.paintModeEnabled = in.paintModeEnabled;
    // On tab 1 the decision ends here with `changed` false. The control fields below then hold
    // just their defaults and must not be applied.
    if (in.currentTab == 1) {
        d.toolbar = ToolbarChange::Disable;
        return d;
    }
    d.changed = true;
    // Settled before hasFile and movie are worked out, because both depend on the answer: Yes
    // empties the file name and the frame counts as having no picture, No keeps the movie and asks
    // for the graphic view too.
    if (asksToClearAvi(in)) {
        d.aviQuestionAsked = true;
        if (in.clearAviAnswer)
            d.graphicFile.clear();
        else
            d.viewGraphic = true;
    }
    const bool hasFile = !d.graphicFile.empty();
    const bool movie = hasFile && IsMovieFile(d.graphicFile) == 1;
    // With neither view asked for, viewsBuilt stays false and these four fields keep their
    // defaults, whatever the inputs say.
    if (d.viewGraphic || d.viewText) {
        d.viewsBuilt = true;
        d.lineColourGroupVisible = in.colourDisplay;
        d.backgroundEnabled = in.backgroundAllowed;
        d.textOptionRed = in.anyLineHasText;
        d.graphicOptionRed = hasFile;
    }
    // Picture-dependent tools.
    if (hasFile) {
        d.overlayEnabled = false;
        if (!in.paintModeEnabled) {
            d.paintModeEnabled = true;
            d.applyPaintModeFromLine1 = true;
        }
        d.mergeEnabled = true;
    } else {
        d.overlayEnabled = true;
        d.paintModeEnabled = false;
        d.mergeEnabled = in.overlayTicked;
    }
    bool graphicChosen = in.graphicOptionChosen;
    if (d.viewGraphic) {
        d.fastScrollHidden = true;
        d.graphicHolderVisible = true;
        // Decides the case where both views are asked for. If the graphic option was not chosen
        // before, viewText is cleared here and the text block below is skipped. If it was, both
        // blocks run and the text view wins, while fields set here and not reset there, such as
        // showGraphic, stay true.
        if (!graphicChosen) {  // choosing the option switches to the graphic view
            d.viewGraphic = true;
            d.viewText = false;
        }
        graphicChosen = true;
        d.chooseGraphicOption = true;
        d.pictureButtonsVisible = true;
        d.movieViewVisible = movie;
        d.pictureViewVisible = !movie;
        d.effectsLocked = movie;
        d.graphicOptionsVisible = true;
        // Overrides the colourDisplay value set above, so this must come after that block.
        d.lineColourGroupVisible = false;
        d.toolbar = ToolbarChange::Disable;
        d.showGraphic = true;
    }
    if (d.viewText) {
        d.graphicHolderVisible = false;
        d.chooseTextOption = true;
        if (graphicChosen) {  // choosing "Text" switches back
            d.viewGraphic = false;
            d.viewText = true;
        }
        d.chooseGraphicOption = false;
        d.textLinesVisible = true;
        d.toolbar = ToolbarChange::Enable;
    }
    return d;
}

// ---- Effect boxes ------------------------------------------------------------

int16_t LoopCode(const std::string& loopTimes) {
    // Halves go to the even neighbour in the default rounding mode: "2.5" gives 20002 and "3.5"
    // gives 20004. A count of 1 gives 20001, the same number as kEndLoop, so a code has to be read
    // together with the box it came from.
    const double n = std::nearbyint(Val(loopTimes));
    // Clamped before the cast, since 20000 plus a large count leaves the int16_t range; counts
    // from 12767 up all give 32767.
    return static_cast<int16_t>(std::clamp(n + kStartLoop, -32768.0, 32767.0));
}

bool LoopKeyAllowed(int16_t keyAscii) {
    return (keyAscii >= '0' && keyAscii <= '9') || keyAscii == 8 || keyAscii == 46;
}

// Choosing a loop start takes the loop entry away from the suffix side, and ChooseSuffix does the
// same in reverse for a loop end. Only the flags change on the other side; its stored code is left
// as it was.
void ChoosePrefix(EffectBoxes& boxes, int16_t code, const std::string& loopTimes) {
    boxes.prefixCode = code;
    if (code == kStartLoop) {
        boxes.prefixCode = LoopCode(loopTimes);
        boxes.loopTimesVisible = true;
        boxes.suffixLoopBoxShown = false;
    } else {
        boxes.loopTimesVisible = false;
        boxes.suffixLoopBoxShown = true;
    }
}

int TypeAhead::key(char c, int64_t msSinceLastKey, int64_t intervalMs,
                   const std::vector<std::string>& entries) {
    // A negative gap, as after the clock was set back, also starts a new text.
    if (msSinceLastKey < 0 || msSinceLastKey > intervalMs) typed_.clear();
    typed_ += c;
    auto find = [&](const std::string& prefix) {
        const std::string p = toUpper(prefix);
        for (size_t i = 0; i < entries.size(); ++i)
            if (toUpper(entries[i]).compare(0, p.size(), p) == 0 && entries[i].size() >= p.size())
                return static_cast<int>(i);
        return -1;
    };
    if (const int i = find(typed_); i >= 0) return i;
    // The failed text is dropped, so the next key extends this one letter. With entries "Scroll"
    // and "Wipe", typing s and then w finds nothing for "sw", falls back to "w" and returns 1.
    // Pressing s twice returns the first S entry again rather than moving on to the next, unless
    // an entry starts with "ss".
    typed_ = std::string(1, c);
    return find(typed_);
}

void ChooseSuffix(EffectBoxes& boxes, int16_t code) {
    boxes.suffixCode = code;
    boxes.prefixLoopBoxShown = code != kEndLoop;
}

// ---- Delay box ---------------------------------------------------------------

std::string ValidDelayText(const std::string& text, double delayMinimumMs) {
    if (FrameInfoClass::TypedDelayMs(text)) return text;
    return formatNumber(delayMinimumMs / 1000.0);
}

double DelaySeconds(const std::string& text, double delayMinimumMs) {
    // Uses the same number test as ValidDelayText, so the text shown and the seconds stored agree
    // on when the minimum applies. "-2" seconds is stored as 2; with no number, a minimum of 500
    // gives 0.5.
    if (const auto ms = FrameInfoClass::TypedDelayMs(text)) return std::fabs(*ms) / 1000.0;
    return delayMinimumMs / 1000.0;
}

std::string DelayTextOf(double seconds) {
    // Works on whole hundredths, halves to even: 0.125 becomes 12.5, then 12, and shows as 0.12.
    return formatNumber(std::nearbyint(seconds * 100.0) / 100.0);
}

// ---- Embedded codes ------------------------------------------------------------

const std::vector<std::string>& EmbedCodes() {
    // The order is shared with the keys in EmbedEntryNumber: entry n is the token at index n - 1.
    // "Temp1" is entry 8 and so "##F" at index 7. Inserting a token means changing both lists and
    // the loop bound there.
    static const std::vector<std::string> codes = {"|h:m|",
                                                   "|hm|",
                                                   "|m/dd/y|",
                                                   "|mmmmmmm_dd,_yyy|",
                                                   "|dddddddd_mmmmmmmm_dd,_yyy|",
                                                   "|mm_d|",
                                                   "|ddddddd|",
                                                   "##F",
                                                   "##C",
                                                   "|CMMMMMM_DD,_YYY|",
                                                   "|CDDDDDDD_MMMMMMMM_DD,_YYY|",
                                                   "|CM_D|",
                                                   "|CDDDDDD|"};
    return codes;
}

int EmbedEntryNumber(const std::string& key) {
    static const char* const keys[] = {"Time1", "Time2", "Date1", "Date2", "Date3",
                                       "Date4", "Date5", "Temp1", "Temp2", "Date6",
                                       "Date7", "Date8", "Date9"};
    for (int i = 0; i < 13; ++i)
        if (iequals(key, keys[i])) return i + 1;
    return 0;
}

std::string SampleText(const std::string& text) {
    // Time and temperature tokens and the date tokens starting with "|C" have no sample, so they
    // stay in the text and are measured as they are written.
    static const std::pair<const char*, const char*> samples[] = {
        {"|m/dd/y|", "09/29/03"},
        {"|mmmmmmm_dd,_yyy|", "Mar 29 2003"},
        {"|dddddddd_mmmmmmmm_dd,_yyy|", "Wednesday September 29, 2003"},
        {"|mm_d|", "Sep 29"},
        {"|ddddddd|", "Wednesday"}};
    std::string out = text;
    for (const auto& [token, sample] : samples) out = replaceAll(out, token, sample);
    return out;
}

int32_t TextWidthDots(const std::string& text, const std::function<int32_t(char)>& letterWidth) {
    int32_t total = 0;
    for (char c : text)
        if (const int32_t w = letterWidth(c); w > 0) total += w;
    return total;
}

// ---- Fonts ---------------------------------------------------------------------

std::vector<FontEntry> BuildFontList(const clsCustomFontMgr& fonts) {
    std::vector<FontEntry> list;
    for (const FontBoxFont& f : kFontBoxFonts)
        list.push_back({f.label, static_cast<int16_t>(f.number)});
    // The negative number marks the separator; FilterFontList relies on it to pass this entry
    // through without a font lookup.
    list.push_back({"--------", -1});
    std::vector<std::string> labels;
    for (int16_t i = 1; i <= fonts.TotalEntries(); ++i) {
        // A font with no height or no width has nothing to draw and is not offered.
        if (static_cast<int>(fonts.Height(i)) * fonts.Width(i) == 0) continue;
        const std::string name = fonts.ShortName(i);
        // Drops the four characters of the extension, which FilterFontList puts back as ".CFF" to
        // find the file. A name of four characters or fewer gives an empty label.
        labels.push_back(name.size() > 4 ? name.substr(0, name.size() - 4) : std::string());
    }
    // Only the custom labels are sorted, by character code, so capitals come before small letters.
    // The built-in fonts keep their table order above the separator.
    std::sort(labels.begin(), labels.end());
    for (const auto& label : labels) list.push_back({label, kCustomFontNumber});
    return list;
}

int AvailableLineHeight(int line, int displayHeight, bool lineModeDisplay,
                        const std::vector<int16_t>& lineFontNum,
                        const std::vector<std::string>& lineCustomFontFile,
                        clsCustomFontMgr& fonts) {
    int sum = 0;
    for (int i = 1; i < line; ++i) {
        const size_t k = static_cast<size_t>(i - 1);
        // Lists shorter than the line count are allowed: a missing entry counts as font 0, and a
        // missing file name as empty.
        const int16_t font = k < lineFontNum.size() ? lineFontNum[k] : 0;
        int h;
        if (lineModeDisplay) {
            // On a line mode display each line takes 7 dots, whatever its font.
            h = 7;
        } else if (font == kCustomFontNumber) {
            (void)fonts.FindFont(k < lineCustomFontFile.size() ? lineCustomFontFile[k] : "");
            h = fonts.FontHeight();
        } else {
            // Called for its effect on the manager: it selects the font whose height FontHeight
            // then returns. FindFont plays the same part in the branch above.
            fonts.StdFontSize(font);
            h = fonts.FontHeight();
        }
        sum += h;
    }
    return displayHeight - sum + 1;
}

std::vector<FontEntry> FilterFontList(const std::vector<FontEntry>& list, int available,
                                      bool lineModeDisplay, bool lineModeBigFonts,
                                      const std::string& customFontFolder,
                                      clsCustomFontMgr& fonts) {
    std::vector<FontEntry> out;
    for (const auto& e : list) {
        if (e.number < 0) {
            out.push_back(e);
            continue;
        }
        if (e.number == kCustomFontNumber)
            (void)fonts.FindFont(customFontFolder + e.label + ".CFF");
        else
            fonts.StdFontSize(e.number);
        int h = fonts.FontHeight();
        // Replaces the measured height before the test below, so fonts 0 to 5 are judged by the 7
        // dots they take on a line mode display.
        if (lineModeDisplay && e.number <= 5) h = 7;
        // A font goes on any one of three grounds. With big fonts in line mode, numbers above 5
        // go, and that includes custom fonts (12). Fonts too tall for the room go in each mode. In
        // line mode without big fonts only 0 and 5 can stay: font 3 with 10 dots free is removed
        // there, but kept when lineModeBigFonts is set.
        const bool removed =
            (lineModeBigFonts && e.number > 5) || h > available ||
            (lineModeDisplay && !lineModeBigFonts && e.number != 0 && e.number != 5);
        if (!removed) out.push_back(e);
    }
    return out;
}

CustomFontVerdict CheckCustomFont(const CustomFontUse& use) {
    // Comes first because a file another line already uses adds neither a file nor bytes, so it is
    // accepted even with both limits reached.
    if (use.alreadyUsed) return CustomFontVerdict::Accepted;
    if (use.filesLessThis >= kCustomFontFileLimit) return CustomFontVerdict::TooManyFiles;
    // The file limit above holds for an RZ-4 too; only the byte limit is waived. Reaching the
    // limit exactly is accepted: 10000 + 6024 = 16024 passes, one byte more gives NoSpace. The sum
    // is made in 64 bits because fileBytes is int64_t.
    if (use.rz4 || use.bytesLessThis + use.fileBytes <= kCustomFontByteLimit)
        return CustomFontVerdict::Accepted;
    return CustomFontVerdict::NoSpace;
}

// ---- Tool state ------------------------------------------------------------------

const std::vector<uint32_t>& DisplayColours() {
    // Index i here, in DisplayColourNames and in ToolState::colourChecked means the same colour,
    // so the orders must change together. Yellow is red plus green: 255 + 65280 = 65535.
    static const std::vector<uint32_t> colours = {255,      65280,    16711680, 65535,
                                                  16711935, 16776960, 16777215};
    return colours;
}

const std::vector<std::string>& DisplayColourNames() {
    static const std::vector<std::string> names = {"Red",     "Green", "Blue", "Yellow",
                                                   "Magenta", "Cyan",  "White"};
    return names;
}

ToolState LineToolState(const LineFlags& caret, bool overlay, bool viewText, bool rz4,
                        uint32_t selColor) {
    ToolState t;
    t.scrollPressed = caret.scrolling;
    t.blinkPressed = caret.blinking;
    t.inversePressed = caret.inverse;
    t.mergePressed = caret.merge;
    t.overlayPressed = overlay;
    if (viewText) {
        // A scrolling line has no fixed position to align, so alignment goes off and the scroll
        // tools appear. In the graphic view alignment is off for each line, and the scroll tools
        // keep their defaults.
        if (caret.scrolling) {
            t.fastScrollVisible = rz4;
            t.addBitmapVisible = true;
            t.alignmentEnabled = false;
            t.paintModeVisible = false;
        }
    } else {
        t.alignmentEnabled = false;
    }
    const auto& colours = DisplayColours();
    // A colour outside the seven leaves colourChecked at -1, so no colour item is ticked.
    for (size_t i = 0; i < colours.size(); ++i)
        if (colours[i] == selColor) t.colourChecked = static_cast<int>(i);
    return t;
}

// ---- Special characters ------------------------------------------------------

SpecialSet BuiltInSpecialSet(bool has193, bool has255) {
    if (has193 && !has255) return SpecialSet::Spanish;
    if (has193 && has255) return SpecialSet::Extended;
    return SpecialSet::None;
}

SpecialSet FileSpecialSet(bool has193, bool has255, const std::string& fileName,
                          SpecialSet before) {
    // The letters are tested before the name, so a font with 193 but not 255 is Spanish even when
    // its file name starts with "SP". Having both letters does not give Extended here, unlike in
    // BuiltInSpecialSet; the name, or else `before`, decides.
    if (has193 && !has255) return SpecialSet::Spanish;
    if (fileName.rfind("SP", 0) == 0) return SpecialSet::SP;
    if (fileName == "F24X1632.CFF") return SpecialSet::F24X1632;
    return before;
}

std::vector<unsigned char> SpecialCharacters(SpecialSet set) {
    std::vector<unsigned char> out;
    switch (set) {
        case SpecialSet::None:
            break;
        case SpecialSet::Spanish:
            out = {247, 191, 161, 193, 201, 205, 211, 218, 220,
                   209, 225, 233, 237, 243, 250, 252, 241};
            break;
        case SpecialSet::Extended:
            out.push_back('~');
            // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop
            // would never end.
            for (int c = 128; c <= 255; ++c) out.push_back(static_cast<unsigned char>(c));
            break;
        case SpecialSet::SP:
            out = {'~', '`', '_'};
            break;
        case SpecialSet::F24X1632:
            for (int c = 95; c <= 125; ++c) out.push_back(static_cast<unsigned char>(c));
            break;
    }
    return out;
}

int SpecialCharMagnification(int fontHeightDots) {
    // Taller fonts are enlarged less, which limits the size of the pictures: 15 dots times 4 is
    // 60, 16 times 3 is 48, 32 times 2 is 64.
    if (fontHeightDots <= 15) return 4;
    return fontHeightDots <= 31 ? 3 : 2;
}

int FontBoxIndex(const std::vector<FontEntry>& entries, int fontNumber, const std::string& file) {
    std::string label;
    if (!file.empty()) {
        label = GetFileNameFromString(file);
        if (label.size() > 4) label = label.substr(0, label.size() - 4);
    }
    // An empty label matches on the number alone, so number 12 without a file gives the first
    // custom font in the box. With "ABC.CFF" the entry must have number 12 and the label "ABC".
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].number == fontNumber && (label.empty() || entries[i].label == label))
            return static_cast<int>(i);
    return -1;
}

std::optional<SpecialSet> SpecialCharFollower::follow(const std::string& path, bool builtIn,
                                                      SpecialSet builtInSet, bool has193,
                                                      bool has255) {
    bool update = builtIn;
    SpecialSet set = builtInSet;
    // The path is remembered for built-in fonts too, so each new path replaces the last one. The
    // fallback handed to FileSpecialSet is the caller's builtInSet, not the set the panel was last
    // built with.
    if (file_ != path) {
        file_ = path;
        set = FileSpecialSet(has193, has255, GetFileNameFromString(path), set);
        update = true;
    }
    if (!update) return std::nullopt;
    return set;
}

uint32_t ColourOf(int red, int green, int blue) {
    // Each part is cut to 8 bits so that it cannot spill into its neighbour; 256 becomes 0. Red
    // 255 with green 255 gives 65535.
    return static_cast<uint32_t>(red & 0xFF) | (static_cast<uint32_t>(green & 0xFF) << 8) |
           (static_cast<uint32_t>(blue & 0xFF) << 16);
}

int AlignmentScrollPosition(int alignment, int minimum, int maximum) {
    if (alignment == 0) return minimum;
    if (alignment == 1) return maximum;
    // Any alignment other than 0 or 1 lands here. A range of 0 to 5 gives 2.5 and so 2; 0 to 7
    // gives 3.5 and so 4.
    return static_cast<int>(std::nearbyint((maximum - minimum) / 2.0));
}

std::string AlignmentName(int alignment) {
    static const char* const names[3] = {"Left", "Right", "Center"};
    // Clamped so an out-of-range number cannot index past the array: below 0 reads "Left", above 2
    // reads "Center".
    return names[std::clamp(alignment, 0, 2)];
}

std::string DisplaySizeText(int height, int width, int totalLines, int maxChars) {
    return "Display Size: " + std::to_string(height) + " x " + std::to_string(width) +
           "   ( Total Lines: " + std::to_string(totalLines) +
           " Max. Chars: " + std::to_string(maxChars) + " )";
}

TabDecision DecideTab(int tab, int lastTab, bool graphicOptionChosen, bool templateChosen) {
    TabDecision d;
    // Staying on tab 0 asks for no new layout; only a return from another tab does.
    d.relayout = tab == 0 && lastTab != 0;
    d.clearViews = tab != 0;
    d.toolbarEnabled = tab == 0 && !graphicOptionChosen;
    d.warningVisible = templateChosen;
    return d;
}

std::optional<FlashStep> FlashTick(bool templateChosen, bool visibleNow) {
    if (!templateChosen) return std::nullopt;
    FlashStep step;
    step.visible = !visibleNow;
    // The interval belongs to the state just entered, so the timer needs setting on each tick: 3
    // seconds shown, then half a second hidden.
    step.intervalMs = step.visible ? 3000 : 500;
    return step;
}

TextMenus TextMenuState(bool colourDisplay, bool rz4) {
    TextMenus m;
    m.colourMenus = colourDisplay;
    // Custom colours need both an RZ-4 and a colour display; a colour display alone gets just the
    // plain colour menus.
    m.customColour = rz4 && colourDisplay;
    m.defineCustom = rz4 && colourDisplay;
    return m;
}

}  // namespace lumi::frameeditor
