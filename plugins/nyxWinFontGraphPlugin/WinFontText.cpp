/*
 * Replaces the variables in rich-text code by their values, fits a selection to whole variables
 * and derives the path of a bitmap's twin. The functions keep no state and count in bytes of the
 * strings given. ReplaceChar edits its argument in place, dates first through FormatVariableDate,
 * then the table rows in their order. SelectWholeVariable tests the end of the selection, then its
 * start, then whether it lies inside a variable, and a later test sees what an earlier one
 * widened.
 */
#include "plugins/nyxWinFontGraphPlugin/WinFontText.h"

#include <algorithm>

#include "platform/DateTime.h"
#include "platform/Text.h"

namespace lumi::winfont {

std::string FormatVariableDate(const std::tm& when, const std::string& pattern) {
    if (pattern.empty()) return formatDate(when, "m/d/yyyy h:nn:ss AM/PM");
    // "AMPM" stands for the morning or afternoon designator.
    return formatDate(when, replaceAll(pattern, "AMPM", "AM/PM"));
}

std::string ReplaceChar(std::string& s, const SpecialCharTable& table, const std::tm& when) {
    for (size_t pos = 0;;) {
        const size_t open = s.find("[dt", pos);
        if (open == std::string::npos) break;
        const size_t close = s.find(']', open);
        if (close == std::string::npos) break;
        // For "[dth:nn]" at 0 the bracket closes at 7, so the pattern is the 4 characters "h:nn"
        // and 8 characters are replaced.
        const std::string value = FormatVariableDate(when, s.substr(open + 3, close - open - 3));
        s.replace(open, close - open + 1, value);
        pos = open + value.size();
    }
    // Each row searches from the start again, so it can also replace a marker that an earlier
    // value brought in; the order of the rows matters.
    for (const auto& [marker, value] : table) {
        if (marker.empty()) continue;
        for (size_t pos = 0;;) {
            const size_t at = s.find(marker, pos);
            if (at == std::string::npos) break;
            const size_t close = s.find(']', at);
            if (close == std::string::npos) break;
            s.replace(at, close - at + 1, value);
            // Going on behind the value keeps a value that holds its own marker from being
            // replaced without end.
            pos = at + value.size();
        }
    }
    return s;
}

Selection SelectWholeVariable(const std::string& text, int selStart, int selLength,
                              bool menuGuard) {
    const int size = static_cast<int>(text.size());
    int s = std::clamp(selStart, 0, size);
    int l = std::clamp(selLength, 0, size - s);
    // Taken before any widening, so a guarded result is the caller's own selection, merely clamped
    // to the text.
    Selection guarded{s, l, false};
    auto spanForward = [&](int from) {  // characters other than "]" from `from`
        int k = 0;
        while (from + k < size && text[static_cast<size_t>(from + k)] != ']') ++k;
        return k;
    };
    // 1. The selection ends inside a variable.
    {
        const std::string sel = text.substr(static_cast<size_t>(s), static_cast<size_t>(l));
        const size_t open = sel.rfind('[');
        const size_t close = sel.rfind(']');
        if (open != std::string::npos && (close == std::string::npos || close < open)) {
            if (menuGuard) return guarded;
            // In "a[tc]b" a selection at 0 of length 2 ends after "[". Two characters stand before
            // "]", so the length becomes 2 + 2 + 1 = 5, "a[tc]".
            l = std::min(spanForward(s + l) + l + 1, size - s);
        }
    }
    // 2. The selection starts inside a variable.
    {
        const std::string sel = text.substr(static_cast<size_t>(s), static_cast<size_t>(l));
        const size_t close = sel.find(']');
        const size_t open = sel.find('[');
        if (close != std::string::npos && (open == std::string::npos || open > close)) {
            if (menuGuard) return guarded;
            const int end = s + l;
            int from = s;
            while (from > 0 && text[static_cast<size_t>(from - 1)] != '[') --from;
            // `from` stands just behind the "[", hence the step back. In "a[tc]b" start 2, length
            // 4 becomes start 1, length 5; the end stays put. With no "[" before it the start
            // becomes 0.
            const int start = std::max(from - 1, 0);
            return {start, end - start, true};
        }
    }
    // 3. and 4. A selection lying inside a variable.
    if (l > 0) {
        // A bare caret does not get here and stays where it is. In "a[tc]b" the selected "t"
        // (start 2, length 1) becomes "[tc]" (start 1, length 4).
        const std::string before = text.substr(0, static_cast<size_t>(s));
        const size_t open = before.rfind('[');
        const size_t close = before.rfind(']');
        if (open != std::string::npos && (close == std::string::npos || open > close)) {
            if (menuGuard) return guarded;
            const size_t p = text.find('[', static_cast<size_t>(s) + 1);
            const size_t q = text.find(']', static_cast<size_t>(s) + 1);
            const bool nextIsClose = (q != std::string::npos && p == std::string::npos) ||
                                     (p != std::string::npos && q != std::string::npos && q < p) ||
                                     (p != std::string::npos && q == std::string::npos);
            if (nextIsClose) {
                const int from = static_cast<int>(open);
                return {from, std::min(spanForward(from) + 1, size - from), true};
            }
        }
    }
    return {s, l, true};
}

std::string TwinOf(const std::string& bitmapPath) {
    // Also keeps the subtraction below from wrapping. "page.bmp" gives "page.rtf"; the dot itself
    // is not looked for.
    if (bitmapPath.size() <= 3) return {};
    return bitmapPath.substr(0, bitmapPath.size() - 3) + "rtf";
}

}  // namespace lumi::winfont
