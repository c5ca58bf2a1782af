#pragma once

// The frame editor's content rules without a window: the content mode (which
// view, controls and tools a frame's inputs give), the twin effect boxes with
// their loop codes, the embedded-code tokens and the width check of a line,
// the font box and the custom font limits, and the tool state of the caret
// line. Colours are the system's (red in the low byte).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumi {

class clsCustomFontMgr;

namespace frameeditor {

// ---- Content mode -------------------------------------------------------

struct ContentInputs {
    bool templateChosen = false;  // the command-file box holds a name
    int currentTab = 0;
    bool viewGraphic = false;
    bool viewText = false;
    std::string graphicFile;
    bool colourDisplay = false;
    bool backgroundAllowed = true;  // the picture leaves the background colour usable
    bool overlayTicked = false;
    bool paintModeEnabled = false;  // "Paint Mode" before the update
    bool anyLineHasText = false;
    bool graphicOptionChosen = false;  // "Graphic File" chosen before the update
    // The answer to "Do you want to clear the AVI?" when it is asked (Yes = true).
    bool clearAviAnswer = false;
};

enum class ToolbarChange { Unchanged, Enable, Disable };

struct ContentDecision {
    bool warningVisible = false;  // the template warning flashes
    bool textTabVisible = true;
    ToolbarChange toolbar = ToolbarChange::Unchanged;
    bool changed = false;     // beyond the template state (not on tab 1)
    bool viewsBuilt = false;  // a view was asked for: the content controls follow
    bool aviQuestionAsked = false;
    std::string graphicFile;  // after the AVI answer
    bool viewGraphic = false;
    bool viewText = false;
    // Controls, when `changed`.
    bool graphicHolderVisible = false;
    bool textLinesVisible = false;
    bool movieViewVisible = false;
    bool pictureViewVisible = false;
    bool pictureButtonsVisible = false;  // Choose Picture and Clear
    bool graphicOptionsVisible = false;
    bool lineColourGroupVisible = false;
    bool backgroundEnabled = false;
    bool fastScrollHidden = false;
    bool effectsLocked = false;  // the four boxes at "No Effects" and locked
    bool textOptionRed = false;
    bool graphicOptionRed = false;
    bool overlayEnabled = true;
    bool paintModeEnabled = false;
    bool mergeEnabled = false;
    bool applyPaintModeFromLine1 = false;  // "Paint Mode" was just enabled
    bool chooseGraphicOption = false;      // the "Graphic File" option is chosen
    bool chooseTextOption = false;         // the "Text" option is chosen
    bool showGraphic = false;              // the picture or movie is (re)loaded
};

// True when the update asks "Do you want to clear the AVI?".
bool asksToClearAvi(const ContentInputs& in);
ContentDecision DecideContentMode(const ContentInputs& in);

// ---- Picture choice ------------------------------------------------------------

enum class PictureFit { Unchanged, Stretch, Crop };
// What a picture, movie or background choice does to the graphic controls.
struct PictureChange {
    bool taken = false;      // the frame's picture changed
    bool clearText = false;  // every text line is emptied
    bool pictureViewShown = false;
    bool movieViewShown = false;
    PictureFit fit = PictureFit::Unchanged;
    bool stretchEnabled = true;  // false: a movie on an RZ-4 is always cropped
};

// ---- Effect boxes and loop codes -----------------------------------------

inline constexpr int16_t kStartLoop = 20000;
inline constexpr int16_t kEndLoop = 20001;

// Which of the twin boxes show and the codes they give.
struct EffectBoxes {
    bool prefixLoopBoxShown = true;  // cmbPrefixBox, else cmbPrefixBoxNoLoop
    bool suffixLoopBoxShown = true;  // cmbSuffixBox, else cmbSuffixBoxNoLoop
    bool loopTimesVisible = false;
    int16_t prefixCode = 0;
    int16_t suffixCode = 0;
};

// 20000 plus the leading number of the loop box, rounded half to even.
int16_t LoopCode(const std::string& loopTimes);
// The loop box takes digits, Backspace and ".".
bool LoopKeyAllowed(int16_t keyAscii);
// An entry chosen in the entry box (code of the entry); the loop box text for a loop start.
void ChoosePrefix(EffectBoxes& boxes, int16_t code, const std::string& loopTimes);
void ChooseSuffix(EffectBoxes& boxes, int16_t code);

// Type-ahead in an effect list: keys typed without a pause longer than the
// interval make one text; the entry chosen is the first that starts with it
// (letter case ignored), or, when none does, the first that starts with the
// last key alone. -1: no entry.
class TypeAhead {
  public:
    int key(char c, int64_t msSinceLastKey, int64_t intervalMs,
            const std::vector<std::string>& entries);
    const std::string& typed() const { return typed_; }

