/*
 * Checks the in-memory list of displays and the rules for its records. Most accessors work on the
 * display chosen by CurrentDisplayNumber, which counts from 1, and those of the brightness
 * schedule also on the period chosen by CurrentBrightnessScheduleNumber, so a test sets these
 * numbers before it reads or writes. Failures show in two ways that callers must tell apart: some
 * members report the error and return a neutral value, others throw VbError.
 */
#include <gtest/gtest.h>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/tests/DisplayDbTestSupport.h"
#include "platform/Error.h"

using namespace lumi;

namespace {

// The first name takes the place of the placeholder in a new instance, so the names are numbered
// from 1 in the order given. The result of each add is ignored: a name that is refused would
// simply be absent from the list.
DisplayDatabaseClass listOf(std::initializer_list<const char*> names) {
    DisplayDatabaseClass db;
    for (const char* n : names) db.AddNewDisplay(n);
    return db;
}

}  // namespace

// The list is never without a record, so Records()[0] exists even while TotalDisplays is 0.
TEST(DisplayDatabaseClass, NewInstanceHoldsOnePlaceholder) {
    DisplayDatabaseClass db;
    EXPECT_EQ(db.TotalDisplays(), 0);
    EXPECT_EQ(db.CurrentDisplayNumber(), 1);
    EXPECT_EQ(db.DisplayName(), "");
    EXPECT_EQ(db.DisplayWidth(), 8);
    EXPECT_EQ(db.DisplayHeight(), 8);
    EXPECT_EQ(db.LightSensorMaximum(), 9);
    EXPECT_EQ(db.Records()[0].LightSensorMaximum, 9);
    EXPECT_EQ(db.ClassDebugID().toInt32(), 0);
    EXPECT_EQ(db.BlinkRateShow(), 0);
    // No schedule period chosen yet: reported, neutral result.
    EXPECT_EQ(db.BrightnessScheduleXStartTime(), "");
    EXPECT_NE(ErrorReport::lastReport().find("BrightnessScheduleXStartTime"), std::string::npos);
}

// The placeholder is told from a real display by its empty name alone, so giving it a name is
// enough to raise the count.
TEST(DisplayDatabaseClass, NamingThePlaceholderCountsIt) {
    DisplayDatabaseClass db;
    db.DisplayName("Lobby");
    EXPECT_EQ(db.TotalDisplays(), 1);
}

// The count depends on the name of the last record: clearing it gives 0 although "A" is still in
// the list.
TEST(DisplayDatabaseClass, EmptyLastNameMeansNoDisplays) {
    auto db = listOf({"A", "B"});
    db.CurrentDisplayNumber(2);
    db.DisplayName("");
    EXPECT_EQ(db.TotalDisplays(), 0);
}

struct NameCase {
    const char* given;
    const char* stored;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << "[" << c.given << "]"; }

class NameRule : public ::testing::TestWithParam<NameCase> {};

// The rule is also applied to its own result, which must not gain a second "#". The setter has to
// store the same form as the static function returns.
TEST_P(NameRule, AppendsHashToPlainNumbers) {
    EXPECT_EQ(DisplayDatabaseClass::FixNumericDisplayName(GetParam().given), GetParam().stored);
    EXPECT_EQ(DisplayDatabaseClass::FixNumericDisplayName(GetParam().stored), GetParam().stored);
    DisplayDatabaseClass db;
    db.DisplayName(GetParam().given);
    EXPECT_EQ(db.DisplayName(), GetParam().stored);
}

// The "#" goes to texts that are exactly how a number would be written, such as "12" and "-3".
// "007", "1.50" and " 12" also read as numbers but would be written differently, so they stay as
// they are.
INSTANTIATE_TEST_SUITE_P(Names, NameRule,
                         ::testing::Values(NameCase{"12", "12#"}, NameCase{"-3", "-3#"},
                                           NameCase{"007", "007"}, NameCase{"1.50", "1.50"},
                                           NameCase{" 12", " 12"}, NameCase{"12#", "12#"},
                                           NameCase{"Lobby 2", "Lobby 2"}));

