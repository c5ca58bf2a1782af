/*
 * Pins how the play order list stores entries and turns them into a play order file. Effect
 * identifiers from the editor become signed codes when an entry is added, and those codes become
 * words when the file is written, so the first tests cover the two mappings that the later ones
 * rely on. The font tests share a fixture that puts font files on disk first. Entry numbers start
 * at 1 throughout.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "converter/classPlayOrderList.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/RegAccess.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

struct EffectCase {
    // Becomes part of the test's name through the lambda below, so it must be unique and hold only
    // letters and digits.
    const char* name;
    int16_t id, appear, leave;
};

class EffectCodes : public ::testing::TestWithParam<EffectCase> {};

TEST_P(EffectCodes, MapEditorIdentifiers) {
    const auto& c = GetParam();
    EXPECT_EQ(PrefixCodeForEffect(c.id), c.appear);
    EXPECT_EQ(SuffixCodeForEffect(c.id), c.leave);
}

// Some rows are the edges of a range: 114 gives 100 - 114 = -14 and 129 gives -29. Loop
// identifiers lose 20000, so 20099 gives 99, but 20000 itself is kept. The two sides can differ,
// as for 5, which gives -1 on appearing and 4 on leaving. Identifiers 19000 and 9999 give 0.
INSTANTIATE_TEST_SUITE_P(
    Table, EffectCodes,
    ::testing::Values(EffectCase{"None", 0, 0, 0}, EffectCase{"Curtain", 5, -1, 4},
                      EffectCase{"Ten", 10, -1, -1}, EffectCase{"Overlay", 15, -13, 0},
                      EffectCase{"First114", 114, -14, -14}, EffectCase{"Last129", 129, -29, -29},
                      EffectCase{"Jump", 1000, -12, -12}, EffectCase{"Wipe", 2000, -7, -7},
                      EffectCase{"ShiftRL", 5000, -9, -9}, EffectCase{"ShiftLR", 5001, -8, -8},
                      EffectCase{"ShiftBT", 5002, -11, -11}, EffectCase{"ShiftTB", 5003, -10, -10},
                      EffectCase{"LineDrop", 10000, -6, -6}, EffectCase{"Dim", 11006, -5, -5},
                      EffectCase{"Twinkle", 12005, -2, -2},
                      EffectCase{"Loop20000", 20000, 20000, 0}, EffectCase{"LoopEnd", 20001, 1, 1},
                      EffectCase{"Loop99", 20099, 99, 0}, EffectCase{"Other", 19000, 0, 0},
                      EffectCase{"Clone", 9999, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The words go by the mapped code and by side: -1 has a different word for each, and -13 has one
// only as a prefix.
TEST(EffectWords, NamesAndNone) {
    EXPECT_EQ(PrefixEffectName(-1), "curtain_on");
    EXPECT_EQ(SuffixEffectName(-1), "curtain_off");
    EXPECT_EQ(PrefixEffectName(-13), "Overlay_text");
    EXPECT_EQ(SuffixEffectName(-13), "none");
    EXPECT_EQ(PrefixEffectName(-29), "barrelh");
    // 5 is an editor identifier, not a mapped code, so it has no word although its mapped code -1
    // does.
    for (int16_t c : {0, -3, -4, 5, 20000}) {
        EXPECT_EQ(PrefixEffectName(c), "none");
        EXPECT_EQ(SuffixEffectName(c), "none");
    }
}

TEST(PlayOrderList, ResizeKeepsEntriesAndRefusesOutside) {
    classPlayOrderList list;
    list.num_entries(2);
    list.FileName(2, "B");
    list.Delay(1, 7);
    list.num_entries(3);
    EXPECT_EQ(list.FileName(2), "B");
    EXPECT_EQ(list.Delay(1), 7);
    // With three entries, 4 and 0 are the nearest numbers outside the range, and both must throw.
    EXPECT_THROW(list.FileName(4), VbError);
    EXPECT_THROW(list.Prefix(0), VbError);
    list.num_entries(1);
    EXPECT_EQ(list.num_entries(), 1);
}

TEST(PlayOrderList, EntryUppercasesOnlyTheFileNameAndStampsUnknownTimes) {
    ManualClock clock(std::chrono::system_clock::from_time_t(1'700'000'000));
    // The clock is replaced for all code that asks for it, and this one is a local object, so it
    // must be taken out again before the test ends.
    setClock(&clock);
    classPlayOrderList list;
    const auto n = list.AddPlayOrderEntry("/tmp/Out Put/txt00000.fst", 5, 5, 12005, false, true,
                                          false, UnknownTimeStamp());
    setClock(nullptr);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(list.FileName(1), "/tmp/Out Put/TXT00000.FST");
    // Effect identifiers 5 and 12005 are stored as the mapped codes -1 and -2.
    EXPECT_EQ(list.Prefix(1), -1);
    EXPECT_EQ(list.Suffix(1), -2);
    EXPECT_TRUE(list.AddToPlayorderOnly(1));
    // The unknown time is replaced by the time of the clock that was set during the call.
    EXPECT_EQ(list.OriginalTimeStamp(1), clock.now());
    // A backslash also ends the folder part, so paths in Windows form keep the case of their
    // folders.
    EXPECT_EQ(UpperFileName("C:\\Shows\\logo.bmp"), "C:\\Shows\\LOGO.BMP");
}

class FontListing : public ::testing::Test {
  protected:
    void SetUp() override {
        fonts_ = fs::path(GetAppPath()) / "CustomFonts";
        fs::create_directories(fonts_);
        test::writeBytes(fonts_ / "Big.cff", "font");
        test::writeBytes(fonts_ / "Other.cff", "font");
    }
    fs::path fonts_;
};

TEST_F(FontListing, FontsAreListedOnceAndMovedToTheFront) {
    classPlayOrderList list;
    list.AddPlayOrderEntry("/o/TXT00000.TXT", 5, 0, 0, false, false, false, UnknownTimeStamp());
    // The folder given does not matter here: the font is found by its file name, and the return
    // value is its position in the list.
    EXPECT_EQ(list.AddFontFileToPlayOrder("C:\\Fonts\\Big.cff", 48), 1);
    EXPECT_EQ(list.AddFontFileToPlayOrder("Big.cff", 48), 1);
    // The second font goes behind the first but ahead of the text file, which moves to entry 3.
    EXPECT_EQ(list.AddFontFileToPlayOrder((fonts_ / "Other.cff").string(), 48), 2);
    ASSERT_EQ(list.num_entries(), 3);
    EXPECT_EQ(list.FileName(1), "BIG.CFF");
    EXPECT_TRUE(list.UploadOnly(1));
    EXPECT_EQ(list.FileName(2), "OTHER.CFF");
    EXPECT_EQ(list.FileName(3), "/o/TXT00000.TXT");
    // A missing font returns 0, which is never a valid entry number, and leaves the list as it
    // was.
    EXPECT_EQ(list.AddFontFileToPlayOrder("Missing.cff", 48), 0);
    EXPECT_EQ(list.num_entries(), 3);
}

TEST_F(FontListing, ExtendedFontsCountOnlyForTheCardFamily) {
    for (int16_t type : {48, 160}) {
        classPlayOrderList list;
        list.AddPlayOrderEntry("/app/Extended/Extnd08.CFF", 0, 0, 0, true, false, false,
                               UnknownTimeStamp());
        // With the extended font already listed, type 160 counts it and returns 2, while type 48
        // passes over it and returns 1.
        EXPECT_EQ(list.AddFontFileToPlayOrder("Big.cff", type), type == 160 ? 2 : 1);
        EXPECT_EQ(list.UploadOnly(2), type != 160);
    }
}

TEST(RZ4PlayOrderFile, EmptyList) {
    const auto dir = test::makeTempDir("rz4");
    classPlayOrderList list;
    ASSERT_TRUE(list.CreateRZ4PlayorderFile((dir / "PLAY.TXT").string()));
    EXPECT_EQ(test::readBytes(dir / "PLAY.TXT"), "[PLAYSEQ1]\r\n[END PLAYSEQ1]\r\n\r\n");
    // A folder that does not exist gives false, not an exception.
    EXPECT_FALSE(list.CreateRZ4PlayorderFile((dir / "none" / "PLAY.TXT").string()));
}

TEST(RZ4PlayOrderFile, LinesByExtension) {
    const auto dir = test::makeTempDir("rz4");
    for (const char* name :
         {"TXT00000.TXT", "CLIP.AVI", "SOUND.WAV", "CLIP.000", "LOGO.BMP", "cmd00000.cmd"})
        test::writeBytes(dir / name, "x");
    classPlayOrderList list;
    list.num_entries(6);
    const std::string names[] = {"TXT00000.TXT", "CLIP.AVI", "SOUND.WAV",
                                 "CLIP.000",     "LOGO.BMP", "cmd00000.cmd"};
    // The AVI entry has effect codes on both sides, yet its expected line has no effect words.
    const int16_t prefixes[] = {-1, -9, 0, 0, -13, 0};
    const int16_t suffixes[] = {-2, -9, 0, 0, -13, 0};
    for (int16_t i = 1; i <= 6; ++i) {
        list.FileName(i, (dir / names[i - 1]).string());
        list.Delay(i, i == 1 ? 5 : -3);
        list.Prefix(i, prefixes[i - 1]);
        list.Suffix(i, suffixes[i - 1]);
    }
    ASSERT_TRUE(list.CreateRZ4PlayorderFile((dir / "PLAY.TXT").string()));
    // The extension decides the folder and the shape of each line. The text entry turns -1, 5 and
    // -2 into curtain_on, 5 and twinkle_off; the WAV line is the path alone; CLIP.000 gets no line
    // at all; and the command file's name comes out in upper case.
    EXPECT_EQ(test::readBytes(dir / "PLAY.TXT"),
              "[PLAYSEQ1]\r\n"
              "curtain_on,c:\\TEXT\\TXT00000.TXT,5,twinkle_off\r\n"
              "c:\\AVI\\CLIP.AVI,-3\r\n"
              "c:\\WAV\\SOUND.WAV\r\n"
              "Overlay_text,c:\\BMP\\LOGO.BMP,-3,none\r\n"
              "none,c:\\CMD\\CMD00000.CMD,-3,none\r\n"
              "[END PLAYSEQ1]\r\n\r\n");
}

}  // namespace
}  // namespace lumi
