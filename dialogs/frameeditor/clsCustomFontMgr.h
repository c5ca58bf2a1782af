#pragma once

// The custom LED font files of the program's "CustomFonts" folder with their
// sizes, and the sizes of the built-in fonts by number. Sizes are in dots.

#include <cstdint>
#include <string>
#include <vector>

namespace lumi {

class clsCustomFontMgr {
  public:
    // Adds every "*.cff" file (any letter case) of the folder, in name order.
    // A missing folder adds nothing; a second call adds the files again.
    void LoadCustomFontInformation(const std::string& folder);
    // Loads the file with a font engine and adds it as the last entry; a file
    // the engine cannot load is left out.
    void AddFile(const std::string& path);

    int16_t TotalEntries() const { return static_cast<int16_t>(entries_.size()); }
    // Entries count from 1; an index outside 1..TotalEntries is a caller error.
    std::string ShortName(int16_t i) const { return at(i).shortName; }
    std::string FullName(int16_t i) const { return at(i).fullName; }
    int16_t Height(int16_t i) const { return at(i).height; }
    int16_t Width(int16_t i) const { return at(i).width; }

    // Index of the first entry whose file name equals the name part of the
    // argument (letter case included) and its size in FontWidth/FontHeight;
    // -1 and 6 x 8 when none.
    int16_t FindFont(const std::string& fileName);
    // The size of a built-in font number; 12 and above or negative keep the size.
    void StdFontSize(int16_t fontNumber);
    int16_t FontWidth() const { return fontWidth_; }
    int16_t FontHeight() const { return fontHeight_; }

    void Reset() { entries_.clear(); }

  private:
    struct Entry {
        std::string shortName;
        std::string fullName;
        int16_t height = 0;
        int16_t width = 0;
    };
    const Entry& at(int16_t i) const { return entries_.at(static_cast<size_t>(i - 1)); }

    std::vector<Entry> entries_;
    int16_t fontWidth_ = 6;
    int16_t fontHeight_ = 8;
};

}  // namespace lumi
