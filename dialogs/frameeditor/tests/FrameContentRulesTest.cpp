/*
 * Pins the frame editor's decision rules by calling them directly, without opening its window.
 * Inputs go in as structs, texts or numbers, and the returned decision is compared with a table
 * row or a worked case. The effect boxes and the type-ahead carry state from one call to the next,
 * so the order of their steps is part of the test. The font rules read small font files from a
 * temporary folder, and the last test checks the pictures placed in a new program folder.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "dialogs/frameeditor/FrameContentRules.h"
#include "dialogs/frameeditor/clsCustomFontMgr.h"
#include "dialogs/frameeditor/tests/FrameEditorTestSupport.h"
#include "platform/Paths.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace lumi;
using namespace lumi::frameeditor;

// ---- Content mode --------------------------------------------------------------

struct ModeCase {
    // Printed with a failed expectation, to tell which row of the table it came from.
    const char* name;
    ContentInputs in;
    // Rows fill these flags by position, so a new flag or another order here means changing each
    // row of the table.
    bool textView, graphicView, movieShown, pictureShown, locked, asked;
    ToolbarChange toolbar;
    // The graphic file once the decision is made. It differs from the input just where the movie
    // question is answered Yes, which empties it.
    const char* fileAfter;
};

// Builds the inputs for a colour display. Fields not set here keep their defaults, and a test that
// needs others changes them on the returned copy.
ContentInputs inputs(int tab, bool g, bool t, const char* file, bool answer = false,
                     bool graphicChosen = false, bool templ = false) {
    ContentInputs in;
    in.currentTab = tab;
    in.viewGraphic = g;
    in.viewText = t;
    in.graphicFile = file;
    // The answer is given in advance, so no dialog is needed; aviQuestionAsked reports whether the
    // question came up.
    in.clearAviAnswer = answer;
    in.graphicOptionChosen = graphicChosen;
    in.templateChosen = templ;
    in.colourDisplay = true;
    return in;
}

class ContentModeTable : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ContentModeTable, Decides) {
    const auto& c = GetParam();
    const auto d = DecideContentMode(c.in);
    EXPECT_EQ(d.textLinesVisible, c.textView) << c.name;
    EXPECT_EQ(d.graphicHolderVisible, c.graphicView) << c.name;
    EXPECT_EQ(d.movieViewVisible, c.movieShown) << c.name;
    EXPECT_EQ(d.pictureViewVisible, c.pictureShown) << c.name;
    EXPECT_EQ(d.effectsLocked, c.locked) << c.name;
    EXPECT_EQ(d.aviQuestionAsked, c.asked) << c.name;
    EXPECT_EQ(d.toolbar, c.toolbar) << c.name;
    EXPECT_EQ(d.graphicFile, c.fileAfter) << c.name;
}

// Text view over a movie is the one combination that raises the question. Yes drops the file and
// shows the text lines. No keeps the movie, locks the effects and shows the graphic holder
// instead, unless the graphic option was chosen before: then the text lines stay visible and the
// toolbar stays enabled. The "m.AVI" row shows that the extension is matched in capitals too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentModeTable,
    ::testing::Values(ModeCase{"tab 1", inputs(1, false, true, ""), false, false, false, false,
                               false, false, ToolbarChange::Disable, ""},
                      ModeCase{"no view", inputs(2, false, false, "a.bmp"), false, false, false,
                               false, false, false, ToolbarChange::Unchanged, "a.bmp"},
                      ModeCase{"graphic, no file", inputs(0, true, false, ""), false, true, false,
                               true, false, false, ToolbarChange::Disable, ""},
                      ModeCase{"graphic, picture", inputs(0, true, false, "a.bmp"), false, true,
                               false, true, false, false, ToolbarChange::Disable, "a.bmp"},
                      ModeCase{"graphic, movie", inputs(0, true, false, "m.AVI"), false, true, true,
                               false, true, false, ToolbarChange::Disable, "m.AVI"},
                      ModeCase{"text over picture", inputs(0, false, true, "a.jpg"), true, false,
                               false, false, false, false, ToolbarChange::Enable, "a.jpg"},
                      ModeCase{"text, movie, Yes", inputs(0, false, true, "m.avi", true), true,
                               false, false, false, false, true, ToolbarChange::Enable, ""},
                      ModeCase{"text, movie, No", inputs(0, false, true, "m.avi", false), false,
                               true, true, false, true, true, ToolbarChange::Disable, "m.avi"},
                      ModeCase{"text, movie, No, graphic chosen before",
                               inputs(0, false, true, "m.avi", false, true), true, false, true,
                               false, true, true, ToolbarChange::Enable, "m.avi"}));

TEST(ContentMode, TemplateFlashesAndHidesTheTextTab) {
    // Neither view is on here, so the warning and the hidden tab come from the template alone, and
    // changed stays false.
    auto d = DecideContentMode(inputs(1, false, false, "", false, false, true));
    EXPECT_TRUE(d.warningVisible);
    EXPECT_FALSE(d.textTabVisible);
    EXPECT_FALSE(d.changed);
    d = DecideContentMode(inputs(0, false, true, ""));
    EXPECT_FALSE(d.warningVisible);
    EXPECT_TRUE(d.textTabVisible);
}

TEST(ContentMode, PictureToolsAndColourGroup) {
    // With a picture behind the text, overlay is off and paint mode is available.
    auto in = inputs(0, false, true, "a.bmp");
    auto d = DecideContentMode(in);
    EXPECT_FALSE(d.overlayEnabled);
    EXPECT_TRUE(d.paintModeEnabled);
    EXPECT_TRUE(d.applyPaintModeFromLine1);
    EXPECT_TRUE(d.graphicOptionRed);
    EXPECT_TRUE(d.lineColourGroupVisible);
    in.paintModeEnabled = true;
    EXPECT_FALSE(DecideContentMode(in).applyPaintModeFromLine1);
    in = inputs(0, false, true, "");
    // Without a picture the two swap: overlay is available and paint mode is not. Merge follows
    // the overlay tick.
    in.overlayTicked = false;
    d = DecideContentMode(in);
    EXPECT_TRUE(d.overlayEnabled);
    EXPECT_FALSE(d.paintModeEnabled);
    EXPECT_FALSE(d.mergeEnabled);
    in.overlayTicked = true;
    EXPECT_TRUE(DecideContentMode(in).mergeEnabled);
    // The colour group needs a colour display as well as the text view. This call takes away the
    // first, the next one the second.
    in.colourDisplay = false;
    EXPECT_FALSE(DecideContentMode(in).lineColourGroupVisible);
    EXPECT_FALSE(DecideContentMode(inputs(0, true, false, "a.bmp")).lineColourGroupVisible);
}

// ---- Effect boxes and loop codes --------------------------------------------------

TEST(EffectBoxes, LoopCodes) {
    // The code is 20000 plus the whole number before any point: "12" gives 20012 and "1." gives
    // 20001, while ".5" and an empty text have no whole part and give 20000.
    const struct {
        const char* text;
        int16_t code;
    } cases[] = {{"5", 20005},  {"12", 20012}, {"", 20000},  {".", 20000},
                 {".5", 20000}, {"1.", 20001}, {"1", 20001}, {"99", 20099}};
    for (const auto& c : cases) EXPECT_EQ(LoopCode(c.text), c.code) << c.text;
    EXPECT_TRUE(LoopKeyAllowed('7'));
    // Code 8 is the ASCII backspace, so an entry can be corrected as well as typed.
    EXPECT_TRUE(LoopKeyAllowed(8));
    EXPECT_TRUE(LoopKeyAllowed('.'));
    EXPECT_FALSE(LoopKeyAllowed('a'));
}

TEST(EffectBoxes, TwinsFollowTheLoopEntries) {
    // One set of boxes goes through all the choices below, so each step starts from what the step
    // before left.
    EffectBoxes b;
    // The start loop entry is not stored as such: the code is worked out from the loop text, 20000
    // + 5. The effect 5001 further down is stored unchanged and the same text is ignored.
    ChoosePrefix(b, kStartLoop, "5");
    EXPECT_EQ(b.prefixCode, 20005);
    EXPECT_TRUE(b.loopTimesVisible);
    EXPECT_FALSE(b.suffixLoopBoxShown);  // no "End Loop" beside "Start Loop"
    ChoosePrefix(b, 5001, "5");
    EXPECT_EQ(b.prefixCode, 5001);
    EXPECT_FALSE(b.loopTimesVisible);
    EXPECT_TRUE(b.suffixLoopBoxShown);
    // Unlike the start loop, the end loop is stored as its own constant, as it has no count.
    ChooseSuffix(b, kEndLoop);
    EXPECT_EQ(b.suffixCode, kEndLoop);
    EXPECT_FALSE(b.prefixLoopBoxShown);  // no "Start Loop" beside "End Loop"
    ChooseSuffix(b, 2000);
    EXPECT_TRUE(b.prefixLoopBoxShown);
}

// ---- Delay box -----------------------------------------------------------------------

TEST(DelayBox, TextsAndSeconds) {
    // The second argument is the fallback in milliseconds, used when the text is no number: 1500
    // comes back as "1.5" seconds. A valid text is returned as typed, sign included.
    EXPECT_EQ(ValidDelayText("abc", 0), "0");
    EXPECT_EQ(ValidDelayText("abc", 1500), "1.5");
    EXPECT_EQ(ValidDelayText("2.5", 0), "2.5");
    EXPECT_EQ(ValidDelayText("-1", 0), "-1");
    EXPECT_EQ(ValidDelayText("99999", 0), "99999");
    EXPECT_DOUBLE_EQ(DelaySeconds("-1", 0), 1);  // stored as its absolute value
    EXPECT_DOUBLE_EQ(DelaySeconds("2.5", 0), 2.5);
    EXPECT_DOUBLE_EQ(DelaySeconds("x", 500), 0.5);
    // At most two decimals are kept, and a whole number gets no decimal point.
    EXPECT_EQ(DelayTextOf(2.345), "2.35");
    EXPECT_EQ(DelayTextOf(3), "3");
    // A delay whose milliseconds a playfile cannot hold counts as no number.
    EXPECT_EQ(ValidDelayText("1e306", 0), "0");
    // 2147484 s is 2147484000 ms, above the 32-bit limit of 2147483647, so the fallback of 500 ms
    // is used. The next text gives -2147483000 ms, which fits.
    EXPECT_EQ(ValidDelayText("2147484", 500), "0.5");
    EXPECT_EQ(ValidDelayText("-2147483", 0), "-2147483");
    EXPECT_DOUBLE_EQ(DelaySeconds("1e306", 0), 0);
    EXPECT_DOUBLE_EQ(DelaySeconds("-1e306", 2000), 2);
}

// ---- Embedded codes and line width ------------------------------------------------------

TEST(EmbeddedCodes, TableAndEntries) {
    // Ends the test on a wrong size, since index 12 below would otherwise read past the end.
    ASSERT_EQ(EmbedCodes().size(), 13u);
    EXPECT_EQ(EmbedCodes()[0], "|h:m|");
    EXPECT_EQ(EmbedCodes()[8], "##C");
    EXPECT_EQ(EmbedCodes()[12], "|CDDDDDD|");
    // Entry numbers start at 1, unlike the indexes above, and 0 means the name is unknown. Letter
    // case is ignored, as "date3" and "TEMP2" show.
    EXPECT_EQ(EmbedEntryNumber("Time1"), 1);
    EXPECT_EQ(EmbedEntryNumber("date3"), 5);
    EXPECT_EQ(EmbedEntryNumber("TEMP2"), 9);
    EXPECT_EQ(EmbedEntryNumber("Date9"), 13);
    EXPECT_EQ(EmbedEntryNumber("Other"), 0);
}

TEST(EmbeddedCodes, MeasuredWithSamples) {
    // Date codes are replaced by a sample date before measuring, and the text around them is kept.
    // Codes such as |h:m|, ##F and the one starting with |C come out unchanged and are measured as
    // they stand.
    const struct {
        const char* text;
        const char* measured;
    } cases[] = {{"|mmmmmmm_dd,_yyy|", "Mar 29 2003"},
                 {"|CMMMMMM_DD,_YYY|", "|CMMMMMM_DD,_YYY|"},
                 {"At |h:m| on |m/dd/y|", "At |h:m| on 09/29/03"},
                 {"|dddddddd_mmmmmmmm_dd,_yyy|", "Wednesday September 29, 2003"},
                 {"|mm_d| |ddddddd| ##F", "Sep 29 Wednesday ##F"}};
    for (const auto& c : cases) EXPECT_EQ(SampleText(c.text), c.measured) << c.text;
    const auto six = [](char c) { return c == '~' ? 0 : 6; };
    // "Mar 29 2003" has 11 characters of 6 dots each, which makes 66.
    EXPECT_EQ(TextWidthDots(SampleText("|mmmmmmm_dd,_yyy|"), six), 66);
    EXPECT_EQ(TextWidthDots("ab~", six), 12);  // a letter the font lacks counts 0
}

TEST(EmbeddedCodes, LongLineLimit) {
    // The sum must stay below 950 dots: 940 + 10 is refused, 940 + 9 is taken.
    EXPECT_FALSE(LongLineTakes(940, 10));
    EXPECT_TRUE(LongLineTakes(940, 9));
    EXPECT_TRUE(LongLineTakes(0, 949));
}

// ---- Fonts ----------------------------------------------------------------------------------

class FontRules : public ::testing::Test {
  protected:
    // The heights of 12 and 7 dots lie on either side of the 9 dots left in the filter test, so
    // that limit keeps one font and drops the other.
    void SetUp() override {
        dir = test::makeTempDir("cff");
        test::writeBytes(dir / "Tall.CFF", test::customFontBytes(8, 12));
        test::writeBytes(dir / "Small.CFF", test::customFontBytes(5, 7));
        fonts.LoadCustomFontInformation(dir.string());
    }
    // Reduces a list to its labels, so the tests compare content and order and ignore the other
    // fields.
    std::vector<std::string> labels(const std::vector<FontEntry>& list) {
        std::vector<std::string> out;
        for (const auto& e : list) out.push_back(e.label);
        return out;
    }
    std::filesystem::path dir;
    clsCustomFontMgr fonts;
};

TEST_F(FontRules, FullListSortsTheCustomFonts) {
    using V = std::vector<std::string>;
    // Built-in fonts come first in a fixed order, then the separator, then the custom files by
    // name without their extension.
    EXPECT_EQ(labels(BuildFontList(fonts)), (V{"5x8 N", "6x8 N", "6x8 FB", "16x16 N", "24x24 N",
                                               "24x32 N", "--------", "Small", "Tall"}));
}

TEST_F(FontRules, BoxByTheHeightLeft) {
    using V = std::vector<std::string>;
    const auto full = BuildFontList(fonts);
    // Needs the closing slash, because file names are appended to it directly, as in folder +
    // "Tall.CFF" below.
    const std::string folder = dir.string() + "/";
    // Display 16 high, line 1 in "6x8 N": 9 dots left for line 2.
    const int left = AvailableLineHeight(2, 16, false, {0}, {""}, fonts);
    EXPECT_EQ(left, 9);
    // The 8-dot fonts and Small with 7 dots fit into 9; the larger built-in fonts and Tall with 12
    // do not.
    EXPECT_EQ(labels(FilterFontList(full, left, false, false, folder, fonts)),
              (V{"5x8 N", "6x8 N", "6x8 FB", "--------", "Small"}));
    EXPECT_EQ(AvailableLineHeight(1, 16, false, {}, {}, fonts), 17);
    // Font 6 is 16 dots high, so two such lines leave 40 + 1 - 16 - 16 = 9.
    EXPECT_EQ(AvailableLineHeight(3, 40, false, {6, 6}, {"", ""}, fonts), 9);
    // A custom font's height comes from its entry in the font manager, found by file name: 32 + 1
    // - 12 = 21.
    EXPECT_EQ(AvailableLineHeight(2, 32, false, {12}, {folder + "Tall.CFF"}, fonts), 21);
    // Fixed-line displays: 6x8 N and FB (and 5x8 N with the big fonts), 7 dots each.
    EXPECT_EQ(labels(FilterFontList(full, 7, true, false, folder, fonts)),
              (V{"6x8 N", "6x8 FB", "--------"}));
    // With 6 dots no font fits, yet the separator stays. Custom fonts are not offered on
    // fixed-line displays, even where Small with its 7 dots would fit.
    EXPECT_EQ(labels(FilterFontList(full, 6, true, false, folder, fonts)), (V{"--------"}));
    EXPECT_EQ(labels(FilterFontList(full, 8, true, true, folder, fonts)),
              (V{"5x8 N", "6x8 N", "6x8 FB", "--------"}));
    // Two fixed lines of 7 dots leave 16 + 1 - 7 - 7 = 3.
    EXPECT_EQ(AvailableLineHeight(3, 16, true, {0, 0}, {"", ""}, fonts), 3);
}

TEST(CustomFontLimits, Table) {
    // A font already used elsewhere is accepted at once, even with 16 files and 20000 + 5000
    // bytes. A new one is refused when 16 files are already there, then when the bytes in use plus
    // its own exceed 16024. On an RZ4 the byte limit does not apply.
    const struct {
        CustomFontUse use;
        CustomFontVerdict verdict;
    } cases[] = {
        {{true, 16, 20000, 5000, false}, CustomFontVerdict::Accepted},  // used elsewhere
        {{false, 16, 0, 10, false}, CustomFontVerdict::TooManyFiles},
        {{false, 15, 0, 10, false}, CustomFontVerdict::Accepted},       // own file not counted
        {{false, 3, 15000, 1024, false}, CustomFontVerdict::Accepted},  // 16024
        {{false, 3, 15000, 1025, false}, CustomFontVerdict::NoSpace},
        {{false, 3, 15000, 1025, true}, CustomFontVerdict::Accepted},  // none on RZ4
    };
    for (const auto& c : cases) EXPECT_EQ(CheckCustomFont(c.use), c.verdict);
}

// ---- Tool state ------------------------------------------------------------------------------

TEST(ToolStateOfTheCaretLine, Table) {
    // Alignment is disabled while the line scrolls. It also needs the third argument to be true,
    // which the last check of this test turns off for a line that does not scroll.
    auto t = LineToolState({true, false, true, false}, false, true, true, 255);
    EXPECT_TRUE(t.scrollPressed);
    EXPECT_TRUE(t.inversePressed);
    EXPECT_FALSE(t.alignmentEnabled);
    EXPECT_TRUE(t.fastScrollVisible);
    EXPECT_TRUE(t.addBitmapVisible);
    EXPECT_FALSE(t.paintModeVisible);
    EXPECT_EQ(t.colourChecked, 0);
    // Just the RZ4 flag and the colour matter for these two checks: fast scroll goes away, and
    // 65280 selects colour 1 where 255 selected 0.
    t = LineToolState({true, false, false, false}, false, true, false, 65280);
    EXPECT_FALSE(t.fastScrollVisible);  // not an RZ4
    EXPECT_EQ(t.colourChecked, 1);
    t = LineToolState({false, true, false, true}, true, true, false, 12345);
    EXPECT_TRUE(t.alignmentEnabled);
    EXPECT_TRUE(t.mergePressed);
    EXPECT_TRUE(t.overlayPressed);
    EXPECT_EQ(t.colourChecked, -1);  // a custom colour checks nothing
    EXPECT_FALSE(LineToolState({}, false, false, false, 255).alignmentEnabled);
}

}  // namespace

TEST(EffectTypeAhead, KeysInARowMakeOneText) {
    const std::vector<std::string> entries = {"None", "Scroll Right to Left",
                                              "Scroll Left to Right", "Snow", "Split"};
    struct Step {
        char key;
        int64_t since;  // ms after the key before; -1 first key
        // Index into entries, or -1 when nothing matches.
        int want;
    };
    // Typed keys add up to a prefix that is matched without regard to case, and the first entry
    // that fits wins. "Scroll " still means entry 1, and the "l" after it moves on to entry 2. A
    // gap of 5000 ms exceeds the limit of 400, so "n" starts a new text and finds "None". "NS"
    // fits nothing, so "S" is tried alone and finds entry 1.
    const std::vector<std::pair<const char*, std::vector<Step>>> cases = {
        {"Scroll R",
         {{'S', -1, 1},
          {'c', 10, 1},
          {'r', 10, 1},
          {'o', 10, 1},
          {'l', 10, 1},
          {'l', 10, 1},
          {' ', 10, 1},
          {'R', 10, 1}}},
        {"Scroll L",
         {{'s', -1, 1},
          {'c', 10, 1},
          {'r', 10, 1},
          {'o', 10, 1},
          {'l', 10, 1},
          {'l', 10, 1},
          {' ', 10, 1},
          {'l', 10, 2}}},
        {"Sn", {{'S', -1, 1}, {'n', 10, 3}}},
        {"a pause starts afresh", {{'S', -1, 1}, {'n', 5000, 0}}},
        {"no match: the key alone", {{'N', -1, 0}, {'S', 10, 1}}},
        {"nothing", {{'x', -1, -1}}},
    };
    for (const auto& [name, steps] : cases) {
        // Each case needs a new object, or the keys of the case before could still be part of the
        // text.
        TypeAhead t;
        for (size_t i = 0; i < steps.size(); ++i)
            EXPECT_EQ(t.key(steps[i].key, steps[i].since, 400, entries), steps[i].want)
                << name << " step " << i;
    }
}

TEST(SpecialCharacters, SetsByLettersAndFileName) {
    // The second flag counts just in combination with the first: alone it gives no set.
    EXPECT_EQ(BuiltInSpecialSet(true, false), SpecialSet::Spanish);
    EXPECT_EQ(BuiltInSpecialSet(true, true), SpecialSet::Extended);
    EXPECT_EQ(BuiltInSpecialSet(false, true), SpecialSet::None);
    EXPECT_EQ(BuiltInSpecialSet(false, false), SpecialSet::None);
    struct Row {
        bool has193, has255;
        const char* file;
        SpecialSet before, want;
    };
    // Letter 193 without 255 gives the Spanish set whatever the file is called. Otherwise the
    // exact file name decides, and a name that is not known gives None. An empty name leaves the
    // set from before in place.
    const Row rows[] = {
        {false, false, "SPANISH.CFF", SpecialSet::None, SpecialSet::SP},
        {true, false, "SPANISH.CFF", SpecialSet::None, SpecialSet::Spanish},  // letters first
        {true, true, "SPANISH.CFF", SpecialSet::None, SpecialSet::SP},
        {false, false, "Sp.CFF", SpecialSet::None, SpecialSet::None},  // case counts
        {false, false, "F24X1632.CFF", SpecialSet::None, SpecialSet::F24X1632},
        {false, false, "f24x1632.cff", SpecialSet::None, SpecialSet::None},
        {false, false, "BIG.CFF", SpecialSet::None, SpecialSet::None},
        {true, true, "", SpecialSet::Extended, SpecialSet::Extended},  // back to a built-in font
    };
    for (const Row& r : rows)
        EXPECT_EQ(FileSpecialSet(r.has193, r.has255, r.file, r.before), r.want) << r.file;

    const auto spanish = SpecialCharacters(SpecialSet::Spanish);
    ASSERT_EQ(spanish.size(), 17u);
    // The Spanish set is not sorted by code, so its order has to be kept as it is.
    EXPECT_EQ(spanish.front(), 247);
    EXPECT_EQ(spanish.back(), 241);
    const auto extended = SpecialCharacters(SpecialSet::Extended);
    // The tilde plus the 128 codes from 128 to 255 make 129.
    ASSERT_EQ(extended.size(), 129u);
    EXPECT_EQ(extended[0], '~');
    EXPECT_EQ(extended[1], 128);
    EXPECT_EQ(extended.back(), 255);
    EXPECT_EQ(SpecialCharacters(SpecialSet::SP), (std::vector<unsigned char>{'~', '`', '_'}));
    const auto big = SpecialCharacters(SpecialSet::F24X1632);
    // The codes 95 to 125, both ends included, make 31.
    ASSERT_EQ(big.size(), 31u);
    EXPECT_EQ(big.front(), 95);
    EXPECT_EQ(big.back(), 125);
    EXPECT_TRUE(SpecialCharacters(SpecialSet::None).empty());
    // The pairs sit on the edges of the steps: heights below 16 are enlarged 4 times, 16 to 31
    // three times, and 32 twice.
    for (auto [h, mag] : {std::pair{8, 4}, {15, 4}, {16, 3}, {31, 3}, {32, 2}})
        EXPECT_EQ(SpecialCharMagnification(h), mag) << h;
}

namespace {

// The build draws a picker picture for every built-in font of the font box,
// and a new program folder receives them: the picker lists every font.
TEST(FontPickerPictures, EveryBuiltInFontOfTheBoxHasOneInANewProgramFolder) {
    const std::filesystem::path app = lumi::test::makeTempDir("pickerapp");
    // Ends the test if the copy fails, as each picture check below would then fail for the same
    // reason.
    ASSERT_TRUE(lumi::installResources(app));
    // A manager that has loaded no folder adds no custom fonts to the list.
    const auto box = lumi::frameeditor::BuildFontList(lumi::clsCustomFontMgr());
    int builtIn = 0;
    for (const auto& entry : box) {
        // Leaves out rows that stand for no built-in font: negative numbers and the custom font
        // number.
        if (entry.number < 0 || entry.number == lumi::frameeditor::kCustomFontNumber) continue;
        ++builtIn;
        // The picture is found by the label itself, as in "5x8 N.BMP", so changing a label means
        // renaming its picture too. On some file systems the case of the extension matters as
        // well.
        const auto file = app / "CustomFonts" / (entry.label + ".BMP");
        const QImage picture(QString::fromStdString(file.string()));
        // QImage reports a missing or unreadable file just by being null, so this check covers
        // both.
        EXPECT_FALSE(picture.isNull()) << entry.label;
        EXPECT_GE(picture.height(), 16) << entry.label;
        EXPECT_GT(picture.width(), picture.height()) << entry.label;  // the label, drawn
    }
    // Makes sure the loop did not skip everything and pass without a check. Six is the number of
    // labels before the separator in the full list.
    EXPECT_EQ(builtIn, 6);
}

}  // namespace
