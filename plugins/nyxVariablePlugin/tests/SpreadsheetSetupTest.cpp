// The spreadsheet configuration: the template written first, then the
// variable file and the links; the window's checks.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/RegistryStore.h"
#include "platform/widgets/WindowKit.h"
#include "plugins/nyxVariablePlugin/WorkbookLink.h"
#include "plugins/nyxVariablePlugin/dlgAddSpreadSheet.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenShown.h"

using namespace lumi;
namespace fs = std::filesystem;

namespace {

class SpreadsheetSetup : public testing::Test {
  protected:
    void SetUp() override {
        (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3");
        folder = test::makeTempDir("spreadsheet");
        clsVariableAccess::setLibraryFolder(folder.string());
        clsVariableAccess::setDataFolder(clsVariableAccess::libraryFolder());
    }
    fs::path folder;
    ScopedScriptedMessageBoxes boxes;
};

TEST_F(SpreadsheetSetup, TheWorkbookIsWrittenFirstThenTheFileAndTheLinks) {
    const std::string workbook = (folder / "live.xlsx").string();
    const std::string varFile = (folder / "new.vls").string();
    // The old file is 200000 bytes of x, so template bytes laid over its start without dropping
    // the rest would fail the comparison with VariablesTemplate below.
    ASSERT_TRUE(saveFileAtomically(workbook, std::string(200000, 'x')));  // larger, replaced
    clsVariableAccess store;
    std::string error;
    ASSERT_TRUE(ConfigureSpreadsheet(store, varFile, workbook, &error)) << error;
    EXPECT_EQ(loadFile(workbook), VariablesTemplate());
    EXPECT_EQ(store.currentFile(), varFile);
    EXPECT_EQ(store.VariableName(21), "Cell Var 1");
    // The link's row is the variable number plus one and its column is 2: variable 21 reads R22C2,
    // which is cell B22, and variable 180 reads R181C2.
    EXPECT_EQ(store.VariableOLELink(21), workbook + "!Variables!R22C2");
    EXPECT_EQ(store.VariableOLELink(180), workbook + "!Variables!R181C2");

    // The links read the (empty) template cells; a value typed into B22 shows.
    WorkbookLinkHolder holder;
    // Stored data is what a variable shows when its link gives no value. Getting "" back instead
    // of "stored" therefore proves that the link was made and that the empty cell was read.
    store.VariableData(21, "stored");
    EXPECT_EQ(store.GetDisplayableData(21, &holder), "");

    // A workbook that cannot be written: the store keeps its file and links.
    const std::string before = store.currentFile();
    // The folder "missing" was never made, so the workbook, which is written first, fails before
    // the store is pointed at other.vls.
    EXPECT_FALSE(ConfigureSpreadsheet(store, (folder / "other.vls").string(),
                                      (folder / "missing" / "live.xlsx").string(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(store.currentFile(), before);
    EXPECT_EQ(store.VariableOLELink(21), workbook + "!Variables!R22C2");
}

TEST_F(SpreadsheetSetup, TheWindowAsksForBothFilesAndCancelChangesNothing) {
    clsVariableAccess store;
    const std::string file = store.currentFile();
    // The handler is registered before the window opens, because the checks after
    // AutoConfigureSpreadSheet count on its clicks having been made by then.
    test::whenShown("dlgAddSpreadSheet", [&](QWidget* w) {
        findNamed<QLineEdit>(w, "txtSpreadSheet")->setText(QStringLiteral("/tmp/x.xlsx"));
        // Just the workbook name is filled in, so cmdCreate stops at the missing variable file and
        // leaves the window open for the cancel click.
        findNamed<QPushButton>(w, "cmdCreate")->click();
        test::saveScreenshot(*w, QStringLiteral("dlgAddSpreadSheet"));
        findNamed<QPushButton>(w, "cmdCancel")->click();
    });
    dlgAddSpreadSheet dialog;
    dialog.AutoConfigureSpreadSheet(store);
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "You must choose a filename for your Variable File!");
    EXPECT_EQ(boxes->shown()[0].title, "Choose Filename");
    EXPECT_EQ(store.currentFile(), file);
    EXPECT_EQ(store.VariableOLELink(1), "");
}

}  // namespace
