#pragma once

// The text rules of the Windows-font editor that need no window: the
// variables of a rich-text code replaced by their values, and the selection
// rule that keeps a variable whole.

#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace lumi::winfont {

// Rows of markers and their replacement texts ("[tc", "21").
using SpecialCharTable = std::vector<std::pair<std::string, std::string>>;

// The date and time as a "[dt" variable's pattern gives it; an empty pattern
// gives the general date and time ("m/d/yyyy h:nn:ss AM/PM").
std::string FormatVariableDate(const std::tm& when, const std::string& pattern);

// Replaces, in `strTextRTF` and in its result, every "[dt<pattern>]" by the
// date and time `when` formatted with the pattern, then for each table row
// everything from its marker through the next "]" by the row's text. The
// search goes on after each inserted text; rows with an empty marker are
// skipped. Letter case matters.
std::string ReplaceChar(std::string& strTextRTF, const SpecialCharTable& table,
                        const std::tm& when);

// The selection after the rule that keeps variables ("[" up to the next "]")
// whole. With `menuGuard` a selection that cuts into a variable keeps its
// place and turns the font and colour items off; otherwise it is widened.
struct Selection {
    int start = 0;
    int length = 0;
    bool fontItemsEnabled = true;
};
Selection SelectWholeVariable(const std::string& text, int selStart, int selLength, bool menuGuard);

// The twin of a bitmap: the path with its last three characters replaced by
// "rtf"; empty for a path of three characters or fewer.
std::string TwinOf(const std::string& bitmapPath);

}  // namespace lumi::winfont
