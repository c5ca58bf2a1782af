// The variable chooser: ranges, the last choice, the window's buttons.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "platform/widgets/WindowKit.h"
#include "plugins/nyxVariablePlugin/dlgChooseVars.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenShown.h"

using namespace lumi;

namespace {

// Rows are numbered from 1 and the last one counts, unlike the tree's items, which start at 0.
std::vector<int> tickedOf(const VariableChoice& c) {
    std::vector<int> out;
    for (int n = 1; n <= c.rows(); ++n)
        if (c.ticked(n)) out.push_back(n);
    return out;
}

std::vector<int> numbers(const std::vector<clsVarSetupInfo>& v) {
    std::vector<int> out;
    for (const auto& i : v) out.push_back(i.VarNum);
    return out;
}

// The settings key is emptied because the last choice is kept there, and the scripted message
// boxes last for the whole test, so an error box is recorded for the test to look at.
class Chooser : public testing::Test {
  protected:
    void SetUp() override {
        (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3");
        clsVariableAccess::setLibraryFolder(test::makeTempDir("chooser").string());
        clsVariableAccess::setDataFolder(clsVariableAccess::libraryFolder());
    }
    ScopedScriptedMessageBoxes boxes;
};

// The general edition has 180 variables, so an open end such as "170-" stops at 180 and "175-200"
// is cut to 175 to 180. A single number outside 1 to 180 ticks nothing, as does a range that runs
// backwards. Text after a leading number is ignored: " 7abc" gives 7.
TEST_F(Chooser, RangesTickWhatTheyName) {
    struct Case {
        const char* text;
        std::vector<int> ticked;
    };
    std::vector<int> oneToFive{1, 2, 3, 4, 5}, tail, clipped;
    for (int n = 170; n <= 180; ++n) tail.push_back(n);
    for (int n = 175; n <= 180; ++n) clipped.push_back(n);
    const Case cases[] = {
        {"1,3,5-12", {1, 3, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"-5", oneToFive},
        {"170-", tail},
        {"175-200", clipped},
        {"0", {}},
        {"200", {}},
        {"12-5", {}},
        {" 7abc", {7}},
    };
    VariableChoice c(VariableEdition::general());
    for (const auto& k : cases) {
        // Everything is ticked first, so each case also proves that a range clears the ticks it
        // does not name.
        c.all(true);
        c.range(k.text);
        EXPECT_EQ(tickedOf(c), k.ticked) << k.text;
    }
}

TEST_F(Chooser, OkRemembersTheChoiceAndNothingTickedIsAnError) {
    VariableChoice c(VariableEdition::general());
    // An empty choice returns an empty list and shows one message box.
    EXPECT_TRUE(c.build().empty());
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "You didn't select anything");
    EXPECT_EQ(boxes->shown()[0].title, "Selection Error");

    c.tick(1, true);
    c.tick(2, true);
    // Variable 21 is the first number here that is not a text variable, so the choice covers both
    // kinds.
    c.tick(21, true);
    const auto chosen = c.build();
    EXPECT_EQ(numbers(chosen), (std::vector<int>{1, 2, 21}));
    EXPECT_TRUE(chosen[1].IsText);
    EXPECT_FALSE(chosen[2].IsText);
    EXPECT_EQ(GetRegValue("Lumicue3", "VariablePlugin", "LastUsed", ""), "1;2;21");

    clsVariableAccess store;
    // A second object that never shows its window: the choice can only have come from the stored
    // "1;2;21".
    dlgChooseVars silent;
    silent.oVars = &store;
    EXPECT_EQ(numbers(silent.GetLastVars()), (std::vector<int>{1, 2, 21}));
}

TEST_F(Chooser, TheWindowListsBothEditionsAndCancelKeepsTheLastChoice) {
    // In this edition numbers 1 to 256 are text and the cells follow, so 257 is the row "1-Cell"
    // at index 256.
    SetRegValue("Lumicue3", "VariablePlugin", "LastUsed", "4;257");
    clsVariableAccess store(VariableEdition::xjq(), clsVariableAccess::ReadOnly);
    QStringList rows;
    // Set up before GetChosenVars, which blocks in the modal window until this step presses a
    // button.
    test::whenShown("dlgChooseVars", [&](QWidget* w) {
        auto* list = findNamed<QTreeWidget>(w, "lstvVarsToChoose");
        rows << list->topLevelItem(255)->text(0) << list->topLevelItem(256)->text(0);
        EXPECT_EQ(list->topLevelItem(3)->checkState(0), Qt::Checked);
        EXPECT_EQ(list->topLevelItem(256)->checkState(0), Qt::Checked);
        // The new range leaves out 4, so its tick from the last choice must go.
        findNamed<QLineEdit>(w, "txtVarRange")->setText(QStringLiteral("250-260"));
        findNamed<QPushButton>(w, "cmdSelectRange")->click();
        EXPECT_EQ(list->topLevelItem(3)->checkState(0), Qt::Unchecked);
        test::saveScreenshot(*w, QStringLiteral("dlgChooseVars"));
        findNamed<QPushButton>(w, "cmdCancel")->click();
    });
    dlgChooseVars window;
    window.oVars = &store;
    // Cancel returns an empty list, and the stored choice stays "4;257" although other rows were
    // ticked.
    EXPECT_TRUE(window.GetChosenVars().empty());
    EXPECT_EQ(rows, (QStringList{"256-Text", "1-Cell"}));
    EXPECT_EQ(GetRegValue("Lumicue3", "VariablePlugin", "LastUsed", ""), "4;257");

    test::whenShown("dlgChooseVars", [&](QWidget* w) {
        // The range crosses from text to cells: 255 and 256 are text, 257 is a cell.
        findNamed<QLineEdit>(w, "txtVarRange")->setText(QStringLiteral("255-257"));
        findNamed<QPushButton>(w, "cmdSelectRange")->click();
        findNamed<QPushButton>(w, "cmdOK")->click();
    });
    dlgChooseVars again;
    again.oVars = &store;
    const auto chosen = again.GetChosenVars();
    EXPECT_EQ(numbers(chosen), (std::vector<int>{255, 256, 257}));
    EXPECT_FALSE(chosen[2].IsText);
    EXPECT_EQ(GetRegValue("Lumicue3", "VariablePlugin", "LastUsed", ""), "255;256;257");
}

}  // namespace
