// Inserting, deleting, moving, copying, cutting and pasting frames.

#include <gtest/gtest.h>

#include "core/playfile/FrameInfoClass.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

// A playfile whose frames are named by the letters of `names`.
FrameInfoClass named(const std::string& names) {
    FrameInfoClass p;
    // names must not be empty, because a count of 0 is refused and the 20 initial frames would
    // stay.
    p.TotalFrames(static_cast<int16_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        p.CurrentFrame(static_cast<int16_t>(i + 1));
        p.FrameName(std::string(1, names[i]));
        // Type 1 sets these frames apart from freshly initialised ones, which have type 0.
        p.FrameType(1);
    }
    return p;
}

// Joins the frame names in order, so that a whole list can be compared as one string; "_" keeps a
// frame without a name visible.
std::string names(const FrameInfoClass& p) {
    std::string s;
    for (const auto& f : p.frames()) s += f.FrameName.empty() ? "_" : f.FrameName;
    return s;
}

struct MoveCase {
    int from;
    int to;
    const char* result;
};

class MoveFrameTest : public testing::TestWithParam<MoveCase> {};

// The second number is the place the frame has after the move: 2 to 5 takes B out, closes the gap
// and puts it fifth, giving ACDEBF. A place outside 1 to 6 changes nothing. The cursor keeps its
// number, not its frame, so after that move position 4 holds E instead of D.
TEST_P(MoveFrameTest, MovesOneFrame) {
    auto p = named("ABCDEF");
    p.CurrentFrame(4);
    p.MoveFrame(static_cast<int16_t>(GetParam().from), static_cast<int16_t>(GetParam().to));
    EXPECT_EQ(names(p), GetParam().result);
    EXPECT_EQ(p.CurrentFrame(), 4);
}

INSTANTIATE_TEST_SUITE_P(Moves, MoveFrameTest,
                         testing::Values(MoveCase{2, 5, "ACDEBF"}, MoveCase{5, 2, "AEBCDF"},
                                         MoveCase{3, 3, "ABCDEF"}, MoveCase{1, 6, "BCDEFA"},
                                         MoveCase{6, 1, "FABCDE"}, MoveCase{0, 3, "ABCDEF"},
                                         MoveCase{2, 7, "ABCDEF"}));

// The new frame starts as a copy of the frame at the cursor and then goes through InitFrame, which
// is how it gets the font height and back colour. The cursor stays at 2, now on the new frame, and
// the old B moves to 3 with its type intact.
TEST(FrameListEditingTest, InsertBeforeKeepsLayoutOfTheFrameThatStoodThere) {
    auto p = named("ABC");
    p.CurrentFrame(2);
    p.FontHeight(16);
    p.WinBackColor(0x123456);
    p.InsertFrame();
    EXPECT_EQ(p.TotalFrames(), 4);
    EXPECT_EQ(p.CurrentFrame(), 2);
    EXPECT_EQ(p.FontHeight(), 16);
    EXPECT_EQ(p.WinBackColor(), 0x123456);
    EXPECT_EQ(p.FrameType(), 0);
    EXPECT_EQ(names(p), "ABBC");  // the new frame keeps the name: InitFrame leaves it
    p.CurrentFrame(3);
    EXPECT_EQ(p.FrameType(), 1);
}

// Inserting before is allowed one past the last frame, where there is nothing to copy, so the
// frame gets default values. Inserting after the last frame has the same effect and moves the
// cursor on to the new one.
TEST(FrameListEditingTest, InsertAtTheEndStartsEmpty) {
    auto p = named("AB");
    p.CurrentFrame(1);
    p.FontHeight(8);
    p.CurrentFrame(3);
    p.InsertFrame();
    EXPECT_EQ(names(p), "AB_");
    EXPECT_EQ(p.FontHeight(), 0);
    EXPECT_EQ(p.TotalLinesAllowed(), 1);
    p.CurrentFrame(3);
    p.InsertFrame(true);
    EXPECT_EQ(p.CurrentFrame(), 4);
    EXPECT_EQ(p.TotalFrames(), 4);
}

// Inserting after a frame gives a blank one, shown as "_", and copies no name from A or B. B and C
// move up by one.
TEST(FrameListEditingTest, InsertAfterAFrameInTheMiddleOverwritesNothing) {
    auto p = named("ABC");
    p.CurrentFrame(1);
    p.InsertFrame(true);
    EXPECT_EQ(names(p), "A_BC");
    EXPECT_EQ(p.CurrentFrame(), 2);
}

