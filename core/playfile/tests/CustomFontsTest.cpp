// Custom-font accounting and validation of a playfile.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "core/controldata/EffectLists.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

// A custom font file: an unused byte, count, width, height, the characters,
// glyph bytes.
std::string fontBytes(int width, int height, size_t glyphBytes) {
    // The file is 5 header bytes plus the glyph bytes, so fontBytes(5, 8, 100) is 105 bytes long,
    // the size the tests below expect. The leading zero is appended as a character because a
    // string literal would end at it.
    std::string s;
    s += '\0';
    s += '\x01';
    s += static_cast<char>(width);
    s += static_cast<char>(height);
    s += 'A';
    s += std::string(glyphBytes, '\x7f');
    return s;
}

// Puts a font number and file on one line of a frame. The line count grows only when it is too
// small, so lines set earlier stay. The frame and line remain selected afterwards.
void setLine(FrameInfoClass& p, int16_t frame, int16_t line, int16_t font,
             const std::string& file) {
    p.CurrentFrame(frame);
    if (p.TotalLinesAllowed() < line) p.TotalLinesAllowed(line);
    p.CurrentLineNumber(line);
    p.LineFontSize(font);
    p.LineCustomFont(file);
}

class CustomFontsTest : public testing::Test {
  protected:
    // Runs before each test. A.CFF takes 105 bytes and B.CFF 255; ZERO.CFF has a width of 0, which
    // makes it the invalid font.
    void SetUp() override {
        dir_ = test::makeTempDir("fonts");
        test::writeBytes(dir_ / "A.CFF", fontBytes(5, 8, 100));
        test::writeBytes(dir_ / "B.CFF", fontBytes(6, 8, 250));
        test::writeBytes(dir_ / "ZERO.CFF", fontBytes(0, 8, 10));
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

TEST_F(CustomFontsTest, PlayfileWithoutCustomFonts) {
    FrameInfoClass p;
    EXPECT_EQ(p.TotalCustomFontsUsed(), 0);
    EXPECT_EQ(p.TotalCustomFontsSizeUsed(), 0);
    EXPECT_EQ(p.TotalCustomFntSzUsdLessThis(1, 1), 0);
    EXPECT_FALSE(p.IsCustomFontAlreadyUsed(path("A.CFF")));
}

TEST_F(CustomFontsTest, SameFileInOtherCaseCountsOnce) {
    FrameInfoClass p;
    setLine(p, 1, 1, 12, path("A.CFF"));
    // The name differs from frame 1's only in case, and no file was created under this spelling,
    // yet it has to count as the same font.
    setLine(p, 2, 1, 12, (dir_ / "a.cff").string());
    setLine(p, 2, 2, 12, path("B.CFF"));
    setLine(p, 3, 1, 6, path("B.CFF"));  // another font number: not looked at
    EXPECT_EQ(p.TotalCustomFontsUsed(), 2);
    const int32_t a = 105;
    const int32_t b = 255;
    EXPECT_EQ(p.TotalCustomFontsSizeUsed(), a + b);
    EXPECT_EQ(p.TotalCustomFntSzUsdLessThis(2, 2), a);
    EXPECT_EQ(p.TotalCustomFntSzUsdLessThis(1, 1), a + b);  // A.CFF still used by frame 2
    EXPECT_EQ(p.TotalCustomFntSzUsdLessThis(9, 9), a + b);
    EXPECT_EQ(p.TotalCustomFontsUsedLessThis(2, 2), 1);  // B.CFF used nowhere else
    EXPECT_EQ(p.TotalCustomFontsUsedLessThis(1, 1), 2);  // A.CFF still used by frame 2
    EXPECT_TRUE(p.IsCustomFontAlreadyUsed((dir_ / "b.CFF").string()));
    EXPECT_FALSE(p.IsCustomFontAlreadyUsed(path("ZERO.CFF")));
}

TEST_F(CustomFontsTest, CountingChangesNothing) {
    FrameInfoClass p;
    setLine(p, 1, 1, 12, path("ZERO.CFF"));
    setLine(p, 1, 2, 12, "C:\\nowhere\\GONE.CFF");
    setLine(p, 2, 1, 12, path("A.CFF"));
    // A copy of the frames, compared after the counting calls to show that looking for fonts does
    // not rewrite stored names.
    const auto before = p.frames();
    EXPECT_EQ(p.TotalCustomFontsUsed(), 2);  // the missing file counts once
    // Only A.CFF adds bytes: the missing file has no size to add, and the zero-width font is left
    // out of both the count and the size.
    EXPECT_EQ(p.TotalCustomFontsSizeUsed(), 105);
    // The stored name points to C:\nowhere, but the font matches under the program's CustomFonts
    // folder. The lookup therefore compares the place where a missing font would be searched for,
    // not the stored text.
    EXPECT_TRUE(p.IsCustomFontAlreadyUsed(GetAppPath() + "CustomFonts/GONE.CFF"));
    EXPECT_EQ(p.frames(), before);
    EXPECT_FALSE(p.PlayFileHasChanged());
}

TEST_F(CustomFontsTest, ValidationRepairsAndReportsFonts) {
    FrameInfoClass p;
    setLine(p, 2, 1, 12, path("A.CFF"));
    setLine(p, 2, 3, 12, path("ZERO.CFF"));
    setLine(p, 3, 1, 12, "C:\\nowhere\\GONE.CFF");
    const std::string text = p.FrameValidation();
    EXPECT_NE(text.find("Invalid Custom Font " + path("ZERO.CFF") + " in Row # 2 Line # 3\r\n"),
              std::string::npos);
    // A font found nowhere is reported missing and keeps its stored location.
    EXPECT_NE(text.find("Custom Font C:\\nowhere\\GONE.CFF in Row # 3 Line # 1 was not found.\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("was replaced by"), std::string::npos) << text;
    EXPECT_EQ(p.frames()[2].Lines[0].LineCustomFont, "C:\\nowhere\\GONE.CFF");
    // An invalid font loses both its number and its file name, so the line no longer refers to it.
    // A missing font, checked below, keeps both.
    EXPECT_EQ(p.frames()[1].Lines[2].LineFontSize, 0);
    EXPECT_EQ(p.frames()[1].Lines[2].LineCustomFont, "");
    EXPECT_EQ(p.frames()[1].Lines[0].LineCustomFont, path("A.CFF"));
    EXPECT_EQ(p.frames()[2].Lines[0].LineFontSize, 12);
    // Validation altered a line here, yet the playfile does not count as changed.
    EXPECT_FALSE(p.PlayFileHasChanged());
}

// A missing font is reported wherever it was kept: elsewhere, in the
// program's extended-font folder or in its own font folder.
TEST_F(CustomFontsTest, AMissingFontIsReportedWhereverItWasKept) {
    const std::string app = GetAppPath();
    const std::string kept[] = {"C:\\elsewhere\\LOST1.CFF", app + "Extended/LOST2.CFF",
                                app + "CustomFonts/LOST3.CFF"};
    FrameInfoClass p;
    for (int i = 0; i < 3; ++i) setLine(p, static_cast<int16_t>(i + 1), 2, 12, kept[i]);
    const std::string text = p.FrameValidation();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(text.find("Custom Font " + kept[i] + " in Row # " + std::to_string(i + 1) +
                            " Line # 2 was not found.\r\n"),
                  std::string::npos)
            << kept[i] << "\n"
            << text;
        EXPECT_EQ(p.frames()[static_cast<size_t>(i)].Lines[1].LineCustomFont, kept[i]);
        EXPECT_EQ(p.frames()[static_cast<size_t>(i)].Lines[1].LineFontSize, 12);
    }
    // None of the fonts exists in any folder searched, so a replacement message would mean a wrong
    // match.
    EXPECT_EQ(text.find("was replaced by"), std::string::npos) << text;
}

// The stored location of a missing font survives validation and a save; a
// font found in the program's font folder is still taken from there.
TEST_F(CustomFontsTest, AMissingFontKeepsItsPlaceThroughASave) {
    const fs::path fonts = fs::path(GetAppPath()) / "CustomFonts";
    fs::create_directories(fonts);
    // The file exists only in the program's font folder, while the playfile names it under
    // C:\shared, so validation has to find it by its file name.
    test::writeBytes(fonts / "THERE.CFF", fontBytes(5, 8, 20));
    ScopedScriptedMessageBoxes boxes;
    FrameInfoClass p;
    setLine(p, 1, 1, 12, "C:\\shared\\GONE.CFF");
    setLine(p, 1, 2, 12, "C:\\shared\\THERE.CFF");
    const std::string text = p.FrameValidation();
    EXPECT_NE(text.find("Custom Font C:\\shared\\GONE.CFF in Row # 1 Line # 1 was not found."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Custom Font C:\\shared\\THERE.CFF in Row # 1 Line # 2 was replaced by " +
                        (fonts / "THERE.CFF").string() + "."),
              std::string::npos)
        << text;
    const fs::path file = dir_ / "fonts.LQ3";
    // Stops the test on failure, because the checks below would otherwise index frames that were
    // not read.
    ASSERT_TRUE(p.WritePlayfileToDisk(file.string()));
    FrameInfoClass back;
    ASSERT_TRUE(back.GetPlayfileFromDisk(file.string())) << back.LastFileError();
    EXPECT_EQ(back.frames()[0].Lines[0].LineCustomFont, "C:\\shared\\GONE.CFF");
    EXPECT_EQ(back.frames()[0].Lines[0].LineFontSize, 12);
    // The replacement made by validation is what gets saved, so the full path in the font folder
    // comes back.
    EXPECT_EQ(back.frames()[0].Lines[1].LineCustomFont, (fonts / "THERE.CFF").string());
    // The folder belongs to the program, not to this test's temporary directory, so the font is
    // removed to keep later tests from finding it.
    fs::remove(fonts / "THERE.CFF");
}

class ValidationTest : public testing::Test {
  protected:
    // Naming the playfile sets the folder where validation looks for missing pictures, which is
    // how a file placed in dir_ can be found.
    void SetUp() override {
        dir_ = test::makeTempDir("show");
        p_.CurrentFileName((dir_ / "show.LQ3").string());
    }
    // Sets both codes of a frame and leaves it selected. In these tests a prefix from 20001 to
    // 20005 starts a loop and the suffix 20001 ends one; 0 means no code.
    void loopCodes(int16_t frame, int16_t prefix, int16_t suffix) {
        p_.CurrentFrame(frame);
        p_.PrefixCode(prefix);
        p_.SuffixCode(suffix);
    }
    fs::path dir_;
    FrameInfoClass p_;
    ScopedScriptedMessageBoxes boxes_;
};

TEST_F(ValidationTest, CleanPlayfileAsksNothing) {
    EXPECT_EQ(p_.FrameValidation(), "");
    EXPECT_TRUE(boxes_->shown().empty());
}

// The end at frame 5 closes the start at frame 3, so the end at frame 7 has nothing left to close
// and is the one asked about.
TEST_F(ValidationTest, EndLoopWithoutStart) {
    loopCodes(3, 20002, 0);
    loopCodes(5, 0, 20001);
    loopCodes(7, 0, 20001);
    // The answer is queued before the call because validation asks while it runs.
    boxes_->answer(vbYes);
    // A removed loop code is handled through the question and adds nothing to the returned report.
    EXPECT_EQ(p_.FrameValidation(), "");
    ASSERT_EQ(boxes_->shown().size(), 1u);
    EXPECT_EQ(boxes_->shown()[0].prompt,
              "No Matching Start Loop Found for End Loop at row # 7\r\nDo you want to remove the "
              "improper Loop? ");
    EXPECT_EQ(boxes_->shown()[0].title, "Validation Error");
    EXPECT_EQ(boxes_->shown()[0].style, vbYesNo + vbCritical);
    EXPECT_EQ(p_.frames()[6].SuffixCode, 0);
    EXPECT_EQ(p_.frames()[4].SuffixCode, 20001);
}

// The end at frame 6 closes the nearest open start, frame 4. Frames 2 and 8 stay open and are
// asked about in row order: No keeps the code of frame 2, Yes clears that of frame 8.
TEST_F(ValidationTest, StartLoopsWithoutEndAskInOrder) {
    loopCodes(2, 20001, 0);
    loopCodes(4, 20003, 0);
    loopCodes(6, 0, 20001);
    loopCodes(8, 20005, 0);
    boxes_->answer(vbNo);
    boxes_->answer(vbYes);
    (void)p_.FrameValidation();
    ASSERT_EQ(boxes_->shown().size(), 2u);
    EXPECT_EQ(boxes_->shown()[0].prompt,
              "No Matching End Loop Found for Start Loop at row # 2\r\nDo you want to remove the "
              "improper Loop? ");
    EXPECT_NE(boxes_->shown()[1].prompt.find("row # 8"), std::string::npos);
    EXPECT_EQ(p_.frames()[1].PrefixCode, 20001);
    EXPECT_EQ(p_.frames()[7].PrefixCode, 0);
}

// The prefix has to be taken before the suffix within one frame; the other way round, this frame
// would give two unmatched halves.
TEST_F(ValidationTest, AFrameClosesItsOwnLoop) {
    loopCodes(1, 20004, 20001);
    EXPECT_EQ(p_.FrameValidation(), "");
    EXPECT_TRUE(boxes_->shown().empty());
}

TEST_F(ValidationTest, MissingFilesAreLookedForAndReported) {
    // Two bytes are enough, because validation accepts this file as the replacement without
    // needing a whole picture.
    test::writeBytes(dir_ / "logo.bmp", "BM");
    p_.CurrentFrame(1);
    p_.FrameType(1);
    p_.PicturefileName("C:\\elsewhere\\logo.bmp");
    p_.CurrentFrame(4);
    p_.FrameType(1);
    p_.PicturefileName("C:\\x\\gone.bmp");
    p_.CurrentFrame(5);
    p_.FrameType(3);
    p_.PicturefileName("C:\\x\\gone.bmp");
    p_.CurrentFrame(6);
    p_.FrameType(4);
    p_.commandfile("C:\\x\\gone.cmd");
    p_.CurrentFrame(7);
    p_.FrameType(3);  // a sound frame without picture
    p_.AudioFile("a.wav");
    const std::string text = p_.FrameValidation();
    // The whole text is compared, which also fixes the row order and the line ends. Frame 7 must
    // be absent from it, as an empty picture name is not a missing file.
    EXPECT_EQ(
        text,
        "C:\\elsewhere\\logo.bmp in Row # 1 was replaced by " + (dir_ / "logo.bmp").string() +
            ".\r\nC:\\x\\gone.bmp in Row # 4 was not found.\r\nC:\\x\\gone.bmp in Row # 5 was not "
            "found.\r\nC:\\x\\gone.cmd in Row # 6 was not found.\r\n");
    EXPECT_EQ(p_.frames()[0].PicturefileName, (dir_ / "logo.bmp").string());
    EXPECT_EQ(p_.frames()[0].FrameType, 1);
    // What a frame becomes depends on its type: type 1 without its picture and type 4 without its
    // command file fall to 0, while type 3 falls to 2.
    EXPECT_EQ(p_.frames()[3].FrameType, 0);
    EXPECT_EQ(p_.frames()[3].PicturefileName, "");
    EXPECT_EQ(p_.frames()[4].FrameType, 2);
    EXPECT_EQ(p_.frames()[5].FrameType, 0);
    EXPECT_EQ(p_.frames()[5].commandfile, "");
    EXPECT_EQ(p_.frames()[6].FrameType, 3);
    // Repaired: a second run finds nothing.
    EXPECT_EQ(p_.FrameValidation(), "");
}

TEST_F(ValidationTest, LongReportsEndInMore) {
    p_.TotalFrames(60);
    // Each entry takes 61 to 63 characters, so 60 of them would need more than 3,700, far beyond
    // the limit checked below.
    for (int16_t f = 1; f <= 60; ++f) {
        p_.CurrentFrame(f);
        p_.FrameType(1);
        p_.PicturefileName("C:\\a\\missing-picture-number-" + std::to_string(f) + ".bmp");
    }
    const std::string text = p_.FrameValidation();
    // The report is cut between 900 and 1000 characters with the closing mark included, but
    // cutting it must not stop the repair of later frames.
    EXPECT_GT(text.size(), 900u);
    EXPECT_LT(text.size(), 1000u);
    EXPECT_EQ(text.substr(text.size() - 8), "More ...");
    EXPECT_EQ(p_.frames()[59].FrameType, 0);  // still repaired
}

TEST_F(ValidationTest, RandomEffectsForFramesWithContent) {
    test::writeBytes(dir_ / "p.bmp", "BM");
    p_.TotalFrames(6);
    // A blank frame has nothing to show, so both codes must be cleared to 0 instead of being drawn
    // at random.
    loopCodes(1, 5000, 5000);  // blank
    p_.CurrentFrame(2);
    p_.FrameType(2);
    // A start and an end on the same frame form a complete loop, which random effects must leave
    // as it is.
    loopCodes(3, 20003, 20001);
    p_.CurrentFrame(3);
    p_.FrameType(2);
    p_.CurrentFrame(4);
    p_.FrameType(1);
    p_.PicturefileName((dir_ / "p.bmp").string());
    p_.CurrentFrame(5);
    p_.FrameType(3);
    p_.PicturefileName((dir_ / "gone.bmp").string());
    p_.CurrentFrame(6);
    p_.FrameType(4);
    p_.commandfile((dir_ / "gone.cmd").string());
    // The command file is missing, so the frame turns blank during validation and these codes have
    // to end as 0. That requires the effects to follow the repaired type.
    loopCodes(6, 9999, 9999);

    std::set<int> appear;
    std::set<int> disappear;
    // One run shows a single draw per frame, so the codes of 40 runs are collected in sets, which
    // keep distinct values. The missing files are repaired in the first run and stay repaired.
    for (int run = 0; run < 40; ++run) {
        p_.RandomizeFXAndValidateFrames();
        EXPECT_EQ(p_.frames()[0].PrefixCode, 0);
        EXPECT_EQ(p_.frames()[0].SuffixCode, 0);
        EXPECT_EQ(p_.frames()[2].PrefixCode, 20003);
        EXPECT_EQ(p_.frames()[2].SuffixCode, 20001);
        appear.insert(p_.frames()[1].PrefixCode);
        disappear.insert(p_.frames()[3].SuffixCode);
    }
    EXPECT_EQ(p_.frames()[4].FrameType, 2);
    EXPECT_EQ(p_.frames()[4].PicturefileName, "");
    EXPECT_EQ(p_.frames()[5].FrameType, 0);
    EXPECT_EQ(p_.frames()[5].PrefixCode, 0);
    EXPECT_EQ(p_.frames()[5].SuffixCode, 0);
    // A code that did not vary would leave one value in the set; more than three shows real
    // variation without relying on a particular sequence.
    EXPECT_GT(appear.size(), 3u);
    EXPECT_GT(disappear.size(), 3u);
    EXPECT_EQ(appear.count(20000), 0u);
    // A drawn suffix of 20001 would end a loop that no frame had started.
    EXPECT_EQ(disappear.count(20001), 0u);
    // Each drawn code must be one the program can name, so an empty string would reveal a value
    // outside the effect list.
    for (int code : appear)
        EXPECT_NE(FrameInfoClass::ConvertPrefixCodeToString(static_cast<int16_t>(code)), "");
    // A question here would mean that the loop on frame 3 was taken as broken or that a random
    // code had created a new one.
    EXPECT_TRUE(boxes_->shown().empty());
}

}  // namespace
}  // namespace lumi
