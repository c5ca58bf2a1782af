// Parsing command strings into frames, editing the list, files.

#include <gtest/gtest.h>

#include <filesystem>

#include "messagemaker/translator/clsMMFrames.h"
#include "messagemaker/translator/kvMMTranslatorTypes.h"
#include "platform/RegAccess.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

// Code 27 both opens and closes a scroll. Code 30 needs the byte after it to say what it starts,
// such as 0x12 for paged text, Y or 9 for a bitmap, 2 for a trailer, and X or w for a position.
const std::string k27 = "\x1b";
const std::string k30 = "\x1e";
const std::string kPaged = "\x1e\x12";

// Frame numbers start at 1. A number with no frame gives null instead of a crash, so tests that
// dereference the result at once rely on the frame count they have already checked.
std::shared_ptr<clsMMTextInfo> textAt(const clsMMFrames& f, int16_t i) {
    auto frame = f.GetFrame(i);
    return frame ? frame->TextInfo() : nullptr;
}

// Runs from 1 through TotalFrames() inclusive and dereferences each frame unchecked, so every
// number in that range must have a frame.
std::vector<std::string> descriptions(const clsMMFrames& f) {
    std::vector<std::string> out;
    for (int16_t i = 1; i <= f.TotalFrames(); ++i)
        out.push_back(f.GetFrame(i)->GetDisplayableDescription());
    return out;
}

TEST(Parse, EmptyTextGivesNoFrame) {
    clsMMFrames f;
    EXPECT_TRUE(f.ParseString(""));
    EXPECT_EQ(f.TotalFrames(), 0);
}

TEST(Parse, PlainText) {
    clsMMFrames f;
    ASSERT_TRUE(f.ParseString("HELLO"));
    ASSERT_EQ(f.TotalFrames(), 1);
    auto t = textAt(f, 1);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetText(), "HELLO");
    EXPECT_EQ(t->TextType(), MM_TEXT_TYPE::StaticText);
    // With no command before the text, size, justification and position all stay at zero.
    EXPECT_EQ(t->Justify(), 0);
    EXPECT_EQ(t->TextSize(), 0);
    EXPECT_EQ(t->Left(), 0);
    EXPECT_EQ(t->Right(), 0);
    EXPECT_EQ(t->ScrollPlace(), 0);
    EXPECT_EQ(f.WriteToString(), "HELLO");
}

TEST(Parse, ScrollText) {
    clsMMFrames f;
    // After the opening code come three two-digit fields, row 01, column 02 and length 03, then
    // the text up to the closing code.
    std::string s = k27 + "010203HELLO" + k27;
    ASSERT_TRUE(f.ParseString(s));
    ASSERT_EQ(f.TotalFrames(), 1);
    auto t = textAt(f, 1);
    EXPECT_EQ(t->ScrollRow(), "01");
    EXPECT_EQ(t->ScrollColumn(), "02");
    EXPECT_EQ(t->ScrollLength(), "03");
    EXPECT_EQ(t->ScrollPlace(), MM_SCROLL_PLACE::AllScroll);
    EXPECT_EQ(t->TextType(), MM_TEXT_TYPE::Scrolling);
    EXPECT_EQ(t->GetText(), "HELLO");
    EXPECT_EQ(f.WriteToString(), s);
    // The scroll is closed: text after it is static.
    ASSERT_TRUE(f.ParseString(s + "X"));
    // Parsing appends: frame 1 is from the first call, frame 2 is the repeated scroll, and frame 3
    // is the X.
    EXPECT_EQ(textAt(f, 3)->TextType(), MM_TEXT_TYPE::StaticText);
}

TEST(Parse, TwoScrolls) {
    clsMMFrames f;
    // The closing code of the first scroll stands right against the opening code of the second.
    // The pair must end one and start the other, not cancel out or make an empty frame.
    ASSERT_TRUE(f.ParseString(k27 + "010203A" + k27 + k27 + "040506BC" + k27));
    ASSERT_EQ(f.TotalFrames(), 2);
    EXPECT_EQ(textAt(f, 1)->GetText(), "A");
    EXPECT_EQ(textAt(f, 2)->GetText(), "BC");
    EXPECT_EQ(textAt(f, 2)->ScrollPlace(), MM_SCROLL_PLACE::AllScroll);
}

