// The paged-text editor's logic: lists and their rules, lines per frame, the
// font list, frames, the budget and the caption.

#include <gtest/gtest.h>

#include <filesystem>

#include "converter/classPlayOrderList.h"
#include "plugins/nyxPagedTextPLG/PagedTextEditor.h"
#include "tests/support/TestEnvironment.h"

using namespace lumi;
using namespace lumi::pagedtext;

namespace {

// Width comes before height, in the order of PagedDisplay's fields; type and frame size default to
// the values most cases share.
PagedDisplay display(int16_t width, int16_t height, int16_t type = 1, int32_t frameSize = 1040) {
    return {width, height, type, frameSize};
}

std::vector<std::string> fontNames(const PagedTextEditor& e) {
    std::vector<std::string> names;
    for (const ListEntry& f : e.FontList()) names.push_back(f.text);
    return names;
}

// playfileCodes is in list order, so entry i of the prefix list must carry the code converted from
// element i. The sizes are asserted first, which keeps the index inside the array. Delay entry i
// stands for i half seconds: entry 19 is 9.5.
TEST(PagedTextEditorTest, EntryEffectsAreThePlayfileEffectsAsPrefixCodes) {
    const int16_t playfileCodes[] = {0, 5001, 5000, 5003, 5002, 12005, 5, 11006, 10000, 2000, 1000};
    const auto& list = PagedTextEditor::PrefixList();
    ASSERT_EQ(list.size(), std::size(playfileCodes));
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i].code, PrefixCodeForEffect(playfileCodes[i])) << list[i].text;
    EXPECT_EQ(list.front().text, "No Effects");
    EXPECT_EQ(list.back().text, "Jump On");
    const auto& delays = PagedTextEditor::DelayList();
    ASSERT_EQ(delays.size(), 20u);
    EXPECT_EQ(delays[0], "0");
    EXPECT_EQ(delays[1], "0.5");
    EXPECT_EQ(delays[2], "1");
    EXPECT_EQ(delays[19], "9.5");
}

// A fresh clsPagedTextFile has prefix 10000; Start brings it to 0, the first list entry. A frame
// size of 1040 leaves a limit of 1024 characters, 16 fewer.
TEST(PagedTextEditorTest, ANewMessageStartsWithoutEffectAtOneSecond) {
    clsPagedTextFile doc;
    PagedTextEditor e(doc, display(96, 16, 1, 1040));
    e.Start();
    EXPECT_EQ(e.prefixIndex(), 0);
    EXPECT_EQ(doc.Prefix(), 0);
    EXPECT_EQ(PagedTextEditor::DelayList()[static_cast<size_t>(e.delayIndex())], "1");
    EXPECT_EQ(doc.Delay(), 1000);
    EXPECT_EQ(e.m_iFrameCharacterCountLimit, 1024);
    EXPECT_EQ(e.m_iLinesPerFrame, 1);
    EXPECT_EQ(e.DisplaySizeText(), "Display Size: 96 x 16");
}

// A loaded delay goes down to the half second below it and stops at the last entry: 3200 becomes
// 3000, 750 becomes 500, 12000 becomes 9500. Entry "0" never writes to the message, so 300 selects
// "0" yet stays 300.
TEST(PagedTextEditorTest, LoadedDelaysSnapToTheHalfSecondGrid) {
    struct Case {
        int32_t delay;
        const char* entry;
        int32_t stored;
    } cases[] = {{3200, "3", 3000}, {12000, "9.5", 9500}, {9500, "9.5", 9500},
                 {300, "0", 300},   {750, "0.5", 500},    {0, "0", 0}};
    for (const Case& c : cases) {
        clsPagedTextFile doc;
        doc.Delay(c.delay);
        PagedTextEditor e(doc, display(96, 16));
        e.SelectDelayEntry();
        EXPECT_EQ(PagedTextEditor::DelayList()[static_cast<size_t>(e.delayIndex())], c.entry)
            << c.delay;
        EXPECT_EQ(doc.Delay(), c.stored) << c.delay;
    }
    clsPagedTextFile doc;
    doc.Delay(4200);
    PagedTextEditor e(doc, display(96, 16));
    e.ClickDelay(0);  // "0" leaves the delay alone
    EXPECT_EQ(doc.Delay(), 4200);
    // Entry 5 is 2.5 seconds, stored as 2500 milliseconds.
    e.ClickDelay(5);
    EXPECT_EQ(doc.Delay(), 2500);
}

// The sign of a stored prefix is dropped, in the list choice and in the message: -6 becomes 6.
// Clicking entry 1 then stores that entry's own code, 8.
TEST(PagedTextEditorTest, PrefixFollowsTheStoredEffect) {
    clsPagedTextFile doc;
    doc.Prefix(-6);
    PagedTextEditor e(doc, display(96, 16));
    e.SelectPrefixEntry();
    EXPECT_EQ(PagedTextEditor::PrefixList()[static_cast<size_t>(e.prefixIndex())].text,
              "Horizontal Line Drop");
    EXPECT_EQ(doc.Prefix(), 6);
    e.ClickPrefix(1);
    EXPECT_EQ(doc.Prefix(), 8);
}

