// The playfile text file: exact bytes, reading back, damaged files, and the
// object's read and write members.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>

#include "core/playfile/DriveTypes.h"
#include "core/playfile/FrameInfoClass.h"
#include "core/playfile/PlayfileTextFile.h"
#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;
using test::makeTempDir;
using test::readBytes;
using test::writeBytes;

// Checks the playfile text format byte by byte, then the FrameInfoClass members that read and
// write it on disk, and last the drive questions behind saving. Expected files are put together
// from quoted fields, each closed by a line end, in the order count, frame fields, line count,
// line fields. Most tests compare such text with what the writer gives or hand it to the reader.
// The drive tests swap in their own mount table and block device folder through static DriveTypes
// calls, so that state outlives a test unless it is set back.
std::string fields(std::initializer_list<const char*> values) {
    std::string s;
    for (const char* v : values) s += std::string("\"") + v + "\"\r\n";
    return s;
}

// The 26 fields of a frame before its line count, which a test adds as field 27. Text fields are
// empty and number fields "0"; the order is spelled out with values in EveryFieldInFileOrder.
const std::string kEmptyFrameFields =
    fields({"",  "0", "0", "", "0", "", "0", "0", "0", "0", "0", "0", "0",
            "0", "0", "0", "", "",  "", "",  "",  "0", "0", "0", "0", "0"});
// The 17 fields of one line: text, font size, three flags, custom font, two integers, three
// strings, three longs and three more flags.
const std::string kEmptyLineFields = fields({"", "0", "False", "False", "False", "", "0", "0", "",
                                             "", "", "0", "0", "0", "False", "False", "False"});

TEST(PlayfileTextFileTest, OneEmptyFrameIsFortyFiveLines) {
    FrameInfoClass p;
    p.TotalFrames(1);
    const fs::path file = makeTempDir() / "one.LQ3";
    ASSERT_TRUE(p.WritePlayfileToDisk(file.string()));
    // The count stands between two spaces without quotes, unlike every later value. A frame nobody
    // has filled still has one empty line, so the line count is 1.
    const std::string expected = " 1 \r\n" + kEmptyFrameFields + fields({"1"}) + kEmptyLineFields;
    EXPECT_EQ(readBytes(file), expected);
    size_t lines = 0;
    for (char c : expected) lines += c == '\n';
    // 1 count, 26 frame fields, 1 line count and 17 line fields make 45.
    EXPECT_EQ(lines, 45u);
}

// Gives the fields recognisable values so that a swapped pair shows up in the bytes. The same text
// is then read back, which proves the reader and the writer agree on the order.
TEST(PlayfileTextFileTest, EveryFieldInFileOrder) {
    FrameInfoType f;
    f.commandfile = "C:\\cmd\\a.cmd";
    f.DelayTime = 2.5;
    f.FontHeight = 16;
    f.FrameName = "say \"hi\"";
    f.FrameType = 3;
    f.PicturefileName = "p.bmp";
    f.PrefixCode = 5000;
    f.SuffixCode = -3;
    f.PictureFileDisplay = 1;
    f.PictureFileType = 1;
    f.TotalDisplayFramesUsedForThisFrame = 2;
    f.RowHeightForGrid = 600;
    f.SendCommandFileAsIs = 1;
    // Flags of a frame are stored as plain integers, so -1 and 1 both appear in the file as they
    // are, while the flags of a line are written as True and False.
    f.OverlayFrame = -1;
    f.AVIFrames = 1;
    f.FastScroll = 1;
    f.AudioFile = "s.wav";
    f.FrameReservedString1 = "r1";
    f.FrameReservedString2 = "r2";
    f.FrameReservedString3 = "r3";
    f.FrameReservedString4 = "r4";
    f.WinBackColor = 16777215;
    f.FixedNumberOfLines = 2;
    f.FrameReservedLong1 = -7;
    f.FrameReservedLong2 = 100000;
    f.FrameReservedLong3 = 3;
    f.FontWidth = 99;  // not stored
    LineInfoType l;
    // The line break is stored raw inside the quotes, so one field can cover several lines of the
    // file; only quotes are replaced.
    l.CurrentLineText = "{\\rtf1 x}\r\ny";
    l.LineFontSize = 6;
    l.Scrolling = true;
    l.Inverse = false;
    l.Blinking = true;
    l.LineCustomFont = "f.cff";
    l.LineReservedInt1 = 1;
    l.LineReservedInt2 = -2;
    l.LineReservedString1 = "a";
    l.LineReservedString2 = "b";
    l.LineReservedString3 = "c";
    l.LineReservedLong1 = 4;
    l.LineReservedLong2 = 5;
    l.LineReservedLong3 = 6;
    l.Merge = true;
    l.LineReservedBool1 = false;
    l.LineReservedBool2 = true;
    // The second, untouched line makes the line count 2 and must come out as the empty line
    // fields.
    f.Lines = {l, LineInfoType{}};
    const std::string expected =
        " 1 \r\n" +
        fields({"C:\\cmd\\a.cmd",
                "2.5",
                "16",
                "say \x01hi\x01",
                "3",
                "p.bmp",
                "5000",
                "-3",
                "1",
                "1",
                "2",
                "600",
                "1",
                "-1",
                "1",
                "1",
                "s.wav",
                "r1",
                "r2",
                "r3",
                "r4",
                "16777215",
                "2",
                "-7",
                "100000",
                "3",
                "2"}) +
        fields({"{\\rtf1 x}\r\ny", "6", "True", "False", "True", "f.cff", "1", "-2", "a", "b", "c",
                "4", "5", "6", "True", "False", "True"}) +
        kEmptyLineFields;
    EXPECT_EQ(PlayfileTextFile::write({f}), expected);

    auto back = PlayfileTextFile::read(expected);
    ASSERT_TRUE(back.ok) << back.error;
    ASSERT_EQ(back.frames.size(), 1u);
    // The width is not in the file and comes back as 0, so it is cleared here before the whole
    // frames are compared.
    f.FontWidth = 0;
    EXPECT_EQ(back.frames[0], f);
}

