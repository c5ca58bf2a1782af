/*
 * Checks that the options window works on a pending path and stores it when Done is pressed, not
 * before. The fixture puts a known path in the registry, loads it into the settings object and
 * lends that object to the dialog before showing it. A replacement file chooser records each
 * request and returns `answer`, so a test sets `answer` first and then clicks cmdChange. Results
 * are read from three places: the text field, the settings object and the registry.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <optional>

#include "dialogs/shared/FileDialogs.h"
#include "platform/RegAccess.h"
#include "scheduling/onboard/dlgOptions.h"
#include "scheduling/onboard/nyxOnBoardSched.h"
#include "tests/support/Screenshot.h"

using namespace lumi;
using namespace lumi::onboard;

namespace {

class OptionsDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        SetRegValue("Lumicue3", "OnBoardScheduler", "DisplayDatabase", "/old/schedule.mdb");
        settings.LoadSettings();
        setFileChooser([this](QWidget*, const FileDialogRequest& r) {
            requests.push_back(r);
            return answer;
        });
        dlg.obOptions = &settings;
        dlg.show();
    }
    void TearDown() override {
        // The chooser installed in SetUp captures this fixture, so it must be gone before the
        // fixture is destroyed.
        setFileChooser({});
        SetRegValue("Lumicue3", "OnBoardScheduler", "DisplayDatabase", "");
    }
    QString text() { return dlg.findChild<QLineEdit*>("txtDatabase")->text(); }
    void click(const char* name) {
        QTest::mouseClick(dlg.findChild<QPushButton*>(name), Qt::LeftButton);
    }
    std::string stored() {
        return GetRegValue("Lumicue3", "OnBoardScheduler", "DisplayDatabase", "?");
    }

    clsOnBoardSettings settings;
    dlgOptions dlg;
    // Without a value it plays a chooser that the user cancelled, which is the state each test
    // begins with.
    std::optional<std::string> answer;
    std::vector<FileDialogRequest> requests;
};

}  // namespace

TEST_F(OptionsDialog, ShowsTheStoredPathReadOnly) {
    EXPECT_EQ(dlg.windowTitle(), "Options");
    EXPECT_EQ(text(), "/old/schedule.mdb");
    EXPECT_TRUE(dlg.findChild<QLineEdit*>("txtDatabase")->isReadOnly());
    EXPECT_EQ(dlg.findChild<QTabWidget*>("SSTab1")->tabText(0), "General Options");
}

TEST_F(OptionsDialog, ChangeOffersScheduleDatabasesFromTheCurrentFolder) {
    answer = "/new/Main Schedule.mdb";
    click("cmdChange");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].save);
    EXPECT_EQ(requests[0].filter, "Schedule Database(*.mdb)|*schedule*.mdb");
    // The chooser opens in the folder of the path shown: "/old/schedule.mdb" gives "/old".
    EXPECT_EQ(requests[0].initialDir, "/old");
    EXPECT_EQ(text(), "/new/Main Schedule.mdb");
    EXPECT_EQ(stored(), "/old/schedule.mdb");  // nothing stored before Done
    click("cmdDone");
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(settings.DisplayDatabase(), "/new/Main Schedule.mdb");
    EXPECT_EQ(stored(), "/new/Main Schedule.mdb");
}

TEST_F(OptionsDialog, CancelledChooserKeepsTheOldPathAndDoneStoresItAgain) {
    // Changes the registry behind the open dialog. Otherwise the old path would be found there at
    // the end even if Done had written nothing.
    SetRegValue("Lumicue3", "OnBoardScheduler", "DisplayDatabase", "/elsewhere.mdb");
    click("cmdChange");
    EXPECT_EQ(text(), "/old/schedule.mdb");
    click("cmdDone");
    EXPECT_EQ(stored(), "/old/schedule.mdb");
}

TEST_F(OptionsDialog, ClosingOtherwiseStoresNothing) {
    answer = "/new/schedule.mdb";
    click("cmdChange");
    // Leaves the window by another way than Done, so the path just chosen must reach neither the
    // settings nor the registry.
    dlg.reject();
    EXPECT_EQ(settings.DisplayDatabase(), "/old/schedule.mdb");
    EXPECT_EQ(stored(), "/old/schedule.mdb");
}

TEST_F(OptionsDialog, Screenshot) {
    if (lumi::test::screenshotFolder().isEmpty()) GTEST_SKIP() << "LUMI_SCREENSHOT_DIR not set";
    EXPECT_TRUE(lumi::test::saveScreenshot(dlg.grab().toImage(), "dlgOptions"));
}
