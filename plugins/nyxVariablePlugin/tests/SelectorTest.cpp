// The Variable Selector through the host, into the real frame editor.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include "core/playfile/FrameInfoClass.h"
#include "dialogs/frameeditor/tests/EditorWindowSupport.h"
#include "platform/MessageBox.h"
#include "platform/RegistryStore.h"
#include "platform/widgets/WindowKit.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/nyxVariablePlugin/clsVariableAccess.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenShown.h"

namespace lumi {
namespace {

// Runs the selector on an open frame editor and checks that the chosen variable's key lands at the
// caret. A store names and fills variable 5, then the host opens the selector, whose handler picks
// the entry, inserts it, asks for its current value and closes. The editor's line, the collected
// list texts and the captured message box are compared afterwards.
TEST(VariableSelector, InsertsTheFifthVariablesKeyIntoTheFrameEditor) {
    (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3");
    clsVariableAccess::setLibraryFolder(test::makeTempDir("selector").string());
    clsVariableAccess::setDataFolder(clsVariableAccess::libraryFolder());
    {
        clsVariableAccess store;
        store.VariableName(5, "Price");
        store.VariableData(5, "4.99");
    }
    auto playfile = test::oneLinePlayfile("Hi");
    auto display = test::makeDisplay(16, 96);
    std::unique_ptr<clsFrm_Frame_Editor> editor;
    frmFrameEditor2& w = test::openEditor(editor, display.get(), playfile.get(), 1);
    test::focusLine(w.line(1));
    // Puts the caret behind "Hi", so the key is appended and the line becomes "HiVBL005".
    w.line(1)->SelStart(2);

    ScopedScriptedMessageBoxes boxes;
    QStringList first;
    test::whenShown("dlgVarCmdInserter", [&](QWidget* d) {
        auto* list = findNamed<QComboBox>(d, "cmbVars");
        // Copied while the dialog is open, for comparison after the host call. Variables without a
        // name show their default label instead.
        first << list->itemText(0) << list->itemText(4) << list->itemText(list->count() - 1);
        // The list counts from 0, so index 4 is variable 5, whose key is padded to three digits.
        list->setCurrentIndex(4);
        findNamed<QPushButton>(d, "cmdInsert")->click();
        findNamed<QPushButton>(d, "cmdCurrentValue")->click();
        test::saveScreenshot(*d, "dlgVarCmdInserter");
        findNamed<QPushButton>(d, "cmdClose")->click();
    });
    nyxPluginMaster host;
    QObject* frame = &w;
    host.ExecuteFrameMethod("nyxVariablePlugin.nyxVariables", frame);
    EXPECT_EQ(first, (QStringList{"Text Var1: Text Var 1", "Text Var5: Price",
                                  "Cell Var160: Cell Var 160"}));
    EXPECT_EQ(w.line(1)->Text(), "HiVBL005");
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "4.99");
    // Closes the editor while the host and the scripted boxes still exist; at the end of the scope
    // they would be destroyed first.
    editor.reset();
}

}  // namespace
}  // namespace lumi
