/*
 * Checks the ID text conversions and the character filter on controls kept in memory. The ID texts
 * are read once with a chooser and once without, and must fill the list alike. Further cases send
 * a list through text and back, and strip boxes with and without rejected characters.
 */
#include <gtest/gtest.h>

#include "core/controldata/RichTextBoxData.h"
#include "dialogs/shared/ControlFunction.h"
#include "platform/Error.h"

namespace lumi {
namespace {

// Reduces the box to its texts, so it compares with a plain vector in one step.
std::vector<std::string> entries(const ListBoxData& box) {
    std::vector<std::string> out;
    for (const auto& i : box.items()) out.push_back(i.text);
    return out;
}

struct IdCase {
    const char* name;
    std::string text;
    int chooserIndex;  // with a chooser
    std::vector<std::string> list;
};
// gtest prints parameters through this function, so a failure shows the case's name.
void PrintTo(const IdCase& c, std::ostream* os) { *os << c.name; }

class IdsFromText : public ::testing::TestWithParam<IdCase> {};

TEST_P(IdsFromText, FillTheListAndTheChooser) {
    ListBoxData box;
    // This entry must be gone afterwards, even for the empty text, which adds nothing itself.
    box.AddItem("stale");
    // A new chooser stands at -1, so an expected 0 must really have been set.
    IdChooserData chooser;
    SetMultipleIDsFromString(GetParam().text, box, &chooser);
    EXPECT_EQ(chooser.ListIndex(), GetParam().chooserIndex);
    EXPECT_EQ(entries(box), GetParam().list);
    ListBoxData alone;
    SetMultipleIDsFromString(GetParam().text, alone, nullptr);
    EXPECT_EQ(entries(alone), GetParam().list);
}

// "zero" selects entry 0 as an address and lists nothing, while "trailing_comma" reaches the same
// index as a list of one.
INSTANTIATE_TEST_SUITE_P(Texts, IdsFromText,
                         ::testing::Values(IdCase{"empty", "", 1, {}}, IdCase{"single", "5", 5, {}},
                                           IdCase{"zero", "0", 0, {}},
                                           IdCase{"list", "3,4,7", 0, {"3", "4", "7"}},
                                           IdCase{"trailing_comma", "5,", 0, {"5"}},
                                           IdCase{"double_comma", "3,,4", 0, {"3", "0", "4"}},
                                           IdCase{"blank_before", "3, 7", 0, {"3", "7"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ControlFunction, AnAddressPastTheChooserIsReportedNotSelected) {
    ListBoxData box;
    // Ten entries have the indexes 0 to 9, so 12 is refused and the 0 set at the start remains.
    IdChooserData chooser(10);
    SetMultipleIDsFromString("12", box, &chooser);
    EXPECT_EQ(chooser.ListIndex(), 0);
    EXPECT_NE(ErrorReport::lastReport().find("SetMultipleIDsFromString"), std::string::npos);
}

TEST(ControlFunction, TextFromTheList) {
    ListBoxData box;
    EXPECT_EQ(PutIDInfoIntoString(box, 0), "");
    for (const char* a : {"3", "4", "7"}) box.AddItem(a);
    EXPECT_EQ(PutIDInfoIntoString(box, 0), "3,4,7");
    // A number other than 0 wins over the filled list, a negative one as well.
    EXPECT_EQ(PutIDInfoIntoString(box, 12), "12");
    EXPECT_EQ(PutIDInfoIntoString(box, -3), "-3");
}

// A list of one is joined without a comma, so its text reads back as a single address and the
// second list stays empty.
TEST(ControlFunction, OneEntryComesBackAsASingleAddress) {
    ListBoxData box;
    box.AddItem("9");
    ListBoxData back;
    IdChooserData chooser;
    SetMultipleIDsFromString(PutIDInfoIntoString(box, 0), back, &chooser);
    EXPECT_EQ(chooser.ListIndex(), 9);
    EXPECT_TRUE(back.items().empty());
}

struct CharCase {
    std::string text;
    bool valid;
};

class ValidCharacter : public ::testing::TestWithParam<CharCase> {};

TEST_P(ValidCharacter, JudgesTheFirstCharacter) {
    EXPECT_EQ(IsValidCharacter(GetParam().text), GetParam().valid);
}

// "\tA" fails on its tab although a valid letter follows; 0x7F lies just past the highest accepted
// code, 126.
INSTANTIATE_TEST_SUITE_P(Characters, ValidCharacter,
                         ::testing::Values(CharCase{"A", true}, CharCase{"z", true},
                                           CharCase{"5", true}, CharCase{"~", true},
                                           CharCase{" ", true}, CharCase{"!x", true},
                                           CharCase{"", false}, CharCase{"\tA", false},
                                           CharCase{"\r", false}, CharCase{"\n", false},
                                           CharCase{"\x7F", false}, CharCase{"\xE9", false},
                                           CharCase{"\x80", false}));

TEST(ControlFunction, StripRemovesLineBreaksAndKeepsColours) {
    RichTextBoxData box;
    box.Text("Ab\r\ncd\t!");
    box.SelStart(0);
    box.SelLength(2);
    box.SelColor(255);
    StripInvalidCharacters(box);
    EXPECT_EQ(box.Text(), "Abcd!");
    // One colour per remaining character: A and b keep 255, the other three stay 0.
    EXPECT_EQ(box.rich().colors, (std::vector<RtfColor>{255, 255, 0, 0, 0}));
    const std::string rtf = box.TextRTF();
    // A second pass finds nothing to delete, so the RTF must be the same.
    EXPECT_EQ(StripInvalidCharacters(box), rtf);
}

TEST(ControlFunction, StripLeavesCleanAndEmptyBoxesAlone) {
    RichTextBoxData empty;
    // The last position of an empty text is -1, so the loop ends before its first round.
    StripInvalidCharacters(empty);
    EXPECT_EQ(empty.Text(), "");
    RichTextBoxData clean;
    clean.Text("Hello World 123");
    StripInvalidCharacters(clean);
    EXPECT_EQ(clean.Text(), "Hello World 123");
}

}  // namespace
}  // namespace lumi