// A command inside a scroll splits it over several frames, and ScrollPlace records which part each
// one holds so that writing puts the opening and closing codes back once each.
TEST(Parse, ScrollBrokenByACommand) {
    clsMMFrames f;
    // The literal is split after \x0f because a hex escape takes in every hex digit that follows,
    // and C and D are hex digits. The same split recurs in later tests.
    std::string s = k27 +
                    "010203AB\x0f"
                    "CD" +
                    k27;
    ASSERT_TRUE(f.ParseString(s));
    ASSERT_EQ(f.TotalFrames(), 4);
    EXPECT_EQ(textAt(f, 1)->GetText(), "AB");
    EXPECT_EQ(textAt(f, 1)->ScrollPlace(), MM_SCROLL_PLACE::BeginScroll);
    EXPECT_EQ(f.GetFrame(2)->CmdInfo()->CommandDescription(), "Center");
    EXPECT_EQ(textAt(f, 3)->GetText(), "CD");
    EXPECT_EQ(textAt(f, 3)->ScrollPlace(), MM_SCROLL_PLACE::NeitherScroll);
    EXPECT_EQ(textAt(f, 3)->TextType(), MM_TEXT_TYPE::Scrolling);
    EXPECT_EQ(textAt(f, 3)->Justify(), 2);
    // The closing code gets a frame of its own with empty text, while CD stays a middle part.
    // Dropping this empty frame from the list would lose the end of the scroll.
    EXPECT_EQ(textAt(f, 4)->GetText(), "");
    EXPECT_EQ(textAt(f, 4)->ScrollPlace(), MM_SCROLL_PLACE::EndScroll);
    EXPECT_EQ(f.WriteToString(), s);
}

TEST(Parse, PagedTextAndTrailer) {
    clsMMFrames f;
    // The four characters after the opening are the delay, 0050. The carriage return belongs to
    // the text and does not start a new frame.
    ASSERT_TRUE(f.ParseString(kPaged + "0050PAGE\rTWO" + kPaged));
    ASSERT_EQ(f.TotalFrames(), 1);
    EXPECT_EQ(textAt(f, 1)->TextType(), MM_TEXT_TYPE::Paged);
    EXPECT_EQ(textAt(f, 1)->PagedDelay(), "0050");
    EXPECT_EQ(textAt(f, 1)->GetText(), "PAGE\rTWO");

    clsMMFrames g;
    ASSERT_TRUE(g.ParseString(k30 + "2TRAIL" + k30 + "2"));
    ASSERT_EQ(g.TotalFrames(), 1);
    EXPECT_EQ(textAt(g, 1)->TextType(), MM_TEXT_TYPE::scrolltrailer);
    EXPECT_EQ(textAt(g, 1)->GetText(), "TRAIL");
}

TEST(Parse, Bitmaps) {
    clsMMFrames f;
    // Y is followed by six three-digit fields, 001 to 006, read in pairs as from point, to point
    // and length, then the file name. The 9 form has a single three-digit width, 120, before its
    // name.
    ASSERT_TRUE(f.ParseString(k30 + "Y001002003004005006C:\\A.BMP" + k30 + "Y" + k30 + "9120B.BMP" +
                              k30 + "9"));
    ASSERT_EQ(f.TotalFrames(), 2);
    auto placed = f.GetFrame(1)->BitmapInfo();
    ASSERT_TRUE(placed);
    std::string x, y;
    placed->GetFromPoint(x, y);
    EXPECT_EQ(x + "," + y, "001,002");
    placed->GetToPoint(x, y);
    EXPECT_EQ(x + "," + y, "003,004");
    placed->GetLength(x, y);
    EXPECT_EQ(x + "," + y, "005,006");
    EXPECT_EQ(placed->DisplayMethod(), MM_BMP_DispMethod::Stretch);
    EXPECT_EQ(placed->BitmapFile(), "C:\\A.BMP");
    auto scroll = f.GetFrame(2)->BitmapInfo();
    EXPECT_EQ(scroll->ScrollWidth(), "120");
    EXPECT_EQ(scroll->DisplayMethod(), MM_BMP_DispMethod::Scroll);
    EXPECT_EQ(scroll->BitmapFile(), "B.BMP");
    EXPECT_EQ(descriptions(f), (std::vector<std::string>{"StaticBitmap Image=C:\\A.BMP",
                                                         "ScrollingBitmap Image=B.BMP"}));
}

