// The object, its frame and line properties and its cursor.

#include <gtest/gtest.h>

#include "core/playfile/FrameInfoClass.h"
#include "platform/Error.h"

namespace lumi {
namespace {

// The cursor starts at 0, which stands for no frame, while the line cursor starts at 1.
// CurrentFrame counts from 1, whereas frames() is indexed from 0, so frame 1 is frames()[0].
TEST(FrameInfoClassTest, NewObjectHoldsTwentyBlankFrames) {
    FrameInfoClass p;
    EXPECT_EQ(p.TotalFrames(), 20);
    EXPECT_EQ(p.CurrentFrame(), 0);
    EXPECT_EQ(p.CurrentLineNumber(), 1);
    EXPECT_EQ(p.TotalFramesAllowed(), 1048);
    EXPECT_FALSE(p.PlayFileHasChanged());
    EXPECT_FALSE(p.IsLegacy());
    EXPECT_EQ(p.CurrentFileName(), "");
    EXPECT_EQ(p.ClassDebugID().toInt32(), 0);
    EXPECT_TRUE(p.ClassDebugID().isInt());
    for (int16_t f = 1; f <= 20; ++f) {
        p.CurrentFrame(f);
        EXPECT_EQ(p.FrameType(), 0);
        EXPECT_EQ(p.TotalLinesAllowed(), 1);
    }
}

// Frame properties act on the frame under the cursor. With the cursor at 0 an access raises error
// 9 inside the property, which traps it, records its own name in the last report and returns 0 or
// an empty string. Callers therefore see no exception and have to look at the report to tell a
// failure from a real 0.
TEST(FrameInfoClassTest, FramePropertiesBeforeCursorIsSetFail) {
    FrameInfoClass p;
    // Trapped members report and return their neutral value.
    EXPECT_EQ(p.DelayTime(), 0);
    EXPECT_NE(ErrorReport::lastReport().find("Property (Get) DelayTime"), std::string::npos);
    EXPECT_EQ(p.FrameName(), "");
    // Plain accessors report the same way.
    EXPECT_EQ(p.AudioFile(), "");
    EXPECT_NE(ErrorReport::lastReport().find("Property (Get) AudioFile: 9"), std::string::npos)
        << ErrorReport::lastReport();
    p.FastScroll(true);
    EXPECT_NE(ErrorReport::lastReport().find("Property (Let) FastScroll"), std::string::npos);
    // Setting the cursor is not checked against the 20 frames; the failure comes with the next
    // property access.
    p.CurrentFrame(21);
    EXPECT_EQ(p.WinBackColor(), 0);
    p.DelayTime(5);  // trapped: nothing stored, nothing thrown
}

// Resizing works at the end of the list, so frame 2 keeps its name through growing and shrinking.
// The cursor is left alone and may point past the end: it is still 25 with 3 frames left, and must
// be moved before frame properties are used again.
TEST(FrameInfoClassTest, TotalFramesGrowsAndShrinksKeepingTheCursor) {
    FrameInfoClass p;
    p.CurrentFrame(2);
    p.FrameName("second");
    p.TotalFrames(25);
    EXPECT_EQ(p.TotalFrames(), 25);
    p.CurrentFrame(25);
    EXPECT_EQ(p.TotalLinesAllowed(), 1);
    p.TotalFrames(3);
    EXPECT_EQ(p.TotalFrames(), 3);
    EXPECT_EQ(p.CurrentFrame(), 25);
    p.CurrentFrame(2);
    EXPECT_EQ(p.FrameName(), "second");
    p.TotalFrames(0);  // refused
    EXPECT_EQ(p.TotalFrames(), 3);
}

// Lines are added or dropped at the end and the first ones keep their text. A count of 0 is
// refused, so a frame keeps at least one line; the value 0 is read back when the cursor is on no
// frame.
TEST(FrameInfoClassTest, TotalLinesAllowedResizesTheCurrentFrame) {
    FrameInfoClass p;
    p.CurrentFrame(1);
    p.CurrentLineText("one");
    p.TotalLinesAllowed(4);
    EXPECT_EQ(p.TotalLinesAllowed(), 4);
    p.CurrentLineNumber(1);
    EXPECT_EQ(p.CurrentLineText(), "one");
    p.CurrentLineNumber(4);
    EXPECT_EQ(p.CurrentLineText(), "");
    p.TotalLinesAllowed(2);
    EXPECT_EQ(p.TotalLinesAllowed(), 2);
    p.TotalLinesAllowed(0);
    EXPECT_EQ(p.TotalLinesAllowed(), 2);
    p.CurrentFrame(0);
    EXPECT_EQ(p.TotalLinesAllowed(), 0);
}

// InitFrame resets what the frame shows (type, delay, effect, picture and lines) and leaves its
// name, font height and scroll speed flag. Inserting before a frame builds on this, so a field
// moved from one group to the other changes what a new frame inherits.
TEST(FrameInfoClassTest, InitFrameKeepsLayoutFields) {
    FrameInfoClass p;
    p.CurrentFrame(3);
    p.FrameName("n");
    p.FontHeight(16);
    p.FastScroll(true);
    p.FrameType(2);
    p.DelayTime(4000);
    p.PrefixCode(5000);
    p.PicturefileName("a.bmp");
    p.TotalLinesAllowed(3);
    p.CurrentLineNumber(2);
    p.CurrentLineText("x");
    p.InitFrame(3);
    EXPECT_EQ(p.FrameName(), "n");
    EXPECT_EQ(p.FontHeight(), 16);
    EXPECT_TRUE(p.FastScroll());
    EXPECT_EQ(p.FrameType(), 0);
    EXPECT_EQ(p.DelayTime(), 0);
    EXPECT_EQ(p.PrefixCode(), 0);
    EXPECT_EQ(p.PicturefileName(), "");
    EXPECT_EQ(p.TotalLinesAllowed(), 1);
    EXPECT_EQ(p.CurrentFrame(), 3);
    p.InitFrame(0);  // error 9, trapped
    EXPECT_EQ(p.TotalFrames(), 20);
}

// The code 9999 applies to both sides at once. Setting it on one side sets the other, and
// replacing it on one side clears the other to 0: after 9999 on both, SuffixCode(5) leaves prefix
// 0 and suffix 5.
TEST(FrameInfoClassTest, PairedCodeIsSetAndClearedOnBothSides) {
    FrameInfoClass p;
    p.CurrentFrame(1);
    p.SuffixCode(12005);
    p.PrefixCode(9999);
    EXPECT_EQ(p.SuffixCode(), 9999);
    p.SuffixCode(5);
    EXPECT_EQ(p.PrefixCode(), 0);
    EXPECT_EQ(p.SuffixCode(), 5);
    p.PrefixCode(1000);
    // With an ordinary code on the prefix side, clearing the suffix must leave that prefix alone.
    p.SuffixCode(0);
    EXPECT_EQ(p.PrefixCode(), 1000);
    p.PrefixCode(9999);
    p.SuffixCode(9999);
    EXPECT_EQ(p.PrefixCode(), 9999);
    p.PrefixCode(9999);
    EXPECT_EQ(p.SuffixCode(), 9999);
}

// stored is what the setter is given and expected what the getter answers; they differ where the
// name decides otherwise.
struct PictureTypeCase {
    const char* name;
    int16_t stored;
    int16_t expected;
};

class PictureFileTypeTest : public testing::TestWithParam<PictureTypeCase> {};

// The getter ignores the stored value and looks at the last three letters of the file name in any
// case. The setter still stores its argument, which shows in frames() but not through the
// property.
TEST_P(PictureFileTypeTest, GetAnswersFromTheName) {
    FrameInfoClass p;
    p.CurrentFrame(1);
    p.PicturefileName(GetParam().name);
    p.PictureFileType(GetParam().stored);
    EXPECT_EQ(p.PictureFileType(), GetParam().expected);
    EXPECT_EQ(p.frames()[0].PictureFileType, GetParam().stored);
}

// "AVI" counts without a dot or a base name; "VI" is too short to match, and an empty name gives 0
// even with 1 stored.
INSTANTIATE_TEST_SUITE_P(Names, PictureFileTypeTest,
                         testing::Values(PictureTypeCase{"C:\\m\\clip.aVi", 0, 1},
                                         PictureTypeCase{"pic.BMP", 1, 0},
                                         PictureTypeCase{"", 1, 0}, PictureTypeCase{"AVI", 0, 1},
                                         PictureTypeCase{"VI", 0, 0}));

// True is stored as 1 here, whereas the legacy import leaves -1 in OverlayFrame. Code that reads
// frames() directly should test for non-zero, not for 1.
TEST(FrameInfoClassTest, FlagsAreStoredAsOneAndZero) {
    FrameInfoClass p;
    p.CurrentFrame(1);
    p.OverlayFrame(true);
    EXPECT_TRUE(p.OverlayFrame());
    EXPECT_EQ(p.frames()[0].OverlayFrame, 1);
    p.FastScroll(true);
    EXPECT_EQ(p.frames()[0].FastScroll, 1);
    p.SendCommandFileAsIs(false);
    EXPECT_EQ(p.frames()[0].SendCommandFileAsIs, 0);
}

// 70000 does not fit in 16 bits, so the setter reports an error and the old value 2 stays. Within
// that range the value is not checked for meaning: 7 is accepted, as is a negative delay.
TEST(FrameInfoClassTest, FrameTypeBeyondSixteenBitsIsRefused) {
    FrameInfoClass p;
    p.CurrentFrame(1);
    p.FrameType(2);
    p.FrameType(70000);
    EXPECT_EQ(p.FrameType(), 2);
    EXPECT_NE(ErrorReport::lastReport().find("Property (Let) FrameType"), std::string::npos);
    p.FrameType(7);
    EXPECT_EQ(p.FrameType(), 7);
    p.FixedNumberOfLines(3);
    EXPECT_EQ(p.FixedNumberOfLines(), 3);
    p.DelayTime(-2500);
    EXPECT_EQ(p.DelayTime(), -2500);
    EXPECT_FALSE(p.PlayFileHasChanged());
}

TEST(FrameInfoClassTest, LineTextOutsideTheLinesIsDroppedOrEmpty) {
    FrameInfoClass p;
    p.CurrentFrame(1);
    p.TotalLinesAllowed(2);
    p.CurrentLineNumber(3);
    p.CurrentLineText("lost");
    EXPECT_EQ(p.CurrentLineText(), "");
    EXPECT_FALSE(p.Scrolling());
    EXPECT_NE(ErrorReport::lastReport().find("Scrolling"), std::string::npos);
    EXPECT_FALSE(p.Inverse());
    EXPECT_NE(ErrorReport::lastReport().find("Property (Get) Inverse"), std::string::npos);
    p.CurrentLineNumber(0);
    EXPECT_EQ(p.CurrentLineText(), "");
    p.CurrentFrame(0);
    EXPECT_EQ(p.CurrentLineText(), "");
    p.Blinking(true);
    EXPECT_NE(ErrorReport::lastReport().find("Property (Let) Blinking"), std::string::npos);
}

// CurrentLineFont and LineFontSize read and write the same value, so setting one changes the
// other. Setting the size does not fill in a custom font name.
TEST(FrameInfoClassTest, LineFontHasTwoNames) {
    FrameInfoClass p;
    p.CurrentFrame(1);
    p.CurrentLineFont(12);
    EXPECT_EQ(p.LineFontSize(), 12);
    p.LineFontSize(6);
    EXPECT_EQ(p.CurrentLineFont(), 6);
    p.LineFontSize(12);
    EXPECT_EQ(p.LineCustomFont(), "");
}

// Line properties follow the line cursor as frame properties follow the frame cursor. The text
// with quotes, a comma and outer spaces has to come back exactly as it was stored.
TEST(FrameInfoClassTest, LinePropertiesActOnTheirLineOnly) {
    FrameInfoClass p;
    p.CurrentFrame(1);
    p.TotalLinesAllowed(2);
    p.CurrentLineNumber(2);
    p.Inverse(true);
    p.CurrentLineText(" \"a\", b ");
    p.CurrentLineNumber(1);
    EXPECT_FALSE(p.Inverse());
    p.CurrentLineNumber(2);
    EXPECT_TRUE(p.Inverse());
    EXPECT_EQ(p.CurrentLineText(), " \"a\", b ");
    EXPECT_FALSE(p.PlayFileHasChanged());
}

// A limit below the present count does not remove frames. It takes effect when frames are pasted
// or imported.
TEST(FrameInfoClassTest, FrameLimitIsStoredUnchecked) {
    FrameInfoClass p;
    p.TotalFramesAllowed(5);
    EXPECT_EQ(p.TotalFramesAllowed(), 5);
    EXPECT_EQ(p.TotalFrames(), 20);
}

}  // namespace
}  // namespace lumi
