/*
 * Checks the custom font list against real files in temporary folders. The fixture loads a mixed
 * folder before each of its tests, which then read entries by 1-based index or look one up by file
 * name. A lookup also changes the current width and height, so FontWidth and FontHeight must be
 * read before the next FindFont. The sizes of the standard fonts come from a parameter table.
 */
#include <gtest/gtest.h>

#include "dialogs/frameeditor/clsCustomFontMgr.h"
#include "dialogs/frameeditor/tests/FrameEditorTestSupport.h"

namespace {

using namespace lumi;

class CustomFontFolder : public ::testing::Test {
  protected:
    // Four names go into the folder but two count as fonts: the link leads to a path that is never
    // created, and the text file holds no font data.
    void SetUp() override {
        dir_ = test::makeTempDir("customfonts");
        test::writeBytes(dir_ / "ABC.CFF", test::customFontBytes(12, 12));
        test::writeBytes(dir_ / "tall.cff", test::customFontBytes(8, 16));
        // A name whose file cannot be read.
        std::filesystem::create_symlink(dir_ / "gone", dir_ / "broken.CFF");
        test::writeBytes(dir_ / "notes.txt", "not a font");
        fonts_.LoadCustomFontInformation(dir_.string());
    }
    std::filesystem::path dir_;
    clsCustomFontMgr fonts_;
};

TEST_F(CustomFontFolder, ListsReadableFontFilesWithTheirSizes) {
    // An assertion that ends the test, because the reads below need entries 1 and 2 to exist.
    ASSERT_EQ(fonts_.TotalEntries(), 2);
    EXPECT_EQ(fonts_.ShortName(1), "ABC.CFF");
    EXPECT_EQ(fonts_.FullName(1), (dir_ / "ABC.CFF").string());
    EXPECT_EQ(fonts_.Width(1), 12);
    EXPECT_EQ(fonts_.Height(1), 12);
    EXPECT_EQ(fonts_.ShortName(2), "tall.cff");
    EXPECT_EQ(fonts_.Height(2), 16);
    EXPECT_EQ(fonts_.Width(2), 8);
}

TEST_F(CustomFontFolder, FindFontMatchesTheFileNameExactly) {
    // The folder part is dropped for backslash and slash paths alike, so paths outside the loaded
    // folder still find its fonts.
    EXPECT_EQ(fonts_.FindFont("C:\\Elsewhere\\ABC.CFF"), 1);
    EXPECT_EQ(fonts_.FontWidth(), 12);
    EXPECT_EQ(fonts_.FontHeight(), 12);
    EXPECT_EQ(fonts_.FindFont("/other/tall.cff"), 2);
    EXPECT_EQ(fonts_.FontHeight(), 16);
    // Letter case counts; the size falls back to 6 x 8.
    EXPECT_EQ(fonts_.FindFont("abc.cff"), -1);
    EXPECT_EQ(fonts_.FontWidth(), 6);
    EXPECT_EQ(fonts_.FontHeight(), 8);
    EXPECT_EQ(fonts_.FindFont("broken.CFF"), -1);
}

TEST_F(CustomFontFolder, SameNameInTwoFoldersAnswersWithTheFirst) {
    const auto other = test::makeTempDir("morefonts");
    test::writeBytes(other / "ABC.CFF", test::customFontBytes(5, 7));
    // The second ABC.CFF becomes entry 3. The lookup still gives entry 1 and height 12, not 7.
    fonts_.AddFile((other / "ABC.CFF").string());
    ASSERT_EQ(fonts_.TotalEntries(), 3);
    EXPECT_EQ(fonts_.FindFont("ABC.CFF"), 1);
    EXPECT_EQ(fonts_.FontHeight(), 12);
    fonts_.Reset();
    EXPECT_EQ(fonts_.TotalEntries(), 0);
}

TEST(CustomFontMgr, MissingFolderGivesAnEmptyList) {
    clsCustomFontMgr fonts;
    fonts.LoadCustomFontInformation((test::makeTempDir("none") / "CustomFonts").string());
    EXPECT_EQ(fonts.TotalEntries(), 0);
    EXPECT_EQ(fonts.FindFont("ABC.CFF"), -1);
    EXPECT_EQ(fonts.FontWidth(), 6);
    EXPECT_EQ(fonts.FontHeight(), 8);
}

struct StdSize {
    int16_t font;
    int16_t width, height;
};

class StdFontSizes : public ::testing::TestWithParam<StdSize> {};

TEST_P(StdFontSizes, ByFontNumber) {
    clsCustomFontMgr fonts;
    // Starts from a size other than the 6 x 8 fallback, so the rows for 0, 1 and 5 prove that 6 x
    // 8 is really set.
    fonts.StdFontSize(6);  // 16 x 16 before
    fonts.StdFontSize(GetParam().font);
    EXPECT_EQ(fonts.FontWidth(), GetParam().width);
    EXPECT_EQ(fonts.FontHeight(), GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(Table, StdFontSizes,
                         ::testing::Values(StdSize{0, 6, 8}, StdSize{1, 6, 8}, StdSize{2, 4, 8},
                                           StdSize{3, 5, 8}, StdSize{4, 5, 8}, StdSize{5, 6, 8},
                                           StdSize{7, 16, 16}, StdSize{8, 24, 24},
                                           StdSize{9, 24, 24}, StdSize{10, 24, 32},
                                           StdSize{11, 24, 32}, StdSize{12, 16, 16},
                                           StdSize{-1, 16, 16}));

}  // namespace
