/*
 * Checks the order of the editor's start-up and how its main window opens, counts and closes
 * playfiles. One fixture hands RunStartup a set of callbacks that append to a list, so a test
 * compares that list with the order it wants. The other drives the main window through a rig that
 * records dialogs, documents and window actions instead of showing them. The registry carries the
 * rest: a test writes the values that steer the code before the call and reads the stored ones
 * back afterwards.
 */
#include <gtest/gtest.h>

#include "editor/StartupSequence.h"
#include "editor/tests/EditorFixtures.h"
#include "platform/RegAccess.h"
#include "platform/RegistryRoutines.h"
#include "pluginhost/users/LoginRules.h"

using namespace lumi;
using namespace lumi::editor;
using fx::EditorRig;
using fx::FixtureDialogs;

namespace {

class StartupTest : public fx::EditorTest {
  protected:
    std::vector<std::string> steps;
    // Reset this to make login return an empty optional, which RunStartup takes as a failed login.
    std::optional<std::string> loginAnswer = "Operators";
    // The callbacks hold this, so the returned services must not be used after the fixture is
    // gone. They read onlyCopy and loginAnswer when called, so a test may change either up to the
    // moment RunStartup asks.
    StartupServices services() {
        StartupServices s;
        s.onlyCopy = [this] { return onlyCopy; };
        s.showSplash = [this] { steps.push_back("splash"); };
        s.wait = [this](std::chrono::milliseconds ms) {
            steps.push_back("wait " + std::to_string(ms.count()));
        };
        s.initSettings = [this] { steps.push_back("settings"); };
        s.loadMainWindow = [this] { steps.push_back("load"); };
        s.closeSplash = [this] { steps.push_back("close splash"); };
        s.login = [this] {
            steps.push_back("login");
            return loginAnswer;
        };
        s.closeMainWindow = [this] { steps.push_back("close main"); };
        // The group is read when the step runs, not when services() is built. The recorded text
        // therefore shows which group was already in force as the main window started its own
        // loading.
        s.loadKrep = [this] { steps.push_back("LoadKrep " + CurrentPrivilegeGroup()); };
        return s;
    }
    bool onlyCopy = true;
};

TEST_F(StartupTest, WithoutProtectionTheGroupIsGuest) {
    // A stale higher group is planted first, so that finding Guest at the end proves the start-up
    // overwrote it and did not merely leave an empty value.
    SetRegValue("Lumicue", "Password", "CurrentPriv", "Administrators");
    EXPECT_EQ(RunStartup(services()), StartupOutcome::Started);
    // The whole list is compared, so a step out of place fails, and so does a login step, which
    // has no business here while MainApp is not set.
    EXPECT_EQ(steps, (std::vector<std::string>{"splash", "wait 1600", "settings", "load",
                                               "close splash", "LoadKrep Guest"}));
    EXPECT_EQ(GetRegValue("Lumicue", "Password", "CurrentPriv", ""), "Guest");
}

TEST_F(StartupTest, WithProtectionTheUsersGroupIsPublishedAndGoesBackToGuestAtTheEnd) {
    // This value switches the login on. It lives under LumicueLite, while the resulting group is
    // published under Lumicue.
    SetRegValue("LumicueLite", "Password", "MainApp", "1");
    EXPECT_EQ(RunStartup(services()), StartupOutcome::Started);
    EXPECT_EQ(steps.back(), "LoadKrep Operators");
    EXPECT_EQ(GetRegValue("Lumicue", "Password", "CurrentPriv", ""), "Operators");
    // The group outlasts RunStartup in the registry, so EndOfRun has to put Guest back; without it
    // the next reader would still find Operators.
    EndOfRun();
    EXPECT_EQ(GetRegValue("Lumicue", "Password", "CurrentPriv", ""), "Guest");
}

TEST_F(StartupTest, AFailedLoginEndsTheProgramAndLeavesNoPrivilegedGroup) {
    SetRegValue("LumicueLite", "Password", "MainApp", "1");
    SetRegValue("Lumicue", "Password", "CurrentPriv", "Administrators");  // a run that crashed
    loginAnswer.reset();
    EXPECT_EQ(RunStartup(services()), StartupOutcome::LoginFailed);
    // The last step is the closing of the main window, so LoadKrep does not follow a refused
    // login.
    EXPECT_EQ(steps.back(), "close main");
    EXPECT_EQ(GetRegValue("Lumicue", "Password", "CurrentPriv", ""), "Guest");
}

TEST_F(StartupTest, ASecondCopyEndsAtOnce) {
    onlyCopy = false;
    EXPECT_EQ(RunStartup(services()), StartupOutcome::AlreadyRunning);
    // Not even the splash is recorded: the check for another copy comes before every visible step.
    EXPECT_TRUE(steps.empty());
}

TEST_F(StartupTest, OneLockPerRuntimeFolder) {
    const auto dir = lumi::test::makeTempDir("runtime");
    SingleInstance first(dir.string());
    ASSERT_TRUE(first.acquire());
    // The first object stays in scope and keeps its lock while the second one tries the same
    // folder, even though both live in one process. Another folder has its own lock and is free.
    SingleInstance second(dir.string());
    EXPECT_FALSE(second.acquire());
    {
        SingleInstance elsewhere(lumi::test::makeTempDir("other").string());
        EXPECT_TRUE(elsewhere.acquire());
    }
}

class LoadKrepTest : public fx::EditorTest {
  protected:
    // The test framework builds a new fixture for each test, so documents, dialogs and actions
    // start out empty and the counts below begin at zero.
    EditorRig rig;
};

TEST_F(LoadKrepTest, ArgumentsEndingInLQ3OpenThenTheDisplayIsChosen) {
    writeDisplays({"Lobby"});
    rig.dialogs.chooser = [] { return FixtureDialogs::chose("Lobby"); };
    // Two of the four arguments count. The ending matches in either case, but "C.LQ3 " ends in a
    // space and so fails the match, as notes.txt does.
    rig.main.LoadKrep({"C:\\Shows\\A.LQ3", "/shows/b.lq3", "notes.txt", "C.LQ3 "});
    ASSERT_EQ(rig.window.docs.size(), 2u);
    EXPECT_EQ(rig.window.docs[0]->calls.at(0), "OpenExistingFile C:\\Shows\\A.LQ3");
    EXPECT_EQ(rig.window.docs[1]->fileName, "/shows/b.lq3");
    // Only the display chooser appears. Opening playfiles from arguments takes the place of the
    // new-or-open dialog.
    EXPECT_EQ(rig.dialogs.opened, (std::vector<std::string>{"NewOpenDisp 11 "}));
    EXPECT_TRUE(rig.main.display().bDisplayChosen);
    // The documents opened before the choice refresh once a display is current.
    for (const auto& doc : rig.window.docs) EXPECT_EQ(doc->calls.back(), "RefreshMe");
    EXPECT_EQ(rig.window.caption, "");  // this path leaves the caption
    EXPECT_EQ(rig.actions, (std::vector<std::string>{"show", "tip at start"}));
    // Toolbars: the default stored, the visible toolbar as designed.
    EXPECT_EQ(rig.main.toolbars().visible().count(), 18);
}

TEST_F(LoadKrepTest, WithoutArgumentsADisplayIsChosenFirstThenTheNewOpenDialog) {
    writeDisplays({"Lobby"});
    rig.dialogs.chooser = [] { return FixtureDialogs::chose("Lobby"); };
    rig.main.LoadKrep({});
    EXPECT_EQ(rig.dialogs.opened,
              (std::vector<std::string>{"NewOpenDisp 11 ", "NewOpenPFile 001"}));
    EXPECT_EQ(rig.window.caption, "LumiCue 4.0 - Lobby - Maker");
    ASSERT_EQ(rig.window.shown.size(), 1u);
    EXPECT_EQ(rig.window.shown[0]->fileName, "Document 1");
    // No window state is stored in this test, and the document opens in state 2, the same result
    // that unusable stored values give.
    EXPECT_EQ(rig.window.shown[0]->state, 2);
}

TEST_F(LoadKrepTest, AFirstStartWithoutADisplaySaysSoAndShowsTheMainWindow) {
    rig.main.LoadKrep({});
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "No Current Display");
    EXPECT_TRUE(rig.window.docs.empty());
    EXPECT_EQ(rig.actions.front(), "show");
}

