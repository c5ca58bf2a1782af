/*
 * Checks byte for byte what one line of rich text becomes for the display, and what the embedded
 * command words expand to. The fixture loads a fixed display setup, and code() runs a line through
 * the conversion so a test can compare the result with a string written out in full. The setup
 * sits in settings the converter reads by itself, so tests change those between calls instead of
 * passing them in. The command-value tests add a clock set to a known time.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "converter/classMasterRoutines.h"
#include "platform/Clock.h"
#include "platform/RegAccess.h"
#include "platform/Rtf.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kBlack = 0;

// A line of runs of one colour each.
std::string rtf(std::initializer_list<std::pair<std::string, uint32_t>> runs,
                RtfAlign align = RtfAlign::Left) {
    RichText r;
    for (const auto& [text, colour] : runs) {
        r.text += text;
        r.colors.insert(r.colors.end(), text.size(), colour);
    }
    r.alignments.push_back(align);
    return writeRtf(r);
}

// Appends value by value, so a 0 stays in the string instead of ending it as it would in a
// literal.
std::string b(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s += static_cast<char>(c);
    return s;
}

class CodedText : public ::testing::Test {
  protected:
    // The settings outlive a fixture, and tests overwrite signtype and AppDesc, so they are set
    // again before each test.
    void SetUp() override {
        auto& cfg = converterSettings();
        cfg.signtype = 48;
        cfg.AppDesc = "V3.00";
        cfg.PixelsWide = 96;
        cfg.PixelsHigh = 32;
        worker_.ErrorMessage = [this](const std::string& s) { errors_.push_back(s); };
    }

    // row goes in by reference: a scrolling line can move it, and the test sees the new value. The
    // found and merge results are dropped here; CommandWordsBecomeTheirBytes calls the worker
    // directly to see them.
    std::string code(const std::string& text, bool scrolling, float& row,
                     const std::string& ext = "SameFont", const std::u32string& chars = {},
                     bool blink = false, bool inverse = false) {
        bool found = false, merge = false;
        return worker_.ConvertRTFStringIntoCodedString(text, 0, scrolling, row, 0, 12, found, blink,
                                                       inverse, "", merge, ext, chars);
    }

    // Must stay ahead of worker_, which is built from it: members are initialised in the order
    // they are declared.
    std::string folder_ = lumi::test::makeTempDir("coded").string() + "/";
    classMasterRoutines worker_{folder_};
    std::vector<std::string> errors_;
};

TEST_F(CodedText, EmptyLineGivesNothing) {
    float row = 0;
    EXPECT_EQ(code(rtf({}), false, row), "");
}

// Row 8 is written as the three digits 008 and column 0 as 000; 21 stands on both sides of the
// text and 18 turns on red.
TEST_F(CodedText, RedStaticLineNewFirmware) {
    float row = 8;
    EXPECT_EQ(code(rtf({{"AB", kRed}}), false, row),
              b({28, '0', 30, 'X', '0', '0', '8', '0', '0', '0', 21, 18}) + "AB" + b({21}));
}

// Old firmware takes a cell row counted from 1: row 16 / 8 + 1 = 3, written "03". Centring puts 15
// where a left-aligned line has 21, and blink (11) and inverse (17) stand outside that pair.
TEST_F(CodedText, StaticLineOldFirmwareBlinkInverseCentred) {
    converterSettings().AppDesc = "ZEPH V2.11";
    float row = 16;
    EXPECT_EQ(code(rtf({{"A", kGreen}}, RtfAlign::Center), false, row, "SameFont", {}, true, true),
              b({28, '0', 19, '0', '3', '0', '0', 11, 17, 15, 7, 'A', 15, 11, 17}));
}

TEST_F(CodedText, ColourChanges) {
    float row = 0;
    const std::string head = b({28, '0', 30, 'X', '0', '0', '0', '0', '0', '0', 21});
    // Black has no code of its own: after green it is sent as red, 18.
    EXPECT_EQ(code(rtf({{"a", kGreen}, {"b", kBlack}}), false, row),
              head + b({7, 'a', 18, 'b', 21}));
    // Black after red adds nothing, but going back to red writes 18 again although the display is
    // already on it.
    EXPECT_EQ(code(rtf({{"a", kRed}, {"b", kBlack}, {"c", kRed}}), false, row),
              head + b({18, 'a', 'b', 18, 'c', 21}));
    EXPECT_EQ(code(rtf({{"a", kBlue}}), false, row), head + b({30, 9, 'a', 21}));
}

// Row 12 is rounded up to 16, which scrolling text writes as cell row 16 / 8 = 2, counted from 0.
// The caller's row is left at 16.
TEST_F(CodedText, ScrollingRowMovesToTheNextMultipleOfEight) {
    float row = 12;
    EXPECT_EQ(code(rtf({{"Go", kRed}}), true, row),
              b({28, '0', 27, '0', '2', '0', '0', '0', '0', 18, 'G', 'o', 27}));
    EXPECT_EQ(row, 16.0f);
}

// This type has rows of 7 dots, so row 14 is cell row 2 and needs no rounding.
TEST_F(CodedText, ScrollingOnSevenDotDisplays) {
    converterSettings().signtype = 16;
    float row = 14;
    EXPECT_EQ(code(rtf({{"x", kRed}}), true, row, "SameFont", {}, true),
              b({28, '0', 27, '0', '2', '0', '0', '1', '2', 18, 'x', 27, 11}));
}

TEST_F(CodedText, OtherColoursOnlyOnTheCardFamily) {
    float row = 0;
    const std::string head = b({28, '0', 30, 'X', '0', '0', '0', '0', '0', '0', 21});
    // Orange has no code on type 48, so the text follows without any colour code.
    EXPECT_EQ(code(rtf({{"o", 0x0080FF}}), false, row), head + b({'o', 21}));
    converterSettings().signtype = 160;
    // The card family takes the colour as three decimal digits each of red, green and blue: 255,
    // 128, 000.
    EXPECT_EQ(code(rtf({{"o", 0x0080FF}}), false, row),
              head + b({30}) + "Z255128000" + b({'o', 21}));
}

TEST_F(CodedText, ExtendedCharacters) {
    float row = 0;
    const std::string head = b({28, '0', 30, 'X', '0', '0', '0', '0', '0', '0', 21, 18});
    const std::u32string chars = {U'\u00E9', U'\u00F1'};  // é ñ
    // An extended character is sent by its place in chars. ñ is at place 1, so within the same
    // font it becomes 128 + 1 = 129.
    EXPECT_EQ(code(rtf({{"a\xF1", kRed}}), false, row, "SameFont", chars),
              head + b({'a', 129, 21}));
    // With a separate extended font the code is 32 + 1 = 33, between a switch to font e and one
    // back to font 0. The literal is split because \xF1b would be read as one escape.
    EXPECT_EQ(code(rtf({{"a\xF1"
                         "b",
                         kRed}}),
                   false, row, "e", chars),
              head + b({'a', 28, 'e', 33, 28, '0', 'b', 21}));
    // When the line starts with an extended character, the font switch comes before the colour
    // code.
    EXPECT_EQ(
        code(rtf({{"\xE9", kRed}}), false, row, "e", chars),
        b({28, '0', 30, 'X', '0', '0', '0', '0', '0', '0', 21, 28, 'e', 18, 32, 28, '0', 21}));
    errors_.clear();
    // ü is not in chars: the two font switches are still written with nothing between them, and
    // one error is reported.
    EXPECT_EQ(code(rtf({{"a\xFC", kRed}}), false, row, "e", chars),
              head + b({'a', 28, 'e', 28, '0', 21}));
    ASSERT_EQ(errors_.size(), 1u);
}

// A marker pair is two FF bytes, and FF is also the one extended character here. The green b shows
// that colours still match their characters after bytes were stepped over.
TEST_F(CodedText, AtMostTwoMarkerPairsAreSteppedOverAtOnePlace) {
    float row = 0;
    const std::string head = b({28, '0', 30, 'X', '0', '0', '0', '0', '0', '0', 21});
    const std::u32string chars = {U'\u00FF'};
    // Two pairs open and close a command; the third pair's bytes are text.
    EXPECT_EQ(code(rtf({{std::string(6, '\xFF') + "a", kRed}, {"b", kGreen}}), false, row,
                   "SameFont", chars),
              head + b({18, 128, 128, 'a', 7, 'b', 21}));
    EXPECT_EQ(code(rtf({{std::string(4, '\xFF') + "a", kRed}, {"b", kGreen}}), false, row,
                   "SameFont", chars),
              head + b({18, 'a', 7, 'b', 21}));
}

// 20 replaces the word |H:M| and 6 replaces ##F, while a 31 goes in before the first colour code.
// merge starts as true to show that the call clears it.
TEST_F(CodedText, CommandWordsBecomeTheirBytes) {
    float row = 0;
    bool found = false, merge = true;
    const std::string out =
        worker_.ConvertRTFStringIntoCodedString(rtf({{"T |H:M| ##F", kRed}}), 0, false, row, 0, 24,
                                                found, false, false, "", merge, "SameFont", {});
    EXPECT_TRUE(found);
    EXPECT_FALSE(merge);
    EXPECT_EQ(out, b({28, '0', 30, 'X', '0', '0', '0', '0', '0', '0', 21, 31, 18, 'T', ' ', 20, ' ',
                      6, 21}));
}

// The picture cannot be loaded, yet the tag is still coded: width 000, a numbered name, then the
// closing 30 '9'. The text after it needs no new colour code.
TEST_F(CodedText, PictureTagInScrollingText) {
    float row = 0;
    const std::string out = code(rtf({{"a{bmp=/nonexistent/x.bmp}b", kRed}}), true, row);
    EXPECT_EQ(out, b({28, '0', 27, '0', '0', '0', '0', '0', '0', 18, 'a', 30, '9', '0', '0', '0'}) +
                       "CMP0000.BMP" + b({30, '9', 'b', 27}));
}

// Local time 2026-03-09 (a Monday) at 15:07.
std::chrono::system_clock::time_point mondayAt1507() {
    // tm_year counts from 1900 and tm_mon from 0; -1 leaves it to mktime to find out about
    // daylight saving.
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 2;
    t.tm_mday = 9;
    t.tm_hour = 15;
    t.tm_min = 7;
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

struct CommandValueCase {
    const char* name;
    const char* key;
    int16_t hourOffset;
    const char* value;
};

class CommandValues : public CodedText, public ::testing::WithParamInterface<CommandValueCase> {
  protected:
    void SetUp() override {
        CodedText::SetUp();
        // The clock is handed over by address, so TearDown takes it out again before clock_ is
        // destroyed.
        setClock(&clock_);
    }
    void TearDown() override { setClock(nullptr); }
    ManualClock clock_{mondayAt1507()};
};

TEST_P(CommandValues, OfOneKey) {
    EXPECT_EQ(worker_.GetEmbeddedCommandValue(GetParam().key, GetParam().hourOffset),
              GetParam().value);
}

// The offset moves the hour: 15 + 2 = 17 gives 05:07, 15 - 6 = 9 gives 0907. Temperature words
// come back unchanged, and a variable that was not set gives an empty string.
INSTANTIATE_TEST_SUITE_P(
    Keys, CommandValues,
    ::testing::Values(CommandValueCase{"Time12", "|h:m|", 0, "03:07 "},
                      CommandValueCase{"Time12Plus2", "|h:m|", 2, "05:07 "},
                      CommandValueCase{"Time24", "|hm|", 0, "1507"},
                      CommandValueCase{"Time24Minus6", "|hm|", -6, "0907"},
                      CommandValueCase{"DateShort", "|m/dd/y|", 5, "03/09/26"},
                      CommandValueCase{"DateMonth", "|mmmmmmm_dd,_yyy|", 0, "Mar 09 2026"},
                      CommandValueCase{"DateLong", "|dddddddd_mmmmmmmm_dd,_yyy|", 0,
                                       "Monday March 09, 2026"},
                      CommandValueCase{"DateDay", "|mm_d|", 0, "Mar 09"},
                      CommandValueCase{"Weekday", "|ddddddd|", 0, "Monday"},
                      CommandValueCase{"Celsius", "##C", 0, "##C"},
                      CommandValueCase{"Fahrenheit", "##F", 0, "##F"},
                      CommandValueCase{"Glyph166", "\xA6", 0, "127"},
                      CommandValueCase{"CapitalDate", "|CM_D|", 0, "456"},
                      CommandValueCase{"MissingVariable", "VBL009", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandValues, VariablesAndExpansion) {
    SetRegValue("Lumicue3", "Variables", "VBL004", "Four");
    EXPECT_EQ(worker_.GetEmbeddedCommandValue("VBL004", 0), "Four");
    EXPECT_EQ(worker_.ExpandEmbeddedCommands("At |hm| and |hm| it is ##C", 0, 0),
              "At 1507 and 1507 it is ##C");
    // Only from the start position on.
    EXPECT_EQ(worker_.ExpandEmbeddedCommands("|hm| x |hm|", 0, 3), "|hm| x 1507");
    EXPECT_EQ(worker_.ExpandEmbeddedCommands("|h:m|", 1, 0), "04:07 ");
    EXPECT_EQ(worker_.ExpandEmbeddedCommands("plain", 0, 0), "plain");
}

TEST(Firmware, NewFontsAndXJQ) {
    EXPECT_TRUE(FirmwareUsesNewFonts("ZEPH V2.18", 48));
    EXPECT_FALSE(FirmwareUsesNewFonts("ZEPH V2.17", 48));
    EXPECT_TRUE(FirmwareUsesNewFonts("RZ4 V1.44", 160));
    EXPECT_FALSE(FirmwareUsesNewFonts("no dot", 48));
    EXPECT_TRUE(IsXJQFirmware211E("XJQ V2.11E"));
    // The name occurs twice; the later version, 2.12, is the one that qualifies.
    EXPECT_TRUE(IsXJQFirmware211E("A XJQ V1.0 XJQ V2.12"));
    EXPECT_FALSE(IsXJQFirmware211E("XJQ V2.11"));
    EXPECT_EQ(FontFileForNumber(0, "", true), "\\Fstnd08.cmd");
    EXPECT_EQ(FontFileForNumber(12, "c:\\f\\x.cff", false), "c:\\f\\x.cff");
}

}  // namespace
}  // namespace lumi
