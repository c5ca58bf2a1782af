/*
 * Puts the control code at the front of a text into words and fills a command item with the
 * parameters behind it. Both public functions end in describe, which picks a plain table entry, a
 * row of a fixed-place table or one of the readers for tabs, font loads, background colours and
 * fonts. Parameters go into the item on the way, while the description and the lengths come back
 * in an Outcome that DescribeDisplayCommandAt applies last. A background colour calls describe
 * again for the command inside it, bounded by a depth count.
 */
#include "messagemaker/translator/modMMCMDHelper.h"

#include <array>
#include <optional>
#include <vector>

#include "messagemaker/translator/FieldNumbers.h"
#include "messagemaker/translator/clsMMCmdInfo.h"
#include "messagemaker/translator/kvMMTranslatorTypes.h"

namespace lumi {
namespace {

using Params = std::vector<std::string>;

// Positions include the code itself: a parameter starts at 2 after a single code and at 3 after
// code 30 and its sub-code.
struct ParamSpec {
    size_t pos;  // from 1, counted from the command's first character
    size_t width;
    const char* label;
    const char* type;
};

// A command whose parameters stand at fixed places.
struct FixedCommand {
    unsigned char code;  // the single code, or the sub-code after code 30
    size_t minLength;
    size_t taken;  // fewer when the text ends sooner (only the test pattern allows that)
    // Together the parameters must cover every character from the end of the code up to taken,
    // since the item has to give back all it took: for code 30 and 'X' they fill 3 to 5 and 6 to 8
    // of 8.
    std::vector<ParamSpec> params;
    // Receives the values in the order of params. It is a plain function pointer, so the lambdas
    // in the tables cannot capture anything.
    std::string (*describe)(const Params&);
};

// Tells three results apart: tooShort; all defaults, meaning no command; and taken above 0,
// meaning a command even if its description is empty. codeLength counts only the characters that
// become the command string, so a delay has codeLength 2 and taken 6.
struct Outcome {
    bool tooShort = false;
    std::string description;
    size_t codeLength = 0;
    size_t taken = 0;
};

// A position past the end gives an empty text, and a width that runs past the end is cut.
std::string mid(std::string_view s, size_t pos1, size_t width) {
    if (pos1 == 0 || pos1 > s.size()) return {};
    return std::string(s.substr(pos1 - 1, width));
}

// A parameter's text read as a whole number; nullopt when it is none.
std::optional<int> valueOf(const std::string& text) {
    auto v = fieldAsInt16(text);
    if (!v) return std::nullopt;
    return *v;
}

// An unreadable, negative or too large number gives an empty text, which most callers append to
// their opening words.
std::string nameByValue(const std::string& p, const std::vector<const char*>& names) {
    auto v = valueOf(p);
    if (!v || *v < 0 || static_cast<size_t>(*v) >= names.size()) return {};
    return names[static_cast<size_t>(*v)];
}

// The empty first entry gives format 0 an empty description and keeps 1 to 9 at their own index.
const std::vector<const char*> kDateFormats = {
    "",
    "Date Format: MM/DD/YY",
    "Date Format: Month Day, YYYY",
    "Date Format: Day of week, Month Day, YYYY",
    "Date Format: Abbreviated Mon Day",
    "Date Format: Day of Week",
    "Date Format: MONTH DAY, YYYY",
    "Date Format: DAY OF WEEK, MONTH DAY, YYYY",
    "Date Format: ABBREVIATED DAY OF WEEK",
    "Date Format: DAY OF WEEK",
};

// The effect number is the index, so "07" is the wipe from left. The reserved entries keep the
// later names in place.
const std::vector<const char*> kEntryEffects = {
    "Jump on",       "Curtain on",    "Twinkle on",    "Reserved",
    "Reserved",      "Dim on",        "Line Drop",     "Wipe on from left",
    "Left to Right", "Right to Left", "Top to Bottom", "Bottom to Top",
};

const std::vector<const char*> kExitEffects = {
    "Jump off",      "Curtain off",   "Twinkle off",   "Reserved",
    "Reserved",      "Dim off",       "Line Drop",     "Wipe off from left",
    "Left to Right", "Right to Left", "Top to Bottom", "Bottom to Top",
};

// Type 0 has a name here, unlike in kDateFormats.
const std::vector<const char*> kCountdowns = {
    "Total Days", "Years", "Months", "Days", "Hours", "Minutes", "Seconds", "Wait for next Second",
};

// Each name brings its own leading space because it is appended straight to the rotate method.
const std::vector<const char*> kDirections = {"", " Left", " Right", " Up", " Down"};

// One-character commands without parameters, by code.
const std::array<const char*, 32> kPlainCodes = [] {
    // The braces set every entry to null, and a null entry makes describe look further, so codes
    // with parameters must stay unset here.
    std::array<const char*, 32> t{};
    t[0] = "End of File";
    t[2] = "Change color to Black";
    t[3] = "Show Temperature in Celsius";
    t[5] = "Center on Sign";
    t[6] = "Show Temperature in Farhenheit";
    t[7] = "Change color to Green";
    t[9] = "Horizontal Tab";
    t[10] = "Line Feed";
    t[11] = "Blink";
    t[13] = "Carriage Return";
    t[15] = "Center";
    t[17] = "Inverse";
    t[18] = "Change color to Red";
    t[20] = "Show Current Time";
    t[21] = "Left";
    t[22] = "Right";
    t[23] = "Change color to All on current color";
    t[25] = "Change color to Yellow";
    t[26] = "End of File";
    t[29] = "Clear sign";
    t[31] = "Set Background Transparent";
    return t;
}();

// Two-character commands without parameters, by the code after code 30.
const char* plainSubCode(unsigned char k) {
    // The numbers differ from the single codes: 7 alone is green, but 30 and 7 is red, and 30 and
    // 8 is green.
    switch (k) {
        case 1:
            return "Start with current frame";
        case 2:
            return "Display data placed to this point";
        case 3:
            return "Clear to end of line";
        case 6:
            return "Loop End";
        case 7:
            return "Change Color to Red";
        case 8:
            return "Change Color to Green";
        case 9:
            return "Change Color to Blue";
        case 10:
            return "Change Color to Yellow";
        case 11:
            return "Change Color to Magenta";
        case 14:
            return "Change Color to Cyan";
        case 15:
            return "Change Color to White";
        case 17:
            return "Change Color to Black";
        case 20:
            return "Military Time";
        default:
            return nullptr;
    }
}

const std::vector<FixedCommand> kFixedCodes = {
    {1,
     2,
     2,
     {{2, 1, "Border Pixel (1-8)", "AI"}},
     [](const Params& p) { return "Set border with current color at position " + p[0]; }},
    {4,
     2,
     2,
     {{2, 1, "Date Format", "AI"}},
     [](const Params& p) { return nameByValue(p[0], kDateFormats); }},
    {19,
     5,
     5,
     {{2, 2, "Row", "AI"}, {4, 2, "Column", "AI"}},
     [](const Params& p) { return "Set Position to point: (" + p[0] + "," + p[1] + ")"; }},
};

// A row with '0' matches the printable character, not the value 0: code 30 followed by a zero byte
// is no command.
const std::vector<FixedCommand> kFixedSubCodes = {
    {4,
     6,
     6,
     {{3, 4, "Milliseconds", "AI"}},
     [](const Params& p) { return "Delay for " + p[0] + " milliseconds"; }},
    {5,
     5,
     5,
     {{3, 3, "Loop # of Times", "AI"}},
     [](const Params& p) { return "Loop Start. Loop " + p[0] + " times"; }},
    {13,
     3,
     3,
     {{3, 1, "Countdown Type", "AI"}},
     [](const Params& p) {
         return "Show countdown for End of Year: " + nameByValue(p[0], kCountdowns);
     }},
    {19,
     5,
     5,
     {{3, 1, "Window #", "AI"}, {4, 1, "Rotate method", "AI"}, {5, 1, "Direction", "AI"}},
     [](const Params& p) {
         // Only "1" reads as shifting; any other character is worded as barrelling.
         return "Rotate window #" + p[0] + " by " + (p[1] == "1" ? "Shifting" : "Barrelling") +
                nameByValue(p[2], kDirections);
     }},
    // The window number is one character: the command is three characters
    // long, as it is written, so no byte is lost between it and the next item.
    {21,
     3,
     3,
     {{3, 1, "Window #(0 All Sign) (1-8)", "AI"}},
     [](const Params& p) -> std::string {
         auto v = valueOf(p[0]);
         // The command is still taken, but with no description at all.
         if (!v) return {};
         return std::string("Inverse image : ") + (*v == 0 ? " All of Sign" : "Window #" + p[0]);
     }},
    {22,
     4,
     4,
     {{3, 2, "Effect Type", "AI"}},
     [](const Params& p) {
         return "Display data with effect: " + nameByValue(p[0], kEntryEffects);
     }},
    {23,
     4,
     4,
     {{3, 2, "Effect Type", "AI"}},
     [](const Params& p) { return "Remove data with effect: " + nameByValue(p[0], kExitEffects); }},
    {24,
     11,
     11,
     {{3, 1, "Window #", "AI"},
      {4, 2, "Row for Window", "AI"},
      {6, 2, "Row length", "AI"},
      {8, 2, "Column for Window", "AI"},
      {10, 2, "Column Length", "AI"}},
     [](const Params& p) {
         // The parameters come as row, row length, column, column length, and the text pairs first
         // with third and second with fourth: 02 03 04 05 gives (02,04) - (03,05).
         return "Define Rotation Window #" + p[0] + " (" + p[1] + "," + p[3] + ") - (" + p[2] +
                "," + p[4] + ")";
     }},
    {25,
     4,
     4,
     {{3, 2, "Brightness Level/Option", "AS"}},
     [](const Params& p) -> std::string {
         // Other text is shown as it was read, without a check that it is a number.
         if (p[0] == "RR") return "Brightness Level : Restore";
         if (p[0] == "SS") return "Brightness Level : Save";
         return "Brightness Level : " + p[0];
     }},
    {'0',
     3,
     3,
     {{3, 1, "Scroll Clear Option", "AI"}},
     [](const Params& p) {
         // "0" means TRUE here, and any other character FALSE.
         return std::string("Scroll Clear. Clear Before Scroll: ") +
                (p[0] == "0" ? "TRUE" : "FALSE");
     }},
    {'1',
     4,
     4,
     {{3, 2, "Scroll Repeat # Times", "AI"}},
     [](const Params& p) { return "Scroll Repeat " + p[0] + " times"; }},
    {'3',
     3,
     3,
     {{3, 1, "Scroll Speed", "AI"}},
     [](const Params& p) {
         // Any character except "1" and "2" counts as slow.
         return std::string("Set scroll speed to ") + (p[0] == "1"   ? "Fast"
                                                       : p[0] == "2" ? "Medium"
                                                                     : "Slow");
     }},
    {'U',
     4,
     4,
     {{3, 2, "Counter Number", "AI"}},
     [](const Params& p) { return "Show counter #" + p[0]; }},
    {'V',
     5,
     5,
     {{3, 3, "Cell Variable", "AI"}},
     [](const Params& p) { return "Show Cell Var #" + p[0]; }},
    {'W',
     3,
     3,
     {{3, 1, "Scroll Variables?", "AI"}},
     [](const Params& p) {
         return std::string("Scroll Variables: ") + (p[0] == "0"
                                                         ? "Scroll all text and cell variables"
                                                     : p[0] == "1" ? "Scroll Text Variables"
                                                                   : "Scroll Cell Variables");
     }},
    {'X',
     8,
     8,
     {{3, 3, "Absolute Row", "AI"}, {6, 3, "Absolute Column", "AI"}},
     [](const Params& p) { return "Absolute Position Set to:(" + p[0] + "," + p[1] + ")"; }},
    {'a',
     2,
     3,
     {{3, 1, "Test Pattern Type", "AI"}},
     [](const Params& p) { return "Run Test Pattern: " + p[0]; }},
    {'w',
     14,
     14,
     {{3, 3, "Col for Window", "AI"},
      {6, 3, "Row for Window", "AI"},
      {9, 3, "Right Col of Window", "AI"},
      {12, 3, "Bottom Row of Window", "AI"}},
     [](const Params& p) {
         return "Define Text Window (" + p[0] + "," + p[1] + ") - (" + p[2] + "," + p[3] + ")";
     }},
};

// The first row with the code wins, so a second row for the same code would have no effect.
const FixedCommand* findFixed(const std::vector<FixedCommand>& table, unsigned char code) {
    for (const FixedCommand& c : table)
        if (c.code == code) return &c;
    return nullptr;
}

// Parameters are numbered from 1. Each caller sets TotalParams to cover `i` beforehand; keep that
// order.
void setParam(clsMMCmdInfo& cmd, int16_t i, const std::string& value, const char* label,
              const char* type) {
    cmd.CommandParams(i, value);
    cmd.CommandParamDescription(i, label);
    cmd.CommandParamDataTypes(i, type);
}

Outcome runFixed(std::string_view t, clsMMCmdInfo& cmd, const FixedCommand& c, size_t codeLength) {
    Outcome o;
    // Checked before the item is touched, so a text that is too short leaves its parameters alone.
    if (t.size() < c.minLength) {
        o.tooShort = true;
        return o;
    }
    Params values;
    cmd.TotalParams(static_cast<int16_t>(c.params.size()));
    for (size_t i = 0; i < c.params.size(); ++i) {
        const ParamSpec& ps = c.params[i];
        values.push_back(mid(t, ps.pos, ps.width));
        setParam(cmd, static_cast<int16_t>(i + 1), values.back(), ps.label, ps.type);
    }
    o.description = c.describe(values);
    o.codeLength = codeLength;
    // Code 30 and 'a' at the end of the text make 2 characters where the row says 3, so 2 are
    // taken and the parameter is empty.
    o.taken = std::min(c.taken, t.size());
    return o;
}

// Needed early because backgroundColour and describe call each other.
Outcome describe(std::string_view t, clsMMCmdInfo& cmd, int16_t& textSize, int depth);

Outcome tabTable(std::string_view t, clsMMCmdInfo& cmd) {
    Outcome o;
    if (t.size() < 2) {
        o.tooShort = true;
        return o;
    }
    // Each stop is kept with the comma in front of it, so the bytes come back whole.
    std::vector<std::string> stops;
    size_t pos = 2;  // 0-based index of the next character
    while (pos < t.size() && t[pos] == ',') {
        // The character after a comma belongs to the stop whatever it is, even another comma:
        // "A,,X" gives the stop ",," and leaves X. A comma that ends the text is a stop of one
        // character.
        size_t width = pos + 1 < t.size() ? 2 : 1;
        stops.emplace_back(t.substr(pos, width));
        pos += width;
    }
    cmd.TotalParams(static_cast<int16_t>(1 + stops.size()));
    setParam(cmd, 1, mid(t, 2, 1), "Tab table", "AI");
    for (size_t i = 0; i < stops.size(); ++i)
        setParam(cmd, static_cast<int16_t>(i + 2), stops[i], "Tabstop Setting", "AI");
    o.taken = pos;
    o.codeLength = 1;
    o.description = "Set tabs " + std::string(t.substr(1, pos - 1));
    return o;
}

// The first header character says how many table characters follow: "3ABxyzQ" after the code gives
// 3, so 7 characters are taken and Q stays. The header is stored before the second length check,
// so a table cut short has already changed the item's parameters although nothing is taken.
Outcome customFontLoad(std::string_view t, clsMMCmdInfo& cmd) {
    Outcome o;
    if (t.size() < 4) {
        o.tooShort = true;
        return o;
    }
    cmd.TotalParams(3);
    std::string p1 = mid(t, 2, 1), p2 = mid(t, 3, 1), p3 = mid(t, 4, 1);
    setParam(cmd, 1, p1, "# of Characters in Font Set", "BI");
    setParam(cmd, 2, p2, "Font Width", "BI");
    setParam(cmd, 3, p3, "Font Height", "BI");
    // A count that is no digit is read as 0, which gives an empty table. p1 has a character
    // because of the length check above.
    size_t n = (p1[0] >= '0' && p1[0] <= '9') ? static_cast<size_t>(p1[0] - '0') : 0;
    if (t.size() < 4 + n) {
        o.tooShort = true;
        return o;
    }
    cmd.TotalParams(4);
    setParam(cmd, 4, mid(t, 5, n), "Character Table", "AS");
    o.description =
        "Load custom font of " + p1 + " characters " + p2 + " width x " + p3 + " height";
    o.taken = 4 + n;
    o.codeLength = 1;
    return o;
}

// A code 24 with nothing after it is a whole command with an empty colour, as
// it is when a non-command follows: the item then describes the same from its
// own bytes.
Outcome backgroundColour(std::string_view t, clsMMCmdInfo& cmd, int depth) {
    Outcome o;
    cmd.TotalParams(1);
    std::string nestedDescription;
    size_t nestedTaken = 0;
    // Without the limit, a long run of code 24 would recurse once for each character. Depths 0 to
    // 32 let one command take up to 33 of them.
    if (depth < kMaxNestedColours) {
        // The inner command fills an item and a size of its own, so a font selection inside a
        // colour does not change the caller's text size.
        clsMMCmdInfo scratch;
        int16_t scratchSize = 0;
        Outcome nested = describe(t.substr(1), scratch, scratchSize, depth + 1);
        if (!nested.tooShort) {
            nestedDescription = nested.description;
            nestedTaken = nested.taken;
        }
    }
    setParam(cmd, 1, std::string(t.substr(1, nestedTaken)), "Color", "COLOR");
    o.description = "Set background color: " + nestedDescription;
    o.taken = 1 + nestedTaken;
    o.codeLength = 1;
    return o;
}

Outcome fontSelection(std::string_view t, clsMMCmdInfo& cmd, int16_t& textSize) {
    Outcome o;
    if (t.size() < 2) {
        o.tooShort = true;
        return o;
    }
    cmd.TotalParams(1);
    std::string p1 = mid(t, 2, 1);
    setParam(cmd, 1, p1, "Font", "AI");
    o.taken = 2;
    o.codeLength = 1;
    // Both tables are indexed by the digit, and entry 3 only holds the place. Digits and sizes run
    // in different orders: 1 gives SixteenXSixteen, which is 2, and 2 gives FiveXSeven, which is
    // 1.
    static const char* const kNames[] = {
        "Select Font: 6x8 fixed",      "Select Font: 16x16 variable",
        "Select Font: 5x7 fixed",      nullptr,
        "Select Font: 24x24 variable", "Select Font: 24x32 variable"};
    static const int16_t kSizes[] = {MM_TEXT_SIZE::SixXEight,
                                     MM_TEXT_SIZE::SixteenXSixteen,
                                     MM_TEXT_SIZE::FiveXSeven,
                                     MM_TEXT_SIZE::CustomFont,
                                     MM_TEXT_SIZE::TwentyFourXTwentyFour,
                                     MM_TEXT_SIZE::TwentyFourXThirtyTwo};
    char c = p1[0];
    if (c < '0' || c > '9') return o;  // taken with an empty description
    int digit = c - '0';
    // Digits 6 to 9 are taken too and become the text size as they are.
    if (digit >= 6) {
        o.description = "Unknown font " + p1;
        textSize = static_cast<int16_t>(digit);
        return o;
    }
    if (digit != 3) {
        o.description = kNames[digit];
        textSize = kSizes[digit];
        return o;
    }
    // Shorter than four characters it is taken as a selection without a
    // file name, as it is when no name follows: the item then describes the
    // same from its own bytes, also inside a background colour.
    if (t.size() == 4) {
        o.taken = 4;
    } else if (size_t at = t.find("CFF"); at != std::string_view::npos) {
        // The name runs through the first CFF in all the remaining text. In "3F24X1632.CFFHELLO"
        // after the code it is found at index 11, so 14 characters are taken and HELLO stays.
        o.taken = at + 3;
    }
    cmd.TotalParams(2);
    // Without a name taken is still 2, so the second parameter exists but is empty.
    std::string p2 = std::string(t.substr(2, o.taken - 2));
    setParam(cmd, 2, p2, "Custom Font #", "AI");
    o.description = "Select Font: custom font #" + p2;
    textSize = MM_TEXT_SIZE::CustomFont;
    return o;
}

Outcome describe(std::string_view t, clsMMCmdInfo& cmd, int16_t& textSize, int depth) {
    Outcome o;
    if (t.empty()) {
        o.tooShort = true;  // nothing changes
        return o;
    }
    auto code = static_cast<unsigned char>(t[0]);
    // The default result makes the caller clear the item's command string and description, unlike
    // tooShort. This check also keeps the index into kPlainCodes below 32.
    if (code >= 32 || code == 14 || code == 16 || code == 27) return o;
    if (code == 30) {
        if (t.size() < 2) {
            o.tooShort = true;
            return o;
        }
        auto k = static_cast<unsigned char>(t[1]);
        if (const char* d = plainSubCode(k)) {
            o.description = d;
        } else if (k >= 'A' && k <= 'T') {
            // 'A' is 65, so the letters A to T give variables 1 to 20.
            o.description = "Variable " + std::to_string(k - 64);
        } else if (const FixedCommand* c = findFixed(kFixedSubCodes, k)) {
            return runFixed(t, cmd, *c, 2);
        } else {
            return o;
        }
        o.codeLength = o.taken = 2;
        return o;
    }
    if (const char* d = kPlainCodes[code]) {
        o.description = d;
        o.codeLength = o.taken = 1;
        return o;
    }
    // The length of these commands depends on their text, so they cannot stand in the fixed-place
    // tables.
    switch (code) {
        case 8:
            return tabTable(t, cmd);
        case 12:
            return customFontLoad(t, cmd);
        case 24:
            return backgroundColour(t, cmd, depth);
        case 28:
            return fontSelection(t, cmd, textSize);
        default:
            break;
    }
    if (const FixedCommand* c = findFixed(kFixedCodes, code)) return runFixed(t, cmd, *c, 1);
    return o;
}

}  // namespace

std::string DescribeDisplayCommandAt(std::string_view text, clsMMCmdInfo& cmd, int16_t& textSize,
                                     size_t& taken) {
    taken = 0;
    Outcome o = describe(text, cmd, textSize, 0);
    // The old command string and description stay, whereas a text without a command goes on and
    // sets both to empty.
    if (o.tooShort) return {};
    cmd.CommandDescription(o.description);
    cmd.CommandString(std::string(text.substr(0, o.codeLength)));
    taken = o.taken;
    return o.description;
}

std::string DescribeDisplayCommand(std::string& sCmd, clsMMCmdInfo& cmd, int16_t& textSize) {
    size_t taken = 0;
    std::string description = DescribeDisplayCommandAt(sCmd, cmd, textSize, taken);
    // Comes last because the view passed on points into sCmd; the item was given copies.
    sCmd.erase(0, taken);
    return description;
}

}  // namespace lumi
