// The paged-text editor window offscreen and the plug-in through the real host.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "controls/nyxTextEntryControls4/nyxTextEntry.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "platform/MessageBox.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/WindowKit.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/nyxPagedTextPLG/PagedTextWindow.h"
#include "tests/support/AccessKeys.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenShown.h"

using namespace lumi;
using namespace lumi::pagedtext;
namespace fs = std::filesystem;

namespace {

// Each test starts with a database to which a 96 x 32 display has been added, a temporary folder,
// scripted message boxes and a scripted file chooser. A test sets chosen before it triggers a file
// dialog; while chosen is empty the chooser answers as if the user had cancelled. Answers to
// message boxes are queued through boxes before the call that shows them.
class PagedTextWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        const int16_t n = displays.AddNewDisplay("Hall");
        displays.CurrentDisplayNumber(n);
        displays.DisplayWidth(96);
        displays.DisplayHeight(32);
        displays.DisplayType("1");
        // The budget shown in the window is the frame size less 16: 1040 - 16 = 1024, the
        // right-hand figure in the "Characters Left" panel. Changing this value changes that text.
        displays.FrameSize(1040);
        dir = test::makeTempDir("pagedwindow");
        // The chooser captures this fixture, so TearDown has to replace it, or a later dialog
        // would call into a destroyed object. It records the request before it looks at chosen, so
        // cancelled dialogs are in requests too.
        setFileChooser([this](QWidget*, const FileDialogRequest& r) -> std::optional<std::string> {
            requests.push_back(r);
            if (chosen.empty()) return std::nullopt;
            return chosen;
        });
    }
    void TearDown() override { setFileChooser({}); }
    // Panels are found by object name, so i is the number at the end of the name and not a
    // position in the status bar.
    static QString panel(QWidget* w, int i) {
        return findNamed<QLabel>(w, ("sbStatusPanel" + std::to_string(i)).c_str())->text();
    }
    static void trigger(QWidget* w, const char* name) { findNamed<QAction>(w, name)->trigger(); }

    ScopedScriptedMessageBoxes boxes;
    DisplayDatabaseClass displays;
    fs::path dir;
    std::string chosen;
    std::vector<FileDialogRequest> requests;
};

// Only Exit leaves the window (its Part): Escape is refused as the close box
// is, with the same message, and the window stays.
TEST_F(PagedTextWindowTest, EscapeIsRefusedAsTheCloseBoxIs) {
    // The helpers take a factory instead of a finished window, so the dialog is built on this
    // fixture's displays when they ask for it.
    const lumi::test::CloseCase window{
        "pagedtext dlgPluginAccess",
        [this] { return std::unique_ptr<QDialog>(new dlgPluginAccess(&displays)); },
        [](QDialog&) { return std::string("nothing saved"); }, ""};
    const lumi::test::CloseOutcome byBox =
        lumi::test::closeBy(window, lumi::test::CloseWay::CloseBox);
    EXPECT_TRUE(byBox.stillOpen);
    // Comparing the whole vector also proves that this was the one message, with no question about
    // saving before or after it.
    EXPECT_EQ(byBox.questions,
              std::vector<std::string>{"Please choose Exit to leave this application."});
    lumi::test::expectOneWayOut(window);
}

