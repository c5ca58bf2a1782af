/*
 * Checks which effects are offered for appearing and disappearing text, depending on
 * NewEffects.ini in the program folder. LoadNewEffects fills four lists once and remembers that it
 * ran, while FillEffectListsFromIni can fill one or two lists again at will. That memory outlasts
 * a test, so the fixture resets it before and after; a test writes its ini before the first load.
 */
#include <gtest/gtest.h>

#include "core/controldata/EffectLists.h"
#include "core/tests/DisplayDbTestSupport.h"
#include "platform/PrivateIni.h"

using namespace lumi;
using lumi::test::appFolder;
using lumi::test::writeBytes;

namespace {

class EffectLists : public lumi::test::DisplayDbTest {
  protected:
    // The load-once state is reset in addition to the stores; otherwise LoadNewEffects would
    // return false in whichever test ran second.
    void SetUp() override {
        DisplayDbTest::SetUp();
        ResetNewEffectsFound();
    }
    void TearDown() override {
        ResetNewEffectsFound();
        DisplayDbTest::TearDown();
    }
    // Writes the section header itself, so callers pass just the key lines.
    void writeIni(const std::string& effects) {
        writeBytes(appFolder() / "NewEffects.ini", "[Effects]\r\n" + effects);
    }
    bool hasCode(const ListBoxData& l, int32_t code) {
        for (const auto& i : l.items())
            if (i.data == code) return true;
        return false;
    }
};

}  // namespace

TEST_F(EffectLists, WithoutTheFileOnlyBuiltIns) {
    ListBoxData a, d, an, dn;
    // Without the ini both calls return false and leave the lists empty, so the built-in effects
    // have to come from FillEffectListsFromIni.
    EXPECT_FALSE(LoadNewEffects(&a, &d, &an, &dn));
    EXPECT_FALSE(LoadNewEffects(&a, &d, &an, &dn));
    EXPECT_EQ(a.ListCount(), 0);
    FillEffectListsFromIni(&a, &d);
    ASSERT_EQ(a.ListCount(), 12);
    ASSERT_EQ(d.ListCount(), 12);
    const std::vector<std::pair<const char*, int32_t>> appear = {{"No Effects", 0},
                                                                 {"Scroll Left to Right", 5001},
                                                                 {"Scroll Right to Left", 5000},
                                                                 {"Scroll Top to Bottom", 5003},
                                                                 {"Scroll Bottom to Top", 5002},
                                                                 {"Twinkle On", 12005},
                                                                 {"Reveal from Middle", 5},
                                                                 {"Fade In", 11006},
                                                                 {"Horizontal Line Drop", 10000},
                                                                 {"Wipe On", 2000},
                                                                 {"Jump On", 1000},
                                                                 {"Start Loop", 20000}};
    for (size_t i = 0; i < appear.size(); ++i) {
        EXPECT_EQ(a.List(static_cast<int>(i)), appear[i].first);
        EXPECT_EQ(a.ItemData(static_cast<int>(i)), appear[i].second);
    }
    // Both lists run in parallel, but names and codes differ where an effect has a direction:
    // entry 6 has code 5 when appearing and 10 when disappearing.
    EXPECT_EQ(d.List(5), "Twinkle Off");
    EXPECT_EQ(d.List(6), "Reveal to Middle");
    EXPECT_EQ(d.ItemData(6), 10);
    EXPECT_EQ(d.List(11), "End Loop");
    EXPECT_EQ(d.ItemData(11), 20001);
}

TEST_F(EffectLists, EmptySectionListsEveryNewEffect) {
    // Keys that are absent count as allowed, so an empty section gives the longest lists: 28
    // entries to appear, 16 more than without the file. Border, code 127, exists for appearing
    // alone, which is why the disappearing list is one shorter.
    writeIni("");
    ListBoxData a, d, an, dn;
    EXPECT_TRUE(LoadNewEffects(&a, &d, &an, &dn));
    EXPECT_EQ(a.ListCount(), 28);
    EXPECT_EQ(d.ListCount(), 27);
    EXPECT_EQ(an.ListCount(), 27);
    EXPECT_EQ(dn.ListCount(), 26);
    EXPECT_EQ(a.List(24), "Border");
    EXPECT_FALSE(hasCode(d, 127));
    EXPECT_EQ(d.List(25), "Barrel Horizontal Off");
    EXPECT_EQ(an.List(26), "Barrel Horizontal On");

    // The second call changes nothing.
    ListBoxData a2;
    a2.AddItem("untouched");
    EXPECT_FALSE(LoadNewEffects(&a2, nullptr, nullptr, nullptr));
    EXPECT_EQ(a2.ListCount(), 1);

    // Later fills read the ini again.
    FillEffectListsFromIni(&a2, nullptr);
    // The fill empties the list first: "untouched" is gone, or the count would be 29.
    EXPECT_EQ(a2.ListCount(), 28);
}

TEST_F(EffectLists, KeysOtherThanTrueLeaveEffectsOut) {
    // A key that is present must read exactly TRUE. FALSE, the empty value and even True in mixed
    // case remove the effect, while PAINT, code 119, stays. That takes four of the 28 appearing
    // effects, but three of the 27 disappearing ones, as Border was never among them.
    writeIni("PULSE=FALSE\r\nJAWS=True\r\nDROP=\r\nBORDER=FALSE\r\nPAINT=TRUE\r\n");
    ListBoxData a, d, an, dn;
    ASSERT_TRUE(LoadNewEffects(&a, &d, &an, &dn));
    for (int32_t gone : {124, 117, 115}) {
        EXPECT_FALSE(hasCode(a, gone)) << gone;
        EXPECT_FALSE(hasCode(d, gone)) << gone;
    }
    EXPECT_FALSE(hasCode(a, 127));
    EXPECT_TRUE(hasCode(a, 119));
    EXPECT_EQ(a.ListCount(), 28 - 4);
    EXPECT_EQ(d.ListCount(), 27 - 3);
}

TEST_F(EffectLists, DisappearListAloneReadsTheEffectList) {
    writeIni("PULSE=FALSE\r\n");
    ListBoxData a, d, an, dn;
    ASSERT_TRUE(LoadNewEffects(&a, &d, &an, &dn));
    // Another module registers its own ini meanwhile.
    writeBytes(appFolder() / "Other.ini", "[Effects]\r\nDROP=FALSE\r\n");
    // Points the Effects section to another file. The fill must still go by NewEffects.ini: PULSE
    // (124) is missing and DROP (115) is present, leaving 27 - 1 = 26 entries.
    PrivIniRegister("Effects", (appFolder() / "Other.ini").string());
    ListBoxData only;
    FillEffectListsFromIni(nullptr, &only);
    EXPECT_FALSE(hasCode(only, 124));
    EXPECT_TRUE(hasCode(only, 115));
    EXPECT_EQ(only.ListCount(), 26);
}
