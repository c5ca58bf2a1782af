#pragma once

// The paged-text editor's logic without a window: the display it lays the
// text out for, the three pick-lists and their selection rules, lines per
// frame, inserting and removing frames, the character budget and the texts
// the window shows (caption, status panels).

#include <cstdint>
#include <string>
#include <vector>

#include "plugins/nyxPagedTextPLG/clsPagedTextFile.h"

namespace lumi {

class DisplayDatabaseClass;

namespace pagedtext {

// The target display as the editor needs it.
struct PagedDisplay {
    int16_t width = 8;
    int16_t height = 8;
    int16_t type = 0;
    int32_t frameSize = 0;
};

// The current display of the database; with none given, the first display of
// "Displays.dat" (an empty file gives the defaults above).
PagedDisplay DisplayOf(DisplayDatabaseClass* displays);

struct ListEntry {
    std::string text;
    int16_t code = 0;
};

class PagedTextEditor {
  public:
    PagedTextEditor(clsPagedTextFile& doc, PagedDisplay display);

    clsPagedTextFile& doc() { return doc_; }
    const PagedDisplay& display() const { return display_; }

    // Start-up: frame 1, line mode (the document re-flowed), the lists filled
    // and selected from the document, the budget set.
    void Start();

    int16_t m_iCurrentFrame = 1;
    int16_t m_iLinesPerFrame = 1;
    int32_t m_iFrameCharacterCountLimit = 0;
    int16_t m_iMaxFontSize = 0;

    // Entry effects (display prefix codes) and delays in seconds.
    static const std::vector<ListEntry>& PrefixList();
    static const std::vector<std::string>& DelayList();
    // Rebuilt by FillFontList; entry codes are font numbers.
    const std::vector<ListEntry>& FontList() const { return fonts_; }

    int prefixIndex() const { return prefixIndex_; }
    int delayIndex() const { return delayIndex_; }
    int fontIndex() const { return fontIndex_; }
    int displayOption() const { return displayOption_; }

    // Selection rules: selecting runs the list's click as the user's choice.
    void SelectPrefixEntry();
    void SelectDelayEntry();
    void SelectFontEntry(int16_t font);
    void ClickPrefix(int index);
    void ClickDelay(int index);
    // Ignored while SelectFontEntry runs; true when the document's font changed
    // hands (the caller refreshes).
    bool ClickFont(int index);
    void FillFontList();

    // Display method 0 (one line) or 1 (one page): lines per frame and the
    // document re-flowed.
    void SetDisplayMethod(int option);
    // After a load: the option chosen again from frame 1's line count.
    void ChooseMethodFromFirstFrame();

    // A frame of m_iLinesPerFrame empty lines after the current one.
    void InsertFrame();
    // False (nothing changed) when the document has a single frame.
    [[nodiscard]] bool DeleteFrame();
    // The frame brought to the last frame when above it.
    int16_t ClampFrame(int16_t frame) const;

    int32_t CountCharactersUsed() const;
    // Key down in a line box: false when the key must be cancelled.
    bool KeyAllowed(int16_t keyCode) const;
    // The focus came to a line box: the font the list offers, else 0.
    void TakeFontFromList();

    std::string CharactersText() const;
    std::string DisplaySizeText() const;
    std::string Caption() const;
    // Magnification 0 becomes 2.
    void FixMagnification();

  private:
    clsPagedTextFile& doc_;
    PagedDisplay display_;
    std::vector<ListEntry> fonts_;
    int prefixIndex_ = -1;
    int delayIndex_ = -1;
    int fontIndex_ = -1;
    int displayOption_ = 0;
    bool settingFont_ = false;
};

}  // namespace pagedtext
}  // namespace lumi