// With two frames, inserting before accepts positions up to 3, so 5 is out of range. Inserting
// after needs an existing frame, so 3 is out of range too.
TEST(FrameListEditingTest, InsertOutsideTheFramesChangesNothing) {
    auto p = named("AB");
    p.CurrentFrame(5);
    p.InsertFrame();
    p.CurrentFrame(3);
    p.InsertFrame(true);
    EXPECT_EQ(names(p), "AB");
}

// After a deletion the cursor goes to the frame before, from 4 to 3, but not below 1: deleting the
// first frame leaves it on the new first one. A cursor past the end deletes nothing.
TEST(FrameListEditingTest, DeleteMovesTheCursorBack) {
    auto p = named("ABCDE");
    p.CurrentFrame(4);
    p.DeleteCurrentFrame();
    EXPECT_EQ(names(p), "ABCE");
    EXPECT_EQ(p.CurrentFrame(), 3);
    p.CurrentFrame(1);
    p.DeleteCurrentFrame();
    EXPECT_EQ(names(p), "BCE");
    EXPECT_EQ(p.CurrentFrame(), 1);
    p.CurrentFrame(9);
    p.DeleteCurrentFrame();
    EXPECT_EQ(names(p), "BCE");
}

// The list is not allowed to become empty. The remaining frame is cleared completely, name
// included, which goes further than InitFrame.
TEST(FrameListEditingTest, DeletingTheOnlyFrameLeavesOneClearedFrame) {
    auto p = named("A");
    p.CurrentFrame(1);
    p.DelayTime(100);
    p.DeleteCurrentFrame();
    EXPECT_EQ(p.TotalFrames(), 1);
    EXPECT_EQ(names(p), "_");
    EXPECT_EQ(p.TotalLinesAllowed(), 1);
}

// The bounds are passed by reference and come back in ascending order, so the caller's 7 and 3 are
// swapped. The source list is unchanged, but its cursor moves to the upper bound.
TEST(FrameListEditingTest, CopyTakesEitherOrderAndSortsTheCallersBounds) {
    auto p = named("ABCDEFGH");
    std::shared_ptr<FrameInfoClass> clip;
    int16_t from = 7;
    int16_t to = 3;
    p.CopyInfo(from, to, clip);
    ASSERT_TRUE(clip);
    EXPECT_EQ(from, 3);
    EXPECT_EQ(to, 7);
    EXPECT_EQ(names(*clip), "CDEFG");
    EXPECT_EQ(p.CurrentFrame(), 7);
    EXPECT_EQ(names(p), "ABCDEFGH");
}

// A refused copy must not touch the clipboard. The pointers are compared as well as the names, so
// replacing it with an equal copy would also fail.
TEST(FrameListEditingTest, CopyWithAnInvalidRangeLeavesTheClipboard) {
    auto p = named("ABC");
    std::shared_ptr<FrameInfoClass> clip;
    int16_t from = 1;
    int16_t to = 2;
    p.CopyInfo(from, to, clip);
    auto before = clip;
    from = 0;
    p.CopyInfo(from, to, clip);
    EXPECT_EQ(clip, before);
    from = 2;
    to = 4;
    p.CopyInfo(from, to, clip);
    EXPECT_EQ(clip, before);
    EXPECT_EQ(names(*clip), "AB");
}

// The bounds are sorted as in a copy. Cutting the whole list ends like deleting the only frame:
// one cleared frame, with the cursor on it.
TEST(FrameListEditingTest, CutAllFramesLeavesOneClearedFrame) {
    auto p = named("ABC");
    std::shared_ptr<FrameInfoClass> clip;
    int16_t from = 3;
    int16_t to = 1;
    p.CutInfo(from, to, clip);
    EXPECT_EQ(names(*clip), "ABC");
    EXPECT_EQ(p.TotalFrames(), 1);
    EXPECT_EQ(names(p), "_");
    EXPECT_EQ(p.CurrentFrame(), 1);
}