TEST(PlayfileTextFileTest, QuoteStandInReadsAsQuote) {
    const std::string file = " 1 \r\n" +
                             fields({"",
                                     "0",
                                     "0",
                                     "a\x01"
                                     "b",
                                     "0",
                                     "",
                                     "2001",
                                     "2001",
                                     "0",
                                     "0",
                                     "0",
                                     "0",
                                     "2",
                                     "2",
                                     "0",
                                     "2",
                                     "",
                                     "",
                                     "",
                                     "",
                                     "",
                                     "0",
                                     "40000",
                                     "0",
                                     "0",
                                     "0",
                                     "1"}) +
                             kEmptyLineFields + "trailing garbage";
    auto r = PlayfileTextFile::read(file);
    ASSERT_TRUE(r.ok) << r.error;
    const FrameInfoType& f = r.frames[0];
    EXPECT_EQ(f.FrameName, "a\"b");
    EXPECT_EQ(f.PrefixCode, 2000);
    EXPECT_EQ(f.SuffixCode, 2000);

    // Stored flags of 2, and a layout beyond 16 bits, as the properties read them.
    const fs::path path = makeTempDir() / "flags.LQ3";
    writeBytes(path, file);
    FrameInfoClass p;
    ASSERT_TRUE(p.GetPlayfileFromDisk(path.string()));
    // The same stored 2 reads differently by property: true for OverlayFrame and
    // SendCommandFileAsIs, false for FastScroll.
    EXPECT_TRUE(p.OverlayFrame());
    EXPECT_TRUE(p.SendCommandFileAsIs());
    EXPECT_FALSE(p.FastScroll());
    // The file itself reads without error; 40000 does not fit 16 bits, so the property gives 0 and
    // leaves an entry in the error report instead of failing the load.
    EXPECT_EQ(p.FixedNumberOfLines(), 0);
    EXPECT_NE(ErrorReport::lastReport().find("FixedNumberOfLines: 6"), std::string::npos);
}

TEST(PlayfileTextFileTest, NumbersReadWithPointOrComma) {
    std::string file = " 1 \r\n" + kEmptyFrameFields + fields({"1"}) + kEmptyLineFields;
    const std::string delayField = "\"0\"\r\n";
    // The count line " 1 \r\n" takes 5 bytes and the empty first field with its line end 4, so the
    // search starts exactly at the delay.
    const size_t at = file.find(delayField, 5 + 4);  // field 2
    ASSERT_NE(at, std::string::npos);
    for (const char* text : {"2.5", "2,5"}) {
        std::string f = file;
        f.replace(at, delayField.size(), std::string("\"") + text + "\"\r\n");
        auto r = PlayfileTextFile::read(f);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.frames[0].DelayTime, 2.5);
    }
    // Booleans in any case or as numbers; integers rounded halves to even.
    auto r = PlayfileTextFile::read(
        " 1 \r\n" + fields({"",  "0", "2.5", "", "3.5", "", "0", "0", "0", "0", "0", "0", "0", "0",
                            "0", "0", "",    "", "",    "", "",  "0", "0", "0", "0", "0", "1"}) +
        fields({"", "0", "TRUE", "-1", "0", "", "0", "0", "", "", "", "0", "0", "0", "false",
                "False", "False"}));
    ASSERT_TRUE(r.ok) << r.error;
    // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4, where plain rounding up
    // would give 3 for the first.
    EXPECT_EQ(r.frames[0].FontHeight, 2);
    EXPECT_EQ(r.frames[0].FrameType, 4);
    EXPECT_TRUE(r.frames[0].Lines[0].Scrolling);
    EXPECT_TRUE(r.frames[0].Lines[0].Inverse);
    EXPECT_FALSE(r.frames[0].Lines[0].Blinking);
}

