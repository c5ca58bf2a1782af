/*
 * Drives CounterPanel without a window: the tests call its handlers as the dialog's controls would
 * and look at state() and settings(). Edits stay in the shown state until CommitShown or a change
 * of counter moves them into the settings, and Close writes the settings to the registry. The
 * fixture empties the stored key and installs a manual clock before a panel is made, so defaults
 * and blink steps are the same on each run.
 */
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "plugins/nyxCounterPlugin/CounterPanel.h"

using namespace lumi;
using namespace std::chrono_literals;

namespace {

using P = CounterPanel;

// A negative index means that nothing is selected, so it must be tested before the index is used
// on the items.
std::string selected(const P& p, P::ListId list) {
    const auto& l = p.state().lists[list];
    return l.index < 0 ? "<none>" : l.items[static_cast<size_t>(l.index)].text;
}

// Looks an item up by its text, so a test need not know its place in the list. An unknown text
// records a failure and gives -1, but does not stop the test.
int position(const P& p, const char* text, P::ListId list) {
    const auto& items = p.state().lists[list].items;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].text == text) return static_cast<int>(i);
    ADD_FAILURE() << "no item " << text;
    return -1;
}

void pick(P& p, P::ListId list, const char* text) { p.ListClick(list, position(p, text, list)); }

class CounterPanelTest : public testing::Test {
  protected:
    void SetUp() override {
        (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE,
                                                  "Software\\Vornex\\CounterPLG");
        setClock(&manual);
    }
    // The clock is a member of the fixture, so it has to be uninstalled before the fixture is
    // destroyed.
    void TearDown() override { setClock(nullptr); }
    ManualClock manual;
};

TEST_F(CounterPanelTest, FirstOpenOnAnEmptyStore) {
    P p;
    p.Open();
    const auto& s = p.state();
    EXPECT_EQ(s.lists[P::CounterDefs].items.size(), 16u);
    EXPECT_EQ(s.lists[P::IncDecVal].items.size(), 1000u);
    const std::pair<P::ListId, const char*> shown[] = {{P::CounterDefs, "Counter: 1 of 16"},
                                                       {P::Operation, "Increment"},
                                                       {P::Frequency, "Second"},
                                                       {P::ClearMode, "Clear on D/L"},
                                                       {P::IncDecVal, "1"},
                                                       {P::AutoReload, "No Restart"},
                                                       {P::ControlCounterNum, "Counter 1 of 16"},
                                                       {P::Status, "Stop Counter"},
                                                       {P::Color, "Don't Change"},
                                                       {P::Blink, "Don't Change"},
                                                       {P::Inverse, "Don't Change"}};
    for (const auto& [list, text] : shown) EXPECT_EQ(selected(p, list), text) << list;
    EXPECT_EQ(s.entries[P::FormatEntry], "0");
    EXPECT_EQ(s.entries[P::StartEntry], "0");
    EXPECT_EQ(s.entries[P::StopEntry], "0");
    // A stored stop value of 0 is shown as infinite, with the stop entry disabled.
    EXPECT_FALSE(s.stopEnabled);
    EXPECT_TRUE(s.infinite);
    EXPECT_TRUE(s.overwrite);
    EXPECT_FALSE(s.useForAll);
    // Definition 0 and control 1 are both counter 1, because control 0 is the universal setting.
    EXPECT_EQ(s.shownDefinition, 0);
    EXPECT_EQ(s.shownControl, 1);
    EXPECT_TRUE(s.example.drawn);
    EXPECT_EQ(s.example.background, 0x000000u);
    // With "Don't Change" the example cannot know the display's colour, so it draws red and marks
    // the label with a question mark.
    EXPECT_EQ(s.example.textColor, 0xFF0000u);
    EXPECT_TRUE(s.example.textShown);
    EXPECT_EQ(s.example.colorLabel, "Color: Red?");
    EXPECT_EQ(s.example.blinkLabel, "Blink: No?");
    EXPECT_EQ(s.example.inverseLabel, "Inverse: No?");
    EXPECT_FALSE(s.timerRunning);
}

