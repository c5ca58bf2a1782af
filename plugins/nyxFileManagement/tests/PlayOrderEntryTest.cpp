/*
 * Exercises the model behind the play order entry dialog, and the conversion options, without
 * showing a window. The entry model works on an edit record owned by the test: Form_Load turns its
 * codes into list choices, the handlers change them, and OK writes the result back into the same
 * record. Each effect has two lists, one with and one without the loop item, and their visibility
 * decides which one the helpers read. The conversion test instead follows values through the
 * registry functions from one object to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "plugins/nyxFileManagement/ConversionOptions.h"
#include "plugins/nyxFileManagement/PlayOrderEntryModel.h"

using namespace lumi;

namespace {

using Model = PlayOrderEntryModel;

// A negative index means that nothing is selected; the marker text then makes the comparison fail
// readably instead of indexing the list with it.
std::string chosen(const Model::EffectList& list) {
    return list.selected >= 0 ? list.items.List(list.selected) : std::string("<none>");
}
// Looking at one flag is enough because just one list of the pair is visible, which OpenAndReturn
// checks for its cases.
const Model::EffectList& appearShown(const Model& m) {
    return m.cmbPrefix.visible ? m.cmbPrefix : m.cmbPrefixNoLoop;
}
const Model::EffectList& disappearShown(const Model& m) {
    return m.cmbSuffix.visible ? m.cmbSuffix : m.cmbSuffixNoLoop;
}
bool hasItem(const Model::EffectList& list, const std::string& text) {
    for (int i = 0; i < list.items.ListCount(); ++i)
        if (list.items.List(i) == text) return true;
    return false;
}

// The codes going in and coming out use different scales. The input is what an order stores, the
// result is the dialog's own code: a stored -8 comes back as 5001, -1 as 5 and -2 as 12005.
struct CodeCase {
    const char* name;
    std::int32_t prefix, suffix;
    std::int16_t signType;
    // An empty string is not the same as nullptr: it clears the count and gives 20000, whereas
    // nullptr leaves the count that the dialog opened with.
    const char* loopTimes;  // typed before OK; nullptr keeps the text
    // what the dialog opens with
    const char* appear;
    const char* disappear;
    bool timesShown;
    bool appearNoLoop, disappearNoLoop;
    // what OK returns
    std::int32_t lPrefix, lSuffix;
};

class EntryCodes : public testing::TestWithParam<CodeCase> {};

TEST_P(EntryCodes, OpenAndReturn) {
    const CodeCase& c = GetParam();
    PlayOrderEntryEdit edit;
    edit.sFName = "A.BMP";
    edit.lDelay = 1000;
    edit.lPrefix = c.prefix;
    edit.lSuffix = c.suffix;
    edit.SignType = c.signType;
    // The limits are the minimum, the maximum and the step of the offered delays, in milliseconds.
    Model m(edit, {0, 10000, 500});
    m.Form_Load();
    EXPECT_EQ(chosen(appearShown(m)), c.appear);
    EXPECT_EQ(chosen(disappearShown(m)), c.disappear);
    EXPECT_EQ(m.loopTimesVisible, c.timesShown);
    EXPECT_EQ(m.cmbPrefixNoLoop.visible, c.appearNoLoop);
    EXPECT_EQ(m.cmbSuffixNoLoop.visible, c.disappearNoLoop);
    EXPECT_NE(m.cmbPrefix.visible, m.cmbPrefixNoLoop.visible);
    EXPECT_NE(m.cmbSuffix.visible, m.cmbSuffixNoLoop.visible);
    // Typing comes after Form_Load, which fills the fields from the record, and before OK, which
    // reads them.
    if (c.loopTimes) m.txtLoopTimes_Change(c.loopTimes);
    // The record holds a result only once OK has been accepted, so a refusal ends the test here.
    ASSERT_TRUE(m.cmdOk_Click());
    EXPECT_FALSE(edit.bCancelled);
    EXPECT_EQ(edit.lPrefix, c.lPrefix);
    EXPECT_EQ(edit.lSuffix, c.lSuffix);
    // The delay went in as 1000 milliseconds and comes back as 1 second.
    EXPECT_EQ(edit.lDelay, 1.0);
    EXPECT_EQ(edit.sFName, "A.BMP");
}

// A positive prefix is a loop count: 5 opens as Start Loop, shows the count, switches the
// disappear side to its list without the loop item, and returns 20005. A positive suffix does the
// same to the appear side. A typed .5 rounds to 0 and gives 20000. Where the lists have no
// matching item, as for -3 or for a loop with sign type 165, the dialog opens on No Effects and OK
// returns 0 in place of the stored code.
const CodeCase kCodes[] = {
    {"AppearFiveStartsALoop", 5, 0, 0, nullptr, "Start Loop", "No Effects", true, false, true,
     20005, 0},
    {"ExitOneEndsALoop", 0, 1, 0, nullptr, "No Effects", "End Loop", false, true, false, 0, 20001},
    {"MinusEightScrollsLeftToRight", -8, -8, 0, nullptr, "Scroll Left to Right",
     "Scroll Left to Right", false, false, false, 5001, 5001},
    {"RevealAndTwinkle", -1, -2, 0, nullptr, "Reveal from Middle", "Twinkle Off", false, false,
     false, 5, 12005},
    {"RZ4ListsHaveNoLoopItems", 3, 0, 165, nullptr, "No Effects", "No Effects", true, false, true,
     0, 0},
    {"LoopCountPointFiveRoundsToNone", 2, 0, 0, ".5", "Start Loop", "No Effects", true, false, true,
     20000, 0},
    {"LoopCountNinetyNine", 2, 0, 0, "99", "Start Loop", "No Effects", true, false, true, 20099, 0},
    {"LoopCountEmpty", 2, 0, 0, "", "Start Loop", "No Effects", true, false, true, 20000, 0},
    {"AnEffectWithoutItemOpensAsNone", -3, -3, 0, nullptr, "No Effects", "No Effects", false, false,
     false, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Dialog, EntryCodes, testing::ValuesIn(kCodes),
                         [](const auto& info) { return std::string(info.param.name); });

// Sign type 160 removes the loop items from the main lists, while a record with the default type
// keeps them. The second model is the control that shows the items are missing because of the
// type.
TEST(PlayOrderEntry, RZ4ListsLackTheLoopItems) {
    PlayOrderEntryEdit edit;
    edit.SignType = 160;
    Model m(edit, {0, 10000, 500});
    m.Form_Load();
    EXPECT_FALSE(hasItem(m.cmbPrefix, "Start Loop"));
    EXPECT_FALSE(hasItem(m.cmbSuffix, "End Loop"));
    EXPECT_FALSE(hasItem(m.cmbPrefixNoLoop, "Start Loop"));
    PlayOrderEntryEdit other;
    Model n(other, {0, 10000, 500});
    n.Form_Load();
    EXPECT_TRUE(hasItem(n.cmbPrefix, "Start Loop"));
    EXPECT_TRUE(hasItem(n.cmbSuffix, "End Loop"));
    EXPECT_FALSE(hasItem(n.cmbSuffixNoLoop, "End Loop"));
}

TEST(PlayOrderEntry, ChoosingStartLoopSwapsTheDisappearList) {
    PlayOrderEntryEdit edit;
    Model m(edit, {0, 10000, 500});
    m.Form_Load();
    // Start Loop is expected to be the last item, so this index depends on the list order and on
    // Form_Load having filled the list. Going back to item 0 must undo both changes.
    const int last = m.cmbPrefix.items.ListCount() - 1;
    m.cmbPrefix_Click(last);
    EXPECT_TRUE(m.loopTimesVisible);
    EXPECT_TRUE(m.cmbSuffixNoLoop.visible);
    m.cmbPrefix_Click(0);
    EXPECT_FALSE(m.loopTimesVisible);
    EXPECT_TRUE(m.cmbSuffix.visible);
}

// The limits are in milliseconds, but typed and shown are in seconds, so 1000 to 10000 accepts 1
// to 10 with both ends included.
struct DelayCase {
    const char* name;
    double minimum, maximum;
    const char* typed;
    const char* shown;
    bool message;
};
class DelayChecks : public testing::TestWithParam<DelayCase> {};
TEST_P(DelayChecks, CorrectInPlace) {
    const DelayCase& c = GetParam();
    ScopedScriptedMessageBoxes boxes;
    PlayOrderEntryEdit edit;
    Model m(edit, {c.minimum, c.maximum, 500});
    // The correction happens on the change itself, without Form_Load or OK. A value below the
    // minimum is raised to it with a message; one above the maximum is lowered silently, and text
    // that is no number silently becomes the minimum.
    m.cmbDelay_Change(c.typed);
    EXPECT_EQ(m.cmbDelay, c.shown);
    EXPECT_EQ(boxes->shown().size(), c.message ? 1u : 0u);
    if (c.message) {
        EXPECT_EQ(boxes->shown()[0].prompt, "Value must be in acceptable range: 1 - 10");
    }
}
INSTANTIATE_TEST_SUITE_P(
    Dialog, DelayChecks,
    testing::Values(DelayCase{"InRange", 0, 10000, "2.5", "2.5", false},
                    DelayCase{"LimitsAccepted", 1000, 10000, "1", "1", false},
                    DelayCase{"NotANumber", 1000, 10000, "abc", "1", false},
                    DelayCase{"BelowTheMinimum", 1000, 10000, "0.5", "1", true},
                    DelayCase{"AboveTheMaximum", 1000, 10000, "11", "10", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayOrderEntry, OpensWithTheDelayInSecondsAndTheChoices) {
    ScopedScriptedMessageBoxes boxes;
    PlayOrderEntryEdit edit;
    edit.lDelay = 2500;
    Model m(edit, {0, 10000, 500});
    m.Form_Load();
    EXPECT_EQ(m.cmbDelay, "2.5");
    // Steps of 500 up to 10000 milliseconds give 20 choices, from 0.5 to 10 seconds; the minimum
    // of 0 is not offered. The size is asserted first because front and back need a filled list.
    ASSERT_EQ(m.delayChoices.size(), 20u);
    EXPECT_EQ(m.delayChoices.front(), "0.5");
    EXPECT_EQ(m.delayChoices.back(), "10");
    // The check also runs on opening: 200 milliseconds is under the minimum of 1000, so the field
    // shows 1. The single box belongs to this model, as the first delay was in range.
    PlayOrderEntryEdit under;
    under.lDelay = 200;
    Model n(under, {1000, 10000, 500});
    n.Form_Load();
    EXPECT_EQ(n.cmbDelay, "1");
    EXPECT_EQ(boxes->shown().size(), 1u);
}

// The record keeps its default empty name, so OK returns false after one message and the dialog
// stays usable, here for a cancel.
TEST(PlayOrderEntry, AnEmptyNameIsRefused) {
    ScopedScriptedMessageBoxes boxes;
    PlayOrderEntryEdit edit;
    Model m(edit, {0, 10000, 500});
    m.Form_Load();
    EXPECT_FALSE(m.cmdOk_Click());
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "Validation Error!");
    EXPECT_EQ(boxes->shown()[0].prompt, "Invalid Entry for File Name. It can not be zero length");
    m.cmdCancel_Click();
    EXPECT_TRUE(edit.bCancelled);
}

TEST(PlayOrderEntry, LoopCountKeys) {
    // Backspace arrives as a key press too and has to be let through, or the count could not be
    // corrected.
    for (char k : std::string("0123456789.\b")) EXPECT_TRUE(Model::txtLoopTimes_KeyPress(k));
    for (char k : std::string("a-+ ,")) EXPECT_FALSE(Model::txtLoopTimes_KeyPress(k));
}

// The expectations start from the defaults, so no earlier settings may be stored under these keys
// when the first object loads.
TEST(ConversionOptions, FirstUseConvertsStretchedAndRemembersTheLastSend) {
    ConversionOptions first;
    first.LoadConversionSettings();
    EXPECT_TRUE(first.optConvertFrame);
    EXPECT_TRUE(first.optStretch);
    EXPECT_FALSE(first.chkConvertPhoto);
    first.optConvertFrame = false;
    first.chkConvertPhoto = true;
    // Turning off optConvertFrame disables the options, yet Send still stores the photo setting.
    EXPECT_FALSE(first.OptionsEnabled());
    first.cmdSend_Click();
    EXPECT_TRUE(first.bOK);
    EXPECT_FALSE(first.bConvertFrame);
    EXPECT_TRUE(first.bPhotoRealistic);
    // The option buttons are stored as the words True and False, the check box as a digit.
    EXPECT_EQ(GetRegValue("LumicueLite", "FileManagement", "ConvertFile", ""), "False");
    EXPECT_EQ(GetRegValue("LumicueLite", "FileManagement", "StretchBMP", ""), "True");
    EXPECT_EQ(GetRegValue("LumicueLite", "FileManagement", "ConvertPhoto", ""), "1");

    // Closed without Send: nothing stored, the next opening shows the last send.
    ConversionOptions closed;
    closed.LoadConversionSettings();
    closed.optStretch = false;
    EXPECT_FALSE(closed.bOK);
    ConversionOptions next;
    next.LoadConversionSettings();
    EXPECT_FALSE(next.optConvertFrame);
    EXPECT_TRUE(next.optStretch);
    EXPECT_TRUE(next.chkConvertPhoto);
}

}  // namespace