// Option 0 gives one line over the full height; option 1 gives as many lines as fit, with the
// fraction cut: 32/7 = 4.57 gives 4. The font list keeps fonts no taller than height / lines, so
// 32 / 4 = 8 dots leaves only the two 8-dot fonts.
TEST(PagedTextEditorTest, LinesPerFrameAndFontsFollowTheDisplay) {
    struct Case {
        int16_t height, type;
        int option;
        int16_t lines;
        std::vector<std::string> fonts;
    } cases[] = {
        {16, 20, 1, 2, {"5x8 N", "6x8 N"}},
        {16, 1, 1, 2, {"5x8 N", "6x8 N"}},
        {32, 1, 1, 4, {"5x8 N", "6x8 N"}},
        {32, 1, 0, 1, {"5x8 N", "6x8 N", "16x16 N", "24x24 N", "24x32 N"}},
        {16, 1, 0, 1, {"5x8 N", "6x8 N", "16x16 N"}},
        {24, 104, 1, 3, {"5x8 N", "6x8 N"}},  // 24/7 = 3.43
    };
    for (const Case& c : cases) {
        clsPagedTextFile doc;
        PagedTextEditor e(doc, display(96, c.height, c.type));
        e.SetDisplayMethod(c.option);
        EXPECT_EQ(e.m_iLinesPerFrame, c.lines) << c.height << "/" << c.type;
        EXPECT_EQ(fontNames(e), c.fonts) << c.height << "/" << c.type;
        EXPECT_EQ(doc.Lines(1), c.lines);
    }
}

// Font 6 is 16 dots tall and so missing from a list for 8-dot lines; index 1, "6x8 N", is font 0
// and takes its place in the message too. Index 0 is font 3. An index beyond the list returns
// false.
TEST(PagedTextEditorTest, FontSelectionFallsBackToSixByEight) {
    clsPagedTextFile doc;
    PagedTextEditor e(doc, display(96, 32));
    e.SetDisplayMethod(1);  // 4 lines: fonts up to 6x8
    doc.FontType(1, 1, 6);
    e.TakeFontFromList();
    EXPECT_EQ(e.fontIndex(), 1);
    EXPECT_EQ(doc.FontType(), 0);
    EXPECT_TRUE(e.ClickFont(0));
    EXPECT_EQ(doc.FontType(), 3);
    EXPECT_FALSE(e.ClickFont(7));
}

// The inserted frame follows the current one, becomes current and gets the editor's two lines per
// frame. Deleting it moves the current frame back to 1, and ClampFrame brings 9 down to the one
// frame left.
TEST(PagedTextEditorTest, InsertAndRemoveFrames) {
    clsPagedTextFile doc;
    PagedTextEditor e(doc, display(96, 16, 1));
    e.SetDisplayMethod(1);
    EXPECT_FALSE(e.DeleteFrame());  // the only frame stays
    EXPECT_EQ(doc.TotalFrames(), 1);
    e.InsertFrame();
    EXPECT_EQ(doc.TotalFrames(), 2);
    EXPECT_EQ(e.m_iCurrentFrame, 2);
    EXPECT_EQ(doc.Lines(2), 2);
    EXPECT_TRUE(e.DeleteFrame());
    EXPECT_EQ(e.m_iCurrentFrame, 1);
    EXPECT_EQ(e.ClampFrame(9), 1);
}

// The text adds up to 10 + 20 + 30 + 5 = 65; the remaining 16 of the 81 are charged for lines and
// frames on top of it.
TEST(PagedTextEditorTest, TheBudgetCountsLinesAndFrames) {
    clsPagedTextFile doc;
    doc.TotalFrames(2);
    doc.Lines(1, 3);
    doc.CharactersUsedInLine(1, 1, 10);
    doc.CharactersUsedInLine(1, 2, 20);
    doc.CharactersUsedInLine(1, 3, 30);
    doc.CharactersUsedInLine(2, 1, 5);
    PagedTextEditor e(doc, display(96, 16, 1, 97));
    EXPECT_EQ(e.CountCharactersUsed(), 81);
    // With 81 of 81 used the message is full: letters are refused, while Backspace, Enter and the
    // space bar still pass. One more character of limit lets a letter in again, so a letter needs
    // used to be below the limit.
    e.m_iFrameCharacterCountLimit = 81;
    EXPECT_EQ(e.CharactersText(), "Characters Left -->81/81<--");
    EXPECT_FALSE(e.KeyAllowed(65));  // a letter
    EXPECT_FALSE(e.KeyAllowed(33));  // Page Up
    EXPECT_TRUE(e.KeyAllowed(8));    // Backspace
    EXPECT_TRUE(e.KeyAllowed(13));
    EXPECT_TRUE(e.KeyAllowed(32));
    e.m_iFrameCharacterCountLimit = 82;
    EXPECT_TRUE(e.KeyAllowed(65));
}

// The editor was built before the save, yet its caption changes, because it reads the name from
// the message on each call. The path is split into file name and folder.
TEST(PagedTextEditorTest, TheCaptionNamesTheSavedFile) {
    clsPagedTextFile doc;
    PagedTextEditor e(doc, display(96, 16));
    EXPECT_EQ(e.Caption(), "Paged Text: Current file has not been saved!");
    const auto dir = test::makeTempDir("pagedcaption");
    ASSERT_TRUE(doc.SaveFile((dir / "News.CMD").string()));
    EXPECT_EQ(e.Caption(), "Paged Text: Currently editing News.CMD Located @ " + dir.string());
    // Magnification 0 is replaced by 2, the value a new message starts with.
    doc.Magnification(0);
    e.FixMagnification();
    EXPECT_EQ(doc.Magnification(), 2);
}

}  // namespace
