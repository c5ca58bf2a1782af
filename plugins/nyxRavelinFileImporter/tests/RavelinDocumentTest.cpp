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
#include "plugins/nyxRavelinFileImporter/tests/RavelinWizardSteps.h"
#include "plugins/shared/tests/DocumentPluginFixture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenShown.h"

using namespace lumi;
using namespace lumi::editor;
namespace fs = std::filesystem;

namespace {

constexpr const char* kRavelinProgId = "nyxRavelinFileImporter.nyxRavelinImp";

// Puts three pictures and their project into the test folder and answers both choosers with fixed
// paths, so the wizard can run through without a dialog waiting for a person. Tests open a
// document, select a frame, call run and then read the frames.
class RavelinDocument : public test::DocumentPluginTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        start(kRavelinProgId, LUMI_RAVELIN_MODULE, "ravelindoc");
        fs::create_directories(dir / "out");
        for (int i = 0; i < 3; ++i) {
            QImage img(16, 8, QImage::Format_RGB32);
            img.fill(qRgb(0, 80 * i, 0));
            ASSERT_TRUE(img.save(
                QString::fromStdString((dir / ("p" + std::to_string(i) + ".bmp")).string())));
        }
        // Bare names are enough, because the pictures lie beside the project.
        test::writeBytes(dir / "clip.rva", "p0.bmp\r\np1.bmp\r\np2.bmp\r\n");
        ravelin::dlgRavelinConverter::setFileChooser(
            [this](bool) { return (dir / "clip.rva").string(); });
        clsSpecialFolder::setChooser(
            [this](QWidget*, const std::string&, const std::string&) -> std::optional<std::string> {
                return (dir / "out").string();
            });
    }
    void TearDown() override {
        // Both choosers are static and hold a lambda with this fixture's pointer; left in place
        // they would outlive the fixture and point to a destroyed object.
        ravelin::dlgRavelinConverter::setFileChooser({});
        clsSpecialFolder::setChooser({});
        DocumentPluginTest::TearDown();
    }
    void run(frmPlayfileDocument* doc) {
        // Must come before ExecuteMainStart: the wizard opens within that call, and these steps
        // are what ends it.
        test::whenShown("dlgRavelinConverter", [](QWidget* w) { test::buildMovieInWizard(w); });
        QObject* active = doc;
        host.ExecuteMainStart(kRavelinProgId, active);
    }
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
    // run types no rate, so the default of 10 frames a second applies: 1000 x 0.100 is 100 ms.
    EXPECT_EQ(pf.DelayTime(), 100);
    // Reads go through the current frame and line, so both are set first. Row2 in frame 3 shows
    // that the old frame 2 moved down and was not overwritten.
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
    // An importer that filled the current frame without checking the insertion would leave the
    // movie's type and path here.
    EXPECT_EQ(pf.FrameType(), 0);
    EXPECT_TRUE(pf.PicturefileName().empty());
    // The movie is built before the insertion is tried, so its file stays after the refusal.
    EXPECT_TRUE(fs::exists(dir / "out" / "clip.avi"));
}

}  // namespace
