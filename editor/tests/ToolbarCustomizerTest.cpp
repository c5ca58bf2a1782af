/*
 * Follows the toolbar customizing dialog from the hidden toolbar into two lists and back again.
 * CustomizeLists is filled from the hidden toolbar and edited through its button calls. Run passes
 * such lists to a callback that plays the user: closing applies them to both toolbars and stores
 * the user layout, cancelling leaves everything alone, and a confirmed reset restores the default
 * and shows the dialog again.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "editor/ToolbarCustomizer.h"
#include "editor/tests/EditorFixtures.h"
#include "platform/RegistryRoutines.h"

using namespace lumi;
using namespace lumi::editor;

namespace {

class ToolbarCustomizerTest : public fx::EditorTest {
  protected:
    static std::vector<std::string> texts(const std::vector<CustomizeEntry>& list) {
        std::vector<std::string> out;
        for (const auto& e : list) out.push_back(e.text);
        return out;
    }
    static std::vector<std::string> visibleKeys(const Toolbar& t) {
        std::vector<std::string> out;
        for (const auto& b : t.buttons())
            if (b.Visible) out.push_back(b.Key);
        return out;
    }
    // Counts the stored button records; 0 means that no user layout has been written.
    static size_t userRecords() {
        return RegistryRoutines().EnumRegistryKeys(HKEY_CURRENT_USER, kUserLayoutKey).size();
    }
    ToolbarLayout layout;
    int rebuilt = 0;
    // Declared after layout because members are built in order of declaration and this one works
    // on layout. The privilege check grants everything, so no button is hidden for want of a
    // right.
    ToolbarCustomizer customizer{layout, [](int) { return true; }, [this] { ++rebuilt; }};
};

TEST_F(ToolbarCustomizerTest, ListsComeFromTheHiddenToolbar) {
    CustomizeLists lists;
    lists.Fill(layout.hidden());
    // Visible buttons in order (the list-mode button in neither list), the
    // separator entry first among the available ones, hidden separators dropped.
    EXPECT_EQ(lists.toolbar().size(), 17u);
    EXPECT_EQ(lists.toolbar()[0], (CustomizeEntry{"New", "New PlayFile", "New", "New", "New"}));
    EXPECT_EQ(texts(lists.available()), (std::vector<std::string>{"Separator"}));
}

TEST_F(ToolbarCustomizerTest, AddRemoveAndMove) {
    ASSERT_TRUE(layout.hidden().add("nyxA.Plg", "Variable", kButtonStyle, "0"));
    // The plug-in button landed behind the 19 designed ones, and positions count from 1, hence 20.
    // Hiding it is what puts it among the available entries.
    layout.hidden().button(20).Visible = false;
    layout.hidden().button(20).Description = "Variable";
    CustomizeLists l;
    l.Fill(layout.hidden());
    ASSERT_EQ(texts(l.available()), (std::vector<std::string>{"Separator", "Variable"}));

    l.selectAvailable(0);  // the separator entry stays and may be added again
    l.cmdAdd_Click();
    l.cmdAdd_Click();
    l.cmdAdd_Click();
    EXPECT_EQ(texts(l.available()).size(), 2u);
    // 17 entries to begin with and three separators make 20. Any other entry leaves the available
    // list once it is added, as the next step shows.
    EXPECT_EQ(l.toolbar().size(), 20u);
    l.selectAvailable(1);
    l.cmdAdd_Click();
    EXPECT_EQ(texts(l.available()), (std::vector<std::string>{"Separator"}));
    EXPECT_EQ(l.toolbar().back().key, "nyxA.Plg");

    l.selectToolbar(0);
    l.cmdUp_Click();  // the first stays first
    EXPECT_EQ(l.toolbar()[0].key, "New");
    l.cmdDown_Click();
    // The selection travels with the entry, so a second click moves the same one on, from 0 to 1
    // to 2.
    l.cmdDown_Click();
    EXPECT_EQ(l.toolbar()[2].key, "New");
    EXPECT_EQ(l.selectedToolbar(), 2);
    l.selectToolbar(static_cast<int>(l.toolbar().size()) - 1);
    l.cmdDown_Click();  // the last stays last
    EXPECT_EQ(l.toolbar().back().key, "nyxA.Plg");

    l.selectToolbar(3);  // a separator: removed, never made available
    ASSERT_EQ(l.toolbar()[3].text, "Separator");
    l.cmdRemove_Click();
    EXPECT_EQ(texts(l.available()), (std::vector<std::string>{"Separator"}));
    // "New" was moved away, so "Open" is now the first entry; being a real button it goes back to
    // the available list.
    l.selectToolbar(0);
    l.cmdRemove_Click();
    EXPECT_EQ(texts(l.available()), (std::vector<std::string>{"Separator", "Open PlayFile"}));

    // Nothing selected, empty lists: the buttons do nothing.
    CustomizeLists empty;
    empty.cmdAdd_Click();
    empty.cmdRemove_Click();
    empty.cmdUp_Click();
    empty.cmdDown_Click();
    EXPECT_TRUE(empty.toolbar().empty());
}

TEST_F(ToolbarCustomizerTest, CloseAppliesTheListsAndStoresTheUserLayout) {
    customizer.Run([](CustomizeLists& l) {
        l.selectToolbar(0);
        l.cmdRemove_Click();  // "New" off the toolbar
        // The separator entry keeps its place at the top of the available list, ahead of the "New"
        // just removed.
        l.selectAvailable(0);
        l.cmdAdd_Click();  // a separator at the end
        l.cmdClose_Click();
    });
    Toolbar& h = layout.hidden();
    Toolbar& v = layout.visible();
    ASSERT_EQ(h.count(), v.count());
    EXPECT_EQ(visibleKeys(h).front(), "Open");
    // Entries of the toolbar list are written first and the available ones after them. The added
    // separator is thus the last visible button, directly before "New".
    EXPECT_EQ(h.button(h.count()).Key, "New");  // available buttons follow, hidden
    EXPECT_FALSE(h.button(h.count()).Visible);
    const ToolbarButton& sep = h.button(h.count() - 1);
    EXPECT_EQ(sep.Style, kSeparatorStyle);
    EXPECT_FALSE(sep.Enabled);
    EXPECT_TRUE(sep.Visible);
    EXPECT_EQ(h.find("Wizard"), 0);  // the list-mode button is on neither toolbar
    for (int i = 1; i <= h.count(); ++i) {
        EXPECT_EQ(h.button(i).Key, v.button(i).Key);
        EXPECT_EQ(h.button(i).Caption, v.button(i).Caption);
        EXPECT_EQ(h.button(i).Visible, v.button(i).Visible);
    }
    // One record more than there are buttons: the list-mode button is stored as an extra record,
    // though it sits on neither toolbar.
    EXPECT_EQ(userRecords(), static_cast<size_t>(h.count()) + 1);
}

TEST_F(ToolbarCustomizerTest, AnEmptiedToolbarStillStoresTheListModeRecord) {
    customizer.Run([](CustomizeLists& l) {
        // Taking entry 0 each time shortens the list until it is empty; separators vanish and the
        // other entries move across.
        while (!l.toolbar().empty()) {
            l.selectToolbar(0);
            l.cmdRemove_Click();
        }
        l.cmdClose_Click();
    });
    EXPECT_TRUE(visibleKeys(layout.hidden()).empty());
    RegistryRoutines r;
    r.hKey(HKEY_CURRENT_USER);
    r.KeyRoot(kUserLayoutKey);
    // Records are numbered from 1, so their count is also the number of the last one.
    r.Subkey(buttonSubkey(static_cast<int>(userRecords())));
    EXPECT_EQ(r.GetRegistryValue("Key").toString(), "Wizard");
}

TEST_F(ToolbarCustomizerTest, CancelChangesNothing) {
    // This is a copy, so later changes to the toolbar cannot alter what it is compared with.
    const auto before = layout.hidden().buttons();
    customizer.Run([](CustomizeLists& l) {
        l.selectToolbar(0);
        l.cmdRemove_Click();
        l.cmdCancel_Click();
    });
    EXPECT_EQ(layout.hidden().buttons(), before);
    EXPECT_EQ(userRecords(), 0u);
}

TEST_F(ToolbarCustomizerTest, ResetShowsTheDefaultLayoutAgainAndCancelKeepsIt) {
    // The default has to be stored beforehand, as it is what the reset reads back. Button 1 is
    // then hidden to give the reset something to undo.
    layout.CreateDefaultToolbarLayout();
    layout.hidden().button(1).Visible = false;
    int showings = 0;
    customizer.Run([&](CustomizeLists& l) {
        ++showings;
        if (showings == 1) {
            // The reply must be set before the click, since the confirmation is answered during
            // that call.
            boxes->answer(vbNo);
            l.cmdReset_Click();
            EXPECT_EQ(l.outcome(), CustomizeLists::Outcome::Open);  // "No" keeps the dialog
            boxes->answer(vbYes);
            l.cmdReset_Click();
            return;
        }
        EXPECT_EQ(l.toolbar()[0].key, "New");  // the restored buttons
        l.cmdCancel_Click();
    });
    EXPECT_EQ(showings, 2);
    EXPECT_EQ(rebuilt, 1);
    EXPECT_TRUE(layout.hidden().button(1).Visible);
    EXPECT_EQ(boxes->shown().at(0).title, "Reset Confirmation");
    // Neither the reset nor the cancelled second showing writes a user layout.
    EXPECT_EQ(userRecords(), 0u);
}

TEST_F(ToolbarCustomizerTest, AFailingStepIsShownOnceAndLeavesTheToolbars) {
    const auto before = layout.hidden().buttons();
    int showings = 0;
    customizer.Run([&](CustomizeLists&) {
        ++showings;
        throw std::runtime_error("no window");
    });
    // A throwing callback ends Run after a single showing, unlike a reset, which leads to another.
    // The exception is caught there and its text goes into the message.
    EXPECT_EQ(showings, 1);
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "Error no window Show Customize");
    EXPECT_EQ(layout.hidden().buttons(), before);
}

}  // namespace
