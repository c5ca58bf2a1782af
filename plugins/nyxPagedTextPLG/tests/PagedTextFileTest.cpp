/*
 * Checks the paged-text message on its own, without the editor window. Messages are built by fill,
 * then compared byte by byte with the expected file, or saved into a temporary folder and loaded
 * into a second object. That round trip shows what the file keeps, such as delay, prefix, font and
 * plain text, and what it loses, such as the rich text. The remaining tests cover odd delay
 * fields, failed loads and saves, and the renumbering of pages and lines.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "plugins/nyxPagedTextPLG/clsPagedTextFile.h"
#include "tests/support/TestEnvironment.h"

using namespace lumi;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// Pages and line slots are sized before any text is set, since access outside them raises VbError
// 9. Each page needs at least one line, because Lines refuses 0. Rich and plain text differ on
// purpose, so a test can tell which one was used.
void fill(clsPagedTextFile& f, const std::vector<std::vector<std::string>>& pages) {
    f.TotalFrames(static_cast<int16_t>(pages.size()));
    for (size_t p = 0; p < pages.size(); ++p) {
        const auto page = static_cast<int16_t>(p + 1);
        f.Lines(page, static_cast<int16_t>(pages[p].size()));
        for (size_t l = 0; l < pages[p].size(); ++l) {
            f.LineDataPlain(page, static_cast<int16_t>(l + 1), pages[p][l]);
            f.LineData(page, static_cast<int16_t>(l + 1), "{\\rtf " + pages[p][l] + "}");
        }
    }
}

class PagedTextFileTest : public testing::Test {
  protected:
    PagedTextFileTest() : folder(test::makeTempDir("paged")) {}
    std::string path(const char* name) const { return (folder / name).string(); }
    fs::path folder;
};

// The layout is delay in four digits, prefix in two, then each page: font code, lines joined by CR
// LF, and 1E 02 if the page has text. A later page starts with CR LF and repeats the font code.
// Delay 300 is padded to "0300", 12345 is cut to "1234", and prefix -12 loses its sign. Literals
// are split after a hex escape so that following digits are not read as part of it, and the s
// suffix keeps the zero byte.
TEST_F(PagedTextFileTest, FileBytesAsTheDisplayReadsThem) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> pages;
        int16_t font;
        int32_t delay;
        int16_t prefix;
        std::string expected;
    } cases[] = {
        {"new message",
         {{""}},
         0,
         1000,
         0,
         ("\x1E\x12"
          "1000\x1E\x16"
          "00\x1C"
          "0\x1E\x12\x00\r\n"s)},
        {"two pages in font 6",
         {{"AB"}, {"CD"}},
         6,
         1000,
         0,
         ("\x1E\x12"
          "1000\x1E\x16"
          "00\x1C"
          "1AB\x1E\x02\r\n\x1C"
          "1CD\x1E\x02\x1E\x12\x00\r\n"s)},
        {"delay cut to four digits",
         {{"X"}},
         0,
         12345,
         5,
         ("\x1E\x12"
          "1234\x1E\x16"
          "05\x1C"
          "0X\x1E\x02\x1E\x12\x00\r\n"s)},
        {"font without a code, two lines",
         {{"a", "b"}},
         2,
         300,
         -12,
         ("\x1E\x12"
          "0300\x1E\x16"
          "12a\r\nb\x1E\x02\x1E\x12\x00\r\n"s)},
        {"empty first page, then text",
         {{""}, {"Z"}},
         3,
         1000,
         7,
         ("\x1E\x12"
          "1000\x1E\x16"
          "07\x1C"
          "2\r\n\x1C"
          "2Z\x1E\x02\x1E\x12\x00\r\n"s)},
    };
    for (const Case& c : cases) {
        clsPagedTextFile f;
        fill(f, c.pages);
        f.FontType(1, 1, c.font);
        f.Delay(c.delay);
        f.Prefix(c.prefix);
        EXPECT_EQ(f.fileBytes(), c.expected) << c.name;
    }
    clsPagedTextFile fresh;
    fresh.Prefix(0);
    // Counted from the first case: 2 + 4 for the delay, 2 + 2 for the prefix, 2 for the font code
    // and 5 for the ending. Prefix is set because a new message starts with 10000.
    EXPECT_EQ(fresh.fileBytes().size(), 17u);
    EXPECT_EQ(FontNumberToCode(8),
              "\x1C"
              "4");
    EXPECT_EQ(FontNumberToCode(10),
              "\x1C"
              "5");
    EXPECT_EQ(FontNumberToCode(1), "");
    EXPECT_EQ(FontCodeToNumber("\x1C"
                               "4"),
              8);
    // A digit that belongs to no font gives font 0, as does a command without a second character;
    // only a non-digit throws.
    EXPECT_EQ(FontCodeToNumber("\x1C"
                               "9"),
              0);
    EXPECT_EQ(FontCodeToNumber("\x1C"), 0);
    EXPECT_THROW(FontCodeToNumber("\x1Cx"), VbError);
}

TEST_F(PagedTextFileTest, SavedFilesReadBackThroughTheCommandFileModel) {
    {
        clsPagedTextFile f;
        f.Prefix(0);
        ASSERT_TRUE(f.SaveFile(path("new.cmd")));
        EXPECT_EQ(f.SavedAsName(), path("new.cmd"));
        clsPagedTextFile back;
        ASSERT_TRUE(back.LoadFile(path("new.cmd")));
        EXPECT_EQ(back.TotalFrames(), 1);
        EXPECT_EQ(back.Lines(1), 1);
        EXPECT_EQ(back.LineDataPlain(1, 1), "");
        EXPECT_EQ(back.Delay(), 1000);
        EXPECT_EQ(back.Prefix(), 0);
    }
    clsPagedTextFile f;
    fill(f, {{"One", "Two"}, {"Three", "Four"}, {"Five", "Six"}});
    f.FontType(1, 1, 6);
    f.Delay(9500);
    f.Prefix(14);
    ASSERT_TRUE(f.SaveFile(path("three.cmd")));
    clsPagedTextFile back;
    // The file does not carry the display method, so the value set before loading must survive it.
    back.DisplayMethod(1);
    ASSERT_TRUE(back.LoadFile(path("three.cmd")));
    EXPECT_EQ(back.TotalFrames(), 3);
    EXPECT_EQ(back.Delay(), 9500);
    EXPECT_EQ(back.Prefix(), 14);
    EXPECT_EQ(back.FontType(), 6);
    EXPECT_EQ(back.DisplayMethod(), 1);
    for (int16_t p = 1; p <= 3; ++p) EXPECT_EQ(back.Lines(p), 2);
    EXPECT_EQ(back.LineDataPlain(2, 1), "Three");
    // Only plain text is written, so a loaded line has the same plain text in its rich field and a
    // used count of 0.
    EXPECT_EQ(back.LineData(3, 2), "Six");
    EXPECT_EQ(back.CharactersUsedInLine(3, 2), 0);

    // A font without a code reads back as font 0; a long delay keeps four digits.
    f.FontType(1, 1, 2);
    f.Delay(12345);
    ASSERT_TRUE(f.SaveFile(path("nofont.cmd")));
    // back still holds font 6 and delay 9500 from the file before, so both checks also show that
    // loading replaces them.
    ASSERT_TRUE(back.LoadFile(path("nofont.cmd")));
    EXPECT_EQ(back.FontType(), 0);
    EXPECT_EQ(back.Delay(), 1234);
}

// The delay field is four characters as written by any editor: read as a whole
// number, one beyond a Long is an overflow error, never a wrapped delay.
TEST_F(PagedTextFileTest, ADelayFieldIsReadAsAWholeNumber) {
    struct Case {
        const char* field;
        int32_t delay;  // 0: VbError `error` expected
        int error;
    } cases[] = {{"0050", 50, 0}, {"1E09", 1000000000, 0},  {"2E50", 0, 6}, {"9E09", 0, 6},
                 {"1E-3", 0, 0},  {"-1E9", -1000000000, 0}, {"ab12", 0, 13}};
    // The error column decides the branch, not the delay: "1E-3" is 0.001, which rounds to a valid
    // 0. "1E09" fits a 32-bit Long, "9E09" does not and raises 6, and "ab12" is no number and
    // raises 13. The file has neither prefix nor font, and its text is still read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        test::writeBytes(path("delay.cmd"), "\x1E\x12"s + c.field + "AB\x1E\x12");
        clsPagedTextFile f;
        if (c.error == 0) {
            ASSERT_TRUE(f.LoadFile(path("delay.cmd")));
            EXPECT_EQ(f.Delay(), c.delay);
            EXPECT_EQ(f.LineDataPlain(1, 1), "AB");
            continue;
        }
        try {
            (void)f.LoadFile(path("delay.cmd"));
            ADD_FAILURE() << "no error";
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), c.error);
        }
    }
}

TEST_F(PagedTextFileTest, AFileWithoutAMessageOrAFailedSave) {
    clsPagedTextFile f;
    fill(f, {{"keep"}});
    // A failed load is not without effect: the old page with "keep" is replaced by one page with
    // an empty line.
    EXPECT_FALSE(f.LoadFile(path("missing.cmd")));
    EXPECT_EQ(f.SavedAsName(), "");
    EXPECT_EQ(f.TotalFrames(), 1);
    EXPECT_EQ(f.LineDataPlain(1, 1), "");

    ASSERT_TRUE(f.SaveFile(path("ok.cmd")));
    EXPECT_THROW(f.SaveFile(path("no/such/folder/x.cmd")), VbError);
    EXPECT_EQ(f.SavedAsName(), path("ok.cmd"));  // only a written file is named
}

// Five slots in groups of two give 1 2, 3 4 and 5 with an empty slot, so page 2 starts with "3".
// The padding then counts as a real slot: regrouping by one gives 6 pages, not 5.
TEST_F(PagedTextFileTest, RepagingGroupsEverySlot) {
    clsPagedTextFile f;
    fill(f, {{"1", "2", "3"}, {"4", "5"}});
    f.FontType(1, 1, 6);
    f.MakePagedByNLinesOnDisplay(2, 32);
    ASSERT_EQ(f.TotalFrames(), 3);
    EXPECT_EQ(f.Lines(3), 2);
    EXPECT_EQ(f.LineDataPlain(3, 1), "5");
    EXPECT_EQ(f.LineDataPlain(3, 2), "");
    EXPECT_EQ(f.LineData(2, 1), "{\\rtf 3}");
    EXPECT_EQ(f.FontType(), 6);  // 16 dots fit a 16-dot line
    f.MakePagedByNLinesOnDisplay(1, 32);
    EXPECT_EQ(f.TotalFrames(), 6);

    // Taller fonts fall back to font 0; font 0 itself stays on a 7-dot display.
    f.MakePagedByNLinesOnDisplay(2, 16);
    EXPECT_EQ(f.FontType(), 0);
    f.MakePagedByNLinesOnDisplay(1, 7);
    EXPECT_EQ(f.FontType(), 0);
    f.FontType(1, 1, 6);
    f.MakePagedByNLinesOnDisplay(1, 16);
    EXPECT_EQ(f.FontType(), 6);

    const int16_t pages = f.TotalFrames();
    // Zero lines per page throws before the pages are touched.
    EXPECT_THROW(f.MakePagedByNLinesOnDisplay(0, 16), VbError);
    EXPECT_EQ(f.TotalFrames(), pages);
}

// The index is passed by reference and comes back corrected: 0 becomes 1, and 40 becomes 5 when
// there are four pages.
TEST_F(PagedTextFileTest, PagesInsertedAndRemoved) {
    clsPagedTextFile f;
    fill(f, {{"a"}, {"b"}, {"c"}});
    int16_t at = 0;
    f.InsertFrame(at, 2);
    EXPECT_EQ(at, 1);
    EXPECT_EQ(f.Lines(1), 2);
    EXPECT_EQ(f.LineDataPlain(2, 1), "a");
    at = 40;
    f.InsertFrame(at, 1);
    EXPECT_EQ(at, 5);
    EXPECT_EQ(f.TotalFrames(), 5);
    // The last page goes first, so that removing page 1 does not shift its number. That leaves a,
    // b and c; page 9 does not exist and is ignored.
    f.RemoveFrame(5);
    f.RemoveFrame(1);
    f.RemoveFrame(9);
    EXPECT_EQ(f.TotalFrames(), 3);
    f.RemoveFrame(3);
    EXPECT_EQ(f.TotalFrames(), 2);
    EXPECT_THROW(f.LineDataPlain(3, 1), VbError);
    EXPECT_THROW(f.LineDataPlain(1, 2), VbError);
    EXPECT_THROW(f.Lines(1, 0), VbError);
    f.Lines(1, 3);
    EXPECT_EQ(f.LineDataPlain(1, 1), "a");
    EXPECT_EQ(f.LineDataPlain(1, 3), "");
    // Growing from two pages to four adds pages with one empty slot each.
    f.TotalFrames(4);
    EXPECT_EQ(f.Lines(4), 1);
}

}  // namespace
