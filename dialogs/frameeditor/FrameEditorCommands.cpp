// The frame editor's content commands without a window: picture, movie and
// background choice, paint mode, overlay and the line flags.

#include <cmath>
#include <utility>
#include <vector>

#include "core/controldata/DelayList.h"
#include "core/controldata/EffectLists.h"
#include "dialogs/frameeditor/BitmapTools.h"
#include "dialogs/frameeditor/FrameEditorState.h"
#include "dialogs/frameeditor/LineLayout.h"
#include "dialogs/shared/modSignType.h"
#include "platform/FileRoutines.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/SharedRoutines.h"
#include "platform/Text.h"

namespace lumi {

using namespace frameeditor;

namespace {

// Zero-based slot at which FillEffectAndDelayLists adds the overlay entry, so it lands after
// eleven other entries. A list with fewer than eleven gets no overlay entry.
constexpr size_t kBuiltInEntryEffects = 11;
constexpr int32_t kOverlayEffect = 15;

}  // namespace

// An empty file name or no playfile returns an untouched PictureChange with taken false. Otherwise
// the name and type go into the frame before any question is asked, so a No to clearing the text
// still records the movie; only movieViewShown and fit then keep their defaults.
PictureChange FrameEditorState::ChoosePicture(const std::string& file, bool anyLineHasText) {
    PictureChange c;
    if (file.empty() || !theFrameInfo_) return c;
    FrameInfoClass& fi = *theFrameInfo_;
    c.taken = true;
    const bool movie = IsMovieFile(file) == 1;
    fi.PicturefileName(file);
    fi.PictureFileType(movie ? 1 : 0);
    fi.AVIFrames(0);
    if (!movie) {
        c.pictureViewShown = true;
        c.fit = settings_.BMPCrop() ? PictureFit::Crop : PictureFit::Stretch;
    } else {
        bool go = true;
        if (anyLineHasText) {
            if (MsgBox("Text will not display with AVI\r\nDo you want to clear the Text?",
                       vbYesNo) == vbYes) {
                // Empties the view lines here, while clearText tells the caller to do the same
                // with its own controls.
                ClearAllLines();
                c.clearText = true;
            } else {
                go = false;
            }
        }
        if (go) {
            c.movieViewShown = true;
            c.fit = settings_.AVICrop() ? PictureFit::Crop : PictureFit::Stretch;
            // These signs force cropping and switch stretching off, whatever AVICrop says.
            if (IsSignRZ4(DisplayType())) {
                c.fit = PictureFit::Crop;
                c.stretchEnabled = false;
            }
        }
    }
    GraphicFileName = file;
    settings_.LastGraphicFilePath(GetPathFromString(file));
    // A settings file that cannot be written keeps the folder for this session.
    (void)settings_.SaveSettingsAndTell("LumicueLite.ini");
    return c;
}

// Makes a plain colour the frame's picture by writing a bitmap of the display's size, named after
// the colour number: colour 255 becomes "255.bmp". After that the frame is filled in much as
// ChoosePicture does for a still picture.
PictureChange FrameEditorState::ChooseBackground(uint32_t colour) {
    PictureChange c;
    if (!theFrameInfo_) return c;
    FrameInfoClass& fi = *theFrameInfo_;
    std::string path =
        joinPath(bitmaptools::GetSpecialFolderPath(5), std::string(bitmaptools::kBackgroundFolder) +
                                                           "/" + std::to_string(colour) + ".bmp");
    // The path that comes back replaces the one asked for. If it is empty, the method returns
    // here, before the frame or GraphicFileName has been touched.
    path = bitmaptools::WriteBackgroundBitmap(colour, fi.DisplayHeight(), fi.DisplayWidth(), path);
    if (path.empty()) return c;
    c.taken = true;
    fi.PicturefileName(path);
    fi.PictureFileType(IsMovieFile(path));
    fi.AVIFrames(0);
    fi.Merge(true);
    c.pictureViewShown = true;
    c.fit = settings_.BMPCrop() ? PictureFit::Crop : PictureFit::Stretch;
    GraphicFileName = path;
    return c;
}

bool FrameEditorState::BackgroundAllowed() const {
    return !theFrameInfo_ || bitmaptools::CheckPictureFile(theFrameInfo_->PicturefileName()) == 0;
}

// The frame gets only type and frame count here; its file name follows when
// SaveCurrentFrameInfoToObject copies GraphicFileName. An empty name clears GraphicFileName alone.
// The folder is remembered in the settings object without saving it to disk, unlike in
// ChoosePicture.
void FrameEditorState::SetGraphicByPlugin(const std::string& file) {
    if (file.empty()) {
        GraphicFileName.clear();
        return;
    }
    if (!theFrameInfo_) return;
    FrameInfoClass& fi = *theFrameInfo_;
    fi.PictureFileType(IsMovieFile(file));
    fi.AVIFrames(0);
    GraphicFileName = file;
    settings_.LastGraphicFilePath(GetPathFromString(file));
}

void FrameEditorState::ClearPicture() {
    if (!theFrameInfo_) return;
    FrameInfoClass& fi = *theFrameInfo_;
    fi.PictureFileType(0);
    GraphicFileName.clear();
    if (hooks.UpdateContentMode) hooks.UpdateContentMode();
    fi.Merge(false);
    PaintMode(false);
}

void FrameEditorState::PaintMode(bool merge) {
    if (!theFrameInfo_) return;
    FrameInfoClass& fi = *theFrameInfo_;
    fi.CurrentLineNumber(CurrentRow);
    fi.Merge(merge);
    fi.CurrentLineNumber(1);
    fi.Merge(merge);
    SetPaintModeChecks(merge);
}

// Deletes the cached previews of the current frame and the overlay run around it before the window
// updates its checks.
void FrameEditorState::SetPaintModeChecks(bool merge) {
    if (theFrameInfo_) killoverlays(theFrameInfo_->CurrentFrame());
    if (hooks.SetPaintModeChecks) hooks.SetPaintModeChecks(merge);
}

void FrameEditorState::MergeButton(bool mergeChecked) {
    if (!theFrameInfo_) return;
    theFrameInfo_->Merge(!mergeChecked);
    PaintMode(!mergeChecked);
    theFrameInfo_->CurrentLineNumber(CurrentRow);
}

// Returns the new overlay state. The suffix warning only informs; the flag stays set whatever the
// previous frame holds. Frame 1 has no previous frame and skips the check.
bool FrameEditorState::ToggleOverlay() {
    if (!theFrameInfo_) return false;
    FrameInfoClass& fi = *theFrameInfo_;
    const bool now = !fi.OverlayFrame();
    fi.OverlayFrame(now);
    const int16_t frame = fi.CurrentFrame();
    if (now && frame > 1) {
        // The suffix can only be read from the current frame, so the playfile steps back one frame
        // for the test. It must be put back before killoverlays and before returning, or later
        // edits would go to the wrong frame.
        fi.CurrentFrame(static_cast<int16_t>(frame - 1));
        if (fi.SuffixCode() != 0)
            (void)MsgBox(
                "Overlay Previous Frame with Text will not work when there is a Suffix Set on "
                "Previous Frame \r\nRemove the Suffix on Previous Frame if you wish to Overlay it.",
                vbInformation, "Overlay Warning");
        fi.CurrentFrame(frame);
        killoverlays(frame);
    }
    return now;
}

// True flips blinking, false flips inverse. The caret line is selected first because both flags
// are read and written on the current line.
void FrameEditorState::ToggleLineFlag(bool blink) {
    if (!theFrameInfo_) return;
    FrameInfoClass& fi = *theFrameInfo_;
    fi.CurrentLineNumber(CurrentRow);
    if (blink)
        fi.Blinking(!fi.Blinking());
    else
        fi.Inverse(!fi.Inverse());
    if (hooks.UpdateLineState) hooks.UpdateLineState();
}

// ---- Font box ----------------------------------------------------------------

FrameEditorState::FontBox FrameEditorState::FontChoices(int line, bool caretLineEmpty) {
    // Filters the full font list down to what fits the height left for the given line, may carry a
    // font over to the caret line, and then finds the entry to select. The height concerns the
    // line argument, while carry-over and selection concern CurrentRow; ApplyLineCount sets both
    // to the same row.
    FontBox box;
    auto& disp = DisplayDataBaseInfo();
    const int available =
        AvailableLineHeight(line, disp.TotalDisplays() > 0 ? disp.DisplayHeight() : 0,
                            bLineModeDisplay_, lineFontNum_, lineCustomFontFile_, customFonts_);
    box.entries =
        FilterFontList(BuildFontList(customFonts_), available, bLineModeDisplay_,
                       bLineModeBigFonts_, programFolder_ + "CustomFonts\\", customFonts_);
    const int row = CurrentRow;
    if (bRememberPriorLine && caretLineEmpty && row > 1 && row != OldCurrentRow) {
        const size_t above = static_cast<size_t>(row - 2);
        bool matched = false;
        for (auto it = box.entries.rbegin(); it != box.entries.rend() && !matched; ++it) {
            if (above >= lineFontNum_.size() || it->number != lineFontNum_[above]) continue;
            const std::string& file = lineCustomFontFile_[above];
            const std::string tail = it->label + ".CFF";
            // A built-in font matches by number alone. Custom fonts share one number, so the file
            // must also end in the label plus ".CFF": label "Big" matches a path ending in
            // "Big.CFF".
            if (it->number < kCustomFontNumber ||
                (file.size() >= tail.size() &&
                 file.compare(file.size() - tail.size(), tail.size(), tail) == 0)) {
                // Copies: SetLineFont may grow the lists.
                const int16_t number = lineFontNum_[above];
                const std::string custom = file;
                SetLineFont(row, number, custom);
                matched = true;
            }
        }
        if (!matched && !box.entries.empty()) {
            // Nothing offered matches the line above: take the second entry when there are at
            // least three, otherwise the first.
            const FontEntry& e = box.entries[box.entries.size() >= 3 ? 1 : 0];
            // The separator is no font: the line then keeps its own.
            if (e.number >= 0)
                SetLineFont(row, e.number,
                            e.number < kCustomFontNumber ? std::string() : CustomFontPath(e.label));
        }
    }
    const size_t k = static_cast<size_t>(std::max(row, 1) - 1);
    if (k < lineFontNum_.size()) {
        box.selected = FontBoxIndex(box.entries, lineFontNum_[k], lineCustomFontFile_[k]);
        // With a single font on offer it is selected even if the line holds another one, and
        // relayout tells the caller that the lines need laying out again.
        if (box.selected < 0 && box.entries.size() == 1) {
            box.selected = 0;
            box.relayout = true;
        }
    }
    return box;
}

// Each picture is paired with its index in entries, so skipped separators and fonts without a
// picture do not shift the others.
std::vector<std::pair<int, std::filesystem::path>> FrameEditorState::FontPreviewPictures(
    const std::vector<FontEntry>& entries) const {
    std::vector<std::pair<int, std::filesystem::path>> pictures;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].number == -1) continue;
        if (const auto file =
                findFile(programFolder_ + "CustomFonts\\" + entries[i].label + ".BMP"))
            pictures.emplace_back(static_cast<int>(i), *file);
    }
    return pictures;
}

