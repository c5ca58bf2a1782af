// Text, bitmap, command and frame items on their own.

#include <gtest/gtest.h>

#include "messagemaker/translator/clsMMFrameInfo.h"
#include "messagemaker/translator/clsMMHeader.h"
#include "messagemaker/translator/kvMMTranslatorTypes.h"
#include "platform/RegAccess.h"

namespace lumi {
namespace {

// Kept as strings of their own because a hex escape in C++ swallows the hex digits after it: \x1b
// written straight before 010203 would be read as one long escape.
const std::string k30 = "\x1e";
const std::string k27 = "\x1b";

// Sets the scrolling restriction for one test and clears it afterwards.
class Restriction : public ::testing::Test {
  protected:
    // The settings live in the registry, outside the item, so a value left by one test would
    // change the bytes the next one expects.
    void SetUp() override { set("0", "0", "0"); }
    void TearDown() override { set("0", "0", "0"); }
    static void set(const std::string& scrolling, const std::string& fixed,
                    const std::string& delay) {
        SetRegValue("LumicueLite", "Restriction", "Scrolling", scrolling);
        SetRegValue("LumicueLite", "Restriction", "Is Delay Fixed", fixed);
        SetRegValue("LumicueLite", "Restriction", "Fixed Delay", delay);
    }
    // Row 01, column 02, length 03 and text AB throughout, so the expected bytes differ only by
    // the place and by the restriction in force.
    static clsMMTextInfo scrolling(int32_t place) {
        clsMMTextInfo t;
        t.TextType(MM_TEXT_TYPE::Scrolling);
        t.ScrollRow("01");
        t.ScrollColumn("02");
        t.ScrollLength("03");
        t.ScrollPlace(place);
        t.SetText("AB");
        return t;
    }
};

using TextItem = Restriction;

TEST_F(TextItem, NewItemIsEmptyStaticText) {
    clsMMTextInfo t;
    EXPECT_EQ(t.GetCommandBytes(), "");
    EXPECT_EQ(t.TextToShow(), "Static Text= ");
}

TEST_F(TextItem, ScrollingByPlace) {
    // The opening marker carries row, column and length, the closing one is a bare 0x1b. The place
    // decides which of the two are written, so a scroll can be spread over several items.
    EXPECT_EQ(scrolling(MM_SCROLL_PLACE::AllScroll).GetCommandBytes(), k27 + "010203AB" + k27);
    EXPECT_EQ(scrolling(MM_SCROLL_PLACE::BeginScroll).GetCommandBytes(), k27 + "010203AB");
    EXPECT_EQ(scrolling(MM_SCROLL_PLACE::EndScroll).GetCommandBytes(), "AB" + k27);
    EXPECT_EQ(scrolling(MM_SCROLL_PLACE::NeitherScroll).GetCommandBytes(), "AB");
}

TEST_F(TextItem, RestrictedScrollingBecomesPlacedStaticText) {
    // Row and column turn from character cells into dots, eight to a cell: 01 gives 008 and 02
    // gives 016. The scroll length 03 has no counterpart and is dropped; the four digits after the
    // last code are the delay in milliseconds.
    const std::string placed = k30 + "X008016AB" + k30 + "\x02" + k30 + "\x04";
    set("1", "0", "0");
    // Without a fixed delay the text stands for 3000 milliseconds, whatever the third setting
    // holds.
    EXPECT_EQ(scrolling(MM_SCROLL_PLACE::AllScroll).GetCommandBytes(), placed + "3000");
    set("yes", "1", "12000");
    // 12000 seconds would be 12000000 milliseconds; the field has four digits, so the delay stops
    // at 9999.
    EXPECT_EQ(scrolling(MM_SCROLL_PLACE::AllScroll).GetCommandBytes(), placed + "9999");
    // The fixed delay is in seconds.
    set("1", "1", "0.25");
    EXPECT_EQ(scrolling(MM_SCROLL_PLACE::AllScroll).GetCommandBytes(), placed + "0250");
    set("1", "1", "2.5");
    EXPECT_EQ(scrolling(MM_SCROLL_PLACE::AllScroll).GetCommandBytes(), placed + "2500");
    set("1", "1", "250");
    EXPECT_EQ(scrolling(MM_SCROLL_PLACE::AllScroll).GetCommandBytes(), placed + "9999");
    // "Is Delay Fixed" is compared exactly.
    set("1", "true", "0.25");
    EXPECT_EQ(scrolling(MM_SCROLL_PLACE::AllScroll).GetCommandBytes(), placed + "3000");
}

TEST_F(TextItem, RestrictionPassedIn) {
    // The registry says nothing is restricted; the struct given wins.
    const std::string placed = k30 + "X008016AB" + k30 + "\x02" + k30 + "\x04";
    // A default struct restricts nothing, so the scroll markers come out as usual.
    ScrollRestriction r;
    EXPECT_EQ(scrolling(MM_SCROLL_PLACE::AllScroll).GetCommandBytes(r), k27 + "010203AB" + k27);
    r.scrolling = true;
    EXPECT_EQ(scrolling(MM_SCROLL_PLACE::AllScroll).GetCommandBytes(r), placed + "3000");
    r.delayFixed = true;
    // Also in seconds: 4.2 is written as 4200.
    r.fixedDelay = 4.2;
    EXPECT_EQ(scrolling(MM_SCROLL_PLACE::AllScroll).GetCommandBytes(r), placed + "4200");
}

TEST_F(TextItem, RestrictedWritingNeverFails) {
    // A delay beyond a 16-bit integer, or below zero, still writes.
    set("1", "1", "99999999");
    // The fourteen bytes skipped are the ten of the placed text (0x1e, X008016, AB) and two codes
    // of two bytes each, which leaves the delay digits.
    EXPECT_EQ(scrolling(MM_SCROLL_PLACE::AllScroll).GetCommandBytes().substr(14), "9999");
    set("1", "1", "-40");
    EXPECT_EQ(scrolling(MM_SCROLL_PLACE::AllScroll).GetCommandBytes().substr(14), "0000");
    // Items without a row and column (inside an open scroll, a closing
    // marker) are written as their text.
    clsMMTextInfo inner;
    // The restriction set above is still on for the rest of this test. With no row or column there
    // is nowhere to place the text, so neither a position nor a delay is written.
    inner.TextType(MM_TEXT_TYPE::Scrolling);
    inner.SetText("CD");
    EXPECT_EQ(inner.GetCommandBytes(), "CD");
    clsMMTextInfo row = scrolling(MM_SCROLL_PLACE::AllScroll);
    // A row that is not a number falls back to the bare text too, and the scroll markers stay away
    // as well.
    row.ScrollRow("xx");
    EXPECT_EQ(row.GetCommandBytes(), "AB");
    // 9999 cells of eight dots are 79992, above the 32767 a 16-bit integer holds.
    row.ScrollRow("9999");  // beyond a 16-bit integer once in dots
    EXPECT_EQ(row.GetCommandBytes(), "AB");
    // Other kinds of text do not depend on the settings.
    clsMMTextInfo paged;
    paged.TextType(MM_TEXT_TYPE::Paged);
    paged.PagedDelay("0050");
    paged.SetText("P");
    EXPECT_EQ(paged.GetCommandBytes(), k30 +
                                           "\x12"
                                           "0050P" +
                                           k30 + "\x12");
}

TEST_F(TextItem, KindsAndDescriptions) {
    clsMMTextInfo t;
    t.SetText("P");
    t.PagedDelay("0050");
    // The type is set last here and first in the paged case above, with the same bytes: text and
    // delay are stored apart from the type, which is looked at on writing.
    t.TextType(MM_TEXT_TYPE::Paged);
    EXPECT_EQ(t.GetCommandBytes(), k30 +
                                       "\x12"
                                       "0050P" +
                                       k30 + "\x12");
    EXPECT_EQ(t.TextToShow(), "Paged text with delay= 0050. Text= P");
    t.TextType(MM_TEXT_TYPE::scrolltrailer);
    EXPECT_EQ(t.GetCommandBytes(), k30 + "2P" + k30 + "2");
    EXPECT_EQ(t.TextToShow(), "Scrolling Text Trailer. Text= P");
    // A type number outside the known kinds is treated as static text, both in the bytes and in
    // the description.
    t.TextType(5);
    EXPECT_EQ(t.GetCommandBytes(), "P");
    EXPECT_EQ(t.TextToShow(), "Static Text= P");
    EXPECT_EQ(scrolling(MM_SCROLL_PLACE::AllScroll).TextToShow(),
              "Scrolling text (01,02) of length 03. Text= AB");
}

TEST(BitmapItem, Bytes) {
    clsMMBMPInfo b;
    // An empty item still writes its opening and closing codes, with nothing between them.
    EXPECT_EQ(b.GetCommandBytes(), k30 + "Y" + k30 + "Y");
    b.SetFromPoint("001", "002");
    b.SetToPoint("003", "004");
    b.SetLength("064", "032");
    b.BitmapFile("C:\\A.BMP");
    b.DisplayMethod(MM_BMP_DispMethod::Crop);
    std::string crop = b.GetCommandBytes();
    // The fields follow each other without separators as from point, to point, length and file
    // name, so the parts must keep their three digits.
    EXPECT_EQ(crop, k30 + "Y001002003004064032C:\\A.BMP" + k30 + "Y");
    b.DisplayMethod(MM_BMP_DispMethod::Stretch);
    // Crop and Stretch give the same bytes, and so does the quadrant below. These choices live in
    // the object alone and cannot be recovered from a written string.
    EXPECT_EQ(b.GetCommandBytes(), crop);
    b.QuadrantLocation(MM_BMP_Quadrant::Fixed);
    EXPECT_EQ(b.QuadrantLocation(), 5);
    EXPECT_EQ(b.GetCommandBytes(), crop);
    EXPECT_EQ(b.GetWidth(), 64);
    EXPECT_EQ(b.GetHeight(), 32);
    std::string x, y;
    b.GetToPoint(x, y);
    EXPECT_EQ(x + y, "003004");

    clsMMBMPInfo s;
    s.DisplayMethod(MM_BMP_DispMethod::Scroll);
    s.ScrollWidth("120");
    s.BitmapFile("B.BMP");
    EXPECT_EQ(s.GetCommandBytes(), k30 + "9120B.BMP" + k30 + "9");
    // The scroll width is a field apart from the length, so GetWidth has no value although 120 was
    // set.
    EXPECT_FALSE(s.GetWidth().has_value());
    EXPECT_FALSE(clsMMBMPInfo().GetHeight().has_value());
    // A number too large yields no width instead of a wrapped one.
    s.SetLength("99999", "1");
    EXPECT_FALSE(s.GetWidth().has_value());
}

TEST(CommandItem, ParametersAndBytes) {
    clsMMCmdInfo c;
    EXPECT_EQ(c.GetCommandBytes(), "");
    EXPECT_EQ(c.TotalParams(), 0);
    // Parameters count from 1, and reading one that is not there gives an empty string.
    EXPECT_EQ(c.CommandParams(1), "");
    // With an argument TotalParams resizes the list and reports whether the count was accepted;
    // without one it returns the count.
    ASSERT_TRUE(c.TotalParams(2));
    c.CommandParams(1, "4");
    c.CommandString("\x1c");
    // The second parameter was never filled, so it adds no bytes.
    EXPECT_EQ(c.GetCommandBytes(),
              "\x1c"
              "4");

    ASSERT_TRUE(c.TotalParams(3));
    c.CommandParams(2, "b");
    c.CommandParams(3, "c");
    // Shrinking drops the values past the new count. Growing again must bring back empty
    // parameters, not the old b and c, while the first keeps its 4.
    ASSERT_TRUE(c.TotalParams(1));
    ASSERT_TRUE(c.TotalParams(3));
    EXPECT_EQ(c.CommandParams(1), "4");
    EXPECT_EQ(c.CommandParams(2), "");
    EXPECT_EQ(c.CommandParams(3), "");

    // Writing past the count is ignored and does not lengthen the list; the count is still 3 at
    // the end.
    c.CommandParams(5, "x");
    EXPECT_EQ(c.CommandParams(5), "");
    c.CommandParams(0, "x");  // below 1: ignored, nothing raised
    EXPECT_EQ(c.CommandParams(0), "");
    EXPECT_EQ(c.CommandParamDescription(-3), "");
    EXPECT_FALSE(c.TotalParams(0));
    EXPECT_EQ(c.TotalParams(), 3);
}

TEST(CommandItem, RefreshInfoFollowsEditedBytes) {
    clsMMCmdInfo c;
    c.CommandString("\x0f");
    // The description is worked out from the command string and parameters, so it must be
    // refreshed after an edit.
    c.RefreshInfo();
    EXPECT_EQ(c.CommandDescription(), "Center");

    clsMMCmdInfo font;
    font.CommandString("\x1c");
    ASSERT_TRUE(font.TotalParams(1));
    font.CommandParams(1, "5");
    font.RefreshInfo();
    EXPECT_EQ(font.CommandDescription(), "Select Font: 24x32 variable");
    EXPECT_EQ(font.CommandParamDescription(1), "Font");

    clsMMCmdInfo text;
    // A plain letter is no command: the refresh clears the string as well as the outdated
    // description.
    text.CommandString("A");
    text.CommandDescription("x");
    text.RefreshInfo();
    EXPECT_EQ(text.CommandString(), "");
    EXPECT_EQ(text.CommandDescription(), "");
}

TEST(FrameItem, FlagsAndPrecedence) {
    clsMMFrameInfo f;
    EXPECT_FALSE(f.IsText() || f.IsBitmap() || f.IsCommand());
    EXPECT_EQ(f.GetCommandBytes(), "");
    EXPECT_EQ(f.GetDisplayableDescription(), "");

    // Handing over null must not raise the flag, or the frame would claim a text it does not have.
    f.TextInfo(nullptr);
    EXPECT_FALSE(f.IsText());
    auto text = std::make_shared<clsMMTextInfo>();
    text->SetText("HI");
    f.TextInfo(text);
    EXPECT_TRUE(f.IsText());
    EXPECT_EQ(f.GetCommandBytes(), "HI");
    EXPECT_EQ(f.GetDisplayableDescription(), "Static Text= HI");

    auto cmd = std::make_shared<clsMMCmdInfo>();
    cmd->CommandString("\x0f");
    cmd->CommandDescription("Center");
    // Text and command are now both present, and the command is the one written.
    f.CmdInfo(cmd);
    EXPECT_EQ(f.GetCommandBytes(), "\x0f");
    EXPECT_EQ(f.GetDisplayableDescription(), "Center");

    auto bmp = std::make_shared<clsMMBMPInfo>();
    bmp->DisplayMethod(MM_BMP_DispMethod::Scroll);
    bmp->BitmapFile("B.BMP");
    f.BitmapInfo(bmp);
    EXPECT_EQ(f.GetDisplayableDescription(), "ScrollingBitmap Image=B.BMP");
    // The frame shares the bitmap with the test through the pointer, so a change made after
    // BitmapInfo shows at once.
    bmp->DisplayMethod(MM_BMP_DispMethod::Crop);
    EXPECT_EQ(f.GetDisplayableDescription(), "StaticBitmap Image=B.BMP");

    // Lowering the flag hides the bitmap without dropping it: the command takes over, and raising
    // the flag again gives back the same object.
    f.IsBitmap(false);
    EXPECT_EQ(f.BitmapInfo(), nullptr);
    EXPECT_EQ(f.GetCommandBytes(), "\x0f");
    f.IsBitmap(true);
    EXPECT_EQ(f.BitmapInfo(), bmp);
}

TEST(FrameItem, FlagWithoutItemIsIncompleteNotACrash) {
    clsMMFrameInfo f;
    f.IsCommand(true);
    EXPECT_FALSE(f.IsComplete());
    EXPECT_EQ(f.GetCommandBytes(), "");
    EXPECT_EQ(f.GetDisplayableDescription(), "");
}

TEST(Header, StoresAndStripsNothing) {
    clsMMHeader h;
    h.Author("me");
    h.VersionMajor(3);
    EXPECT_EQ(h.Author(), "me");
    EXPECT_EQ(h.VersionMajor(), 3);
    std::string bytes = "abc";
    // The result is false and the bytes stay whole, so a caller must not take false to mean that
    // something was removed. Stored fields such as the author do not reach GetHeaderBytes.
    EXPECT_FALSE(h.StripAndValidateHeader(bytes));
    EXPECT_EQ(bytes, "abc");
    EXPECT_EQ(h.GetHeaderBytes(), "");
}

}  // namespace
}  // namespace lumi
