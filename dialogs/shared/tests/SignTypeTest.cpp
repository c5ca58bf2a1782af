/*
 * Pins down how signed 16-bit codes turn into family answers, model names and effect names. Three
 * parameterized suites work alike: a plain struct holds a code with its expected answers, a table
 * feeds the structs to one test body, and the body compares them with what the lookup functions
 * return. Many rows stand on the first or last code of a range or just beyond it, where a wrong
 * comparison would show.
 */
#include <gtest/gtest.h>

#include "dialogs/shared/modSignCodes.h"
#include "dialogs/shared/modSignType.h"
#include "platform/SharedRoutines.h"

namespace lumi {
namespace {

// Families may overlap: 161 is expected to be both glidecast and rz4, and 22 both
// zephyrlineOrKestrel and kestrelOr22.
struct FamilyCase {
    int16_t code;
    // The rows fill these flags by position. As they share one type, reordering them without the
    // rows would still compile but compare the wrong answers.
    bool orbfire, zephyrlineOrKestrel, glidecast, rz4, gridon, kestrelOr22;
};

class Families : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(Families, AnswerForTheCode) {
    const FamilyCase& c = GetParam();
    EXPECT_EQ(IsSignOrbfire(c.code), c.orbfire);
    EXPECT_EQ(IsSignZephyrlineOrKestrel(c.code), c.zephyrlineOrKestrel);
    EXPECT_EQ(IsSignGlidecast(c.code), c.glidecast);
    EXPECT_EQ(IsSignRZ4(c.code), c.rz4);
    EXPECT_EQ(IsSignGridon(c.code), c.gridon);
    EXPECT_EQ(IsSignKestrelOrType22(c.code), c.kestrelOr22);
}

// Rows come in pairs around an edge: 31 and 48 are not orbfire while 32 and 47 are, and 127 and
// 144 are not gridon while 128 and 143 are. The -1 row checks that a negative code falls into none
// of the families.
INSTANTIATE_TEST_SUITE_P(
    Codes, Families,
    ::testing::Values(FamilyCase{-1, false, false, false, false, false, false},
                      FamilyCase{0, false, false, false, false, false, false},
                      FamilyCase{15, false, false, false, false, false, false},
                      FamilyCase{16, false, true, false, false, false, false},
                      FamilyCase{22, false, true, false, false, false, true},
                      FamilyCase{25, false, true, false, false, false, false},
                      FamilyCase{26, false, false, false, false, false, false},
                      FamilyCase{31, false, false, false, false, false, false},
                      FamilyCase{32, true, false, false, false, false, false},
                      FamilyCase{47, true, false, false, false, false, false},
                      FamilyCase{48, false, false, false, false, false, false},
                      FamilyCase{104, false, true, false, false, false, true},
                      FamilyCase{105, false, true, false, false, false, true},
                      FamilyCase{106, false, false, false, false, false, false},
                      FamilyCase{127, false, false, false, false, false, false},
                      FamilyCase{128, false, false, false, false, true, false},
                      FamilyCase{143, false, false, false, false, true, false},
                      FamilyCase{144, false, false, false, false, false, false},
                      FamilyCase{159, false, false, false, false, false, false},
                      FamilyCase{160, false, false, false, true, false, false},
                      FamilyCase{161, false, false, true, true, false, false},
                      FamilyCase{169, false, false, false, true, false, false},
                      FamilyCase{170, false, false, false, false, false, false}),
    [](const auto& info) {
        // gtest takes only letters, digits and underscores in a test name, so the sign becomes a
        // word: -1 gives minus1. Names must be unique, so a code may stand in this table only
        // once.
        return (info.param.code < 0 ? "minus" : "") + std::to_string(std::abs(info.param.code));
    });

struct NameCase {
    int16_t code;
    const char* name;
};

class ModelNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ModelNames, NameTheCode) { EXPECT_EQ(SignTypeName(GetParam().code), GetParam().name); }

// A name can cover fewer codes than the family check: 47 counts as orbfire above, yet here 41 is
// the last Orbfire and 42 is Generic. It can also cover more: 111 is still One Line Kestrel,
// though 106 fails the family checks. Without a name generator gtest numbers these tests by row,
// so inserting a row renumbers the later ones.
INSTANTIATE_TEST_SUITE_P(
    Codes, ModelNames,
    ::testing::Values(
        NameCase{16, "Zephyrline"}, NameCase{25, "Zephyrline"}, NameCase{26, "Generic"},
        NameCase{32, "Orbfire"}, NameCase{41, "Orbfire"}, NameCase{42, "Generic"},
        NameCase{48, "Herald Single Color"}, NameCase{57, "Herald Single Color"},
        NameCase{64, "Deskora"}, NameCase{80, "Herald MultiColor"}, NameCase{96, "Other"},
        NameCase{103, "Other"}, NameCase{104, "One Line Kestrel"},
        NameCase{111, "One Line Kestrel"}, NameCase{112, "Quorvane"}, NameCase{121, "Quorvane"},
        NameCase{122, "Generic"}, NameCase{128, "Gridon"}, NameCase{138, "Generic"},
        NameCase{144, "Tessaline"}, NameCase{154, "Generic"}, NameCase{160, "RZ-4 - Imagoflare"},
        NameCase{161, "RZ-4 - Glidecast"}, NameCase{162, "RZ-4 - Chromaquad"},
        NameCase{163, "RZ-4 - Imagoflare"}, NameCase{169, "RZ-4 - Imagoflare"},
        NameCase{170, "Generic"}, NameCase{176, "Zantor-HD"}, NameCase{177, "Zantor-HD"},
        NameCase{178, "Generic"}, NameCase{0, "Generic"}, NameCase{-5, "Generic"}));

// The same number can mean different things on the way in and out: 1 starts a loop on entry and
// ends it on exit.
struct EffectCase {
    int16_t code;
    const char* entry;
    const char* exit;
};

class EffectNames : public ::testing::TestWithParam<EffectCase> {};

TEST_P(EffectNames, NameTheNumber) {
    EXPECT_EQ(EntryEffectName(GetParam().code), GetParam().entry);
    EXPECT_EQ(ExitEffectName(GetParam().code), GetParam().exit);
}

// On entry a positive number is a loop count: 99 gives Start Loop [99] Times and 100 is unknown,
// while on exit 5 is already unknown. Negative numbers have entries from -1 to -29. The sides are
// not mirror images: -4 is unused on entry but Wipe Off on exit. -32768 is the smallest int16_t,
// and its positive counterpart does not fit that type.
INSTANTIATE_TEST_SUITE_P(
    Numbers, EffectNames,
    ::testing::Values(
        EffectCase{0, "No Effect", "No Effect"}, EffectCase{1, "Start Loop [1] Times", "End Loop"},
        EffectCase{5, "Start Loop [5] Times", "Unknown Effect"},
        EffectCase{99, "Start Loop [99] Times", "Unknown Effect"},
        EffectCase{100, "Unknown Effect", "Unknown Effect"},
        EffectCase{-1, "Reveal from Middle", "Reveal to Middle"},
        EffectCase{-2, "Twinkle On", "Twinkle Off"}, EffectCase{-3, "unused", "unused"},
        EffectCase{-4, "unused", "Wipe Off"}, EffectCase{-5, "Fade In", "Fade Out"},
        EffectCase{-6, "Line Drop", "Line Drop"}, EffectCase{-7, "Wipe On", "Wipe Off"},
        EffectCase{-8, "Scroll Left To Right", "Scroll Left To Right"},
        EffectCase{-9, "Scroll Right To Left", "Scroll Right To Left"},
        EffectCase{-10, "Scroll Top to Bottom", "Scroll Top to Bottom"},
        EffectCase{-11, "Scroll Bottom to Top", "Scroll Bottom to Top"},
        EffectCase{-12, "Jump On", "Jump Off"}, EffectCase{-13, "Overlay Frame With Text", ""},
        EffectCase{-14, "Checker Board On", "Checker Border Off"},
        EffectCase{-15, "Drop On", "Drop Off"},
        EffectCase{-16, "Open from Middle On", "Open from Middle Off"},
        EffectCase{-17, "Jaws On", "Jaws Off"},
        EffectCase{-18, "Scan Horizontal On", "Scan Horizontal Off"},
        EffectCase{-19, "Paint On", "Paint Off"}, EffectCase{-20, "Shoot On", "Shoot Off"},
        EffectCase{-21, "Venetian Blinds On", "Venetian Blinds Off"},
        EffectCase{-22, "Vertical Blinds On", "Vertical Blinds Off"},
        EffectCase{-23, "Scan Vertical On", "Scan Vertical Off"},
        EffectCase{-24, "Pulse On", "Pulse Off"},
        EffectCase{-25, "Marquee Border On", "Marquee Border Off"},
        EffectCase{-26, "Line Wipe On", "Line Wipe Off"},
        EffectCase{-27, "Border On", "Border Off"},
        EffectCase{-28, "Barrel Vertical On", "Barrel Vertical Off"},
        EffectCase{-29, "Barrel Horizontal On", "Barrel Horizontal Off"},
        EffectCase{-30, "Unknown Effect", "Unknown Effect"},
        EffectCase{-32768, "Unknown Effect", "Unknown Effect"}));

}  // namespace
}  // namespace lumi