// Applies a font box entry to the caret line after saving the frame. A separator, with its
// negative number, changes nothing. The result is the custom font's path, whether or not
// ChooseCustomFont took it, and empty for a built-in font.
std::string FrameEditorState::ApplyFontEntry(const FontEntry& entry) {
    if (entry.number < 0 || !theFrameInfo_) return {};
    SaveCurrentFrameInfoToObject(*theFrameInfo_);
    if (entry.number == kCustomFontNumber) {
        const std::string path = CustomFontPath(entry.label);
        (void)ChooseCustomFont(CurrentRow, path);
        return path;
    }
    SetLineFont(CurrentRow, entry.number);
    return {};
}

void FrameEditorState::ApplyLineCount(int n, int k, const std::function<bool(int)>& lineEmpty) {
    const auto full = BuildFontList(customFonts_);
    if (k < 0 || static_cast<size_t>(k) >= full.size()) return;
    const FontEntry& wanted = full[static_cast<size_t>(k)];
    for (int i = 1; i <= n; ++i) {
        CurrentRow = static_cast<int16_t>(i);
        const FontBox box = FontChoices(i, lineEmpty(i));
        for (const FontEntry& e : box.entries) {
            if (e.number != wanted.number || e.label != wanted.label) continue;
            (void)ApplyFontEntry(e);
            // Laid out after each applied font, so the line count is up to date before the next
            // line is handled.
            RelayoutLines(0);
            break;
        }
    }
    CurrentRow = 1;
}

