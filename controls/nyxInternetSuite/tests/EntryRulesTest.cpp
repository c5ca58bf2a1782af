// Parse and format tables of the entry fields' text rules.
#include <gtest/gtest.h>

#include "controls/nyxInternetSuite/IpAddressRules.h"
#include "controls/nyxInternetSuite/PhoneNumberRules.h"
#include "controls/nyxInternetSuite/TimeFields.h"

namespace lumi {
namespace {

// ---- address form ----
struct AddressCase {
    const char* name;
    const char* text;
    bool isAddress;
};

class AddressFormTest : public ::testing::TestWithParam<AddressCase> {};

// Checks just whether a split comes back; what the parts hold is checked in KeepsPartsUnchanged.
TEST_P(AddressFormTest, Splits) {
    const auto& c = GetParam();
    EXPECT_EQ(addressParts(c.text).has_value(), c.isAddress);
}

// Blanks before or after a number and a leading sign pass. An empty part, an exponent or a wrong
// number of parts does not; the dot at the end of "1.2.3.4." opens a fifth, empty part.
INSTANTIATE_TEST_SUITE_P(
    Table, AddressFormTest,
    ::testing::Values(
        AddressCase{"Plain", "192.168.0.1", true}, AddressCase{"Over255", "10.0.0.300", true},
        AddressCase{"Blanks", " 1. 2 .3 .4", true}, AddressCase{"Signed", "-1.+2.3.4", true},
        AddressCase{"ThreeParts", "10.0.0", false}, AddressCase{"FiveParts", "1.2.3.4.5", false},
        AddressCase{"EmptyPart", "1..2.3", false}, AddressCase{"Letters", "1.2.3.x4", false},
        AddressCase{"Empty", "", false}, AddressCase{"HostName", "sign.example.com", false},
        AddressCase{"TrailingDot", "1.2.3.4.", false}, AddressCase{"Exponent", "1e2.1.1.1", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The parts come back as the text they were, not as numbers. The leading zero, the blank and the
// 300 therefore survive, and joinOctets gives the input back character for character.
TEST(AddressFormTest, KeepsPartsUnchanged) {
    auto p = addressParts("010. 2.300.4");
    ASSERT_TRUE(p);
    EXPECT_EQ((*p)[0], "010");
    EXPECT_EQ((*p)[1], " 2");
    EXPECT_EQ((*p)[2], "300");
    EXPECT_EQ(joinOctets(*p), "010. 2.300.4");
}

struct OctetCase {
    const char* name;
    const char* text;
    const char* replacement;  // nullptr: the text stays
};

class OctetRuleTest : public ::testing::TestWithParam<OctetCase> {};

TEST_P(OctetRuleTest, Clamps) {
    const auto& c = GetParam();
    auto r = clampedOctet(c.text);
    // No value means the text may stay, and that differs from a replacement equal to the text: "0"
    // must yield "0", not an empty optional. The value_or text lets a missing replacement show up
    // as a plain mismatch instead of an access to an empty optional.
    if (!c.replacement)
        EXPECT_FALSE(r) << *r;
    else
        EXPECT_EQ(r.value_or("<none>"), c.replacement);
}

// A text that begins with a number from 1 to 255 stays even with a blank before it or letters
// behind it, so "12ab" is left alone. Anything that comes to zero or less gives "0", "ab" and the
// empty text included. The Huge number does not fit 32 bits, so a conversion that wraps would show
// here.
INSTANTIATE_TEST_SUITE_P(
    Table, OctetRuleTest,
    ::testing::Values(OctetCase{"InRange", "192", nullptr}, OctetCase{"Top", "255", nullptr},
                      OctetCase{"Above", "256", "255"},
                      OctetCase{"Huge", "99999999999999999", "255"}, OctetCase{"Zero", "0", "0"},
                      OctetCase{"Empty", "", "0"}, OctetCase{"Negative", "-5", "0"},
                      OctetCase{"LeadingBlank", " 7", nullptr},
                      OctetCase{"TrailingJunk", "12ab", nullptr}, OctetCase{"Letters", "ab", "0"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- ten-digit number ----
struct SplitCase {
    const char* name;
    const char* number;
    // The fields after splitting and padding. Where padOk is false they are the pieces exactly as
    // they were cut.
    PhoneFields padded;
    bool padOk;
};

class PhoneSplitTest : public ::testing::TestWithParam<SplitCase> {};

// padPhoneFields works on f in place, so it has to run before the fields are compared.
TEST_P(PhoneSplitTest, SplitsAndPads) {
    const auto& c = GetParam();
    PhoneFields f = splitPhoneNumber(c.number);
    EXPECT_EQ(padPhoneFields(f), c.padOk);
    EXPECT_EQ(f, c.padded);
}

// The text is cut by position after three and six characters, and each piece is then filled with
// zeros on the left. "55512" is cut into "555", "12" and "", which become "555", "012" and "0000".
// Punctuation counts as characters: "(813) 555-1212" leaves eight of them for the last field, more
// than its four, so padding is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, PhoneSplitTest,
    ::testing::Values(SplitCase{"TenDigits", "8135551212", {"813", "555", "1212"}, true},
                      SplitCase{"FiveDigits", "55512", {"555", "012", "0000"}, true},
                      SplitCase{"ElevenDigits", "81355512123", {"813", "555", "12123"}, false},
                      SplitCase{"Formatted", "(813) 555-1212", {"(81", "3) ", "555-1212"}, false},
                      SplitCase{"Empty", "", {"000", "000", "0000"}, true},
                      SplitCase{"OneDigit", "7", {"007", "000", "0000"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Padding is all or nothing. The area of four characters is too long, so the short "5" and "12"
// must not be filled up either.
TEST(PhoneSplitTest, LongAreaStopsPadding) {
    PhoneFields f{"1000", "5", "12"};
    EXPECT_FALSE(padPhoneFields(f));
    EXPECT_EQ(f, (PhoneFields{"1000", "5", "12"}));
}

TEST(DialCharTest, FiltersDialString) {
    for (char c : std::string("0123456789-#,*")) EXPECT_TRUE(isDialChar(c)) << c;
    for (char c : std::string("(+) aZ.\t")) EXPECT_FALSE(isDialChar(c)) << c;
}

// ---- canonical dialling number ----
struct TapiFormatCase {
    const char* name;
    // In the order country, area, number.
    TapiFields fields;
    const char* text;
};

class TapiFormatTest : public ::testing::TestWithParam<TapiFormatCase> {};

TEST_P(TapiFormatTest, Formats) { EXPECT_EQ(tapiFormat(GetParam().fields), GetParam().text); }

// The country decides the form. Without one the area is dropped and the number stands alone; with
// one, an empty area still leaves its parentheses, as in "+44 () 123456".
INSTANTIATE_TEST_SUITE_P(
    Table, TapiFormatTest,
    ::testing::Values(TapiFormatCase{"Initial", {"1", "813", "555-1212"}, "+1 (813) 555-1212"},
                      TapiFormatCase{"NoCountry", {"", "813", "555-1212"}, "555-1212"},
                      TapiFormatCase{"NoArea", {"44", "", "123456"}, "+44 () 123456"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TapiParseCase {
    const char* name;
    const char* text;
    TapiFields expected;
};

class TapiParseTest : public ::testing::TestWithParam<TapiParseCase> {};

TEST_P(TapiParseTest, Parses) {
    // The fields held before parsing. A part the text does not supply keeps its value from here,
    // which is how "1" and "813" turn up in expected results whose text lacks them.
    const TapiFields before{"1", "813", "555-1212"};
    EXPECT_EQ(tapiParse(GetParam().text, before), GetParam().expected);
}

// Without a plus the whole text is the number, and country and area are emptied instead of kept.
// With a plus, the country is cut to three characters and the number to twelve. "+4912345" has
// neither blank nor parenthesis, so both codes stay and the number is the text from its third
// character on, "912345".
INSTANTIATE_TEST_SUITE_P(
    Table, TapiParseTest,
    ::testing::Values(TapiParseCase{"Canonical", "+49 (30) 1234567", {"49", "30", "1234567"}},
                      TapiParseCase{"RoundTrip", "+1 (813) 555-1212", {"1", "813", "555-1212"}},
                      TapiParseCase{"NoPlus", "5551010", {"", "", "5551010"}},
                      TapiParseCase{"LongCountryCut", "+1234 (81) 5", {"123", "81", "5"}},
                      TapiParseCase{
                          "LongNumberCut", "+1 (813) 1234567890123", {"1", "813", "123456789012"}},
                      TapiParseCase{"OneDigitAreaKept", "+1 (8) 5551212", {"1", "8", "5551212"}},
                      TapiParseCase{"EmptyAreaKeepsOld", "+1 () 5551212", {"1", "813", "5551212"}},
                      TapiParseCase{"NoBlankNoParen", "+4912345", {"1", "813", "912345"}},
                      TapiParseCase{"PlusBlank", "+ (30) 1", {"1", "30", "1"}},
                      TapiParseCase{"Empty", "", {"", "", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

// The blank lies beyond position 32767, the end of a signed 16-bit range. The country must still
// be cut to "999", and the area and number behind the blank must still be found.
TEST(TapiParseTest, FarBlankDoesNotResetFields) {
    std::string text = "+" + std::string(40000, '9') + " (7) 42";
    EXPECT_EQ(tapiParse(text, {"1", "813", "555"}), (TapiFields{"999", "7", "42"}));
}

// ---- time texts ----
struct TimeParseCase {
    const char* name;
    const char* text;
    // On the 24-hour clock, or nullopt when the text must be rejected.
    std::optional<TimeOfDay> time;
};

class TimeParseTest : public ::testing::TestWithParam<TimeParseCase> {};

TEST_P(TimeParseTest, Reads) { EXPECT_EQ(parseTimeText(GetParam().text), GetParam().time); }

// Twelve is the special hour: 12:10:05 am reads as hour 0 and 12:00 PM stays 12, while 3 PM
// becomes 15. An hour alone needs a designator, so "3 PM" is a time and "7" is not. A designator
// with an hour above twelve is rejected.
INSTANTIATE_TEST_SUITE_P(
    Table, TimeParseTest,
    ::testing::Values(TimeParseCase{"WithSeconds", "14:05:09", TimeOfDay{14, 5, 9}},
                      TimeParseCase{"NoSeconds", "12:30", TimeOfDay{12, 30, 0}},
                      TimeParseCase{"Midnight", "00:30", TimeOfDay{0, 30, 0}},
                      TimeParseCase{"Pm", "2:05 PM", TimeOfDay{14, 5, 0}},
                      TimeParseCase{"TwelveAm", "12:10:05 am", TimeOfDay{0, 10, 5}},
                      TimeParseCase{"TwelvePm", "12:00 PM", TimeOfDay{12, 0, 0}},
                      TimeParseCase{"HourAndDesignator", "3 PM", TimeOfDay{15, 0, 0}},
                      TimeParseCase{"Blanks", "  7:08  ", TimeOfDay{7, 8, 0}},
                      TimeParseCase{"HourOnly", "7", std::nullopt},
                      TimeParseCase{"BadHour", "24:00", std::nullopt},
                      TimeParseCase{"BadMinute", "10:60", std::nullopt},
                      TimeParseCase{"ThirteenPm", "13:00 PM", std::nullopt},
                      TimeParseCase{"Words", "noon", std::nullopt},
                      TimeParseCase{"Junk", "10:30 xyz", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct TimeFormatCase {
    const char* name;
    TimeOfDay time;
    bool military, showSecond;
    const char* text;
};

class TimeFormatTest : public ::testing::TestWithParam<TimeFormatCase> {};

// Both steps take the same military flag: timeTexts picks the hour's text by it, and composeTime
// decides by it whether the designator is appended.
TEST_P(TimeFormatTest, Composes) {
    const auto& c = GetParam();
    EXPECT_EQ(composeTime(timeTexts(c.time, c.military), c.showSecond, c.military), c.text);
}

// Hour 0 shows as 12 AM on the twelve-hour clock and as 00 on the military one. A second that is
// not shown is left out of the text, not rounded into the minute.
INSTANTIATE_TEST_SUITE_P(
    Table, TimeFormatTest,
    ::testing::Values(TimeFormatCase{"TwelveHourNoSeconds", {14, 5, 9}, false, false, "02:05 PM"},
                      TimeFormatCase{"MilitaryWithSeconds", {14, 5, 9}, true, true, "14:05:09"},
                      TimeFormatCase{"Noon", {12, 30, 0}, false, false, "12:30 PM"},
                      TimeFormatCase{"MidnightTwelveHour", {0, 30, 0}, false, true, "12:30:00 AM"},
                      TimeFormatCase{"MidnightMilitary", {0, 0, 0}, true, false, "00:00"},
                      TimeFormatCase{"Morning", {9, 1, 2}, false, true, "09:01:02 AM"}),
    [](const auto& info) { return std::string(info.param.name); });

struct StepCase {
    const char* name;
    TimeField field;
    bool up, military;
    const char* from;
    const char* to;
};

class TimeStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(TimeStepTest, Steps) {
    const auto& c = GetParam();
    EXPECT_EQ(stepTimeField(c.field, c.up, c.military, c.from), c.to);
}

// A step wraps within its own field and returns that field's text alone, so 59 minutes becomes 00
// without any carry, and 11 to 12 says nothing about AM or PM. The twelve-hour cycle runs from 12
// to 01. A designator that is neither AM nor PM steps to AM.
INSTANTIATE_TEST_SUITE_P(
    Table, TimeStepTest,
    ::testing::Values(StepCase{"Hour12Up", kHourField, true, false, "12", "01"},
                      StepCase{"Hour01Down", kHourField, false, false, "01", "12"},
                      StepCase{"Hour11Up", kHourField, true, false, "11", "12"},
                      StepCase{"Hour23UpMilitary", kHourField, true, true, "23", "00"},
                      StepCase{"Hour00DownMilitary", kHourField, false, true, "00", "23"},
                      StepCase{"Hour12UpMilitary", kHourField, true, true, "12", "13"},
                      StepCase{"Minute59Up", kMinuteField, true, false, "59", "00"},
                      StepCase{"Minute00Down", kMinuteField, false, false, "00", "59"},
                      StepCase{"Second08Up", kSecondField, true, true, "08", "09"},
                      StepCase{"Second10Down", kSecondField, false, true, "10", "09"},
                      StepCase{"AmUp", kAmPmField, true, false, "AM", "PM"},
                      StepCase{"PmDown", kAmPmField, false, false, "PM", "AM"},
                      StepCase{"OtherDesignator", kAmPmField, true, false, "xx", "AM"}),
    [](const auto& info) { return std::string(info.param.name); });

// The arguments are military and showSecond. Showing the second costs 9 units (37 - 28 and 26 -
// 17), and the designator costs 11 (37 - 26 and 28 - 17).
TEST(TimeLayoutTest, UnitCounts) {
    EXPECT_EQ(timeUnitCount(false, true), 37);
    EXPECT_EQ(timeUnitCount(false, false), 28);
    EXPECT_EQ(timeUnitCount(true, true), 26);
    EXPECT_EQ(timeUnitCount(true, false), 17);
}

}  // namespace
}  // namespace lumi