TEST_F(CounterPanelTest, EntriesTakeFiveDigitsAndAStartAbove32767IsKeptAt32767) {
    // Backspace arrives as a character too, so it has to be accepted for the entry to be editable.
    // The minus sign is refused, so a negative start cannot be typed.
    for (const char key : {'0', '5', '9', '\b'}) EXPECT_TRUE(P::KeyAccepted(key)) << key;
    for (const char key : {'a', '-', '.', ' ', '+'}) EXPECT_FALSE(P::KeyAccepted(key)) << key;
    P p;
    p.Open();
    p.EntryChanged(P::StartEntry, "12a");
    EXPECT_EQ(p.state().entries[P::StartEntry], "12");
    p.chkCounterDefStop_Click(false);
    EXPECT_TRUE(p.state().stopEnabled);
    // An entry may be empty while it is being edited; only losing the focus turns it into "0".
    p.EntryChanged(P::StopEntry, "");
    p.EntryLostFocus(P::StopEntry);
    EXPECT_EQ(p.state().entries[P::StopEntry], "0");
    p.EntryChanged(P::StopEntry, "999999");
    EXPECT_EQ(p.state().entries[P::StopEntry], "99999");
    // 40000 passes the five-digit limit of the entry, so the range is applied at the commit, which
    // also corrects the shown text. The stop value has a wider range and keeps 99999.
    p.EntryChanged(P::StartEntry, "40000");
    p.CommitShown();
    EXPECT_EQ(p.settings().Start_Value(0), 32767);
    EXPECT_EQ(p.settings().StopValue(0), 99999);
    EXPECT_EQ(p.state().entries[P::StartEntry], "32767");
}

// Tick may be called at any moment: the clock decides whether a step is due, not the number of
// calls.
TEST_F(CounterPanelTest, BlinkStepsEvery500MsOnTheClock) {
    P p;
    p.Open();
    pick(p, P::Blink, "Yes");
    EXPECT_TRUE(p.state().timerRunning);
    EXPECT_EQ(p.state().example.blinkLabel, "Blink: Yes");
    EXPECT_TRUE(p.state().example.textShown);
    // The steps add up to 499, 500, 999, 1000 and 1500 ms, so the text changes at 500, 1000 and
    // 1500 and not one millisecond earlier.
    const std::pair<std::chrono::milliseconds, bool> steps[] = {
        {499ms, true}, {1ms, false}, {499ms, false}, {1ms, true}, {500ms, false}};
    for (const auto& [step, shown] : steps) {
        manual.advance(step);
        p.Tick();
        EXPECT_EQ(p.state().example.textShown, shown) << step.count();
        EXPECT_EQ(p.state().example.background, 0x000000u);
    }
    // The last step left the text hidden, so this also shows that stopping the blink brings it
    // back.
    pick(p, P::Blink, "No");
    EXPECT_FALSE(p.state().timerRunning);
    EXPECT_TRUE(p.state().example.textShown);
    EXPECT_EQ(p.state().example.blinkLabel, "Blink: No");
    // A late tick after the stop must not hide the text again.
    manual.advance(500ms);
    p.Tick();
    EXPECT_TRUE(p.state().example.textShown);
}