// The cursor ends on the frame before the gap. By the second call only three frames are left, so
// an upper bound of 9 is refused as a whole and not clipped to the end.
TEST(FrameListEditingTest, CutInTheMiddle) {
    auto p = named("ABCDE");
    std::shared_ptr<FrameInfoClass> clip;
    int16_t from = 2;
    int16_t to = 3;
    p.CutInfo(from, to, clip);
    EXPECT_EQ(names(p), "ADE");
    EXPECT_EQ(p.CurrentFrame(), 1);
    int16_t bad = 9;
    p.CutInfo(from, bad, clip);
    EXPECT_EQ(names(p), "ADE");
}

// Returns how many frames were inserted and leaves the cursor on the last of them: two frames at
// position 2 end at 3. Position 6 is one past the five frames then present and appends. A null
// clipboard or a position further out inserts nothing and returns 0.
TEST(FrameListEditingTest, PasteInsertsBeforeAndAppends) {
    auto p = named("ABC");
    auto clip = std::make_shared<FrameInfoClass>(named("XY"));
    EXPECT_EQ(p.PasteInfo(2, clip.get()), 2);
    EXPECT_EQ(names(p), "AXYBC");
    EXPECT_EQ(p.CurrentFrame(), 3);
    EXPECT_EQ(p.PasteInfo(6, clip.get()), 2);
    EXPECT_EQ(names(p), "AXYBCXY");
    EXPECT_EQ(p.PasteInfo(2, nullptr), 0);
    EXPECT_EQ(p.PasteInfo(99, clip.get()), 0);
    EXPECT_EQ(names(p), "AXYBCXY");
}

// Pasting reads the clipboard through its own cursors and does not restore them. The frame cursor
// ends at 3, and the line cursor at 3 from the lines of frame 2, because the graphic frame 3
// copies no lines. Callers that go on using the clipboard must set both again.
TEST(FrameListEditingTest, PasteMovesTheClipboardCursorToTheLastFrameAndLineCarried) {
    auto p = named("ABC");
    auto clip = named("XYZ");
    // Frame 2 of the clipboard carries three lines, frame 3 none.
    clip.CurrentFrame(2);
    clip.FrameType(2);
    clip.TotalLinesAllowed(3);
    clip.CurrentFrame(3);
    clip.FrameType(1);
    clip.CurrentFrame(1);
    clip.CurrentLineNumber(1);
    EXPECT_EQ(p.PasteInfo(1, &clip), 3);
    EXPECT_EQ(clip.CurrentFrame(), 3);
    EXPECT_EQ(clip.CurrentLineNumber(), 3);
    EXPECT_EQ(p.CurrentFrame(), 3);
}

// The source grows while it is being read. Reading it live would give AAAB: once A is inserted at
// 2, frame 2 is that new A and no longer B. The expected AABB needs the frames as they were before
// the paste.
TEST(FrameListEditingTest, PasteIntoItself) {
    auto p = named("AB");
    EXPECT_EQ(p.PasteInfo(2, &p), 2);
    EXPECT_EQ(names(p), "AABB");
}

// There is room for 2000 - 1995 = 5 frames, so c1 to c5 go in and old1 moves to 6. The return
// value tells the caller that the paste was cut short. With the list full the next paste returns 0
// and puts the cursor at the requested position.
TEST(FrameListEditingTest, PasteStopsAtTheFrameLimitAndSaysHowMany) {
    FrameInfoClass p;
    p.TotalFrames(1995);
    p.TotalFramesAllowed(2000);
    p.CurrentFrame(1);
    p.FrameName("old1");
    FrameInfoClass clip;
    clip.TotalFrames(10);
    for (int16_t i = 1; i <= 10; ++i) {
        clip.CurrentFrame(i);
        clip.FrameName("c" + std::to_string(i));
    }
    EXPECT_EQ(p.PasteInfo(1, &clip), 5);
    EXPECT_EQ(p.TotalFrames(), 2000);
    p.CurrentFrame(5);
    EXPECT_EQ(p.FrameName(), "c5");
    p.CurrentFrame(6);
    EXPECT_EQ(p.FrameName(), "old1");
    EXPECT_EQ(p.PasteInfo(1, &clip), 0);
    EXPECT_EQ(p.CurrentFrame(), 1);
}

