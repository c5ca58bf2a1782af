/*
 * Tests the search without its window, on playfiles built in memory, with message boxes recorded
 * instead of shown. Each test fills frames with coloured lines, opens a search through the Window
 * helper, calls the button handlers and then reads back the playfile, the selection and the stored
 * values. The histories and the layout live in registry values shared by the tests, so each test
 * clears them before it opens a search.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/playfile/FrameInfoClass.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/Rtf.h"
#include "plugins/frametext/FrameTextModel.h"
#include "plugins/nyxFindReplacePLG/FindReplaceSearch.h"

using namespace lumi;

namespace {

// The low byte holds red and the high byte blue.
constexpr RtfColor kRed = 0x0000FF;
constexpr RtfColor kBlue = 0xFF0000;

// Every character red except those of the second word, blue.
std::string coloured(const std::string& text) {
    RichText r;
    r.text = text;
    int word = 0;
    for (char c : text) {
        // The count goes up before the colour is chosen, so a space takes the colour of the word
        // after it. In "red blue red" characters 3 to 7, the space and "blue", are blue.
        if (c == ' ') ++word;
        r.colors.push_back(word == 1 ? kBlue : kRed);
    }
    r.alignments = {RtfAlign::Left};
    return writeRtf(r);
}

// Fills a frame through the playfile's current frame and line, both counted from 1. The playfile
// is left standing on this frame, so a test has to choose the shown frame afterwards.
void setLines(FrameInfoClass& pf, int16_t frame, const std::vector<std::string>& lines) {
    pf.CurrentFrame(frame);
    pf.FrameType(2);
    pf.TotalLinesAllowed(static_cast<int16_t>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        pf.CurrentLineNumber(static_cast<int16_t>(i + 1));
        pf.CurrentLineText(coloured(lines[i]));
    }
}

// Reads a line back as text and colours; this too moves the playfile's current frame and line.
RichText lineOf(FrameInfoClass& pf, int16_t frame, int16_t line) {
    pf.CurrentFrame(frame);
    pf.CurrentLineNumber(line);
    return parseRtf(pf.CurrentLineText());
}

// Goes to 11, not 10, because saving a new entry moves the tenth one down into an eleventh value.
void clearHistory() {
    for (int j = 1; j <= 11; ++j) {
        SetRegValue("Lumicue3", "FindReplace", "Find" + std::to_string(j), "");
        SetRegValue("Lumicue3", "FindReplace", "Replace" + std::to_string(j), "");
    }
    SetRegValue("Lumicue3", "FindReplace", "More", "More");
}

// Takes a search through the steps the real window makes: Load, then Activate. The shown frame is
// chosen before Load, and the search starts from it. `frames` is declared before `search` because
// the search is built on it.
struct Window {
    explicit Window(FrameInfoClass& pf, int16_t shown = 1) : frames(pf), search(frames) {
        pf.CurrentFrame(shown);
        search.Load();
        search.Activate();
    }
    FrameTextModel frames;
    FindReplaceSearch search;
};

TEST(FindReplaceSearch, ReplaceAllAsATable) {
    // A row gives the lines of one frame, the search settings, and the expected count and text.
    // The rows pin down that a comma, a bracket or a line end closes a whole word while a full
    // stop does not, and that replaced text is not searched again: "aaaa" with "aa" to "a" makes 2
    // replacements and leaves "aa".
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        const char* find;
        const char* replace;
        bool matchCase, wholeWords;
        int count;
        std::vector<std::string> after;
    } cases[] = {
        {"any case", {"ABC abc"}, "abc", "x", false, false, 2, {"x x"}},
        {"match case", {"ABC abc"}, "abc", "x", true, false, 1, {"ABC x"}},
        {"comma", {"cat,dog"}, "cat", "X", false, true, 1, {"X,dog"}},
        {"brackets", {"(cat)"}, "cat", "X", false, true, 1, {"(X)"}},
        {"plural", {"cats"}, "cat", "X", false, true, 0, {"cats"}},
        {"full stop", {"cat. end"}, "cat", "X", false, true, 0, {"cat. end"}},
        {"no whole words", {"cats"}, "cat", "X", false, false, 1, {"Xs"}},
        {"line ends", {"a cat", "cat b"}, "cat", "X", false, true, 2, {"a X", "X b"}},
        {"longer", {"a a"}, "a", "aa", false, false, 2, {"aa aa"}},
        {"shorter", {"aaaa"}, "aa", "a", false, false, 2, {"aa"}},
        {"no match", {"dog"}, "cat", "X", false, false, 0, {"dog"}},
        // Windows-1252 letters: É/é, Š/š, Ÿ/ÿ, Œ/œ are pairs; ß has no capital.
        {"accented any case", {"CAF\xC9 caf\xE9"}, "caf\xE9", "x", false, false, 2, {"x x"}},
        {"accented match case", {"CAF\xC9 caf\xE9"}, "caf\xE9", "x", true, false, 1, {"CAF\xC9 x"}},
        {"code page pairs",
         {"\x8A\x9F\x8C \x9A\xFF\x9C"},
         "\x9A\xFF\x9C",
         "y",
         false,
         false,
         2,
         {"y y"}},
        {"a line break replaced", {"a cat", "b"}, "cat", "x\r\ny", false, false, 1, {"a x y", "b"}},
        {"sharp s",
         {"STRASSE stra\xDF"
          "e"},
         "stra\xDF"
         "e",
         "z",
         false,
         false,
         1,
         {"STRASSE z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearHistory();
        ScopedScriptedMessageBoxes boxes;
        FrameInfoClass pf;
        // The text is in frame 4 while the window shows frame 2, so Replace All has to reach a
        // frame that is not on show.
        setLines(pf, 4, c.lines);
        // Setting up the lines may mark the playfile as changed; clearing the flag makes the later
        // check depend on the replacements alone.
        pf.PlayFileHasChanged(false);
        Window w(pf, 2);
        w.search.cbFind = c.find;
        w.search.cbReplace = c.replace;
        w.search.chkMatchCase = c.matchCase;
        w.search.chkWholeWords = c.wholeWords;
        w.search.cmdReplaceAll_Click();
        ASSERT_EQ(boxes->shown().size(), 1U);
        EXPECT_EQ(boxes->shown()[0].prompt,
                  "Lumicue has completed its search of the playfile and has made " +
                      std::to_string(c.count) + " replacements");
        EXPECT_EQ(boxes->shown()[0].title, "Find & Replace");
        EXPECT_EQ(boxes->shown()[0].style, vbExclamation);
        // A run with no match must leave the playfile unmarked.
        EXPECT_EQ(pf.PlayFileHasChanged(), c.count > 0);
        for (size_t l = 0; l < c.after.size(); ++l)
            EXPECT_EQ(lineOf(pf, 4, static_cast<int16_t>(l + 1)).text, c.after[l]);
    }
}

TEST(FindReplaceSearch, ReplacingKeepsTheColours) {
    clearHistory();
    ScopedScriptedMessageBoxes boxes;
    FrameInfoClass pf;
    setLines(pf, 1, {"red blue red"});
    Window w(pf);
    // Found in spite of its capitals, as match case is off.
    w.search.cbFind = "BLUE";
    w.search.cbReplace = "green";
    w.search.cmdReplaceAll_Click();
    const RichText back = lineOf(pf, 1, 1);
    EXPECT_EQ(back.text, "red green red");
    // "red green red" has 13 characters. The replacement is one longer than "blue" and takes its
    // colour, so the blue run grows from 3 to 7 into 3 to 8.
    std::vector<RtfColor> expected(13, kRed);
    for (size_t i = 3; i < 9; ++i) expected[i] = kBlue;  // the space before the word too
    EXPECT_EQ(back.colors, expected);
}

// Matches lie in frames 1 and 3 and the search starts in 3, so it has to go through both matches
// there, pass the last frame and come round to frame 1.
TEST(FindReplaceSearch, FindNextWrapsAndFinishes) {
    clearHistory();
    ScopedScriptedMessageBoxes boxes;
    FrameInfoClass pf;
    setLines(pf, 1, {"x cat"});
    setLines(pf, 3, {"cat cat"});
    Window w(pf, 3);
    EXPECT_FALSE(w.search.buttonsEnabled());
    w.search.cbFind = "cat";
    EXPECT_TRUE(w.search.buttonsEnabled());
    struct Step {
        // Expected frame and selection start, counted from 0: "cat" begins at 2 in "x cat".
        int16_t frame;
        int selStart;
    } steps[] = {{3, 0}, {3, 4}, {1, 2}};
    for (const Step& s : steps) {
        w.search.cmdFindNext_Click();
        EXPECT_TRUE(boxes->shown().empty());
        EXPECT_EQ(w.frames.SelectedFrame(), s.frame);
        EXPECT_EQ(w.frames.txtLineText().SelStart(), s.selStart);
        EXPECT_EQ(w.frames.txtLineText().SelText(), "cat");
    }
    w.search.cmdFindNext_Click();  // back at the frame where the search began
    ASSERT_EQ(boxes->shown().size(), 1U);
    EXPECT_EQ(boxes->shown()[0].prompt, "Lumicue has finished searching the playfile.");
    // Finishing clears the start but leaves the current frame at 3, which is where the next click
    // begins.
    EXPECT_EQ(w.search.iStartFrameLine(), 0);
    EXPECT_EQ(w.search.iCurFrameLine(), 3);
    // A new search from there finds frame 3 first again.
    w.search.cmdFindNext_Click();
    EXPECT_EQ(w.frames.SelectedFrame(), 3);
    EXPECT_EQ(w.frames.txtLineText().SelStart(), 0);

    // Drops the earlier message, so that the count of one below belongs to the new search.
    boxes->clear();
    // With no match in the whole round, the message gains a second sentence.
    Window none(pf, 1);
    none.search.cbFind = "zebra";
    none.search.cmdFindNext_Click();
    ASSERT_EQ(boxes->shown().size(), 1U);
    EXPECT_EQ(boxes->shown()[0].prompt,
              "Lumicue has finished searching the playfile. The search item was not found.");
}

TEST(FindReplaceSearch, ReplaceChangesTheSelectedMatchThenFindsTheNext) {
    clearHistory();
    ScopedScriptedMessageBoxes boxes;
    FrameInfoClass pf;
    setLines(pf, 1, {"cat cat"});
    Window w(pf);
    w.search.cbFind = "cat";
    w.search.cbReplace = "tiger";
    w.search.cmdReplace_Click();  // nothing selected: only finds
    EXPECT_EQ(lineOf(pf, 1, 1).text, "cat cat");
    EXPECT_EQ(w.frames.txtLineText().SelStart(), 0);
    // The first click left the first "cat" selected, so this one replaces it and moves on. "tiger
    // " is 6 characters long, which puts the next match at 6.
    w.search.cmdReplace_Click();
    EXPECT_EQ(lineOf(pf, 1, 1).text, "tiger cat");
    EXPECT_EQ(w.frames.txtLineText().SelStart(), 6);
    EXPECT_EQ(w.frames.txtLineText().SelText(), "cat");
    EXPECT_TRUE(boxes->shown().empty());
}

// Saving puts new text in value 1 and moves the older ones down. Eleven values are written but the
// list shows ten, so f10 ends up in Find11 and the list closes with f9.
TEST(FindReplaceSearch, HistoriesMoveDownAndTenAreRead) {
    clearHistory();
    for (int j = 1; j <= 10; ++j)
        SetRegValue("Lumicue3", "FindReplace", "Find" + std::to_string(j), "f" + std::to_string(j));
    SetRegValue("Lumicue3", "FindReplace", "Replace1", "r1");
    ScopedScriptedMessageBoxes boxes;
    FrameInfoClass pf;
    Window w(pf);
    EXPECT_EQ(w.search.findList().size(), 10U);
    EXPECT_EQ(w.search.cbFind, "");
    w.search.cbFind = "new";
    // An empty text is not stored, so Replace1 is still "r1" after the save.
    w.search.cbReplace = "";
    w.search.SaveFindReplCombo();
    EXPECT_EQ(GetRegValue("Lumicue3", "FindReplace", "Find1", ""), "new");
    for (int j = 2; j <= 11; ++j)
        EXPECT_EQ(GetRegValue("Lumicue3", "FindReplace", "Find" + std::to_string(j), ""),
                  "f" + std::to_string(j - 1));
    EXPECT_EQ(GetRegValue("Lumicue3", "FindReplace", "Replace1", ""), "r1");
    EXPECT_EQ(w.search.findList().size(), 10U);
    EXPECT_EQ(w.search.findList().front(), "new");
    EXPECT_EQ(w.search.findList().back(), "f9");
    EXPECT_EQ(w.search.cbFind, "new");
    // The same text again changes nothing.
    SetRegValue("Lumicue3", "FindReplace", "Find2", "kept");
    w.search.SaveFindReplCombo();
    EXPECT_EQ(GetRegValue("Lumicue3", "FindReplace", "Find2", ""), "kept");
    // The two histories move separately; the find text is unchanged here and only the replacement
    // list shifts.
    w.search.cbReplace = "rep";
    w.search.SaveFindReplCombo();
    EXPECT_EQ(GetRegValue("Lumicue3", "FindReplace", "Replace1", ""), "rep");
    EXPECT_EQ(GetRegValue("Lumicue3", "FindReplace", "Replace2", ""), "r1");
}

// Starts from the stored "More", which Activate turns into the collapsed layout. One click expands
// it, Deactivate stores "Less", and a second window opens expanded.
TEST(FindReplaceSearch, LayoutIsRemembered) {
    clearHistory();
    FrameInfoClass pf;
    {
        Window w(pf);
        EXPECT_FALSE(w.search.expanded());
        EXPECT_EQ(w.search.cmdMoreCaption(), "More");
        w.search.cmdMore_Click();
        EXPECT_TRUE(w.search.expanded());
        w.search.Deactivate();
    }
    EXPECT_EQ(GetRegValue("Lumicue3", "FindReplace", "More", ""), "Less");
    Window again(pf);
    EXPECT_TRUE(again.search.expanded());
    EXPECT_EQ(again.search.cmdMoreCaption(), "Less");
}

}  // namespace
