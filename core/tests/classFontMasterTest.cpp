/*
 * Checks how fonts are found, loaded, measured and drawn, by comparing canvases dot by dot with
 * what the font bytes call for. The fixture points the AppPath setting at a temporary program
 * folder, and tests write small font files there, load them through the fixture's
 * `classFontMaster` and look at offsets, advances and dots. Messages raised on the way are
 * gathered in one list, which shows the places searched. A font choice such as `UseNewFont` has to
 * be made before the load that depends on it. The last tests cover the editing marks and start
 * values, which need no font file.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <random>
#include <set>

#include "core/fonts/BuiltInFonts.h"
#include "core/fonts/classFontMaster.h"
#include "platform/ImageCanvas.h"
#include "platform/RegAccess.h"
#include "platform/qt/QImageCanvas.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace lumi {
namespace {

constexpr Color kWhite = 0xFFFFFF;
// Differs from the start colour, 0, so a dot in this ink shows that `FontColor` was applied.
constexpr Color kInk = rgbColor(255, 0, 0);

// A program folder of the test's own; the shipped fonts are copied into it.
class FontFolder : public ::testing::Test {
  protected:
    // The setting outlives the test, so its old value is kept first. The new folder has to be set
    // before `GetAppPath` is asked for it.
    void SetUp() override {
        saved_ = GetRegValue("Lumicue3", "Settings", "AppPath", "");
        app_ = test::makeTempDir("app");
        SetRegValue("Lumicue3", "Settings", "AppPath", app_.string());
        appPath_ = GetAppPath();
        fonts_.ErrorMessage = [this](std::string& text) { messages_.push_back(text); };
    }
    // Put back even after a failed assertion, so that later tests in the process do not look for
    // fonts in this test's folder.
    void TearDown() override { SetRegValue("Lumicue3", "Settings", "AppPath", saved_); }

    // Makes missing folders on the way and returns the full path. Callers keep it in a variable,
    // because `LoadFont` takes the name by reference and may rewrite it.
    std::string write(const std::string& relative, const std::string& bytes) {
        fs::path p = app_ / relative;
        fs::create_directories(p.parent_path());
        test::writeBytes(p, bytes);
        return p.string();
    }

    std::string saved_;
    fs::path app_;
    // The same folder as `app_`, but ending in a separator, so tests append "bin/..." to it
    // directly.
    std::string appPath_;
    classFontMaster fonts_;
    std::vector<std::string> messages_;
};

// A fixed font of 96 records where every record is `record`.
std::string fixedFont(const std::string& record) {
    std::string s;
    // The records stand for the codes 32 to 127 in order, so code c starts at (c - 32) times the
    // record size.
    for (int i = 0; i < 96; ++i) s += record;
    return s;
}

// The dots a glyph record says are lit: column c (1 = the cell's first dot
// column, one dot right of the cell's left edge) and row r from the top.
std::set<std::pair<int, int>> recordDots(const std::string& rec, int w, int h) {
    std::set<std::pair<int, int>> dots;
    // Strips are eight dots wide, and their number follows the font's own rule, which is not a
    // plain rounding up: 6 gives 12 / 8 = 1 and 12 gives 16 / 8 = 2, but 9 gives 10 / 8 = 1.
    const int strips = (w + (w % 8)) / 8;
    for (int j = 0; j < strips; ++j) {
        for (int r = 0; r < h; ++r) {
            // Byte 0 is the width; the strips follow one after another, each with h bytes from top
            // to bottom. In a 16 x 16 record the second strip therefore starts at byte 17. `at`
            // throws if the record is too short.
            const auto byte =
                static_cast<unsigned char>(rec.at(static_cast<size_t>(1 + j * h + r)));
            for (int l = 1; l <= 8; ++l) {
                // The highest bit is the leftmost dot: 0x80 in the second strip gives column 9.
                if (byte & (128 >> (l - 1))) dots.insert({j * 8 + l, r});
            }
        }
    }
    return dots;
}

// ---- built-in fonts -------------------------------------------------------------

using BuiltIn = BuiltInFont;
constexpr const auto& kBuiltIns = kBuiltInFonts;

struct BuiltInCase {
    BuiltIn font;
    int mag;
};

class BuiltInFont : public FontFolder, public ::testing::WithParamInterface<BuiltInCase> {};

// Predicts every dot of the canvas from the raw file bytes, so a stray dot fails the test just as
// a missing one does.
TEST_P(BuiltInFont, EveryCharacterLightsExactlyItsRecordDots) {
    const BuiltIn& f = GetParam().font;
    const int mag = GetParam().mag;
    const std::string file = test::readBytes(fs::path(appPath_) / "bin" / f.file);
    const int rec = classFontMaster::RecordSize(f.width, f.height);
    // The `substr` calls below cut the file at multiples of `rec`, which only fit the characters
    // if the file is exactly 96 records long.
    ASSERT_EQ(file.size(), static_cast<size_t>(96 * rec));

    fonts_.UseNewFont(f.useNewFont);
    fonts_.LoadFontByNum(f.number, f.displayType);
    ASSERT_TRUE(messages_.empty()) << messages_.front();
    // Compared before `MagTimes` is set, since the font's width and height are returned magnified.
    ASSERT_EQ(fonts_.FontWidth(), f.width);
    ASSERT_EQ(fonts_.FontHeight(), f.height);
    fonts_.MagTimes(mag);
    fonts_.FontColor(kInk);

    std::set<std::vector<Color>> shapes;
    for (int code = 32; code <= 127; ++code) {
        const std::string record =
            file.substr(static_cast<size_t>((code - 32) * rec), static_cast<size_t>(rec));
        const auto dots = recordDots(record, f.width, f.height);
        const int x = 3;
        const int y = 2;
        // Leaves a margin on all sides to show dots drawn outside the cell. A 6 x 8 font at 3
        // times gets 57 x 28 dots.
        ImageCanvas canvas((f.width + 12) * mag + x, f.height * mag + y + 2, kWhite);
        const std::string ch(1, static_cast<char>(code));
        const int advance =
            fonts_.DrawLetter(ch, canvas, static_cast<float>(x), static_cast<float>(y));
        // Fonts taller than 8 rows advance three dots more than their width byte says: a byte of
        // 10 at 3 times gives (10 + 3) * 3 = 39.
        const int extra = f.height > 8 ? 3 : 0;
        EXPECT_EQ(advance, (static_cast<unsigned char>(record[0]) + extra) * mag) << code;
        EXPECT_EQ(fonts_.LetterWidth(ch), advance);
        for (int py = 0; py < canvas.height(); ++py) {
            for (int px = 0; px < canvas.width(); ++px) {
                // Needed because integer division rounds toward zero: at 3 times, py = 0 gives (0
                // - 2) / 3 = 0, and the margin above the letter would be taken for row 0.
                const bool inside = px >= x && py >= y;
                const bool lit = inside && dots.count({(px - x) / mag, (py - y) / mag}) > 0;
                ASSERT_EQ(canvas.dot(px, py), lit ? kInk : kWhite)
                    << f.file << " char " << code << " at " << px << "," << py;
            }
        }
        // Legible: every visible character lights dots within its advance, and
        // no two characters look the same.
        if (code > 32 && code < 127) {
            EXPECT_FALSE(dots.empty()) << f.file << " char " << code;
            for (const auto& d : dots)
                EXPECT_LE(d.first, advance / mag) << f.file << " char " << code;
            // The canvases of one font have the same size, so equal dot lists mean equal shapes;
            // `insert` reports false for one already seen.
            EXPECT_TRUE(shapes.insert(canvas.pixels()).second)
                << f.file << " char " << code << " repeats a shape";
        }
    }
}

std::vector<BuiltInCase> builtInCases() {
    std::vector<BuiltInCase> v;
    for (const auto& f : kBuiltIns) {
        v.push_back({f, 1});
        v.push_back({f, 3});
    }
    return v;
}

INSTANTIATE_TEST_SUITE_P(Fonts, BuiltInFont, ::testing::ValuesIn(builtInCases()),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // name is cut at the dot: 6x8.cmd at 3 times becomes 6x8_x3.
                             std::string n = info.param.font.file;
                             n = n.substr(0, n.find('.'));
                             return n + "_x" + std::to_string(info.param.mag);
                         });

TEST_F(FontFolder, DrawTextPlacesLettersOneAfterAnother) {
    fonts_.LoadFontByNum(FontS_6X8N);
    fonts_.MagTimes(2);
    ImageCanvas text(80, 20, kWhite);
    const int total = fonts_.DrawText("Hi!", text, 1, 1);
    ASSERT_EQ(total, fonts_.TextWidth("Hi!"));

    ImageCanvas letters(80, 20, kWhite);
    float x = 1;
    for (char c : std::string("Hi!"))
        x += static_cast<float>(fonts_.DrawLetter(std::string(1, c), letters, x, 1));
    // `x` started at 1, so that start is taken off to leave the sum of the advances.
    EXPECT_EQ(total, static_cast<int>(x) - 1);
    EXPECT_EQ(text.pixels(), letters.pixels());
}

TEST_F(FontFolder, RandomTextsDrawAsLetterByLetter) {
    // Random fonts (advances below and above the cell, one to three strips,
    // heights in and between whole bands of eight rows), texts with letters
    // the font lacks, fractional positions partly off the canvas,
    // magnifications 1 to 3, with and without clearing, on both 32-bit
    // canvases whose other dots must keep their colours.
    std::mt19937 rng(11);
    const int sizes[][2] = {{6, 8}, {12, 8},  {16, 16}, {24, 8},  {5, 1},
                            {8, 5}, {10, 12}, {24, 24}, {20, 31}, {9, 32}};
    for (int round = 0; round < 240; ++round) {
        const auto& size = sizes[rng() % std::size(sizes)];
        const int rec = classFontMaster::RecordSize(size[0], size[1]);
        std::string font;
        for (int i = 0; i < 96; ++i) {
            std::string r(static_cast<size_t>(rec), '\0');
            // Runs from 0 to the cell width + 3, so a letter may overlap the next one or leave a
            // gap after it.
            r[0] = static_cast<char>(rng() % static_cast<unsigned>(size[0] + 4));
            // At least one byte in three is a full row, which makes long lit runs common beside
            // the scattered dots.
            for (size_t b = 1; b < r.size(); ++b)
                r[b] = static_cast<char>(rng() % 3 == 0 ? 0xFF : rng());
            font += r;
        }
        std::string name = write("bin/random" + std::to_string(round) + ".cmd", font);
        // A .cmd font has no head, so the caller has to say the size.
        int32_t w = size[0], h = size[1];
        ASSERT_TRUE(fonts_.LoadFont(name, w, h));
        fonts_.MagTimes(1 + static_cast<int>(rng() % 3));
        std::string text;
        // Two to thirteen letters. About one in ten is code 128, which a font of 96 records lacks;
        // the others lie between 32 and 126.
        for (int n = 2 + static_cast<int>(rng() % 12); n > 0; --n)
            text += rng() % 10 == 0 ? '\x80' : static_cast<char>(' ' + rng() % 95);
        // Starts between -30 and 89.75 in quarter steps. Quarters are exact in a float, so the sum
        // of the advances can be compared for equality below.
        const float x = static_cast<float>(static_cast<int>(rng() % 120) - 30) +
                        static_cast<float>(rng() % 4) * 0.25f;
        const float y = static_cast<float>(static_cast<int>(rng() % 40) - 12) +
                        static_cast<float>(rng() % 2) * 0.5f;
        const bool clear = rng() % 4 == 0;
        for (const bool qt : {false, true}) {
            QImage imageA(96, 28, QImage::Format_RGB32), imageB(96, 28, QImage::Format_RGB32);
            QImageCanvas qa(imageA, kWhite), qb(imageB, kWhite);
            ImageCanvas ma(96, 28, kWhite), mb(96, 28, kWhite);
            Canvas& a = qt ? static_cast<Canvas&>(qa) : ma;
            Canvas& b = qt ? static_cast<Canvas&>(qb) : mb;
            for (int py = 0; py < 28; ++py)
                for (int px = 0; px < 96; ++px) {
                    // Each position gets a colour of its own, and none is the black ink or the
                    // white back colour, so a dot changed or moved by mistake shows up.
                    const Color c = rgbColor(static_cast<uint8_t>(px), static_cast<uint8_t>(py), 7);
                    a.setDot(px, py, c);
                    b.setDot(px, py, c);
                }
            const int total = fonts_.DrawText(text, a, x, y, clear);
            float at = x;
            for (char c : text)
                at += static_cast<float>(fonts_.DrawLetter(std::string(1, c), b, at, y, clear));
            // Letters the font lacks must add nothing in either way of drawing, or the two sums
            // would part.
            ASSERT_EQ(static_cast<float>(total), at - x) << "round " << round;
            for (int py = 0; py < 28; ++py)
                for (int px = 0; px < 96; ++px)
                    ASSERT_EQ(a.dot(px, py), b.dot(px, py))
                        << "round " << round << (qt ? " qt" : " memory") << " at " << px << ","
                        << py;
        }
    }
}

TEST_F(FontFolder, ClearTextAreaPaintsUnlitDotsInTheBackColour) {
    fonts_.LoadFontByNum(FontS_6X8N);
    ImageCanvas canvas(10, 10, kWhite);
    canvas.fill(rgbColor(0, 0, 255));
    canvas.setBackColor(kWhite);
    fonts_.DrawLetter(" ", canvas, 0, 0, true);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            // The cleared cell starts one dot right of the drawing position, like the lit dots:
            // columns 1 to 6 and rows 0 to 7. Column 0 keeps its blue.
            const bool cell = x >= 1 && x <= 6 && y < 8;
            EXPECT_EQ(canvas.dot(x, y), cell ? kWhite : rgbColor(0, 0, 255)) << x << "," << y;
        }
    }
}

// ---- record arithmetic ----------------------------------------------------------------

TEST(FontRecords, SizesFollowTheStripRule) {
    // One width byte plus the height for each strip: 16 x 16 has two strips, 1 + 2 * 16 = 33, and
    // 24 x 32 has three, 1 + 3 * 32 = 97.
    EXPECT_EQ(classFontMaster::RecordSize(4, 8), 9);
    EXPECT_EQ(classFontMaster::RecordSize(6, 8), 9);
    EXPECT_EQ(classFontMaster::RecordSize(16, 16), 33);
    EXPECT_EQ(classFontMaster::RecordSize(24, 24), 73);
    EXPECT_EQ(classFontMaster::RecordSize(24, 32), 97);
    EXPECT_EQ(classFontMaster::RecordSize(9, 8), 9);  // (9 + 1) \ 8 = 1 strip
    EXPECT_EQ(classFontMaster::RecordSize(3, 8), 1);  // no strip at all
}

TEST_F(FontFolder, FixedFontLetterAStartsAtRecord33) {
    std::string name = write("bin/6x8.cmd", fixedFont(std::string(9, '\0')));
    int32_t w = 6, h = 8;
    ASSERT_TRUE(fonts_.LoadFont(name, w, h));
    // 'A' is code 65, so (65 - 32) * 9 = 297. Codes outside 32 to 127 give -1 here.
    EXPECT_EQ(fonts_.GlyphOffset('A'), 297);
    EXPECT_EQ(fonts_.GlyphOffset(' '), 0);
    EXPECT_EQ(fonts_.GlyphOffset('\x1f'), -1);
    EXPECT_EQ(fonts_.GlyphOffset('\x80'), -1);
}

TEST_F(FontFolder, TallFontAdvancesThreeDotsMoreThanItsWidthByte) {
    std::string rec(33, '\0');
    rec[0] = 10;
    rec[1] = '\x80';       // strip 1, row 0, column 1
    rec[1 + 16] = '\x01';  // strip 2, row 0, column 16
    std::string name = write("bin/tall.cmd", fixedFont(rec));
    int32_t w = 16, h = 16;
    ASSERT_TRUE(fonts_.LoadFont(name, w, h));
    EXPECT_EQ(fonts_.LetterWidth("A"), 13);
    fonts_.MagTimes(2);
    EXPECT_EQ(fonts_.LetterWidth("A"), 26);
    EXPECT_EQ(fonts_.FontWidth(), 32);
    fonts_.MagTimes(1);
    // Column 16 lies beyond the advance of 13 and is still drawn: the advance places the next
    // letter but does not cut this one off.
    ImageCanvas c(40, 20, kWhite);
    EXPECT_EQ(fonts_.DrawLetter("A", c, 0, 0), 13);
    EXPECT_EQ(c.dot(1, 0), 0u);
    EXPECT_EQ(c.dot(16, 0), 0u);  // second strip drawn: 8 bits in each
}

TEST_F(FontFolder, HalfPixelPositionsRoundToEven) {
    std::string rec(9, '\0');
    rec[0] = 6;
    rec[1] = '\x80';
    std::string name = write("bin/6x8.cmd", fixedFont(rec));
    int32_t w = 6, h = 8;
    ASSERT_TRUE(fonts_.LoadFont(name, w, h));
    fonts_.MagTimes(2);
    ImageCanvas c(30, 20, kWhite);
    // 10.5 rounds to 10. Column 1 at 2 times then covers 12 and 13; rounding up would have lit 14.
    // The later 11.5 rounds to 12, which puts the dot at 14.
    fonts_.DrawLetter("A", c, 10.5f, 0);
    EXPECT_EQ(c.dot(11, 0), kWhite);
    EXPECT_EQ(c.dot(12, 0), 0u);
    EXPECT_EQ(c.dot(13, 1), 0u);
    EXPECT_EQ(c.dot(14, 0), kWhite);
    ImageCanvas d(30, 20, kWhite);
    fonts_.DrawLetter("A", d, 11.5f, 0);
    EXPECT_EQ(d.dot(14, 0), 0u);
}

TEST_F(FontFolder, CustomFontRecordsFollowItsCharacterList) {
    // N = 3, W = 5, H = 7: records of 8 bytes.
    std::string file = std::string("\x00\x03\x05\x07", 4) + "xyz";
    // Glyph i lights only column i + 1 of row 0, so 'z', the third, has its dot in column 3.
    for (int i = 0; i < 3; ++i) {
        std::string rec(8, '\0');
        rec[0] = 5;
        rec[1] = static_cast<char>(0x80 >> i);
        file += rec;
    }
    std::string name = write("CustomFonts/Mine.CFF", file);
    // Sizes the font cannot have, to show that 5 and 7 come from the file's head.
    int32_t w = -1, h = -1;
    ASSERT_TRUE(fonts_.LoadFont(name, w, h));
    EXPECT_EQ(fonts_.FontWidth(), 5);
    EXPECT_EQ(fonts_.FontHeight(), 7);
    // Offsets count from the first record, leaving out the head and the character list: 'z' has
    // index 2, so 2 * 8 = 16.
    EXPECT_EQ(fonts_.GlyphOffset('z'), 16);
    EXPECT_EQ(fonts_.GlyphOffset('a'), -1);
    EXPECT_EQ(fonts_.LetterWidth("a"), 0);
    ImageCanvas c(10, 10, kWhite);
    EXPECT_EQ(fonts_.DrawLetter("z", c, 0, 0), 5);
    EXPECT_EQ(c.dot(3, 0), 0u);
    EXPECT_EQ(fonts_.DrawLetter("a", c, 0, 0), 0);
    // The 'a' is not in the list and adds nothing: 5 + 0 + 5.
    EXPECT_EQ(fonts_.TextWidth("xaz"), 10);
}

TEST_F(FontFolder, BrokenBarDrawsAsCharacter127) {
    std::string file = fixedFont(std::string(9, '\0'));
    // Record 95 belongs to code 127. Its byte 4 is row 3, and 0x20 is the third bit from the left,
    // so the lit dot is (3, 3).
    file[95 * 9] = 6;
    file[95 * 9 + 4] = '\x20';
    std::string name = write("bin/6x8.cmd", file);
    int32_t w = 6, h = 8;
    ASSERT_TRUE(fonts_.LoadFont(name, w, h));
    EXPECT_EQ(fonts_.LetterWidth("\xA6"), 6);
    ImageCanvas a(10, 10, kWhite), b(10, 10, kWhite);
    fonts_.DrawLetter("\xA6", a, 0, 0);
    fonts_.DrawLetter("\x7F", b, 0, 0);
    EXPECT_EQ(a.pixels(), b.pixels());
    EXPECT_EQ(a.dot(3, 3), 0u);
}

// ---- look-up and fallback --------------------------------------------------------

TEST_F(FontFolder, MissingStandardFontIsReportedAndFails) {
    fs::remove_all(app_ / "bin");
    std::string name = appPath_ + "bin/Fstnd08.cmd";
    int32_t w = 6, h = 8;
    // The standard font is itself the fallback, so with its folder gone the load has nothing left
    // to try.
    EXPECT_FALSE(fonts_.LoadFont(name, w, h));
    // The name is rewritten even though the load fails; it holds the last path tried.
    EXPECT_EQ(name, appPath_ + "CustomFonts/Fstnd08.cmd");
    ASSERT_EQ(messages_.size(), 2u);
    std::string folder = appPath_ + "bin";
    // The message gives the searched folder in capitals. The cast matters because `toupper` is
    // undefined for negative values.
    for (auto& ch : folder) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(messages_[0], appPath_ + "bin/Fstnd08.cmd NOT FOUND @ " + folder + " in FSTND08.CMD");
    EXPECT_EQ(messages_[1], appPath_ + "CustomFonts/Fstnd08.cmd NOT FOUND");
}

TEST_F(FontFolder, FontFoundInCustomFontsRewritesTheName) {
    std::string file = std::string("\x00\x01\x05\x07", 4) + "Q" + std::string(8, '\x01');
    std::string stored = write("CustomFonts/Logo.cff", file);
    std::string name = "C:\\Shows\\Logo.CFF";
    int32_t w = -1, h = -1;
    // The file is stored as Logo.cff, so the search has to ignore case; the name handed back keeps
    // the spelling asked for. The first miss is reported although the load succeeds.
    EXPECT_TRUE(fonts_.LoadFont(name, w, h));
    EXPECT_EQ(name, appPath_ + "CustomFonts/Logo.CFF");
    EXPECT_EQ(fonts_.GlyphOffset('Q'), 0);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "C:\\Shows\\Logo.CFF NOT FOUND @ C:\\SHOWS in LOGO.CFF");
}

TEST_F(FontFolder, ExtendedFolderIsTriedBeforeCustomFonts) {
    write("Extended/Twin.CFF", std::string("\x00\x01\x05\x07", 4) + "E" + std::string(8, '\0'));
    write("CustomFonts/Twin.CFF", std::string("\x00\x01\x05\x07", 4) + "C" + std::string(8, '\0'));
    // Without a folder in the name the search order decides. The two files list different letters,
    // so finding 'E' tells which one was loaded.
    std::string name = "Twin.CFF";
    int32_t w = -1, h = -1;
    EXPECT_TRUE(fonts_.LoadFont(name, w, h));
    EXPECT_EQ(name, appPath_ + "Extended/Twin.CFF");
    EXPECT_EQ(fonts_.GlyphOffset('E'), 0);
}

TEST_F(FontFolder, MissingFontFallsBackToTheStandardFont) {
    std::string name = appPath_ + "bin/nowhere.cmd";
    int32_t w = 16, h = 16;
    EXPECT_TRUE(fonts_.LoadFont(name, w, h));
    // The name shows the last place searched, not the standard font that was loaded instead; only
    // the size, 6 x 8 in place of 16 x 16, gives that away.
    EXPECT_EQ(name, appPath_ + "CustomFonts/nowhere.cmd");
    EXPECT_EQ(fonts_.FontWidth(), 6);
    EXPECT_EQ(fonts_.FontHeight(), 8);
    EXPECT_GT(fonts_.LetterWidth("A"), 0);
}

TEST_F(FontFolder, FontNumbersChooseTheirFiles) {
    fs::remove_all(app_ / "bin");
    // With the folder gone, the first message names the file the number chose. The file name
    // follows the last " in ", four characters long, and an empty result means that nothing was
    // reported.
    auto firstMissing = [&](int num, bool useNew, int16_t type) {
        messages_.clear();
        fonts_.UseNewFont(useNew);
        fonts_.LoadFontByNum(num, type);
        if (messages_.empty()) return std::string();
        const std::string& m = messages_.front();
        return m.substr(m.rfind(" in ") + 4);
    };
    EXPECT_EQ(firstMissing(0, false, 0), "6X8.CMD");
    EXPECT_EQ(firstMissing(1, true, 0), "FSTND08.CMD");
    EXPECT_EQ(firstMissing(2, true, 0), "4X8.CMD");
    EXPECT_EQ(firstMissing(4, true, 0), "FSTND5X8.CMD");
    // For number 5 the display type counts too: with new fonts, 16 and 25 choose another file than
    // 22 and 104.
    EXPECT_EQ(firstMissing(5, false, 16), "6X8FB.CMD");
    EXPECT_EQ(firstMissing(5, true, 22), "FSTND68B.CMD");
    EXPECT_EQ(firstMissing(5, true, 16), "FSZPH68B.CMD");
    EXPECT_EQ(firstMissing(5, true, 25), "FSZPH68B.CMD");
    EXPECT_EQ(firstMissing(5, true, 104), "FSTND68B.CMD");
    EXPECT_EQ(firstMissing(7, false, 0), "16X16.CMD");
    EXPECT_EQ(firstMissing(6, true, 0), "FSTND16.CMD");
    EXPECT_EQ(firstMissing(9, true, 0), "24X24.CMD");
    EXPECT_EQ(firstMissing(10, false, 0), "24X32.CMD");
    // Numbers without a font are passed over in silence.
    EXPECT_EQ(firstMissing(12, true, 0), "");
    EXPECT_EQ(firstMissing(-1, true, 0), "");
}

TEST_F(FontFolder, SizeByNumberChangesOnlyTheSize) {
    const int sizes[][3] = {{0, 6, 8},   {2, 4, 8},   {4, 5, 8},   {5, 6, 8},
                            {7, 16, 16}, {8, 24, 24}, {11, 24, 32}};
    for (const auto& s : sizes) {
        fonts_.FontSizeByNum(s[0]);
        EXPECT_EQ(fonts_.FontWidth(), s[1]) << s[0];
        EXPECT_EQ(fonts_.FontHeight(), s[2]) << s[0];
    }
    // An unknown number leaves the size as it was, here that of number 11, the last in the table.
    fonts_.FontSizeByNum(12);
    EXPECT_EQ(fonts_.FontWidth(), 24);
    EXPECT_EQ(fonts_.FontHeight(), 32);
}

TEST_F(FontFolder, LoadExistingFontNeitherSearchesNorFallsBack) {
    std::string empty;
    // An empty name fails without a message, while a missing file is reported once and its name
    // stays unchanged.
    EXPECT_FALSE(fonts_.LoadExistingFont(empty));
    EXPECT_TRUE(messages_.empty());
    std::string missing = appPath_ + "nowhere.cmd";
    int32_t w = 6, h = 8;
    EXPECT_FALSE(fonts_.LoadExistingFont(missing, w, h));
    EXPECT_EQ(missing, appPath_ + "nowhere.cmd");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "Error Loading Font " + appPath_ + "nowhere.cmd");
    std::string real = appPath_ + "bin/5x8.cmd";
    w = 5;
    EXPECT_TRUE(fonts_.LoadExistingFont(real, w, h));
    EXPECT_EQ(fonts_.FontWidth(), 5);
}

TEST_F(FontFolder, ExtendedCharactersAreAppendedAfterTheBaseFont) {
    // Two extra characters: the euro sign and a code beyond the code page.
    std::string glyphs = std::string("\x00\x02\x06\x08", 4) + "ab";
    std::string euro(9, '\0');
    euro[0] = 6;
    // 0xF8 has its five highest bits set: columns 1 to 5 are lit in the top row and column 6 is
    // not.
    euro[1] = '\xF8';
    glyphs += euro + std::string(9, '\x11');
    write("Extended/Fstnd08L.CFF", glyphs);
    // Each pair of bytes, high byte first, is the code of the glyph at the same place in the .CFF
    // file: 20 AC is the euro sign's U+20AC. Both files must be there before the font is loaded.
    write("Extended/Fstnd08L.IDX", std::string("\x20\xAC\x04\x10", 4));
    fonts_.UseNewFont(true);
    fonts_.LoadFontByNum(FontS_6X8N);
    ASSERT_TRUE(messages_.empty());
    // The first added record follows the 96 of the base font: 96 * 9 = 864.
    EXPECT_EQ(fonts_.GlyphOffset('\x80'), 864);  // the euro sign of the code page
    ImageCanvas c(10, 10, kWhite);
    EXPECT_EQ(fonts_.DrawLetter("\x80", c, 0, 0), 6);
    for (int x = 1; x <= 5; ++x) EXPECT_EQ(c.dot(x, 0), 0u) << x;
    EXPECT_EQ(c.dot(6, 0), kWhite);
}

TEST_F(FontFolder, ExtendedSetFallsBackToTheExName) {
    write("Extended/Extnd08.CFF",
          std::string("\x00\x01\x06\x08", 4) + "a" + std::string(9, '\x07'));
    write("Extended/Extnd08.IDX", std::string("\x00\xE9", 2));
    // The folder holds no Fstnd08L files, so the set is looked for under the other name.
    fonts_.UseNewFont(true);
    fonts_.LoadFontByNum(FontS_6X8N);
    EXPECT_EQ(fonts_.GlyphOffset('\xE9'), 864);
}

// ---- untrusted font files ----------------------------------------------------------

TEST_F(FontFolder, RecordsRunningPastTheBufferDrawNothing) {
    // 24 x 255 dots: records of 766 bytes; the 22nd starts inside the buffer
    // (16086) but its rows run past its end.
    std::string file = std::string("\x00\x30\x18\xFF", 4);
    for (int i = 0; i < 0x30; ++i) file += static_cast<char>('0' + i);
    file += std::string(20000, '\xFF');
    std::string name = write("CustomFonts/Huge.CFF", file);
    int32_t w = -1, h = -1;
    ASSERT_TRUE(fonts_.LoadFont(name, w, h));
    ImageCanvas c(100, 300, kWhite);
    const char last = static_cast<char>('0' + 21);
    // An offset is still given for a record that is cut off, so drawing and measuring must check
    // its end as well as its start.
    EXPECT_EQ(fonts_.GlyphOffset(static_cast<unsigned char>(last)), 21 * 766);
    EXPECT_EQ(fonts_.DrawLetter(std::string(1, last), c, 0, 0), 0);
    EXPECT_EQ(fonts_.LetterWidth(std::string(1, last)), 0);
    EXPECT_EQ(fonts_.DrawLetter(std::string(1, static_cast<char>('0' + 22)), c, 0, 0), 0);
    for (Color p : c.pixels()) ASSERT_EQ(p, kWhite);
    // The first record lies wholly inside the buffer and still draws, so one bad record does not
    // spoil the font.
    EXPECT_GT(fonts_.DrawLetter("0", c, 0, 0), 0);
}

TEST_F(FontFolder, ShortAndOversizedFilesStayInsideTheBuffers) {
    // A head that promises more than the file holds.
    std::string name = write("CustomFonts/Short.CFF", std::string("\x00\xFF\x08\x08", 4) + "AB");
    int32_t w = -1, h = -1;
    // The head counts 255 characters but only two bytes follow. The load still succeeds, and 'A'
    // has no record to draw.
    EXPECT_TRUE(fonts_.LoadFont(name, w, h));
    ImageCanvas c(20, 20, kWhite);
    EXPECT_EQ(fonts_.DrawLetter("A", c, 0, 0), 0);

    // An extended set far larger than the buffer.
    write("Extended/6x8L.CFF", std::string("\x00\x00\x18\xFF", 4) + std::string(40000, '\x55'));
    std::string idx;
    for (int i = 0; i < 3000; ++i) idx += std::string("\x01\x00", 2);
    // The extra byte leaves the index with an odd length, so its last code is incomplete.
    write("Extended/6x8L.IDX", idx + "\x05");
    fonts_.LoadFontByNum(FontS_6X8N);
    EXPECT_FALSE(messages_.empty());
    // `rfind` from position 0 can match only at the start, so this checks how the message begins.
    EXPECT_EQ(messages_.back().rfind("Error Loading Extended Font [", 0), 0u);
    // The base font stays usable after its extended set was refused.
    EXPECT_GT(fonts_.LetterWidth("A"), 0);
    EXPECT_EQ(fonts_.LetterWidth("\x01"), 0);
}

// ---- editing marks ----------------------------------------------------------------

TEST(FontMarks, CursorLineInvertsAndErases) {
    classFontMaster f;
    ImageCanvas c(10, 12, kWhite);
    c.setDot(4, 3, 0);
    float height = 0;
    f.CycleIndexMarker(c, true, 4, 0, height);
    EXPECT_EQ(height, 12.0f);
    // Showing the line inverts each dot of the column, so the black dot in row 3 turns white while
    // the others turn black.
    for (int y = 0; y < 12; ++y) EXPECT_EQ(c.dot(4, y), y == 3 ? kWhite : 0u) << y;
    EXPECT_EQ(c.dot(3, 0), kWhite);
    // Hiding paints the column white and does not invert it again: the black dot that stood in row
    // 3 is not brought back.
    f.CycleIndexMarker(c, false, 4, 0, height);
    for (int y = 0; y < 12; ++y) EXPECT_EQ(c.dot(4, y), kWhite) << y;
}

TEST(FontMarks, SelectionBoxInvertsAndRestores) {
    classFontMaster f;
    ImageCanvas c(20, 20, kWhite);
    c.setDot(5, 5, kInk);
    const auto before = c.pixels();
    // The box covers columns 2 to 7 and rows 3 to 6, width and height counted from its corner, so
    // (8, 6) and (7, 7) lie just outside.
    f.HilightSelection(c, true, 2, 3, 6, 4);
    EXPECT_EQ(c.dot(2, 3), 0u);
    EXPECT_EQ(c.dot(7, 6), 0u);
    EXPECT_EQ(c.dot(5, 5), ~kInk & 0xFFFFFFu);
    EXPECT_EQ(c.dot(8, 6), kWhite);
    EXPECT_EQ(c.dot(7, 7), kWhite);
    // Unlike the cursor line, the box is inverted a second time, which restores the dots beneath;
    // this needs the same position and size in both calls.
    f.HilightSelection(c, false, 2, 3, 6, 4);
    EXPECT_EQ(c.pixels(), before);
    // A box of no width changes nothing.
    f.HilightSelection(c, true, 2, 3, 0, 4);
    EXPECT_EQ(c.pixels(), before);
}

TEST(FontProperties, StartValuesAndMagnifiedSizes) {
    classFontMaster f;
    EXPECT_EQ(f.MagTimes(), 1);
    EXPECT_EQ(f.FontColor(), 0u);
    EXPECT_FALSE(f.UseNewFont());
    EXPECT_FALSE(f.UseNew16x16());
    f.DisplayWidth(96);
    f.MagTimes(3);
    // The width is kept unmagnified and multiplied when read, so a value set at 1 time follows a
    // later change: 96 * 3 = 288. The 6 x 8 start size gives 18 and 24 the same way.
    EXPECT_EQ(f.DisplayWidth(), 288);
    EXPECT_EQ(f.FontWidth(), 18);
    EXPECT_EQ(f.FontHeight(), 24);
    ImageCanvas c(4, 4, kWhite);
    EXPECT_EQ(f.DrawLetter("", c, 0, 0), 0);
    EXPECT_EQ(f.LetterWidth("AB"), 0);
}

}  // namespace
}  // namespace lumi
