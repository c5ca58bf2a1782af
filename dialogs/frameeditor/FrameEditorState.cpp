/*
 * Moves one frame at a time between the playfile object and the view fields, reaching the window
 * only through hooks. Create loads the custom fonts and must run before Prepare, which picks the
 * playfile and selects a frame in the list; that selection leads through FrameListClick to
 * ShowFrame. ShowFrame writes the old frame back, unless SuppressSave is set, and loads the new
 * one. The playfile has a current frame and a current line, and its getters and setters act on
 * them, so methods select before they read. RelayoutLines keeps the line views and the two line
 * font arrays at the same length.
 */
#include "dialogs/frameeditor/FrameEditorState.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "dialogs/frameeditor/FrameContentRules.h"
#include "dialogs/shared/modSignType.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Rtf.h"
#include "platform/SharedRoutines.h"
#include "platform/Text.h"
#include "preview/PreviewEngine.h"

namespace lumi {

using namespace frameeditor;

// An index out of range is ignored. -1 clears the selection without a click, while any row, even
// the one already selected, runs the clicked callback.
void FrameListBox::ListIndex(int i) {
    if (i < -1 || i >= ListCount()) return;
    index_ = i;
    if (i >= 0 && clicked) clicked(i);
}

FrameEditorState::FrameEditorState(SettingsInfoClass& settings) : settings_(settings) {
    // The callback holds this object's address, so the object must stay where it was built.
    frameList_.clicked = [this](int i) { FrameListClick(i); };
}

// Creates an empty database on first use when none was supplied, so callers always get a valid
// reference.
DisplayDatabaseClass& FrameEditorState::DisplayDataBaseInfo() {
    if (!displays_) {
        ownDisplays_ = std::make_unique<DisplayDatabaseClass>();
        displays_ = ownDisplays_.get();
    }
    return *displays_;
}

// Does not create a database, unlike DisplayDataBaseInfo; without any display the type is 0.
int16_t FrameEditorState::DisplayType() const {
    if (!displays_ || displays_->TotalDisplays() == 0) return 0;
    return toInt16(Val(displays_->DisplayType()));
}

void FrameEditorState::capture() {
    // Skipped while present is running: the controls are only partly filled then, and reading them
    // back would overwrite view_ with a mix of old and new content.
    if (hooks.captureView && !presenting_) hooks.captureView();
}

void FrameEditorState::present() {
    if (!hooks.presentView) return;
    presenting_ = true;
    hooks.presentView();
    presenting_ = false;
}

// ---- Creation and preparation ------------------------------------------

void FrameEditorState::Create() {
    // Both undo lists keep one dummy entry at the bottom. LineKeyDown therefore undoes only while
    // the size is above 1, and the two lists must grow and shrink together.
    undoText_.assign(1, std::string());
    undoLine_.assign(1, 0);
    defTextColor_ = Val(GetRegValue("Lumicue3", "Settings", "DefColor", "255"));
    audioEnabled_ = iequals(GetRegValue("Lumicue3", "Settings", "AudioEnabled", "False"), "True");
    // Other code appends names straight to this folder, so it has to end with a separator.
    programFolder_ = GetAppPath();
    customFonts_.Reset();
    customFonts_.LoadCustomFontInformation(programFolder_ + "CustomFonts");
}

void FrameEditorState::DetectLineModeDisplay() {
    // Both flags are cleared first, so nothing is left over from a display chosen earlier. Big
    // fonts need a line mode display and one of the types 22, 104 or 105.
    bLineModeDisplay_ = false;
    bLineModeBigFonts_ = false;
    const int16_t type = DisplayType();
    if (IsSignZephyrlineOrKestrel(type)) {
        bLineModeDisplay_ = true;
        bLineModeBigFonts_ = type == 22 || type == 104 || type == 105;
    }
}

void FrameEditorState::Prepare() {
    bRememberPriorLine = true;
    LoadMagnification();
    AllowRefresh = true;
    // Saving stays off until the first frame is loaded. Filling the list calls ShowFrame, which
    // would otherwise write the still empty view into the playfile.
    SuppressSave = true;
    DetectLineModeDisplay();
    // A playfile made here belongs to ownFrameInfo_. Close publishes its plain pointer in
    // callerFrameInfo_, so a later Prepare finds it there and keeps using it instead of making a
    // new one.
    if (!callerFrameInfo_) {
        ownFrameInfo_ = std::make_unique<FrameInfoClass>();
        theFrameInfo_ = ownFrameInfo_.get();
    } else {
        theFrameInfo_ = callerFrameInfo_;
    }
    m_QuickView = view_.quickView;
    // Starting metrics of the text area.
    auto& disp = DisplayDataBaseInfo();
    TotalCharactersByLine = 10;
    TotalLinesAllowed = 3;
    DisplayHeight = disp.TotalDisplays() > 0 ? disp.DisplayHeight() : 0;
    DisplayWidth = disp.TotalDisplays() > 0 ? disp.DisplayWidth() : 0;
    CurrentDisplayFontWidth = 6;
    CurrentDisplayFontHeight = 8;
    const std::string colors = disp.TotalDisplays() > 0 ? disp.ColorsSupported() : std::string();
    // Exactly these three spellings count as colour support; the comparison is case-sensitive.
    DoesDisplaySupportColor = colors == "YES" || colors == "True" || colors == "1";
    fontAnalyzer_ = classFontMaster();
    fontAnalyzer_.UseNewFont(disp.TotalDisplays() > 0 && disp.UseNew16x16());
    LastDateCommand = 3;
    CurrentRow = 1;
    LastTimeCommand = 1;
    LastTempCommand = 8;
    // A start frame beyond the playfile opens the last frame.
    int16_t first = FrameToBeginWith > 0 ? FrameToBeginWith : 1;
    const int16_t total = theFrameInfo_->TotalFrames();
    // A start frame of 9 in a playfile of 4 becomes 4, and an empty playfile gives 1.
    if (first > total) first = std::max<int16_t>(total, 1);
    theFrameInfo_->CurrentFrame(first);
    FillFrameList();
    if (ViewText && hooks.RefreshFontChoices) hooks.RefreshFontChoices(1);
    SuppressSave = false;
    if (hooks.UpdateLineState) hooks.UpdateLineState();
}

// Saves the frame on screen, offers the playfile to the caller if it had none, and stores the
// magnification. The view is empty afterwards, because SaveCurrentFrameInfo clears it.
void FrameEditorState::Close() {
    if (!theFrameInfo_) return;
    SaveCurrentFrameInfo();
    if (callerFrameInfo_ == nullptr) callerFrameInfo_ = theFrameInfo_;
    SaveMagnification();
}

// ---- Showing a frame -------------------------------------------------------

void FrameEditorState::ShowFrame(int16_t frameNum) {
    // Loads a frame in a fixed order: save the old one, switch, read the fonts, lay out the lines,
    // then fill in text and effects. Only after that do the controls get the new content.
    // AllowRefresh and AllowTransfer stay off while the fields are half filled.
    if (!theFrameInfo_) return;
    FrameInfoClass& fi = *theFrameInfo_;
    AllowRefresh = false;
    view_.quickView = true;
    m_QuickView = true;
    AllowTransfer = false;
    // Must come before the switch below, because saving writes to the playfile's current frame.
    if (!SuppressSave) SaveCurrentFrameInfo();
    fi.CurrentFrame(frameNum);
    if (hooks.clearPictureViews) hooks.clearPictureViews();
    // Undo snapshots belong to the frame they were taken in.
    undoText_.assign(1, std::string());
    undoLine_.assign(1, 0);
    CurrentDisplayFontHeight = fi.FontHeight();
    CurrentDisplayFontWidth = fi.FontWidth();
    view_.commandFile = fi.commandfile();
    view_.dontProcess = fi.SendCommandFileAsIs();
    if (view_.commandFile.empty()) {
        view_.textTabVisible = true;
        view_.currentTab = 0;
    } else {
        view_.currentTab = 1;
        view_.textTabVisible = false;
    }
    ViewGraphic = false;
    ViewText = false;
    // The types are those that SaveCurrentFrameInfoToObject assigns: 0 is empty, 1 a picture, 2
    // text, 3 both or sound alone, 4 a command file.
    switch (fi.FrameType()) {
        case 1:
            ViewGraphic = true;
            break;
        case 0:
        case 2:
        case 3:
            ViewText = true;
            break;
        case 4:
            view_.currentTab = 1;
            break;
        default:
            break;
    }
    CurrentRow = 1;
    // An empty frame has no stored choice of its own yet, so the crop box follows the settings.
    if (fi.FrameType() == 0)
        view_.cropGraphic = settings_.BMPCrop();
    else
        view_.cropGraphic = fi.PictureFileDisplay() == 1;
    GraphicFileName = fi.PicturefileName();
    view_.audioFile = fi.AudioFile();
    ResizeLineFontArrays(fi.TotalLinesAllowed());
    LoadLineFonts();
    // Needs the fonts just loaded, since their heights decide the number of lines. The selector
    // built next and the text loaded below depend on that number.
    RelayoutLines(1);
    BuildLineSelector();
    fi.TotalLinesAllowed(std::max<int16_t>(TotalLinesAllowed, 1));
    // Resizing keeps the surviving line views, so the previous frame's content is wiped before the
    // new text comes in.
    ClearAllLines();
    LoadLinesText();
    LoadEffectsAndDelay();
    AllowTransfer = true;
    AllowRefresh = true;
    view_.overlayTicked = fi.OverlayFrame();
    // Without a picture there is no paint mode, and the merge button is of use only to an overlay
    // frame.
    if (GraphicFileName.empty()) {
        view_.paintModeEnabled = false;
        view_.mergeButtonEnabled = view_.overlayTicked;
    }
    const bool paintModeFromLine1 = !GraphicFileName.empty() && !view_.paintModeEnabled;
    if (paintModeFromLine1) {
        view_.paintModeEnabled = true;
        view_.mergeButtonEnabled = true;
        fi.CurrentLineNumber(1);
    }
    // The selected entry of the frame list is the frame on screen.
    if (frameNum >= 1 && frameNum <= frameList_.ListCount() &&
        frameList_.ListIndex() != frameNum - 1) {
        // Setting ListIndex here would run the click callback and enter ShowFrame again.
        frameList_.select(frameNum - 1);
        if (hooks.frameListChanged) hooks.frameListChanged();
    }
    // The controls first: the content mode reads the lines.
    present();
    if (hooks.UpdateContentMode) hooks.UpdateContentMode();
    if (hooks.TabHandling) hooks.TabHandling(view_.currentTab);
    if (paintModeFromLine1) {
        fi.CurrentLineNumber(1);
        SetPaintModeChecks(fi.Merge());
    }
}

// Both arrays change together and stay equally long. Existing entries are kept, new ones start
// with font 0 and no file, and a negative count is treated as 0.
void FrameEditorState::ResizeLineFontArrays(int16_t count) {
    const size_t n = static_cast<size_t>(std::max<int16_t>(count, 0));
    lineFontNum_.resize(n, 0);
    lineCustomFontFile_.resize(n);
}

// Lines count from 1. A line below 1 is ignored, and one past the end lengthens both arrays.
void FrameEditorState::SetLineFont(int line, int16_t font, const std::string& customFile) {
    if (line < 1) return;
    if (static_cast<size_t>(line) > lineFontNum_.size())
        ResizeLineFontArrays(static_cast<int16_t>(line));
    lineFontNum_[static_cast<size_t>(line - 1)] = font;
    lineCustomFontFile_[static_cast<size_t>(line - 1)] = customFile;
}

// Collects what the playfile already uses before this line and lets CheckCustomFont judge. The
// line's font changes only on acceptance; the other verdicts show a message and return false.
bool FrameEditorState::ChooseCustomFont(int line, const std::string& path) {
    if (!theFrameInfo_) return false;
    FrameInfoClass& fi = *theFrameInfo_;
    frameeditor::CustomFontUse use;
    use.alreadyUsed = fi.IsCustomFontAlreadyUsed(path);
    use.filesLessThis =
        fi.TotalCustomFontsUsedLessThis(fi.CurrentFrame(), static_cast<int16_t>(line));
    use.bytesLessThis =
        fi.TotalCustomFntSzUsdLessThis(fi.CurrentFrame(), static_cast<int16_t>(line));
    std::error_code ec;
    // The error code overload does not throw, so a file that is missing or cannot be read counts
    // as 0 bytes.
    const auto size = std::filesystem::file_size(toLocalPath(path), ec);
    use.fileBytes = ec ? 0 : static_cast<int64_t>(size);
    use.rz4 = IsSignRZ4(DisplayType());
    // The limits are written out in the message texts, which have to be changed along with the
    // rule if that ever changes.
    switch (frameeditor::CheckCustomFont(use)) {
        case frameeditor::CustomFontVerdict::Accepted:
            SetLineFont(line, kCustomFontNumber, path);
            return true;
        case frameeditor::CustomFontVerdict::TooManyFiles:
            (void)MsgBox(
                "You can only have 16 different custom font files in a playfiles at one time.",
                vbInformation, "Custom Font Watch");
            return false;
        case frameeditor::CustomFontVerdict::NoSpace:
            (void)MsgBox(
                "This font file will not fit on the display since you can only have "
                "16024 bytes and you have have used " +
                    std::to_string(fi.TotalCustomFontsSizeUsed()) +
                    " bytes of space in fonts already. Please choose another font "
                    "or remove the use of other fonts.",
                vbInformation, "Custom Font Information Center");
            return false;
    }
    return false;
}

// Reads the stored font of each line and drops those that no longer fit. On a display 16 high,
// three lines of height 8 add up to 8, 16 and 24; 24 is above 17, so the third line and all after
// it fall back to font 0. Line mode displays skip the sum and only refuse font numbers above 5.
void FrameEditorState::LoadLineFonts() {
    FrameInfoClass& fi = *theFrameInfo_;
    const int16_t lines = fi.TotalLinesAllowed();
    lineFontNum_.assign(static_cast<size_t>(std::max<int16_t>(lines, 0)), 0);
    lineCustomFontFile_.assign(lineFontNum_.size(), std::string());
    int total = 0;
    bool over = false;
    for (int16_t i = 1; i <= lines; ++i) {
        fi.CurrentLineNumber(i);
        int16_t font = fi.LineFontSize();
        std::string file = fi.LineCustomFont();
        const size_t k = static_cast<size_t>(i - 1);
        if (bLineModeDisplay_) {
            if (font > 5) font = 0, file.clear();
        } else if (!over) {
            if (font == kCustomFontNumber) {
                if (!file.empty()) (void)customFonts_.FindFont(file);
            } else {
                customFonts_.StdFontSize(font);
            }
            total += customFonts_.FontHeight();
            if (total > DisplayHeight + 1) over = true;
        }
        if (over) font = 0, file.clear();
        lineFontNum_[k] = font;
        lineCustomFontFile_[k] = file;
    }
}

void FrameEditorState::ClearAllLines() {
    // Resets the content but keeps the number of lines, which RelayoutLines decides.
    for (auto& line : view_.lines) line = FrameLineView{};
}

void FrameEditorState::LoadLinesText() {
    FrameInfoClass& fi = *theFrameInfo_;
    // The caret goes to the first line that has text; if there is none, CurrentRow keeps the 1
    // that ShowFrame gave it. Emptiness is judged on the plain text, because the RTF of an empty
    // line can still hold control words.
    bool first = true;
    for (int16_t i = 1; i <= fi.TotalLinesAllowed(); ++i) {
        if (static_cast<size_t>(i) > view_.lines.size()) break;
        fi.CurrentLineNumber(i);
        auto& line = view_.lines[static_cast<size_t>(i - 1)];
        line.rtf = fi.CurrentLineText();
        line.text = rtfToPlainText(line.rtf);
        if (!line.text.empty() && first) {
            CurrentRow = i;
            first = false;
        }
    }
}

void FrameEditorState::LoadEffectsAndDelay() {
    FrameInfoClass& fi = *theFrameInfo_;
    const int16_t p = fi.PrefixCode();
    // Codes 20001 to 20099 carry the loop count in the code itself: 20005 shows "5" and is looked
    // up in the effect list as 20000. Other codes, 20000 included, are looked up unchanged.
    if (p > 20000 && p < 20100) {
        view_.loopTimes = std::to_string(p - 20000);
        view_.loopTimesVisible = true;
        view_.prefixMatchCode = 20000;
    } else {
        view_.loopTimes = "1";
        view_.loopTimesVisible = false;
        view_.prefixMatchCode = p;
    }
    currentPrefixCode_ = p;
    currentSuffixCode_ = fi.SuffixCode();
    // Stored in milliseconds and shown in seconds, so 2500 appears as 2.5.
    view_.delayText = formatNumber(fi.DelayTime() / 1000.0);
    // A frame still without content offers the delay last remembered instead of its own stored
    // value.
    if (!lastDelayText_.empty() && fi.FrameType() == 0) view_.delayText = lastDelayText_;
    // The two boxes depend on the opposite side: suffix code 20001 hides the prefix box, and a
    // looping prefix hides the suffix box.
    view_.prefixLoopBoxVisible = currentSuffixCode_ != 20001;
    view_.suffixLoopBoxVisible = view_.prefixMatchCode != 20000;
}

// The index goes in and the result is stored back, so the choice of fixed lines carries over from
// one frame to the next.
void FrameEditorState::BuildLineSelector() {
    view_.selector =
        frameeditor::BuildLineSelector(TotalLinesAllowed, bLineModeDisplay_, DisplayHeight,
                                       theFrameInfo_->FixedNumberOfLines(), fixedLinesIndex_);
    fixedLinesIndex_ = view_.selector.fixedLinesIndex;
    const int count = static_cast<int>(view_.selector.entries.size());
    // An index beyond the entries offered selects nothing.
    view_.selectorIndex = fixedLinesIndex_ >= 0 && fixedLinesIndex_ < count ? fixedLinesIndex_ : -1;
}

// ---- Write-back ----------------------------------------------------------

void FrameEditorState::SaveCurrentFrameInfoToObject(FrameInfoClass& obj) {
    // Rebuilds the current frame of obj from the view. The target may be the open playfile itself
    // or a temporary one for a preview, so whatever is needed from the old frame is read before
    // InitFrame. The type and the number of display frames are then built up again from the
    // content found.
    if (SuppressSave || !theFrameInfo_) return;
    capture();
    FrameInfoClass& fi = *theFrameInfo_;
    const int16_t lineCount = static_cast<int16_t>(view_.lines.size());
    obj.TotalLinesAllowed(lineCount);
    struct Flags {
        bool scrolling, blinking, inverse, merge;
    };
    std::vector<Flags> kept;
    bool fastScroll = fi.FastScroll();
    for (int16_t i = 1; i <= fi.TotalLinesAllowed(); ++i) {
        fi.CurrentLineNumber(i);
        // These flags live only in the playfile and not in the view, so they are collected here
        // and written back line by line after InitFrame.
        kept.push_back({fi.Scrolling(), fi.Blinking(), fi.Inverse(), fi.Merge()});
    }
    const bool endsInCmd = iendsWith(view_.commandFile, "CMD");
    const auto delayNumber = FrameInfoClass::TypedDelayMs(view_.delayText);
    // Must be worked out before InitFrame, while type and delay are still the old ones. It is true
    // for a frame that was empty, had no delay stored or typed, and does not send a CMD file.
    const bool giveDefaultDelay =
        fi.FrameType() == 0 && obj.DelayTime() == 0 && delayNumber.value_or(0) == 0 && !endsInCmd;

    obj.TotalDisplayFramesUsedForThisFrame(0);
    obj.InitFrame(obj.CurrentFrame());
    if (!view_.commandFile.empty()) {
        obj.commandfile(view_.commandFile);
        obj.FrameType(4);
        obj.TotalDisplayFramesUsedForThisFrame(1);
        obj.SendCommandFileAsIs(view_.dontProcess);
    }
    if (obj.FrameType() != 4) {
        obj.PictureFileDisplay(view_.cropGraphic ? 1 : 0);
        obj.PicturefileName(GraphicFileName);
        obj.PictureFileType(IsMovieFile(GraphicFileName));
        int16_t used = obj.TotalDisplayFramesUsedForThisFrame();
        // A still picture counts as one display frame and a movie as many as the hook reports, or
        // none without a hook. A movie of 40 frames with text ends at 41.
        if (obj.PictureFileType() != 0)
            used = static_cast<int16_t>(
                used + (hooks.movieFrames ? hooks.movieFrames(GraphicFileName) : 0));
        else
            used = static_cast<int16_t>(used + 1);
        obj.TotalDisplayFramesUsedForThisFrame(used);
        if (!GraphicFileName.empty()) {
            obj.FrameType(1);
        } else {
            // Takes back the 1 counted above, since an empty name also passes as a still picture.
            obj.TotalDisplayFramesUsedForThisFrame(0);
            obj.FrameType(0);
        }
        obj.TotalLinesAllowed(lineCount);
        bool hasText = false;
        for (int16_t i = 1; i <= lineCount; ++i) {
            const auto& line = view_.lines[static_cast<size_t>(i - 1)];
            obj.CurrentLineNumber(i);
            if (!line.text.empty()) {
                obj.CurrentLineText(line.rtf);
                hasText = true;
            } else {
                obj.CurrentLineText("");
            }
            // Lines the frame did not have before have no flags to restore.
            if (static_cast<size_t>(i) <= kept.size()) {
                const Flags& f = kept[static_cast<size_t>(i - 1)];
                obj.Scrolling(f.scrolling);
                obj.Blinking(f.blinking);
                obj.Inverse(f.inverse);
                obj.Merge(f.merge);
            }
            obj.FastScroll(fastScroll);
        }
        SaveLineFonts(obj);
        // Text adds 2 to the type, turning 0 into 2 for text alone and 1 into 3 for a picture with
        // text.
        if (hasText) {
            obj.FrameType(obj.FrameType() + 2);
            obj.TotalDisplayFramesUsedForThisFrame(
                static_cast<int16_t>(obj.TotalDisplayFramesUsedForThisFrame() + 1));
        }
    }
    obj.FontHeight(CurrentDisplayFontHeight);
    obj.FontWidth(CurrentDisplayFontWidth);
    obj.DisplayHeight(DisplayHeight);
    obj.DisplayWidth(DisplayWidth);
    obj.AudioFile(view_.audioFile);
    // A frame with nothing but sound takes type 3 and one display frame, so it no longer counts as
    // empty.
    if (!view_.audioFile.empty() && obj.FrameType() == 0) {
        obj.FrameType(3);
        obj.TotalDisplayFramesUsedForThisFrame(
            static_cast<int16_t>(obj.TotalDisplayFramesUsedForThisFrame() + 1));
    }
    obj.PrefixCode(currentPrefixCode_);
    obj.SuffixCode(currentSuffixCode_);
    double seconds;
    // When the open playfile is the target, its type is the new one by now, so the default delay
    // goes to a frame that has just received its first content. A temporary target leaves the open
    // frame at type 0, and the delay box is used.
    if (fi.FrameType() != 0 && giveDefaultDelay) {
        seconds = settings_.DefaultDelay();
    } else {
        // A box without a number saves the smallest delay, as leaving it does;
        // a negative delay is stored as its absolute value.
        seconds = DelaySeconds(view_.delayText, settings_.DelayMinimum());
        if (!delayNumber) view_.delayText = formatNumber(seconds);
    }
    obj.DelayTime(seconds * 1000.0);
    // No selection, -1 in the view, is stored as 0.
    obj.FixedNumberOfLines(std::max<int16_t>(view_.selectorIndex, 0));
}

// An empty line with font 0 is stored without a custom file, so an old path does not linger. An
// empty line with any other font keeps its choice. The arrays are resized first so that each line
// has an entry.
void FrameEditorState::SaveLineFonts(FrameInfoClass& obj) {
    const int16_t lines = obj.TotalLinesAllowed();
    ResizeLineFontArrays(lines);
    for (int16_t i = 1; i <= lines; ++i) {
        const size_t k = static_cast<size_t>(i - 1);
        obj.CurrentLineNumber(i);
        const bool empty = k >= view_.lines.size() || view_.lines[k].text.empty();
        if (empty && lineFontNum_[k] == 0) {
            obj.LineFontSize(0);
            obj.LineCustomFont("");
        } else {
            obj.LineFontSize(lineFontNum_[k]);
            obj.LineCustomFont(lineCustomFontFile_[k]);
        }
    }
}

// Saves and then empties the view and the controls, so a frame must be loaded afterwards if
// editing goes on. With SuppressSave set nothing is written, but the view is still emptied.
void FrameEditorState::SaveCurrentFrameInfo() {
    if (!theFrameInfo_) return;
    SaveCurrentFrameInfoToObject(*theFrameInfo_);
    if (hooks.clearPictureViews) hooks.clearPictureViews();
    ClearAllLines();
    present();
}

// ---- Frame list ---------------------------------------------------------------

void FrameEditorState::FillFrameList() {
    // Row 0 stands for frame 1. The row text is the frame number, and FrameListClick turns it back
    // into a number.
    frameList_.Clear();
    for (int16_t i = 1; i <= theFrameInfo_->TotalFrames(); ++i) {
        frameList_.AddItem(std::to_string(i));
        frameList_.ItemData(frameList_.NewIndex(), i);
    }
    if (hooks.frameListChanged) hooks.frameListChanged();
    // More than a selection: it runs the click callback, so this is also where the current frame
    // gets loaded.
    selectFrameEntry(theFrameInfo_->CurrentFrame() - 1);
}

void FrameEditorState::selectFrameEntry(int index) {
    frameList_.ListIndex(index);
    if (hooks.frameListChanged) hooks.frameListChanged();
}

void FrameEditorState::FrameListClick(int listIndex) {
    if (listIndex < 0 || listIndex >= frameList_.ListCount()) return;
    if (hooks.frameListChanged) hooks.frameListChanged();
    const int16_t n = toInt16(Val(frameList_.List(listIndex)));
    ShowFrame(n);
    // Drops the cached preview of the frame just opened; cached files count from 1, rows from 0.
    killframe(listIndex + 1);
}

void FrameEditorState::FrameToolbarClick(const std::string& key) {
    // Message boxes and hooks can let another click through while a command is running. The
    // counter makes such a click do nothing.
    if (toolbarBusy_ > 0 || !theFrameInfo_) return;
    ++toolbarBusy_;
    const int sel = frameList_.ListIndex();
    if (key == "Back") {
        if (sel > 0) selectFrameEntry(sel - 1);
    } else if (key == "Forward") {
        if (sel < frameList_.ListCount() - 1) selectFrameEntry(sel + 1);
    } else if (key == "Delete") {
        // The frame being deleted must not be saved: reloading the list calls ShowFrame, which
        // would write the emptied view into the frame that takes its place.
        SuppressSave = true;
        DeleteCurrentFrameChecked();
        SuppressSave = false;
    } else if (key == "InsertFrame" && sel >= 0) {
        // Saving is still on here, so this writes the edits on screen and reloads the selected
        // frame. With SuppressSave on afterwards, the emptied view cannot overwrite the old frame
        // or the new one.
        ShowFrame(toInt16(Val(frameList_.List(sel))));
        SuppressSave = true;
        InsertFrameAfterCurrent();
        SuppressSave = false;
    }
    --toolbarBusy_;
}

void FrameEditorState::InsertFrameAfterCurrent() {
    FrameInfoClass& fi = *theFrameInfo_;
    if (frameList_.ListCount() < fi.TotalFramesAllowed()) {
        SaveCurrentFrameInfo();
        fi.InsertFrame(true);  // a blank frame after the current one, made current
        FillFrameList();
        // The frames after the new one have moved up a number, so previews cached by number no
        // longer match.
        killallframes();
    } else {
        (void)MsgBox("You may only have " + std::to_string(fi.TotalFramesAllowed()) +
                         " Frames! This should be ample for whatever use you have!",
                     vbInformation, "Frame Overload Alert!");
    }
}

void FrameEditorState::ClearFormForDelete() {
    view_.commandFile.clear();
    GraphicFileName.clear();
    if (hooks.clearPictureViews) hooks.clearPictureViews();
    ClearAllLines();
    present();
}

void FrameEditorState::DeleteCurrentFrameChecked() {
    FrameInfoClass& fi = *theFrameInfo_;
    if (frameList_.ListCount() == 1) {
        (void)MsgBox("You must have at least one frame!", vbCritical,
                     "User Error Informational Message!");
        return;
    }
    ClearFormForDelete();
    // Done before the deletion, while the count still includes the last frame; afterwards that
    // frame's cached file would be left behind.
    killallframes();
    const int16_t at = fi.CurrentFrame();
    fi.DeleteCurrentFrame();
    // The frame that followed the deleted one, or the new last frame.
    fi.CurrentFrame(std::min<int16_t>(at, fi.TotalFrames()));
    FillFrameList();
}

std::string FrameEditorState::cacheFolder() {
    // Looked up once and then kept; an empty result is looked up again on the next call.
    if (cacheFolder_.empty()) cacheFolder_ = previewCacheFolder();
    return cacheFolder_;
}

void FrameEditorState::killframe(int32_t index) {
    const std::string folder = cacheFolder();
    if (folder.empty()) return;
    const std::string file = previewCacheFileName(folder, index);
    std::remove(file.c_str());  // a missing file is no error
}

// Clears the cached previews of a run of overlay frames, from the frame beneath it to the first
// frame after it that is no overlay. With frames 3 and 4 as overlays in a playfile of six, index 4
// goes back to 2 and forward to 5, so 2 to 5 are removed. Without such a frame the run reaches to
// frame 1 or to the last frame.
void FrameEditorState::killoverlays(int16_t index) {
    if (!theFrameInfo_) return;
    FrameInfoClass& fi = *theFrameInfo_;
    const int16_t remembered = fi.CurrentFrame();
    const int16_t total = fi.TotalFrames();
    auto overlay = [&](int16_t f) {
        fi.CurrentFrame(f);
        return fi.OverlayFrame();
    };
    int16_t start = 1;
    for (int16_t f = index; f >= 1; --f) {
        if (!overlay(f)) {
            start = f;
            break;
        }
    }
    int16_t end = total;
    for (int16_t f = static_cast<int16_t>(start + 1); f <= total; ++f) {
        if (!overlay(f)) {
            end = f;
            break;
        }
    }
    for (int16_t f = start; f <= end; ++f) killframe(f);
    // The overlay test moves the current frame, so it has to be put back for the caller.
    fi.CurrentFrame(remembered);
}

void FrameEditorState::killallframes() {
    if (!theFrameInfo_) return;
    for (int16_t i = 1; i <= theFrameInfo_->TotalFrames(); ++i) killframe(i);
}

// ---- Layout -----------------------------------------------------------------

std::vector<int> FrameEditorState::lineHeights() const {
    std::vector<int> heights;
    // Measuring changes the font manager, so it is done on a copy and customFonts_ stays as it
    // was.
    clsCustomFontMgr measure = customFonts_;
    for (size_t k = 0; k < view_.lines.size(); ++k) {
        const int16_t font = k < lineFontNum_.size() ? lineFontNum_[k] : 0;
        const std::string file = k < lineCustomFontFile_.size() ? lineCustomFontFile_[k] : "";
        measureLineFont(measure, font, file);
        heights.push_back(lineHeightTwips(measure.FontHeight(), magType_));
    }
    return heights;
}

// One entry for each line view. Lines beyond the frame's own count are reported as not scrolling
// without asking the playfile, and the current line is restored at the end.
std::vector<bool> FrameEditorState::lineScrolling() {
    std::vector<bool> out;
    if (!theFrameInfo_) return out;
    FrameInfoClass& fi = *theFrameInfo_;
    const int16_t keep = fi.CurrentLineNumber();
    for (size_t k = 0; k < view_.lines.size(); ++k) {
        const auto i = static_cast<int16_t>(k + 1);
        if (i > fi.TotalLinesAllowed()) {
            out.push_back(false);
            continue;
        }
        fi.CurrentLineNumber(i);
        out.push_back(fi.Scrolling());
    }
    fi.CurrentLineNumber(keep);
    return out;
}

// Works out from the fonts how many lines fit, then sizes the playfile's count, both font arrays
// and the line views to match. At least one line remains even when the count is 0, though
// TotalLinesAllowed keeps the plain result. The last line is left as the playfile's current one.
void FrameEditorState::RelayoutLines(int suppressWarning) {
    if (!theFrameInfo_) return;
    LineCountInput in;
    in.displayHeight = DisplayHeight;
    in.lineModeDisplay = bLineModeDisplay_;
    in.lineModeBigFonts = bLineModeBigFonts_;
    const int16_t count = CalculateTotalLines(in, lineFontNum_, lineCustomFontFile_, customFonts_);
    TotalLinesAllowed = count;
    theFrameInfo_->TotalLinesAllowed(std::max<int16_t>(count, 1));
    ResizeLineFontArrays(std::max<int16_t>(count, 1));
    // Line controls: line 1 always stays.
    view_.lines.resize(static_cast<size_t>(std::max<int16_t>(count, 1)));
    if (hooks.applyLineSettings) hooks.applyLineSettings();
    theFrameInfo_->CurrentLineNumber(static_cast<int16_t>(view_.lines.size()));
    positions_ = PositionLines(lineHeights(), lineScrolling(), magType_, 0);
    // The argument matters only right after a font choice; otherwise the warnings are always held
    // back. FontChoiceLeft is used up below, so one choice warns at most once.
    const int flag = FontChoiceLeft ? suppressWarning : 1;
    if (flag == 0) {
        for (int i : positions_.misfits)
            (void)MsgBox("Scroll on line " + std::to_string(i) +
                             " will not scroll on proper line due to different Font Sizes\r\n"
                             "Please choose a compatible font (font with same height or multiple)",
                         vbExclamation, "Custom Fonts Warning");
    }
    FontChoiceLeft = false;
    // When fewer lines fit than before, the caret moves to the last one: row 4 of 3 becomes 3.
    if (CurrentRow > static_cast<int16_t>(view_.lines.size()))
        CurrentRow = static_cast<int16_t>(view_.lines.size());
}

void FrameEditorState::UpdateCurrentLineMetrics() {
    const size_t k = static_cast<size_t>(std::max<int16_t>(CurrentRow, 1) - 1);
    if (k >= lineFontNum_.size()) ResizeLineFontArrays(static_cast<int16_t>(k + 1));
    measureLineFont(customFonts_, lineFontNum_[k], lineCustomFontFile_[k]);
    int width = customFonts_.FontWidth();
    // A font with no width or no height could not be loaded. The line then falls back to font 0
    // with a width of 6, which also keeps the character count from being worked out with a width
    // of 0.
    if (customFonts_.FontWidth() * customFonts_.FontHeight() == 0) {
        lineCustomFontFile_[k].clear();
        lineFontNum_[k] = 0;
        width = 6;
    }
    CurrentDisplayFontWidth = static_cast<int16_t>(width);
    TotalCharactersByLine =
        static_cast<int16_t>(frameeditor::TotalCharactersByLine(DisplayWidth, width));
}

void FrameEditorState::LoadMagnification() {
    magType_ = toInt32(Val(GetRegValue("Lumicue3", "FrameEditor", "MagType", "2")));
}

void FrameEditorState::SaveMagnification() const {
    SetRegValue("Lumicue3", "FrameEditor", "MagType", std::to_string(magType_));
}

// ---- Line events -------------------------------------------------------------

void FrameEditorState::LineKeyDown(int index, int16_t& keyCode, int16_t shift,
                                   const std::string& lineText, int& undoLine,
                                   std::string& undoText) {
    // An undoLine of 0 tells the caller that there is nothing to restore. In shift, bit 1 is the
    // Shift key and bit 2 the Ctrl key.
    undoLine = 0;
    if (shift & 2) ControlDown = true;
    if (shift & 1) ShiftDown = true;
    switch (keyCode) {
        // Enter, Down and Up are swallowed here; LineKeyUp makes the move to another line.
        case 13:
        case 40:
        case 38:
            keyCode = 0;
            break;
        // Delete and Backspace store the line's text first, so that Ctrl+Z can bring it back.
        case 46:
        case 8:
            undoText_.push_back(lineText);
            undoLine_.push_back(index);
            break;
        case 90:
            if (ControlDown && undoText_.size() > 1) {
                const int line = undoLine_.back();
                // A snapshot of a line that no longer exists is dropped without restoring
                // anything.
                if (static_cast<int>(view_.lines.size()) >= line) {
                    undoLine = line;
                    undoText = undoText_.back();
                }
                undoText_.pop_back();
                undoLine_.pop_back();
            }
            break;
        default:
            break;
    }
}

int FrameEditorState::LineKeyUp(int index, int16_t& keyCode) {
    int target = 0;
    if (keyCode == 38) {
        if (index > 1) target = index - 1;
        keyCode = 0;
    } else if (keyCode == 40 || keyCode == 13) {
        if (index < static_cast<int>(view_.lines.size())) target = index + 1;
        keyCode = 0;
    }
    ControlDown = false;
    ShiftDown = false;
    return target;
}

void FrameEditorState::LineKeyPress(int /*index*/, int16_t& keyAscii) {
    // Control characters typed with Ctrl pass unchanged. This test comes first, so a 13 sent with
    // Ctrl is not swallowed below.
    if (keyAscii < 25 && ControlDown) return;
    if (keyAscii == 13) {
        keyAscii = 0;
        return;
    }
    if (keyAscii != 46 && keyAscii != 8 && theFrameInfo_)
        theFrameInfo_->CurrentLineNumber(CurrentRow);
}

void FrameEditorState::LineGotFocus(int index, int16_t selStart) {
    CurrentRow = static_cast<int16_t>(index);
    if (theFrameInfo_ && index <= theFrameInfo_->TotalLinesAllowed())
        theFrameInfo_->CurrentLineNumber(static_cast<int16_t>(index));
    UpdateCurrentLineMetrics();
    if (hooks.RefreshFontChoices) hooks.RefreshFontChoices(CurrentRow);
    CurrChar = selStart;
    if (hooks.UpdateLineState) hooks.UpdateLineState();
    // Set last on purpose: the font refresh above compares it with CurrentRow to see whether the
    // caret has changed lines.
    OldCurrentRow = CurrentRow;
}

// True means that the default delay was put into the view and the caller has to show it. This
// happens only in a frame stored as empty, once a line has text, no delay is given and no CMD file
// is set.
bool FrameEditorState::LineLostFocus(int /*index*/, bool lineHasText) {
    if (!theFrameInfo_) return false;
    if (theFrameInfo_->FrameType() == 0 && Val(view_.delayText) == 0 && lineHasText &&
        !endsWith(toUpper(view_.commandFile), "CMD")) {
        view_.delayText = std::to_string(settings_.DefaultDelay());
        return true;
    }
    return false;
}

void FrameEditorState::LineSelChange(int16_t selStart) { CurrChar = selStart; }

std::string FrameEditorState::ShowCaretPosition() const {
    return "  Current Line:" + std::to_string(CurrentRow) + "; Char:" + std::to_string(CurrChar);
}

// ---- Overflow and scrolling lines ------------------------------------------------

bool FrameEditorState::LineOverflow(int index) {
    // Returns true only when the line was made scrolling. Cancel does not count as an answer, so
    // the question comes back until it is Yes or No.
    if (!theFrameInfo_) return false;
    FrameInfoClass& fi = *theFrameInfo_;
    bool made = false;
    if (!fi.Scrolling()) {
        int answer;
        do {
            answer = MsgBox(
                "The text you are trying to enter will not fit on this line.\r\n Would you like "
                "to make this line scrolling so your text will fit?",
                vbYesNoCancel | vbInformation | vbDefaultButton3, "Line Limit Error");
            // Nobody can answer a box without a screen: asking again would never end.
            if (answer != vbYes && dynamic_cast<HeadlessMessageBoxes*>(&messageBoxHandler()))
                answer = vbNo;
        } while (answer != vbYes && answer != vbNo);
        if (answer == vbYes) {
            CurrentRow = static_cast<int16_t>(index);
            fi.CurrentLineNumber(static_cast<int16_t>(index));
            fi.Scrolling(true);
            // Scrolling and blinking exclude each other; ToggleLineScrolling follows the same
            // rule.
            fi.Blinking(false);
            made = true;
        }
    }
    if (hooks.UpdateLineState) hooks.UpdateLineState();
    return made;
}

bool FrameEditorState::ToggleLineScrolling() {
    if (!theFrameInfo_) return false;
    FrameInfoClass& fi = *theFrameInfo_;
    const bool scrolling = fi.Scrolling();
    // The limit stops only switching on; a line that already scrolls can always be switched off.
    if (fi.HowManyScrollingLinesInThisFrame() >= kScrollingLineLimit && !scrolling) {
        (void)MsgBox("You may not have more than three scrolling lines in one frame!",
                     vbInformation, "Scrolling Line Limit Error");
        return false;
    }
    fi.CurrentLineNumber(CurrentRow);
    const bool now = !fi.Scrolling();
    fi.Scrolling(now);
    if (now) fi.Blinking(false);
    if (hooks.UpdateLineState) hooks.UpdateLineState();
    if (now) (void)CheckScrollingLineFonts();
    fi.CurrentLineNumber(CurrentRow);
    return true;
}

// Measures the text in the caret line's font and shows a message if it is wider than the display.
// Text exactly as wide as the display still fits.
bool FrameEditorState::CheckLineFits(const std::string& lineText, bool& fellBack) {
    fellBack = false;
    const size_t k = static_cast<size_t>(std::max<int16_t>(CurrentRow, 1) - 1);
    if (k >= lineFontNum_.size()) ResizeLineFontArrays(static_cast<int16_t>(k + 1));
    classFontMaster& engine = fontAnalyzer_;
    if (lineFontNum_[k] == kCustomFontNumber) {
        std::string file = lineCustomFontFile_[k];
        int32_t w = -1, h = -1;
        (void)engine.LoadFont(file, w, h);  // a file that does not load measures 0
    } else {
        engine.LoadFontByNum(lineFontNum_[k], DisplayType());
    }
    // The product is formed in 64 bits so that it cannot overflow. A result of 0 means the font is
    // unusable: the line gets font 0, the lines are laid out again because the height may differ,
    // and fellBack reports it.
    if (static_cast<int64_t>(engine.FontWidth()) * engine.FontHeight() == 0) {
        lineCustomFontFile_[k].clear();
        lineFontNum_[k] = 0;
        engine.LoadFontByNum(0, DisplayType());
        RelayoutLines(0);
        fellBack = true;
    }
    const int32_t width = TextWidthDots(
        SampleText(lineText), [&](char c) { return engine.LetterWidth(std::string(1, c)); });
    if (width <= DisplayWidth) return true;
    (void)MsgBox(
        "Your display cannot handle this many characters on this line using the current font! ",
        vbInformation, "Display Line Overflow Error");
    return false;
}

// Shows one message for each scrolling line whose font height does not suit, and returns those
// lines. Unlike RelayoutLines, it warns whether or not a font was just chosen.
std::vector<int> FrameEditorState::CheckScrollingLineFonts() {
    const auto misfits = frameeditor::CheckScrollingLineFonts(lineHeights(), lineScrolling());
    for (int i : misfits)
        (void)MsgBox("Scroll on line " + std::to_string(i) +
                         " will not scroll on proper line due to different Font Sizes\r\n"
                         "Please choose a compatible font (font with same height or multiple)",
                     vbExclamation, "Custom Fonts Warning");
    return misfits;
}

}  // namespace lumi
