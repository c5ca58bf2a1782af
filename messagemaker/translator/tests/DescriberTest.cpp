// The display command describer against the command tables.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messagemaker/translator/clsMMCmdInfo.h"
#include "messagemaker/translator/modMMCMDHelper.h"

namespace lumi {
namespace {

// What one parameter must hold after the call, in the order in which the item numbers them.
struct Param {
    std::string value, label, type;
};

// One command and all that describing it must give. A delay, for example, takes 6 characters, of
// which 2 form the command string and 4 the parameter.
struct Row {
    // Becomes part of the test's name in gtest, so it must be unique and made of letters, digits
    // or underscores.
    std::string name;
    std::string input;  // the command followed by whatever comes after it
    std::string description;
    size_t taken;
    size_t codeLength;
    std::vector<Param> params;
    int textSize = -1;  // -1: the describer leaves it as passed (99)
};

// Uses the count and character constructor, so code 0 gives a string of one zero byte and not an
// empty one.
std::string esc(int code) { return std::string(1, static_cast<char>(code)); }

// Opens each two-character command; the character after it picks which one.
const std::string k30 = esc(30);

// Many inputs end in a Q that is not part of the command, so taking one character too many shows
// in the remaining text. Inputs without it end with the command and try the exact length instead.
std::vector<Row> rows() {
    std::vector<Row> r;
    // One-character commands without parameters; a letter follows each.
    const std::vector<std::pair<int, const char*>> plain = {
        {0, "End of File"},
        {2, "Change color to Black"},
        {3, "Show Temperature in Celsius"},
        {5, "Center on Sign"},
        {6, "Show Temperature in Farhenheit"},
        {7, "Change color to Green"},
        {9, "Horizontal Tab"},
        {10, "Line Feed"},
        {11, "Blink"},
        {13, "Carriage Return"},
        {15, "Center"},
        {17, "Inverse"},
        {18, "Change color to Red"},
        {20, "Show Current Time"},
        {21, "Left"},
        {22, "Right"},
        {23, "Change color to All on current color"},
        {25, "Change color to Yellow"},
        {26, "End of File"},
        {29, "Clear sign"},
        {31, "Set Background Transparent"},
    };
    for (auto [code, d] : plain)
        r.push_back({"code" + std::to_string(code), esc(code) + "Q", d, 1, 1, {}});

    // The digit is a parameter and not part of the command string, hence 2 characters taken but a
    // code length of 1.
    r.push_back({"border",
                 esc(1) + "5Q",
                 "Set border with current color at position 5",
                 2,
                 1,
                 {{"5", "Border Pixel (1-8)", "AI"}}});
    const char* dates[] = {"Date Format: MM/DD/YY",
                           "Date Format: Month Day, YYYY",
                           "Date Format: Day of week, Month Day, YYYY",
                           "Date Format: Abbreviated Mon Day",
                           "Date Format: Day of Week",
                           "Date Format: MONTH DAY, YYYY",
                           "Date Format: DAY OF WEEK, MONTH DAY, YYYY",
                           "Date Format: ABBREVIATED DAY OF WEEK",
                           "Date Format: DAY OF WEEK"};
    // The array starts at 0 and the formats at 1, hence i - 1.
    for (int i = 1; i <= 9; ++i) {
        std::string d = std::to_string(i);
        r.push_back({"date" + d, esc(4) + d, dates[i - 1], 2, 1, {{d, "Date Format", "AI"}}});
    }
    // 0 is a number without a format, and the X in the next row is no number. Both are taken with
    // an empty description, which differs from no command: the command string and the parameter
    // are still set.
    r.push_back({"dateZero", esc(4) + "0Q", "", 2, 1, {{"0", "Date Format", "AI"}}});
    r.push_back({"dateLetter", esc(4) + "XQ", "", 2, 1, {{"X", "Date Format", "AI"}}});

    // The carriage return is no comma, so it ends the list: the code, A, ",B" and ",C" make 6
    // characters.
    r.push_back({"tabs",
                 esc(8) + "A,B,C" + esc(13),
                 "Set tabs A,B,C",
                 6,
                 1,
                 {{"A", "Tab table", "AI"},
                  {",B", "Tabstop Setting", "AI"},
                  {",C", "Tabstop Setting", "AI"}}});
    // The list of stops may be empty; the tab table character alone is enough.
    r.push_back({"tabsSelectorOnly", esc(8) + "A", "Set tabs A", 2, 1, {{"A", "Tab table", "AI"}}});
    // The comma is kept as a stop of its own, or the item could not give back all 3 characters.
    r.push_back({"tabsTrailingComma",
                 esc(8) + "A,",
                 "Set tabs A,",
                 3,
                 1,
                 {{"A", "Tab table", "AI"}, {",", "Tabstop Setting", "AI"}}});
    // The second comma is the character of the first stop and starts no new one. X has no comma in
    // front of it and stays.
    r.push_back({"tabsCommaStop",
                 esc(8) + "A,,X",
                 "Set tabs A,,",
                 4,
                 1,
                 {{"A", "Tab table", "AI"}, {",,", "Tabstop Setting", "AI"}}});

    // The code, three header characters and the three table characters announced by the 3 make 7.
    r.push_back({"customFontLoad",
                 esc(12) + "3ABxyzQ",
                 "Load custom font of 3 characters A width x B height",
                 7,
                 1,
                 {{"3", "# of Characters in Font Set", "BI"},
                  {"A", "Font Width", "BI"},
                  {"B", "Font Height", "BI"},
                  {"xyz", "Character Table", "AS"}}});
    // X is no digit and counts as 0, so the table parameter is present but empty.
    r.push_back({"customFontLoadNoDigit",
                 esc(12) + "XABQ",
                 "Load custom font of X characters A width x B height",
                 4,
                 1,
                 {{"X", "# of Characters in Font Set", "BI"},
                  {"A", "Font Width", "BI"},
                  {"B", "Font Height", "BI"},
                  {"", "Character Table", "AS"}}});

    // Row and column are split by position, two characters each, and keep their leading zeros.
    r.push_back({"position",
                 esc(19) + "0112Q",
                 "Set Position to point: (01,12)",
                 5,
                 1,
                 {{"01", "Row", "AI"}, {"12", "Column", "AI"}}});

    r.push_back({"backgroundRed",
                 esc(24) + esc(18) + "Q",
                 "Set background color: Change color to Red",
                 2,
                 1,
                 {{esc(18), "Color", "COLOR"}}});
    // The colour is itself a two-character command, so 3 characters are taken. The code length
    // stays 1, as only code 24 goes into the command string.
    r.push_back({"backgroundBlue",
                 esc(24) + k30 + esc(9) + "Q",
                 "Set background color: Change Color to Blue",
                 3,
                 1,
                 {{k30 + esc(9), "Color", "COLOR"}}});
    // Q is no command, so it stays in the text and the colour is empty, but code 24 is still
    // taken.
    r.push_back({"backgroundNone",
                 esc(24) + "Q",
                 "Set background color: ",
                 1,
                 1,
                 {{"", "Color", "COLOR"}}});
    // The nested text is empty and therefore too short, which must give the same result as the Q
    // in the row above.
    r.push_back(
        {"backgroundAlone", esc(24), "Set background color: ", 1, 1, {{"", "Color", "COLOR"}}});
    // The second code 24 is a whole command by itself and becomes the colour of the first; its own
    // colour is empty.
    r.push_back({"backgroundNestedNone",
                 esc(24) + esc(24) + "Q",
                 "Set background color: Set background color: ",
                 2,
                 1,
                 {{esc(24), "Color", "COLOR"}}});
    // The outer parameter holds both inner characters, and the description repeats its opening
    // words for each level.
    r.push_back({"backgroundNested",
                 esc(24) + esc(24) + esc(7),
                 "Set background color: Set background color: Change color to Green",
                 3,
                 1,
                 {{esc(24) + esc(7), "Color", "COLOR"}}});
    // The nested font selection does not change the caller's text size.
    r.push_back({"backgroundFont",
                 esc(24) + esc(28) + "4",
                 "Set background color: Select Font: 24x24 variable",
                 3,
                 1,
                 {{esc(28) + "4", "Color", "COLOR"}}});

    // Digit, description and expected text size. Digits 1 and 2 give sizes 2 and 1, since the
    // sizes are numbered in another order. Digit 3 is missing because it can take a font name and
    // has rows of its own below.
    const std::vector<std::tuple<std::string, const char*, int>> fonts = {
        {"0", "Select Font: 6x8 fixed", 0},
        {"1", "Select Font: 16x16 variable", 2},
        {"2", "Select Font: 5x7 fixed", 1},
        {"4", "Select Font: 24x24 variable", 3},
        {"5", "Select Font: 24x32 variable", 4},
        {"6", "Unknown font 6", 6},
        {"7", "Unknown font 7", 7},
        {"8", "Unknown font 8", 8},
        {"9", "Unknown font 9", 9},
    };
    for (auto& [p, d, size] : fonts)
        r.push_back({"font" + p, esc(28) + p + "Q", d, 2, 1, {{p, "Font", "AI"}}, size});
    // No text size is given, so the caller's value must survive a font that is no digit.
    r.push_back({"fontLetter", esc(28) + "XQ", "", 2, 1, {{"X", "Font", "AI"}}});
    // Code and digit take 2 characters and the name up to the end of CFF takes 12, which makes 14
    // and leaves HELLO.
    r.push_back({"customFont",
                 esc(28) + "3F24X1632.CFFHELLO",
                 "Select Font: custom font #F24X1632.CFF",
                 14,
                 1,
                 {{"3", "Font", "AI"}, {"F24X1632.CFF", "Custom Font #", "AI"}},
                 5});
    // No CFF follows, so the letters stay in the text. The size still becomes 5, and the second
    // parameter exists but is empty.
    r.push_back({"customFontNoName",
                 esc(28) + "3ABCDE",
                 "Select Font: custom font #",
                 2,
                 1,
                 {{"3", "Font", "AI"}, {"", "Custom Font #", "AI"}},
                 5});
    // With three characters in all, neither the four-character rule nor the search for CFF finds a
    // name, so A stays.
    r.push_back({"customFontAtTheEnd",
                 esc(28) + "3A",
                 "Select Font: custom font #",
                 2,
                 1,
                 {{"3", "Font", "AI"}, {"", "Custom Font #", "AI"}},
                 5});
    // The nested selection finds no name, so its code and digit are the whole colour and ABCDE
    // stays.
    r.push_back({"customFontInColour",
                 esc(24) + esc(28) + "3ABCDE",
                 "Set background color: Select Font: custom font #",
                 3,
                 1,
                 {{esc(28) + "3", "Color", "COLOR"}}});
    // Four characters is the one length at which a name is taken without CFF.
    r.push_back({"customFontFourChars",
                 esc(28) + "3AB",
                 "Select Font: custom font #AB",
                 4,
                 1,
                 {{"3", "Font", "AI"}, {"AB", "Custom Font #", "AI"}},
                 5});

    // Two-character commands without parameters.
    const std::vector<std::pair<int, const char*>> plain2 = {
        {1, "Start with current frame"}, {2, "Display data placed to this point"},
        {3, "Clear to end of line"},     {6, "Loop End"},
        {7, "Change Color to Red"},      {8, "Change Color to Green"},
        {9, "Change Color to Blue"},     {10, "Change Color to Yellow"},
        {11, "Change Color to Magenta"}, {14, "Change Color to Cyan"},
        {15, "Change Color to White"},   {17, "Change Color to Black"},
        {20, "Military Time"},
    };
    // Both characters form the command string, so taken and code length are both 2.
    for (auto [k, d] : plain2)
        r.push_back({"sub" + std::to_string(k), k30 + esc(k) + "Q", d, 2, 2, {}});
    // The 9 is ordinary text and must stay; the variable's number comes from the letter alone, 1
    // for A up to 20 for T.
    for (int k = 'A'; k <= 'T'; ++k)
        r.push_back({std::string("variable") + char(k),
                     k30 + esc(k) + "9",
                     "Variable " + std::to_string(k - 64),
                     2,
                     2,
                     {}});

    // The number is shown as it was read, so 0250 does not become 250.
    r.push_back({"delay",
                 k30 + esc(4) + "0250Q",
                 "Delay for 0250 milliseconds",
                 6,
                 2,
                 {{"0250", "Milliseconds", "AI"}}});
    r.push_back({"loop",
                 k30 + esc(5) + "003Q",
                 "Loop Start. Loop 003 times",
                 5,
                 2,
                 {{"003", "Loop # of Times", "AI"}}});
    const char* countdowns[] = {"Total Days", "Years",   "Months",  "Days",
                                "Hours",      "Minutes", "Seconds", "Wait for next Second"};
    // The types start at 0, so here the array index is the type itself.
    for (int i = 0; i <= 7; ++i) {
        std::string d = std::to_string(i);
        r.push_back({"countdown" + d,
                     k30 + esc(13) + d,
                     std::string("Show countdown for End of Year: ") + countdowns[i],
                     3,
                     2,
                     {{d, "Countdown Type", "AI"}}});
    }
    // A number past the last name loses only the name; the opening words stay, with their trailing
    // space.
    r.push_back({"countdown9",
                 k30 + esc(13) + "9",
                 "Show countdown for End of Year: ",
                 3,
                 2,
                 {{"9", "Countdown Type", "AI"}}});
    // Direction 0 has an empty name and 5 is past the last one, so neither adds anything to the
    // description.
    const char* directions[] = {"", " Left", " Right", " Up", " Down", ""};
    for (int i = 0; i <= 5; ++i) {
        std::string d = std::to_string(i);
        r.push_back(
            {"rotateShift" + d,
             k30 + esc(19) + "31" + d,
             std::string("Rotate window #3 by Shifting") + directions[i],
             5,
             2,
             {{"3", "Window #", "AI"}, {"1", "Rotate method", "AI"}, {d, "Direction", "AI"}}});
    }
    // Method 2 stands for all characters other than 1, which are worded as barrelling.
    r.push_back(
        {"rotateBarrel",
         k30 + esc(19) + "324",
         "Rotate window #3 by Barrelling Down",
         5,
         2,
         {{"3", "Window #", "AI"}, {"2", "Rotate method", "AI"}, {"4", "Direction", "AI"}}});
    // The window number is one character wide, so the carriage return must stay as the next
    // command. The two spaces before All are part of the expected text.
    r.push_back({"inverseAll",
                 k30 + esc(21) + "0" + esc(13),
                 "Inverse image :  All of Sign",
                 3,
                 2,
                 {{"0", "Window #(0 All Sign) (1-8)", "AI"}}});
    r.push_back({"inverseWindow",
                 k30 + esc(21) + "4Q",
                 "Inverse image : Window #4",
                 3,
                 2,
                 {{"4", "Window #(0 All Sign) (1-8)", "AI"}}});
    // An unreadable window empties the whole description, while an unknown countdown keeps its
    // opening words.
    r.push_back({"inverseLetter",
                 k30 + esc(21) + "XQ",
                 "",
                 3,
                 2,
                 {{"X", "Window #(0 All Sign) (1-8)", "AI"}}});
    const char* entry[] = {"Jump on",       "Curtain on",    "Twinkle on",    "Reserved",
                           "Reserved",      "Dim on",        "Line Drop",     "Wipe on from left",
                           "Left to Right", "Right to Left", "Top to Bottom", "Bottom to Top"};
    const char* exit[] = {"Jump off",      "Curtain off",   "Twinkle off",   "Reserved",
                          "Reserved",      "Dim off",       "Line Drop",     "Wipe off from left",
                          "Left to Right", "Right to Left", "Top to Bottom", "Bottom to Top"};
    for (int i = 0; i <= 11; ++i) {
        // The effect number is two characters wide, so 7 has to be written as "07".
        std::string v = (i < 10 ? "0" : "") + std::to_string(i);
        r.push_back({"entry" + v,
                     k30 + esc(22) + v,
                     std::string("Display data with effect: ") + entry[i],
                     4,
                     2,
                     {{v, "Effect Type", "AI"}}});
        // The same number goes to both sub-codes, 22 for entry and 23 for exit, and each must use
        // its own list of names.
        r.push_back({"exit" + v,
                     k30 + esc(23) + v,
                     std::string("Remove data with effect: ") + exit[i],
                     4,
                     2,
                     {{v, "Effect Type", "AI"}}});
    }
    // The names end at 11, so 12 is the first number without one.
    r.push_back({"entry12",
                 k30 + esc(22) + "12",
                 "Display data with effect: ",
                 4,
                 2,
                 {{"12", "Effect Type", "AI"}}});
    // Letters that give no number end like a number out of range: no name, but all 4 characters
    // are taken.
    r.push_back({"exitLetters",
                 k30 + esc(23) + "AB",
                 "Remove data with effect: ",
                 4,
                 2,
                 {{"AB", "Effect Type", "AI"}}});
    // The parameters arrive as row, row length, column and column length, but the description
    // shows the second with the fourth and the third with the fifth.
    r.push_back({"rotationWindow",
                 k30 + esc(24) + "102030405Q",
                 "Define Rotation Window #1 (02,04) - (03,05)",
                 11,
                 2,
                 {{"1", "Window #", "AI"},
                  {"02", "Row for Window", "AI"},
                  {"03", "Row length", "AI"},
                  {"04", "Column for Window", "AI"},
                  {"05", "Column Length", "AI"}}});
    // RR and SS have words of their own; the 80 two rows further on shows that other text is
    // passed through.
    r.push_back({"brightRestore",
                 k30 + esc(25) + "RR",
                 "Brightness Level : Restore",
                 4,
                 2,
                 {{"RR", "Brightness Level/Option", "AS"}}});
    r.push_back({"brightSave",
                 k30 + esc(25) + "SS",
                 "Brightness Level : Save",
                 4,
                 2,
                 {{"SS", "Brightness Level/Option", "AS"}}});
    r.push_back({"brightLevel",
                 k30 + esc(25) + "80",
                 "Brightness Level : 80",
                 4,
                 2,
                 {{"80", "Brightness Level/Option", "AS"}}});
    // The first 0 is the character that picks the command and the second is the option, where 0
    // reads as TRUE.
    r.push_back({"scrollClear0",
                 k30 + "00",
                 "Scroll Clear. Clear Before Scroll: TRUE",
                 3,
                 2,
                 {{"0", "Scroll Clear Option", "AI"}}});
    r.push_back({"scrollClear1",
                 k30 + "01",
                 "Scroll Clear. Clear Before Scroll: FALSE",
                 3,
                 2,
                 {{"1", "Scroll Clear Option", "AI"}}});
    // The 1 picks the command, so the count is 05 and not 105.
    r.push_back({"scrollRepeat",
                 k30 + "105",
                 "Scroll Repeat 05 times",
                 4,
                 2,
                 {{"05", "Scroll Repeat # Times", "AI"}}});
    r.push_back(
        {"speedFast", k30 + "31", "Set scroll speed to Fast", 3, 2, {{"1", "Scroll Speed", "AI"}}});
    r.push_back({"speedMedium",
                 k30 + "32",
                 "Set scroll speed to Medium",
                 3,
                 2,
                 {{"2", "Scroll Speed", "AI"}}});
    // 3 stands for all characters other than 1 and 2, which are worded as slow.
    r.push_back(
        {"speedSlow", k30 + "33", "Set scroll speed to Slow", 3, 2, {{"3", "Scroll Speed", "AI"}}});
    // U is the first letter after the variables A to T, and it takes two characters as its
    // parameter.
    r.push_back(
        {"counter", k30 + "U07Q", "Show counter #07", 4, 2, {{"07", "Counter Number", "AI"}}});
    r.push_back(
        {"cellVar", k30 + "V123Q", "Show Cell Var #123", 5, 2, {{"123", "Cell Variable", "AI"}}});
    r.push_back({"scrollVars0",
                 k30 + "W0",
                 "Scroll Variables: Scroll all text and cell variables",
                 3,
                 2,
                 {{"0", "Scroll Variables?", "AI"}}});
    r.push_back({"scrollVars1",
                 k30 + "W1",
                 "Scroll Variables: Scroll Text Variables",
                 3,
                 2,
                 {{"1", "Scroll Variables?", "AI"}}});
    r.push_back({"scrollVars2",
                 k30 + "W2",
                 "Scroll Variables: Scroll Cell Variables",
                 3,
                 2,
                 {{"2", "Scroll Variables?", "AI"}}});
    r.push_back({"absolute",
                 k30 + "X008016Q",
                 "Absolute Position Set to:(008,016)",
                 8,
                 2,
                 {{"008", "Absolute Row", "AI"}, {"016", "Absolute Column", "AI"}}});
    r.push_back({"testPattern",
                 k30 + "a5Q",
                 "Run Test Pattern: 5",
                 3,
                 2,
                 {{"5", "Test Pattern Type", "AI"}}});
    // The one fixed-place command that may end before its parameter: 2 characters are taken
    // instead of 3, and the parameter is present but empty.
    r.push_back({"testPatternShort",
                 k30 + "a",
                 "Run Test Pattern: ",
                 2,
                 2,
                 {{"", "Test Pattern Type", "AI"}}});
    // The column comes before the row in this command, unlike in the rotation window and the
    // absolute position.
    r.push_back({"textWindow",
                 k30 + "w001002003004Q",
                 "Define Text Window (001,002) - (003,004)",
                 14,
                 2,
                 {{"001", "Col for Window", "AI"},
                  {"002", "Row for Window", "AI"},
                  {"003", "Right Col of Window", "AI"},
                  {"004", "Bottom Row of Window", "AI"}}});
    return r;
}

class DescriberTable : public ::testing::TestWithParam<Row> {};

// Describes the row's input into a new item, compares everything the call sets, and then refreshes
// a copy of the item from its own bytes, which must change nothing.
TEST_P(DescriberTable, DescribesTakesAndWritesBack) {
    const Row& row = GetParam();
    std::string text = row.input;
    clsMMCmdInfo item;
    // No row expects 99, so an untouched size can be told from one that was set.
    int16_t size = 99;
    std::string description = DescribeDisplayCommand(text, item, size);

    EXPECT_EQ(description, row.description);
    EXPECT_EQ(item.CommandDescription(), row.description);
    EXPECT_EQ(text, row.input.substr(row.taken));
    EXPECT_EQ(item.CommandString(), row.input.substr(0, row.codeLength));
    EXPECT_EQ(size, row.textSize == -1 ? 99 : row.textSize);
    // Stops the test on a wrong count, as comparing parameters that do not match up would only add
    // noise.
    ASSERT_EQ(item.TotalParams(), static_cast<int16_t>(row.params.size()));
    for (size_t i = 0; i < row.params.size(); ++i) {
        // The row counts parameters from 0, the item from 1.
        auto p = static_cast<int16_t>(i + 1);
        EXPECT_EQ(item.CommandParams(p), row.params[i].value) << "parameter " << p;
        EXPECT_EQ(item.CommandParamDescription(p), row.params[i].label) << "parameter " << p;
        EXPECT_EQ(item.CommandParamDataTypes(p), row.params[i].type) << "parameter " << p;
    }
    // The item gives back exactly the characters it took.
    EXPECT_EQ(item.GetCommandBytes(), row.input.substr(0, row.taken));

    // Described again from its own bytes, the item stays the same.
    clsMMCmdInfo again = item;
    // Without this the copied description would pass even if RefreshInfo wrote nothing. It also
    // shows that an empty description replaces an old one.
    again.CommandDescription("stale");
    again.RefreshInfo();
    EXPECT_EQ(again.CommandDescription(), row.description);
    EXPECT_EQ(again.CommandString(), item.CommandString());
    EXPECT_EQ(again.GetCommandBytes(), item.GetCommandBytes());
    for (int16_t p = 1; p <= item.TotalParams(); ++p) {
        EXPECT_EQ(again.CommandParams(p), item.CommandParams(p));
        EXPECT_EQ(again.CommandParamDescription(p), item.CommandParamDescription(p));
    }
}

// Names each test after its row, so a failure shows which command it was instead of an index.
INSTANTIATE_TEST_SUITE_P(Commands, DescriberTable, ::testing::ValuesIn(rows()),
                         [](const auto& info) { return info.param.name; });

// Texts that do not begin with a command: nothing taken, command string and
// description cleared.
class NotACommand : public ::testing::TestWithParam<std::string> {};

TEST_P(NotACommand, ClearsTheItemAndTakesNothing) {
    std::string text = GetParam();
    clsMMCmdInfo item;
    // The old texts prove the clearing, since an item left alone would still hold them.
    item.CommandString("old");
    item.CommandDescription("old");
    int16_t size = 3;
    EXPECT_EQ(DescribeDisplayCommand(text, item, size), "");
    EXPECT_EQ(text, GetParam());
    EXPECT_EQ(item.CommandString(), "");
    EXPECT_EQ(item.CommandDescription(), "");
    EXPECT_EQ(size, 3);
}

// The literals are split after the escapes because \x takes in every hex digit that follows, so
// the A or the digits would otherwise become part of the number. Code 30 with 18 shows that a code
// which is a command alone need not be one after code 30.
INSTANTIATE_TEST_SUITE_P(Describer, NotACommand,
                         ::testing::Values("A", " ",
                                           "\x0e"
                                           "A",
                                           "\x10",
                                           "\x1b"
                                           "010203",
                                           k30 + esc(0), k30 + esc(12), k30 + esc(16),
                                           k30 + esc(18), k30 + "2", k30 + "Z", k30 + "9",
                                           k30 + "Y001"));

// Texts too short for their command: nothing taken, the item left as it was.
class TooShort : public ::testing::TestWithParam<std::string> {};

TEST_P(TooShort, LeavesTheItem) {
    std::string text = GetParam();
    clsMMCmdInfo item;
    // Both texts must survive the call; a short text treated like a text without a command would
    // clear them.
    item.CommandString("old");
    item.CommandDescription("old description");
    int16_t size = 3;
    EXPECT_EQ(DescribeDisplayCommand(text, item, size), "");
    EXPECT_EQ(text, GetParam());
    EXPECT_EQ(item.CommandString(), "old");
    EXPECT_EQ(item.CommandDescription(), "old description");
    EXPECT_EQ(size, 3);
}

// Apart from the empty text, each input is just one character short: the delay needs 6 characters
// and has 5. Code 24 and the test pattern are not listed because they are whole without a
// parameter.
INSTANTIATE_TEST_SUITE_P(Describer, TooShort,
                         ::testing::Values("", k30, esc(1), esc(4), esc(8), esc(12) + "3A",
                                           esc(19) + "011", esc(28), k30 + esc(4) + "025",
                                           k30 + esc(5) + "00", k30 + esc(13), k30 + esc(19) + "11",
                                           k30 + esc(21), k30 + esc(22) + "0",
                                           k30 + esc(24) + "12345678", k30 + esc(25) + "R",
                                           k30 + "0", k30 + "10", k30 + "3", k30 + "U0",
                                           k30 + "V12", k30 + "W", k30 + "X00800",
                                           k30 + "w00100200300"));

// The header is complete, but the 3 asks for three table characters and only x and y are there.
// Nothing is taken, yet the header has been stored by then, so a text that is too short can still
// change the parameter list.
TEST(Describer, TooShortFontLoadKeepsItsHeaderParameters) {
    std::string load = esc(12) + "3ABxy";
    clsMMCmdInfo item;
    int16_t size = 0;
    EXPECT_EQ(DescribeDisplayCommand(load, item, size), "");
    EXPECT_EQ(item.TotalParams(), 3);
    EXPECT_EQ(item.CommandParams(3), "B");
}

// Commands without parameters do not reset the list, so an item used a second time keeps the
// parameters of its earlier command.
TEST(Describer, CommandWithoutParametersLeavesTheListsAlone) {
    clsMMCmdInfo item;
    ASSERT_TRUE(item.TotalParams(2));
    item.CommandParams(1, "x");
    std::string text = esc(31);
    int16_t size = 0;
    EXPECT_EQ(DescribeDisplayCommand(text, item, size), "Set Background Transparent");
    EXPECT_EQ(item.TotalParams(), 2);
    EXPECT_EQ(item.CommandParams(1), "x");
}

TEST(Describer, DeepColourNestingIsBounded) {
    // A long chain of background colours: each command nests at most a
    // bounded number of others, and the bytes are all accounted for.
    std::string chain(100000, static_cast<char>(24));
    // The chain ends in a real colour, so the last command has something to describe at its
    // innermost level.
    chain += esc(18);
    std::string text = chain;
    std::string rebuilt;
    while (!text.empty()) {
        // A new item each round keeps parameters of the round before out of the rebuilt bytes.
        clsMMCmdInfo item;
        int16_t size = 0;
        size_t before = text.size();
        EXPECT_FALSE(DescribeDisplayCommand(text, item, size).empty());
        // Has to end the test at once, because the loop would run forever if nothing were taken.
        ASSERT_LT(text.size(), before);
        // In this chain a command takes at most 33 characters, one for each depth from 0 to 32, so
        // it stays below the bound of 34.
        EXPECT_LE(before - text.size(), static_cast<size_t>(kMaxNestedColours) + 2);
        rebuilt += item.GetCommandBytes();
    }
    // The 100001 characters split into 3030 commands of 33 and a last one of 11; joined in order
    // they must give the chain again.
    EXPECT_EQ(rebuilt, chain);
}

// The text holds CFF twice. The name must end at the first, so the command takes 7 characters, and
// the second stays in the text.
TEST(Describer, CustomFontSearchFindsTheFirstCff) {
    std::string text = esc(28) + "3ABCFFxyCFF";
    clsMMCmdInfo item;
    int16_t size = 0;
    EXPECT_EQ(DescribeDisplayCommand(text, item, size), "Select Font: custom font #ABCFF");
    EXPECT_EQ(text, "xyCFF");
}

}  // namespace
}  // namespace lumi
