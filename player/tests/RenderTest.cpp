// Golden-frame tests of the renderer on small displays, on a fake clock.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "player/Player.h"
#include "player/draw/Renderer.h"
#include "player/window/PlayerWindow.h"

namespace lumi::player {
namespace {

namespace fs = std::filesystem;

const Rgb kWhite{255, 255, 255}, kBlack{}, kRed{0, 0, 255}, kGreen{0, 255, 0};

void put16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 255);
    s += static_cast<char>((v >> 8) & 255);
}
void put32(std::string& s, unsigned v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// A Windows bitmap: rows given top first as colour per pixel (24-bit), or a
// raw pixel-data string with the bit count given.
std::string bmp(int w, int h, int bits, const std::string& pixels, const std::string& palette = {},
                unsigned compression = 0) {
    std::string s = "BM";
    put32(s, 0);
    put32(s, 0);
    put32(s, static_cast<unsigned>(54 + palette.size()));
    put32(s, 40);
    put32(s, static_cast<unsigned>(w));
    put32(s, static_cast<unsigned>(h));
    put16(s, 1);
    put16(s, static_cast<unsigned>(bits));
    put32(s, compression);
    for (int i = 0; i < 5; ++i) put32(s, 0);
    return s + palette + pixels;
}

// 24-bit pixel data, bottom row first; pixel (x, yTop) = f(x, yTop).
template <class F>
std::string pixels24(int w, int h, F f) {
    std::string s;
    const int stride = (24 * w + 31) / 32 * 4;
    for (int r = h - 1; r >= 0; --r) {
        std::string row;
        for (int x = 0; x < w; ++x) {
            const Rgb c = f(x, r);
            row += static_cast<char>(c.b);
            row += static_cast<char>(c.g);
            row += static_cast<char>(c.r);
        }
        row.resize(static_cast<std::size_t>(stride), '\0');
        s += row;
    }
    return s;
}

class Render : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("lumi_render_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "BMP");
        RenderHost h;
        h.present = [this](const Frame& f) { shown.push_back(f); };
        h.nowMs = [this] { return now; };
        h.sleepMs = [this](int ms) { now += ms; };
        h.variable = [this](char kind, int n, VarField& out) {
            if (kind == 'T' && n == 1) {
                out = var1;
                return true;
            }
            if (kind == 'N' && n == 1) {
                out.text = "42";
                return true;
            }
            return kind == 'T';
        };
        h.liveField = [](char kind, char) {
            return kind == 'H' ? std::string("1234") : std::string();
        };
        r = std::make_unique<Renderer>(h);
        r->setFolder(dir.string() + "/");
        r->resize(32, 16);
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    int lit(const Frame& f, Rgb c, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
        if (x1 < 0) x1 = r->width() - 1;
        if (y1 < 0) y1 = r->height() - 1;
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += r->dot(f, x, y) == c;
        return n;
    }

    fs::path dir;
    std::unique_ptr<Renderer> r;
    std::vector<Frame> shown;
    std::int64_t now = 0;
    VarField var1{"V", 0, 0};
};

// ---------------------------------------------------------------- pictures

TEST_F(Render, SmallPictureLandsTopLeftAndTheRestStays) {
    write(dir / "BMP/A.BMP",
          bmp(8, 4, 24, pixels24(8, 4, [](int x, int y) { return (x + y) % 2 ? kRed : kGreen; })));
    r->FillFrame(r->work, 0, 0, 255);  // blue background stays
    ASSERT_EQ(r->LoadBitmapFile((dir / "BMP/A.BMP").string(), r->work), 0);
    EXPECT_EQ(r->dot(r->work, 0, 0), kGreen);
    EXPECT_EQ(r->dot(r->work, 1, 0), kRed);
    EXPECT_EQ(r->dot(r->work, 7, 3), kGreen);
    EXPECT_EQ(r->dot(r->work, 8, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(r->dot(r->work, 0, 4), (Rgb{255, 0, 0}));
}

TEST_F(Render, TallWidePictureIsClippedToItsTopLeft) {
    // 40 x 24 on 32 x 16: pixel value encodes its place.
    write(dir / "BMP/B.BMP",
          bmp(40, 24, 24, pixels24(40, 24, [](int x, int y) {
                  return Rgb{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7};
              })));
    ASSERT_EQ(r->LoadBitmapFile((dir / "BMP/B.BMP").string(), r->work), 0);
    EXPECT_EQ(r->dot(r->work, 0, 0), (Rgb{0, 0, 7}));
    EXPECT_EQ(r->dot(r->work, 31, 15), (Rgb{31, 15, 7}));
}

TEST_F(Render, BitDepthsAndRefusals) {
    // 1 bit, palette black and white: a checker of bytes 0xAA.
    std::string pal1 = std::string("\0\0\0\0", 4) + std::string("\xFF\xFF\xFF\0", 4);
    std::string px1;
    for (int r2 = 0; r2 < 16; ++r2) px1 += std::string("\xAA\xAA\xAA\xAA", 4);
    write(dir / "BMP/C.BMP", bmp(32, 16, 1, px1, pal1));
    ASSERT_EQ(r->LoadBitmapFile((dir / "BMP/C.BMP").string(), r->work), 0);
    EXPECT_EQ(lit(r->work, kWhite), 32 * 16 / 2);
    EXPECT_EQ(r->dot(r->work, 0, 0), kWhite);
    // 16 bit 0x7FFF becomes 248, 248, 248.
    std::string px16;
    for (int i = 0; i < 2; ++i) px16 += std::string("\xFF\x7F\xFF\x7F", 4);
    write(dir / "BMP/D.BMP", bmp(2, 2, 16, px16));
    ASSERT_EQ(r->LoadBitmapFile((dir / "BMP/D.BMP").string(), r->work), 0);
    EXPECT_EQ(r->dot(r->work, 0, 0), (Rgb{248, 248, 248}));
    // 8 bit with a Windows palette takes red from the third byte.
    std::string pal8(1024, '\0');
    pal8[4 * 5 + 2] = '\x40';
    write(dir / "BMP/E.BMP", bmp(4, 1, 8, std::string("\x05\x05\x05\x05", 4), pal8));
    ASSERT_EQ(r->LoadBitmapFile((dir / "BMP/E.BMP").string(), r->work), 0);
    EXPECT_EQ(r->dot(r->work, 0, 0), (Rgb{0, 0, 0x40}));
    // Too wide, compressed, not a bitmap, missing.
    write(dir / "BMP/F.BMP", bmp(640, 1, 24, std::string(1920, '\0')));
    EXPECT_EQ(r->LoadBitmapFile((dir / "BMP/F.BMP").string(), r->work), -975);
    write(dir / "BMP/G.BMP", bmp(8, 1, 8, std::string(8, '\0'), std::string(1024, '\0'), 1));
    EXPECT_EQ(r->LoadBitmapFile((dir / "BMP/G.BMP").string(), r->work), -975);
    write(dir / "BMP/H.BMP", "XX" + std::string(60, '\0'));
    EXPECT_EQ(r->LoadBitmapFile((dir / "BMP/H.BMP").string(), r->work), -985);
    EXPECT_EQ(r->LoadBitmapFile((dir / "BMP/NONE.BMP").string(), r->work), -1);
    // A file cut short keeps what was read.
    write(dir / "BMP/I.BMP", bmp(8, 8, 24, std::string(10, '\0')));
    EXPECT_EQ(r->LoadBitmapFile((dir / "BMP/I.BMP").string(), r->work), -987);
}

// A bitmap with a negative height stores its rows top first; it shows the
// same picture as the bitmap stored bottom first. Each dot's colour tells its
// place, so a picture turned over shows.
TEST_F(Render, PicturesStoredTopFirstShowRightSideUp) {
    struct Case {
        const char* what;
        int w, h;
        const char* code;  // a picture placement, or none for the whole picture
    };
    const Case cases[] = {
        {"smaller than the display", 8, 4, nullptr},
        {"taller and wider than the display", 40, 24, nullptr},
        {"a part placed by a coded text", 20, 12, "002003005001010006"},
    };
    auto colour = [](int x, int y) {
        return Rgb{static_cast<std::uint8_t>(6 * x), static_cast<std::uint8_t>(10 * y + 1), 7};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string up = pixels24(c.w, c.h, colour);
        const std::size_t stride = up.size() / static_cast<std::size_t>(c.h);
        std::string down;
        for (int row = c.h - 1; row >= 0; --row)
            down += up.substr(static_cast<std::size_t>(row) * stride, stride);
        write(dir / "BMP/UP.BMP", bmp(c.w, c.h, 24, up));
        write(dir / "BMP/DOWN.BMP", bmp(c.w, -c.h, 24, down));
        Frame pictures[2];
        for (int n = 0; n < 2; ++n) {
            const char* name = n ? "DOWN.BMP" : "UP.BMP";
            if (c.code) {
                int done = 1;
                std::string t = std::string("\x1EY") + c.code + name + "\x1E\x1A";
                r->RenderCodedText(0, 0, t, r->work, 0, done);
            } else {
                r->FillFrame(r->work, 0, 0, 0);
                ASSERT_EQ(r->LoadBitmapFile((dir / "BMP" / name).string(), r->work), 0);
            }
            pictures[n] = r->work;
        }
        EXPECT_GT(lit(pictures[0], colour(3, 3)), 0);
        int wrong = 0;
        for (int y = 0; y < r->height(); ++y)
            for (int x = 0; x < r->width(); ++x)
                wrong += !(r->dot(pictures[1], x, y) == r->dot(pictures[0], x, y));
        EXPECT_EQ(wrong, 0);
    }
}

// ---------------------------------------------------------------- text

TEST_F(Render, TextInEachBuiltInFontWithColour) {
    for (int font : {0, 1, 2, 21, 22}) {
        r->SelectFont(font);
        r->FillFrame(r->work, 0, 0, 0);
        r->SetTextColour(kRed);
        const int w = r->DrawGlyph(r->work, 0, 0, 0, 'H');
        EXPECT_GT(w, 2) << font;
        EXPECT_LE(w, r->cellWidth()) << font;
        EXPECT_GT(lit(r->work, kRed), 4) << font;
        EXPECT_EQ(lit(r->work, kRed) + lit(r->work, kBlack), 32 * 16) << font;
    }
    r->SelectFont(1);
    EXPECT_EQ(r->fontHeight(), 16);
    // A 16-dot font adds 3 dots after the glyph's own width.
    EXPECT_EQ(r->glyphWidth('!') >= 3, true);
}

// The 8-dot tables hold the editor's letters: code "0" its 6 x 8 font, "2"
// its 5 x 8, "7" its 4 x 8 and "8" its bold 6 x 8 ("A" row by row).
TEST_F(Render, EightDotFontsDrawTheEditorsLetters) {
    struct Case {
        int font, width;
        std::uint8_t rows[8];
    };
    const Case cases[] = {
        {0, 6, {0x20, 0x50, 0x88, 0xF8, 0x88, 0x88, 0x00, 0x00}},
        {2, 5, {0x00, 0x60, 0x90, 0x90, 0xF0, 0x90, 0x90, 0x00}},
        {21, 4, {0x00, 0x00, 0x40, 0xA0, 0xE0, 0xA0, 0xA0, 0x00}},
        {22, 6, {0x00, 0x70, 0xD8, 0xD8, 0xF8, 0xD8, 0xD8, 0x00}},
    };
    for (const Case& c : cases) {
        r->SelectFont(c.font);
        r->FillFrame(r->work, 0, 0, 0);
        r->SetTextColour(kWhite);
        EXPECT_EQ(r->DrawGlyph(r->work, 0, 0, 0, 'A'), c.width) << c.font;
        for (int y = 0; y < 8; ++y) {
            std::uint8_t row = 0;
            for (int x = 0; x < 8; ++x)
                if (r->dot(r->work, x, y) == kWhite) row |= static_cast<std::uint8_t>(0x80 >> x);
            EXPECT_EQ(row, c.rows[y]) << c.font << " row " << y;
        }
    }
}

TEST_F(Render, MissingFontFilesFallBack) {
    r->SelectFont(3);
    EXPECT_EQ(r->fontNumber(), 1);
    r->SelectFont(31);
    EXPECT_EQ(r->fontNumber(), 0);
    r->SelectFont(32);
    EXPECT_EQ(r->fontNumber(), 1);
    r->SelectFont(9);  // no custom font registered
    EXPECT_EQ(r->fontNumber(), 0);
}

TEST_F(Render, CentringMeasuresInTheExtendedFont) {
    // An 8-dot extended font whose glyphs are three dots wide.
    std::string f(100, '\0');
    for (int c = 0; c < 96; ++c) f += std::string(1, 3) + std::string(8, '\xE0');
    fs::create_directories(dir / "FONT");
    write(dir / "FONT/EXTND08.CFF", f);
    int done = 0;
    std::string t =
        "\x0F\x1C"
        "eAAAA\x1C"
        "0";
    r->RenderCodedText(0, 0, t, r->work, 0, done);
    EXPECT_EQ(lit(r->work, kWhite, 0, 0, 9, 7), 0);
    EXPECT_EQ(lit(r->work, kWhite, 10, 0, 21, 7), 4 * 3 * 8);
    EXPECT_EQ(lit(r->work, kWhite, 22, 0, 31, 7), 0);
    // After the line the measuring font is the one in use again.
    EXPECT_EQ(r->fontNumber(), 0);
}

TEST_F(Render, CustomFontDrawsFromItsCharacterList) {
    // 3 characters "ABC", cell 8, height 8: glyph 0 one dot, 1 two rows, 2 full.
    std::string f = std::string("\x1E\x01", 2) +
                    "\x0C\x03\x08\x08"
                    "ABC";
    f += std::string(1, 8) + std::string("\x80\0\0\0\0\0\0\0", 8);
    f += std::string(1, 8) + std::string("\xFF\xFF\0\0\0\0\0\0", 8);
    f += std::string(1, 8) + std::string(8, '\xFF');
    fs::create_directories(dir / "FONT");
    write(dir / "FONT/MY.CFF", f);
    ASSERT_TRUE(r->registerCustomFont("MY.CFF"));
    r->SelectFont(5);
    EXPECT_EQ(r->fontNumber(), 5);
    auto draw = [&](char c) {
        r->FillFrame(r->work, 0, 0, 0);
        r->DrawGlyph(r->work, 0, 0, 0, static_cast<std::uint8_t>(c));
        return lit(r->work, kWhite);
    };
    EXPECT_EQ(draw('A'), 1);
    EXPECT_EQ(draw('B'), 16);
    EXPECT_EQ(draw('C'), 64);
    EXPECT_EQ(draw('D'), 1);  // missing: the first glyph
}

TEST_F(Render, CodedTextColourBlinkAndVariable) {
    int done = 0;
    // Red "A", blinking green "B", then text variable 1 in white.
    std::string t = std::string(
                        "\x12"
                        "A\x07\x0B"
                        "B\x0B\x1E\x0F",
                        8) +
                    "\x1E\x41";
    std::string copy = t;
    EXPECT_EQ(r->RenderCodedText(0, 0, copy, r->work, 0, done), 1);
    EXPECT_GT(lit(r->work, kRed, 0, 0, 7, 7), 3);
    const int greenNormal = lit(r->work, kGreen);
    EXPECT_GT(greenNormal, 3);
    const int whiteNormal = lit(r->work, kWhite);
    EXPECT_GT(whiteNormal, 3);  // the variable "V"
    copy = t;
    EXPECT_EQ(r->RenderCodedText(0, 0, copy, r->blink, 1, done), 1);
    EXPECT_EQ(lit(r->blink, kGreen), 0);  // the blink phase hides "B"
    EXPECT_GT(lit(r->blink, kRed), 3);
    EXPECT_EQ(lit(r->blink, kWhite), whiteNormal);
}

// The hidden phase of blinking letters over a transparent background leaves
// the picture as it is; the shown phase draws the letters.
TEST_F(Render, HiddenBlinkLettersOverATransparentBackgroundLeaveThePicture) {
    r->FillFrame(r->screen, 255, 0, 0);
    r->shownFrame = &r->screen;
    const std::string text =
        "\x1E\x01\x18\x1F\x0B"
        "BLINK";
    int done = 1;
    std::string copy = text;
    EXPECT_EQ(r->RenderCodedText(0, 0, copy, r->blink, 1, done), 1);
    EXPECT_EQ(lit(r->blink, kRed), 512);
    copy = text;
    r->RenderCodedText(0, 0, copy, r->work, 0, done);
    EXPECT_GT(lit(r->work, kWhite), 10);
    EXPECT_EQ(lit(r->work, kRed) + lit(r->work, kWhite), 512);
}

// The status texts take the extended colour codes and the background code.
TEST_F(Render, StatusTextColourAndBackgroundCodes) {
    struct Case {
        const char* text;
        Rgb letters, back;
    };
    const Case cases[] = {
        {"\x1E\x08"
         "M",
         kGreen, kBlack},
        {"\x18\x12\x1E\x0F"
         "M",
         kWhite, kRed},
        {"\x18\x1E\x09\x07"
         "M",
         kGreen, Rgb{255, 0, 0}},
    };
    for (const auto& c : cases) {
        r->FillFrame(r->screen, 0, 0, 0);
        r->SetTextColour(kWhite);
        r->SetBackColour(kBlack);
        r->DrawStatusText(c.text);
        const int w = r->glyphWidth('M');  // the columns the glyph paints
        const int letters = lit(r->screen, c.letters, 0, 0, w - 1, 7);
        EXPECT_GT(letters, 4) << c.text;
        EXPECT_EQ(letters + lit(r->screen, c.back, 0, 0, w - 1, 7), 8 * w) << c.text;
    }
}

TEST_F(Render, TabTableDefinitionIsNotDrawn) {
    RenderHost h;
    h.tabTable = [](const std::uint8_t* t, std::size_t len) {
        std::size_t n = 0;
        while (n < len && (t[n] == ',' || (t[n] >= '0' && t[n] <= '9'))) ++n;
        return n;
    };
    Renderer tabs(h);
    tabs.resize(32, 16);
    int done = 0;
    std::string t =
        "\x08"
        "110,20,30";
    tabs.RenderCodedText(0, 0, t, tabs.work, 0, done);
    int lit = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) lit += !(tabs.dot(tabs.work, x, y) == kBlack);
    EXPECT_EQ(lit, 0);
}

TEST_F(Render, VariableColourAttributesAndScrollExpansion) {
    var1 = VarField{"V", 0x20, 2};  // inverse, green
    int done = 0;
    std::string t =
        "\x12"
        "A\x1E\x41"
        "B\x1E\x55"
        "07";
    EXPECT_EQ(r->RenderCodedText(0, 0, t, r->work, 0, done), 1);
    const int wA = r->glyphWidth('A'), wV = r->glyphWidth('V');
    // "V" inverse in green: its background cells are green.
    EXPECT_GT(lit(r->work, kGreen, wA, 0, wA + wV - 1, 7), 20);
    // "B" after it is red again; counter 7 does not exist and draws nothing.
    EXPECT_GT(lit(r->work, kRed, wA + wV, 0, 31, 7), 3);
    const std::string s =
        "\x1B"
        "000000"
        "x\x1E\x41"
        "y\x1B";
    r->SetUpScroll(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    EXPECT_EQ(r->scrollText().substr(0, 8), std::string("x\x07\x11V\x11\x1E\x0Fy", 8));
    EXPECT_EQ(Renderer::EncodeColourCode({1, 2, 3}), std::string("\x1E\x5A"
                                                                 "003002001"));
    EXPECT_EQ(Renderer::EncodeColourCode(kRed), "\x12");
}

TEST_F(Render, CentredLineWithAFieldIsCentred) {
    int done = 0;
    std::string t = "\x0F\x1E\x14";  // centred 24-hour time "1234"
    r->RenderCodedText(0, 0, t, r->work, 0, done);
    const int w = r->glyphWidth('1') + r->glyphWidth('2') + r->glyphWidth('3') + r->glyphWidth('4');
    const int left = (32 - w) / 2;
    EXPECT_EQ(lit(r->work, kWhite, 0, 0, left - 1, 7), 0);
    EXPECT_GT(lit(r->work, kWhite, left, 0, left + w - 1, 7), 8);
    EXPECT_EQ(lit(r->work, kWhite, left + w + 1, 0, 31, 7), 0);
}

TEST_F(Render, CountdownSecondWaitAndBlankCode) {
    int blanks = 0;
    r->host().blankScreen = [&] { ++blanks; };
    r->host().countdownSecond = [this] { return static_cast<int>(59 - now / 1000 % 60); };
    now = 400;
    int done = 0;
    std::string t =
        "\x1E\x0D"
        "7A\x1E\x0C"
        "2\x1E\x0C"
        "1";
    r->RenderCodedText(0, 0, t, r->work, 0, done);
    // The wait ended with the countdown's next second.
    EXPECT_GE(now, 1000);
    EXPECT_LT(now, 1100);
    EXPECT_EQ(blanks, 1);
    // Only "A" is drawn: the parameters are no text.
    const Frame drawn = r->work;
    std::string a = "A";
    r->RenderCodedText(0, 0, a, r->work, 0, done);
    EXPECT_EQ(drawn, r->work);
    // A clock that does not move does not hold the text for ever.
    r->host().countdownSecond = [] { return 5; };
    now = 0;
    std::string t2 =
        "\x1E\x0D"
        "7";
    r->RenderCodedText(0, 0, t2, r->work, 0, done);
    EXPECT_GE(now, 1500);
    EXPECT_LT(now, 1600);
}

TEST_F(Render, FontDefinitionTextIsNotDrawn) {
    int done = 0;
    std::string t = "\x0C\x03\x08\x08";
    EXPECT_EQ(r->RenderCodedText(0, 0, t, r->work, 0, done), 2);
}

TEST_F(Render, InverseLineFeedBorderAndClearFrame) {
    int done = 0;
    std::string t =
        "\x01"
        "1\x11"
        "I\x11\n\x17";
    r->SetTextColour(kWhite);
    EXPECT_EQ(r->RenderCodedText(0, 0, t, r->work, 0, done), 0);
    // Code 23 filled everything white after the rest.
    EXPECT_EQ(lit(r->work, kWhite), 32 * 16);
    std::string t2 =
        "\x01"
        "1";
    EXPECT_EQ(r->RenderCodedText(0, 0, t2, r->work, 0, done), 0);
    EXPECT_EQ(lit(r->work, kWhite), 2 * 32 + 2 * 14);  // one-dot border
}

// A line feed in a text window goes to the window's next line: the picture
// is the one of the same lines placed at their rows in dots.
TEST_F(Render, LineFeedInATextWindowGoesToItsNextLine) {
    int done = 1;
    std::string inWindow = std::string("\x1Ew000004999999") + "AB\n\rCD";
    std::string placed = std::string("\x1EX004000") + "AB" + "\x1EX012000" + "CD";
    r->RenderCodedText(0, 0, inWindow, r->work, 0, done);
    const Frame window = r->work;
    r->RenderCodedText(0, 0, placed, r->work, 0, done);
    EXPECT_GT(lit(r->work, kWhite, 0, 12, 31, 15), 0);
    EXPECT_TRUE(window == r->work);
}

// ---------------------------------------------------------------- scroll

TEST_F(Render, ScrollRepeatsAndEnds) {
    r->autoTextRepeat = 3;
    const std::string t = std::string(
        "\x1B"
        "000002"
        "HI\x1B");
    const std::size_t used =
        r->SetUpScroll(reinterpret_cast<const std::uint8_t*>(t.data()), t.size());
    EXPECT_GT(used, 0u);
    // The text plus spaces enough to leave the 16-dot band.
    const int textWidth =
        r->glyphWidth('H') + r->glyphWidth('I') +
        r->glyphWidth(' ') * ((16 + r->SpaceGlyphWidth() - 1) / r->SpaceGlyphWidth());
    int steps = 0;
    shown.clear();
    while (r->ScrollStep() == 1 && steps < 10000) ++steps;
    // One column a step, plus one restart step per repeat turn.
    EXPECT_EQ(steps, 3 * textWidth + 2);
    EXPECT_EQ(static_cast<int>(shown.size()), 3 * textWidth);
    // After the last column the band is blank again (the spaces went through).
    EXPECT_EQ(lit(shown.back(), kWhite), 0);
    // Somewhere in between the letters were in the band and only there.
    int most = 0;
    for (const auto& f : shown) most = std::max(most, lit(f, kWhite));
    EXPECT_GT(most, 8);
    for (const auto& f : shown) EXPECT_EQ(lit(f, kWhite, 16, 0, 31, 15), 0);
}

TEST_F(Render, ScrollWithBadHeaderIsRefused) {
    const std::string t =
        "\x1B"
        "0";
    EXPECT_EQ(r->SetUpScroll(reinterpret_cast<const std::uint8_t*>(t.data()), t.size()), 0u);
    const std::string t2 =
        "\x1B"
        "009900HI\x1B";  // column 99 is off the display
    EXPECT_EQ(r->SetUpScroll(reinterpret_cast<const std::uint8_t*>(t2.data()), t2.size()), 0u);
}

// A scroll window refused while another scroll runs (its column is off the
// display) leaves the running one's window and text as they were.
TEST_F(Render, RefusedScrollLeavesTheRunningOneIntact) {
    const std::string first = std::string("\x1B") + "000000" + std::string(40, 'A') + "\x1B";
    ASSERT_GT(r->SetUpScroll(reinterpret_cast<const std::uint8_t*>(first.data()), first.size()),
              0u);
    const std::string text = r->scrollText();
    for (int s = 0; s < 20; ++s) ASSERT_EQ(r->ScrollStep(), 1);
    const std::string second = std::string("\x1B") + "000500B\x1B";  // column 5: dot 40 of 32
    EXPECT_EQ(r->SetUpScroll(reinterpret_cast<const std::uint8_t*>(second.data()), second.size()),
              0u);
    EXPECT_EQ(r->scrollText(), text);
    int steps = 0;
    shown.clear();
    while (r->ScrollStep() == 1 && steps < 100000) ++steps;
    EXPECT_LT(steps, 100000);
    EXPECT_GT(steps, 200);
    for (const auto& f : shown) ASSERT_EQ(f.size(), 32u * 16u * 3u);
}

TEST_F(Render, ScrollTextKeepsAnRgbColourCode) {
    var1 = VarField{"V", 0, 1};  // red
    const std::string t =
        "\x1B"
        "000000"
        "\x1E\x5A"
        "000200000"
        "H\x1E\x41"
        "I\x1B";
    ASSERT_GT(r->SetUpScroll(reinterpret_cast<const std::uint8_t*>(t.data()), t.size()), 0u);
    // The variable's red is followed by the text's own colour again.
    EXPECT_EQ(r->scrollText().substr(0, 26), std::string("\x1E\x5A"
                                                         "000200000"
                                                         "H\x12V\x1E\x5A"
                                                         "000200000"
                                                         "I"));
    const Rgb green200{0, 200, 0};
    int most = 0, red = 0;
    while (r->ScrollStep() == 1 && shown.size() < 2000) {
        most = std::max(most, lit(shown.back(), green200));
        red = std::max(red, lit(shown.back(), kRed));
    }
    EXPECT_GT(most, 8);
    EXPECT_GT(red, 4);
}

TEST_F(Render, ScrollFontCodes) {
    // A plain font code selects the scroll's font; an extended one is kept in
    // the text up to the next font code, which is kept as well.
    const std::string t =
        "\x1B"
        "000000"
        "\x1C"
        "1A\x1C"
        "eB\x1C"
        "0C\x1C"
        "2D\x1B";
    ASSERT_GT(r->SetUpScroll(reinterpret_cast<const std::uint8_t*>(t.data()), t.size()), 0u);
    EXPECT_EQ(r->fontNumber(), 2);
    EXPECT_EQ(r->scrollText().substr(0, 8), std::string("A\x1C"
                                                        "eB\x1C"
                                                        "0CD"));
}

// With transparent on, only the letters move: the picture behind the band
// stays where it is, step after step, past a whole band width.
TEST_F(Render, TransparentScrollLeavesThePictureBehindInPlace) {
    auto picture = [](int x, int y) {
        return Rgb{static_cast<std::uint8_t>(40 + 5 * x), static_cast<std::uint8_t>(30 + 7 * y),
                   90};
    };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) r->setDot(r->work, x, y, picture(x, y));
    r->transparent = true;
    const std::string t = std::string(
        "\x1B"
        "000000"
        "HI\x1B");
    ASSERT_GT(r->SetUpScroll(reinterpret_cast<const std::uint8_t*>(t.data()), t.size()), 0u);
    shown.clear();
    int steps = 0;
    while (r->ScrollStep() == 1 && steps < 10000) ++steps;
    ASSERT_GT(shown.size(), 40u);  // more than a band width of steps
    int letters = 0, moved = 0;
    for (const auto& f : shown)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) {
                const Rgb d = r->dot(f, x, y);
                if (d == kWhite)
                    ++letters;
                else
                    moved += !(d == picture(x, y));
            }
    EXPECT_GT(letters, 0);
    EXPECT_EQ(moved, 0);
}

// On a display turned by 180 degrees frame memory holds the upright picture,
// a still text and a scroll alike, and the show routine turns it whole: both
// read the same way, as the upright picture turned.
TEST_F(Render, StillTextAndScrollOnATurnedDisplayAreTheUprightPictureTurned) {
    auto run = [&](bool turned) {
        r->setRotate180(turned);
        r->FillFrame(r->work, 0, 0, 0);
        r->SetTextColour(kRed);
        r->DrawGlyph(r->work, 0, 0, 0, 'F');
        r->SetTextColour(kWhite);
        const std::string t = std::string(
            "\x1B"
            "010000"
            "AB\x1B");
        EXPECT_GT(r->SetUpScroll(reinterpret_cast<const std::uint8_t*>(t.data()), t.size()), 0u);
        shown.clear();
        for (int s = 0; s < 24; ++s) r->ScrollStep();
        return shown;
    };
    const auto upright = run(false);
    const auto turned = run(true);
    ASSERT_EQ(upright.size(), turned.size());
    ASSERT_FALSE(upright.empty());
    EXPECT_GT(lit(upright.back(), kRed, 0, 0, 7, 7), 4);
    EXPECT_GT(lit(upright.back(), kWhite, 0, 8, 31, 15), 8);
    for (std::size_t i = 0; i < upright.size(); ++i) {
        EXPECT_TRUE(turned[i] == upright[i]) << i;
        EXPECT_TRUE(FrameToImage(turned[i], 32, 16, true) ==
                    FrameToImage(upright[i], 32, 16, false).mirrored(true, true))
            << i;
    }
}

// An extended font whose file is missing leaves the scroll in its own font:
// the letters behind the code scroll as they would without it.
TEST_F(Render, ScrollKeepsItsFontWhenTheExtendedFontIsMissing) {
    auto run = [&](const std::string& body) {
        r->SelectFont(0);
        r->FillFrame(r->work, 0, 0, 0);
        const std::string t = "\x1B" + std::string("000000") + body + "\x1B";
        EXPECT_GT(r->SetUpScroll(reinterpret_cast<const std::uint8_t*>(t.data()), t.size()), 0u);
        shown.clear();
        int steps = 0;
        while (r->ScrollStep() == 1 && steps < 10000) ++steps;
        return shown;
    };
    const auto plain = run("ABC");
    const auto coded =
        run("A\x1C"
            "EB\x1C"
            "0C");
    EXPECT_EQ(r->fontNumber(), 0);
    ASSERT_EQ(plain.size(), coded.size());
    for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_TRUE(plain[i] == coded[i]) << i;
}

// ---------------------------------------------------------------- effects

struct EffectCase {
    const char* name;
    int code;
    int total;
    // Dots of the new (white) picture on the screen after step k.
    int afterFirst, afterMiddle;
};

class Effects : public Render, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(Effects, FirstMiddleAndLastStep) {
    const auto& c = GetParam();
    r->FillFrame(r->screen, 0, 0, 0);
    r->FillFrame(r->work, 255, 255, 255);
    ASSERT_EQ(r->SetUpEffect(c.code), 0);
    EXPECT_EQ(static_cast<int>(r->effectTotal()), c.total);
    EXPECT_EQ(r->EffectStep(c.code), 0);
    EXPECT_EQ(lit(r->screen, kWhite), c.afterFirst);
    for (int k = 1; k < c.total / 2; ++k) r->EffectStep(c.code);
    EXPECT_EQ(lit(r->screen, kWhite), c.afterMiddle);
    int guard = 0;
    while (r->EffectStep(c.code) == 0 && guard++ < 100000) {
    }
    EXPECT_EQ(lit(r->screen, kWhite), 32 * 16);
    EXPECT_EQ(lit(shown.back(), kWhite), 32 * 16);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Effects,
    ::testing::Values(
        EffectCase{"jump_on", 1, 1, 512, 512}, EffectCase{"wipe_lr", 13, 32, 16, 256},
        EffectCase{"wipe_rl", 18, 32, 16, 256}, EffectCase{"curtain_on", 3, 16, 32, 256},
        EffectCase{"curtain_off", 4, 16, 32, 256}, EffectCase{"shift_lr", 14, 32, 16, 256},
        EffectCase{"shift_tb", 16, 16, 32, 256}, EffectCase{"drop_on", 22, 16, 32, 256},
        EffectCase{"venetian_on", 31, 8, 64, 256}, EffectCase{"vertical_on", 34, 8, 64, 256},
        EffectCase{"twinkle_on", 5, 64, 8, 256}, EffectCase{"open", 25, 16, 32, 256}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Render, StepCountsAndTimesOnA128x32Display) {
    r->resize(128, 32);
    struct {
        int code, total, time;
    } cases[] = {{13, 128, 14}, {14, 128, 4}, {5, 64, 24}, {9, 8, 114}, {37, 300, 29}};
    for (auto c : cases) {
        ASSERT_EQ(r->SetUpEffect(c.code), 0);
        EXPECT_EQ(static_cast<int>(r->effectTotal()), c.total) << c.code;
        EXPECT_EQ(static_cast<int>(r->effectStepTime()), c.time) << c.code;
    }
    EXPECT_EQ(r->SetUpEffect(7), -1);
    EXPECT_EQ(r->SetUpEffect(41), -1);
    r->resize(8, 32);
    ASSERT_EQ(r->SetUpEffect(3), 0);
    EXPECT_EQ(r->effectTotal(), 4u);
}

TEST_F(Render, DimOnFadesInAndLineDropOffOnALowDisplayEndsAtOnce) {
    r->FillFrame(r->screen, 0, 0, 0);
    r->FillFrame(r->work, 200, 200, 200);
    ASSERT_EQ(r->SetUpEffect(9), 0);
    r->EffectStep(9);  // 200 - 7*32 = clipped at 0
    EXPECT_EQ(r->dot(r->screen, 0, 0), kBlack);
    for (int k = 1; k < 7; ++k) r->EffectStep(9);
    EXPECT_EQ(r->dot(r->screen, 0, 0), (Rgb{168, 168, 168}));
    r->resize(16, 8);
    ASSERT_EQ(r->SetUpEffect(12), 0);
    EXPECT_EQ(r->effectTotal(), 34u);
    EXPECT_EQ(r->EffectStep(12), 0);
    EXPECT_EQ(r->EffectStep(12), 1);
}

// dim_off fades the picture out and ends on black, on the screen and in
// what was shown last.
TEST_F(Render, DimOffEndsOnBlack) {
    r->FillFrame(r->screen, 200, 200, 200);
    r->FillFrame(r->work, 200, 200, 200);
    shown.clear();
    r->RunExitEffect(10);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(lit(shown.back(), kBlack), 512);
    EXPECT_EQ(lit(r->screen, kBlack), 512);
    for (const auto& f : shown) EXPECT_LT(lit(f, Rgb{200, 200, 200}), 512);
}

// As an entry effect dim_off ends on the entry's picture, which then stays
// on the screen for the entry's delay.
TEST_F(Render, DimOffAsAnEntryEndsOnThePicture) {
    r->FillFrame(r->screen, 0, 0, 0);
    r->FillFrame(r->work, 200, 200, 200);
    shown.clear();
    r->RunEntryEffect(10);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(lit(shown.back(), Rgb{200, 200, 200}), 512);
    EXPECT_EQ(lit(r->screen, Rgb{200, 200, 200}), 512);
    EXPECT_EQ(lit(r->work, Rgb{200, 200, 200}), 512);
}

TEST_F(Render, ExitNoneKeepsThePictureAndExitsBlankFirst) {
    r->FillFrame(r->screen, 255, 255, 255);
    r->FillFrame(r->work, 255, 255, 255);
    r->RunExitEffect(0);
    EXPECT_EQ(lit(r->screen, kWhite), 512);
    r->RunExitEffect(13);
    EXPECT_EQ(lit(r->screen, kBlack), 512);
}

TEST_F(Render, PulseShowsFiveCyclesAndThePicture) {
    r->FillFrame(r->screen, 0, 0, 0);
    r->FillFrame(r->work, 255, 255, 255);
    shown.clear();
    r->RunEntryEffect(36);
    // Five bright-dark cycles of 16 phases, a brightening of 8, the end step.
    EXPECT_EQ(static_cast<int>(shown.size()), 5 * 16 + 8 + 1);
    EXPECT_EQ(lit(shown.back(), kWhite), 512);
}

// ---------------------------------------------------------------- entries and screens

TEST_F(Render, BlankEntryAndUnknownKind) {
    r->FillFrame(r->screen, 255, 255, 255);
    std::string name = "C:\\BMP\\BLANK";
    EXPECT_EQ(r->PlayEntry(name, 1000, 1, 2), 0);
    EXPECT_EQ(lit(r->screen, kBlack), 512);
    EXPECT_EQ(lit(shown.back(), kBlack), 512);
    std::string other = "C:\\BMP\\LOGO.JPG";
    shown.clear();
    EXPECT_EQ(r->PlayEntry(other, 1000, 1, 2), 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(other, dir.string() + "/BMP/LOGO.JPG");
}

TEST_F(Render, PictureEntryRunsEffectsAndDelay) {
    write(dir / "BMP/P.BMP", bmp(32, 16, 24, pixels24(32, 16, [](int, int) { return kGreen; })));
    std::string name = "C:\\BMP\\P.BMP";
    const auto t0 = now;
    EXPECT_EQ(r->PlayEntry(name, 2000, 13, 0), 0);
    EXPECT_GE(now - t0, 2000 + 32 * 18);
    EXPECT_EQ(lit(r->screen, kGreen), 512);
    std::string missing = "C:\\BMP\\NOPE.BMP";
    EXPECT_EQ(r->PlayEntry(missing, 2000, 13, 0), -1);
}

// What a file draws after an effect of its own reaches the face at the
// entry's end, without a second effect.
TEST_F(Render, DrawingAfterAnEffectInsideTheFileIsShown) {
    fs::create_directories(dir / "CMD");
    write(dir / "CMD/E.CMD", std::string("\x07") + "A" + "\x1e\x16" + "05" + "\x0a\x0d\x12" + "B");
    std::string name = "C:\\CMD\\E.CMD";
    shown.clear();
    EXPECT_EQ(r->PlayEntry(name, 0, 1, 0), 0);
    ASSERT_FALSE(shown.empty());
    EXPECT_GT(lit(shown.back(), kGreen), 0);
    EXPECT_GT(lit(shown.back(), kRed), 0);
}

TEST_F(Render, TextEntryRegistersFontDefinitionsOnce) {
    fs::create_directories(dir / "FONT");
    write(dir / "FONT/F1.CFF", std::string("\x0C\x01\x08\x08"
                                           "A\x08",
                                           6) +
                                   std::string(8, '\xFF'));
    for (int i = 0; i < 2; ++i) {
        std::string name = "C:\\FONT\\F1.CFF";
        EXPECT_EQ(r->PlayEntry(name, 0, 1, 0), -970);
    }
    EXPECT_EQ(r->customFontCount(), 1u);
}

TEST_F(Render, BlinkingTextEntryAlternatesPhases) {
    fs::create_directories(dir / "TEXT");
    write(dir / "TEXT/B.TXT",
          "\x0B"
          "B");
    std::string name = "C:\\TEXT\\B.TXT";
    shown.clear();
    r->blinkRate = 750;  // whatever the rate held, an entry blinks every 35 wait passes
    EXPECT_EQ(r->PlayEntry(name, 3000, 1, 0), 0);
    int on = 0, off = 0, changes = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const bool lt = lit(shown[i], kWhite) > 0;
        (lt ? on : off)++;
        if (i > 0 && lt != (lit(shown[i - 1], kWhite) > 0)) ++changes;
    }
    EXPECT_GT(on, 2);
    EXPECT_GT(off, 2);
    // 3 s of 15 ms passes: about 200 passes, a change each 35.
    EXPECT_GE(changes, 4);
}

TEST_F(Render, StatusScreenTexts) {
    Renderer::StatusInfo s;
    s.appName = "ZQX (2.18)";
    s.dipSw5 = 0xD0;
    const auto t = Renderer::StatusTexts(s, 128, 32);
    ASSERT_EQ(t.size(), 11u);
    EXPECT_EQ(t[1], "32x128");
    EXPECT_EQ(t[2], "ID=1");
    EXPECT_EQ(t[4], "MODEM");
    EXPECT_EQ(t[6], "BAUD=115200");
    EXPECT_EQ(t[7], "NETWORK=OFF");
    EXPECT_EQ(t[9], "LOG=ON");
    EXPECT_EQ(t[10], "CHIP=5030");
    s.serialPort = 3;
    EXPECT_EQ(Renderer::StatusTexts(s, 128, 32).size(), 10u);
}

TEST_F(Render, StatusScreensDrawEveryTextAndTheTestPatternEndsBlack) {
    Renderer::StatusInfo s;
    s.appName = "ZQX (2.18)";
    s.testPattern = 1;
    r->resize(128, 32);
    shown.clear();
    r->ShowStatusScreens(s);
    int texts = 0;
    for (const auto& f : shown) texts += lit(f, kWhite) > 0 && lit(f, kWhite) < 128 * 32;
    EXPECT_GE(texts, 11);
    EXPECT_EQ(lit(shown.back(), kBlack), 128 * 32);
    EXPECT_GE(now, 11 * 2000 + 4 * 500 + 22 * 100);
}

TEST(PlayerTemperature, NegativeValuesRoundDown) {
    std::int16_t f = 0, c = 0;
    Player::TemperatureOf(68, f, c);
    EXPECT_EQ(f, 68);
    EXPECT_EQ(c, 20);
    Player::TemperatureOf(-4, f, c);  // C = (-20 - 160) / 9 = -20
    EXPECT_EQ(c, -20);
    Player::TemperatureOf(0, f, c);  // C = -160 / 9 = -17.8 rounds down to -18
    EXPECT_EQ(c, -18);
}

// ---------------------------------------------------------------- movies

std::string avi(int w, int h, int frames, const char* frameId, unsigned rate = 10,
                unsigned scale = 0) {
    auto chunk = [](const char* id, const std::string& data) {
        std::string s(id, 4);
        put32(s, static_cast<unsigned>(data.size()));
        return s + data;
    };
    std::string avih(56, '\0');
    avih[16] = static_cast<char>(frames);
    std::string strh;
    strh.resize(20, '\0');
    put32(strh, scale);  // frames a second = rate / scale (0 counts as 1)
    put32(strh, rate);
    strh.resize(64, '\0');
    std::string strf;
    put32(strf, 40);
    put32(strf, static_cast<unsigned>(w));
    put32(strf, static_cast<unsigned>(h));
    put16(strf, 1);
    put16(strf, 24);
    strf += std::string(24, '\0');
    std::string strl = "strl" + chunk("strh", strh) + chunk("strf", strf);
    std::string hdrl = "hdrl" + chunk("avih", avih) + chunk("LIST", strl);
    std::string movi = "movi";
    for (int i = 0; i < frames; ++i)
        movi += chunk(frameId, pixels24(w, h, [i](int, int) { return i ? kRed : kGreen; }));
    std::string body = "AVI " + chunk("LIST", hdrl) + chunk("LIST", movi);
    std::string s = "RIFF";
    put32(s, static_cast<unsigned>(body.size()));
    return s + body;
}

// A movie sent as pictures names them after the movie with numbered
// extensions: each plays as a native frame file, held its delay; another
// unknown extension still shows nothing.
TEST_F(Render, NumberedMoviePicturesPlayAsFrameFiles) {
    const std::string red(static_cast<std::size_t>(32) * 16 * 3, '\0');
    std::string dots = red;
    for (std::size_t i = 2; i < dots.size(); i += 3) dots[i] = '\xff';
    write(dir / "BMP/CLIP.007", dots);
    write(dir / "BMP/CLIP.XYZ", dots);
    std::string picture = "C:\\BMP\\CLIP.007", other = "C:\\BMP\\CLIP.XYZ";
    EXPECT_EQ(r->PlayEntry(picture, 250, 1, 0), 0);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(lit(shown.back(), kRed), 32 * 16);
    EXPECT_GE(now, 250);
    shown.clear();
    const std::int64_t before = now;
    EXPECT_EQ(r->PlayEntry(other, 250, 1, 0), 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(now, before);
}

// An overlay text after a movie (a graphic-and-text frame's lines) is laid
// over the movie's last picture.
TEST_F(Render, OverlayTextAfterAMovieLiesOverItsLastPicture) {
    fs::create_directories(dir / "AVI");
    fs::create_directories(dir / "TEXT");
    write(dir / "AVI/M.AVI", avi(16, 8, 2, "00db"));
    write(dir / "TEXT/T.TXT", std::string("\x1eX000000") + "\x07" + "I");
    std::string movie = "C:\\AVI\\M.AVI", text = "C:\\TEXT\\T.TXT";
    EXPECT_EQ(r->PlayEntry(movie, 0, 102, 0), 0);
    shown.clear();
    r->overlayEntryCode = 1;
    EXPECT_EQ(r->PlayEntry(text, 0, 19, 0), 0);
    ASSERT_FALSE(shown.empty());
    // The letter's green cell at the left, the movie's last red picture beside it.
    EXPECT_GT(lit(shown.back(), kGreen, 0, 0, 7, 7), 0);
    EXPECT_EQ(lit(shown.back(), kRed, 8, 0, 15, 7), 64);
}

// A movie smaller than the display after a full picture: the first movie
// picture stands on black, not on what was shown before.
TEST_F(Render, SmallMovieAfterAPictureStandsOnBlack) {
    fs::create_directories(dir / "AVI");
    write(dir / "AVI/M.AVI", avi(16, 8, 2, "00db"));
    r->FillFrame(r->screen, 255, 255, 255);
    r->work = r->screen;
    std::string name = "C:\\AVI\\M.AVI";
    shown.clear();
    EXPECT_EQ(r->PlayEntry(name, 0, 0, 0), 0);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(lit(shown[0], kGreen), 16 * 8);
    EXPECT_EQ(lit(shown[0], kBlack), r->width() * r->height() - 16 * 8);
}

TEST_F(Render, MoviePlaysItsFramesTopLeftThenWaits) {
    fs::create_directories(dir / "AVI");
    write(dir / "AVI/M.AVI", avi(16, 8, 2, "00db"));
    std::string name = "C:\\AVI\\M.AVI";
    shown.clear();
    EXPECT_EQ(r->PlayEntry(name, 500, 0, 0), 0);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(lit(shown[0], kGreen), 128);
    EXPECT_EQ(lit(shown[1], kRed, 0, 0, 15, 7), 128);
    EXPECT_GE(now, 2 * 99 + 500 - 2);
    write(dir / "AVI/N.AVI", avi(16, 8, 2, "01db"));
    std::string bad = "C:\\AVI\\N.AVI";
    EXPECT_EQ(r->PlayEntry(bad, 500, 0, 0), -984);
    write(dir / "AVI/O.AVI", "not a movie at all");
    std::string notMovie = "C:\\AVI\\O.AVI";
    EXPECT_EQ(r->PlayEntry(notMovie, 500, 0, 0), -979);
}

// A stream header with a time scale: 30000 / 1001 is 29.97 frames a second,
// a frame every 33 ms, not a frame at once.
TEST_F(Render, MovieFramesFollowRateOverScale) {
    fs::create_directories(dir / "AVI");
    write(dir / "AVI/S.AVI", avi(16, 8, 3, "00db", 30000, 1001));
    std::string name = "C:\\AVI\\S.AVI";
    shown.clear();
    const auto t0 = now;
    EXPECT_EQ(r->PlayEntry(name, 0, 0, 0), 0);
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_EQ(r->framePeriod, 33u);
    EXPECT_GE(now - t0, 3 * 32);
    EXPECT_LE(now - t0, 3 * 33 + 30);
}

// A header whose scale is absurd (4294967295 with rate 1: a frame every
// 49.7 days) holds no frame longer than a second. On the fake clock a wait
// that would go on is cut after a minute (the renderer's ending flag).
TEST_F(Render, AbsurdFrameTimeIsBoundedToASecond) {
    fs::create_directories(dir / "AVI");
    write(dir / "AVI/L.AVI", avi(16, 8, 2, "00db", 1, 4294967295u));
    std::string name = "C:\\AVI\\L.AVI";
    const auto t0 = now;
    r->host().sleepMs = [&](int ms) {
        now += ms;
        if (now - t0 > 60000) r->ending = true;
    };
    shown.clear();
    EXPECT_EQ(r->PlayEntry(name, 0, 0, 0), 0);
    EXPECT_EQ(r->framePeriod, 1000u);
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_GE(now - t0, 2 * 999 - 2);
    EXPECT_LE(now - t0, 2 * 1000 + 30);
    r->ending = false;
}

// Movies as FFmpeg writes them: by default with an information list (the
// encoder's name) and rows stored top first (a negative height). Each dot's
// colour tells its place, so a picture turned over shows; a movie taller and
// wider than the display shows its top-left corner.
TEST_F(Render, MoviesWrittenByFFmpegPlayRightSideUp) {
    struct Case {
        const char* what;
        int w, h;
        const char* options;
    };
    const Case cases[] = {
        {"defaults", 16, 8, ""},
        {"without the information list", 16, 8, "-fflags +bitexact -flags:v +bitexact "},
        {"taller and wider than the display", 40, 24, ""},
    };
    auto colour = [](int x, int y, int n) {
        return Rgb{static_cast<std::uint8_t>(6 * x), static_cast<std::uint8_t>(10 * y + 1),
                   static_cast<std::uint8_t>(100 * n + 7)};
    };
    fs::create_directories(dir / "AVI");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string rgb;
        for (int n = 0; n < 2; ++n)
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    const Rgb d = colour(x, y, n);
                    rgb += static_cast<char>(d.r);
                    rgb += static_cast<char>(d.g);
                    rgb += static_cast<char>(d.b);
                }
        write(dir / "AVI/F.RGB", rgb);
        const std::string cmd =
            "ffmpeg -nostdin -hide_banner -loglevel error -y -f rawvideo "
            "-pix_fmt rgb24 -s " +
            std::to_string(c.w) + "x" + std::to_string(c.h) + " -r 10 -i '" +
            (dir / "AVI/F.RGB").string() + "' -c:v rawvideo -pix_fmt bgr24 " + c.options + "'" +
            (dir / "AVI/F.AVI").string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::string name = "C:\\AVI\\F.AVI";
        shown.clear();
        EXPECT_EQ(r->PlayEntry(name, 0, 0, 0), 0);
        if (shown.size() != 2u) {
            ADD_FAILURE() << shown.size() << " frames shown";
            continue;
        }
        for (int n = 0; n < 2; ++n) {
            int wrong = 0;
            for (int y = 0; y < std::min(c.h, r->height()); ++y)
                for (int x = 0; x < std::min(c.w, r->width()); ++x)
                    wrong += !(r->dot(shown[static_cast<std::size_t>(n)], x, y) == colour(x, y, n));
            EXPECT_EQ(wrong, 0) << "frame " << n;
        }
    }
}

// Random coded texts, scroll windows and picture files never read or write
// outside their buffers (the sanitizers watch) and always end.
TEST_F(Render, RandomInputsStayInBounds) {
    std::mt19937 rng(7);
    const std::string alphabet =
        std::string("\x1E\x1B\x1C\x18\x13\x05\x0A\x0D\x0B\x11\x01\x04", 12) + "0123456789eEAZ az" +
        std::string("\x59\x77\x58\x5A\x16\x17\x05\x06\x12", 9);
    r->resize(24, 16);
    for (int n = 0; n < 3000; ++n) {
        std::string t;
        const int len = static_cast<int>(rng() % 80);
        for (int i = 0; i < len; ++i)
            t += (rng() % 3) ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng() % 256);
        int done = 0;
        std::string copy = t;
        r->RenderCodedText(static_cast<int>(rng() % 4), static_cast<int>(rng() % 4), copy, r->work,
                           static_cast<int>(rng() % 2), done);
        const std::string scroll =
            "\x1B" + t.substr(0, std::min<std::size_t>(t.size(), 40)) + "\x1B";
        if (r->SetUpScroll(reinterpret_cast<const std::uint8_t*>(scroll.data()), scroll.size()) > 0)
            for (int s = 0; s < 5000 && r->ScrollStep() == 1; ++s) {
            }
        std::string file = bmp(static_cast<int>(rng() % 40), static_cast<int>(rng() % 40) - 5,
                               static_cast<int>(1 << (rng() % 6)), t);
        for (int i = 0; i < 3 && !file.empty(); ++i)
            file[rng() % file.size()] = static_cast<char>(rng());
        write(dir / "BMP/R.BMP", file);
        r->LoadBitmapFile((dir / "BMP/R.BMP").string(), r->work);
        if (n % 10 == 0) {
            std::string movie = avi(16, 8, 3, "00db");
            for (int i = 0; i < 4; ++i) movie[rng() % movie.size()] = static_cast<char>(rng());
            fs::create_directories(dir / "AVI");
            write(dir / "AVI/R.AVI", movie);
            std::string name = "C:\\AVI\\R.AVI";
            r->PlayEntry(name, 0, 0, 0);
        }
    }
    SUCCEED();
}

}  // namespace
}  // namespace lumi::player
