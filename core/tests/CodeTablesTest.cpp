/*
 * Checks the tables that turn old numeric and textual codes into current names, effect codes, font
 * numbers and command keys. Most suites pair a struct of input and expected results with one
 * parameterised test, so a new code needs only a new row. The PrintTo overloads sit in the same
 * namespace as their structs, where GoogleTest finds them, and make a failing row show its input
 * instead of raw bytes.
 */
#include <gtest/gtest.h>

#include "core/displays/DisplayTypeFamilies.h"
#include "core/playfile/LegacyCodes.h"
#include "platform/Error.h"

using namespace lumi;

// One sign type code with its expected family name and the expected answer of each of the four
// family tests.
struct TypeCase {
    int16_t code;
    const char* name;
    bool is48To63;
    bool is16To25Or104To105;
    bool is104To105Or22;
    bool isRZ4;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.code; }

class TypeFamilies : public ::testing::TestWithParam<TypeCase> {};

// Name and family tests are checked together because they do not follow from each other: code 58
// is named Generic yet still belongs to 48 to 63, and code 106 shares the name of 105 but fails
// both tests that accept 105.
TEST_P(TypeFamilies, NameAndTests) {
    const TypeCase& c = GetParam();
    EXPECT_EQ(GetSignTypeName(c.code), c.name);
    EXPECT_EQ(IsSignType48To63(c.code), c.is48To63);
    EXPECT_EQ(IsSignType16To25Or104To105(c.code), c.is16To25Or104To105);
    EXPECT_EQ(IsSignType104To105Or22(c.code), c.is104To105Or22);
    EXPECT_EQ(IsRZ4SignType(c.code), c.isRZ4);
}

// The rows sit mostly on the edges of the ranges, where an off-by-one error would show: 25 is
// still Zephyrline and 26 is Generic. Code 22 is the one row outside 104 and 105 that passes the
// third test. Within 160 to 169 just 161 and 162 have names of their own here, while 163 and 169
// share the name of 160.
INSTANTIATE_TEST_SUITE_P(
    Codes, TypeFamilies,
    ::testing::Values(TypeCase{-1, "Generic", false, false, false, false},
                      TypeCase{0, "Generic", false, false, false, false},
                      TypeCase{15, "Generic", false, false, false, false},
                      TypeCase{16, "Zephyrline", false, true, false, false},
                      TypeCase{21, "Zephyrline", false, true, false, false},
                      TypeCase{22, "Zephyrline", false, true, true, false},
                      TypeCase{25, "Zephyrline", false, true, false, false},
                      TypeCase{26, "Generic", false, false, false, false},
                      TypeCase{32, "Orbfire", false, false, false, false},
                      TypeCase{41, "Orbfire", false, false, false, false},
                      TypeCase{48, "Herald Single Color", true, false, false, false},
                      TypeCase{57, "Herald Single Color", true, false, false, false},
                      TypeCase{58, "Generic", true, false, false, false},
                      TypeCase{63, "Generic", true, false, false, false},
                      TypeCase{64, "Deskora", false, false, false, false},
                      TypeCase{80, "Herald MultiColor", false, false, false, false},
                      TypeCase{96, "Other", false, false, false, false},
                      TypeCase{103, "Other", false, false, false, false},
                      TypeCase{104, "One Line Kestrel", false, true, true, false},
                      TypeCase{105, "One Line Kestrel", false, true, true, false},
                      TypeCase{106, "One Line Kestrel", false, false, false, false},
                      TypeCase{111, "One Line Kestrel", false, false, false, false},
                      TypeCase{112, "Quorvane", false, false, false, false},
                      TypeCase{128, "Gridon", false, false, false, false},
                      TypeCase{153, "Tessaline", false, false, false, false},
                      TypeCase{159, "Generic", false, false, false, false},
                      TypeCase{160, "RZ-4 - Imagoflare", false, false, false, true},
                      TypeCase{161, "RZ-4 - Glidecast", false, false, false, true},
                      TypeCase{162, "RZ-4 - Chromaquad", false, false, false, true},
                      TypeCase{163, "RZ-4 - Imagoflare", false, false, false, true},
                      TypeCase{169, "RZ-4 - Imagoflare", false, false, false, true},
                      TypeCase{170, "Generic", false, false, false, false},
                      TypeCase{176, "Zantor-HD", false, false, false, false},
                      TypeCase{177, "Zantor-HD", false, false, false, false},
                      TypeCase{178, "Generic", false, false, false, false}));

struct EffectCase {
    const char* text;
    int16_t appear;
    int16_t disappear;
};

void PrintTo(const EffectCase& c, std::ostream* os) { *os << "[" << c.text << "]"; }

class LegacyEffects : public ::testing::TestWithParam<EffectCase> {};

// The same text goes through both converters, since a few texts mean something on one side only.
TEST_P(LegacyEffects, ConvertToCodes) {
    EXPECT_EQ(ConvertLegacyPrefixCode(GetParam().text), GetParam().appear);
    EXPECT_EQ(ConvertLegacySuffixCode(GetParam().text), GetParam().disappear);
}

