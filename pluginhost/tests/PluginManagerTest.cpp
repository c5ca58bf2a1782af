/*
 * Exercises the plug-in manager on two levels: through PluginManagerModel alone, with a scripted
 * file chooser, and through dlgLoadPlugins, driven by simulated mouse and key events. Tests that
 * need plug-ins install them first and only then open the model or build the window, so that the
 * list already holds them. Message boxes are captured in `boxes` and read back through `shown()`
 * or `prompts()`, which is how refusals and successes are told apart. Selection numbers count from
 * 1, with 0 for nothing selected, while items() and the tree rows count from 0.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "platform/RegAccess.h"
#include "pluginhost/PluginManagerModel.h"
#include "pluginhost/dlgLoadPlugins.h"
#include "pluginhost/tests/PluginHostTestSupport.h"
#include "tests/support/AccessKeys.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace lumi;
using lumi::test::fixture;

class PluginManager : public lumi::test::PluginHostTest {
  protected:
    // Builds a chooser that answers at once: `file` is the path picked, nullopt a cancelled
    // dialog. When `folder` is given it receives the start folder the model proposed, so the
    // string it points to must outlive the chooser.
    static PluginManagerModel::FileChooser choose(std::optional<std::string> file,
                                                  std::string* folder = nullptr) {
        // Captured by value, because both parameters are gone by the time the model calls the
        // returned function.
        return [file, folder](const std::string& filter, const std::string& title,
                              const std::string& start) {
            EXPECT_EQ(filter, PluginManagerModel::kFilter);
            EXPECT_EQ(title, "Plug-in Installation");
            if (folder) *folder = start;
            return file;
        };
    }
};

TEST_F(PluginManager, WithNothingInstalledLoadAsksForASelection) {
    PluginManagerModel m;
    m.open();
    EXPECT_TRUE(m.items().empty());
    EXPECT_EQ(m.selected(), 0);
    EXPECT_EQ(m.description(), "Plug-in Description");
    m.setSelectedLoaded(true);
    // Fatal on purpose: the next two lines index the first box and need it to exist.
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "You have not selected any of the plug-ins!");
    EXPECT_EQ(boxes->shown()[0].title, "Plug-in Manager");
}

TEST_F(PluginManager, ListsLoadsAndKeepsTheSelectedItem) {
    // Rows follow the order of installation, so nyxEcho becomes items()[0] and nyxNoExec
    // items()[1].
    ASSERT_TRUE(InstallPluginFile(fixture("nyxEchoPlugin")));
    ASSERT_TRUE(InstallPluginFile(fixture("nyxNoExecPlugin")));
    PluginManagerModel m;
    m.open();
    ASSERT_EQ(m.items().size(), 2u);
    EXPECT_EQ(m.items()[0].key, "nyxEchoPlugin.nyxEcho");
    EXPECT_EQ(m.items()[0].text, "Variable");
    EXPECT_EQ(m.items()[1].status, "Unloaded");
    EXPECT_EQ(m.selected(), 1);
    // One entry for two items: only nyxEcho brings an icon, filed under its display text.
    EXPECT_EQ(m.icons(), (std::map<std::string, int>{{"Variable", 4}}));

    m.click(2);
    EXPECT_EQ(m.description(), "Has no named requests");
    // Acts on the selection that click(2) left. The selection has to survive the status change,
    // since the unload below relies on it without a second click.
    m.setSelectedLoaded(true);
    EXPECT_EQ(m.items()[1].status, "Loaded");
    EXPECT_EQ(m.selected(), 2);
    // Asks the plug-in registration itself, so a status changed only in the model's list would not
    // pass.
    EXPECT_TRUE(IsPluginLoaded("nyxNoExecPlugin.nyxNoExec"));
    m.setSelectedLoaded(false);
    EXPECT_EQ(m.items()[1].status, "Unloaded");
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(PluginManager, InstallingRemembersTheFolderAndRefusesRepeats) {
    std::string folder;
    PluginManagerModel m;
    m.open();
    // A cancelled choice shows no box, yet the chooser has run by then and reported the start
    // folder used when no folder is remembered.
    m.install(choose(std::nullopt, &folder));
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_NE(folder.find("/../plugins"), std::string::npos);

    m.install(choose(fixture("nyxEchoPlugin")));
    ASSERT_EQ(prompts(), std::vector<std::string>{"Plug-in installed successfully"});
    // The list is refreshed by the installation itself; a new plug-in starts out unloaded.
    EXPECT_EQ(m.items().size(), 1u);
    EXPECT_EQ(m.items()[0].status, "Unloaded");
    EXPECT_EQ(PluginManagerModel::pluginsPath(), LUMI_PLUGIN_FIXTURES);

    // A second model, never opened, starts in the folder of the earlier choice, so that folder is
    // kept outside the model object. Its attempt to install the same file must leave the list at
    // one item.
    PluginManagerModel other;
    other.install(choose(fixture("nyxEchoPlugin"), &folder));
    EXPECT_EQ(folder, LUMI_PLUGIN_FIXTURES);
    EXPECT_EQ(prompts().back(), "Plug-in Already Installed");
    EXPECT_EQ(FindPlugin("nyxEchoPlugin.nyxEcho"), 0);
    EXPECT_EQ(other.items().size(), 1u);
}

TEST_F(PluginManager, AFailedInstallationSaysSo) {
    auto dir = lumi::test::makeTempDir("junk");
    // Four bytes of text are no shared library, so loading fails. Two boxes follow in a fixed
    // order: the load failure first, then the outcome of the installation.
    lumi::test::writeBytes(dir / "junk.so", "junk");
    PluginManagerModel m;
    m.install(choose((dir / "junk.so").string()));
    EXPECT_EQ(prompts(),
              (std::vector<std::string>{
                  "Failure loading control DLL",
                  "Plug-in not installed! The file may be corrupt or not a valid plug-in!"}));
}

TEST_F(PluginManager, TheWindowShowsTheListAndLoadsTheClickedPlugin) {
    ASSERT_TRUE(InstallPluginFile(fixture("nyxEchoPlugin")));
    ASSERT_TRUE(InstallPluginFile(fixture("nyxPreTxPlugin")));
    ASSERT_TRUE(InstallPluginFile(fixture("nyxNoExecPlugin")));
    // Set before the window is built, so that row 0 shows the loaded state from the start.
    SetPluginLoaded("nyxEchoPlugin.nyxEcho", true);
    dlgLoadPlugins dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Plug-in Information ");
    // The window names no default button; each key Alt reaches is one control's.
    EXPECT_EQ(lumi::test::defaultButtonOf(dialog), "");
    EXPECT_EQ(lumi::test::accessKeyClashes(dialog), std::vector<std::string>{});
    auto* list = dialog.findChild<QTreeWidget*>("lstvPlugins");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->headerItem()->text(0), "Available Plug-ins");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "Loaded");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "Bad Word Checker");
    EXPECT_FALSE(list->topLevelItem(1)->icon(0).isNull());
    // nyxNoExec is in row 2 and has no picture; its row must show an empty icon.
    EXPECT_TRUE(list->topLevelItem(2)->icon(0).isNull());

    // The viewport, not the tree widget, receives the mouse events of an item view, and
    // visualItemRect gives its coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(1)).center());
    EXPECT_EQ(dialog.findChild<QLabel*>("lblFullDescription")->text(),
              "Replaces the playfile before sending");
    // Loads the row clicked above. The checks fetch topLevelItem(1) again each time, so they hold
    // even if a refresh rebuilds the rows.
    QTest::mouseClick(dialog.findChild<QPushButton*>("cmdSetLoaded"), Qt::LeftButton);
    EXPECT_EQ(list->topLevelItem(1)->text(1), "Loaded");
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
    lumi::test::screenshot(dialog, "plugin-manager");
    // Moves from row 1 to row 2, which the model counts as 3: a selection made by keyboard has to
    // reach the model as a click does.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(dialog.model().selected(), 3);
    EXPECT_EQ(dialog.findChild<QLabel*>("lblFullDescription")->text(), "Has no named requests");
    QTest::mouseClick(dialog.findChild<QPushButton*>("OKButton"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}

// The window opens on the first item highlighted: its description shows
// without a click, and follows the list after a refresh.
TEST_F(PluginManager, TheHighlightedItemsDescriptionShowsAtOnce) {
    ASSERT_TRUE(InstallPluginFile(fixture("nyxPreTxPlugin")));
    ASSERT_TRUE(InstallPluginFile(fixture("nyxNoExecPlugin")));
    dlgLoadPlugins dialog;
    dialog.show();
    auto* list = dialog.findChild<QTreeWidget*>("lstvPlugins");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    EXPECT_EQ(dialog.findChild<QLabel*>("lblFullDescription")->text(),
              "Replaces the playfile before sending");
    lumi::test::screenshot(dialog, "plugin-manager-first-look");
    // The bare model follows the same rule: open() alone selects item 1 and supplies its
    // description.
    PluginManagerModel m;
    m.open();
    EXPECT_EQ(m.description(), "Replaces the playfile before sending");
    m.click(2);
    // Refreshing must keep item 2 selected and not fall back to the first one.
    m.refresh(false);
    EXPECT_EQ(m.selected(), 2);
    EXPECT_EQ(m.description(), "Has no named requests");
}

TEST_F(PluginManager, AClickOnTheCurrentItemShowsItsDescription) {
    ASSERT_TRUE(InstallPluginFile(fixture("nyxPreTxPlugin")));
    dlgLoadPlugins dialog;
    dialog.show();
    auto* list = dialog.findChild<QTreeWidget*>("lstvPlugins");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    auto* description = dialog.findChild<QLabel*>("lblFullDescription");
    const QPoint item = list->visualItemRect(list->topLevelItem(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item);
    EXPECT_EQ(description->text(), "Replaces the playfile before sending");
    // The item is current now: another click on it still shows it.
    description->clear();
    // The current item does not change with this click, so a window that reacted only to such
    // changes would leave the cleared label empty.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item);
    EXPECT_EQ(description->text(), "Replaces the playfile before sending");
}

}  // namespace
