#pragma once

// The frame editor without a window: its variables, moving one frame between
// the playfile and a view-state (the line texts, boxes and options the window
// shows), the frame list and its commands, the line layout, the line keys with
// their undo, and the overflow and scrolling-line rules. The window copies the
// view-state into its controls (hooks.presentView) and back (hooks.captureView);
// tests drive the class with the hooks left empty.
//
// The playfile is the caller's own object; nothing is copied. The class keeps
// no ownership of the playfile or the display list it is given.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/controldata/ControlInterfaces.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "core/fonts/classFontMaster.h"
#include "core/playfile/FrameInfoClass.h"
#include "core/playfile/ViewInterfaces.h"
#include "core/settings/SettingsInfoClass.h"
#include "dialogs/frameeditor/FrameContentRules.h"
#include "dialogs/frameeditor/LineLayout.h"
#include "dialogs/frameeditor/clsCustomFontMgr.h"

namespace lumi {

// One text line as its control holds it.
struct FrameLineView {
    std::string rtf;   // as stored in the playfile
    std::string text;  // plain text ("" = empty line)
};

// What the window shows of the frame on screen.
struct FrameView {
    std::vector<FrameLineView> lines = std::vector<FrameLineView>(1);  // one per line control
    std::string commandFile;
    bool dontProcess = false;
    bool cropGraphic = false;  // else "Stretch Graphic"
    std::string audioFile;
    std::string delayText = "0";  // seconds
    std::string loopTimes = "99";
    bool loopTimesVisible = false;
    int16_t prefixMatchCode = 0;  // code the entry-effect box is matched on
    bool prefixLoopBoxVisible = true;
    bool suffixLoopBoxVisible = true;
    bool overlayTicked = false;
    bool paintModeEnabled = false;
    bool mergeButtonEnabled = false;
    bool quickView = true;
    int currentTab = 0;
    bool textTabVisible = true;
    frameeditor::LineSelector selector;
    int16_t selectorIndex = 0;  // selected entry of the line-count selector (-1 none)
};

// Routines of the window's other features; empty ones do nothing.
struct FrameEditorHooks {
    std::function<void()> captureView;  // window controls -> view
    std::function<void()> presentView;  // view -> window controls
    std::function<void()> frameListChanged;
    std::function<void()> clearPictureViews;
    std::function<void()> applyLineSettings;  // after the line count changed
    // Movie frames of a movie file (the movie view's MMTotalFrames).
    std::function<int16_t(const std::string&)> movieFrames;
    std::function<void()> UpdateContentMode;
    std::function<void()> UpdateLineState;
    std::function<void(int16_t)> RefreshFontChoices;
    std::function<void()> EnableToolbar;
    // The tab handling for the tab now current.
    std::function<void(int tab)> TabHandling;
    // The check marks of "Merge" and "Stamp".
    std::function<void(bool merge)> SetPaintModeChecks;
};

// The frame list as an in-memory list box; selecting an entry raises `clicked`.
class FrameListBox : public ISelectListBox {
  public:
    void Clear() override { items_.clear(), index_ = -1; }
    void AddItem(const std::string& text) override { items_.push_back({text, 0}); }
    int ListCount() const override { return static_cast<int>(items_.size()); }
    std::string List(int i) const override { return items_.at(static_cast<size_t>(i)).text; }
    int32_t ItemData(int i) const override { return items_.at(static_cast<size_t>(i)).data; }
    void ItemData(int i, int32_t v) override { items_.at(static_cast<size_t>(i)).data = v; }
    void RemoveItem(int i) override { items_.erase(items_.begin() + i); }
    int NewIndex() const override { return static_cast<int>(items_.size()) - 1; }
    int ListIndex() const override { return index_; }
    void ListIndex(int i) override;
    // Selects entry i without the click handling.
    void select(int i) {
        if (i >= -1 && i < ListCount()) index_ = i;
    }

    std::function<void(int)> clicked;

