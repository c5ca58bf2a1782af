// The paged-text creator started from the real frame editor's plug-in toolbar:
// it opens on the editor's display (looked up by name in the display file),
// edits the frame's command file and hands the saved file back.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <filesystem>

#include "controls/nyxTextEntryControls4/nyxTextEntry.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "dialogs/frameeditor/tests/EditorWindowSupport.h"
#include "platform/MessageBox.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/WindowKit.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/nyxPagedTextPLG/clsPagedTextFile.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenShown.h"

using namespace lumi;
namespace fs = std::filesystem;

namespace {

constexpr const char* kProgId = "nyxPagedTextPlg.nyxPagedText";

TEST(PagedTextFrameEditor, TheToolbarRunsItOnTheEditorsDisplayAndFile) {
    // The display file: the editor's display "Lobby" is the second one.
    DisplayDatabaseClass file;
    for (const auto& [name, w, h] : {std::tuple{"Hall", 128, 32}, std::tuple{"Lobby", 96, 16}}) {
        file.CurrentDisplayNumber(file.AddNewDisplay(name));
        file.DisplayWidth(static_cast<int16_t>(w));
        file.DisplayHeight(static_cast<int16_t>(h));
        file.DisplayType("1");
        file.FrameSize(1040);
    }
    ASSERT_TRUE(file.WriteAllDisplaysToDisk());
    test::registerLoadedPlugin(kProgId, LUMI_PAGEDTEXT_MODULE);
    if (HasFatalFailure()) return;
    const fs::path dir = test::makeTempDir("pagedframe");
    const std::string saved = (dir / "Paged.CMD").string();
    int chooserCalls = 0;
    setFileChooser([&](QWidget*, const FileDialogRequest&) -> std::optional<std::string> {
        ++chooserCalls;
        return saved;
    });
    ScopedScriptedMessageBoxes boxes;

    auto playfile = test::oneLinePlayfile("Hi");
    auto display = test::makeDisplay(16, 96, 1);
    std::unique_ptr<clsFrm_Frame_Editor> editor;
    frmFrameEditor2& w = test::openEditor(editor, display.get(), playfile.get(), 1);
    QAction* button = findNamed<QAction>(findNamed<QToolBar>(&w, "tbPlugins"), kProgId);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->iconText(), "Paged Text Creator");
    EXPECT_EQ(button->text(), "&Paged Text Creator");
    auto* commandFile = findNamed<QLineEdit>(&w, "txtCommandFile");
    test::saveScreenshot(w, "frmFrameEditor2-pagedtext-toolbar");

    // A new file: written through the chooser and handed to the frame.
    QString size;
    test::whenShown("dlgPluginAccess", [&](QWidget* d) {
        size = findNamed<QLabel>(d, "sbStatusPanel3")->text();
        QTest::keyClicks(findNamed<nyxTextEntry>(d, "nyxTextEntry_0"), "News");
        boxes->answer(vbYes);
        findNamed<QAction>(d, "mnuExit")->trigger();
    });
    button->trigger();
    EXPECT_EQ(size, "Display Size: 96 x 16");
    EXPECT_EQ(chooserCalls, 1);
    EXPECT_EQ(commandFile->text().toStdString(), saved);
    EXPECT_EQ(findNamed<QTabWidget>(&w, "tabOptions")->currentIndex(), 1);
    clsPagedTextFile back;
    ASSERT_TRUE(back.LoadFile(saved));
    EXPECT_EQ(back.LineDataPlain(1, 1), "News");

    // Again: the frame's file is opened, edited and saved in place.
    std::string opened;
    test::whenShown("dlgPluginAccess", [&](QWidget* d) {
        auto* line = findNamed<nyxTextEntry>(d, "nyxTextEntry_0");
        opened = line->Text();
        line->SelStart(static_cast<int16_t>(opened.size()));
        QTest::keyClicks(line, "!");
        test::saveScreenshot(*d, "dlgPluginAccess-pagedtext-frameeditor");
        boxes->answer(vbYes);
        findNamed<QAction>(d, "mnuExit")->trigger();
    });
    button->trigger();
    EXPECT_EQ(opened, "News");
    EXPECT_EQ(chooserCalls, 1);
    EXPECT_EQ(commandFile->text().toStdString(), saved);
    ASSERT_TRUE(back.LoadFile(saved));
    EXPECT_EQ(back.LineDataPlain(1, 1), "News!");

    // Left without saving: the frame keeps its file.
    test::whenShown("dlgPluginAccess", [&](QWidget* d) {
        boxes->answer(vbNo);
        findNamed<QAction>(d, "mnuExit")->trigger();
    });
    button->trigger();
    EXPECT_EQ(commandFile->text().toStdString(), saved);
    setFileChooser({});
    editor.reset();
}

}  // namespace