TEST_F(LoadKrepTest, NewDocumentsCountAndTakeTheStoredWindowState) {
    rig.main.display().bDisplayChosen = true;
    rig.main.display().sCurrentDisplay = "Lobby";
    struct Case {
        const char* stored;
        int state;
    };
    // Stored 0 and 1 are taken as they are; 5, -1 and the non-number x all end up as 2.
    for (const Case& c : {Case{"0", 0}, Case{"1", 1}, Case{"5", 2}, Case{"-1", 2}, Case{"x", 2}}) {
        SetRegValue("Lumicue3", "Window", "MDIState", c.stored);
        rig.main.NewOrOpenPlayfile(false, true);
        EXPECT_EQ(rig.window.docs.back()->state, c.state) << c.stored;
    }
    // Each of the five passes made a new document, and the number in the name counts them.
    EXPECT_EQ(rig.window.docs.back()->fileName, "Document 5");
    EXPECT_EQ(rig.dialogs.opened.back(), "NewOpenPFile 101");
    rig.dialogs.playfile = {false, false, "C:\\Shows\\Old.LQ3"};
    rig.main.NewOrOpenPlayfile(true, true);
    EXPECT_EQ(rig.window.docs.back()->calls.at(0), "OpenExistingFile C:\\Shows\\Old.LQ3");
    // With the first field true the dialog adds nothing, so the total stays at five new documents
    // plus the one opened, 6.
    rig.dialogs.playfile = {true, false, ""};
    rig.main.NewOrOpenPlayfile(true, true);
    EXPECT_EQ(rig.window.docs.size(), 6u);
}