  private:
    struct Item {
        std::string text;
        int32_t data = 0;
    };
    std::vector<Item> items_;
    int index_ = -1;
};

class FrameEditorState {
  public:
    // settings: the library's settings (DefaultDelay, BMPCrop, DelayMinimum).
    explicit FrameEditorState(SettingsInfoClass& settings);

    FrameEditorHooks hooks;

    // ---- Inputs set before Prepare ----------------------------------
    void CurrentFrameInformation(FrameInfoClass* playfile) { callerFrameInfo_ = playfile; }
    FrameInfoClass* CurrentFrameInformation() const { return callerFrameInfo_; }
    void DisplayDataBaseInfo(DisplayDatabaseClass* displays) { displays_ = displays; }
    DisplayDatabaseClass& DisplayDataBaseInfo();
    int16_t FrameToBeginWith = 0;
    // Where the cached frame pictures are; previewCacheFolder() when empty.
    void CacheFolder(const std::string& folder) { cacheFolder_ = folder; }

    // Creation steps without a window: undo lists, default colour, custom fonts.
    void Create();
    // Prepares the editor on its inputs and shows the first frame.
    void Prepare();
    // What closing does: the frame on screen saved, the caller's object set.
    void Close();

    // ---- Frames ------------------------------------------------------
    void ShowFrame(int16_t frameNum);
    void SaveCurrentFrameInfoToObject(FrameInfoClass& objFrameInfo);
    void SaveCurrentFrameInfo();
    void ClearAllLines();

    // ---- Frame list and its toolbar -----------------------------------
    FrameListBox& frameList() { return frameList_; }
    void FrameListClick(int listIndex);
    // The frame toolbar's buttons by key: "Back", "Forward", "Delete", "InsertFrame".
    void FrameToolbarClick(const std::string& key);
    void killframe(int32_t index);
    void killoverlays(int16_t index);
    void killallframes();

    // ---- Layout ----------------------------------------------------------
    // suppressWarning 0 lets a re-layout after the font box warn about misfit
    // scrolling lines.
    void RelayoutLines(int suppressWarning);
    const frameeditor::LinePositions& linePositions() const { return positions_; }
    std::vector<int> lineHeights() const;  // twips
    std::vector<bool> lineScrolling();
    void UpdateCurrentLineMetrics();
    void LoadMagnification();
    void SaveMagnification() const;
    int32_t MagType() const { return magType_; }
    void MagType(int32_t mag) { magType_ = mag; }
    const std::vector<int16_t>& LineFontNum() const { return lineFontNum_; }
    const std::vector<std::string>& LineCustomFontFile() const { return lineCustomFontFile_; }
    void SetLineFont(int line, int16_t font, const std::string& customFile = {});
    // The custom font file `path` chosen for line `line` of the frame on
    // screen: taken when the playfile's limits allow it, else the limit's
    // message and the line keeps its font. True when taken.
    bool ChooseCustomFont(int line, const std::string& path);

    // ---- Picture, background, paint mode and overlay -------------------
    // (FrameEditorCommands.cpp)
    // A file from the picture dialog for the frame on screen ("" = none
    // chosen: nothing changes). A movie while a line holds text asks whether
    // to clear the text. The folder is remembered and the settings saved.
    frameeditor::PictureChange ChoosePicture(const std::string& file, bool anyLineHasText);
    // The background colour `colour` (a choice made): its bitmap written to
    // the documents folder becomes the frame's picture, merged.
    frameeditor::PictureChange ChooseBackground(uint32_t colour);
    // True when the Background Color button may be used (no picture, or a
    // background bitmap).
    bool BackgroundAllowed() const;
    // A picture or movie given by a plug-in ("" drops it).
    void SetGraphicByPlugin(const std::string& file);
    // Drops the picture or movie; then the content mode, and the frame back
    // to the Stamp paint mode.
    void ClearPicture();
    // The Merge (true) or Stamp (false) command: the caret line and line 1.
    void PaintMode(bool merge);
    // The cached pictures of the frame's overlay chain go; the check marks follow.
    void SetPaintModeChecks(bool merge);
    // The Merge tool-bar button: Stamp when "Merge" is checked, else Merge;
    // the playfile's current line is the caret line after it.
    void MergeButton(bool mergeChecked);
    // Flips the frame's overlay flag (warning when the frame before has an
    // exit effect); the new value.
    bool ToggleOverlay();
    // The Merge tool-bar button is usable with a picture or an overlay.
    bool MergeButtonEnabled(bool overlayTicked) const {
        return !GraphicFileName.empty() || overlayTicked;
    }
    // Blink (true) or Inverse (false) of the caret line flipped.
    void ToggleLineFlag(bool blink);