  private:
    std::string typed_;
};

// ---- Delay box --------------------------------------------------------------

// The text the delay box keeps when it is left: the text itself when it is a
// number, else DelayMinimum / 1000.
std::string ValidDelayText(const std::string& text, double delayMinimumMs);
// The seconds a delay text stores; a negative number is stored as its
// absolute value, a text without a number as DelayMinimum / 1000.
double DelaySeconds(const std::string& text, double delayMinimumMs);
// The delay box text for a plug-in's delay: rounded to 2 decimals.
std::string DelayTextOf(double seconds);

// ---- Embedded codes and line width --------------------------------------------

// The thirteen tokens, index 0..12.
const std::vector<std::string>& EmbedCodes();
// The entry number (1..13) of a drop-down key such as "Date3", any case; 0 when unknown.
int EmbedEntryNumber(const std::string& key);
// The line text with the date tokens replaced by their samples, as it is measured.
std::string SampleText(const std::string& text);
// The width in dots of the text in a font (letters the font lacks count 0).
int32_t TextWidthDots(const std::string& text, const std::function<int32_t(char)>& letterWidth);
// Longest text of a scrolling line or a line in picture mode.
inline constexpr size_t kLongLineLimit = 950;
// True when `added` characters may join a scrolling line of `current` characters.
inline bool LongLineTakes(size_t current, size_t added) { return current + added < kLongLineLimit; }

// ---- Fonts ---------------------------------------------------------------------

struct FontEntry {
    std::string label;
    int16_t number = 0;  // 12 a custom font file, -1 the separator
};

// The full font box: six built-in fonts, the separator, then the custom
// fonts of the list (sorted by label).
std::vector<FontEntry> BuildFontList(const clsCustomFontMgr& fonts);
// Dots left for `line` below the lines above it.
int AvailableLineHeight(int line, int displayHeight, bool lineModeDisplay,
                        const std::vector<int16_t>& lineFontNum,
                        const std::vector<std::string>& lineCustomFontFile,
                        clsCustomFontMgr& fonts);
// The font box cut down to the fonts that fit `available` dots.
std::vector<FontEntry> FilterFontList(const std::vector<FontEntry>& list, int available,
                                      bool lineModeDisplay, bool lineModeBigFonts,
                                      const std::string& customFontFolder, clsCustomFontMgr& fonts);

enum class CustomFontVerdict { Accepted, TooManyFiles, NoSpace };
struct CustomFontUse {
    bool alreadyUsed = false;   // by another line of the playfile
    int32_t filesLessThis = 0;  // distinct files without this line's
    int32_t bytesLessThis = 0;  // their bytes
    int64_t fileBytes = 0;      // the chosen file
    bool rz4 = false;           // no space limit
};
// The font box entry for a font number and, when a file is given, the label
// of that file (its name less the last four characters): the first that
// matches; -1 when none does.
int FontBoxIndex(const std::vector<FontEntry>& entries, int fontNumber, const std::string& file);

// ---- Special characters ------------------------------------------------------

enum class SpecialSet { None, Spanish, Extended, SP, F24X1632 };
// The set of a built-in font, from whether it has letters for 193 and 255.
SpecialSet BuiltInSpecialSet(bool has193, bool has255);
// The set once the font file changed: the font's letters and the file-name
// part of its path (exact case) decide; otherwise `before` stays.
SpecialSet FileSpecialSet(bool has193, bool has255, const std::string& fileName, SpecialSet before);
// The character codes of a set, in the panel's order.
std::vector<unsigned char> SpecialCharacters(SpecialSet set);
// Magnification of the panel's letter pictures for a font of that height in dots.
int SpecialCharMagnification(int fontHeightDots);

// The special-character panel follows each font applied: a built-in font
// always rebuilds it, a custom font file only when it is another file.
class SpecialCharFollower {
  public:
    // The set to build the panel with (None: the button goes), or nullopt
    // when the panel stays as it is. has193/has255: the font applied has
    // letters for those codes; builtInSet: the set of a built-in font.
    std::optional<SpecialSet> follow(const std::string& path, bool builtIn, SpecialSet builtInSet,
                                     bool has193, bool has255);
    const std::string& file() const { return file_; }

