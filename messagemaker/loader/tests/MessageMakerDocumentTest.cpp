// The message maker on the real playfile document, through the real plug-in
// host and the real wizard window: a frame inserted at the selected row, a
// command file replaced, Cancel, the 2000-frame refusal, a 40 s default delay.

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <filesystem>

#include "core/playfile/FrameInfoClass.h"
#include "core/settings/SettingsInfoClass.h"
#include "editor/frmMain.h"
#include "editor/frmPlayfileDocument.h"
#include "editor/tests/EditorFixtures.h"
#include "platform/RegAccess.h"
#include "platform/com/Dispatch.h"
#include "pluginhost/nyxPluginMaster.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenShown.h"

using namespace lumi;
using namespace lumi::editor;
namespace fs = std::filesystem;

namespace {

// Must equal the first text in pluginTexts() and the project name joined to the class name in the
// module, or the host finds no such plug-in.
constexpr const char* kProgId = "kvMMLoader.kvMMInterface";

// Sets up a main window with the display Lobby, one template and a default delay of 40 s. A test
// then calls open() for a playfile, select() for a row and run() for the plug-in, and reads the
// document's own playfile afterwards.
class MessageMakerDocument : public fx::EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        // Takes over the message boxes, so the frame-limit refusal does not wait for a user and
        // its prompt can be read back.
        boxes = std::make_unique<ScopedScriptedMessageBoxes>();
        SetRegValue("Lumicue3", "Options", "Show Tips at Startup", "0");
        SetRegValue("LumicueLite", "MMakerP", "FirstTime", "False");
        // With the first use over and skipping on, the wizard opens on a later page, where run()
        // can pick a template or finish at once.
        SetRegValue("LumicueLite", "MMakerP", "SkipFirstFrames", "True");
        writeDisplays({"Lobby"});
        dialogs.chooser = [] { return fx::FixtureDialogs::chose("Lobby"); };
        main = std::make_unique<frmMain>(dialogs);
        main->setDocumentFactory([m = main.get()] { return new frmPlayfileDocument(*m); });
        main->logic().InitSettings();
        CurrentDisplayState& d = main->logic().display();
        d.sCurrentDisplay = "Lobby";
        d.bDisplayChosen = true;
        d.iDisplayNumber = 1;
        dir = test::makeTempDir("mmdoc");
        // A one-text template in the shared family's folder of an 80 x 8 display.
        const fs::path templates = fs::path(GetAppPath()) / "Plugins/MMakerP/Templates/Common/80x8";
        fs::create_directories(templates);
        test::writeBytes(templates / "Hello.cmd", "Hello");
        ASSERT_TRUE(host.RegisterPlugin(LUMI_MMLOADER_MODULE));
        SettingsInfoClass s;
        s.GetSettingsFromDisk();
        // Chosen because 40 s is 40000 ms, more than a signed 16-bit integer holds; the tests look
        // for that number in DelayTime().
        s.DefaultDelay(40);
        ASSERT_TRUE(s.SaveSettingsToDisk());
    }
    void TearDown() override {
        // The window goes before the scripted boxes, so a message shown while it closes is still
        // caught.
        main.reset();
        boxes.reset();
        EditorTest::TearDown();
    }
    // Writes a playfile of the given length and opens it in the main window. The first three
    // frames, or fewer in a shorter file, get the texts Row1 to Row3 and a delay of 1500, so a
    // test can tell where a frame went. A withCommandFile of 0 means no frame has a command file.
    // The result is null when no playfile document became active.
    frmPlayfileDocument* open(int frames, int16_t withCommandFile = 0) {
        FrameInfoClass pf;
        pf.TotalFrames(static_cast<int16_t>(frames));
        for (int16_t n = 1; n <= 3 && n <= frames; ++n) {
            pf.CurrentFrame(n);
            pf.FrameType(2);
            pf.DelayTime(1500);
            pf.CurrentLineNumber(1);
            pf.CurrentLineText("Row" + std::to_string(n));
        }
        if (withCommandFile) {
            // The loop above leaves a later frame current, so the wanted one is selected again
            // before it is written.
            pf.CurrentFrame(withCommandFile);
            pf.FrameType(4);
            pf.commandfile((dir / "old.cmd").string());
            test::writeBytes(dir / "old.cmd", "Old");
        }
        const std::string path = (dir / ("show" + std::to_string(frames) + ".LQ3")).string();
        EXPECT_TRUE(pf.WritePlayfileToDisk(path));
        // Opening from disk gives the document its own playfile; pf is only the source of the
        // file.
        main->logic().OpenPlayfileByName(path);
        auto* doc = dynamic_cast<frmPlayfileDocument*>(main->activeDocument());
        // Brings the grid up to date now, before select() asks its model for a row.
        if (doc) doc->runPendingRefresh();
        return doc;
    }
    static void select(frmPlayfileDocument* doc, int row) {
        // As a click on the row: the grid's current row and the document's.
        QObject* grid = com::GetProperty(doc, u"gridPlayfile").value.value<QObject*>();
        ASSERT_TRUE(grid);
        QTableView* view = doc->gridView();
        // The view's model counts rows from 0 and the document's grid from 1, so row 2 is model
        // row 1.
        view->setCurrentIndex(view->model()->index(row - 1, 1));
        doc->logic().grid().Select(row, 1, row, 1);
        doc->logic().EnterCell(row);
        // The same property StartPlugin reads, so the plug-in will see the row chosen here.
        ASSERT_EQ(com::GetProperty(grid, u"row").value.toInt(), row);
    }
    // Runs the plug-in; the wizard picks the first template and finishes
    // (or is cancelled).
    bool run(frmPlayfileDocument* doc, bool finish) {
        bool shown = false;
        // Arranged before the plug-in starts, because the wizard blocks inside ExecuteMainStart
        // and the clicks must come from within it. The flag stays false if the window never
        // appears.
        test::whenShown("dlgMessageM", [&](QWidget* w) {
            shown = true;
            if (finish) {
                auto* list = w->findChild<QListWidget*>("lstTemplates");
                if (list && list->count() > 0) {
                    // The item's rectangle is in viewport coordinates, so the click is sent to the
                    // viewport and not to the list itself.
                    const QRect r = list->visualItemRect(list->item(0));
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
                }
                QTest::mouseClick(w->findChild<QPushButton*>("cmdFinish"), Qt::LeftButton);
            } else {
                QTest::mouseClick(w->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
            }
        });
        QObject* active = doc;
        host.ExecuteMainStart(kProgId, active);
        return shown;
    }

    std::unique_ptr<ScopedScriptedMessageBoxes> boxes;
    fx::FixtureDialogs dialogs;
    std::unique_ptr<frmMain> main;
    nyxPluginMaster host;
    fs::path dir;
};

