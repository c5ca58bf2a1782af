// The importer's frame feature on the real frame editor, through the editor's
// own plug-in host: the movie it builds becomes the frame's graphic, its rate
// the frame's delay. It offers no toolbar button (it answers no frame edit).

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <filesystem>

#include "core/playfile/FrameInfoClass.h"
#include "dialogs/frameeditor/tests/EditorWindowSupport.h"
#include "platform/widgets/WindowKit.h"
#include "platform/widgets/clsSpecialFolder.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/nyxRavelinFileImporter/RavelinWindows.h"
#include "plugins/nyxRavelinFileImporter/tests/RavelinWizardSteps.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenShown.h"

using namespace lumi;
namespace fs = std::filesystem;

namespace {

constexpr const char* kProgId = "nyxRavelinFileImporter.nyxRavelinImp";

TEST(RavelinFrameEditor, TheFrameFeaturePutsTheMovieIntoTheFrame) {
    test::registerLoadedPlugin(kProgId, LUMI_RAVELIN_MODULE);
    if (HasFatalFailure()) return;
    const fs::path dir = test::makeTempDir("ravelinframe");
    fs::create_directories(dir / "out");
    for (int i = 0; i < 3; ++i) {
        QImage img(16, 8, QImage::Format_RGB32);
        img.fill(qRgb(0, 80 * i, 0));
        ASSERT_TRUE(
            img.save(QString::fromStdString((dir / ("p" + std::to_string(i) + ".bmp")).string())));
    }
    test::writeBytes(dir / "clip.rva", "p0.bmp\r\np1.bmp\r\np2.bmp\r\n");
    ravelin::dlgRavelinConverter::setFileChooser([&](bool) { return (dir / "clip.rva").string(); });
    clsSpecialFolder::setChooser(
        [&](QWidget*, const std::string&, const std::string&) -> std::optional<std::string> {
            return (dir / "out").string();
        });

    auto playfile = test::oneLinePlayfile("Hi");
    auto display = test::makeDisplay(16, 96);
    std::unique_ptr<clsFrm_Frame_Editor> editor;
    frmFrameEditor2& w = test::openEditor(editor, display.get(), playfile.get(), 1);
    EXPECT_FALSE(findNamed<QAction>(findNamed<QToolBar>(&w, "tbPlugins"), kProgId));
    auto* host = w.findChild<nyxPluginMaster*>("nyxPluginMaster");
    ASSERT_TRUE(host);
    const auto run = [&] {
        QObject* self = &w;
        host->ExecuteFrameMethod(kProgId, self);
    };
    auto* delay = findNamed<QComboBox>(&w, "cmbDelayBox");
    const QString delayBefore = delay->currentText();

    // Cancelled: the frame is left as it was.
    QString startFocus;
    test::whenShown("dlgRavelinConverter", [&](QWidget* d) {
        // Enter must not open the about box: the page's first control or Next.
        startFocus = d->focusWidget() ? d->focusWidget()->objectName() : QString();
        findNamed<QPushButton>(d, "cmdCancel")->click();
    });
    run();
    EXPECT_FALSE(startFocus.isEmpty());
    EXPECT_NE(startFocus, QStringLiteral("cmdAbout"));
    EXPECT_TRUE(w.state().GraphicFileName.empty());
    EXPECT_EQ(delay->currentText(), delayBefore);

    // Built at 4 frames a second: the movie and a quarter-second delay.
    test::whenShown("dlgRavelinConverter", [](QWidget* d) { test::buildMovieInWizard(d, "4"); });
    run();
    const std::string movie = (dir / "out" / "clip.avi").string();
    EXPECT_TRUE(fs::exists(movie));
    EXPECT_EQ(w.state().GraphicFileName, movie);
    EXPECT_EQ(delay->currentText(), "0.25");

    ravelin::dlgRavelinConverter::setFileChooser({});
    clsSpecialFolder::setChooser({});
    editor.reset();
}

}  // namespace
