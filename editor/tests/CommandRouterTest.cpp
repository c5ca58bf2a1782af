/*
 * Sends menu names and toolbar keys through the command router and checks what comes out: calls
 * recorded on fixture documents, actions on the main window, message boxes, dialogs and plug-in
 * starts. Two tables cover commands that end in one document call or one window action. The single
 * tests cover commands with conditions, such as a missing document, a denied privilege, a
 * cancelled chooser or a document that goes midway. Recordings pile up within a test unless it
 * clears them.
 */
#include <gtest/gtest.h>

#include "editor/tests/EditorFixtures.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "pluginhost/users/Privileges.h"

using namespace lumi;
using namespace lumi::editor;
using fx::EditorRig;

namespace {

// gtest builds a new fixture object for each test, so no documents or recordings in the rig carry
// over from one test to the next.
class CommandRouterTest : public fx::EditorTest {
  protected:
    EditorRig rig;
};

// The call is compared as whole text, arguments included: "ShowPreview -1" and "ShowPreview 1" are
// different results, and a trailing blank counts.
struct DocumentRoute {
    const char* command;  // a menu name or "key:" + a toolbar key
    const char* call;     // what the active document is asked
};

class DocumentRoutes : public CommandRouterTest,
                       public ::testing::WithParamInterface<DocumentRoute> {};

// The prefix picks the entry point: "key:Save" loses its first four characters and reaches
// RouteToolbarKey as "Save", while other names must be accepted by Route. It returns void because
// ASSERT_TRUE needs that; a failure there leaves only this helper.
void route(EditorRig& rig, const std::string& command) {
    if (command.rfind("key:", 0) == 0)
        rig.router.RouteToolbarKey(command.substr(4));
    else
        ASSERT_TRUE(rig.router.Route(command)) << command;
}

TEST_P(DocumentRoutes, ReachTheActiveDocumentAndNothingWithoutOne) {
    const auto& p = GetParam();
    route(rig, p.command);  // no document: nothing happens, nothing is shown
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_TRUE(rig.host.calls.empty());
    auto& doc = rig.window.add("A.LQ3");
    route(rig, p.command);
    // The whole list is compared, so a second call beside the expected one fails too.
    EXPECT_EQ(doc.calls, (std::vector<std::string>{p.call}));
}

// Menu bar, popup menu and toolbar must agree: mnuEditCut, mnuPopupCut and key:Cut all end in
// CutSelection. Preview differs on purpose of the table: -1 from the popup, 1 from the toolbar.
INSTANTIATE_TEST_SUITE_P(
    Menus, DocumentRoutes,
    ::testing::Values(
        DocumentRoute{"mnuFileSave", "SavePlayfile"},
        DocumentRoute{"mnuFileSaveAs", "SaveAsPlayfile"},
        DocumentRoute{"mnuFileProperties", "ShowProperties"},
        DocumentRoute{"mnuFilePrintPreview", "PrintPreview"},
        DocumentRoute{"mnuFilePrint", "DoPrintFile"}, DocumentRoute{"mnuEditCut", "CutSelection"},
        DocumentRoute{"mnuEditCopy", "CopySelection"},
        DocumentRoute{"mnuEditPaste", "PasteSelection"},
        DocumentRoute{"mnuToolsRandomize", "RandomizeAndValidate"},
        DocumentRoute{"panelheight1", "ChangePanelSize 1"},
        DocumentRoute{"panelheight4", "ChangePanelSize 4"},
        DocumentRoute{"mnuPopupCut", "CutSelection"},
        DocumentRoute{"mnuPopupCopy", "CopySelection"},
        DocumentRoute{"mnuPopupPaste", "PasteSelection"},
        DocumentRoute{"mnuPopupInsertBefore", "InsertRow"},
        DocumentRoute{"mnuPopupInsertAfter", "InsertRowAfter"},
        DocumentRoute{"mnuPopupRemoveRow", "RemoveRow"},
        DocumentRoute{"mnuPopupClearCells", "ClearCells"},
        DocumentRoute{"mnuPopupPreviewFromHere", "ShowPreview -1"},
        DocumentRoute{"mnuPopupQuickDelays", "QuickSetDelays"},
        DocumentRoute{"mnuPopupInsertPlayfile", "InsertPlayfileAtCurrentPosition "},
        DocumentRoute{"key:Save", "SavePlayfile"}, DocumentRoute{"key:Print", "DoPrintFile"},
        DocumentRoute{"key:Cut", "CutSelection"}, DocumentRoute{"key:Copy", "CopySelection"},
        DocumentRoute{"key:Paste", "PasteSelection"},
        DocumentRoute{"key:Preview", "ShowPreview 1"}));

struct WindowRoute {
    const char* command;
    const char* action;
};

class WindowRoutes : public CommandRouterTest, public ::testing::WithParamInterface<WindowRoute> {};

TEST_P(WindowRoutes, ActOnTheMainWindowWithOrWithoutADocument) {
    for (bool withDocument : {false, true}) {
        if (withDocument) rig.window.add("A.LQ3");
        // Cleared so that the round with a document cannot pass on the action recorded in the
        // round without one.
        rig.actions.clear();
        route(rig, GetParam().command);
        ASSERT_FALSE(rig.actions.empty()) << GetParam().command;
        // Only the last action is compared; a command may record others before it.
        EXPECT_EQ(rig.actions.back(), GetParam().action);
    }
}

// The four window layouts share one action and differ only in its number, 0 to 3.
INSTANTIATE_TEST_SUITE_P(Menus, WindowRoutes,
                         ::testing::Values(WindowRoute{"mnuWindowCascade", "arrange 0"},
                                           WindowRoute{"mnuWindowTileHorizontal", "arrange 1"},
                                           WindowRoute{"mnuWindowTileVertical", "arrange 2"},
                                           WindowRoute{"mnuWindowArrangeIcons", "arrange 3"},
                                           WindowRoute{"mnuHelpTipOfDay", "tip"},
                                           WindowRoute{"mnuHelpAbout", "about"},
                                           WindowRoute{"mnuCustomButton", "customize"}));

TEST_F(CommandRouterTest, ViewTicksToggleToolbarAndStatusBar) {
    EXPECT_TRUE(rig.router.toolbarTicked());
    rig.router.Route("mnuViewToolbar");
    rig.router.Route("mnuViewStatusBar");
    rig.router.Route("mnuViewToolbar");
    // The two ticks are kept apart: the status bar command between the toolbar ones does not
    // disturb the toolbar, whose second press turns it on again.
    EXPECT_EQ(rig.actions, (std::vector<std::string>{"toolbar off", "status off", "toolbar on"}));
}

// The return value is how a caller learns that a name is unknown; the route helper above relies on
// it.
TEST_F(CommandRouterTest, UnknownMenuNamesAreNotRouted) {
    EXPECT_FALSE(rig.router.Route("mnuNoSuchThing"));
}

TEST_F(CommandRouterTest, TransmitWithoutADocumentSaysSoAndEnablesTheWindowAgain) {
    for (const char* c : {"mnuDisplayTransmit", "mnuDisplayMultiple"}) {
        boxes->clear();
        rig.router.Route(c);
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->shown()[0].prompt,
                  "Please make the playfile you wish to transmit active!");
        EXPECT_EQ(boxes->shown()[0].title, "No Playfile to Transmit!");
    }
    // This list covers both commands together: one off and on for the two of them, not one each.
    // It must end in true, or the window would stay disabled.
    EXPECT_EQ(rig.window.enabledChanges, (std::vector<bool>{false, true}));
}