TEST(Parse, MissingSupportBitmapMovesToTheFolderReadFrom) {
    std::string s = k30 + "9120C:\\OLD\\MSG-SupportBMP0.BMP" + k30 + "9";
    clsMMFrames f;
    // Only the folder is replaced: C:\OLD gives way to D:\NEW and the file name stays as it was.
    ASSERT_TRUE(f.ParseString(s, "D:\\NEW"));
    EXPECT_EQ(f.GetFrame(1)->BitmapInfo()->BitmapFile(), "D:\\NEW\\MSG-SupportBMP0.BMP");

    // A local folder: the name follows it; an existing file keeps its name.
    auto dir = test::makeTempDir("support");
    clsMMFrames g;
    ASSERT_TRUE(g.ParseString(s, dir.string()));
    EXPECT_EQ(g.GetFrame(1)->BitmapInfo()->BitmapFile(), (dir / "MSG-SupportBMP0.BMP").string());
    // Two bytes are enough here, since the test needs the file to exist and never looks at its
    // content.
    test::writeBytes(dir / "Here-SUPPORT.bmp", "BM");
    std::string existing = (dir / "Here-SUPPORT.bmp").string();
    clsMMFrames h;
    ASSERT_TRUE(h.ParseString(k30 + "9120" + existing + k30 + "9", "D:\\NEW"));
    EXPECT_EQ(h.GetFrame(1)->BitmapInfo()->BitmapFile(), existing);
}

// Codes 0x0e and 0x10 still end the text before them, giving AB and CD as separate frames. They
// appear in no frame themselves, so the frame list alone does not account for all the written
// output.
TEST(Parse, StrayCodesMakeNoFramesButAreKept) {
    clsMMFrames f;
    std::string s =
        "AB\x0e"
        "CD\x10";
    ASSERT_TRUE(f.ParseString(s));
    ASSERT_EQ(f.TotalFrames(), 2);
    EXPECT_EQ(textAt(f, 1)->GetText(), "AB");
    EXPECT_EQ(textAt(f, 2)->GetText(), "CD");
    EXPECT_EQ(f.WriteToString(), s);
}

// The parse succeeds, yet HELLO does not fall back to static text: without a closing code the
// whole run is carried only as raw bytes.
TEST(Parse, UnclosedScrollMakesNoFrameButIsKept) {
    clsMMFrames f;
    std::string s = k27 + "010203HELLO";
    ASSERT_TRUE(f.ParseString(s));
    EXPECT_EQ(f.TotalFrames(), 0);
    EXPECT_EQ(f.WriteToString(), s);
}

TEST(Parse, LoneCode30AtTheEndIsKept) {
    clsMMFrames f;
    std::string s = "AB" + k30;
    ASSERT_TRUE(f.ParseString(s)) << f.LastError();
    ASSERT_EQ(f.TotalFrames(), 1);
    EXPECT_EQ(f.WriteToString(), s);
}

TEST(Parse, CommandsWithUnreadableParametersAreKept) {
    // Font and date with a letter for a digit: no frame, bytes kept.
    clsMMFrames f;
    std::string s =
        "\x1cX"
        "A\x04"
        "QB" +
        k30 +
        "\x15"
        "0C";
    ASSERT_TRUE(f.ParseString(s));
    // Code 30 with 0x15 does get a frame, because its parameter 0 is readable. That digit is used
    // up by the command, which leaves only C as text.
    EXPECT_EQ(descriptions(f),
              (std::vector<std::string>{"Static Text= A", "Static Text= B",
                                        "Inverse image :  All of Sign", "Static Text= C"}));
    EXPECT_EQ(f.WriteToString(), s);
}