// Frame 2 has no command file, so a new frame goes in there: four frames become five and Row2 is
// found at 3.
TEST_F(MessageMakerDocument, AFrameIsInsertedAtTheSelectedRowWithALongDelay) {
    frmPlayfileDocument* doc = open(4);
    ASSERT_TRUE(doc);
    select(doc, 2);
    ASSERT_TRUE(run(doc, true));
    FrameInfoClass& pf = doc->PlayfileFrameInformation();
    ASSERT_EQ(pf.TotalFrames(), 5);
    pf.CurrentFrame(2);
    EXPECT_EQ(pf.FrameType(), 4);
    // The template's name starts the file name; what follows depends on the time, so just the
    // beginning is compared.
    EXPECT_NE(pf.commandfile().find("Plugins/MMakerP/Output/Hello"), std::string::npos)
        << pf.commandfile();
    EXPECT_TRUE(fs::exists(pf.commandfile()));
    EXPECT_EQ(pf.DelayTime(), 40000);
    pf.CurrentFrame(3);
    pf.CurrentLineNumber(1);
    EXPECT_EQ(pf.CurrentLineText(), "Row2") << "the old frame moved down one row";
    EXPECT_TRUE(doc->bChanged());
}

TEST_F(MessageMakerDocument, AFrameWithACommandFileIsReplacedInPlace) {
    frmPlayfileDocument* doc = open(4, 3);
    ASSERT_TRUE(doc);
    select(doc, 3);
    ASSERT_TRUE(run(doc, true));
    FrameInfoClass& pf = doc->PlayfileFrameInformation();
    EXPECT_EQ(pf.TotalFrames(), 4);
    pf.CurrentFrame(3);
    EXPECT_EQ(pf.commandfile(), (dir / "old.cmd").string()) << "opened on it, written in place";
    // The path is the same before and after, so the delay, 1500 before, is what shows that the
    // frame was written.
    EXPECT_EQ(pf.DelayTime(), 40000);
    EXPECT_TRUE(pf.PlayFileHasChanged());
}

// The cancelled wizard gives an empty output name, and StartPlugin returns before it inserts or
// writes.
TEST_F(MessageMakerDocument, CancelChangesNothing) {
    frmPlayfileDocument* doc = open(4);
    ASSERT_TRUE(doc);
    select(doc, 2);
    ASSERT_TRUE(run(doc, false));
    FrameInfoClass& pf = doc->PlayfileFrameInformation();
    EXPECT_EQ(pf.TotalFrames(), 4);
    pf.CurrentFrame(2);
    EXPECT_TRUE(pf.commandfile().empty());
    EXPECT_FALSE(doc->bChanged());
    EXPECT_FALSE(pf.PlayFileHasChanged());
}

// The wizard finishes here, yet insertrow leaves the count at 2000. StartPlugin then stops before
// its writes, so frame 2 keeps its delay of 1500 and does not get 40000.
TEST_F(MessageMakerDocument, TheFrameLimitLeavesTheSelectedFrameAlone) {
    frmPlayfileDocument* doc = open(2000);
    ASSERT_TRUE(doc);
    select(doc, 2);
    ASSERT_TRUE(run(doc, true));
    FrameInfoClass& pf = doc->PlayfileFrameInformation();
    EXPECT_EQ(pf.TotalFrames(), 2000);
    pf.CurrentFrame(2);
    EXPECT_TRUE(pf.commandfile().empty());
    EXPECT_EQ(pf.DelayTime(), 1500);
    bool refused = false;
    // Searches the whole list of shown boxes, since the refusal need not be the last one.
    for (const auto& b : (*boxes)->shown())
        refused |= b.prompt == "You can not have more than 2000 frames in a playfile!";
    EXPECT_TRUE(refused);
}

}  // namespace
