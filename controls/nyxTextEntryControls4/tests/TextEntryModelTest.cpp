/*
 * Drives the text entry engine and its model without a widget: text goes in through setText,
 * InsertText, key presses or RTF, and comes back as a plain string or as parsed RTF with a colour
 * per letter. The Line fixture makes the display five letters wide and answers the overflow
 * callback from two flags, so a test chooses the host's reply before it inserts. Limits assigned
 * straight to the model's fields cut text already in the line at the next redraw, which is why
 * some tests call RedrawText themselves.
 */
#include <gtest/gtest.h>

#include "controls/nyxTextEntryControls4/TextEntryEngine.h"
#include "platform/MessageBox.h"
#include "platform/Rtf.h"

namespace lumi {
namespace {

// The red component sits in the lowest byte, so 255 is pure red. Letters that were given no other
// colour are expected to come out in it.
constexpr Color kRed = 255;
constexpr Color kGreen = rgbColor(0, 255, 0);

// A control of font 0 whose display is `chars` letters wide.
class Line : public ::testing::Test {
  protected:
    void SetUp() override {
        letter_ = engine_.fonts().LetterWidth("a");
        ASSERT_GT(letter_, 0);
        // The width is measured with "a", so cases that count letters, such as "abcde" filling the
        // line exactly, rely on the letters they use being equally wide.
        engine_.DisplayWidth(static_cast<int16_t>(5 * letter_));
        // Records what the model reports and replies through the two reference arguments: add lets
        // the part that fits go in, show asks for the error box. Both flags start out false, so by
        // default an overflowing insertion is refused silently.
        model().TooMuchTextEnteredOnLine = [this](const std::string& entered, bool& add,
                                                  const std::string& left, bool& show, bool atEnd) {
            ++overflows_;
            entered_ = entered;
            left_ = left;
            atEnd_ = atEnd;
            add = addOnOverflow_;
            show = showOnOverflow_;
        };
    }
    TextEntryModel& model() { return engine_.model(); }
    // The detour through unsigned char matters where plain char is signed: a byte above 127 would
    // otherwise reach keyPress as a negative code.
    void type(const std::string& text) {
        for (char c : text) engine_.keyPress(static_cast<int16_t>(static_cast<unsigned char>(c)));
    }
    std::string text() { return model().ConvertTextInfoIntoNormalString(); }
    RichText rich() { return parseRtf(model().document()); }