TEST(DisplayDatabaseClass, StoredNumericNameIsFixedWhenRead) {
    DisplayDatabaseClass db;
    db.AddNewDisplay("x");
    // The file may hold "12" since reading applies no rule.
    const_cast<DisplayRecord&>(db.Records()[0]).DisplayName = "12";
    // Reading the name is not a pure read: the getter returns the fixed form and also puts it into
    // the record, as the next check shows.
    EXPECT_EQ(db.DisplayName(), "12#");
    EXPECT_EQ(db.Records()[0].DisplayName, "12#");
}

// Text that is no number, or a number such as 70000 that does not fit in 16 bits, is reported and
// leaves the earlier type in place.
TEST(DisplayDatabaseClass, DisplayTypeIsTextOverANumber) {
    DisplayDatabaseClass db;
    db.DisplayType("7");
    EXPECT_EQ(db.DisplayType(), "7");
    db.DisplayType("-2");
    EXPECT_EQ(db.DisplayType(), "-2");
    db.DisplayType("abc");
    EXPECT_EQ(db.DisplayType(), "-2");
    db.DisplayType("70000");
    EXPECT_EQ(db.DisplayType(), "-2");
    EXPECT_NE(ErrorReport::lastReport().find("DisplayType"), std::string::npos);
}

// The setter accepts a number outside the list, and the failure comes only when a member uses it.
// With one display, 0 and 2 are the nearest bad values on either side.
TEST(DisplayDatabaseClass, BadCurrentNumberFailsByMember) {
    auto db = listOf({"A"});
    db.CommPort("COM1");
    for (int16_t bad : {int16_t{0}, int16_t{2}}) {
        db.CurrentDisplayNumber(bad);
        EXPECT_EQ(db.CommPort(), "");
        EXPECT_EQ(db.BrightnessLevel(), 0);
        // This write must be dropped and not land in some other record; the check after the loop
        // finds COM1 still there.
        db.CommPort("COM9");
        EXPECT_EQ(db.DisplayWidth(), 8);
        EXPECT_THROW(db.Switch1(), VbError);
        EXPECT_THROW(db.FrameSize(5), VbError);
        EXPECT_THROW(db.AppDesc(), VbError);
        EXPECT_THROW(db.BlinkRateShow(1), VbError);
        EXPECT_THROW(db.UseNew16x16(), VbError);
        EXPECT_THROW(db.GetSignTypeDescription(), VbError);
        EXPECT_EQ(db.GetConnectionInfoInString(), "");
    }
    db.CurrentDisplayNumber(1);
    EXPECT_EQ(db.CommPort(), "COM1");
}

// Periods run from 1 to 4. Each gets its own values first, so that a change to period 2 that
// spilled into a neighbour would show. The numbers 5 and -1 are accepted but give neutral results,
// and choosing a valid period afterwards works again.
TEST(DisplayDatabaseClass, SchedulePeriodsAreIndependent) {
    auto db = listOf({"A"});
    for (int16_t n = 1; n <= 4; ++n) {
        db.CurrentBrightnessScheduleNumber(n);
        db.BrightnessScheduleXStartTime("s" + std::to_string(n));
        db.BrightnessScheduleXBrightnessLevel(n);
    }
    db.CurrentBrightnessScheduleNumber(2);
    db.BrightnessScheduleXStartTime("8:00 AM");
    db.CurrentBrightnessScheduleNumber(5);
    EXPECT_EQ(db.BrightnessScheduleXBrightnessLevel(), 0);
    db.CurrentBrightnessScheduleNumber(-1);
    EXPECT_EQ(db.BrightnessScheduleXStartTime(), "");
    db.CurrentBrightnessScheduleNumber(4);
    EXPECT_EQ(db.BrightnessScheduleXStartTime(), "s4");
    EXPECT_EQ(db.BrightnessScheduleXBrightnessLevel(), 4);
    db.CurrentBrightnessScheduleNumber(1);
    EXPECT_EQ(db.BrightnessScheduleXStartTime(), "s1");
    db.CurrentBrightnessScheduleNumber(2);
    EXPECT_EQ(db.BrightnessScheduleXStartTime(), "8:00 AM");
}

