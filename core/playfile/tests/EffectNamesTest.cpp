// Names of the effect codes.

#include <gtest/gtest.h>

#include "core/playfile/FrameInfoClass.h"
#include "platform/Error.h"

namespace lumi {
namespace {

// An empty string or a 0 in these tables means that the code or name has no meaning on that side.
struct CodeName {
    int code;
    const char* appear;
    const char* disappear;
};

class CodeToNameTest : public testing::TestWithParam<CodeName> {};

// The prefix side names how a frame appears and the suffix side how it goes. The two tables
// differ: 5 has a name on the prefix side alone, 10 on the suffix side alone.
TEST_P(CodeToNameTest, GivesTheDisplayName) {
    const auto& c = GetParam();
    EXPECT_EQ(FrameInfoClass::ConvertPrefixCodeToString(static_cast<int16_t>(c.code)), c.appear);
    EXPECT_EQ(FrameInfoClass::ConvertSuffixCodeToString(static_cast<int16_t>(c.code)), c.disappear);
}

// Loop starts are coded as 20000 plus the count, so 20007 reads "Start Loop [7] times". The cases
// 20000, 20001, 20099 and 20100 sit on both edges of the range 1 to 99. On the suffix side 20001
// is "End Loop", while 20007 and 20099 have no name there.
INSTANTIATE_TEST_SUITE_P(
    Codes, CodeToNameTest,
    testing::Values(
        CodeName{0, "No Effects", "No Effects"}, CodeName{5, "Reveal from Middle", ""},
        CodeName{10, "", "Reveal to Middle"}, CodeName{15, "Overlay Frame with Text", ""},
        CodeName{114, "Checker Board On", "Checker Board"}, CodeName{115, "Drop On", "Drop Off"},
        CodeName{129, "Barrel Horizontal On", "Barrel Horizontal Off"},
        CodeName{1000, "Jump On", "Jump Off"}, CodeName{2000, "Wipe On", "Wipe Off"},
        CodeName{5000, "Scroll Right to Left", "Scroll Right to Left"},
        CodeName{5003, "Scroll Top to Bottom", "Scroll Top to Bottom"},
        CodeName{9999, "PhotoRealistic", "PhotoRealistic"},
        CodeName{10000, "Horizontal Line Drop", "Horizontal Line Drop"},
        CodeName{11006, "Fade In", "Fade Out"}, CodeName{12005, "Twinkle On", "Twinkle Off"},
        CodeName{20000, "", ""}, CodeName{20001, "Start Loop [1] times", "End Loop"},
        CodeName{20007, "Start Loop [7] times", ""}, CodeName{20099, "Start Loop [99] times", ""},
        CodeName{20100, "", ""}, CodeName{-5, "", ""}, CodeName{2001, "", ""}));

struct NameCode {
    const char* name;
    int appear;
    int disappear;
};

class NameToCodeTest : public testing::TestWithParam<NameCode> {};

TEST_P(NameToCodeTest, AcceptsExactNamesOnly) {
    const auto& c = GetParam();
    EXPECT_EQ(FrameInfoClass::ConvertPrefixStringToCode(c.name), c.appear);
    EXPECT_EQ(FrameInfoClass::ConvertSuffixStringToCode(c.name), c.disappear);
}

// For 114 the lookup takes the short name "Checker Board" on both sides and rejects the display
// name "Checker Board On". Case and a leading space matter for effect names, but the loop count is
// read as a number: " 4" gives 20004 and "2.5" is cut to 20002. A count of 0 or 150 lies outside 1
// to 99 and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Names, NameToCodeTest,
    testing::Values(NameCode{"Checker Board", 114, 114}, NameCode{"Checker Board On", 0, 0},
                    NameCode{"Fade In", 11006, 0}, NameCode{"fade in", 0, 0},
                    NameCode{" Fade In", 0, 0}, NameCode{"Fade Out", 0, 11006},
                    NameCode{"Start Loop [12] times", 20012, 0},
                    NameCode{"Start Loop [0] times", 0, 0}, NameCode{"Start Loop", 0, 0},
                    NameCode{"", 0, 0}, NameCode{"PhotoRealistic", 0, 0},
                    NameCode{"End Loop", 0, 20001}, NameCode{"Start Loop [ 4] times", 20004, 0},
                    NameCode{"Start Loop [2.5] times", 20002, 0},
                    NameCode{"Start Loop [150] times", 0, 0}, NameCode{"Open", 116, 116}));

// A missing closing bracket is trapped and reported as error 5, with 0 returned to the caller. A
// closed count that is far too large gives 0 as well.
TEST(EffectNamesTest, UnclosedLoopCountIsAnInvalidCall) {
    EXPECT_EQ(FrameInfoClass::ConvertPrefixStringToCode("Start Loop [3"), 0);
    EXPECT_NE(ErrorReport::lastReport().find("ConvertPrefixStringToCode"), std::string::npos);
    EXPECT_NE(ErrorReport::lastReport().find("5"), std::string::npos);
    EXPECT_EQ(FrameInfoClass::ConvertPrefixStringToCode("Start Loop [99999999] times"), 0);
}

TEST(EffectNamesTest, NamesRoundTrip) {
    for (int c = -1; c <= 20100; ++c) {
        const auto code = static_cast<int16_t>(c);
        const bool shortNamed = c >= 114 && c <= 129;
        const std::string appear = FrameInfoClass::ConvertPrefixCodeToString(code);
        // PhotoRealistic (9999) reads back as 0, and codes 114 to 129 are looked up by a short
        // name, so neither can round trip.
        if (!appear.empty() && c != 9999 && !shortNamed) {
            EXPECT_EQ(FrameInfoClass::ConvertPrefixStringToCode(appear), c) << appear;
        }
        const std::string disappear = FrameInfoClass::ConvertSuffixCodeToString(code);
        // The suffix range starts at 115, not 114, because the suffix name of 114 is the short
        // name "Checker Board", which does read back as 114.
        if (!disappear.empty() && c != 9999 && !(c >= 115 && c <= 129)) {
            EXPECT_EQ(FrameInfoClass::ConvertSuffixStringToCode(disappear), c) << disappear;
        }
    }
}

}  // namespace
}  // namespace lumi