// Lines are carried for the text frame (type 2) but not for the graphic frame (type 1), which
// arrives with a single line. Each line and frame property is set to a value other than its
// default, so that a field left out of the copy shows up.
TEST(FrameListEditingTest, LinesTravelWithTextFramesOnly) {
    FrameInfoClass p;
    p.TotalFrames(2);
    p.CurrentFrame(1);
    p.FrameType(1);
    p.TotalLinesAllowed(3);
    p.CurrentFrame(2);
    p.FrameType(2);
    p.TotalLinesAllowed(2);
    p.CurrentLineNumber(2);
    p.CurrentLineText("hello");
    p.Scrolling(true);
    p.LineFontSize(12);
    p.LineCustomFont("x.cff");
    p.Blinking(true);
    p.Inverse(true);
    p.Merge(true);
    p.FastScroll(true);
    p.OverlayFrame(true);
    p.SendCommandFileAsIs(true);
    // Set on the prefix side alone; the suffix 9999 checked on the target comes from the pairing
    // of this code.
    p.PrefixCode(9999);
    p.FixedNumberOfLines(2);

    std::shared_ptr<FrameInfoClass> clip;
    int16_t from = 1;
    int16_t to = 2;
    p.CopyInfo(from, to, clip);
    FrameInfoClass target;
    target.TotalFrames(1);
    EXPECT_EQ(target.PasteInfo(1, clip.get()), 2);
    target.CurrentFrame(1);
    EXPECT_EQ(target.TotalLinesAllowed(), 1);  // graphic frame: its lines stay behind
    target.CurrentFrame(2);
    EXPECT_EQ(target.TotalLinesAllowed(), 2);
    target.CurrentLineNumber(2);
    EXPECT_EQ(target.CurrentLineText(), "hello");
    EXPECT_TRUE(target.Scrolling());
    EXPECT_EQ(target.LineFontSize(), 12);
    EXPECT_EQ(target.LineCustomFont(), "x.cff");
    EXPECT_TRUE(target.Blinking());
    EXPECT_TRUE(target.Inverse());
    EXPECT_TRUE(target.Merge());
    EXPECT_TRUE(target.FastScroll());
    EXPECT_TRUE(target.OverlayFrame());
    EXPECT_TRUE(target.SendCommandFileAsIs());
    EXPECT_EQ(target.PrefixCode(), 9999);
    EXPECT_EQ(target.SuffixCode(), 9999);
    EXPECT_EQ(target.FixedNumberOfLines(), 0);  // not carried
    EXPECT_FALSE(target.PlayFileHasChanged());
}

// A null pointer stays null when the range is refused, so a caller has to test it before pasting.
TEST(FrameListEditingTest, EmptyClipboardOfAFailedCopyIsNotCreated) {
    FrameInfoClass p;
    std::shared_ptr<FrameInfoClass> clip;
    int16_t from = 0;
    int16_t to = 3;
    p.CopyInfo(from, to, clip);
    EXPECT_FALSE(clip);
}

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

// The change flag belongs to the caller. Editing, saving, loading and validating do not set it,
// and a load does not clear it either, so whoever opens or saves a playfile has to reset it.
TEST(ChangeFlagTest, NoOperationOfTheObjectSetsIt) {
    const auto dir = test::makeTempDir("flag");
    FrameInfoClass p;
    p.CurrentFrame(1);
    p.FrameType(2);
    p.DelayTime(1000);
    p.InsertFrame();
    p.CurrentFrame(2);
    p.DeleteCurrentFrame();
    p.MoveFrame(1, 3);
    std::shared_ptr<FrameInfoClass> clip;
    int16_t from = 1;
    int16_t to = 2;
    p.CutInfo(from, to, clip);
    (void)p.PasteInfo(1, clip.get());
    ASSERT_TRUE(p.WritePlayfileToDisk((dir / "a.LQ3").string()));
    ASSERT_TRUE(p.GetPlayfileFromDisk((dir / "a.LQ3").string()));
    (void)p.FrameValidation();
    p.RandomizeFXAndValidateFrames();
    (void)p.TotalCustomFontsUsed();
    EXPECT_FALSE(p.PlayFileHasChanged());
    // Set by hand to check the other direction: the read that follows must leave it true.
    p.PlayFileHasChanged(true);
    ASSERT_TRUE(p.GetPlayfileFromDisk((dir / "a.LQ3").string()));
    EXPECT_TRUE(p.PlayFileHasChanged());
}

}  // namespace
}  // namespace lumi