    // ---- Font box (FrameEditorCommands.cpp) ------------------------------
    struct FontBox {
        std::vector<frameeditor::FontEntry> entries;  // the fonts that fit
        int selected = -1;                            // the caret line's font
        bool relayout = false;                        // the only entry selected for want of a match
    };
    // The font box for line `line`: the fonts that fit below the lines above
    // it. An empty new caret line (caretLineEmpty) first takes the font of
    // the line above, or a fallback when that font no longer fits.
    FontBox FontChoices(int line, bool caretLineEmpty);
    // The preview pictures of the font box entries that have one: entry
    // index and picture file.
    std::vector<std::pair<int, std::filesystem::path>> FontPreviewPictures(
        const std::vector<frameeditor::FontEntry>& entries) const;
    // The font of a font box entry given to the caret line, a custom font
    // within the playfile's limits (the frame on screen is written first).
    // The font file to follow for the special characters ("" built-in).
    std::string ApplyFontEntry(const frameeditor::FontEntry& entry);
    // The line selector's choice: lines 1..n, one after the other, get the
    // font of entry k of the full font box (where it fits), each followed by
    // a layout; lineEmpty(i) tells whether line i holds no text. The caret
    // goes back to line 1.
    void ApplyLineCount(int n, int k, const std::function<bool(int)>& lineEmpty);
    // A font engine loaded with a line font (number, custom file).
    void LoadFontEngine(classFontMaster& engine, int number, const std::string& customFile);
    // The file of a custom font box label.
    std::string CustomFontPath(const std::string& label) const {
        return programFolder_ + "CustomFonts\\" + label + ".CFF";
    }

    // ---- Colours, codes and insertion (FrameEditorCommands.cpp) -----------
    // The custom colour: read from the settings store when the window loads,
    // stored again when the user defines one.
    double CustomColor() const { return customColor_; }
    void LoadCustomColor();
    void DefineCustomColor(double colour);
    // A code drop-down entry ("time1".."date9", "Temp1", "Temp2", any case):
    // remembered as the last of its kind; the token index (0..12), -1 unknown.
    int EmbedMenuChosen(const std::string& key);
    // A code button ("Time", "Date", "Temp", any case): the token index of
    // the last entry of its kind.
    int EmbedButtonIndex(const std::string& kind) const;
    // Whether `added` may join the caret line holding `current`: a static
    // line in the Text option is measured (the overflow message on refusal;
    // fellBack when its font fell back to font 0), any other line is held to
    // the long-line limit.
    bool MayInsert(const std::string& current, const std::string& added, bool textOptionChosen,
                   bool& fellBack);
    // The same for a whole new line text.
    bool MayReplaceLine(const std::string& plain, bool textOptionChosen, bool& fellBack);
    // An empty caret line newly reached below line 1 takes the attributes of
    // the line above.
    bool TakesPriorLineAttributes(bool caretLineEmpty) const {
        return bRememberPriorLine && caretLineEmpty && CurrentRow != OldCurrentRow &&
               CurrentRow > 1;
    }

