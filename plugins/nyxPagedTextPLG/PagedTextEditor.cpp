/*
 * Keeps a paged-text document and the editor's pick-lists in step for one display size. Selecting
 * an entry from the document goes through the same click method as a user's choice for prefixes
 * and delays, so selecting can also write a normalised value back. The display method sets the
 * lines per frame, which in turn re-flows the document and decides which fonts fit. Start must run
 * before the lists, selections and character budget are used, as it fills them from the document
 * and the display. Frame numbers count from 1, list indexes from 0.
 */
#include "plugins/nyxPagedTextPLG/PagedTextEditor.h"

#include <cmath>
#include <cstdlib>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/displays/DisplayTypeFamilies.h"
#include "platform/FileRoutines.h"
#include "platform/Numbers.h"

namespace lumi::pagedtext {

namespace {

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The result must fit in 16 bits.
int16_t nearest(double v) { return static_cast<int16_t>(roundHalfEven(v)); }

// Delay entry i stands for i half-seconds.
double delaySeconds(int index) { return index * 0.5; }

}  // namespace

// A given database is read at whatever display it has current. Without one, a local database is
// loaded instead; it may die on return because the fields are copied into the result.
PagedDisplay DisplayOf(DisplayDatabaseClass* displays) {
    DisplayDatabaseClass own;
    if (!displays) {
        displays = &own;
        std::string file = "Displays.dat";
        if (displays->RetrieveAllDisplayInfoFromDisk(file) && displays->TotalDisplays() >= 1)
            displays->CurrentDisplayNumber(1);
    }
    PagedDisplay d;
    if (displays->TotalDisplays() < 1) return d;
    d.width = displays->DisplayWidth();
    d.height = displays->DisplayHeight();
    // The type is stored as text; atoi turns text without a leading number into 0.
    d.type = static_cast<int16_t>(std::atoi(displays->DisplayType().c_str()));
    d.frameSize = displays->FrameSize();
    return d;
}

// The document is held by reference and edited in place, so it must outlive the editor; the
// display is a copy, and later database changes do not reach it.
PagedTextEditor::PagedTextEditor(clsPagedTextFile& doc, PagedDisplay display)
    : doc_(doc), display_(display) {}

// The codes are negative here, but the document receives their absolute value, so lookups must
// compare magnitudes. An entry's position is the index that ClickPrefix takes.
const std::vector<ListEntry>& PagedTextEditor::PrefixList() {
    // The playfile's entry effects (0, 5001, 5000, 5003, 5002, 12005, 5,
    // 11006, 10000, 2000, 1000) as the display's prefix codes.
    static const std::vector<ListEntry> list{{"No Effects", 0},
                                             {"Scroll Left to Right", -8},
                                             {"Scroll Right to Left", -9},
                                             {"Scroll Top to Bottom", -10},
                                             {"Scroll Bottom to Top", -11},
                                             {"Twinkle On", -2},
                                             {"Reveal from Middle", -1},
                                             {"Fade In", -5},
                                             {"Horizontal Line Drop", -6},
                                             {"Wipe On", -7},
                                             {"Jump On", -12}};
    return list;
}

const std::vector<std::string>& PagedTextEditor::DelayList() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> v;
        // Twenty entries from "0" to "9.5": i = 3 gives 1 from the division and ".5" from the
        // remainder, so "1.5". The index must keep matching delaySeconds.
        for (int i = 0; i < 20; ++i) v.push_back(std::to_string(i / 2) + (i % 2 ? ".5" : ""));
        return v;
    }();
    return list;
}

// Line mode is set first, so displayOption_ is 0 when the document's own method is compared
// further down. Only a document method of 1 therefore causes a second re-flow; other values stay
// in line mode.
void PagedTextEditor::Start() {
    m_iCurrentFrame = 1;
    m_iLinesPerFrame = 1;
    SetDisplayMethod(0);
    SelectDelayEntry();
    SelectPrefixEntry();
    FillFontList();
    // ShowFileSettings: the lists again, the document's display method.
    SelectDelayEntry();
    SelectPrefixEntry();
    if (doc_.DisplayMethod() != displayOption_ &&
        (doc_.DisplayMethod() == 0 || doc_.DisplayMethod() == 1))
        SetDisplayMethod(doc_.DisplayMethod());
    // A frame size of 1024 leaves a budget of 1008.
    m_iFrameCharacterCountLimit = display_.frameSize - 16;
}