// Whole-number fields up to and past the limits of their kind: the font
// height (16 bits) and the background colour (32 bits).
TEST(PlayfileTextFileTest, WholeNumbersReadUpToTheirLimits) {
    // One number text, the field it is put in, and the expected outcome; value is not looked at
    // when ok is false.
    struct Case {
        const char* text;
        bool wide;  // the 32-bit field, else the 16-bit one
        bool ok;
        int64_t value;
    };
    // The limit depends on the field: 2147483647 fails in the 16-bit one and reads in the 32-bit
    // one. Size is judged by value, not by digits, so sixteen digits with leading zeros read as
    // 42, while twenty nines must be refused and not wrap around.
    const Case cases[] = {
        {"32767", false, true, 32767},
        {"-32768", false, true, -32768},
        {"32768", false, false, 0},
        {"-32769", false, false, 0},
        {"007", false, true, 7},
        {"-0", false, true, 0},
        {"2147483647", false, false, 0},
        {"2147483647", true, true, 2147483647},
        {"-2147483648", true, true, -2147483648LL},
        {"2147483648", true, false, 0},
        {"-2147483649", true, false, 0},
        {"999999999999999", true, false, 0},
        {"0000000000000042", true, true, 42},
        {"99999999999999999999", true, false, 0},
        {"-99999999999999999999", false, false, 0},
        {"-0", true, true, 0},
    };
    for (const Case& c : cases) {
        // The field not under test stays "0", so a failure can only come from the number being
        // tried.
        const std::string font = c.wide ? "0" : c.text;
        const std::string colour = c.wide ? c.text : "0";
        // Field 3 is the font height and field 22 the background colour; the 18 fields between
        // them are fillers that must keep their number for the colour to land in its place.
        const std::string frame = fields({"", "0"}) + fields({font.c_str()}) +
                                  fields({"", "0", "", "0", "0", "0", "0", "0", "0", "0", "0", "0",
                                          "0", "", "", "", "", ""}) +
                                  fields({colour.c_str()}) + fields({"0", "0", "0", "0", "1"});
        auto r = PlayfileTextFile::read(" 1 \r\n" + frame + kEmptyLineFields);
        ASSERT_EQ(r.ok, c.ok) << c.text << (c.wide ? " (32 bits) " : " (16 bits) ") << r.error;
        if (!c.ok) {
            // The reason must name the range, so a number rejected as bad text would not pass.
            EXPECT_NE(r.error.find("out of range"), std::string::npos) << c.text << ": " << r.error;
            continue;
        }
        // Both branches are widened to 64 bits so that the two field sizes share one comparison
        // with the expected value.
        EXPECT_EQ(c.wide ? int64_t{r.frames[0].WinBackColor} : int64_t{r.frames[0].FontHeight},
                  c.value)
            << c.text;
    }
}

// A field's closing quote is found at any distance, and whatever follows it
// on its line is passed over, whichever way the line ends.
TEST(PlayfileTextFileTest, FieldsReadWhateverFollowsTheirClosingQuote) {
    // Besides an empty and a long name, the lengths run from 14 to 17, stepping over 16 one byte
    // at a time.
    const std::string names[] = {"",
                                 "A",
                                 std::string(14, 'n'),
                                 std::string(15, 'n'),
                                 std::string(16, 'n'),
                                 std::string(17, 'n'),
                                 "{\\rtf1 a longer text of forty letters or so}"};
    // Only "\n" ends the line: a lone "\r" followed by more text is skipped with the rest, and so
    // are further quotes after the closing one.
    const char* ends[] = {"\r\n", "\n", " junk\r\n", "\r junk\n", "\rX\r\n", "\"\"\r\n"};
    for (const std::string& name : names)
        for (const char* end : ends) {
            // The name is field 4, placed between a font height of 16 and a frame type of 2. If
            // the reader stopped early or ran too far, the frame type would be wrong or the read
            // would fail.
            std::string frame = fields({"", "0", "16"}) + "\"" + name + "\"" + end +
                                fields({"2", "", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
                                        "",  "", "",  "",  "",  "0", "0", "0", "0", "0", "1"});
            auto r = PlayfileTextFile::read(" 1 \r\n" + frame + kEmptyLineFields);
            ASSERT_TRUE(r.ok) << r.error << " name " << name << " end " << end;
            EXPECT_EQ(r.frames[0].FrameName, name) << end;
            EXPECT_EQ(r.frames[0].FontHeight, 16);
            EXPECT_EQ(r.frames[0].FrameType, 2) << name << " end " << end;
        }
    // The file's last field may end the file without a line end.
    std::string last = " 1 \r\n" + kEmptyFrameFields + fields({"1"}) + kEmptyLineFields;
    // Drops the two bytes of the final line end, leaving the closing quote as the last byte. One
    // byte less and the field is unclosed, which is the NoClosingQuote case below.
    last.resize(last.size() - 2);
    EXPECT_TRUE(PlayfileTextFile::read(last).ok);
}

// A broken file and its label. The label becomes part of the test name, so it must be unique and
// made of letters, digits or underscores.
struct DamagedCase {
    const char* name;
    std::string bytes;
};

class DamagedFileTest : public testing::TestWithParam<DamagedCase> {};

// A failed read hands back no frames at all, not even those that were complete before the damage,
// so a caller cannot pick up half a playfile.
TEST_P(DamagedFileTest, FailsWithAReason) {
    auto r = PlayfileTextFile::read(GetParam().bytes);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(r.frames.empty());
}

// The smallest valid file, one frame with one empty line. It must stay below the two field
// constants, since constants in one source file are initialised in the order they are defined.
const std::string kGood = " 1 \r\n" + kEmptyFrameFields + fields({"1"}) + kEmptyLineFields;