    // ---- Load-time features and small commands (FrameEditorCommands.cpp) ----
    // What the window shows of the display once prepared.
    struct DisplayFeatures {
        int16_t pictureHeight = 0, pictureWidth = 0;  // the picture and movie views
        std::string sizeText;                         // status panel 1 at load
        std::string colourText;                       // status panel 2
        bool addBitmapEnabled = true;
        bool soundPanelVisible = false;
    };
    DisplayFeatures Features();
    // The starting folder of the picture, sound and bitmap dialogs.
    std::string PictureStartFolder();
    // A file chosen in the sound or bitmap dialog: its folder is remembered
    // (the settings are not saved).
    void RememberGraphicFolder(const std::string& file);
    // The bitmap code of a scrolling line for a bitmap file (folder remembered).
    std::string BitmapCode(const std::string& file);
    // A movie is always cropped on an RZ-4.
    bool MovieAlwaysCropped() const;
    // The Overlay tool-bar button is usable without a picture.
    bool OverlayButtonEnabled() const { return GraphicFileName.empty(); }
    // The frame on screen as a playfile of its own for the quick preview;
    // false when it has nothing to show.
    bool QuickPreviewPlayfile(FrameInfoClass& temporary);

    // ---- Effects, delay, content mode and activation (FrameEditorCommands.cpp) ----
    // The four effect lists (the no-loop ones without their loop entry) and
    // the delay list.
    void FillEffectAndDelayLists(IListBox& prefix, IListBox& suffix, IListBox& prefixNoLoop,
                                 IListBox& suffixNoLoop, IListBox& delays);
    // The delay box left with `text`: a number is remembered as the last
    // delay text; the text the box keeps.
    std::string DelayBoxLeft(const std::string& text);
    // The content mode for the inputs; asks "Do you want to clear the AVI?"
    // when the inputs call for it.
    frameeditor::ContentDecision ContentMode(frameeditor::ContentInputs in);
    // The caret line scrolls ("Edit Scrolling Message" is offered).
    bool CaretLineScrolling();
    // Line 1 takes the focus when the window becomes active: a frame of
    // text (types 0, 2 and 3).
    bool Line1TakesFocus();

    // ---- Line events -------------------------------------------------------
    // Key codes may be set to 0 (not handled by the line). Ctrl+Z restores a
    // line: undoLine/undoText get the line and its text (undoLine 0 = none).
    void LineKeyDown(int index, int16_t& keyCode, int16_t shift, const std::string& lineText,
                     int& undoLine, std::string& undoText);
    // The line to move the focus to (0 = stay).
    int LineKeyUp(int index, int16_t& keyCode);
    void LineKeyPress(int index, int16_t& keyAscii);
    // A text line got the focus: the caret row follows; the layout flag to
    // lay the lines out with (-1: no layout); `goOn` false when the focus
    // came back from a child window (the mark is cleared).
    struct FocusArrival {
        int relayoutFlag = -1;
        bool goOn = true;
    };
    FocusArrival LineFocusArrives(int index, bool windowVisible);
    // The caret line changed to `index`.
    void LineGotFocus(int index, int16_t selStart);
    // True when the frame got the default delay.
    bool LineLostFocus(int index, bool lineHasText);
    void LineSelChange(int16_t selStart);
    std::string ShowCaretPosition() const;
    size_t undoDepth() const { return undoText_.size() - 1; }

    // ---- Overflow and scrolling lines -------------------------------
    // The overflow question; true when line `index` became scrolling.
    bool LineOverflow(int index);
    // Switches the caret line; false when the limit refused it.
    bool ToggleLineScrolling();
    // Warns about each scrolling line whose font does not fit the lines above;
    // the line numbers.
    std::vector<int> CheckScrollingLineFonts();

    // ---- Width of the caret line ------------------------------------------------
    // True when the text fits the display in the caret line's font; else the
    // overflow message was shown. A font that does not load makes the line
    // font 0 for good (fellBack; the lines are to be laid out again).
    bool CheckLineFits(const std::string& lineText, bool& fellBack);
    // The font engine of the window (created when the editor is prepared).
    classFontMaster& FontAnalyzer() { return fontAnalyzer_; }

    // ---- State -----------------------------------------------------------
    FrameView& view() { return view_; }
    const FrameView& view() const { return view_; }
    FrameInfoClass& TheFrameInfo() { return *theFrameInfo_; }
    bool hasFrameInfo() const { return theFrameInfo_ != nullptr; }

