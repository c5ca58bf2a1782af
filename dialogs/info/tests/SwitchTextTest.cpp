/*
 * Checks how sign settings packed into small integers are turned into readable text, how a sign
 * type code is refined from the sign's size, and which module sizes and switch bits belong to a
 * type. The first two areas are table-driven: one test body runs over a list of cases, and the
 * case name becomes the test name. Texts are compared whole, so separators and trailing blanks
 * count.
 */
#include <gtest/gtest.h>

#include <string>

#include "dialogs/info/modGetSwitch.h"
#include "dialogs/info/modSign.h"

namespace lumi {
namespace {

struct SwitchCase {
    const char* name;
    // A plain function pointer lets one test body serve the five text functions.
    std::string (*fn)(std::int16_t);
    std::int16_t value;
    const char* text;
};

class SwitchText : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchText, ReadsTheBits) { EXPECT_EQ(GetParam().fn(GetParam().value), GetParam().text); }

// 159 is 128 + 31: switch 8 is on, 7 and 6 are off, and the low five bits plus one give width 32.
// 39 is 32 + 4 + 2 + 1: two flag bits, then two three-bit counts of 1 each. 387 is 256 + 131 and
// must read like 131, as only the low byte counts.
INSTANTIATE_TEST_SUITE_P(
    Switches, SwitchText,
    ::testing::Values(
        SwitchCase{"Height0", GetSwitch1Text, 0, "|8 OFF| |7 OFF| |6 OFF| |Sign Height 1| "},
        SwitchCase{"Height255", GetSwitch1Text, 255, "|8 ON| |7 ON| |6 ON| |Sign Height 32| "},
        SwitchCase{"Width159", GetSwitch2Text, 159, "|8 ON| |7 OFF| |6 OFF| |Sign Width 32| "},
        SwitchCase{"Node5", GetSwitch3Text, 5, "|Sign Node Address 5| "},
        SwitchCase{"NodeNegative", GetSwitch3Text, -3, "|Sign Node Address -3| "},
        SwitchCase{"Cpu0", GetSwitch4Text, 0,
                   "|Single CPU sign| |Slave| |Slaves High 0| |Slaves Wide 0| "},
        SwitchCase{"Cpu39", GetSwitch4Text, 39,
                   "|Multiple CPU sign| |Master| |Slaves High 1| |Slaves Wide 1| "},
        SwitchCase{"Cpu255", GetSwitch4Text, 255,
                   "|Multiple CPU sign| |Master| |Slaves High 7| |Slaves Wide 7| "},
        SwitchCase{"Mode0", GetSwitch5Text, 0,
                   "|Loader Mode| |10Mhz| |RS232| |Direct| |Normal| |Baud Rate 1200|"},
        SwitchCase{"Mode131", GetSwitch5Text, 131,
                   "|Application Mode| |10Mhz| |RS232| |Direct| |Normal| |Baud Rate 9600|"},
        SwitchCase{"ModeLowByteOnly", GetSwitch5Text, 387,
                   "|Application Mode| |10Mhz| |RS232| |Direct| |Normal| |Baud Rate 9600|"},
        SwitchCase{"Mode255", GetSwitch5Text, 255,
                   "|Application Mode| |20Mhz| |RS485| |Modem| |Clear Memory| |Baud Rate 57600|"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefineCase {
    const char* name;
    std::int16_t code, height, width, refined;
};

class RefineType : public ::testing::TestWithParam<RefineCase> {};

TEST_P(RefineType, LastHoldingTestWins) {
    // The code is passed by reference and rewritten, so it needs a variable; the result has to
    // appear both there and as the return value.
    std::int16_t code = GetParam().code, h = GetParam().height, w = GetParam().width;
    EXPECT_EQ(RefineSignType(code, h, w), GetParam().refined);
    EXPECT_EQ(code, GetParam().refined);
    EXPECT_EQ(h, GetParam().height);
}

// Codes 16 and 25 are refined while 15 and 26 stay as they are, which marks the edges of the lower
// family. Where several size tests hold, the later one decides, so 168 by 600 ends as 22. Zero
// sizes end as 22 or 82, depending on the family.
INSTANTIATE_TEST_SUITE_P(
    Families, RefineType,
    ::testing::Values(RefineCase{"To19", 20, 48, 120, 19}, RefineCase{"To16", 20, 42, 120, 16},
                      RefineCase{"To22", 16, 56, 150, 22}, RefineCase{"AllThree", 18, 168, 600, 22},
                      RefineCase{"NoneHolds", 18, 16, 16, 18}, RefineCase{"Edge25", 25, 24, 80, 19},
                      RefineCase{"Outside26", 26, 24, 80, 26},
                      RefineCase{"Outside15", 15, 24, 80, 15},
                      RefineCase{"SevenHigh", 81, 21, 80, 84}, RefineCase{"To80", 84, 16, 120, 80},
                      RefineCase{"To83", 89, 48, 96, 83}, RefineCase{"83Then82", 87, 96, 96, 82},
                      RefineCase{"To82", 85, 32, 160, 82}, RefineCase{"OtherCode", 50, 48, 48, 50},
                      RefineCase{"ZeroSizeLow", 21, 0, 0, 22},
                      RefineCase{"ZeroSizeHigh", 88, 0, 0, 82}),
    [](const auto& info) { return std::string(info.param.name); });

// The switch bits occupy the top of the byte: 128 is the highest bit alone, 224 is 128 + 64 + 32.
TEST(ModuleGeometry, TableAndDefaults) {
    std::int16_t c18 = 18, c16 = 16, c17 = 17, c113 = 113, c87 = 87;
    EXPECT_EQ(ModuleHeightOfType(c18), 8);
    EXPECT_EQ(ModuleWidthOfType(c18), 8);
    EXPECT_EQ(ModuleTypeSwitchBits(c16), 0);
    EXPECT_EQ(ModuleTypeSwitchBits(c17), 128);
    EXPECT_EQ(ModuleHeightOfType(c113), 105);
    EXPECT_EQ(ModuleWidthOfType(c87), 48);
    EXPECT_EQ(ModuleTypeSwitchBits(c87), 224);
}

}  // namespace
}  // namespace lumi