// Each case breaks one rule. Truncated loses 20 bytes and so ends after the fifteenth of the 17
// line fields; NoClosingQuote loses the last quote and line end. Counts must be at least 1, and
// 40000 frames are too many. HugeLineCount promises 32767 lines but brings one, so a count is not
// believed without its data.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFileTest,
    testing::Values(DamagedCase{"empty", ""}, DamagedCase{"CountZero", " 0 \r\n"},
                    DamagedCase{"CountNegative", " -3 \r\n"}, DamagedCase{"CountText", "abc\r\n"},
                    DamagedCase{"CountTooBig", " 40000 \r\n"},
                    DamagedCase{"Truncated", kGood.substr(0, kGood.size() - 20)},
                    DamagedCase{"NoClosingQuote", kGood.substr(0, kGood.size() - 3)},
                    DamagedCase{"TwoFramesOneGiven",
                                " 2 \r\n" + kEmptyFrameFields + fields({"1"}) + kEmptyLineFields},
                    DamagedCase{"LineCountZero", " 1 \r\n" + kEmptyFrameFields + fields({"0"})},
                    DamagedCase{"LineCountText", " 1 \r\n" + kEmptyFrameFields + fields({"x"})},
                    DamagedCase{"DelayEmpty", " 1 \r\n\"\"\r\n\"\"\r\n"},
                    DamagedCase{"IntegerOutOfRange", " 1 \r\n\"\"\r\n\"0\"\r\n\"32768\"\r\n"},
                    DamagedCase{"BooleanText",
                                " 1 \r\n" + kEmptyFrameFields + fields({"1", "", "0", "maybe"})},
                    DamagedCase{"HugeLineCount", " 1 \r\n" + kEmptyFrameFields + fields({"32767"}) +
                                                     kEmptyLineFields}),
    [](const auto& info) { return std::string(info.param.name); });

// A playfile of several frames with pictures, lines and reserved fields.
FrameInfoClass samplePlayfile() {
    // The setters act on the frame chosen by CurrentFrame, and the line setters on the line chosen
    // by CurrentLineNumber, so those calls must come first. Frame 1 gets three lines, frames 2 and
    // 3 keep their single one. The object is returned with frame 3 current.
    FrameInfoClass p;
    p.TotalFrames(3);
    p.CurrentFrame(1);
    p.FrameType(2);
    p.DelayTime(1500.25);
    p.PrefixCode(5001);
    p.SuffixCode(11006);
    p.FrameName("first, \"quoted\"");
    p.TotalLinesAllowed(3);
    for (int16_t l = 1; l <= 3; ++l) {
        p.CurrentLineNumber(l);
        p.CurrentLineText("{\\rtf1\\ansi line " + std::to_string(l) + "\\par\r\n}");
        p.Scrolling(l == 2);
        p.LineFontSize(static_cast<int16_t>(l * 3));
        p.Merge(l == 3);
    }
    p.CurrentFrame(2);
    p.FrameType(4);
    p.commandfile("C:\\Lumicue\\SIGN.CMD");
    p.SendCommandFileAsIs(true);
    p.WinBackColor(-1);
    p.FixedNumberOfLines(4);
    p.CurrentFrame(3);
    p.FrameType(1);
    p.PicturefileName("\\\\server\\pics\\logo.bmp");
    p.PrefixCode(9999);
    p.DelayTime(-0.001);
    p.AudioFile("D:\\snd\\ding.wav");
    return p;
}

TEST(PlayfileTextFileTest, WrittenAndReadBackFieldByField) {
    FrameInfoClass p = samplePlayfile();
    const fs::path file = makeTempDir() / "round.LQ3";
    ASSERT_TRUE(p.WritePlayfileToDisk(file.string()));
    // A write makes the given path the object's current file, and so does a read, as checked for q
    // below.
    EXPECT_EQ(p.CurrentFileName(), file.string());
    FrameInfoClass q;
    ASSERT_TRUE(q.GetPlayfileFromDisk(file.string())) << q.LastFileError();
    ASSERT_EQ(q.TotalFrames(), 3);
    // Reading moves to the first frame; the object that was written stood on frame 3.
    EXPECT_EQ(q.CurrentFrame(), 1);
    EXPECT_EQ(q.CurrentFileName(), file.string());
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(q.frames()[i], p.frames()[i]) << "frame " << i + 1;
    // And the bytes of a second write are the same.
    const fs::path again = file.parent_path() / "again.LQ3";
    ASSERT_TRUE(q.WritePlayfileToDisk(again.string()));
    EXPECT_EQ(readBytes(again), readBytes(file));
}

// Tries three failures in a row: a cut file, a missing file and a frame count of zero. None may
// touch the frames, the file name or the current frame, so the new data must be complete before
// any of it is taken over.
TEST(PlayfileTextFileTest, AFailedReadLeavesTheObjectAsItWas) {
    FrameInfoClass p = samplePlayfile();
    p.CurrentFileName("keep.LQ3");
    p.CurrentFrame(2);
    const auto before = p.frames();
    const fs::path dir = makeTempDir();
    // The count line and the 26 frame fields take 127 bytes, so 100 bytes end inside the frame
    // fields, before the line count.
    writeBytes(dir / "bad.LQ3", kGood.substr(0, 100));
    EXPECT_FALSE(p.GetPlayfileFromDisk((dir / "bad.LQ3").string()));
    EXPECT_NE(p.LastFileError().find("damaged"), std::string::npos);
    EXPECT_FALSE(p.GetPlayfileFromDisk((dir / "missing.LQ3").string()));
    // A missing file has its own message and is not reported as damaged.
    EXPECT_NE(p.LastFileError().find("does not exist"), std::string::npos);
    writeBytes(dir / "zero.LQ3", " 0 \r\n");
    EXPECT_FALSE(p.GetPlayfileFromDisk((dir / "zero.LQ3").string()));
    EXPECT_EQ(p.frames(), before);
    EXPECT_EQ(p.CurrentFileName(), "keep.LQ3");
    EXPECT_EQ(p.CurrentFrame(), 2);
}