void FrameEditorState::LoadFontEngine(classFontMaster& engine, int number,
                                      const std::string& customFile) {
    auto& disp = DisplayDataBaseInfo();
    engine.UseNewFont(disp.TotalDisplays() > 0 && disp.UseNew16x16());
    if (number == kCustomFontNumber) {
        std::string file = customFile;
        int32_t width = -1, height = -1;
        (void)engine.LoadFont(file, width, height);  // a file that does not load has no letters
    } else {
        engine.LoadFontByNum(static_cast<int16_t>(number), DisplayType());
    }
}

// ---- Colours, codes and insertion -----------------------------------------------

void FrameEditorState::LoadCustomColor() {
    customColor_ = Val(GetRegValue("LumicueLite", "Custom", "Color", "0"));
}

// Writes the same key that LoadCustomColor reads, as number text, so the colour is there again in
// a later session.
void FrameEditorState::DefineCustomColor(double colour) {
    customColor_ = colour;
    SetRegValue("LumicueLite", "Custom", "Color", formatNumber(colour));
}

// Remembers the entry under its kind and returns its zero-based index, or -1 for an unknown key.
// The first four letters decide the kind, and whatever is neither TIME nor DATE counts as
// temperature.
int FrameEditorState::EmbedMenuChosen(const std::string& key) {
    const int n = EmbedEntryNumber(key);
    if (n == 0) return -1;
    const std::string head = toUpper(key.substr(0, 4));
    if (head == "TIME")
        LastTimeCommand = static_cast<int16_t>(n);
    else if (head == "DATE")
        LastDateCommand = static_cast<int16_t>(n);
    else
        LastTempCommand = static_cast<int16_t>(n);
    return n - 1;
}