// The setters do not check ranges, so code that uses these values has to cope with a negative
// width. The delay of 100000 needs more than 16 bits.
TEST(DisplayDatabaseClass, ValuesAreStoredUnchanged) {
    auto db = listOf({"A"});
    db.DisplayWidth(-5);
    EXPECT_EQ(db.DisplayWidth(), -5);
    db.LightSensorMaximum(-1);
    EXPECT_EQ(db.LightSensorMaximum(), -1);
    db.TimeZoneAdjustment(-10);
    EXPECT_EQ(db.TimeZoneAdjustment(), -10);
    db.ScrollPauseDelay(100000);
    EXPECT_EQ(db.ScrollPauseDelay(), 100000);
}

// A double quote, CR or LF is refused on every path tried here, but in different ways: CommPort
// and DisplayName report it and keep the old text, AppDesc and BlinkTimes throw, and AddNewDisplay
// returns 0.
TEST(DisplayDatabaseClass, TextsTheFileCannotHoldAreRefused) {
    auto db = listOf({"A"});
    db.CommPort("COM1");
    for (const char* bad : {"CO\"M", "CO\rM", "CO\nM"}) {
        db.CommPort(bad);
        EXPECT_EQ(db.CommPort(), "COM1");
        EXPECT_NE(ErrorReport::lastReport().find("double quote"), std::string::npos);
        db.DisplayName(bad);
        EXPECT_EQ(db.DisplayName(), "A");
        EXPECT_THROW(db.AppDesc(bad), VbError);
        EXPECT_THROW(db.BlinkTimes(bad), VbError);
        EXPECT_EQ(db.AddNewDisplay(bad), 0);
        EXPECT_EQ(db.TotalDisplays(), 1);
    }
    // An empty optional means the text can be stored; commas and single quotes are allowed.
    EXPECT_FALSE(DisplayDatabaseClass::CheckStorableText("Lobby, east 'door'").has_value());
}

// Names are compared without regard to case, but spaces count. A duplicate or empty name gives -1,
// unlike the 0 for text that cannot be stored.
TEST(DisplayDatabaseClass, AddAndFind) {
    DisplayDatabaseClass db;
    EXPECT_EQ(db.AddNewDisplay("Lobby"), 1);
    EXPECT_EQ(db.TotalDisplays(), 1);
    EXPECT_EQ(db.AddNewDisplay("LOBBY"), -1);
    EXPECT_EQ(db.AddNewDisplay(""), -1);
    EXPECT_EQ(db.FindDisplayByName("lobby"), 1);
    EXPECT_EQ(db.FindDisplayByName(" Lobby"), -1);
    // A numeric name is stored with "#"; look-ups compare the stored forms.
    EXPECT_EQ(db.AddNewDisplay("12"), 2);
    EXPECT_EQ(db.FindDisplayByName("12"), 2);
    EXPECT_EQ(db.FindDisplayByName("12#"), 2);
    EXPECT_EQ(db.AddNewDisplay("12"), -1);
    EXPECT_EQ(db.AddNewDisplay("12#"), -1);
    // Decimals follow the same rule as whole numbers, so "12.5" is stored, and found, as "12.5#".
    EXPECT_EQ(db.AddNewDisplay("12.5"), 3);
    EXPECT_EQ(db.FindDisplayByName("12.5#"), 3);
    EXPECT_EQ(db.FindDisplayByName("12 "), -1);
    db.CurrentDisplayNumber(2);
    EXPECT_EQ(db.DisplayName(), "12#");
    EXPECT_EQ(db.CurrentDisplayNumber(), 2);
    // The empty name of the placeholder must not count as a match.
    EXPECT_EQ(DisplayDatabaseClass().FindDisplayByName(""), -1);
}