  private:
    std::string file_;
};

inline constexpr int kCustomFontFileLimit = 16;
inline constexpr int kCustomFontByteLimit = 16024;
CustomFontVerdict CheckCustomFont(const CustomFontUse& use);

// ---- Text attributes and tabs ------------------------------------------------

// The colour number of a colour dialog's choice.
uint32_t ColourOf(int red, int green, int blue);
// The horizontal scroll position an alignment gives: left (0) the minimum,
// right (1) the maximum, centre (2) (maximum - minimum) / 2 rounded half to even.
int AlignmentScrollPosition(int alignment, int minimum, int maximum);
// The justification item of an alignment: "Left", "Right" or "Center".
std::string AlignmentName(int alignment);
// Status panel 1: the display size and the line limits.
std::string DisplaySizeText(int height, int width, int totalLines, int maxChars);

// The tab change of the option tabs.
struct TabDecision {
    bool relayout = false;    // back on tab 0 from another tab
    bool clearViews = false;  // ViewText and ViewGraphic become False
    bool toolbarEnabled = false;
    bool warningVisible = false;  // and the flashing runs; tab 0 hidden
};
TabDecision DecideTab(int tab, int lastTab, bool graphicOptionChosen, bool templateChosen);
// One tick of the template warning's flashing: the label's visibility and
// the next interval; nullopt when no template is chosen (nothing changes).
struct FlashStep {
    bool visible = false;
    int intervalMs = 0;
};
std::optional<FlashStep> FlashTick(bool templateChosen, bool visibleNow);

// "Text Properties" and its colour items for a display.
struct TextMenus {
    bool colourMenus = false;   // both "Color" submenus enabled
    bool customColour = false;  // both "Custom Color" items shown
    bool defineCustom = false;  // both "Define Custom Color" items enabled
};
TextMenus TextMenuState(bool colourDisplay, bool rz4);

// ---- Tool state of the caret line ----------------------------------------------

struct LineFlags {
    bool scrolling = false, blinking = false, inverse = false, merge = false;
};
struct ToolState {
    bool scrollPressed = false, blinkPressed = false, inversePressed = false;
    bool mergePressed = false, overlayPressed = false;
    bool alignmentEnabled = true;  // the three buttons, the pop-up justification, Blink
    bool fastScrollVisible = false;
    bool addBitmapVisible = false;
    bool paintModeVisible = true;
    int colourChecked = -1;  // 0..6 Red, Green, Blue, Yellow, Magenta, Cyan, White
};
ToolState LineToolState(const LineFlags& caret, bool overlay, bool viewText, bool rz4,
                        uint32_t selColor);

// The seven display colours, menu order: Red, Green, Blue, Yellow, Magenta, Cyan, White.
const std::vector<uint32_t>& DisplayColours();
const std::vector<std::string>& DisplayColourNames();

}  // namespace frameeditor
}  // namespace lumi