// AB is too short to hold the four-character delay, so the opening becomes a paged frame with
// empty text and AB a frame after it. Writing must not add a closing code that was never read.
TEST(Parse, ShortPagedOpeningComesBackOnce) {
    clsMMFrames f;
    std::string s = kPaged + "AB";
    ASSERT_TRUE(f.ParseString(s));
    ASSERT_EQ(f.TotalFrames(), 2);
    EXPECT_EQ(textAt(f, 1)->TextType(), MM_TEXT_TYPE::Paged);
    EXPECT_EQ(textAt(f, 1)->GetText(), "");
    EXPECT_EQ(f.WriteToString(), s);
    // Once given a text, it is written whole.
    textAt(f, 1)->SetText("P");
    // The written form now has its closing code, but no delay, as none was read.
    EXPECT_EQ(f.WriteToString(), kPaged + "P" + kPaged + "AB");
}

TEST(Parse, UnclosedBitmapAtTheEnd) {
    clsMMFrames f;
    std::string s = k30 + "9120B.BMP";
    ASSERT_TRUE(f.ParseString(s));
    ASSERT_EQ(f.TotalFrames(), 1);
    EXPECT_EQ(f.GetFrame(1)->BitmapInfo()->BitmapFile(), "B.BMP");
    EXPECT_EQ(f.WriteToString(), s);
    // With an item after it, it gets its closing.
    auto frame = std::make_shared<clsMMFrameInfo>();
    auto text = std::make_shared<clsMMTextInfo>();
    text->SetText("Z");
    frame->TextInfo(text);
    ASSERT_TRUE(f.Add(frame));
    // Without the closing code the Z would run on into the file name and be read back as B.BMPZ.
    EXPECT_EQ(f.WriteToString(), s + k30 + "9Z");
}

TEST(Parse, PositionCommandsSetTheTextPlace) {
    // A position command right after another command reaches the text stage.
    clsMMFrames f;
    ASSERT_TRUE(f.ParseString("\x0f" + k30 + "X008016AB" + "\x15" + k30 + "w001002003004CD"));
    ASSERT_EQ(f.TotalFrames(), 6);
    // The X form takes its left edge from the second field, 016, and leaves the right at -1. The w
    // form takes left from the first field, 001, and right from the third, 003.
    EXPECT_EQ(textAt(f, 3)->Left(), 16);
    EXPECT_EQ(textAt(f, 3)->Right(), -1);
    EXPECT_EQ(textAt(f, 6)->Left(), 1);
    EXPECT_EQ(textAt(f, 6)->Right(), 3);
}

TEST(Parse, PositionBeyondAnIntegerFailsClearly) {
    clsMMFrames f;
    // The second field is 9E9, which reads as a number in exponent form, 9,000,000,000, too large
    // for an integer. The two frames kept are AB and the 0x0f command.
    EXPECT_FALSE(f.ParseString("AB\x0f" + k30 + "X0089E9CD"));
    EXPECT_NE(f.LastError().find("Overflow"), std::string::npos);
    EXPECT_EQ(f.TotalFrames(), 2);  // the frames read before stay
}

TEST(Parse, TextSizeAndJustification) {
    clsMMFrames f;
    ASSERT_TRUE(
        f.ParseString("\x1c"
                      "4A\x16"
                      "B\x16"
                      "C\x0f"
                      "D\x15"
                      "E"));
    EXPECT_EQ(textAt(f, 2)->TextSize(), MM_TEXT_SIZE::TwentyFourXTwentyFour);
    // Commands and texts alternate, so the texts are the even frames. Code 0x16 toggles: the first
    // sets justification 1 for B, the second returns it to 0 for C. Code 0x0f then sets 2 for D,
    // and 0x15 clears it for E.
    EXPECT_EQ(textAt(f, 2)->Justify(), 0);
    EXPECT_EQ(textAt(f, 4)->Justify(), 1);
    EXPECT_EQ(textAt(f, 6)->Justify(), 0);
    EXPECT_EQ(textAt(f, 8)->Justify(), 2);
    EXPECT_EQ(textAt(f, 10)->Justify(), 0);
}

// The limit is 32767 characters, the largest 16-bit signed value. One more is refused before any
// frame is added, so the earlier A remains alone.
TEST(Parse, TooLongTextChangesNothing) {
    clsMMFrames f;
    ASSERT_TRUE(f.ParseString("A"));
    EXPECT_FALSE(f.ParseString(std::string(32768, 'x')));
    EXPECT_NE(f.LastError().find("Overflow"), std::string::npos);
    EXPECT_EQ(f.TotalFrames(), 1);
    EXPECT_TRUE(f.ParseString(std::string(32767, 'x')));
}