// Without inverse the colour is the text on black; with inverse the two change places, so Green
// gives a 0x00FF00 background and black text. "Don't Change" for inverse is drawn as no inverse,
// with a question mark on its label.
TEST_F(CounterPanelTest, ExampleColours) {
    struct Case {
        const char *colour, *inverse;
        uint32_t background, text;
        const char *colourLabel, *inverseLabel;
    } cases[] = {{"Green", "Yes", 0x00FF00, 0x000000, "Color: Green", "Inverse: Yes"},
                 {"Green", "No", 0x000000, 0x00FF00, "Color: Green", "Inverse: No"},
                 {"White", "Don't Change", 0x000000, 0xFFFFFF, "Color: White", "Inverse: No?"},
                 {"Don't Change", "Yes", 0xFF0000, 0x000000, "Color: Red?", "Inverse: Yes"},
                 {"Magenta", "No", 0x000000, 0xFF00FF, "Color: Magenta", "Inverse: No"}};
    // One panel runs through all cases, so each pick also has to replace what the case before it
    // left.
    P p;
    p.Open();
    for (const auto& c : cases) {
        pick(p, P::Color, c.colour);
        pick(p, P::Inverse, c.inverse);
        const auto& e = p.state().example;
        EXPECT_EQ(e.background, c.background) << c.colour << c.inverse;
        EXPECT_EQ(e.textColor, c.text) << c.colour << c.inverse;
        EXPECT_EQ(e.colorLabel, c.colourLabel);
        EXPECT_EQ(e.inverseLabel, c.inverseLabel);
    }
}

TEST_F(CounterPanelTest, TheTabsFollowEachOther) {
    P p;
    p.Open();
    p.ListClick(P::CounterDefs, 1);  // counter 2
    pick(p, P::Frequency, "Minute");
    pick(p, P::Color, "Cyan");
    // Moving to another counter commits the one being left on both tabs: counter 2 goes to
    // definition index 1 and control index 2.
    p.ListClick(P::CounterDefs, 4);  // counter 5: counter 2's entries stored
    EXPECT_EQ(p.settings().Frequency(1), 1);
    EXPECT_EQ(p.settings().Color(2), 6);
    EXPECT_EQ(selected(p, P::ControlCounterNum), "Counter 5 of 16");
    EXPECT_EQ(p.state().shownControl, 5);
    EXPECT_EQ(selected(p, P::Frequency), "Second");
    EXPECT_EQ(selected(p, P::Color), "Don't Change");
    // The link works from the control tab as well: list row 8 is counter 9, which is definition 8.
    p.ListClick(P::ControlCounterNum, 8);  // counter 9
    EXPECT_EQ(selected(p, P::CounterDefs), "Counter: 9 of 16");
    EXPECT_EQ(p.state().shownDefinition, 8);
    // Going back to counter 2 reloads both tabs from the settings; nothing has been saved to the
    // registry yet.
    p.ListClick(P::CounterDefs, 1);
    EXPECT_EQ(selected(p, P::Frequency), "Minute");
    EXPECT_EQ(selected(p, P::Color), "Cyan");
}

TEST_F(CounterPanelTest, TheUniversalSettingAndItsReturn) {
    {
        P p;
        p.Open();
        p.ListClick(P::CounterDefs, 2);
        p.chkCTLUseForAll_Click(true);
        const auto& ctl = p.state().lists[P::ControlCounterNum];
        // The list shrinks to a single item, and control 0 is shown whichever counter the
        // definitions tab is on.
        ASSERT_EQ(ctl.items.size(), 1u);
        EXPECT_EQ(selected(p, P::ControlCounterNum), "Universal Counter Control");
        EXPECT_EQ(p.state().shownControl, 0);
        pick(p, P::Status, "Start Counter");
        // With the universal setting on, a change of definition no longer moves the control tab.
        p.ListClick(P::CounterDefs, 6);  // the definitions move on their own
        EXPECT_EQ(p.state().shownControl, 0);
        p.Close();
    }
    // The flag and the values it governs are stored in different sections, COUNTERCTL16 and
    // COUNTERCTL0.
    EXPECT_EQ(GetRegValue("CounterPLG", "COUNTERCTL16", "UseUniversalSetting", ""), "True");
    EXPECT_EQ(GetRegValue("CounterPLG", "COUNTERCTL0", "Status", ""), "1");
    P again;
    again.Open();
    EXPECT_TRUE(again.state().useForAll);
    EXPECT_EQ(selected(again, P::ControlCounterNum), "Universal Counter Control");
    EXPECT_EQ(selected(again, P::Status), "Start Counter");
    EXPECT_EQ(again.state().shownDefinition, 0);
    // Turning the setting off restores the 16 counters and shows control 1, the partner of
    // definition 0.
    again.chkCTLUseForAll_Click(false);
    EXPECT_EQ(again.state().lists[P::ControlCounterNum].items.size(), 16u);
    EXPECT_EQ(again.state().shownControl, 1);
    EXPECT_FALSE(again.settings().UseOneSettingForAllCTLS());
}