TEST_F(CommandRouterTest, TransmitMarksTheDocumentChangedOnlyWhenThePlayfileChanged) {
    auto& doc = rig.window.add("A.LQ3");
    // A change flag left from before the transmit does not count: it is cleared, and TransmitFile
    // stays the only call. In the second run onTransmit sets the flag during the transmit, and
    // SetPFtoChanged follows.
    doc.playfile.PlayFileHasChanged(true);
    rig.router.RouteToolbarKey("Transmit");
    EXPECT_EQ(doc.calls, (std::vector<std::string>{"TransmitFile"}));
    EXPECT_FALSE(doc.playfile.PlayFileHasChanged());
    doc.onTransmit = [](auto& d) { d.playfile.PlayFileHasChanged(true); };
    rig.router.Route("mnuDisplayTransmit");
    EXPECT_EQ(doc.calls.back(), "SetPFtoChanged");
    EXPECT_EQ(rig.window.fronted, (std::vector<std::string>{"A.LQ3", "A.LQ3"}));
}

TEST_F(CommandRouterTest, TransmitWithTheChooserCancelledSendsNothing) {
    writeDisplays({"Lobby"});
    rig.main.AppSettings().ChooseDispTransmit(true);
    auto& doc = rig.window.add("A.LQ3");
    rig.router.Route("mnuDisplayTransmit");
    // No chooser answer is set, which the fixture treats as Cancel. The dialog text ends in a
    // blank because no display is current yet.
    EXPECT_EQ(rig.dialogs.opened.at(0), "NewOpenDisp 10 ");
    // Only TransmitFile is ruled out; other calls on the document are allowed.
    EXPECT_TRUE(std::find(doc.calls.begin(), doc.calls.end(), "TransmitFile") == doc.calls.end());
    EXPECT_EQ(rig.window.enabledChanges, (std::vector<bool>{false, true}));
}

