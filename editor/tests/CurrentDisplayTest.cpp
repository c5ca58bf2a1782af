/*
 * Checks how the current display is chosen, changed and queried, and what that does to open
 * documents. The chooser is scripted by two hooks: one gives its answer, the other alters the
 * display file while it shows. Results are read from the shared display state, where the name, the
 * chosen flag, the facts of the record and the counts are set separately. Tests that expect
 * documents to stay or close therefore set these by hand before calling ChangeDisplay.
 */
#include <gtest/gtest.h>

#include "core/displays/DisplayDatabaseClass.h"
#include "editor/tests/EditorFixtures.h"
#include "platform/RegAccess.h"

using namespace lumi;
using namespace lumi::editor;
using fx::EditorRig;
using fx::FixtureDialogs;

namespace {

class CurrentDisplayTest : public fx::EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        writeDisplays({"Lobby", "Hall"});
    }
    CurrentDisplayState& state() { return rig.main.display(); }
    DisplayChoice& choice() { return rig.main.displayChoice(); }
    // A display added to the file while the chooser shows.
    void addDisplayInChooser(const std::string& name) {
        // The name is captured by value because the hook runs later, when the caller's string is
        // gone.
        rig.dialogs.duringChooser = [name] { writeDisplays({name}); };
    }
    EditorRig rig;
};

TEST_F(CurrentDisplayTest, ChoosingSetsTheRecordFactsButNotTheName) {
    rig.dialogs.chooser = [] { return FixtureDialogs::chose("hall"); };
    EXPECT_EQ(choice().ChooseCurrentDisplay(true, "", true), "hall");
    // "hall" matches the second record, Hall, whatever its case; the answer itself is returned as
    // it was given.
    EXPECT_EQ(state().iDisplayNumber, 2);
    EXPECT_EQ(state().iDisplayWidth, 80);
    EXPECT_EQ(state().iDisplayType, 12);
    EXPECT_EQ(state().lDisplayCount, 2);
    // Setting the name is left to the caller; RequireCurrentDisplay, for one, does it.
    EXPECT_EQ(state().sCurrentDisplay, "");
    rig.dialogs.chooser = [] { return FixtureDialogs::chose("Nowhere"); };
    EXPECT_EQ(choice().ChooseCurrentDisplay(true, "", true), "");
    rig.dialogs.chooser = [] { return DisplayChooserResult{true, true, "Lobby"}; };  // cancelled
    EXPECT_EQ(choice().ChooseCurrentDisplay(true, "", true), "");
    // Neither the unknown name nor the cancelled Lobby touched the facts: they are still those of
    // Hall, number 2.
    EXPECT_EQ(state().iDisplayNumber, 2);
}

TEST_F(CurrentDisplayTest, DocumentsNeedACurrentDisplay) {
    EXPECT_FALSE(choice().RequireCurrentDisplay(false));
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "No Current Display");
    EXPECT_NE(boxes->shown()[0].prompt.find("\r\n If you do not own a display"), std::string::npos);
    rig.dialogs.chooser = [] { return FixtureDialogs::chose("Lobby"); };
    EXPECT_TRUE(choice().RequireCurrentDisplay(false));
    EXPECT_TRUE(state().bDisplayChosen);
    EXPECT_EQ(state().sCurrentDisplay, "Lobby");
    EXPECT_TRUE(choice().RequireCurrentDisplay(false));
    // The first two calls opened a chooser each, the first of them cancelled; the third opened
    // none.
    EXPECT_EQ(rig.dialogs.opened.size(), 2u);  // no chooser once a display is current
}

TEST_F(CurrentDisplayTest, CancellingChangeDisplayKeepsDisplayAndDocuments) {
    state().sCurrentDisplay = "Lobby";
    state().bDisplayChosen = true;
    state().lDisplayCount = 2;
    state().lGridDisplayCount = 2;
    auto& doc = rig.window.add("A.LQ3");
    // Both counts match the two displays in the file, so nothing counts as added, and Cancel only
    // redraws the document.
    EXPECT_FALSE(choice().ChangeDisplay());
    EXPECT_EQ(rig.dialogs.opened, (std::vector<std::string>{"NewOpenDisp 10 Lobby"}));
    EXPECT_EQ(state().sCurrentDisplay, "Lobby");
    EXPECT_EQ(rig.window.caption, "LumiCue 4.0 - Lobby");
    EXPECT_EQ(doc.calls, (std::vector<std::string>{"RefreshMe", "RefreshNow"}));
    EXPECT_EQ(rig.window.docs.size(), 1u);
}