TEST_F(CounterPanelTest, AStopOfZeroShowsInfiniteAndSendsUseUnsavedEdits) {
    SetRegValue("CounterPLG", "COUNTERDEF3", "StopVal", "70000");
    // The increment list has no item "0", so the selection stays on "1", and the commit below then
    // stores 1 in place of the 0 that was read.
    SetRegValue("CounterPLG", "COUNTERDEF3", "IncDecVal", "0");  // no item: selection stays
    P p;
    p.Open();
    p.ListClick(P::CounterDefs, 3);
    EXPECT_FALSE(p.state().infinite);
    EXPECT_EQ(p.state().entries[P::StopEntry], "70000");
    EXPECT_EQ(selected(p, P::IncDecVal), "1");
    p.chkCounterDefStop_Click(true);
    EXPECT_EQ(p.state().entries[P::StopEntry], "0");
    p.CommitShown();  // as a send button does
    EXPECT_EQ(p.settings().StopValue(3), 0);
    EXPECT_EQ(p.settings().IncDecVal(3), 1);
    // A commit changes only the settings in memory, so the registry still holds 70000 here. Close
    // is what replaces it with 0.
    EXPECT_EQ(GetRegValue("CounterPLG", "COUNTERDEF3", "StopVal", ""), "70000");
    // Leaving counter 3's definition index and returning reloads it from the settings, where a
    // stop of 0 has to come back as infinite.
    p.ListClick(P::CounterDefs, 0);
    p.ListClick(P::CounterDefs, 3);
    EXPECT_TRUE(p.state().infinite);
    EXPECT_FALSE(p.state().stopEnabled);
    p.Close();
    EXPECT_EQ(GetRegValue("CounterPLG", "COUNTERDEF3", "StopVal", ""), "0");
}

// The help text is found by control name, and the flag for the tab decides which help label
// receives it. "tabCounterAccess" appears twice because its text depends on the tab as well.
TEST_F(CounterPanelTest, RightClickHelp) {
    struct Case {
        const char* control;
        bool controlTab;
        bool toControlLabel;
        const char* text;
    } cases[] = {
        {"lblDefineCounterfrequency", false, false,
         "How often should the counter change it value. Every second,minute,hour or day."},
        {"chkCounterDefStop", false, false,
         "This tells the counter to run to the largest stop value. (256^4)"},
        {"tabCounterAccess", false, false,
         "This is the Counter Definition Tab! You can Define counters here!"},
        {"tabCounterAccess", true, true,
         "This is the Counter Control Tab! This is where you set the control options!"},
        {"lblControlCounterInvers", true, true,
         "This option is whether to print the counter inversely or not."},
        {"fraControlDescription", true, true,
         "You can right click on any of the BOLD identifiers to get information about them."},
    };
    P p;
    p.Open();
    EXPECT_EQ(p.state().defHelp,
              "This is the help definition window. You can right click on anything that is BOLD "
              "for more information.");
    for (const auto& c : cases) {
        p.RightClick(c.control, c.controlTab);
        EXPECT_EQ(c.toControlLabel ? p.state().ctlHelp : p.state().defHelp, c.text) << c.control;
    }
    // Joining both texts catches a change in either label when a control without help is clicked.
    const std::string before = p.state().defHelp + p.state().ctlHelp;
    p.RightClick("cmdClose", false);
    EXPECT_EQ(p.state().defHelp + p.state().ctlHelp, before);
}

}  // namespace