// The width is not stored, so a read has to carry it over by position: frame 1 existed and keeps
// 5, frame 2 is new and gets 0. The changed mark also survives a read, so a caller who wants it
// cleared must do so separately.
TEST(PlayfileTextFileTest, ReadingKeepsFontWidthOfExistingFrames) {
    const fs::path file = makeTempDir() / "w.LQ3";
    writeBytes(file, " 2 \r\n" + kEmptyFrameFields + fields({"1"}) + kEmptyLineFields +
                         kEmptyFrameFields + fields({"1"}) + kEmptyLineFields);
    FrameInfoClass p;
    p.TotalFrames(1);
    p.CurrentFrame(1);
    p.FontWidth(5);
    p.PlayFileHasChanged(true);
    ASSERT_TRUE(p.GetPlayfileFromDisk(file.string()));
    EXPECT_EQ(p.frames()[0].FontWidth, 5);
    EXPECT_EQ(p.frames()[1].FontWidth, 0);
    EXPECT_TRUE(p.PlayFileHasChanged());
    EXPECT_EQ(p.CurrentLineNumber(), 1);
}

// A stored line font size of 2 is converted while loading: the size becomes 12 and the custom font
// points to a file below the application folder. The line therefore no longer holds the values
// found in the file.
TEST(PlayfileTextFileTest, OldFourByEightFontBecomesACustomFont) {
    const fs::path file = makeTempDir() / "f.LQ3";
    writeBytes(file, " 1 \r\n" + kEmptyFrameFields + fields({"1"}) +
                         fields({"x", "2", "False", "False", "False", "", "0", "0", "", "", "", "0",
                                 "0", "0", "False", "False", "False"}));
    FrameInfoClass p;
    ASSERT_TRUE(p.GetPlayfileFromDisk(file.string()));
    EXPECT_EQ(p.frames()[0].Lines[0].LineFontSize, 12);
    EXPECT_EQ(p.frames()[0].Lines[0].LineCustomFont, GetAppPath() + "CustomFonts/FNT4X8.CFF");
}

TEST(PlayfileTextFileTest, MissingPicturesAreLookedForBesideThePlayfile) {
    const fs::path dir = makeTempDir();
    writeBytes(dir / "logo.bmp", "BM");
    writeBytes(dir / "SIGN.CMD", "x");
    std::string frame = kEmptyFrameFields;
    // Replaces one frame field, counted from 1, by skipping index - 1 line ends. This works
    // because no field in this frame text contains a line break of its own; a value with one would
    // shift the later indexes.
    auto setField = [&](int index, const std::string& value) {
        size_t pos = 0;
        for (int i = 1; i < index; ++i) pos = frame.find('\n', pos) + 1;
        const size_t end = frame.find('\n', pos) + 1;
        frame.replace(pos, end - pos, "\"" + value + "\"\r\n");
    };
    setField(1, "sign.cmd");            // bare name, other case
    setField(6, "Z:\\gone\\LOGO.BMP");  // a drive that does not exist here
    setField(17, "C:\\snd\\x.wav");     // audio: no look-up
    writeBytes(dir / "p.LQ3", " 2 \r\n" + frame + fields({"1"}) + kEmptyLineFields +
                                  kEmptyFrameFields + fields({"1"}) + kEmptyLineFields);
    FrameInfoClass p;
    ASSERT_TRUE(p.GetPlayfileFromDisk((dir / "p.LQ3").string()));
    // The found file's real name is taken, so "sign.cmd" becomes the path of SIGN.CMD. For the
    // picture, only the part after the last backslash is searched for, again without regard to
    // case.
    EXPECT_EQ(p.frames()[0].commandfile, (dir / "SIGN.CMD").string());
    EXPECT_EQ(p.frames()[0].PicturefileName, (dir / "logo.bmp").string());
    EXPECT_EQ(p.frames()[0].AudioFile, "C:\\snd\\x.wav");

    // Neither there nor beside: the stored path stays and the read succeeds.
    std::filesystem::remove(dir / "logo.bmp");
    // The look-up is repeated on each read from the path in the file, not from the result of the
    // earlier read, so the original Z: path is back.
    ASSERT_TRUE(p.GetPlayfileFromDisk((dir / "p.LQ3").string()));
    EXPECT_EQ(p.frames()[0].PicturefileName, "Z:\\gone\\LOGO.BMP");
}

// The extension decides the format. The fuzz tests use PL2 for the legacy one; a name such as
// show.txt goes to the text reader and leaves the object not marked as legacy.
TEST(PlayfileTextFileTest, AnyOtherExtensionIsReadAsText) {
    const fs::path file = makeTempDir() / "show.txt";
    writeBytes(file, kGood);
    FrameInfoClass p;
    EXPECT_TRUE(p.GetPlayfileFromDisk(file.string()));
    EXPECT_FALSE(p.IsLegacy());
}