TEST_F(CommandRouterTest, PrivilegesGuardMultipleTransmitAndGetInfo) {
    auto& doc = rig.window.add("A.LQ3");
    rig.router.RouteToolbarKey("TransmitMultiple");
    // The run with nothing denied shows that the key works, so the silence after the denial comes
    // from the privilege.
    EXPECT_EQ(doc.calls, (std::vector<std::string>{"MultipleTransmitFile"}));
    doc.calls.clear();
    rig.denied = {PrivTransmit, PrivGetInfo};
    rig.router.RouteToolbarKey("TransmitMultiple");
    rig.router.RouteToolbarKey("GetInfo");
    EXPECT_TRUE(doc.calls.empty());
    EXPECT_TRUE(rig.dialogs.opened.empty());
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(CommandRouterTest, PluginsRunOnTheActiveDocument) {
    rig.router.RouteToolbarKey("nyxA.Plg");  // no document: the plug-in gets none
    auto& doc = rig.window.add("A.LQ3");
    // Set beforehand to show that an old change is not put down to the plug-in: after the first
    // run the document is still unchanged. Only when onStart sets the flag during the run does
    // SetPFtoChanged follow.
    doc.playfile.PlayFileHasChanged(true);
    rig.router.RunPlugin("nyxA.Plg");
    EXPECT_EQ(rig.host.calls, (std::vector<std::string>{"StartPlugin nyxA.Plg",
                                                        "StartPlugin nyxA.Plg with A.LQ3"}));
    EXPECT_EQ(doc.calls, (std::vector<std::string>{"CheckForChange"}));
    EXPECT_FALSE(doc.changed);
    rig.host.onStart = [](IPlayfileDocument* d) {
        d->PlayfileFrameInformation().PlayFileHasChanged(true);
    };
    rig.router.RunPlugin("nyxA.Plg");
    EXPECT_EQ(doc.calls.back(), "SetPFtoChanged");
    EXPECT_TRUE(doc.changed);
}

TEST_F(CommandRouterTest, PluginManagerRebuildsThePluginMenu) {
    // The host has its plug-in before the form is shown, so the single menu entry below comes from
    // the rebuild after it.
    rig.host.plugins = {fx::FixtureHost::plugin("nyxA.Plg", "Variable")};
    rig.router.Route("mnuPluginsManager");
    EXPECT_EQ(rig.host.calls, (std::vector<std::string>{"ShowPluginForm"}));
    ASSERT_EQ(rig.main.pluginMenu().entries().size(), 1u);
    // A result of 0 means that no such button was found.
    EXPECT_NE(rig.main.toolbars().hidden().find("nyxA.Plg"), 0);
}

TEST_F(CommandRouterTest, ValidateSaysWhenItIsComplete) {
    auto& doc = rig.window.add("A.LQ3");
    rig.router.Route("mnuToolsValidate");
    doc.validates = false;
    rig.router.Route("mnuToolsValidate");
    // Still one box after two runs: the run with validates set to false adds none.
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "The Playfile Validation is complete.");
    EXPECT_EQ(boxes->shown()[0].title, "LumiCue");
}

