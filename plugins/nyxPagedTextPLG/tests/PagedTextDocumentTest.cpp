// The paged-text creator on the real playfile document through the real
// plug-in host: a new command-file frame before the selected one, a frame's
// file replaced, and the 2000-frame refusal leaving the selected frame alone.

#include <gtest/gtest.h>

#include <QAction>
#include <QTableView>
#include <QTest>
#include <filesystem>

#include "controls/nyxTextEntryControls4/nyxTextEntry.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "editor/frmMain.h"
#include "editor/frmPlayfileDocument.h"
#include "editor/tests/EditorFixtures.h"
#include "platform/RegAccess.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/WindowKit.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/nyxPagedTextPLG/PagedTextWindow.h"
#include "plugins/shared/tests/DocumentPluginFixture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenShown.h"

using namespace lumi;
using namespace lumi::editor;
namespace fs = std::filesystem;

namespace {

// The part after the dot must match the class name the module lists in its factory table.
constexpr const char* kPagedTextProgId = "nyxPagedTextPlg.nyxPagedText";

class PagedTextDocument : public test::DocumentPluginTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        start(kPagedTextProgId, LUMI_PAGEDTEXT_MODULE, "pageddoc");
        DisplayDatabaseClass db;
        ASSERT_TRUE(db.RetrieveAllDisplayInfoFromDisk());
        db.CurrentDisplayNumber(db.FindDisplayByName("Lobby"));
        db.DisplayHeight(16);
        db.FrameSize(1040);
        ASSERT_TRUE(db.WriteAllDisplaysToDisk());
        // The chooser reads saveAs when it is called, not here, so each test can set its path
        // after SetUp. While saveAs is unset the chooser returns nullopt instead of a path.
        setFileChooser([this](QWidget*, const FileDialogRequest&) -> std::optional<std::string> {
            return saveAs;
        });
    }
    void TearDown() override {
        // The chooser captured this fixture, so it is replaced before the fixture goes away.
        setFileChooser({});
        DocumentPluginTest::TearDown();
    }
    // Types into the first line, then Exit with the given save menu.
    void run(frmPlayfileDocument* doc, const char* text, const char* saveMenu) {
        // The handler is registered before the plug-in starts, because it drives the window from
        // inside that start. It reads the first line before typing, so seen holds what the plug-in
        // loaded. The vbNo answer is queued before Exit is triggered, ready for a question about
        // saving.
        test::whenShown("dlgPluginAccess", [=, this](QWidget* w) {
            seen = findNamed<nyxTextEntry>(w, "nyxTextEntry_0")->Text();
            QTest::keyClicks(findNamed<nyxTextEntry>(w, "nyxTextEntry_0"), text);
            if (saveMenu) findNamed<QAction>(w, saveMenu)->trigger();
            (*boxes)->answer(vbNo);
            findNamed<QAction>(w, "mnuExit")->trigger();
        });
        QObject* active = doc;
        host.ExecuteMainStart(kPagedTextProgId, active);
    }

    // Path the chooser hands out; a test that saves must set it before run.
    std::optional<std::string> saveAs;
    std::string seen;
};

// The new frame takes number 2 and pushes the old second frame to 3, where its text "Row2" must
// still be found. Four frames become five.
TEST_F(PagedTextDocument, ASavedFileGoesInAsANewFrameBeforeTheSelectedOne) {
    frmPlayfileDocument* doc = open(4);
    ASSERT_TRUE(doc);
    select(doc, 2);
    saveAs = (dir / "News.CMD").string();
    run(doc, "News", "mnuFileSaveAs");
    FrameInfoClass& pf = doc->PlayfileFrameInformation();
    ASSERT_EQ(pf.TotalFrames(), 5);
    pf.CurrentFrame(2);
    EXPECT_EQ(pf.FrameType(), 4);
    EXPECT_EQ(pf.commandfile(), *saveAs);
    EXPECT_TRUE(pf.PlayFileHasChanged());
    pf.CurrentFrame(3);
    pf.CurrentLineNumber(1);
    EXPECT_EQ(pf.CurrentLineText(), "Row2");
    clsPagedTextFile back;
    ASSERT_TRUE(back.LoadFile(*saveAs));
    EXPECT_EQ(back.LineDataPlain(1, 1), "News");
}

// Frame 2 already holds a command file, so the plug-in loads it and the count stays at 4: the
// saved file replaces the path instead of adding a frame. Typing "X" only makes the message differ
// from the stored one.
TEST_F(PagedTextDocument, AFramesFileIsEditedAndReplaced) {
    clsPagedTextFile old;
    old.Prefix(0);
    old.LineDataPlain(1, 1, "Old");
    old.LineData(1, 1, "{\\rtf1 Old}");
    const std::string oldPath = (dir / "Old.CMD").string();
    ASSERT_TRUE(old.SaveFile(oldPath));
    frmPlayfileDocument* doc = open(4, [&](FrameInfoClass& pf) {
        pf.CurrentFrame(2);
        pf.FrameType(4);
        pf.commandfile(oldPath);
    });
    ASSERT_TRUE(doc);
    select(doc, 2);
    saveAs = (dir / "New.CMD").string();
    run(doc, "X", "mnuFileSaveAs");
    EXPECT_EQ(seen, "Old");
    FrameInfoClass& pf = doc->PlayfileFrameInformation();
    ASSERT_EQ(pf.TotalFrames(), 4);
    pf.CurrentFrame(2);
    EXPECT_EQ(pf.FrameType(), 4);
    EXPECT_EQ(pf.commandfile(), *saveAs);
}

// With no save menu and vbNo at Exit, the typed text is dropped; the frame keeps its type and
// empty file name, and the playfile is not marked as changed.
TEST_F(PagedTextDocument, LeavingWithoutAFileChangesNothing) {
    frmPlayfileDocument* doc = open(4);
    ASSERT_TRUE(doc);
    select(doc, 2);
    run(doc, "Lost", nullptr);
    FrameInfoClass& pf = doc->PlayfileFrameInformation();
    EXPECT_EQ(pf.TotalFrames(), 4);
    pf.CurrentFrame(2);
    EXPECT_EQ(pf.FrameType(), 2);
    EXPECT_TRUE(pf.commandfile().empty());
    EXPECT_FALSE(pf.PlayFileHasChanged());
}

// At 2000 frames another cannot be added. The file is written before the frame is refused, so it
// exists on disk although no frame names it.
TEST_F(PagedTextDocument, ARefusedFrameLeavesTheSelectedFrameAlone) {
    frmPlayfileDocument* doc = open(2000);
    ASSERT_TRUE(doc);
    select(doc, 2000);
    saveAs = (dir / "Full.CMD").string();
    run(doc, "Full", "mnuFileSaveAs");
    FrameInfoClass& pf = doc->PlayfileFrameInformation();
    EXPECT_EQ(pf.TotalFrames(), 2000);
    pf.CurrentFrame(2000);
    EXPECT_EQ(pf.FrameType(), 0);
    EXPECT_TRUE(pf.commandfile().empty());
    EXPECT_TRUE(fs::exists(*saveAs));
}

}  // namespace
