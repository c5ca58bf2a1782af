// The frame editor over the build's plug-ins as a new user meets them: every
// plug-in button shows at the window's designed size, each with the picture
// the Plug-in Manager shows for that plug-in.
#include <gtest/gtest.h>

#include <QAction>
#include <QProcess>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>
#include <set>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "dialogs/frameeditor/clsFrm_Frame_Editor.h"
#include "dialogs/frameeditor/frmFrameEditor2.h"
#include "dialogs/frameeditor/tests/EditorWindowSupport.h"
#include "platform/qt/QtText.h"
#include "pluginhost/PluginIcons.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

// Registers the build's plug-ins by running the installer program, opens the editor on a new 96 by
// 16 display and goes through the actions of the plug-in bar. The registration is asserted,
// because without it the bar would say nothing about the build.
TEST(FrameEditorPlugins, EveryButtonShowsAtTheDesignedSizeWithThePluginsOnePicture) {
    QProcess install;
    install.start(QStringLiteral(LUMI_PLUGINS_PROGRAM), {QStringLiteral(LUMI_BUILD_PLUGINS)});
    ASSERT_TRUE(install.waitForFinished(600000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    DisplayDatabaseClass display;
    display.CurrentDisplayNumber(display.AddNewDisplay("Lobby"));
    display.DisplayWidth(96);
    display.DisplayHeight(16);
    display.DisplayType("12");
    FrameInfoClass playfile;
    std::unique_ptr<clsFrm_Frame_Editor> editor;
    frmFrameEditor2& w = test::openEditor(editor, &display, &playfile, 1);
    auto* bar = w.findChild<QToolBar*>("tbPlugins");
    ASSERT_NE(bar, nullptr);
    // Lets the event loop run for 50 ms, so that the bar is laid out before the picture is taken
    // and visibility is read.
    QTest::qWait(50);
    test::saveScreenshot(w, "frame-editor-plugin-buttons");
    std::set<std::string> names;
    for (QAction* a : bar->actions()) {
        names.insert(fromQString(a->toolTip()));
        QWidget* button = bar->widgetForAction(a);
        ASSERT_NE(button, nullptr) << a->toolTip().toStdString();
        EXPECT_TRUE(button->isVisible()) << a->toolTip().toStdString() << " is in the overflow";
        // The tool tip is what ties a button to its picture, so it has to give a number above 0
        // before the built-in icon is fetched by it.
        const int n = pluginIconNumber(fromQString(a->toolTip()));
        ASSERT_GT(n, 0) << a->toolTip().toStdString();
        const QSize size = bar->iconSize();
        // QImage equality also compares size and format, so both pictures are brought to the bar's
        // icon size and to ARGB32 first.
        EXPECT_EQ(a->icon().pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32),
                  builtInPluginIcon(n)
                      .scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_ARGB32))
            << a->toolTip().toStdString();
    }
    // The loop above would pass on an empty bar; these names make sure the expected buttons are
    // there.
    for (const char* name : {"Find And Replace", "Paged Text Creator", "Spelling", "Variable",
                             "Windows Font Graphic Editor", "Variable Access/XJQ"})
        EXPECT_EQ(names.count(name), 1u) << name;
    // QToolBar puts actions that do not fit behind an extension button of this object name, so a
    // visible one means that some button is hidden.
    for (auto* ext : bar->findChildren<QToolButton*>("qt_toolbar_ext_button"))
        EXPECT_FALSE(ext->isVisible()) << "the bar has an overflow";
    // The editor was opened on pointers to display and playfile, so it goes while both still live;
    // w and bar must not be used after this.
    editor.reset();
}

}  // namespace
}  // namespace lumi