TEST_F(CommandRouterTest, ColumnSizesAreStoredFromTheActiveDocument) {
    rig.router.Route("mnuToolsSetColumnSize");
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "No Playfile to Set as Default Size!");
    rig.window.add("A.LQ3");
    rig.router.Route("mnuToolsSetColumnSize");
    EXPECT_EQ(GetRegValue("Lumicue3", "Size", "Columns0", ""), "1000");
    // The two expected widths differ, so storing one width for both columns would fail.
    EXPECT_EQ(GetRegValue("Lumicue3", "Size", "Columns4", ""), "1040");
}

TEST_F(CommandRouterTest, OptionsNeedsADisplayThatIsStillInTheFile) {
    writeDisplays({"Lobby"});
    rig.router.Route("mnuToolsOptions");
    rig.main.display().bDisplayChosen = true;
    rig.main.display().sCurrentDisplay = "Gone";
    rig.router.Route("mnuToolsOptions");
    // The first box comes with no display chosen, the second with a chosen name that the file does
    // not hold. Neither run opens the dialog.
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown()[1].prompt, "You must choose a display first!");
    EXPECT_TRUE(rig.dialogs.opened.empty());

    // With a display: the dialog, then the active document is redrawn, and
    // a second run redraws again (the refresh flag does not stay set).
    rig.main.display().sCurrentDisplay = "lobby";
    auto& doc = rig.window.add("A.LQ3");
    rig.router.Route("mnuToolsOptions");
    rig.router.Route("mnuToolsOptions");
    // The current name was set as "lobby", yet the dialog gets "Lobby": the lookup ignores case
    // and passes on the file's spelling.
    EXPECT_EQ(rig.dialogs.opened,
              (std::vector<std::string>{"DispOptions Lobby", "DispOptions Lobby"}));
    EXPECT_EQ(doc.calls, (std::vector<std::string>{"CheckForChange", "RefreshMe", "CheckForChange",
                                                   "RefreshMe"}));
}

TEST_F(CommandRouterTest, SaveAllBringsNewDocumentsForwardAndSharesTheFirstState) {
    auto& first = rig.window.add("Document 1");
    first.state = 0;
    auto& saved = rig.window.add("C:\\Shows\\Spring.LQ3");
    saved.state = 1;
    auto& second = rig.window.add("Document 2");
    second.state = 1;
    rig.router.Route("mnuFileSaveAll");
    // The document that already has a path is saved too, but is not brought forward.
    EXPECT_EQ(rig.window.fronted, (std::vector<std::string>{"Document 1", "Document 2"}));
    for (auto* d : {&first, &saved, &second}) {
        // The first document's 0 ends up on all three, in place of the 1 that the other two held.
        EXPECT_EQ(d->state, 0);
        EXPECT_EQ(d->calls.at(0), "SavePlayfile");
    }
}