TEST_F(PagedTextWindowTest, EveryMenuEntryHasItsOwnAccessKey) {
    dlgPluginAccess w(&displays);
    const auto faults = lumi::test::accessKeyFaults(w);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST_F(PagedTextWindowTest, StartsInLineModeWithTheLists) {
    dlgPluginAccess w(&displays);
    EXPECT_EQ(w.windowTitle(), "Paged Text: Current file has not been saved!");
    EXPECT_EQ(findNamed<QComboBox>(&w, "cmbPrefix")->currentText(), "No Effects");
    EXPECT_EQ(findNamed<QComboBox>(&w, "cmbDelay")->currentText(), "1");
    EXPECT_EQ(findNamed<QComboBox>(&w, "cmbFrameFont")->count(), 5);
    // A new document already uses 5 of the 1024: 0 + 3 + 2 for its single empty line, the same sum
    // as in the budget test below.
    EXPECT_EQ(panel(&w, 2), "Characters Left -->5/1024<--");
    EXPECT_EQ(panel(&w, 3), "Display Size: 96 x 32");
    EXPECT_EQ(w.boxCount(), 1);
    EXPECT_EQ(w.obPageFile().Prefix(), 0);
    EXPECT_TRUE(findNamed<QAction>(&w, "mnuNormal")->isChecked());
}

TEST_F(PagedTextWindowTest, LineBoxesFollowTheFrameShown) {
    dlgPluginAccess w(&displays);
    clsPagedTextFile& doc = w.obPageFile();
    doc.TotalFrames(2);
    doc.Lines(1, 5);
    doc.Lines(2, 3);
    doc.LineDataPlain(2, 1, "Two");
    w.RefreshOverview();
    // ShowFrame can change its argument, so it gets a variable, which is read back at the end of
    // the test.
    int16_t f = 1;
    w.ShowFrame(f);
    ASSERT_EQ(w.boxCount(), 5);
    f = 2;
    w.ShowFrame(f);
    // The frames have 5 and 3 lines, so the boxes go from 5 to 3 and back to 5. List rows count
    // from 0 and frames from 1, which puts frame 2 in row 1.
    EXPECT_EQ(w.boxCount(), 3);
    EXPECT_EQ(findNamed<QListWidget>(&w, "lstFrames")->currentRow(), 1);
    f = 1;
    w.ShowFrame(f);
    ASSERT_EQ(w.boxCount(), 5);
    for (int i = 1; i < 5; ++i) {
        // QRect::bottom() is y + height - 1, so + 2 means a gap of one pixel: a box at 0 with
        // height 20 has its bottom at 19 and the next box starts at 21.
        EXPECT_EQ(w.box(i)->y(), w.box(i - 1)->geometry().bottom() + 2) << i;
        EXPECT_EQ(w.box(i)->DisplayWidth(), 96);
    }
    // The document has two frames, so 9 is pulled back to 2, both in the caller's variable and in
    // the editor.
    f = 9;
    w.ShowFrame(f);
    EXPECT_EQ(f, 2);
    EXPECT_EQ(w.editor().m_iCurrentFrame, 2);
    EXPECT_EQ(findNamed<QListWidget>(&w, "lstFrames")->item(1)->text(), "02");
}

TEST_F(PagedTextWindowTest, TypingIsStoredAndEnterMovesOn) {
    dlgPluginAccess w(&displays);
    w.show();
    w.activateWindow();
    // hasFocus() is true only inside the active window, so the focus check below depends on this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    findNamed<QRadioButton>(&w, "optDisplayOptions_1")->click();  // 4 lines a page
    ASSERT_EQ(w.editor().m_iLinesPerFrame, 4);
    ASSERT_EQ(w.boxCount(), 4);
    QTest::keyClicks(w.box(0), "AB");
    EXPECT_EQ(w.obPageFile().LineDataPlain(1, 1), "AB");
    EXPECT_EQ(w.obPageFile().CharactersUsedInLine(1, 1), 2);
    QTest::keyClick(w.box(0), Qt::Key_Return);
    EXPECT_TRUE(w.box(1)->hasFocus());
    // With no frame after this one, Return appends one: the total goes from 1 to 2, and the new
    // frame is shown with the same 4 lines.
    QTest::keyClick(w.box(3), Qt::Key_Return);  // last box of the last frame
    EXPECT_EQ(w.obPageFile().TotalFrames(), 2);
    EXPECT_EQ(w.editor().m_iCurrentFrame, 2);
    EXPECT_EQ(w.obPageFile().Lines(2), 4);
    QTest::keyClicks(w.box(0), "Page two");
    int16_t f = 1;
    w.ShowFrame(f);
    QTest::keyClicks(w.box(1), "Line 2");
    test::saveScreenshot(w, "dlgPluginAccess-pagedtext-edit");
    // Frame 1 is shown again and frame 2 already exists, so Return just moves on and the total
    // stays 2.
    QTest::keyClick(w.box(3), Qt::Key_Return);  // last box of another frame
    EXPECT_EQ(w.obPageFile().TotalFrames(), 2);
    EXPECT_EQ(w.editor().m_iCurrentFrame, 2);
    findNamed<QAction>(&w, "mnuViewOverView")->trigger();
    EXPECT_FALSE(findNamed<QComboBox>(&w, "cmbFrameFont")->isEnabled());
    test::saveScreenshot(w, "dlgPluginAccess-pagedtext-overview");
}

TEST_F(PagedTextWindowTest, AtTheBudgetLettersAreRefused) {
    displays.FrameSize(16 + 7);  // one line: 0 + 3 + 2 = 5 used, 7 allowed
    dlgPluginAccess w(&displays);
    w.show();
    // A and B take the 2 characters left (7 - 5); C and D are dropped. Backspace has to work at
    // the limit, or the user could not make room again.
    QTest::keyClicks(w.box(0), "ABCD");
    EXPECT_EQ(w.obPageFile().LineDataPlain(1, 1), "AB");
    QTest::keyClick(w.box(0), Qt::Key_Backspace);
    EXPECT_EQ(w.obPageFile().LineDataPlain(1, 1), "A");
}

TEST_F(PagedTextWindowTest, TheOnlyFrameCannotBeRemoved) {
    dlgPluginAccess w(&displays);
    trigger(&w, "mnuEditRemove");
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "You must have at least one frame!");
    EXPECT_EQ(boxes->shown()[0].title, "Frame Count Alert");
    EXPECT_EQ(w.obPageFile().TotalFrames(), 1);
    // With a second frame the removal goes through without a message, so the count of boxes stays
    // at the one shown before.
    trigger(&w, "mnuEditInsert");
    trigger(&w, "mnuEditRemove");
    EXPECT_EQ(w.obPageFile().TotalFrames(), 1);
    EXPECT_EQ(boxes->shown().size(), 1u);
}