// Compares without sign, so a document prefix of 8 finds the entry with -8 at index 1. A prefix
// that matches nothing selects "No Effects", and the click then writes 0 to the document.
void PagedTextEditor::SelectPrefixEntry() {
    const auto& list = PrefixList();
    int index = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (std::abs(list[i].code) == std::abs(static_cast<int>(doc_.Prefix()))) {
            index = static_cast<int>(i);
            break;
        }
    }
    ClickPrefix(index);
}

void PagedTextEditor::ClickPrefix(int index) {
    const auto& list = PrefixList();
    // An index outside the list changes neither the selection nor the document.
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    prefixIndex_ = index;
    doc_.Prefix(static_cast<int16_t>(std::abs(list[static_cast<size_t>(index)].code)));
}

// The document holds milliseconds, the list half-seconds. Values at or below 0 take the first
// entry and values from 9500 up the last. Between them the delay is rounded down: 1700 / 500 is
// 3.4, so entry 3, and the click stores 1500.
void PagedTextEditor::SelectDelayEntry() {
    const int last = static_cast<int>(DelayList().size()) - 1;
    const double d = doc_.Delay();
    int index;
    if (delaySeconds(0) * 1000 >= d)
        index = 0;
    else if (delaySeconds(last) * 1000 <= d)
        index = last;
    else
        index = static_cast<int>(std::floor(d / 500.0));
    ClickDelay(index);
}

void PagedTextEditor::ClickDelay(int index) {
    if (index < 0 || index >= static_cast<int>(DelayList().size())) return;
    delayIndex_ = index;
    // Entry 0 moves only the selection; the document keeps the delay it had, so 300 ms stays 300
    // although entry 0 is selected.
    if (index >= 1) doc_.Delay(nearest(delaySeconds(index) * 1000));
}

// Depends on m_iLinesPerFrame, so it must run again whenever that changes. A display 32 high
// offers all five fonts with one line per frame, but with four lines the limit is 8 and only the
// first two remain. The old selection is dropped because its index may no longer fit.
void PagedTextEditor::FillFontList() {
    fonts_.clear();
    fontIndex_ = -1;
    m_iMaxFontSize = nearest(static_cast<double>(display_.height) / m_iLinesPerFrame);
    fonts_.push_back({"5x8 N", 3});
    fonts_.push_back({"6x8 N", 0});
    if (m_iMaxFontSize >= 16) fonts_.push_back({"16x16 N", 6});
    if (m_iMaxFontSize >= 24) fonts_.push_back({"24x24 N", 8});
    if (m_iMaxFontSize >= 32) fonts_.push_back({"24x32 N", 10});
}

void PagedTextEditor::SelectFontEntry(int16_t font) {
    settingFont_ = true;
    // Entry 1, "6x8 N", is the fallback for a font the list does not offer, so the first two
    // entries must keep their order in FillFontList.
    if (fonts_.size() >= 2) fontIndex_ = 1;
    for (size_t i = 0; i < fonts_.size(); ++i) {
        if (fonts_[i].code == font) {
            fontIndex_ = static_cast<int>(i);
            break;
        }
    }
    settingFont_ = false;
}

bool PagedTextEditor::ClickFont(int index) {
    // While settingFont_ is set, a click counts as an echo of the selection and must not write to
    // the document.
    if (settingFont_ || index < 0 || index >= static_cast<int>(fonts_.size())) return false;
    fontIndex_ = index;
    doc_.FontType(1, 1, fonts_[static_cast<size_t>(index)].code);
    return true;
}

// Writes the selected entry back, so a font too large for the current lines per frame is replaced:
// font 10 with a limit of 16 falls back to entry 1 and stores 0.
void PagedTextEditor::TakeFontFromList() {
    SelectFontEntry(doc_.FontType());
    if (fontIndex_ >= 0) doc_.FontType(1, 1, fonts_[static_cast<size_t>(fontIndex_)].code);
}