TEST(PlayfileTextFileTest, AFailedWriteKeepsTheOldFileAndTellsTheUser) {
    ScopedScriptedMessageBoxes boxes;
    FrameInfoClass p = samplePlayfile();
    const fs::path dir = makeTempDir();
    // The parent folders do not exist, and the write is expected to fail instead of creating them.
    EXPECT_FALSE(p.WritePlayfileToDisk((dir / "no" / "such" / "x.LQ3").string()));
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt,
              "Error writing to file.\r\nCheck if file is read-only and you have rights to "
              "read/write to the "
              "playfile folder.");
    EXPECT_EQ(boxes->shown()[0].title, "Unable to save playfile");
    EXPECT_EQ(boxes->shown()[0].style, vbOKOnly + vbCritical);
    // The path is taken over even though the write failed, unlike a failed read, which keeps the
    // old name.
    EXPECT_EQ(p.CurrentFileName(), (dir / "no" / "such" / "x.LQ3").string());

    // An existing file in a folder that cannot be written stays whole.
    const fs::path locked = dir / "locked";
    fs::create_directories(locked);
    writeBytes(locked / "old.LQ3", kGood);
    // Read and execute rights only, so the folder can be listed but no entry in it can be created,
    // replaced or removed.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    // Root passes this check whatever the permission bits say, and the write would then succeed,
    // so the expectation is skipped in that case.
    const bool canStillWrite = ::access(locked.c_str(), W_OK) == 0;  // running as root
    if (!canStillWrite) {
        // Only the folder is locked, not the file, so the failure shows that saving needs to
        // create an entry in the folder and does not simply overwrite the old file in place.
        EXPECT_FALSE(p.WritePlayfileToDisk((locked / "old.LQ3").string()));
        EXPECT_EQ(readBytes(locked / "old.LQ3"), kGood);
    }
    // Gives the rights back, without which the folder's contents could not be deleted.
    fs::permissions(locked, fs::perms::owner_all);
}

// A delay the reader would refuse is never written: the save fails and the old
// file stays whole; the delays next to it are written and read back.
TEST(PlayfileTextFileTest, EveryDelayWrittenReadsBack) {
    const fs::path file = makeTempDir() / "delays.LQ3";
    writeBytes(file, kGood);
    // The largest double is refused because it is written with 15 digits: 1.7976931348623157e308
    // would become 1.79769313486232e308, which is beyond the range of a double and could not be
    // read again.
    for (double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::max()}) {
        // Created anew for each value, so that the count of one box below covers this write alone.
        ScopedScriptedMessageBoxes boxes;
        FrameInfoClass p = samplePlayfile();
        // The message must name the frame at fault, so the bad delay goes into the second of three
        // frames and not the first.
        p.CurrentFrame(2);
        p.DelayTime(bad);
        EXPECT_FALSE(p.WritePlayfileToDisk(file.string())) << bad;
        EXPECT_NE(p.LastFileError().find("The delay of frame 2 is no number a playfile can hold"),
                  std::string::npos)
            << p.LastFileError();
        ASSERT_EQ(boxes->shown().size(), 1u);
        // The box names the refused delay, not a read-only file.
        EXPECT_EQ(boxes->shown()[0].prompt,
                  "Error writing to file.\r\nThe delay of frame 2 is no number a playfile can "
                  "hold.")
            << bad;
        EXPECT_EQ(boxes->shown()[0].title, "Unable to save playfile");
        EXPECT_EQ(boxes->shown()[0].style, vbOKOnly + vbCritical);
        EXPECT_EQ(readBytes(file), kGood);
    }
    // Values at the edge that must still be written: the smallest positive double, the largest
    // magnitudes with 14 digits, which survive the rounding to 15, and the largest 32-bit integer.
    for (double edge : {std::numeric_limits<double>::denorm_min(), 1.7976931348623e308,
                        -1.7976931348623e308, 2147483647.0}) {
        FrameInfoClass p = samplePlayfile();
        p.CurrentFrame(1);
        p.DelayTime(edge);
        ASSERT_TRUE(p.WritePlayfileToDisk(file.string())) << edge;
        FrameInfoClass back;
        ASSERT_TRUE(back.GetPlayfileFromDisk(file.string())) << edge << back.LastFileError();
        back.CurrentFrame(1);
        // A ratio is compared because the values differ by hundreds of powers of ten; a fixed
        // tolerance would accept anything for the smallest one.
        EXPECT_NEAR(back.DelayTime() / edge, 1.0, 1e-14) << edge;
    }
}

// Typed text is in seconds and the result in milliseconds, so "2.5" gives 2500. The upper bound
// applies after the conversion: 2147483.647 gives exactly the largest 32-bit integer and is
// accepted, one millisecond more is not. Negative delays are allowed, while empty or non-numeric
// text gives no value.
TEST(PlayfileTextFileTest, TypedDelaysAreBoundedToWhatAPlayfileHolds) {
    const std::pair<const char*, std::optional<double>> cases[] = {{"2.5", 2500.0},
                                                                   {"-1", -1000.0},
                                                                   {"99999", 99999000.0},
                                                                   {"abc", std::nullopt},
                                                                   {"", std::nullopt},
                                                                   {"1e306", std::nullopt},
                                                                   {"-1e306", std::nullopt},
                                                                   {"2147483.647", 2147483647.0},
                                                                   {"2147483.648", std::nullopt}};
    for (const auto& [text, ms] : cases) {
        const auto got = FrameInfoClass::TypedDelayMs(text);
        // Checked first, since reading an optional that holds no value is undefined.
        ASSERT_EQ(got.has_value(), ms.has_value()) << text;
        if (ms) {
            EXPECT_DOUBLE_EQ(*got, *ms) << text;
        }
    }
}

// The fixed-disk question and the copies into the Data folder.
class DataFolderCopyTest : public testing::Test {
  protected:
    // Writes a mount table in which the root is a local ext4 disk and one temporary folder is an
    // nfs4 mount. Files in that folder then count as network files, while other temporary folders
    // fall under the root and count as fixed.
    void SetUp() override {
        network_ = makeTempDir("network");
        const fs::path table = makeTempDir() / "mounts";
        writeBytes(table,
                   "/dev/sda1 / ext4 rw 0 0\nserver:/pics " + network_.string() + " nfs4 rw 0 0\n");
        DriveTypes::setMountTable(table.string());
    }
    // The mount table is static state in DriveTypes, so leaving it set would carry this test's
    // folders into the next one.
    void TearDown() override { DriveTypes::setMountTable(""); }
    fs::path network_;
};

