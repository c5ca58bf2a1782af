// The tagged-text export and the legacy import.

#include <gtest/gtest.h>

#include <cstring>

#include "core/playfile/FrameInfoClass.h"
#include "core/playfile/LegacyPlayfile.h"
#include "platform/MessageBox.h"
#include "platform/Rtf.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

// Splits at CR LF without keeping the separators. A final CR LF adds no empty element, so
// "a\r\nb\r\n" gives two lines and an empty string gives none.
std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < s.size()) {
        size_t end = s.find("\r\n", start);
        // Text after the last CR LF still counts as a line. start then becomes size + 2, which
        // ends the loop.
        if (end == std::string::npos) end = s.size();
        out.push_back(s.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

// A new object holds 20 frames of one line. A frame takes 56 lines for its own fields (indexes 0
// to 55) and 29 for its single text line (56 to 84), so 20 * 85 = 1700 and the second frame starts
// at index 85.
TEST(XmlExportTest, NewPlayfileIsSeventeenHundredLines) {
    FrameInfoClass p;
    const fs::path base = test::makeTempDir() / "main.LQ3";
    ASSERT_TRUE(p.WriteXMLToDisk(base.string()));
    // The remembered name is the one passed in, without the ".xml" that is added for the file on
    // disk.
    EXPECT_EQ(p.CurrentFileName(), base.string());
    const std::string bytes = test::readBytes(base.string() + ".xml");
    const auto l = lines(bytes);
    // The checks below index into l, so a wrong count has to stop the test here.
    ASSERT_EQ(l.size(), 1700u);
    const std::vector<std::string> frameBlock{"<PlayFrame>",         "<PlayFrameID>",      "\" 1\"",
                                              "</PlayFrameID>",      "<CMDFile_Name>",     "\"\"",
                                              "</CMDFile_Name>",     "<CMDFile_SendAsIs>", "\"0\"",
                                              "</CMDFile_SendAsIs>", "<Delay_Time>",       "\"0\"",
                                              "</Delay_Time>"};
    for (size_t i = 0; i < frameBlock.size(); ++i) EXPECT_EQ(l[i], frameBlock[i]);
    EXPECT_EQ(l[52], "<Line_Count>");
    EXPECT_EQ(l[53], "\"1\"");
    EXPECT_EQ(l[55], "</PlayFrame>");
    EXPECT_EQ(l[56], "<PlayLines>");
    EXPECT_EQ(l[58], "\" 1\"");
    EXPECT_EQ(l[61], "\" 1\"");
    EXPECT_EQ(l[67], "\"0\"");  // Font
    EXPECT_EQ(l[70], "\"False\"");
    EXPECT_EQ(l[84], "</PlayLines>");
    EXPECT_EQ(l[85], "<PlayFrame>");
}

TEST(XmlExportTest, IdentifiersQuotesAndLegacyOverlay) {
    FrameInfoClass p;
    p.CurrentFrame(10);
    p.FrameName("a \"b\" <c>");
    p.TotalLinesAllowed(2);
    const fs::path base = test::makeTempDir() / "x.LQ3";
    ASSERT_TRUE(p.WriteXMLToDisk(base.string()));
    const std::string bytes = test::readBytes(base.string() + ".xml");
    // A quote inside a value is written as the byte 0x01, because quotes already enclose the
    // value; angle brackets go out unchanged. The literal is split after \x01 since the following
    // b is a hex digit and would be read as part of the escape.
    EXPECT_NE(bytes.find("<FrameInfo_Name>\r\n\"a \x01"
                         "b\x01 <c>\"\r\n</FrameInfo_Name>"),
              std::string::npos);
    EXPECT_NE(bytes.find("<PlayFrameID>\r\n\" 10\"\r\n</PlayFrameID>"), std::string::npos);
    EXPECT_NE(bytes.find("<PlayLineID>\r\n\" 2\"\r\n</PlayLineID>"), std::string::npos);
}

TEST(XmlExportTest, MissingFolderShowsTheMessage) {
    ScopedScriptedMessageBoxes boxes;
    FrameInfoClass p;
    // Suppression does not cover write errors: the box asserted below still appears.
    p.SetSuppressMessages(true);
    const fs::path base = test::makeTempDir() / "none" / "x.LQ3";
    EXPECT_FALSE(p.WriteXMLToDisk(base.string()));
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "Error writing to file. Maybe read-only.");
    EXPECT_EQ(boxes->shown()[0].title, "Unable to save playfile");
    // The name is taken over even though the write failed.
    EXPECT_EQ(p.CurrentFileName(), base.string());
    EXPECT_FALSE(fs::exists(base.string() + ".xml"));
}

// A legacy record builder.
struct Pl2Record {
    // Frame number counted from 1; 0 is used below to provoke an error.
    int16_t frame = 1;
    std::string appear, file, text, disappear, picture;
    int32_t delay = 0;
    uint32_t color = 0;
    uint8_t scrollLine = 0;
    uint8_t font = 0;
    // One alignment byte for a text line, indexed from 0; the tests below use 1 for centre and 2
    // for right.
    std::array<uint8_t, 24> align{};
};

// Writes a length byte followed by the text. The width includes the length byte, so a field of
// width 21 has room for 20 characters. Bytes after the text keep the zeros of the fresh record.
void putCounted(std::string& rec, size_t offset, size_t width, const std::string& text) {
    rec[offset] = static_cast<char>(text.size());
    std::memcpy(&rec[offset + 1], text.data(), std::min(text.size(), width - 1));
}

// Builds the file image: the 11-byte header, then fixed-size records without separators. The
// fields lie at fixed offsets, for example 2 + 21 = 23 for the file name and 23 + 121 = 144 for
// the delay. Numbers are stored low byte first, whatever the byte order of the machine.
std::string pl2(const std::vector<Pl2Record>& records) {
    std::string out = "PLWREV 1.50";
    for (const auto& r : records) {
        // Zero filling makes every field that is not set below read as empty or 0.
        std::string rec(LegacyPlayfile::kRecordSize, '\0');
        rec[0] = static_cast<char>(r.frame & 0xff);
        rec[1] = static_cast<char>((r.frame >> 8) & 0xff);
        putCounted(rec, 2, 21, r.appear);
        putCounted(rec, 23, 121, r.file);
        for (int i = 0; i < 4; ++i)
            rec[144 + static_cast<size_t>(i)] = static_cast<char>((r.delay >> (8 * i)) & 0xff);
        putCounted(rec, 148, 256, r.text);
        putCounted(rec, 404, 21, r.disappear);
        for (int i = 0; i < 4; ++i)
            rec[458 + static_cast<size_t>(i)] = static_cast<char>((r.color >> (8 * i)) & 0xff);
        rec[467] = static_cast<char>(r.scrollLine);
        rec[468] = static_cast<char>(r.font);
        std::memcpy(&rec[516], r.align.data(), 24);
        putCounted(rec, 540, 80, r.picture);
        out += rec;
    }
    return out;
}

// Gives a test its own folder, a fresh playfile and scripted message boxes, so that the question
// asked by the import is answered and recorded without a user.
class LegacyImportTest : public testing::Test {
  protected:
    void SetUp() override { dir_ = test::makeTempDir("legacy"); }
    // The name matters, because the import recognises a legacy file by its ending. Writing again
    // under the default name replaces the earlier file, which lets one test try several contents.
    std::string write(const std::string& bytes, const char* name = "old.pl2") {
        test::writeBytes(dir_ / name, bytes);
        return (dir_ / name).string();
    }
    fs::path dir_;
    FrameInfoClass p_;
    ScopedScriptedMessageBoxes boxes_;
};

// These files are turned down before the user is asked anything, and the frames stay as they were,
// but the object is already marked as legacy. The header must match in case and in its last digit;
// the last entry has the right header and fails on its length alone.
TEST_F(LegacyImportTest, WrongHeaderOrNoRecord) {
    const auto before = p_.frames();
    for (const std::string& bytes :
         {std::string("PLWREV 1.4x") + std::string(9414, '\0'), std::string("PLW"),
          std::string("plwrev 1.50") + std::string(9414, '\0'),
          std::string("PLWREV 1.50") + std::string(9413, '\0')}) {
        EXPECT_FALSE(p_.GetPlayfileFromDisk(write(bytes)));
        EXPECT_TRUE(p_.IsLegacy());
        EXPECT_FALSE(p_.LastFileError().empty());
    }
    EXPECT_FALSE(p_.GetPlayfileFromDisk((dir_ / "missing.PL2").string()));
    EXPECT_TRUE(boxes_->shown().empty());
    EXPECT_EQ(p_.frames(), before);
}

// One record becomes frame 1, followed by a blank frame, which is why two frames are expected. The
// two-letter effect names map to the same codes as the long ones: "FD" to 11006 (fade) and, on the
// suffix side, "LP" to 20001 (end of loop).
TEST_F(LegacyImportTest, TextRecordWithAlignedLines) {
    Pl2Record r;
    r.appear = "FD";
    r.disappear = "LP";
    r.delay = 5000;
    // The byte 0x1f separates lines, so this is "A", an empty line and "C". The literal is split
    // because C is a hex digit and would extend the escape.
    r.text =
        "A\x1f\x1f"
        "C";
    r.align[0] = 1;
    r.align[2] = 2;
    // The stored font number 2 arrives as LineFontSize 3.
    r.font = 2;
    r.color = 0x0000FF;
    boxes_->answer(vbYes);
    ASSERT_TRUE(p_.GetPlayfileFromDisk(write(pl2({r}), "old.PL2"))) << p_.LastFileError();
    ASSERT_EQ(boxes_->shown().size(), 1u);
    EXPECT_EQ(boxes_->shown()[0].title, "WARNING! Legacy File");
    EXPECT_EQ(boxes_->shown()[0].style, vbYesNo);
    EXPECT_EQ(boxes_->shown()[0].prompt,
              "The file that was chosen is a legacy file from Lumicue 2000! I can open this file "
              "but you must be "
              "warned that you will not be able to save any changes in this format. You WILL be "
              "required to save as "
              "a Lumicue 3 playfile.\r\nDo you wish to proceed!");
    EXPECT_TRUE(p_.IsLegacy());
    // The legacy path is not kept as the current file name, which fits the prompt's demand to save
    // as a new playfile.
    EXPECT_EQ(p_.CurrentFileName(), "");
    ASSERT_EQ(p_.TotalFrames(), 2);
    const FrameInfoType& f = p_.frames()[0];
    EXPECT_EQ(f.FrameType, 2);
    EXPECT_EQ(f.PrefixCode, 11006);
    EXPECT_EQ(f.SuffixCode, 20001);
    EXPECT_EQ(f.DelayTime, 5000);
    EXPECT_EQ(f.TotalDisplayFramesUsedForThisFrame, 1);
    ASSERT_EQ(f.Lines.size(), 3u);
    const RichText l1 = parseRtf(f.Lines[0].CurrentLineText);
    EXPECT_EQ(l1.text, "A");
    EXPECT_EQ(l1.alignments.at(0), RtfAlign::Center);
    EXPECT_EQ(l1.colors.at(0), 0x0000FFu);
    EXPECT_EQ(f.Lines[0].LineFontSize, 3);
    // An empty line gets no RTF wrapper and stays equal to a default line.
    EXPECT_EQ(f.Lines[1], LineInfoType{});
    const RichText l3 = parseRtf(f.Lines[2].CurrentLineText);
    EXPECT_EQ(l3.text, "C");
    EXPECT_EQ(l3.alignments.at(0), RtfAlign::Right);
    EXPECT_EQ(p_.frames()[1].FrameType, 0);
}

// Answering No makes the call return false, yet the converted frames are in the object afterwards.
// A caller must not take false to mean that nothing changed. The appear field "3" is a loop count
// and becomes 20000 + 3.
TEST_F(LegacyImportTest, NoKeepsTheFramesButFails) {
    Pl2Record r;
    r.appear = "3";
    boxes_->answer(vbNo);
    EXPECT_FALSE(p_.GetPlayfileFromDisk(write(pl2({r}))));
    EXPECT_EQ(p_.frames()[0].PrefixCode, 20003);
    EXPECT_EQ(p_.frames()[0].Lines.size(), 2u);  // empty text: two empty lines
}

// "sc" is not turned into a suffix code; together with scrollLine it marks a scrolling line. Two
// stored lines give three here: the scrolling one is the last and holds "Hello" as plain text, so
// it is compared without parseRtf. In the second record the number 12 is padded to three digits
// and {time} becomes |h:m|.
TEST_F(LegacyImportTest, ScrollingRecordAndTokens) {
    Pl2Record r;
    r.disappear = "sc";
    r.scrollLine = 2;
    r.text = "Hello\x1fWorld";
    Pl2Record t;
    t.frame = 2;
    t.text = "{vbl 12} at {time}";
    // With messages suppressed the import goes ahead without asking, so no answer has to be
    // scripted.
    p_.SetSuppressMessages(true);
    ASSERT_TRUE(p_.GetPlayfileFromDisk(write(pl2({r, t}))));
    EXPECT_TRUE(boxes_->shown().empty());
    const FrameInfoType& f = p_.frames()[0];
    EXPECT_EQ(f.SuffixCode, 0);
    ASSERT_EQ(f.Lines.size(), 3u);
    EXPECT_TRUE(f.Lines[2].Scrolling);
    EXPECT_EQ(f.Lines[2].CurrentLineText, "Hello");
    EXPECT_EQ(f.FrameType, 2);
    EXPECT_EQ(parseRtf(p_.frames()[1].Lines[0].CurrentLineText).text, "VBL012 at |h:m|");
}

// The stored folder C:\old does not have to exist: the picture is found by its file name in the
// folder of the legacy file. The LEAVE.CMD record makes no frame content of its own. Its text and
// its delay of 700 go into the picture frame before it, which becomes type 3 with OverlayFrame -1,
// and frame 2 is left blank.
TEST_F(LegacyImportTest, PictureBesideTheLegacyFileAndLeaveMerge) {
    test::writeBytes(dir_ / "pic.bmp", "BM");
    Pl2Record a;
    a.file = "C:\\old\\pic.bmp";
    a.appear = "LR";
    Pl2Record b;
    b.frame = 2;
    b.file = "C:\\old\\LEAVE.CMD";
    b.disappear = "ST";
    b.text = "over";
    b.delay = 700;
    p_.SetSuppressMessages(true);
    ASSERT_TRUE(p_.GetPlayfileFromDisk(write(pl2({a, b}))));
    ASSERT_EQ(p_.TotalFrames(), 3);
    // Placed one after the frame before it, as the record numbers differ by one.
    const FrameInfoType& f = p_.frames()[0];
    EXPECT_EQ(f.FrameType, 3);
    EXPECT_EQ(f.PicturefileName, (dir_ / "pic.bmp").string());
    EXPECT_EQ(f.PrefixCode, 5001);
    EXPECT_EQ(f.SuffixCode, 0);
    EXPECT_EQ(f.DelayTime, 700);
    EXPECT_EQ(f.OverlayFrame, -1);
    EXPECT_EQ(parseRtf(f.Lines[0].CurrentLineText).text, "over");
    EXPECT_EQ(p_.frames()[1].FrameType, 0);
}

// An error during conversion shows a box and leaves the earlier frames in place, although the
// legacy mark stays set. It is tried with a frame number below the first, with too many lines and
// with a number too large to go on from.
TEST_F(LegacyImportTest, ConversionErrorIsNotSuccessAndChangesNothing) {
    Pl2Record r;
    r.frame = 0;  // index 0 does not exist
    r.text = "x";
    const auto before = p_.frames();
    EXPECT_FALSE(p_.GetPlayfileFromDisk(write(pl2({r}))));
    ASSERT_EQ(boxes_->shown().size(), 1u);
    EXPECT_EQ(boxes_->shown()[0].prompt, "Error Importing Lumi2000 File Subscript out of range");
    EXPECT_EQ(p_.frames(), before);
    EXPECT_TRUE(p_.IsLegacy());

    // Cleared so that the next check counts the boxes of the next import alone.
    boxes_->clear();
    Pl2Record many;
    many.text = std::string(25, '\x1f') + "z";  // a 26th line
    EXPECT_FALSE(p_.GetPlayfileFromDisk(write(pl2({many}))));
    ASSERT_EQ(boxes_->shown().size(), 1u);
    boxes_->clear();
    Pl2Record last;
    // The largest 16-bit number; adding one to it no longer fits, which is reported as Overflow.
    last.frame = 32767;
    EXPECT_FALSE(p_.GetPlayfileFromDisk(write(pl2({last}))));
    EXPECT_EQ(boxes_->shown().at(0).prompt, "Error Importing Lumi2000 File Overflow");
}

// With a limit of 3 the records for frames 4 and 5 are left out, and no blank frame is added after
// the last one. The code 1000 in frame 3 shows that the record at the limit itself is still read.
TEST_F(LegacyImportTest, FrameLimitBoundsTheRecords) {
    std::vector<Pl2Record> records(5);
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].frame = static_cast<int16_t>(i + 1);
        records[i].appear = "JO";
    }
    p_.TotalFramesAllowed(3);
    p_.SetSuppressMessages(true);
    ASSERT_TRUE(p_.GetPlayfileFromDisk(write(pl2(records))));
    EXPECT_EQ(p_.TotalFrames(), 3);
    EXPECT_EQ(p_.frames()[2].PrefixCode, 1000);
}

// The ending is compared by its last three letters, ignoring case, and needs no dot. The legacy
// mark is sticky: a later read of a text playfile does not take it away.
TEST_F(LegacyImportTest, ExtensionInAnyCaseWithoutADot) {
    Pl2Record r;
    p_.SetSuppressMessages(true);
    EXPECT_TRUE(p_.GetPlayfileFromDisk(write(pl2({r}), "oldpL2")));
    EXPECT_TRUE(p_.IsLegacy());
    // A text playfile read later keeps the legacy mark.
    FrameInfoClass text;
    const fs::path lq3 = dir_ / "t.LQ3";
    ASSERT_TRUE(text.WritePlayfileToDisk(lq3.string()));
    EXPECT_TRUE(p_.GetPlayfileFromDisk(lq3.string()));
    EXPECT_TRUE(p_.IsLegacy());
}

}  // namespace
}  // namespace lumi