    TextEntryEngine engine_{100, 8};
    int32_t letter_ = 0;
    int overflows_ = 0;
    std::string entered_, left_;
    bool atEnd_ = false;
    bool addOnOverflow_ = false;
    bool showOnOverflow_ = false;
};

// Uses an engine of its own and never calls DisplayWidth on it, so typing has to work on the
// constructor's settings alone.
TEST_F(Line, FreshControlKeepsWhatIsTyped) {
    TextEntryEngine fresh(200, 8);
    for (char c : std::string("abc")) fresh.keyPress(c);
    EXPECT_EQ(fresh.model().ConvertTextInfoIntoNormalString(), "abc");
    EXPECT_EQ(fresh.model().SelStart, 3);
}

// ---- insertion limits ------------------------------------------------------------

struct InsertCase {
    const char* name;
    const char* before;  // typed first
    int caret;           // SelStart before the insertion
    const char* inserted;
    bool autoLimit;
    int maxLength;
    // The host's answer to an overflow: true keeps the leading part that fits, false leaves the
    // line as it was.
    bool addFitting;
    const char* after;  // the line after the insertion and a redraw
    int overflows;
    const char* left;  // sTextThatWouldBeLeft
    bool atEnd;
};

class Insert : public Line, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(Insert, LimitsAndOverflow) {
    const InsertCase& c = GetParam();
    // The limits are in force before the starting text is set, and the caret is placed after it,
    // so that the position counts in the new line.
    model().autoLimitLength = c.autoLimit;
    model().maxLength = static_cast<int16_t>(c.maxLength);
    engine_.model().setText(c.before);
    model().SelStart = static_cast<int16_t>(c.caret);
    addOnOverflow_ = c.addFitting;
    std::string t = c.inserted;
    model().InsertText(t, false);
    engine_.RedrawText();
    EXPECT_EQ(text(), c.after);
    EXPECT_EQ(overflows_, c.overflows);
    if (c.overflows) {
        EXPECT_EQ(entered_, t);
        EXPECT_EQ(left_, c.left);
        EXPECT_EQ(atEnd_, c.atEnd);
    }
}

// The display holds five letters. "defgh" behind "abc" would make eight, so with addFitting "de"
// goes in and "fgh" is reported as left. "x" at position 2 of "abcde" would push out "e", which is
// reported with atEnd false; the host refuses, so the line stays. A maxLength of 0 sets no limit,
// while -1 refuses even the first letter.
const InsertCase kInsertCases[] = {
    {"FitsAtEnd", "abc", 3, "d", true, 0, false, "abcd", 0, "", false},
    {"FullLineDropsTypedChar", "abcde", 5, "f", true, 0, false, "abcde", 1, "f", true},
    {"FullLineMiddleNotAtEnd", "abcde", 2, "x", true, 0, false, "abcde", 1, "e", false},
    {"AddFittingKeepsPrefix", "abc", 3, "defgh", true, 0, true, "abcde", 1, "fgh", true},
    {"LineBreaksRemoved", "", 0, "ab\r\ncd", true, 0, false, "abcd", 0, "", false},
    {"UndrawableDropped", "ab", 2, "\x01", true, 0, false, "ab", 0, "", false},
    {"MaxLengthWithoutWidthLimit", "abc", 3, "d", false, 3, false, "abc", 1, "", false},
    {"NoLimitsTakeEverything", "abcde", 5, "fghij", false, 0, false, "abcdefghij", 0, "", false},
    {"NegativeMaxLengthNeverAccepts", "", 0, "a", true, -1, false, "", 1, "", false},
};

INSTANTIATE_TEST_SUITE_P(Model, Insert, ::testing::ValuesIn(kInsertCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Line, OverflowErrorBoxOnlyWhenAsked) {
    ScopedScriptedMessageBoxes boxes;
    engine_.model().setText("abcde");
    model().SelStart = 5;
    // This overflow has show set to false and must stay silent. The second one differs only in
    // that flag, and neither letter gets into the line.
    type("f");
    EXPECT_TRUE(boxes->shown().empty());
    showOnOverflow_ = true;
    type("f");
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "The added text will not fit the display!");
    EXPECT_EQ(boxes->shown()[0].title, "Overload Error");
    EXPECT_EQ(text(), "abcde");
}

TEST_F(Line, TextWiderThanDisplayIsCutByTheRedraw) {
    engine_.model().setText("abcdefgh");
    EXPECT_EQ(text(), "abcde");
    model().autoLimitLength = false;
    engine_.model().setText("abcdefgh");
    EXPECT_EQ(text(), "abcdefgh");
    // The assignment alone leaves the eight letters as they are; RedrawText then cuts them to six.
    // The width limit is still off, so the count alone decides.
    model().maxLength = 6;
    engine_.RedrawText();
    EXPECT_EQ(text(), "abcdef");
}

// ---- deletion -------------------------------------------------------------------

struct DeleteCase {
    const char* name;
    int start;
    int length;
    bool forward;
    const char* after;
    int selStart;
};

class Delete : public Line, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(Delete, Rules) {
    const DeleteCase& c = GetParam();
    engine_.model().setText("abcd");
    model().SelStart = static_cast<int16_t>(c.start);
    model().SelLength = static_cast<int16_t>(c.length);
    if (c.forward)
        model().DeleteForward();
    else
        model().DeleteBackward();
    EXPECT_EQ(text(), c.after);
    EXPECT_EQ(model().SelStart, c.selStart);
    EXPECT_EQ(model().SelLength, 0);
}

// With the caret at 2 of "abcd" and one letter selected, DeleteBackward removes "b" in front of
// the caret and not the selected "c", which gives "acd" and caret 1. With two letters selected
// from 1 it removes that selection, "bc", and the caret stays at 1.
const DeleteCase kDeleteCases[] = {
    {"ForwardOne", 1, 0, true, "acd", 1},
    {"ForwardSelection", 1, 2, true, "ad", 1},
    {"ForwardAtEnd", 4, 0, true, "abcd", 4},
    {"BackOne", 2, 0, false, "acd", 1},
    {"BackAtStart", 0, 0, false, "abcd", 0},
    {"BackOneSelectedTakesTheOneInFront", 2, 1, false, "acd", 1},
    {"BackSelection", 1, 2, false, "ad", 1},
};

INSTANTIATE_TEST_SUITE_P(Model, Delete, ::testing::ValuesIn(kDeleteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- selection, colours, alignment -------------------------------------------------

TEST_F(Line, SelectionColourAndText) {
    engine_.model().setText("abcd");
    model().SelStart = 1;
    model().SelLength = 1;
    // Only "b" turns green, so the selection of "a" and "b" made next spans two colours.
    model().setSelectionColor(kGreen);
    model().SelStart = 0;
    model().SelLength = 2;
    EXPECT_EQ(model().selectionColor(), 0u);  // mixed
    EXPECT_EQ(model().selection(false), "ab");
    const RichText part = parseRtf(model().selection(true));
    EXPECT_EQ(part.text, "ab");
    EXPECT_EQ(part.colors, (std::vector<Color>{kRed, kGreen}));
    model().SelStart = 1;
    model().SelLength = 1;
    EXPECT_EQ(model().selectionColor(), kGreen);
}

TEST_F(Line, TypingUsesTheTypingColour) {
    model().color = kGreen;
    type("ab");
    model().color = 0x123456;
    type("c");
    EXPECT_EQ(rich().colors, (std::vector<Color>{kGreen, kGreen, 0x123456}));
}

struct AlignCase {
    const char* name;
    bool autoLimit;
    int16_t value;
    int16_t stored;
};

class Align : public Line, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(Align, Stored) {
    const AlignCase& c = GetParam();
    engine_.model().setText("ab");
    model().autoLimitLength = c.autoLimit;
    model().setAlignment(c.value);
    EXPECT_EQ(model().alignment, c.stored);
    EXPECT_EQ(static_cast<int>(rich().alignments.at(0)), c.stored);
}

// A request for centre without the width limit is stored as 0, and the document has to carry that
// stored value too, not the requested 2.
const AlignCase kAlignCases[] = {
    {"Right", true, 1, 1},
    {"Centre", true, 2, 2},
    {"CentreWithoutWidthLimitIsLeft", false, 2, 0},
};

INSTANTIATE_TEST_SUITE_P(Model, Align, ::testing::ValuesIn(kAlignCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- command keys ------------------------------------------------------------------

struct KeyCase {
    const char* name;
    int caret;
    int selLength;
    std::vector<Color> colors;  // of "x|h:m|"
};

class CommandKeys : public Line, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(CommandKeys, OneColourPerKey) {
    const KeyCase& c = GetParam();
    // The fixture's five-letter display would cut the six letters used here.
    engine_.DisplayWidth(200);
    engine_.model().setText("x|h:m|");
    model().SelStart = 2;
    model().SelLength = 1;
    model().setSelectionColor(kGreen);  // only the h
    model().SelStart = 3;
    model().SelLength = 1;
    model().setSelectionColor(0x112233);  // and the colon
    model().SelStart = static_cast<int16_t>(c.caret);
    model().SelLength = static_cast<int16_t>(c.selLength);
    const RichText r = parseRtf(model().rtf());
    EXPECT_EQ(r.text, "x|h:m|");
    EXPECT_EQ(r.colors, c.colors);
}

// Before the read the letters of "x|h:m|" are red, red, green, 0x112233, red, red. The stretch
// from bar to bar, positions 1 to 5, must end up in one colour: that of its first bar when the
// caret is at 0, of the colon when that is selected, and of "h" when "h" and the colon are
// selected together. The "x" outside stays red.
const KeyCase kKeyCases[] = {
    {"CaretOutsideTakesFirstCharacter", 0, 0, {kRed, kRed, kRed, kRed, kRed, kRed}},
    {"CaretInsideTakesSelection", 3, 1, {kRed, 0x112233, 0x112233, 0x112233, 0x112233, 0x112233}},
    {"MixedSelectionTakesCharacterAtStart", 2, 2, {kRed, kGreen, kGreen, kGreen, kGreen, kGreen}},
};

INSTANTIATE_TEST_SUITE_P(Model, CommandKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Line, ReadingTheRtfNeverChangesTheText) {
    model().autoLimitLength = false;
    engine_.model().setText("abcdefgh");
    model().autoLimitLength = true;  // set directly: no redraw has cut it yet
    (void)model().rtf();
    EXPECT_EQ(text(), "abcdefgh");
}

// ---- RTF round trip ------------------------------------------------------------------

TEST_F(Line, RtfRoundTrip) {
    // \cf1 and \cf2 count the colour table's entries behind its empty first one, so "aa" is red
    // and "bb" green. \qr is right alignment, stored as 1.
    const std::string stored =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 MS Sans Serif;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green255\\blue0;}\r\n"
        "\\uc1\\pard\\qr\\cf1\\lang1033\\f0\\fs17 aa\\cf2 bb}\r\n";
    engine_.model().setRtf(stored);
    EXPECT_EQ(model().alignment, 1);
    const std::string out = model().rtf();
    const RichText back = parseRtf(out);
    EXPECT_EQ(back.text, "aabb");
    EXPECT_EQ(back.colors, (std::vector<Color>{kRed, kRed, kGreen, kGreen}));
    EXPECT_EQ(back.alignments.at(0), RtfAlign::Right);
    // What goes out comes back in unchanged.
    engine_.model().setRtf(out);
    EXPECT_EQ(model().rtf(), out);
}

TEST_F(Line, HostsStoredDocumentsLoad) {
    engine_.model().setRtf(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 MS Sans Serif;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "\\uc1\\pard\\cf1\\lang1033\\f0\\fs17 aaaa}\r\n");
    EXPECT_EQ(text(), "aaaa");
    EXPECT_EQ(rich().colors, (std::vector<Color>{kRed, kRed, kRed, kRed}));
    // A document without text empties the line, which must still take letters afterwards.
    engine_.model().setRtf("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\uc1 }\r\n");
    EXPECT_EQ(text(), "");
    type("b");
    EXPECT_EQ(text(), "b");
}

TEST_F(Line, RtfFragmentKeepsItsColours) {
    engine_.model().setText("ad");
    model().SelStart = 1;
    // The fragment brings its own colour table, so its \cf1 is green. The caret advances by the
    // two letters inserted, from 1 to 3, not by the length of the RTF.
    std::string frag = "{\\rtf1{\\colortbl ;\\red0\\green255\\blue0;}\\cf1 bc}";
    model().InsertText(frag, true);
    EXPECT_EQ(text(), "abcd");
    EXPECT_EQ(rich().colors, (std::vector<Color>{kRed, kGreen, kGreen, kRed}));
    EXPECT_EQ(model().SelStart, 3);
}

}  // namespace
}  // namespace lumi