// Gives the index of the entry last used for that kind. With the start values from Prepare, 1, 3
// and 8, the indexes are 0 for time, 2 for date and 7 for temperature.
int FrameEditorState::EmbedButtonIndex(const std::string& kind) const {
    const std::string key = toUpper(kind);
    const int n = key == "TIME"   ? LastTimeCommand
                  : key == "DATE" ? LastDateCommand
                                  : LastTempCommand;
    return n - 1;
}

// A line that does not scroll is measured in dots by CheckLineFits, which may reset its font and
// set fellBack. A scrolling line, or one without the text option, is judged by character counts
// alone. The caret line must be selected first because Scrolling reads the current line.
bool FrameEditorState::MayInsert(const std::string& current, const std::string& added,
                                 bool textOptionChosen, bool& fellBack) {
    fellBack = false;
    if (!theFrameInfo_) return false;
    theFrameInfo_->CurrentLineNumber(CurrentRow);
    if (!theFrameInfo_->Scrolling() && textOptionChosen)
        return CheckLineFits(current + added, fellBack);
    return LongLineTakes(current.size(), added.size());
}

bool FrameEditorState::MayReplaceLine(const std::string& plain, bool textOptionChosen,
                                      bool& fellBack) {
    return MayInsert(std::string(), plain, textOptionChosen, fellBack);
}

// ---- Load-time features and small commands -----------------------------------------

FrameEditorState::DisplayFeatures FrameEditorState::Features() {
    DisplayFeatures f;
    const bool lineMode = bLineModeDisplay_;
    // Line mode displays get a picture area a seventh higher and, without big fonts, a fifth
    // wider, both rounded. A display of 16 by 90 becomes 18 by 108.
    f.pictureHeight =
        static_cast<int16_t>(DisplayHeight + (lineMode ? std::lrint(DisplayHeight / 7.0) : 0));
    f.pictureWidth = static_cast<int16_t>(
        DisplayWidth + (lineMode && !bLineModeBigFonts_ ? std::lrint(DisplayWidth / 5.0) : 0));
    auto& disp = DisplayDataBaseInfo();
    const bool any = disp.TotalDisplays() > 0;
    f.sizeText = "Display Size: " + std::to_string(any ? disp.DisplayHeight() : 0) + " X " +
                 std::to_string(any ? disp.DisplayWidth() : 0);
    f.colourText =
        std::string("Display Supports Color: ") + (DoesDisplaySupportColor ? "Yes " : "No ");
    const int16_t type = DisplayType();
    f.addBitmapEnabled = !IsSignRZ4(type);
    f.soundPanelVisible = IsSignRZ4(type) && !IsSignGlidecast(type);
    return f;
}

std::string FrameEditorState::PictureStartFolder() {
    const std::string last = settings_.LastGraphicFilePath();
    return last.empty() ? programFolder_ + "..\\Vornex Graphics" : last;
}

void FrameEditorState::RememberGraphicFolder(const std::string& file) {
    settings_.LastGraphicFilePath(GetPathFromString(file));
}

