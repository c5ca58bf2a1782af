/*
 * Checks how keys embedded in a text, such as |h:m| or VBL007, turn into the values shown in a
 * preview. GetEmbeddedCommandValue gives the value of a single key, and ReplaceEmbeddedCommands
 * runs over a text box and puts values in place of keys. Both depend on a clock, on registry
 * variables and on a table of keys kept in a file, so the fixture fixes the time at 15:07, empties
 * the stores and reloads the table before a test.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "core/commands/EmbeddedValues.h"
#include "core/commands/clsCommandInterface.h"
#include "core/controldata/RichTextBoxData.h"
#include "core/tests/DisplayDbTestSupport.h"
#include "platform/Clock.h"
#include "platform/RegAccess.h"

using namespace lumi;
using lumi::test::appFolder;

namespace {

// Local time 2026-03-09 (a Monday) at hh:mm.
std::chrono::system_clock::time_point at(int hour, int minute) {
    // The year counts from 1900 and the month from 0, so 126 and 2 mean March 2026. With tm_isdst
    // at -1, mktime works out daylight saving itself, which keeps the hour right in any time zone.
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 2;
    t.tm_mday = 9;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

class Expansion : public lumi::test::DisplayDbTest {
  protected:
    void SetUp() override {
        DisplayDbTest::SetUp();
        // Must follow the base set-up, so that no key table from an earlier test stays in use
        // after its file is deleted.
        ReloadEmbeddedCommandKeys();
        setClock(&clock_);
    }
    void TearDown() override {
        // The clock is a member of the fixture, so the global pointer has to be cleared before the
        // fixture is destroyed.
        setClock(nullptr);
        ReloadEmbeddedCommandKeys();
        DisplayDbTest::TearDown();
    }
    std::string expand(const std::string& text, int16_t hourOffset = 0) {
        RichTextBoxData box;
        box.Text(text);
        double start = 0;
        ReplaceEmbeddedCommands(box, hourOffset, start);
        // A pass that starts at 0 must leave the start position as it was.
        EXPECT_EQ(start, 0);
        return box.Text();
    }
    ManualClock clock_{at(15, 7)};
};

}  // namespace

// A key, the hour offset to apply, and the text expected at 15:07 on Monday, 9 March 2026.
struct KeyValueCase {
    const char* name;
    const char* key;
    int16_t hourOffset;
    const char* value;
};

void PrintTo(const KeyValueCase& c, std::ostream* os) { *os << c.name; }

class KeyValues : public Expansion, public ::testing::WithParamInterface<KeyValueCase> {};

TEST_P(KeyValues, GiveThePreviewValue) {
    EXPECT_EQ(GetEmbeddedCommandValue(GetParam().key, GetParam().hourOffset), GetParam().value);
}

// The offset shifts the hour before formatting: 15 + 2 gives 05:07 and 15 - 6 gives 0907. The
// 12-hour form ends in a blank. Temperature and counter keys stay as they are, an unset variable
// gives an empty text, and an unknown key gives its bytes as decimal codes, so AB becomes 6566.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyValues,
    ::testing::Values(
        KeyValueCase{"Time12", "|h:m|", 0, "03:07 "},
        KeyValueCase{"Time12Plus2", "|h:m|", 2, "05:07 "},
        KeyValueCase{"Time24", "|hm|", 0, "1507"}, KeyValueCase{"Time24Minus6", "|hm|", -6, "0907"},
        KeyValueCase{"Date1", "|m/dd/y|", 5, "03/09/26"},
        KeyValueCase{"Date2", "|mmmmmmm_dd,_yyy|", 0, "Mar 09 2026"},
        KeyValueCase{"Date3", "|dddddddd_mmmmmmmm_dd,_yyy|", 0, "Monday March 09, 2026"},
        KeyValueCase{"Date4", "|mm_d|", 0, "Mar 09"},
        KeyValueCase{"Date5", "|ddddddd|", 0, "Monday"},
        KeyValueCase{"Date2Caps", "|CMMMMMM_DD,_YYY|", 0, "MAR 09 2026"},
        KeyValueCase{"Date3Caps", "|CDDDDDDD_MMMMMMMM_DD,_YYY|", 0, "MONDAY MARCH 09, 2026"},
        KeyValueCase{"Date4Caps", "|CM_D|", 0, "MAR 09"},
        KeyValueCase{"Date5Caps", "|CDDDDDD|", 0, "MONDAY"},
        KeyValueCase{"Celsius", "##C", 0, "##C"}, KeyValueCase{"Fahrenheit", "##F", 0, "##F"},
        KeyValueCase{"Glyph166", "\xA6", 0, "127"}, KeyValueCase{"Counter1", "CR01", 0, "CR01"},
        KeyValueCase{"Counter16", "CR16", 0, "CR16"},
        KeyValueCase{"MissingVariable", "VBL007", 0, ""},
        KeyValueCase{"UnknownKey", "AB", 0, "6566"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Expansion, VariableTextComesFromTheRegistry) {
    SetRegValue("Lumicue3", "Variables", "VBL007", "Seven");
    EXPECT_EQ(GetEmbeddedCommandValue("VBL007", 0), "Seven");
}

TEST_F(Expansion, ReplacesKeysInTheBox) {
    // The two blanks after the time are right: one belongs to the value, the other to the text.
    EXPECT_EQ(expand("Now |h:m| at ##C"), "Now 03:07  at ##C");
    EXPECT_EQ(expand("##C##F"), "##C##F");
    EXPECT_EQ(expand("CR01 and CR16"), "CR01 and CR16");
    EXPECT_EQ(expand("a |hm| b |hm| c |hm|"), "a 1507 b 1507 c 1507");
}

TEST_F(Expansion, OnePassFromLeftToRightReplacesEveryKey) {
    // Keys are replaced where they stand, whatever their order in the table.
    EXPECT_EQ(expand("|hm| |h:m|"), "1507 03:07 ");
    // A value is never searched again, even when it holds a key.
    SetRegValue("Lumicue3", "Variables", "VBL002", "##C|hm|");
    {
        clsCommandInterface keys;
        // The literal is split because a hex escape takes in all hex digits that follow; written
        // together, the 2 would become part of the escape.
        keys.sCommandBytesByKey("VBL002",
                                "\x1E"
                                "2");
        ASSERT_TRUE(keys.Flush());
    }
    ReloadEmbeddedCommandKeys();
    // The |hm| that came in with the variable's value stays, while the one in the text itself is
    // replaced.
    EXPECT_EQ(expand("VBL002 |hm|"), "##C|hm| 1507");
    // The search starts one past `start`.
    RichTextBoxData box;
    box.Text("|hm| |hm|");
    int16_t hours = 0;
    // With a start of 1 the key at the very beginning is passed over, and just the second is
    // replaced.
    double start = 1;
    ReplaceEmbeddedCommands(box, hours, start);
    EXPECT_EQ(box.Text(), "|hm| 1507");
}

TEST_F(Expansion, ValueHoldingItsOwnKeyEnds) {
    // The value holds its own key, so searching it again would add an x on each pass without end.
    // The size limit catches growth that does stop at some point.
    SetRegValue("Lumicue3", "Variables", "VBL001", "xVBL001");
    {
        clsCommandInterface keys;
        keys.sCommandBytesByKey("VBL001",
                                "\x1E"
                                "1");
    }
    std::string out = expand("Var VBL001 end");
    EXPECT_NE(out.find("xVBL001"), std::string::npos);
    EXPECT_LT(out.size(), 200u);
}

TEST_F(Expansion, KeysAddedToTheFileReachTheNextExpansion) {
    // The first expansion makes sure a key table without NEWKEY has been used before the file
    // changes; the next one has to notice the change with no reload call.
    EXPECT_EQ(expand("NEWKEY x"), "NEWKEY x");
    {
        // Another program (a plug-in) adds a key to the file.
        clsCommandInterface keys;
        keys.sCommandBytesByKey("NEWKEY", "AB");
    }
    EXPECT_EQ(expand("NEWKEY x"), "6566 x");
}

TEST_F(Expansion, LookUpsDoNotWriteTheKeyFile) {
    EXPECT_EQ(expand("|h:m|"), "03:07 ");
    EXPECT_EQ(GetEmbeddedCommandValue("|hm|", 0), "1507");
    // The fixture removed the db folder, so a file found here could only come from the look-ups
    // above.
    EXPECT_FALSE(std::filesystem::exists(appFolder() / "db" / "LumicueLite.dat"));
}

TEST_F(Expansion, LoadCommandKeyListGivesTheTableOrder) {
    std::vector<std::string> keys;
    LoadCommandKeyList(keys, true);
    // The count and both ends are fixed here, so adding a key to the default table or reordering
    // its ends means updating this test.
    ASSERT_EQ(keys.size(), 14u);
    EXPECT_EQ(keys.front(), "|h:m|");
    EXPECT_EQ(keys.back(), "|CDDDDDD|");
}