TEST_F(CurrentDisplayTest, AddingADisplayClosesEveryDocumentAfterAskingForTheChangedOnes) {
    state().sCurrentDisplay = "Lobby";
    state().bDisplayChosen = true;
    state().lDisplayCount = 2;
    state().lGridDisplayCount = 2;
    rig.window.add("A.LQ3", true);
    rig.window.add("B.LQ3");
    addDisplayInChooser("Stage");
    rig.dialogs.chooser = [] { return FixtureDialogs::chose("Stage"); };
    // No drops the edits in A.LQ3, and the change goes on.
    boxes->answer(vbNo);
    EXPECT_TRUE(choice().ChangeDisplay());
    EXPECT_TRUE(rig.window.docs.empty());
    ASSERT_EQ(boxes->shown().size(), 1u);  // only the changed one is asked
    EXPECT_EQ(boxes->shown()[0].prompt, "Would You Like To Save Your Playfile A.LQ3");
    EXPECT_EQ(boxes->shown()[0].title,
              "Lumicue needs to close all playfiles when adding a display");
    EXPECT_EQ(state().sCurrentDisplay, "Stage");
    // The two displays from SetUp and Stage, added while the chooser showed.
    EXPECT_EQ(state().lDisplayCount, 3);
}

TEST_F(CurrentDisplayTest, ACancelledSaveAsLeavesTheDocumentToItsOwnReminder) {
    state().sCurrentDisplay = "Lobby";
    state().bDisplayChosen = true;
    state().lDisplayCount = 2;
    state().lGridDisplayCount = 2;
    auto& doc = rig.window.add("Document 1", true);
    // Answering Yes therefore saves nothing, and the document stays changed.
    doc.onSave = [](auto&) {};  // the Save As dialog is cancelled
    int reminders = 0;
    doc.onQueryClose = [&](auto& d) {
        ++reminders;
        // The first call returns false, as the count is 1 and the document is changed, so it stays
        // open. The second returns true because the count is 2, and the document can go.
        return reminders > 1 || !d.changed;  // its own reminder: Cancel once, then No
    };
    addDisplayInChooser("Stage");
    rig.dialogs.chooser = [] { return FixtureDialogs::chose("Stage"); };
    boxes->answer(vbYes);
    boxes->answer(vbNo);
    EXPECT_TRUE(choice().ChangeDisplay());
    EXPECT_EQ(reminders, 2);  // the edits were never dropped without asking
    EXPECT_EQ(boxes->shown().size(), 2u);
    EXPECT_TRUE(rig.window.docs.empty());
}

TEST_F(CurrentDisplayTest, NoDocumentClosesBeforeTheDocumentsHaveDrawn) {
    state().sCurrentDisplay = "Lobby";
    state().bDisplayChosen = true;
    state().lDisplayCount = 2;
    // The one setting that differs from the tests above: with a grid count of 0 the added display
    // closes nothing and asks nothing, though the change itself succeeds.
    state().lGridDisplayCount = 0;
    rig.window.add("A.LQ3", true);
    addDisplayInChooser("Stage");
    rig.dialogs.chooser = [] { return FixtureDialogs::chose("Stage"); };
    EXPECT_TRUE(choice().ChangeDisplay());
    EXPECT_EQ(rig.window.docs.size(), 1u);
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(CurrentDisplayTest, RemovingTheCurrentDisplayAndCancellingKeepsTheOldName) {
    state().sCurrentDisplay = "Hall";
    state().bDisplayChosen = true;
    state().lDisplayCount = 2;
    state().lGridDisplayCount = 2;
    rig.window.add("A.LQ3");
    rig.dialogs.duringChooser = [] {
        DisplayDatabaseClass db;
        (void)db.RetrieveAllDisplayInfoFromDisk();
        ASSERT_TRUE(db.RemoveDisplay(db.FindDisplayByName("Hall")));
        ASSERT_TRUE(db.WriteAllDisplaysToDisk());
    };
    EXPECT_FALSE(choice().ChangeDisplay());
    // The name stays even though the file no longer holds Hall.
    EXPECT_EQ(state().sCurrentDisplay, "Hall");
    EXPECT_EQ(rig.window.docs.size(), 1u);  // the count was not refreshed
}

TEST_F(CurrentDisplayTest, ChangeDisplayWithNothingCurrentClosesTheDocuments) {
    auto& doc = rig.window.add("A.LQ3");
    EXPECT_FALSE(choice().ChangeDisplay());
    EXPECT_FALSE(state().bDisplayChosen);
    EXPECT_EQ(doc.calls.front(), "CloseWithOutSave");
}

TEST_F(CurrentDisplayTest, GetInfoWritesWhatTheDisplayReported) {
    choice().GetInfoFromDisplay();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "Mission Impossible");
    state().sCurrentDisplay = "Hall";
    state().bDisplayChosen = true;
    rig.dialogs.getInfo = [](DisplayDatabaseClass& d) { d.DisplayWidth(160); };
    choice().GetInfoFromDisplay();
    // A fresh object read from disk shows that the new width was written, not just kept in memory.
    DisplayDatabaseClass db;
    (void)db.RetrieveAllDisplayInfoFromDisk();
    db.CurrentDisplayNumber(db.FindDisplayByName("Hall"));
    EXPECT_EQ(db.DisplayWidth(), 160);
    // Still 0, since no display was chosen through the chooser in this test.
    EXPECT_EQ(state().iDisplayWidth, 0);  // the facts change with the next choice
    state().sCurrentDisplay = "Gone";
    choice().GetInfoFromDisplay();
    // For a name that the file does not hold, neither a dialog nor a box is added.
    EXPECT_EQ(rig.dialogs.opened.size(), 1u);
    EXPECT_EQ(boxes->shown().size(), 1u);
}

}  // namespace