    std::string GraphicFileName;
    int16_t TotalCharactersByLine = 10;
    int16_t TotalLinesAllowed = 3;
    int16_t DisplayWidth = 0;
    int16_t DisplayHeight = 0;
    int16_t CurrentDisplayFontHeight = 8;
    int16_t CurrentDisplayFontWidth = 6;
    int16_t CurrentRow = 1;
    int16_t OldCurrentRow = 0;
    bool SuppressSave = false;
    bool DoesDisplaySupportColor = false;
    bool VertVis = false;
    bool HorVis = false;
    bool ControlDown = false;
    bool ShiftDown = false;
    int16_t LastTimeCommand = 1;
    int16_t LastDateCommand = 3;
    int16_t LastTempCommand = 8;
    int16_t CurrChar = 0;
    bool AllowTransfer = false;
    bool ViewGraphic = false;
    bool ViewText = false;
    bool SuppressResize = false;
    bool m_QuickView = true;
    bool AllowRefresh = false;
    bool bRememberPriorLine = false;
    bool FontChoiceLeft = false;
    bool bBackFromChildWindow = false;

    int16_t CurrentPrefixCode() const { return currentPrefixCode_; }
    void CurrentPrefixCode(int16_t code) { currentPrefixCode_ = code; }
    int16_t CurrentSuffixCode() const { return currentSuffixCode_; }
    void CurrentSuffixCode(int16_t code) { currentSuffixCode_ = code; }
    void LastDelayText(const std::string& text) { lastDelayText_ = text; }
    const std::string& LastDelayText() const { return lastDelayText_; }
    SettingsInfoClass& settings() { return settings_; }
    bool LineModeDisplay() const { return bLineModeDisplay_; }
    bool LineModeBigFonts() const { return bLineModeBigFonts_; }
    int16_t DisplayType() const;
    double DefTextColor() const { return defTextColor_; }
    void DefTextColor(double colour) { defTextColor_ = colour; }
    bool AudioTabVisible() const { return audioEnabled_; }
    std::string ProgramFolder() const { return programFolder_; }
    clsCustomFontMgr& clsCustomFonts() { return customFonts_; }
    int16_t FixedLinesIndex() const { return fixedLinesIndex_; }

    // The most scrolling lines a frame may have.
    static constexpr int kScrollingLineLimit = 3;

  private:
    void DetectLineModeDisplay();
    void ResizeLineFontArrays(int16_t count);
    void LoadLineFonts();
    void SaveLineFonts(FrameInfoClass& obj);
    void LoadLinesText();
    void LoadEffectsAndDelay();
    void BuildLineSelector();
    void InsertFrameAfterCurrent();
    void DeleteCurrentFrameChecked();
    void ClearFormForDelete();
    void FillFrameList();
    void selectFrameEntry(int index);
    std::string cacheFolder();
    void capture();
    void present();

    SettingsInfoClass& settings_;
    FrameInfoClass* callerFrameInfo_ = nullptr;
    FrameInfoClass* theFrameInfo_ = nullptr;
    std::unique_ptr<FrameInfoClass> ownFrameInfo_;
    DisplayDatabaseClass* displays_ = nullptr;
    std::unique_ptr<DisplayDatabaseClass> ownDisplays_;
    FrameView view_;
    FrameListBox frameList_;
    std::string cacheFolder_;
    frameeditor::LinePositions positions_;
    clsCustomFontMgr customFonts_;
    classFontMaster fontAnalyzer_;

    std::string lastDelayText_;
    int16_t fixedLinesIndex_ = 0;
    std::vector<std::string> undoText_{std::string()};
    std::vector<int> undoLine_{0};
    int16_t currentPrefixCode_ = 0;
    int16_t currentSuffixCode_ = 0;
    std::vector<int16_t> lineFontNum_;
    std::vector<std::string> lineCustomFontFile_;
    bool bLineModeDisplay_ = false;
    bool bLineModeBigFonts_ = false;
    int32_t magType_ = 2;
    double defTextColor_ = 255;
    double customColor_ = 0;
    bool audioEnabled_ = false;
    std::string programFolder_;
    int toolbarBusy_ = 0;
    bool presenting_ = false;
};

}  // namespace lumi
