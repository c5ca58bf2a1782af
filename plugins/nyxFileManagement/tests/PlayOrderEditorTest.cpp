/*
 * Drives PlayOrderEditor with no window: a table of edits runs through one parameterised test, and
 * separate tests cover rounding, cancelling, long delays, the record text and the file kinds. Each
 * table row seeds an order, selects a row, performs one action and compares the names, the
 * questions asked and the selection left behind. Message boxes take their answers from a script,
 * which is filled before the action runs. Text made by a copy, cut or drag goes back into paste or
 * drop as a plain string.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/info/DisplayInfoReader.h"
#include "platform/MessageBox.h"
#include "plugins/nyxFileManagement/PlayOrderEditor.h"
#include "plugins/nyxFileManagement/PlayOrderText.h"

using namespace lumi;

namespace {

// Positions count from 1, and the number of entries is set before the fields are filled.
// orderOf(2) gives F1.BMP with a delay of 1000 and F2.BMP with 2000, so a misplaced entry shows in
// its name; orderOf(0) gives an empty order.
classPLAY_ORDER orderOf(int n) {
    classPLAY_ORDER o;
    o.num_entries(static_cast<std::int16_t>(n));
    for (std::int16_t i = 1; i <= n; ++i) {
        o.FileName(i, "F" + std::to_string(i) + ".BMP");
        o.delay(i, 1000 * i);
        o.prefix(i, 0);
        o.suffix(i, 0);
    }
    return o;
}

std::vector<std::string> names(const PlayOrderEditor& e) {
    std::vector<std::string> all;
    for (const PlayOrderEntry& x : e.entries()) all.push_back(x.FileName);
    return all;
}

// One edit and its outcome. A value of 0 in selected or selectedAfter means no row; the drag cases
// start from 0 because dragRow makes its own selection.
struct EditCase {
    const char* name;
    int entries;
    int selected;
    std::function<void(PlayOrderEditor&)> act;
    std::vector<int> answers;  // to "Add to End of list?"
    std::vector<std::string> expected;
    int questions;
    int selectedAfter;
};

class PlayOrderEdits : public testing::TestWithParam<EditCase> {};

TEST_P(PlayOrderEdits, GiveTheOrder) {
    const EditCase& c = GetParam();
    // Must exist before the action so that the boxes shown during the edit are answered from the
    // script and recorded for the checks below.
    ScopedScriptedMessageBoxes boxes;
    for (int a : c.answers) boxes->answer(a);
    PlayOrderEditor editor;
    editor.setOrder(orderOf(c.entries));
    editor.select(c.selected);
    // Stands in for the entry dialog by filling in the record at once. The name NEW.BMP appears
    // only in the expected lists of the two add cases.
    editor.setEntryDialog([](PlayOrderEntryEdit& edit) {
        edit.bCancelled = false;
        edit.sFName = "NEW.BMP";
        edit.lDelay = 2.5;
        edit.lPrefix = 5001;
        edit.lSuffix = 20001;
    });
    c.act(editor);
    EXPECT_EQ(names(editor), c.expected);
    int asked = 0;
    for (const auto& shown : boxes->shown()) {
        EXPECT_EQ(shown.title, "Add to End of list?");
        EXPECT_EQ(shown.prompt, "Do you want to add this entry to the end of the list?");
        ++asked;
    }
    // Counting the boxes also proves the silent cases: with 0 expected, a question that should not
    // appear fails the test.
    EXPECT_EQ(asked, c.questions);
    EXPECT_EQ(editor.selected(), c.selectedAfter);
    // The displayed rows must stay in step with the entries, one row for each.
    ASSERT_EQ(editor.rows().size(), c.expected.size());
}

std::string entryText(const std::string& name, int delay = 1000) {
    return PlayOrderEntryText({name, delay, 0, 0});
}

// The source row is selected first because StartDragFromPlayOrder takes no row argument. The drag
// must also start on the same editor that receives the drop: a drop with no drag before it is
// expected to change nothing, as TextDroppedFromAnotherProgramIsIgnored shows.
void dragRow(PlayOrderEditor& e, int from, int to, bool shift) {
    e.select(from);
    const std::string text = e.StartDragFromPlayOrder();
    e.DropOnPlayOrder(text, to, shift);
}

// The question is expected when an add, paste or copying drag targets the last row of a filled
// order, or when a paste has no selection. Yes appends; No inserts before the target row. A plain
// drag moves without asking: F1 dropped on row 3 of three gives F2, F3, F1 with row 3 selected.
// Holding shift copies instead, so the same drop leaves four entries.
const EditCase kEdits[] = {
    {"AddToOneRowAtTheEnd",
     1,
     1,
     [](PlayOrderEditor& e) { e.mnuPlayOrderAdd_Click(); },
     {vbYes},
     {"F1.BMP", "NEW.BMP"},
     1,
     2},
    {"AddToOneRowFirst",
     1,
     1,
     [](PlayOrderEditor& e) { e.mnuPlayOrderAdd_Click(); },
     {vbNo},
     {"NEW.BMP", "F1.BMP"},
     1,
     1},
    {"PasteIntoAnEmptyOrder",
     0,
     0,
     [](PlayOrderEditor& e) { e.mnuPlayOrderPaste_Click(entryText("X.BMP")); },
     {},
     {"X.BMP"},
     0,
     1},
    {"PasteWithoutSelectionAsksForTheEnd",
     2,
     0,
     [](PlayOrderEditor& e) { e.mnuPlayOrderPaste_Click(entryText("X.BMP")); },
     {vbYes},
     {"F1.BMP", "F2.BMP", "X.BMP"},
     1,
     3},
    {"DragEntry1OntoRow3Moves",
     3,
     0,
     [](PlayOrderEditor& e) { dragRow(e, 1, 3, false); },
     {},
     {"F2.BMP", "F3.BMP", "F1.BMP"},
     0,
     3},
    {"ShiftDragCopiesBeforeRow3OnNo",
     3,
     0,
     [](PlayOrderEditor& e) { dragRow(e, 1, 3, true); },
     {vbNo},
     {"F1.BMP", "F2.BMP", "F1.BMP", "F3.BMP"},
     1,
     3},
    {"ShiftDragCopiesToTheEndOnYes",
     3,
     0,
     [](PlayOrderEditor& e) { dragRow(e, 1, 3, true); },
     {vbYes},
     {"F1.BMP", "F2.BMP", "F3.BMP", "F1.BMP"},
     1,
     4},
    {"TwoDirectoryFilesOnRow2",
     5,
     0,
     [](PlayOrderEditor& e) {
         // Both files go in at row 2, the later one ahead of the earlier: D1 lands on row 2, then
         // D2 takes row 2 and pushes D1 to row 3.
         const std::string text = e.StartDragFromDirectory({"D1.BMP", "D2.TXT"});
         e.DropOnPlayOrder(text, 2, false);
     },
     {},
     {"F1.BMP", "D2.TXT", "D1.BMP", "F2.BMP", "F3.BMP", "F4.BMP", "F5.BMP"},
     0,
     2},
    {"DeletingTheLastSelectsTheNewLast",
     3,
     3,
     [](PlayOrderEditor& e) { e.mnuPlayOrderDelete_Click(); },
     {},
     {"F1.BMP", "F2.BMP"},
     0,
     2},
    {"DeletingTheOnlyEntry",
     1,
     1,
     [](PlayOrderEditor& e) { e.mnuPlayOrderDelete_Click(); },
     {},
     {},
     0,
     0},
    {"CutThenPasteDuplicates",
     3,
     1,
     [](PlayOrderEditor& e) {
         // Cut leaves the entry in the order, so pasting gives a second F1.BMP. Row 3 is the last
         // row, hence the question, and No puts the copy before F3.BMP.
         const std::string text = e.mnuPlayOrderCut_Click();
         e.select(3);
         e.mnuPlayOrderPaste_Click(text);
     },
     {vbNo},
     {"F1.BMP", "F2.BMP", "F1.BMP", "F3.BMP"},
     1,
     3},
    {"ARecordOfThreeFieldsInsertsNothing",
     2,
     1,
     [](PlayOrderEditor& e) {
         // The first record lacks its fourth field and is skipped, while the complete record after
         // the \x05 is still inserted. The literal is split after \x02 because a hex escape would
         // otherwise swallow the digits that follow it.
         e.mnuPlayOrderPaste_Click(std::string("\x01PO-SHORT.BMP\x02"
                                               "1000\x02"
                                               "0") +
                                   '\x05' + entryText("X.BMP"));
     },
     {},
     {"X.BMP", "F1.BMP", "F2.BMP"},
     0,
     1},
    {"AFieldThatIsNoNumberEndsThePaste",
     2,
     1,
     [](PlayOrderEditor& e) {
         // Unlike a record that is too short, a delay that is not a number stops the paste: X.BMP
         // is already in and stays, but neither Y.BMP nor the valid Z.BMP follows.
         e.mnuPlayOrderPaste_Click(entryText("X.BMP") + '\x05' +
                                   "\x01PO-Y.BMP\x02"
                                   "abc\x02"
                                   "0\x02"
                                   "0" +
                                   '\x05' + entryText("Z.BMP"));
     },
     {},
     {"X.BMP", "F1.BMP", "F2.BMP"},
     0,
     1},
    {"TextDroppedFromAnotherProgramIsIgnored",
     2,
     1,
     [](PlayOrderEditor& e) { e.DropOnPlayOrder(entryText("X.BMP"), 1, false); },
     {},
     {"F1.BMP", "F2.BMP"},
     0,
     1},
    {"ClearAll", 3, 2, [](PlayOrderEditor& e) { e.mnuPlayOrderClear_Click(); }, {}, {}, 0, 0},
};

// Test names come from the case names, which must therefore be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Editor, PlayOrderEdits, testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

// The dialog returns loop codes as 20000 plus a number, and the entry stores the number alone:
// 20005 becomes 5 and 20001 becomes 1. The order is empty, so no answer is scripted.
TEST(PlayOrderEditor, AddedEntryTakesTheDisplayCodesAndRoundedDelay) {
    ScopedScriptedMessageBoxes boxes;
    PlayOrderEditor editor;
    editor.setEntryDialog([](PlayOrderEntryEdit& edit) {
        EXPECT_EQ(edit.sFName, "");
        edit.bCancelled = false;
        edit.sFName = "NEW.BMP";
        edit.lDelay = 0.0025;  // 2.5 ms: a half goes to the even neighbour
        edit.lPrefix = 20005;
        edit.lSuffix = 20001;
    });
    editor.mnuPlayOrderAdd_Click();
    ASSERT_EQ(editor.entries().size(), 1u);
    EXPECT_EQ(editor.entries()[0], (PlayOrderEntry{"NEW.BMP", 2, 5, 1}));
    EXPECT_EQ(editor.rows()[0],
              (PlayOrderRow{"NEW.BMP", "GRAPHIC", "2ms", "Start Loop [5] Times", "End Loop"}));
    EXPECT_TRUE(editor.Changed());
}

// The dialog receives the delay in milliseconds, here 2000.0, but hands it back in seconds, as the
// 0.0025 of the add test shows.
TEST(PlayOrderEditor, ACancelledEditChangesNothing) {
    PlayOrderEditor editor;
    editor.setOrder(orderOf(2));
    editor.select(2);
    editor.setEntryDialog([](PlayOrderEntryEdit& edit) {
        EXPECT_EQ(edit.sFName, "F2.BMP");
        EXPECT_EQ(edit.lDelay, 2000.0);
        edit.bCancelled = true;
    });
    editor.mnuPlayOrderEdit_Click();
    EXPECT_FALSE(editor.Changed());
    EXPECT_EQ(editor.entries()[1].delay, 2000);
}

TEST(PlayOrderEditor, ALongDelaySurvivesCopyAndPaste) {
    ScopedScriptedMessageBoxes boxes;
    boxes->answer(vbYes);
    classPLAY_ORDER order;
    order.num_entries(1);
    order.FileName(1, "LONG.BMP");
    // 40000 is beyond the 32767 of a 16-bit integer, so the delay must pass through the record
    // text and back without being narrowed.
    order.delay(1, 40000);
    order.prefix(1, -8);
    order.suffix(1, -29);
    PlayOrderEditor editor;
    editor.setOrder(order);
    editor.select(1);
    const std::string text = editor.mnuPlayOrderCopy_Click();
    EXPECT_TRUE(IsPlayOrderText(text));
    editor.mnuPlayOrderPaste_Click(text);
    ASSERT_EQ(editor.entries().size(), 2u);
    EXPECT_EQ(editor.entries()[1], (PlayOrderEntry{"LONG.BMP", 40000, -8, -29}));
    EXPECT_EQ(editor.rows()[1].delay, "40000ms");
}

TEST(PlayOrderText, RecordsAreTheBytesOneTwoAndFive) {
    // A record opens with \x01 and PO-, its four fields are separated by \x02, and \x05 stands
    // between records but not after the last. The plain form keeps only the names, one to a line.
    const std::string text = PlayOrderText({{"A.BMP", 1000, -8, 1}, {"B.CMD", 250, 0, 0}});
    EXPECT_EQ(text, std::string("\x01PO-A.BMP\x02"
                                "1000\x02-8\x02"
                                "1\x05\x01PO-B.CMD\x02"
                                "250\x02"
                                "0\x02"
                                "0"));
    EXPECT_EQ(PlayOrderPlainText(text), "A.BMP\nB.CMD");
    // The opening mark alone does not count as play order text.
    EXPECT_FALSE(IsPlayOrderText("\x01PO-"));
    EXPECT_FALSE(IsPlayOrderText("A.BMP"));
}

struct IconCase {
    const char* name;
    const char* key;
};
class FileIcons : public testing::TestWithParam<IconCase> {};
// Letter case does not matter, as F.AvI shows, and a name shorter than three characters such as K
// must give UNKNOWN.
TEST_P(FileIcons, ByTheLastThreeCharacters) {
    EXPECT_EQ(FileKindOf(GetParam().name), GetParam().key);
}
INSTANTIATE_TEST_SUITE_P(Keys, FileIcons,
                         testing::Values(IconCase{"a.cff", "FONT"}, IconCase{"B.FNT", "FONT"},
                                         IconCase{"c.txt", "TEXT"}, IconCase{"D.FST", "TEXT"},
                                         IconCase{"e.bmp", "GRAPHIC"}, IconCase{"F.AvI", "GRAPHIC"},
                                         IconCase{"G.PHT", "GRAPHIC"}, IconCase{"h.bcp", "GRAPHIC"},
                                         IconCase{"i.cmd", "CMD"}, IconCase{"J.DAT", "UNKNOWN"},
                                         IconCase{"K", "UNKNOWN"}));

}  // namespace