TEST(Parse, AppendsToTheFramesThere) {
    clsMMFrames f;
    // The stray 0x0e ends one parse and the stray 0x10 begins the next. Both must keep their place
    // between A and B although neither has a frame.
    ASSERT_TRUE(f.ParseString("A\x0e"));
    ASSERT_TRUE(
        f.ParseString("\x10"
                      "B"));
    EXPECT_EQ(f.TotalFrames(), 2);
    EXPECT_EQ(f.WriteToString(),
              "A\x0e\x10"
              "B");
    f.Clear();
    EXPECT_EQ(f.TotalFrames(), 0);
    // Clearing also drops the stray codes kept outside the frames, otherwise they would still be
    // written.
    EXPECT_EQ(f.WriteToString(), "");
}

TEST(BigFonts, OnlyTheBigFontSelections) {
    // Selections 4 and 5 count as big, 2 and 0 do not, and a list without a font command needs
    // none.
    for (auto [s, big] : std::vector<std::pair<std::string, bool>>{{"\x1c"
                                                                    "5",
                                                                    true},
                                                                   {"\x1c"
                                                                    "4",
                                                                    true},
                                                                   {"\x1c"
                                                                    "2",
                                                                    false},
                                                                   {"A\x1c"
                                                                    "0B",
                                                                    false},
                                                                   {"", false}}) {
        clsMMFrames f;
        ASSERT_TRUE(f.ParseString(s));
        EXPECT_EQ(f.DoesNeedBigFonts(), big) << s;
    }
}

// Attaching the text item is enough for the frame to be written as text; IsText is not called.
std::shared_ptr<clsMMFrameInfo> textFrame(const std::string& text) {
    auto frame = std::make_shared<clsMMFrameInfo>();
    auto item = std::make_shared<clsMMTextInfo>();
    item->SetText(text);
    frame->TextInfo(item);
    return frame;
}

TEST(List, AddRemoveGetFrame) {
    clsMMFrames f;
    // Position -1 appends, as 0 does further down, while positions from 1 insert before the frame
    // now holding that number.
    for (const char* t : {"a", "b", "c"}) ASSERT_TRUE(f.Add(textFrame(t), -1));
    ASSERT_TRUE(f.Add(textFrame("first"), 1));
    EXPECT_EQ(f.WriteToString(), "firstabc");
    ASSERT_TRUE(f.Add(textFrame("x"), 2));
    EXPECT_EQ(f.WriteToString(), "firstxabc");
    ASSERT_TRUE(f.Add(textFrame("last"), 6));  // the new count: goes last
    ASSERT_TRUE(f.Add(textFrame("end"), 0));
    EXPECT_EQ(f.WriteToString(), "firstxabclastend");
    EXPECT_FALSE(f.Add(nullptr));
    // Seven frames were added; the refused null changes nothing.
    EXPECT_EQ(f.TotalFrames(), 7);

    f.Remove(f.TotalFrames());
    EXPECT_EQ(f.TotalFrames(), 6);
    // With six frames left, 0 and 7 both lie just outside the valid range and are ignored.
    f.Remove(0);
    f.Remove(7);
    EXPECT_EQ(f.TotalFrames(), 6);
    f.Remove(1);
    EXPECT_EQ(f.WriteToString(), "xabclast");
    EXPECT_EQ(f.GetFrame(0), nullptr);
    EXPECT_EQ(f.GetFrame(f.TotalFrames() + 1), nullptr);

    // Frames are shared: an edit shows in the list.
    f.GetFrame(1)->TextInfo()->SetText("y");
    EXPECT_EQ(f.WriteToString(), "yabclast");
    f.SetPrefix(3);
    EXPECT_EQ(f.WriteToString(), "yabclast");
}

