// The importer on the real playfile document through the real plug-in host:
// the movie frame inserted before the selected one, and the 2000-frame
// refusal leaving the selected frame alone.

#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <filesystem>

#include "core/playfile/FrameInfoClass.h"
#include "editor/frmMain.h"
#include "editor/frmPlayfileDocument.h"
#include "editor/tests/EditorFixtures.h"
#include "platform/RegAccess.h"
#include "platform/com/Dispatch.h"
#include "platform/widgets/WindowKit.h"
#include "platform/widgets/clsSpecialFolder.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/nyxRavelinFileImporter/RavelinWindows.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenShown.h"

using namespace lumi;
using namespace lumi::editor;
namespace fs = std::filesystem;

namespace {

constexpr const char* kRavelinProgId = "nyxRavelinFileImporter.nyxRavelinImp";

class RavelinDocument : public fx::EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        boxes = std::make_unique<ScopedScriptedMessageBoxes>();
        SetRegValue("Lumicue3", "Options", "Show Tips at Startup", "0");
        writeDisplays({"Lobby"});
        dialogs.chooser = [] { return fx::FixtureDialogs::chose("Lobby"); };
        main = std::make_unique<frmMain>(dialogs);
        main->setDocumentFactory([m = main.get()] { return new frmPlayfileDocument(*m); });
        main->logic().InitSettings();
        CurrentDisplayState& d = main->logic().display();
        d.sCurrentDisplay = "Lobby";
        d.bDisplayChosen = true;
        d.iDisplayNumber = 1;
        dir = test::makeTempDir("ravelindoc");
        fs::create_directories(dir / "out");
        for (int i = 0; i < 3; ++i) {
            QImage img(16, 8, QImage::Format_RGB32);
            img.fill(qRgb(0, 80 * i, 0));
            ASSERT_TRUE(img.save(
                QString::fromStdString((dir / ("p" + std::to_string(i) + ".bmp")).string())));
        }
        test::writeBytes(dir / "clip.rva", "p0.bmp\r\np1.bmp\r\np2.bmp\r\n");
        ravelin::dlgRavelinConverter::setFileChooser(
            [this](bool) { return (dir / "clip.rva").string(); });
        clsSpecialFolder::setChooser(
            [this](QWidget*, const std::string&, const std::string&) -> std::optional<std::string> {
                return (dir / "out").string();
            });
        host.UnRegisterPlugin(kRavelinProgId);
        ASSERT_TRUE(host.RegisterPlugin(LUMI_RAVELIN_MODULE));
    }
    void TearDown() override {
        ravelin::dlgRavelinConverter::setFileChooser({});
        clsSpecialFolder::setChooser({});
        main.reset();
        boxes.reset();
        EditorTest::TearDown();
    }
    frmPlayfileDocument* open(int frames) {
        FrameInfoClass pf;
        pf.TotalFrames(static_cast<int16_t>(frames));
        for (int16_t n = 1; n <= 3 && n <= frames; ++n) {
            pf.CurrentFrame(n);
            pf.FrameType(2);
            pf.DelayTime(1500);
            pf.CurrentLineNumber(1);
            pf.CurrentLineText("Row" + std::to_string(n));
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
    void run(frmPlayfileDocument* doc) {
        test::whenShown("dlgRavelinConverter", [](QWidget* w) {
            const auto click = [&](const char* name) { findNamed<QPushButton>(w, name)->click(); };
            click("cmdNext");
            click("cmdNext");
            click("cmdBrowseFile");
            click("cmdNext");
            click("cmdBrowseFolder");
            click("cmdNext");
            click("cmdNext");
            click("cmdFinish");
        });
        QObject* active = doc;
        host.ExecuteMainStart(kRavelinProgId, active);
    }

    std::unique_ptr<ScopedScriptedMessageBoxes> boxes;
    fx::FixtureDialogs dialogs;
    std::unique_ptr<frmMain> main;
    nyxPluginMaster host;
    fs::path dir;
};

TEST_F(RavelinDocument, TheMovieFrameGoesBeforeTheSelectedFrame) {
    frmPlayfileDocument* doc = open(4);
    ASSERT_TRUE(doc);
    select(doc, 2);
    run(doc);
    FrameInfoClass& pf = doc->PlayfileFrameInformation();
    ASSERT_EQ(pf.TotalFrames(), 5);
    pf.CurrentFrame(2);
    EXPECT_EQ(pf.FrameType(), 1);
    EXPECT_EQ(pf.PictureFileType(), 1);
    EXPECT_EQ(pf.PicturefileName(), (dir / "out" / "clip.avi").string());
    EXPECT_EQ(pf.TotalDisplayFramesUsedForThisFrame(), 3);
    EXPECT_EQ(pf.DelayTime(), 100);
    pf.CurrentFrame(3);
    pf.CurrentLineNumber(1);
    EXPECT_EQ(pf.CurrentLineText(), "Row2");
}

TEST_F(RavelinDocument, ARefusedFrameLeavesTheSelectedFrameAlone) {
    frmPlayfileDocument* doc = open(2000);
    ASSERT_TRUE(doc);
    select(doc, 2000);
    run(doc);
    FrameInfoClass& pf = doc->PlayfileFrameInformation();
    EXPECT_EQ(pf.TotalFrames(), 2000);
    pf.CurrentFrame(2000);
    EXPECT_EQ(pf.FrameType(), 0);
    EXPECT_TRUE(pf.PicturefileName().empty());
    EXPECT_TRUE(fs::exists(dir / "out" / "clip.avi"));
}

}  // namespace