TEST_F(PagedTextWindowTest, LoadingChoosesTheModeAndSnapsTheDelay) {
    // A delay of 3200 snaps to entry 3 and is stored as 3000, 300 shows entry 0 but keeps its
    // value, and 9500 matches 9.5 exactly. One line selects option 0, four lines option 1.
    struct Case {
        int32_t delay;
        int lines;
        const char* entry;
        int32_t stored;
        int option;
    } cases[] = {{3200, 4, "3", 3000, 1}, {300, 1, "0", 300, 0}, {9500, 4, "9.5", 9500, 1}};
    for (const Case& c : cases) {
        clsPagedTextFile file;
        file.Prefix(0);
        file.Delay(c.delay);
        file.Lines(1, static_cast<int16_t>(c.lines));
        file.LineDataPlain(1, 1, "Hi");
        file.LineData(1, 1, "{\\rtf1 Hi}");
        // Plain text, rich text and character count are set separately, so they are kept in step
        // by hand here: "Hi" is 2 characters.
        file.CharactersUsedInLine(1, 1, 2);
        const std::string path = (dir / ("d" + std::to_string(c.delay) + ".CMD")).string();
        ASSERT_TRUE(file.SaveFile(path));
        dlgPluginAccess w(&displays);
        w.LoadFile(path);
        EXPECT_EQ(findNamed<QComboBox>(&w, "cmbDelay")->currentText(), c.entry) << c.delay;
        EXPECT_EQ(w.obPageFile().Delay(), c.stored) << c.delay;
        EXPECT_EQ(w.editor().displayOption(), c.option) << c.delay;
        EXPECT_TRUE(
            findNamed<QRadioButton>(&w, c.option ? "optDisplayOptions_1" : "optDisplayOptions_0")
                ->isChecked());
        EXPECT_EQ(w.obPageFile().LineDataPlain(1, 1), "Hi");
        EXPECT_EQ(w.windowTitle().toStdString(), "Paged Text: Currently editing " +
                                                     fs::path(path).filename().string() +
                                                     " Located @ " + dir.string());
    }
    // Cancelled: nothing loaded, the mode chosen again from frame 1.
    dlgPluginAccess w(&displays);
    w.LoadFile();
    // One request in all: the three loads by path above did not open the chooser.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].filter, "Paged Text Command Files|*.CMD");
    EXPECT_TRUE(w.obPageFile().SavedAsName().empty());
    EXPECT_EQ(w.editor().displayOption(), 0);
}