// A leading number is a loop count and gives 20000 plus the count as prefix, so "3" becomes 20003,
// and " 12xy" becomes 20012 because the space and the trailing letters are ignored. As a suffix it
// gives 0. LP is the reverse, with a code as suffix only. Abbreviations are case-sensitive, so
// "lr" gives 0, as does empty text. "12767" reaches 32767, the largest value an int16_t holds.
INSTANTIATE_TEST_SUITE_P(
    Abbreviations, LegacyEffects,
    ::testing::Values(EffectCase{"OT", 0, 0}, EffectCase{"JO", 1000, 1000},
                      EffectCase{"LW", 2000, 2000}, EffectCase{"LR", 5001, 5001},
                      EffectCase{"RL", 5000, 5000}, EffectCase{"BT", 5002, 5002},
                      EffectCase{"TB", 5003, 5003}, EffectCase{"RM", 5, 5},
                      EffectCase{"LD", 10000, 10000}, EffectCase{"FD", 11006, 11006},
                      EffectCase{"TW", 12005, 12005}, EffectCase{"LP", 0, 20001},
                      EffectCase{"3", 20003, 0}, EffectCase{" 12xy", 20012, 0},
                      EffectCase{"2.5", 20002, 0}, EffectCase{"0", 0, 0}, EffectCase{"lr", 0, 0},
                      EffectCase{"", 0, 0}, EffectCase{"12767", 32767, 0}));

// The fraction is rounded, not cut off: 20000 + 12767.5 becomes 32768, one too many for an
// int16_t. Cutting it off would give 32767 and no error. The "2.5" row above, which gives 20002,
// fits rounding halves to even.
TEST(LegacyEffects, LoopCountTooLargeOverflows) {
    EXPECT_THROW(ConvertLegacyPrefixCode("12767.5"), VbError);
    EXPECT_THROW(ConvertLegacyPrefixCode("20000"), VbError);
}

// Bytes without a font of their own, such as 5 or 255, fall back to font 0. The cast to int makes
// a failure print the byte as a number and not as a character.
TEST(LegacyFonts, ByteToFontNumber) {
    const std::pair<uint8_t, int16_t> cases[] = {{0, 0},  {1, 6}, {2, 3}, {3, 8},
                                                 {4, 10}, {5, 0}, {7, 0}, {255, 0}};
    for (auto [byte, font] : cases) EXPECT_EQ(ConvertLegacyFontCode(byte), font) << int(byte);
}

// The first byte says how many characters follow. The literals are split because a hex escape
// takes in every hex digit after it, so "\x03abcd" would not be a 3 followed by letters.
TEST(LegacyCountedText, LengthFromTheFirstByte) {
    EXPECT_EQ(ReadCountedText("\x03"
                              "abcd"),
              "abc");
    // A length of 9 with two characters left gives those two and no error.
    EXPECT_EQ(ReadCountedText("\x09"
                              "ab"),
              "ab");
    // The zero byte is added as a std::string, since a plain literal starting with it would
    // convert to an empty string. Empty text is a different case: it has no length byte and
    // throws.
    EXPECT_EQ(ReadCountedText(std::string(1, '\0') + "abc"), "");
    EXPECT_THROW(ReadCountedText(""), VbError);
}

struct TokenCase {
    const char* in;
    const char* out;
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.in; }

class LegacyTokens : public ::testing::TestWithParam<TokenCase> {};

TEST_P(LegacyTokens, BecomeCurrentKeys) {
    EXPECT_EQ(ConvertLegacyTokens(GetParam().in), GetParam().out);
}

// Several old date tokens share one new key, for instance date2, date6 and date9. The countdown
// parts, from years to tdays, vanish without leaving a space. Numbers are padded, to three digits
// for vbl and two for cnt, so "{vbl 7}" becomes VBL007 and "{cnt 1}" becomes CR01. A number that
// is too high, such as vbl 417 or cnt 17, leaves the token as it was, and so does a token in
// capitals.
INSTANTIATE_TEST_SUITE_P(
    Tokens, LegacyTokens,
    ::testing::Values(
        TokenCase{"It is {temp_f} at {time}!", "It is ##F at |h:m|!"},
        TokenCase{"{mtime}{temp_c}", "|hm|##C"}, TokenCase{"{date1}", "|m/dd/y|"},
        TokenCase{"{date2}{date6}{date9}", "|mmmmmmm_dd,_yyy||mmmmmmm_dd,_yyy||mmmmmmm_dd,_yyy|"},
        TokenCase{"{date3}{date7}", "|dddddddd_mmmmmmmm_dd,_yyy||dddddddd_mmmmmmmm_dd,_yyy|"},
        TokenCase{"{date4}{date8}{date5}", "|mm_d||mm_d||ddddddd|"},
        TokenCase{"a{years}{months}{days}{hours}{minutes}{seconds}{tdays}b", "ab"},
        TokenCase{"{vbl 7} {vbl 10} {vbl 416}", "VBL007 VBL010 VBL416"},
        TokenCase{"{vbl 417}", "{vbl 417}"}, TokenCase{"{cnt 12}{cnt 1}", "CR12CR01"},
        TokenCase{"{cnt 17}", "{cnt 17}"}, TokenCase{"{TIME}", "{TIME}"}, TokenCase{"", ""}));
