/*
 * Supplies the headers, cell texts and saved layout for the display list. A row is read from the
 * database's current display, and positions and widths are kept in the registry under numbered
 * keys. Stored text passes through leadingNumber, and unusable values are replaced by defaults.
 */
#include "dialogs/choosers/DisplayColumns.h"

#include <cctype>
#include <climits>

#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/shared/modSignCodes.h"
#include "platform/RegAccess.h"

namespace lumi {
namespace {
constexpr const char* kLayoutApp = "Lumicue3";
constexpr const char* kLayoutSection = "Display Select";

int16_t typeCode(const std::string& text) {
    const long long n = leadingNumber(text);
    // A number too large for 16 bits becomes 0 instead of wrapping: "40000" would otherwise turn
    // into -25536.
    return static_cast<int16_t>(n > SHRT_MAX ? 0 : n);
}
}  // namespace

// The order must match the indexes filled in displayRowTexts and the width arrays.
const std::array<const char*, kDisplayColumns>& displayColumnHeaders() {
    static const std::array<const char*, kDisplayColumns> headers{
        "Display Name",      "Display Type",    "Height", "Width",
        "Connection Method", "Connection Info", "ID"};
    return headers;
}

DisplayRowTexts displayRowTexts(const DisplayDatabaseClass& db, bool zqxName) {
    DisplayRowTexts row;
    row[0] = db.DisplayName();
    row[1] = SignTypeName(typeCode(db.DisplayType()));
    // The prefix test looks at the start of the description alone and replaces the type name set
    // above.
    if (zqxName && db.AppDesc().rfind("ZQX", 0) == 0) row[1] = "Zantor-HD";
    row[2] = std::to_string(db.DisplayHeight());
    row[3] = std::to_string(db.DisplayWidth());
    row[4] = DisplayDatabaseClass::TranslateConnectionMethodToString(db.ConnectionMethod());
    row[5] = db.GetConnectionInfoInString();
    row[6] = db.DisplayIDs();
    return row;
}

// Skips blanks even between digits and stops at any other character: "1 2x3" gives 12, "-5" gives
// 0.
long long leadingNumber(const std::string& text) {
    long long n = 0;
    bool any = false;
    for (char c : text) {
        if (c == ' ' || c == '\t') continue;
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        any = true;
        // Further digits are ignored once another could overflow. The result stays huge, so the
        // range checks of the callers still reject it.
        if (n < LLONG_MAX / 10 - 10) n = n * 10 + (c - '0');
    }
    return any ? n : 0;
}

ColumnLayout loadColumnLayout(const std::array<int, kDisplayColumns>& designedTwips) {
    ColumnLayout layout;
    for (int n = 1; n <= kDisplayColumns; ++n) {
        const std::string key = std::to_string(n);
        long long pos = leadingNumber(GetRegValue(kLayoutApp, kLayoutSection, "Header" + key, "0"));
        // An absent or out-of-range position falls back to the column's own number, so a stored
        // "9" for column 2 becomes 2.
        if (pos < 1 || pos > kDisplayColumns) pos = n;
        layout.position[n - 1] = static_cast<int>(pos);
        const std::string width = GetRegValue(kLayoutApp, kLayoutSection, "HeaderWidth" + key, "");
        long long w = leadingNumber(width);
        // The upper limit also ensures that the value fits the cast to int.
        if (width.empty() || w <= 0 || w > 1000000) w = designedTwips[n - 1];
        layout.widthTwips[n - 1] = static_cast<int>(w);
    }
    return layout;
}

// Uses the same keys as loadColumnLayout: they count from 1, the arrays from 0.
void saveColumnLayout(const ColumnLayout& layout) {
    for (int n = 1; n <= kDisplayColumns; ++n) {
        const std::string key = std::to_string(n);
        SetRegValue(kLayoutApp, kLayoutSection, "Header" + key,
                    std::to_string(layout.position[n - 1]));
        SetRegValue(kLayoutApp, kLayoutSection, "HeaderWidth" + key,
                    std::to_string(layout.widthTwips[n - 1]));
    }
}

}  // namespace lumi