void PagedTextEditor::SetDisplayMethod(int option) {
    // Any option other than 1 counts as 0.
    displayOption_ = option == 1 ? 1 : 0;
    if (displayOption_ == 0) {
        m_iLinesPerFrame = 1;
    } else {
        const int k = IsSignType16To25Or104To105(display_.type) ? 7 : 8;
        // A height of 24 gives 3 lines with either divisor, as 24 / 7 is 3.43. The lower bound
        // keeps a very low display from yielding 0 lines, by which FillFontList would divide.
        m_iLinesPerFrame = std::max<int16_t>(1, nearest(static_cast<double>(display_.height) / k));
    }
    doc_.MakePagedByNLinesOnDisplay(m_iLinesPerFrame, display_.height);
    FillFontList();
}

// An empty document keeps the present option, as there is no first frame to ask. Otherwise the
// document is re-flowed even if the option stays the same.
void PagedTextEditor::ChooseMethodFromFirstFrame() {
    if (doc_.TotalFrames() < 1) return;
    SetDisplayMethod(doc_.Lines(1) < 2 ? 0 : 1);
}

void PagedTextEditor::InsertFrame() {
    int16_t at = static_cast<int16_t>(m_iCurrentFrame + 1);
    doc_.InsertFrame(at, m_iLinesPerFrame);
    // The new frame becomes the current one, so repeated inserts follow one another.
    m_iCurrentFrame = at;
}

bool PagedTextEditor::DeleteFrame() {
    if (doc_.TotalFrames() == 1) return false;
    doc_.RemoveFrame(m_iCurrentFrame);
    // Removing frame 3 of 3 moves to frame 2; removing frame 1 stays at 1, which is now the former
    // second frame.
    m_iCurrentFrame = ClampFrame(m_iCurrentFrame);
    return true;
}

int16_t PagedTextEditor::ClampFrame(int16_t frame) const {
    if (frame > doc_.TotalFrames()) frame = doc_.TotalFrames();
    // The lower bound comes last, so an empty document still gives 1.
    return frame < 1 ? int16_t{1} : frame;
}

// Each line costs its characters plus 3, and each frame 2 more. One frame with lines of 10 and 5
// characters counts 13 + 8 + 2 = 23.
int32_t PagedTextEditor::CountCharactersUsed() const {
    int32_t count = 0;
    for (int16_t f = 1; f <= doc_.TotalFrames(); ++f) {
        for (int16_t l = 1; l <= doc_.Lines(f); ++l) count += doc_.CharactersUsedInLine(f, l) + 3;
        count += 2;
    }
    return count;
}

bool PagedTextEditor::KeyAllowed(int16_t keyCode) const {
    // Tests the count as it would be after one more character: with a limit of 100, a key passes
    // at 99 used and is refused at 100. Codes outside 33 to 125 pass at any count.
    return !(CountCharactersUsed() + 1 > m_iFrameCharacterCountLimit && keyCode >= 33 &&
             keyCode <= 125);
}

std::string PagedTextEditor::CharactersText() const {
    return "Characters Left -->" + std::to_string(CountCharactersUsed()) + "/" +
           std::to_string(m_iFrameCharacterCountLimit) + "<--";
}

std::string PagedTextEditor::DisplaySizeText() const {
    return "Display Size: " + std::to_string(display_.width) + " x " +
           std::to_string(display_.height);
}

std::string PagedTextEditor::Caption() const {
    const std::string& name = doc_.SavedAsName();
    // An empty saved name marks a document that has no file yet, so there is no path to split.
    if (name.empty()) return "Paged Text: Current file has not been saved!";
    return "Paged Text: Currently editing " + GetFileNameFromString(name) + " Located @ " +
           GetPathFromString(name);
}

void PagedTextEditor::FixMagnification() {
    if (doc_.Magnification() == 0) doc_.Magnification(2);
}

}  // namespace lumi::pagedtext
