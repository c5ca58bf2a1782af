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
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenShown.h"

using namespace lumi;
using namespace lumi::editor;
namespace fs = std::filesystem;

namespace {

constexpr const char* kPagedTextProgId = "nyxPagedTextPlg.nyxPagedText";

class PagedTextDocument : public fx::EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        boxes = std::make_unique<ScopedScriptedMessageBoxes>();
        SetRegValue("Lumicue3", "Options", "Show Tips at Startup", "0");
        writeDisplays({"Lobby"});
        {
            DisplayDatabaseClass db;
            ASSERT_TRUE(db.RetrieveAllDisplayInfoFromDisk());
            db.CurrentDisplayNumber(db.FindDisplayByName("Lobby"));
            db.DisplayHeight(16);
            db.FrameSize(1040);
            ASSERT_TRUE(db.WriteAllDisplaysToDisk());
        }
        dialogs.chooser = [] { return fx::FixtureDialogs::chose("Lobby"); };
        main = std::make_unique<frmMain>(dialogs);
        main->setDocumentFactory([m = main.get()] { return new frmPlayfileDocument(*m); });
        main->logic().InitSettings();
        CurrentDisplayState& d = main->logic().display();
        d.sCurrentDisplay = "Lobby";
        d.bDisplayChosen = true;
        d.iDisplayNumber = 1;
        dir = test::makeTempDir("pageddoc");
        setFileChooser([this](QWidget*, const FileDialogRequest&) -> std::optional<std::string> {
            return saveAs;
        });
        host.UnRegisterPlugin(kPagedTextProgId);
        ASSERT_TRUE(host.RegisterPlugin(LUMI_PAGEDTEXT_MODULE));
    }
    void TearDown() override {
        setFileChooser({});
        main.reset();
        boxes.reset();
        EditorTest::TearDown();
    }
    frmPlayfileDocument* open(int frames, const std::string& commandFile = {}) {
        FrameInfoClass pf;
        pf.TotalFrames(static_cast<int16_t>(frames));
        for (int16_t n = 1; n <= 3 && n <= frames; ++n) {
            pf.CurrentFrame(n);
            pf.FrameType(2);
            pf.CurrentLineNumber(1);
            pf.CurrentLineText("Row" + std::to_string(n));
        }
        if (!commandFile.empty()) {
            pf.CurrentFrame(2);
            pf.FrameType(4);
            pf.commandfile(commandFile);
        }
        const std::string path = (dir / ("show" + std::to_string(frames) + ".LQ3")).string();
        EXPECT_TRUE(pf.WritePlayfileToDisk(path));
        main->logic().OpenPlayfileByName(path);
        auto* doc = dynamic_cast<frmPlayfileDocument*>(main->activeDocument());
        if (doc) doc->runPendingRefresh();
        return doc;
    }
    static void select(frmPlayfileDocument* doc, int row) {
        QTableView* view = doc->gridView();
        view->setCurrentIndex(view->model()->index(row - 1, 1));
        doc->logic().grid().Select(row, 1, row, 1);
        doc->logic().EnterCell(row);
    }
    // Types into the first line, then Exit with the given save menu.
    void run(frmPlayfileDocument* doc, const char* text, const char* saveMenu) {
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

    std::unique_ptr<ScopedScriptedMessageBoxes> boxes;
    fx::FixtureDialogs dialogs;
    std::unique_ptr<frmMain> main;
    nyxPluginMaster host;
    fs::path dir;
    std::optional<std::string> saveAs;
    std::string seen;
};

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

TEST_F(PagedTextDocument, AFramesFileIsEditedAndReplaced) {
    clsPagedTextFile old;
    old.Prefix(0);
    old.LineDataPlain(1, 1, "Old");
    old.LineData(1, 1, "{\\rtf1 Old}");
    const std::string oldPath = (dir / "Old.CMD").string();
    ASSERT_TRUE(old.SaveFile(oldPath));
    frmPlayfileDocument* doc = open(4, oldPath);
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
}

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