// Three network files, two of them with the same name but different contents. One question covers
// all of them, and a Yes copies each file into the Data folder, where the second logo.bmp becomes
// logo_2.bmp so that it does not overwrite the first.
TEST_F(DataFolderCopyTest, NetworkPathsAreCopiedOnceAskedYes) {
    fs::create_directories(network_ / "a");
    fs::create_directories(network_ / "b");
    writeBytes(network_ / "a" / "logo.bmp", "first");
    writeBytes(network_ / "b" / "logo.bmp", "second");
    writeBytes(network_ / "a" / "pic.bmp", "third");
    FrameInfoClass p;
    p.TotalFrames(3);
    const std::vector<std::string> sources{(network_ / "a" / "logo.bmp").string(),
                                           (network_ / "b" / "logo.bmp").string(),
                                           (network_ / "a" / "pic.bmp").string()};
    for (int16_t i = 1; i <= 3; ++i) {
        p.CurrentFrame(i);
        p.FrameType(1);
        p.PicturefileName(sources[static_cast<size_t>(i - 1)]);
    }
    ScopedScriptedMessageBoxes boxes;
    // The answer has to be queued before the write, because the question comes up while the write
    // is running.
    boxes->answer(vbYes);
    const fs::path file = makeTempDir() / "net.LQ3";
    ASSERT_TRUE(p.WritePlayfileToDisk(file.string()));
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "File Validation");
    EXPECT_EQ(boxes->shown()[0].style, vbYesNo);
    EXPECT_EQ(boxes->shown()[0].prompt,
              "At least one file is not on a fixed drive \r\nThis might prevent this playfile to "
              "open properly in the "
              "future\r\nDo you want to make a copy of all files in a fixed drive?");
    const fs::path data = fs::path(GetAppPath()) / "Data";
    // The frames in memory are changed to point at the copies, not just the text in the file.
    EXPECT_EQ(p.frames()[0].PicturefileName, (data / "logo.bmp").string());
    EXPECT_EQ(p.frames()[1].PicturefileName, (data / "logo_2.bmp").string());
    EXPECT_EQ(p.frames()[2].PicturefileName, (data / "pic.bmp").string());
    EXPECT_EQ(readBytes(data / "logo.bmp"), "first");
    EXPECT_EQ(readBytes(data / "logo_2.bmp"), "second");
    // The new path is in the file as well, so the copying has to come before the text is produced.
    EXPECT_NE(readBytes(file).find((data / "logo_2.bmp").string()), std::string::npos);

    // Writing again copies nothing more: the copies are on a fixed disk now,
    // and the same file again reuses its copy.
    boxes->clear();
    p.CurrentFrame(3);
    // Frame 3 goes back to the network path of the first picture, which brings up the question
    // once more; its contents match the existing logo.bmp, so that copy is used again.
    p.PicturefileName(sources[0]);
    boxes->answer(vbYes);
    ASSERT_TRUE(p.WritePlayfileToDisk(file.string()));
    EXPECT_EQ(p.frames()[2].PicturefileName, (data / "logo.bmp").string());
    EXPECT_FALSE(fs::exists(data / "logo_3.bmp"));
}

// Two frames with a picture and a command file each make four network paths, yet there is one
// question. After a No, the write still succeeds and the paths stay as they were.
TEST_F(DataFolderCopyTest, NoKeepsThePathsAndAsksOnce) {
    writeBytes(network_ / "x.bmp", "x");
    writeBytes(network_ / "x.cmd", "c");
    FrameInfoClass p;
    p.TotalFrames(2);
    for (int16_t i = 1; i <= 2; ++i) {
        p.CurrentFrame(i);
        p.PicturefileName((network_ / "x.bmp").string());
        p.commandfile((network_ / "x.cmd").string());
    }
    ScopedScriptedMessageBoxes boxes;
    boxes->answer(vbNo);
    ASSERT_TRUE(p.WritePlayfileToDisk((makeTempDir() / "n.LQ3").string()));
    EXPECT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(p.frames()[1].commandfile, (network_ / "x.cmd").string());
}

TEST_F(DataFolderCopyTest, WindowsSharePathsAreNotOnAFixedDisk) {
    EXPECT_FALSE(DriveTypes::isOnFixedDisk("\\\\server\\share\\a.bmp"));
    // The mount is found although the path has a trailing "." and is not spelled like the entry in
    // the table.
    EXPECT_FALSE(DriveTypes::isOnFixedDisk((network_ / ".").string()));
    EXPECT_TRUE(DriveTypes::isOnFixedDisk(makeTempDir().string()));
    // A path with a drive letter counts as fixed even if nothing exists there, so such a path does
    // not bring up the question when saving.
    EXPECT_TRUE(DriveTypes::isOnFixedDisk("Q:\\does\\not\\exist.bmp"));
}