TEST_F(LoadKrepTest, FiftyWindowsAreTheLimit) {
    rig.main.display().bDisplayChosen = true;
    rig.main.display().sCurrentDisplay = "Lobby";
    // 49 windows plus the first new document make exactly 50, which is still allowed. The next
    // would be number 51 and gets the message instead.
    rig.window.otherWindows = 49;
    rig.main.NewOrOpenPlayfile(false, true);
    ASSERT_EQ(rig.window.docs.size(), 1u);
    EXPECT_TRUE(boxes->shown().empty());
    rig.main.NewOrOpenPlayfile(false, true);
    EXPECT_EQ(rig.window.docs.size(), 1u);
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "Memory Warning");
    EXPECT_EQ(
        boxes->shown()[0].prompt,
        "You have reached the limit [50] of playfiles opened\r\nPlease close some in order to "
        "open or create new one");
}

TEST_F(LoadKrepTest, DroppedPlayfilesOpenAndOtherFilesAreSkipped) {
    const auto dir = lumi::test::makeTempDir("drop");
    for (const char* f : {"a.lq3", "b.PL2", "notes.txt"}) lumi::test::writeBytes(dir / f, "x");
    std::filesystem::create_directories(dir / "folder.LQ3");
    // The ending alone is not enough: folder.LQ3 is a directory and missing.LQ3 does not exist, so
    // both are skipped along with notes.txt. The two real files keep the order in which they were
    // dropped.
    rig.main.DropFiles({(dir / "folder.LQ3").string(), (dir / "notes.txt").string(),
                        (dir / "a.lq3").string(), (dir / "missing.LQ3").string(),
                        (dir / "b.PL2").string()});
    ASSERT_EQ(rig.window.docs.size(), 2u);
    EXPECT_EQ(rig.window.docs[0]->fileName, (dir / "a.lq3").string());
    EXPECT_EQ(rig.window.docs[1]->fileName, (dir / "b.PL2").string());
    // No display yet: the chooser follows the opening (declined here: the
    // message says so and the documents stay).
    EXPECT_EQ(rig.dialogs.opened, (std::vector<std::string>{"NewOpenDisp 10 "}));
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "No Current Display");
    // With a display current, nothing is asked.
    rig.dialogs.opened.clear();
    rig.main.display().sCurrentDisplay = "Lobby";
    rig.main.display().bDisplayChosen = true;
    rig.main.DropFiles({(dir / "a.lq3").string()});
    EXPECT_EQ(rig.window.docs.size(), 3u);
    EXPECT_TRUE(rig.dialogs.opened.empty());
}

TEST_F(LoadKrepTest, ShutDownStopsWhenADocumentCancels) {
    auto& a = rig.window.add("A.LQ3");
    a.state = 1;
    auto& b = rig.window.add("B.LQ3", true);
    b.onQueryClose = [](auto&) { return false; };
    rig.window.active = &a;
    EXPECT_FALSE(rig.main.QueryUnload());
    // The position is saved before the document is asked to close, and a is asked although b then
    // refuses.
    EXPECT_EQ(a.calls, (std::vector<std::string>{"SaveCurrentPosition", "QueryClose"}));
    // The state of the active document is stored even when the shutdown is cancelled.
    EXPECT_EQ(GetRegValue("Lumicue3", "Window", "MDIState", ""), "1");
    b.onQueryClose = [](auto&) { return true; };
    EXPECT_TRUE(rig.main.QueryUnload());
}

TEST_F(LoadKrepTest, TheMainPlaceIsStoredUnlessMinimized) {
    MainWindowLogic::StoreMainPlace(true, 1, 2, 3, 4);
    // The default "none" coming back shows that a minimized window wrote nothing, so the last good
    // place survives.
    EXPECT_EQ(GetRegValue("Lumicue3", "Settings", "MainLeft", "none"), "none");
    MainWindowLogic::StoreMainPlace(false, 15, 30, 9000, 6000);
    EXPECT_EQ(GetRegValue("Lumicue3", "Settings", "MainWidth", ""), "9000");
}

TEST_F(LoadKrepTest, PanelSizeTicksOneEntryAndIsStored) {
    rig.main.SetPanelSize(3);
    rig.main.SetPanelSize(7);
    // Size 7 ticks no entry of its own and is reported as 0, yet 7 is what gets stored.
    EXPECT_EQ(rig.actions, (std::vector<std::string>{"ticks 3", "ticks 0"}));
    EXPECT_EQ(GetRegValue("Lumicue3", "PanelSize", "PanelSize", ""), "7");
}

}  // namespace
