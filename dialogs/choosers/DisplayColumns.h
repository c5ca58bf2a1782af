#pragma once

// The seven columns that both display lists show (the current-display
// chooser and the multi-display chooser), the texts of one display's row,
// and the column layout both lists share: settings "Header" + N (display
// position, 1-based) and "HeaderWidth" + N (width in twips) of "Lumicue3",
// section "Display Select".

#include <array>
#include <string>

namespace lumi {

class DisplayDatabaseClass;

inline constexpr int kDisplayColumns = 7;
// The windows count 15 twips a pixel.
inline constexpr int kTwipsPerPixel = 15;

using DisplayRowTexts = std::array<std::string, kDisplayColumns>;

// Column headers by index 1..7 (element 0 is column 1).
const std::array<const char*, kDisplayColumns>& displayColumnHeaders();

// The row of the current record of `db`: name, model name, height, width,
// connection method, connection info, node addresses. `zqxName`: a display
// whose AppDesc begins with "ZQX" shows "Zantor-HD" as its model (the
// current-display chooser's fill does this; its row refresh does not).
DisplayRowTexts displayRowTexts(const DisplayDatabaseClass& db, bool zqxName);

struct ColumnLayout {
    std::array<int, kDisplayColumns> position{};    // 1-based display position of column N
    std::array<int, kDisplayColumns> widthTwips{};  // width of column N
};

// The stored layout; a missing, empty or 0 position keeps the designed
// place N, a missing or unreadable width the designed one.
ColumnLayout loadColumnLayout(const std::array<int, kDisplayColumns>& designedTwips);
void saveColumnLayout(const ColumnLayout& layout);

// The leading number of a text as the runtime's Val reads it: blanks
// skipped, digits up to the first other character; 0 without digits.
long long leadingNumber(const std::string& text);

}  // namespace lumi