// Builds the code that stands for a picture in the text: "a.bmp" gives "{bmp=a.bmp}". It also
// remembers the picture's folder as a side effect.
std::string FrameEditorState::BitmapCode(const std::string& file) {
    RememberGraphicFolder(file);
    return "{bmp=" + file + "}";
}

bool FrameEditorState::MovieAlwaysCropped() const { return IsSignRZ4(DisplayType()); }

// Copies the frame on screen into frame 1 of the temporary playfile. False means the copied frame
// has no content, so there is nothing to preview. The flag set here makes the next
// LineFocusArrives stop once.
bool FrameEditorState::QuickPreviewPlayfile(FrameInfoClass& temporary) {
    bBackFromChildWindow = true;
    temporary.CurrentFrame(1);
    SaveCurrentFrameInfoToObject(temporary);
    return temporary.FrameType() != 0;
}

// ---- Effects, delay, content mode and activation -------------------------------------

void FrameEditorState::FillEffectAndDelayLists(IListBox& prefix, IListBox& suffix,
                                               IListBox& prefixNoLoop, IListBox& suffixNoLoop,
                                               IListBox& delays) {
    // Without the new effects, both pairs are filled from the ini and the no-loop pair loses its
    // last entry.
    if (!LoadNewEffects(&prefix, &suffix, &prefixNoLoop, &suffixNoLoop)) {
        FillEffectListsFromIni(&prefix, &suffix);
        FillEffectListsFromIni(&prefixNoLoop, &suffixNoLoop);
        prefixNoLoop.RemoveItem(prefixNoLoop.ListCount() - 1);
        suffixNoLoop.RemoveItem(suffixNoLoop.ListCount() - 1);
    }
    // The entry effects also offer "Overlay Frame with Text" after the
    // built-in ones.
    for (IListBox* list : {&prefix, &prefixNoLoop}) {
        std::vector<std::pair<std::string, int32_t>> items;
        for (int i = 0; i < list->ListCount(); ++i)
            items.emplace_back(list->List(i), list->ItemData(i));
        list->Clear();
        // Runs one step past the last item, so a list of exactly eleven still gets the overlay
        // entry at its end.
        for (size_t i = 0; i <= items.size(); ++i) {
            if (i == kBuiltInEntryEffects) {
                list->AddItem("Overlay Frame with Text");
                list->ItemData(list->NewIndex(), kOverlayEffect);
            }
            if (i == items.size()) break;
            list->AddItem(items[i].first);
            list->ItemData(list->NewIndex(), items[i].second);
        }
    }
    FillDelayList(delays, settings_);
}

// A typed number stays as written and is remembered; other text is replaced by a valid delay based
// on the minimum setting.
std::string FrameEditorState::DelayBoxLeft(const std::string& text) {
    if (FrameInfoClass::TypedDelayMs(text)) {
        LastDelayText(text);
        return text;
    }
    return ValidDelayText(text, settings_.DelayMinimum());
}

// The inputs are a copy, so the answer never reaches the caller's object. When no question is
// needed, clearAviAnswer stays as passed in.
ContentDecision FrameEditorState::ContentMode(ContentInputs in) {
    if (asksToClearAvi(in))
        in.clearAviAnswer =
            MsgBox("Text will not display with AVI\r\nDo you want to clear the AVI?", vbYesNo) ==
            vbYes;
    return DecideContentMode(in);
}

bool FrameEditorState::CaretLineScrolling() {
    if (!theFrameInfo_) return false;
    theFrameInfo_->CurrentLineNumber(CurrentRow);
    return theFrameInfo_->Scrolling();
}

// Types 0, 2 and 3 are the ones for which ShowFrame turns on ViewText.
bool FrameEditorState::Line1TakesFocus() {
    if (!theFrameInfo_) return false;
    const int16_t type = theFrameInfo_->FrameType();
    return type == 0 || type == 2 || type == 3;
}

// The row changes even when goOn is false. relayoutFlag is 0 only after a font choice in a visible
// window, the same FontChoiceLeft test that RelayoutLines uses for its warnings. The child window
// flag is used up here, so it holds back one arrival only.
FrameEditorState::FocusArrival FrameEditorState::LineFocusArrives(int index, bool windowVisible) {
    FocusArrival a;
    CurrentRow = static_cast<int16_t>(index);
    if (windowVisible && !SuppressResize) a.relayoutFlag = FontChoiceLeft ? 0 : 1;
    if (bBackFromChildWindow) {
        bBackFromChildWindow = false;
        a.goOn = false;
    }
    return a;
}

}  // namespace lumi