TEST_F(PagedTextWindowTest, ExitAsksToSave) {
    dlgPluginAccess w(&displays);
    w.show();
    boxes->answer(vbYes);  // save, then cancel the dialog: stays open
    w.Exit();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(boxes->shown().back().prompt, "Would you like to save this file?");
    EXPECT_EQ(boxes->shown().back().title, "Save and exit");
    // With a path to return, the same Exit and Yes now writes the file, records its name and hides
    // the window.
    chosen = (dir / "Exit.CMD").string();
    boxes->answer(vbYes);
    w.Exit();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(fs::exists(chosen));
    EXPECT_EQ(w.obPageFile().SavedAsName(), chosen);
    // Escape is refused with the message.
    w.show();
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(boxes->shown().back().prompt, "Please choose Exit to leave this application.");
}

// Exit, Yes, and a file that cannot be written: the user hears why and the
// pages stay in the open window.
TEST_F(PagedTextWindowTest, AFailedSaveKeepsTheWindow) {
    dlgPluginAccess w(&displays);
    w.show();
    QTest::keyClicks(findNamed<nyxTextEntry>(&w, "nyxTextEntry_0"), "Keep me");
    // A regular file stands where the path needs a folder, so the write fails whatever rights the
    // test runs with.
    test::writeBytes(dir / "file", "a file where the folder should be");
    chosen = (dir / "file" / "Pages.CMD").string();
    // The first answer is for the save question, the second for the failure message that follows
    // it.
    boxes->answer(vbYes);
    boxes->answer(vbOK);
    w.Exit();
    EXPECT_TRUE(w.isVisible());
    ASSERT_GE(boxes->shown().size(), 2u);
    const auto& said = boxes->shown().back();
    // rfind from position 0 can match only at the start, so this is a prefix check. The size check
    // after it asks for some reason behind the colon without fixing its wording.
    EXPECT_EQ(said.prompt.rfind("The file " + chosen + " could not be saved: ", 0), 0u)
        << said.prompt;
    EXPECT_GT(said.prompt.size(), ("The file " + chosen + " could not be saved: ").size());
    EXPECT_FALSE(fs::exists(chosen));
    EXPECT_TRUE(w.obPageFile().SavedAsName().empty());
    EXPECT_EQ(w.obPageFile().LineDataPlain(1, 1), "Keep me");
    // Save from the menu says the same and keeps the window.
    boxes->answer(vbOK);
    // chosen still names the path that cannot be written, so this save fails in the same way.
    EXPECT_FALSE(w.SaveFile(false));
    EXPECT_TRUE(w.isVisible());
}

TEST_F(PagedTextWindowTest, ThroughTheHostWithoutADocument) {
    ASSERT_TRUE(displays.WriteAllDisplaysToDisk());  // the editor takes its first display
    nyxPluginMaster host;
    // Removed first, so that an earlier registration cannot stand in for the one made on the next
    // line.
    host.UnRegisterPlugin("nyxPagedTextPlg.nyxPagedText");
    ASSERT_TRUE(host.RegisterPlugin(LUMI_PAGEDTEXT_MODULE));
    chosen = (dir / "Host.CMD").string();
    boxes->answer(vbYes);
    bool shown = false;
    // This has to be set up before ExecuteMainStart: the callback types and exits while that call
    // is running, and shown proves that it ran.
    test::whenShown("dlgPluginAccess", [&](QWidget* w) {
        shown = true;
        QTest::keyClicks(findNamed<nyxTextEntry>(w, "nyxTextEntry_0"), "Hello");
        findNamed<QAction>(w, "mnuExit")->trigger();
    });
    QObject* none = nullptr;
    host.ExecuteMainStart("nyxPagedTextPlg.nyxPagedText", none);
    EXPECT_TRUE(shown);
    // Reading the file with a separate document shows that the text reached the disk and not just
    // the editor.
    clsPagedTextFile back;
    ASSERT_TRUE(back.LoadFile(chosen));
    EXPECT_EQ(back.LineDataPlain(1, 1), "Hello");
}

}  // namespace