// A document that goes while another one's box is up (its own held close,
// a plug-in) is passed over, not asked: the loops over the documents ask the
// window before each one.
TEST_F(CommandRouterTest, ADocumentClosedDuringAnothersBoxIsPassedOver) {
    // Takes a document out of the window's list in the middle of a loop. The active pointer is
    // reset first, since it must not outlive the erased document.
    const auto drop = [this](const std::string& name) {
        auto& docs = rig.window.docs;
        for (auto it = docs.begin(); it != docs.end(); ++it)
            if ((*it)->fileName == name) {
                if (rig.window.active == it->get()) rig.window.active = nullptr;
                docs.erase(it);
                // The erase makes the iterator invalid, so the search must stop here.
                return;
            }
    };
    // Each road pairs a hook on A with the command that sets it off, so that B goes while A is
    // being handled.
    const struct {
        const char* name;
        std::function<void(fx::FixtureDocument&)> arm;
        std::function<void()> run;
    } roads[] = {
        {"Save All", [&](fx::FixtureDocument& d) { d.onSave = [&](auto&) { drop("B.LQ3"); }; },
         [this] { rig.router.Route("mnuFileSaveAll"); }},
        {"shut-down",
         [&](fx::FixtureDocument& d) {
             // Returning true lets A close, so the shut-down goes on to B's place in the loop.
             d.onQueryClose = [&](auto&) {
                 drop("B.LQ3");
                 return true;
             };
         },
         [this] { EXPECT_TRUE(rig.main.QueryUnload()); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        rig.window.docs.clear();
        // A must be added before B, so that the loop reaches A while B is still ahead of it.
        road.arm(rig.window.add("A.LQ3"));
        rig.window.add("B.LQ3");
        road.run();
        ASSERT_EQ(rig.window.docs.size(), 1u);
        EXPECT_EQ(rig.window.docs[0]->fileName, "A.LQ3");
    }
}

TEST_F(CommandRouterTest, SaveAllWithSavedPlayfilesChangesNoWindowState) {
    auto& a = rig.window.add("A.LQ3");
    a.state = 1;
    rig.window.add("B.LQ3").state = 2;
    rig.router.Route("mnuFileSaveAll");
    // With no new document among them, the states are left alone: a keeps its 1 and does not take
    // the other's 2.
    EXPECT_EQ(a.state, 1);
    EXPECT_TRUE(rig.window.fronted.empty());
}

TEST_F(CommandRouterTest, TheListModeButtonKeepsListModeAndRewritesTheSettings) {
    auto& doc = rig.window.add("A.LQ3");
    rig.router.RouteToolbarKey("Wizard");
    EXPECT_FALSE(rig.main.AppSettings().WizardMode());
    const Toolbar& h = rig.main.toolbars().hidden();
    // In list mode the button's text offers the other mode.
    EXPECT_EQ(h.button(h.find("Wizard")).Description, "Change to Tiles Mode");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(GetAppPath()) / "LumicueLite.ini"));
    // One press redraws the document twice.
    EXPECT_EQ(doc.calls, (std::vector<std::string>{"RefreshMe", "RefreshMe"}));
}

TEST_F(CommandRouterTest, HelpContentsOpensTheManualOrSaysWhereItWasLookedFor) {
    // The manual the build makes goes into the program folder at the first start.
    ASSERT_TRUE(installResources(GetAppPath()));
    const auto manual = std::filesystem::path(GetAppPath()) / "doc" / "Lumicue User Manual.pdf";
    const std::string pdf = lumi::test::readBytes(manual);
    // A search limited to position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdf.find("/Type /Page"), std::string::npos);
    rig.router.Route("mnuHelpContents");
    EXPECT_TRUE(boxes->shown().empty());
    ASSERT_FALSE(rig.actions.empty());
    EXPECT_EQ(rig.actions.back(), "open " + manual.string());

    // No program shows it: said, with the manual's file.
    rig.viewerFound = false;
    rig.router.Route("mnuHelpContents");
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt,
              "No program was found to show the manual. Open it with a PDF reader:\r\n" +
                  manual.string());
    boxes->clear();
    rig.viewerFound = true;

    // Removed for this step only; the bytes read above are written back at the end, so the program
    // folder is left complete.
    std::filesystem::remove(manual);
    rig.router.Route("mnuHelpContents");
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt.rfind("Unable to locate help file:\r\n", 0), 0u);
    lumi::test::writeBytes(manual, pdf);
}

// A web page that no browser opens is said, with its address.
TEST_F(CommandRouterTest, AWebPageWithoutABrowserIsSaid) {
    // Stops the test here if the callback is not set, before it is called.
    ASSERT_TRUE(rig.main.actions().openUrl);
    EXPECT_TRUE(rig.main.actions().openUrl("https://example.invalid/"));
    EXPECT_TRUE(boxes->shown().empty());
    // The same switch stands for the manual's viewer and the web browser.
    rig.viewerFound = false;
    EXPECT_FALSE(rig.main.actions().openUrl("https://example.invalid/"));
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt,
              "No web browser was found to open https://example.invalid/.");
}

}  // namespace