// Imitates the system's block device folder: each partition is a link to a folder inside its
// device's folder, and the file named removable lies in the device's folder. For sdb1 the answer
// is therefore found one level above the link's target.
TEST_F(DataFolderCopyTest, RemovableDevicesAndMediaMounts) {
    const fs::path root = makeTempDir("sys");
    fs::create_directories(root / "devices" / "sdb" / "sdb1");
    writeBytes(root / "devices" / "sdb" / "removable", "1\n");
    fs::create_directories(root / "devices" / "sda" / "sda1");
    writeBytes(root / "devices" / "sda" / "removable", "0\n");
    fs::create_directory_symlink(root / "devices" / "sdb" / "sdb1", root / "sdb1");
    fs::create_directory_symlink(root / "devices" / "sda" / "sda1", root / "sda1");
    const fs::path stick = makeTempDir("stick");
    const fs::path disk = makeTempDir("disk");
    writeBytes(stick / "a.bmp", "a");
    writeBytes(disk / "b.bmp", "b");
    const fs::path table = makeTempDir() / "mounts";
    // Both folders also lie under the root mount, so the right answer for the stick depends on
    // choosing the mount that matches the path most closely, not the first one that fits.
    writeBytes(table, "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 " + stick.string() +
                          " vfat rw 0 0\n/dev/sda1 " + disk.string() + " ext4 rw 0 0\n");
    // Replaces the table made by SetUp; TearDown takes care of this one too.
    DriveTypes::setMountTable(table.string());
    DriveTypes::setBlockDeviceFolder(root.string());
    EXPECT_FALSE(DriveTypes::isOnFixedDisk((stick / "a.bmp").string()));
    EXPECT_TRUE(DriveTypes::isOnFixedDisk((disk / "b.bmp").string()));
    // The fixture sets back only the mount table, so the block device folder has to be set back
    // here.
    DriveTypes::setBlockDeviceFolder("");
}

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

// Memory card targets from the mount table: the removable media and a chosen
// folder, never a system disk's root; a card's root is its medium's mount.
TEST(CardTargets, RemovableMediaAndChosenFoldersNeverASystemRoot) {
    const fs::path media = test::makeTempDir("media");
    const fs::path card = media / "card";
    fs::create_directories(card / "sub");
    const fs::path home = test::makeTempDir("home");
    const fs::path table = test::makeTempDir() / "mounts";
    // Four mounts: the root, a home folder on a fixed disk, a card under /media that has no entry
    // in the block device folder, and a card in a temporary folder that is known as removable only
    // through that folder.
    test::writeBytes(table, "/dev/sda1 / ext4 rw 0 0\n/dev/sda2 " + home.string() +
                                " ext4 rw 0 0\n/dev/sdz1 /media/user/CARD vfat rw 0 0\n"
                                "/dev/sdy1 " +
                                card.string() + " vfat rw 0 0\n");
    DriveTypes::setMountTable(table.string());
    const fs::path blocks = test::makeTempDir("block");
    fs::create_directories(blocks / "sdy" / "sdy1");
    test::writeBytes(blocks / "sdy" / "removable", "1\n");
    fs::create_directories(blocks / "sda" / "sda2");
    test::writeBytes(blocks / "sda" / "removable", "0\n");
    fs::create_directory_symlink(blocks / "sdy" / "sdy1", blocks / "sdy1");
    fs::create_directory_symlink(blocks / "sda" / "sda2", blocks / "sda2");
    DriveTypes::setBlockDeviceFolder(blocks.string());

    EXPECT_TRUE(DriveTypes::isFixedVolumeRoot("/"));
    EXPECT_TRUE(DriveTypes::isFixedVolumeRoot(home.string()));
    EXPECT_FALSE(DriveTypes::isFixedVolumeRoot(card.string()));
    // A folder inside a fixed volume is not that volume's root.
    EXPECT_FALSE(DriveTypes::isFixedVolumeRoot((home / "x").string()));
    // The first card is listed because of its place under /media, the second because of its
    // removable mark; they come in the order of the table.
    EXPECT_EQ(DriveTypes::cardTargets(""),
              (std::vector<std::string>{"/media/user/CARD", card.string()}));
    // Choosing the root of a fixed volume adds nothing to the list, whether it is "/" or the home
    // mount.
    EXPECT_EQ(DriveTypes::cardTargets("/"), DriveTypes::cardTargets(""));
    EXPECT_EQ(DriveTypes::cardTargets(home.string()), DriveTypes::cardTargets(""));
    // A folder below a fixed volume is accepted and goes to the end of the list, although it has
    // not been created.
    EXPECT_EQ(DriveTypes::cardTargets((home / "export").string()).back(),
              (home / "export").string());
    // Any path on a card leads to the card's mount folder; a path on a fixed disk gives an empty
    // string.
    EXPECT_EQ(DriveTypes::removableRootOf((card / "sub").string()), card.string());
    EXPECT_EQ(DriveTypes::removableRootOf((home / "x").string()), "");
    EXPECT_EQ(DriveTypes::removableRootOf("/etc"), "");

    fs::create_directories(card / "bmp");
    test::writeBytes(card / "notes.txt", "mine");
    // The bmp folder is missing from the result because it is one of the card's own folder names.
    // What remains, notes.txt and sub, is foreign content and is given by name without a path.
    EXPECT_EQ(DriveTypes::otherEntries(card.string(), DriveTypes::cardFolderNames()),
              (std::vector<std::string>{"notes.txt", "sub"}));
    // This test has no fixture, so it sets the static state back itself. The checks above are all
    // EXPECT, which carry on after a failure; an ASSERT would return early and skip these two
    // calls.
    DriveTypes::setMountTable("");
    DriveTypes::setBlockDeviceFolder("");
}

}  // namespace
}  // namespace lumi