TEST(DisplayDatabaseClass, FindTakesTheFirstOfTwoNamesThatDifferInCase) {
    auto db = listOf({"A", "Gate"});
    // Written straight into the record, since AddNewDisplay refuses a name that differs from
    // another only in case.
    const_cast<DisplayRecord&>(db.Records()[0]).DisplayName = "GATE";
    EXPECT_EQ(db.FindDisplayByName("gate"), 1);
}

// The source stands between two other displays, so copying the wrong record would show. The copy
// is appended as number 4 and not placed next to its source.
TEST(DisplayDatabaseClass, DuplicateCopiesAllButSixFields) {
    auto db = listOf({"A", "Lobby", "C"});
    db.CurrentDisplayNumber(2);
    db.CommPort("COM3");
    db.BaudRate("9600");
    db.DisplayWidth(96);
    db.BrightnessLevel(21);
    db.LightSensorMaximum(7);
    db.BlinkRateShow(600);
    db.AppDesc("APP 2.20");
    db.Switch1(4);
    db.Switch2(5);
    db.BrightnessScheduleDefaultBrightness(6);
    // The chosen period stays 3 when the current display changes, so the later read of the stop
    // time looks at period 3 of the copy.
    db.CurrentBrightnessScheduleNumber(3);
    db.BrightnessScheduleXStopTime("6:00 PM");
    Variant n = db.Duplicate("Lobby", "Copy of Lobby");
    ASSERT_TRUE(n.isInt());
    EXPECT_EQ(n.toInt32(), 4);
    db.CurrentDisplayNumber(4);
    EXPECT_EQ(db.DisplayName(), "Copy of Lobby");
    EXPECT_EQ(db.CommPort(), "COM3");
    EXPECT_EQ(db.BaudRate(), "9600");
    EXPECT_EQ(db.DisplayWidth(), 96);
    EXPECT_EQ(db.BrightnessLevel(), 21);
    EXPECT_EQ(db.LightSensorMaximum(), 7);
    EXPECT_EQ(db.BlinkRateShow(), 600);
    EXPECT_EQ(db.BrightnessScheduleXStopTime(), "6:00 PM");
    EXPECT_EQ(db.AppDesc(), "");
    EXPECT_EQ(db.Switch1(), 0);
    EXPECT_EQ(db.Switch2(), 0);
    EXPECT_EQ(db.BrightnessScheduleDefaultBrightness(), 0);
    // This follows from the empty AppDesc, which holds no version to compare.
    EXPECT_FALSE(db.UseNew16x16());
}

// The three refusals are an unknown source, an empty new name, and a new name already taken in
// other case. Each returns -1 and adds no record.
TEST(DisplayDatabaseClass, DuplicateRefusals) {
    auto db = listOf({"A", "B", "C"});
    for (auto [from, to] : {std::pair{"Nope", "X"}, std::pair{"A", ""}, std::pair{"A", "b"}}) {
        Variant v = db.Duplicate(from, to);
        EXPECT_EQ(v.toInt32(), -1);
        EXPECT_EQ(db.TotalDisplays(), 3);
    }
}

// Later displays move up, so "C" becomes number 2. The current number is not adjusted: it stays 3,
// now past the end, and the caller has to choose again before using the accessors.
TEST(DisplayDatabaseClass, RemoveDisplay) {
    auto db = listOf({"A", "B", "C"});
    db.CurrentDisplayNumber(3);
    EXPECT_FALSE(db.RemoveDisplay(0));
    EXPECT_FALSE(db.RemoveDisplay(4));
    EXPECT_TRUE(db.RemoveDisplay(2));
    EXPECT_EQ(db.TotalDisplays(), 2);
    EXPECT_EQ(db.Records()[0].DisplayName, "A");
    EXPECT_EQ(db.Records()[1].DisplayName, "C");
    EXPECT_EQ(db.CurrentDisplayNumber(), 3);
    auto one = listOf({"Only"});
    EXPECT_TRUE(one.RemoveDisplay(1));
    EXPECT_EQ(one.TotalDisplays(), 0);
    // Removing the last display leaves a placeholder record behind. It does not count as a
    // display, so a second removal is refused.
    EXPECT_EQ(one.Records().size(), 1u);
    EXPECT_FALSE(one.RemoveDisplay(1));
}

