/*
 * Checks the text model of a rich text box through its selection: SelStart and SelLength choose a
 * range, and SelText, SelColor and SelAlignment then act on it. Behind the text lie one colour for
 * each character and one alignment for each paragraph, and the tests read these through rich() to
 * see that edits keep them in step. TextRTF carries text, colours and alignments from one box to
 * another. The last test covers dlgCTLHolder, a shared holder that Get hands out until Unload
 * drops its contents.
 */
#include <gtest/gtest.h>

#include "core/controldata/RichTextBoxData.h"
#include "core/controldata/dlgCTLHolder.h"

using namespace lumi;

TEST(RichTextBoxData, SelectionReplacesText) {
    RichTextBoxData box;
    box.Text("Hello world");
    box.SelStart(6);
    box.SelLength(5);
    EXPECT_EQ(box.SelText(), "world");
    box.SelText("there, friend");
    EXPECT_EQ(box.Text(), "Hello there, friend");
    // The selection collapses to a caret behind the new text: start 6 plus 13 inserted characters
    // is 19.
    EXPECT_EQ(box.SelStart(), 19);
    EXPECT_EQ(box.SelLength(), 0);
}

TEST(RichTextBoxData, SelectionIsClamped) {
    RichTextBoxData box;
    box.Text("abc");
    box.SelStart(10);
    EXPECT_EQ(box.SelStart(), 3);
    box.SelStart(1);
    // Only two of the three characters lie behind position 1, so a length of 10 is cut to 2.
    box.SelLength(10);
    EXPECT_EQ(box.SelLength(), 2);
    box.SelStart(-4);
    EXPECT_EQ(box.SelStart(), 0);
}

TEST(RichTextBoxData, ColourAndAlignmentReachTheRtf) {
    RichTextBoxData box;
    box.Text("Red text");
    box.SelStart(0);
    box.SelLength(3);
    box.SelColor(0x0000FF);
    box.SelAlignment(2);
    EXPECT_EQ(box.rich().colors[0], 0x0000FFu);
    // Index 4 is the "t" of "text", outside the three coloured characters, so it keeps colour 0.
    EXPECT_EQ(box.rich().colors[4], 0u);
    ASSERT_EQ(box.rich().alignments.size(), 1u);
    EXPECT_EQ(box.rich().alignments[0], RtfAlign::Center);

    RichTextBoxData copy;
    copy.TextRTF(box.TextRTF());
    EXPECT_EQ(copy.Text(), "Red text");
    EXPECT_EQ(copy.rich().colors, box.rich().colors);
    EXPECT_EQ(copy.rich().alignments, box.rich().alignments);
}

TEST(RichTextBoxData, InsertedTextTakesTheColourItReplaces) {
    RichTextBoxData box;
    box.Text("a KEY b");
    box.SelStart(2);
    box.SelLength(3);
    box.SelColor(0x00FF00);
    box.SelStart(2);
    box.SelLength(3);
    box.SelText("VALUE");
    EXPECT_EQ(box.Text(), "a VALUE b");
    ASSERT_EQ(box.rich().colors.size(), box.Text().size());
    // The new text is two characters longer than the old, so green now covers 2 to 6 and index 7
    // is the uncoloured space behind it.
    for (size_t i = 2; i < 7; ++i) EXPECT_EQ(box.rich().colors[i], 0x00FF00u);
    EXPECT_EQ(box.rich().colors[7], 0u);
}

TEST(RichTextBoxData, ParagraphsFollowEdits) {
    RichTextBoxData box;
    box.Text("one\r\ntwo");
    ASSERT_EQ(box.rich().alignments.size(), 2u);
    box.SelStart(5);
    box.SelAlignment(1);
    // Positions 3 and 4 are the CR and LF. Replacing them joins the two paragraphs, and one of the
    // two alignments has to go.
    box.SelStart(3);
    box.SelLength(2);
    box.SelText(" ");
    EXPECT_EQ(box.Text(), "one two");
    EXPECT_EQ(box.rich().alignments.size(), 1u);
    box.SelStart(3);
    // Two line breaks inserted into a single paragraph make three, so the alignments must grow by
    // two.
    box.SelText("\r\nthree\r\n");
    EXPECT_EQ(box.rich().alignments.size(), 3u);
}

TEST(RichTextBoxData, PlainTextThroughRtfProperty) {
    RichTextBoxData box;
    // Input that is not RTF is taken as plain text instead of being refused or emptying the box.
    box.TextRTF("not rtf at all");
    EXPECT_EQ(box.Text(), "not rtf at all");
}

TEST(dlgCTLHolder, OneHolderUntilUnloaded) {
    dlgCTLHolder::Unload();  // whatever an earlier test put in it
    dlgCTLHolder& a = dlgCTLHolder::Get();
    a.lstPrefix.AddItem("x");
    EXPECT_EQ(&dlgCTLHolder::Get(), &a);
    EXPECT_EQ(dlgCTLHolder::Get().lstPrefix.ListCount(), 1);
    dlgCTLHolder::Unload();
    EXPECT_EQ(dlgCTLHolder::Get().lstPrefix.ListCount(), 0);
    // The Get just above made a new holder, and this drops it so that later tests do not inherit
    // it.
    dlgCTLHolder::Unload();
}