TEST(Files, LoadWriteRoundTrip) {
    auto dir = test::makeTempDir("cmd");
    // This makes three frames, the font command, the scroll and the paged text, plus a stray 0x0e
    // and a final lone code 30. The bytes 0xe9 and 0x80 lie outside ASCII and must pass through
    // without any character conversion.
    std::string bytes =
        "\x1c"
        "1" +
        k27 + "010203Caf\xe9 \x80" + k27 + "\x0e" + kPaged + "0050P" + kPaged + k30;
    test::writeBytes(dir / "in.cmd", bytes);
    clsMMFrames f;
    ASSERT_TRUE(f.LoadFromFile((dir / "in.cmd").string())) << f.LastError();
    EXPECT_EQ(f.TotalFrames(), 3);
    ASSERT_TRUE(f.WriteToFile((dir / "out.cmd").string())) << f.LastError();
    EXPECT_EQ(test::readBytes(dir / "out.cmd"), bytes);

    // Writing replaces a longer file whole.
    test::writeBytes(dir / "long.cmd", std::string(1000, 'z'));
    ASSERT_TRUE(f.WriteToFile((dir / "long.cmd").string()));
    EXPECT_EQ(test::readBytes(dir / "long.cmd"), bytes);
}

TEST(Files, WindowsStyleNameIsFound) {
    auto dir = test::makeTempDir("cmdcase");
    test::writeBytes(dir / "Show.CMD", "HI");
    clsMMFrames f;
    // The name differs from the one on disk in letter case and uses a backslash before the file,
    // so loading has to resolve both.
    std::string name = dir.string() + "\\show.cmd";
    ASSERT_TRUE(f.LoadFromFile(name)) << f.LastError();
    EXPECT_EQ(f.WriteToString(), "HI");
}

TEST(Files, UnreadableOrOversizedFileKeepsTheList) {
    auto dir = test::makeTempDir("cmdbad");
    clsMMFrames f;
    ASSERT_TRUE(f.ParseString("KEEP"));
    EXPECT_FALSE(f.LoadFromFile((dir / "missing.cmd").string()));
    EXPECT_FALSE(f.LastError().empty());
    // One byte above the length ParseString accepts.
    test::writeBytes(dir / "big.cmd", std::string(32768, 'x'));
    EXPECT_FALSE(f.LoadFromFile((dir / "big.cmd").string()));
    EXPECT_EQ(f.WriteToString(), "KEEP");
    EXPECT_FALSE(f.LoadFromFile(dir.string()));  // a folder
    EXPECT_EQ(f.TotalFrames(), 1);
}

TEST(Files, WriteFailuresAreReported) {
    auto dir = test::makeTempDir("cmdw");
    clsMMFrames f;
    ASSERT_TRUE(f.ParseString("A"));
    EXPECT_FALSE(f.WriteToFile((dir / "no" / "such" / "folder" / "x.cmd").string()));
    EXPECT_FALSE(f.LastError().empty());

    // A frame marked as text but given no text item can be added, yet it cannot be written. The
    // failure must leave no file behind, not even an empty one.
    auto broken = std::make_shared<clsMMFrameInfo>();
    broken->IsText(true);
    ASSERT_TRUE(f.Add(broken));
    EXPECT_FALSE(f.WriteToFile((dir / "x.cmd").string()));
    EXPECT_FALSE(std::filesystem::exists(dir / "x.cmd"));
}

TEST(Files, RestrictedScrollingStillWrites) {
    SetRegValue("LumicueLite", "Restriction", "Scrolling", "1");
    SetRegValue("LumicueLite", "Restriction", "Is Delay Fixed", "1");
    SetRegValue("LumicueLite", "Restriction", "Fixed Delay", "70000");
    clsMMFrames f;
    ASSERT_TRUE(f.ParseString(k27 +
                              "010203AB\x0f"
                              "CD" +
                              k27));
    // The output is taken while the restrictions are in force. These settings outlive the frame
    // list, so they are switched off before the comparison and do not affect later tests.
    std::string out = f.WriteToString();
    SetRegValue("LumicueLite", "Restriction", "Scrolling", "0");
    SetRegValue("LumicueLite", "Restriction", "Is Delay Fixed", "0");
    // The scroll is replaced by a position command and plain text, with no code 27 left. The fixed
    // delay of 70000 does not fit four digits and is written as 9999.
    EXPECT_EQ(out, k30 + "X008016AB" + k30 + "\x02" + k30 +
                       "\x04"
                       "9999\x0f"
                       "CD");
}

}  // namespace
}  // namespace lumi