// The comm port field changes its meaning with the connection method: a serial port for 1, the
// network port after the address for 2, and the modem between phone number and baud rate for 3.
// Other methods give empty text.
TEST(DisplayDatabaseClass, ConnectionTexts) {
    EXPECT_EQ(DisplayDatabaseClass::TranslateConnectionMethodToString(1), "Direct Connect");
    EXPECT_EQ(DisplayDatabaseClass::TranslateConnectionMethodToString(2), "Network Connect");
    EXPECT_EQ(DisplayDatabaseClass::TranslateConnectionMethodToString(3), "Modem Connect");
    EXPECT_EQ(DisplayDatabaseClass::TranslateConnectionMethodToString(0), "");
    EXPECT_EQ(DisplayDatabaseClass::TranslateConnectionMethodToString(4), "");
    auto db = listOf({"A"});
    db.CommPort("COM1");
    db.BaudRate("9600");
    db.IPAddress("192.168.0.20");
    db.PhoneNumber("555-0100");
    db.ConnectionMethod(1);
    EXPECT_EQ(db.GetConnectionInfoInString(), "COM1:9600");
    db.ConnectionMethod(2);
    db.CommPort("3001");
    EXPECT_EQ(db.GetConnectionInfoInString(), "192.168.0.20:3001");
    db.ConnectionMethod(3);
    db.CommPort("Modem A");
    EXPECT_EQ(db.GetConnectionInfoInString(), "555-0100:Modem A:9600");
    db.ConnectionMethod(7);
    EXPECT_EQ(db.GetConnectionInfoInString(), "");
}

TEST(DisplayDatabaseClass, SignTypeDescription) {
    auto db = listOf({"A"});
    db.DisplayType("161");
    EXPECT_EQ(db.GetSignTypeDescription(), "RZ-4 - Glidecast");
    db.DisplayType("0");
    EXPECT_EQ(db.GetSignTypeDescription(), "Generic");
}

// A display type and a version text, with the expected answer on whether the new fonts are used.
struct VersionCase {
    const char* type;
    const char* appDesc;
    bool newFonts;
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.type << " " << c.appDesc; }

class UseNew16x16 : public ::testing::TestWithParam<VersionCase> {};

TEST_P(UseNew16x16, ComparesTheVersionWithTheFamilyThreshold) {
    auto db = listOf({"A"});
    db.DisplayType(GetParam().type);
    db.AppDesc(GetParam().appDesc);
    EXPECT_EQ(db.UseNew16x16(), GetParam().newFonts);
}

// The threshold depends on the family: type 160 passes from 1.44, while type 16 fails at 2.1 and
// passes at 2.18. Versions compare as decimal numbers, so 10.02 is above 2.18 although it sorts
// lower as text, and 2.1 is below it. The words before the number do not matter, and text without
// a number gives false. In "Build 1.0 rev 3.00" the later number decides, since 1.0 would fail.
INSTANTIATE_TEST_SUITE_P(
    Versions, UseNew16x16,
    ::testing::Values(VersionCase{"160", "APP 1.44", true}, VersionCase{"160", "APP 1.43", false},
                      VersionCase{"16", "APP 2.18", true}, VersionCase{"16", "APP 2.1", false},
                      VersionCase{"16", "V2.18", true}, VersionCase{"16", "APP 10.02", true},
                      VersionCase{"160", "Ver 10.02", true}, VersionCase{"16", "APP 1.99", false},
                      VersionCase{"16", "APP 2.185", true}, VersionCase{"16", "APP", false},
                      VersionCase{"16", "", false}, VersionCase{"16", "Build 1.0 rev 3.00", true}));

// A text that starts with the decimal point throws, unlike one without any number, which just
// gives false.
TEST(DisplayDatabaseClass, UseNew16x16FailsForALeadingPoint) {
    auto db = listOf({"A"});
    db.AppDesc(".5");
    EXPECT_THROW(db.UseNew16x16(), VbError);
}
