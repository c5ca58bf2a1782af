/*
 * Drives the firmware wizard and the update list at two levels: as bare models, called directly
 * with scripted answers, and as real windows, worked by clicks and key presses. The models take
 * callbacks for choosing displays, browsing for a file and running the update, so a test supplies
 * the answers and collects the resulting FirmwareRun values. The display file and the registry
 * values outlive a single wizard, so they are written before the model step that reads them. For
 * modal windows a handler is registered first, because exec returns only after that handler has
 * closed the window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/RegistryRoutines.h"
#include "platform/RegistryStore.h"
#include "platform/widgets/WindowKit.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/nyxFirmwarePlugin/DispUpdaterModel.h"
#include "plugins/nyxFirmwarePlugin/FirmwareWizardModel.h"
#include "plugins/nyxFirmwarePlugin/dlgDispUpdater.h"
#include "plugins/nyxFirmwarePlugin/dlgFirmwareWizard.h"
#include "plugins/nyxFirmwarePlugin/dlgHandleSignOption.h"
#include "tests/support/AccessKeys.h"
#include "tests/support/Eventually.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WhenShown.h"

using namespace lumi;

namespace {

// Rz4, Rz4Com and Rz4Net share type 164 and Other has type 1, so a selection can be built that
// matches or mismatches by type whatever the ports are. A failed ASSERT leaves only this function;
// the calling test goes on.
void writeDisplays() {
    DisplayDatabaseClass list;
    struct D {
        const char *name, *type, *port, *baud, *phone;
        int method;
    };
    for (const D& d :
         {D{"Rz4", "164", "/dev/ttyUSB0", "9600", "", 1},
          D{"Rz4Com", "164", "COM3", "0", "555-1234", 1},
          D{"Other", "1", "/dev/ttyS0", "19200", "", 1}, D{"Rz4Net", "164", "3001", "0", "", 2}}) {
        // The setters below take no display number, so the new display has to be made the current
        // one first.
        list.CurrentDisplayNumber(list.AddNewDisplay(d.name));
        list.DisplayType(d.type);
        list.CommPort(d.port);
        list.BaudRate(d.baud);
        list.PhoneNumber(d.phone);
        list.ConnectionMethod(static_cast<std::int16_t>(d.method));
        list.DisplayIDs("1");
    }
    std::string file = "Displays.dat";
    ASSERT_TRUE(list.WriteAllDisplaysToDisk(file)) << list.LastFileError();
}

// Holds a model together with the answers its callbacks give. The lambdas capture this, so a
// Wizard must stay where it was built and not be copied or moved. The answers are declared before
// the model, so they exist before it and are destroyed after it.
struct Wizard {
    std::string chosen;
    // An empty optional plays the part of a cancelled file dialog.
    std::optional<std::string> browsed;
    std::vector<FirmwareRun> runs;
    FirmwareWizardModel model{{[this] { return chosen; },
                               [this](const std::string&, const std::string&) { return browsed; },
                               [this](const FirmwareRun& r) { runs.push_back(r); }}};
    Wizard() {
        writeDisplays();
        // Another test stores Rz4Net here. If it were left, page 3 would start with that display
        // filled in, and the cases that expect no display would fail.
        SetRegValue("LumicueLite", "RecentDisplay", "LastOpened", "");
        model.Form_Load();
    }
    // Takes display names separated by commas. The answer must be set before the model asks for
    // it, and the call works from any page the cases below use, page 1 included.
    void choose(const std::string& names) {
        chosen = names;
        model.ChooseFirmwareDisplays();
    }
};

// One row of the table: the steps to take on a fresh wizard, then the page, the three button
// states and the mismatch warning expected afterwards.
struct GateCase {
    const char* name;
    std::function<void(Wizard&)> act;
    int page;
    bool back, next, finish;
    bool mismatch;
};

class WizardGates : public testing::TestWithParam<GateCase> {};

TEST_P(WizardGates, PagesAndButtons) {
    // Set up before the wizard, so that a message box raised by any step is caught instead of
    // waiting for a user.
    ScopedScriptedMessageBoxes boxes;
    Wizard w;
    GetParam().act(w);
    const auto b = w.model.buttons();
    EXPECT_EQ(w.model.page(), GetParam().page);
    EXPECT_EQ(b.back, GetParam().back);
    EXPECT_EQ(b.next, GetParam().next);
    EXPECT_EQ(b.finish, GetParam().finish);
    EXPECT_EQ(w.model.mismatchWarning(), GetParam().mismatch);
}

// Clicks without looking at whether Next is enabled. Cases pass more clicks than the path needs to
// show that the model itself refuses to go on.
void next(Wizard& w, int times) {
    for (int i = 0; i < times; ++i) w.model.cmdNext_Click();
}
// Switches from resetting only to loading firmware. The refresh makes the model work out its page
// state again for the new mode.
void load(Wizard& w) {
    w.model.optJustResetDisplays = false;
    w.model.RefreshWizardPage();
}

// When only resetting, Next goes 1, 2, 3, 5 and page 4 is passed over. When loading, it goes 1, 2,
// 3, 4, 5, and needs a matching display to leave page 3 and a file to leave page 4.
const GateCase kGates[] = {
    {"AtOpen", [](Wizard&) {}, 1, false, true, false, false},
    {"ResetOnlyWithoutDisplayGoesToFinish", [](Wizard& w) { next(w, 3); }, 5, true, false, false,
     false},
    {"ResetOnlyPage3NextEnabled", [](Wizard& w) { next(w, 2); }, 3, true, true, false, false},
    {"ResetOnlyWithDisplayFinishes",
     [](Wizard& w) {
         // Two clicks reach page 3 and the third goes to page 5. The row before last gets to the
         // same page without a display, but there Finish stays disabled.
         next(w, 2);
         w.choose("Other");
         next(w, 1);
     },
     5, true, false, true, false},
    {"ResetOnlyBackFromFinishGoesToDisplays",
     [](Wizard& w) {
         // Three clicks end on page 5, and Back passes over page 4 just as Next did, landing on 3.
         next(w, 3);
         w.model.cmdBack_Click();
     },
     3, true, true, false, false},
    {"LoadingWithoutDisplayStopsOnPage3",
     [](Wizard& w) {
         // Two of the five clicks reach page 3; the other three are refused because no display is
         // chosen.
         load(w);
         next(w, 5);
     },
     3, true, false, false, false},
    {"LoadingWithoutFileStopsOnPage4",
     [](Wizard& w) {
         // The display is chosen while still on page 1 and counts later: three clicks reach page
         // 4, and the last two are refused for want of a file.
         load(w);
         w.choose("Rz4");
         next(w, 5);
     },
     4, true, false, false, false},
    {"LoadingWithFileFinishes",
     [](Wizard& w) {
         // Three clicks reach page 4, the browse supplies the file, and the fourth click reaches
         // page 5 with Finish enabled.
         load(w);
         w.choose("Rz4");
         next(w, 3);
         w.browsed = "/fw/NEW.bin";
         w.model.cmdFirmwareBrowse_Click();
         next(w, 1);
     },
     5, true, false, true, false},
    {"TypesABAMismatch",
     [](Wizard& w) {
         // The types are 164, 1, 164. The first and last are equal, so a check that compared just
         // those two would miss the odd one in the middle.
         load(w);
         next(w, 2);
         w.choose("Rz4,Other,Rz4");
     },
     3, true, false, false, true},
    {"TwoOfOneTypeMatch",
     [](Wizard& w) {
         // Both displays have type 164; their different ports and phone numbers do not count as a
         // mismatch.
         load(w);
         next(w, 2);
         w.choose("Rz4,Rz4Com");
     },
     3, true, true, false, false},
    {"MismatchRefusesTheFinishNode",
     [](Wizard& w) {
         // The refused nodes leave the wizard on page 1, where Next is still enabled: a mismatch
         // blocks Next on page 3, not before.
         load(w);
         w.choose("Rz4,Other");
         EXPECT_FALSE(w.model.NavTreeHitTest(5));
         EXPECT_FALSE(w.model.NavTreeHitTest(4));
         EXPECT_FALSE(w.model.NavTreeHitTest(0));
     },
     1, false, true, false, true},
    {"ResetOnlyFirmwareNodeShowsPage4",
     [](Wizard& w) {
         // The navigator can open page 4 even when only resetting, though Next passes over it. The
         // page then hides its firmware panel and offers no Next.
         EXPECT_TRUE(w.model.NavTreeHitTest(4));
         EXPECT_FALSE(w.model.firmwarePanelShown());
     },
     4, true, false, false, false},
};

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Navigator, WizardGates, testing::ValuesIn(kGates),
                         [](const auto& info) { return std::string(info.param.name); });

// The chosen display decides the file format: type 1 takes SHX and type 164 takes BIN. A file with
// the wrong extension raises a message and leaves the file name empty.
TEST(FirmwareWizard, FamilyFileTypesAndBrowseFolder) {
    ScopedScriptedMessageBoxes boxes;
    Wizard w;
    load(w);
    w.choose("Other");
    EXPECT_FALSE(w.model.IsRZ4Selection());
    EXPECT_EQ(w.model.notification(), "This file will be in Motorola SHX format.");
    EXPECT_FALSE(w.model.externalAppShown());
    w.browsed = "/fw/app.bin";
    w.model.cmdFirmwareBrowse_Click();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "Not a valid SHX file!");
    EXPECT_EQ(w.model.txtFirmwareFilename(), "");
    w.browsed = "/fw/app.shx";
    w.model.cmdFirmwareBrowse_Click();
    EXPECT_EQ(w.model.txtFirmwareFilename(), "/fw/app.shx");
    // The folder is kept without the file name: /fw/app.shx gives /fw.
    EXPECT_EQ(GetRegValue("Lumicue3", "Firmware", "LastFilePath", "?"), "/fw");

    Wizard rz4;
    load(rz4);
    rz4.choose("Rz4");
    EXPECT_TRUE(rz4.model.IsRZ4Selection());
    EXPECT_EQ(rz4.model.notification(), "This file will be in Rabbit BIN format.");
    EXPECT_TRUE(rz4.model.externalAppShown());
    // A cancel before any file was chosen stores an empty folder.
    rz4.browsed.reset();
    rz4.model.cmdFirmwareBrowse_Click();
    // The first half left /fw in this value, so an empty string shows that the cancel overwrote
    // it. The default "?" would show up if the value were missing.
    EXPECT_EQ(GetRegValue("Lumicue3", "Firmware", "LastFilePath", "?"), "");
}

TEST(FirmwareWizard, RecentRz4NetworkDisplayIsPrefilledOnlyWhenResetting) {
    for (bool reset : {false, true}) {
        Wizard w;
        // Must follow the construction of the Wizard, which clears this value, and come before
        // page 3 is shown, which reads it.
        SetRegValue("LumicueLite", "RecentDisplay", "LastOpened", "Rz4Net");
        w.model.optJustResetDisplays = reset;
        w.model.ShowWizardPage(3);
        EXPECT_EQ(w.model.rows().size(), reset ? 1u : 0u) << reset;
        EXPECT_EQ(w.model.displayList(), reset ? "Rz4Net" : "") << reset;
    }
}

// Reads one downloader setting. The default "<absent>" tells a value that was never written from
// one written as an empty string.
std::string downloaderValue(const char* name) {
    RegistryRoutines reg;
    reg.hKey(HKEY_CURRENT_USER);
    reg.KeyRoot("Software\\Lumicue\\kvSerDownload");
    reg.Subkey("Settings");
    return reg.GetRegistryValue(name, Variant(std::string("<absent>"))).toString();
}

// The key is deleted first, so whatever is read afterwards was written by this test. Finish is
// called straight from page 1, without walking through the pages.
TEST(FirmwareWizard, FinishWritesTheDownloaderSettingsForRz4EvenWhenResetting) {
    (void)RegistryStore::instance().deleteKey(HKEY_CURRENT_USER,
                                              "Software\\Lumicue\\kvSerDownload");
    Wizard w;
    w.choose("Rz4");
    w.model.cmdFinish_Click();
    ASSERT_EQ(w.runs.size(), 1u);
    EXPECT_TRUE(w.runs[0].bIsRZ4);
    EXPECT_TRUE(w.runs[0].bJustReset);
    EXPECT_EQ(w.runs[0].sDisplays, "Rz4");
    // No file was chosen, yet the value is written, as an empty string and not left absent.
    EXPECT_EQ(downloaderValue("ROM File"), "");
    EXPECT_NE(downloaderValue("RAM File").find("BIN/FIRMWARE/SL-RCM2000B.BIN"), std::string::npos);
    // A device path is a port too.
    EXPECT_EQ(downloaderValue("Com Port"), "/dev/ttyUSB0");
    EXPECT_EQ(downloaderValue("Com Baud"), "9600");
    EXPECT_EQ(downloaderValue("Phone Number"), "");

    // The key is not deleted between the two runs, because the baud check below needs the 9600
    // that the Rz4 run left behind.
    Wizard com;
    com.choose("Rz4Com");
    com.model.cmdFinish_Click();
    // A COM name gets a colon, COM3 becoming COM3:, while the device path above is written
    // unchanged.
    EXPECT_EQ(downloaderValue("Com Port"), "COM3:");
    EXPECT_EQ(downloaderValue("Com Baud"), "9600");  // 0 is not written
    EXPECT_EQ(downloaderValue("Phone Number"), "555-1234");
}

// A cancelled job ends the run: Rz4 succeeds, Other is cancelled, and Rz4Com is never started
// until it is retried from the menu.
TEST(FirmwareUpdateList, ThreeDisplaysOneCancelledThenRetry) {
    writeDisplays();
    FirmwareRun run;
    run.sDisplays = "Rz4,Other,Rz4Com";
    std::vector<std::string> ran;
    // The fields are success, cancelled and status text. Each job takes the front one, so there
    // must be at least as many outcomes queued as jobs that will run.
    std::vector<DispUpdaterModel::JobOutcome> outcomes{{true, false, ""}, {false, true, "x"}};
    DispUpdaterModel list(run, [&](const FirmwareRun&, DisplayDatabaseClass& displays) {
        ran.push_back(displays.DisplayName());
        const auto o = outcomes.front();
        outcomes.erase(outcomes.begin());
        return o;
    });
    list.Form_Load();
    ASSERT_EQ(list.rows().size(), 3);
    EXPECT_EQ(list.rows().cell(0, 1), "Not Updated");
    list.UpdateAllDisplays();
    EXPECT_EQ(ran, (std::vector<std::string>{"Rz4", "Other"}));
    EXPECT_EQ(list.rows().cell(0, 1), "Updated - ");
    // The status text "x" of the cancelled job does not appear in the cell.
    EXPECT_EQ(list.rows().cell(1, 1), "Cancelled - ");
    EXPECT_EQ(list.rows().status(1), "Cancelled");
    EXPECT_EQ(list.rows().row(1).colour, plugins::kRowRed);
    EXPECT_EQ(list.rows().cell(2, 1), "Not Updated");
    EXPECT_TRUE(list.closeEnabled());

    // Retry takes a row index starting at 0, so 2 is Rz4Com. Only that row runs, and the earlier
    // result of row 0 keeps its colour.
    outcomes = {{false, false, "Unable to open connection to display!"}};
    list.mnuPopupRetry_Click(2);
    EXPECT_EQ(ran.back(), "Rz4Com");
    EXPECT_EQ(list.rows().cell(2, 1), "FAILED - Unable to open connection to display!");
    EXPECT_EQ(list.rows().row(0).colour, DispUpdaterModel::kLightGreen);
}

TEST(FirmwareWindows, EveryMenuEntryHasItsOwnAccessKey) {
    FirmwareRun run;
    dlgDispUpdater list(run, [](const FirmwareRun&, DisplayDatabaseClass&) {
        return DispUpdaterModel::JobOutcome{true, false, ""};
    });
    const auto faults = lumi::test::accessKeyFaults(list);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST(FirmwareWindows, WizardAndUpdateListOffscreen) {
    ScopedScriptedMessageBoxes boxes;
    writeDisplays();
    std::vector<FirmwareRun> runs;
    // The callbacks always answer with two displays of type 164 and a BIN file, a selection that
    // can be taken all the way to Finish.
    dlgFirmwareWizard wizard({[] { return std::string("Rz4,Rz4Com"); },
                              [](const std::string&, const std::string&) {
                                  return std::optional<std::string>("/fw/NEW.BIN");
                              },
                              [&](const FirmwareRun& r) { runs.push_back(r); }});
    wizard.show();
    EXPECT_FALSE(findNamed<QPushButton>(&wizard, "cmdBack")->isEnabled());
    EXPECT_FALSE(findNamed<QPushButton>(&wizard, "cmdFinish")->isEnabled());
    // Set through the Qt property, so the test does not depend on the widget's class. It is done
    // before the first Next, so that the path includes page 4.
    findNamed<QWidget>(&wizard, "opLoadFirmware")->setProperty("checked", true);
    findNamed<QPushButton>(&wizard, "cmdNext")->click();
    findNamed<QPushButton>(&wizard, "cmdNext")->click();
    findNamed<QPushButton>(&wizard, "cmdChooseDisplay")->click();
    (void)test::saveScreenshot(wizard, QStringLiteral("dlgFirmwareWizard-displays"));
    findNamed<QPushButton>(&wizard, "cmdNext")->click();
    findNamed<QPushButton>(&wizard, "cmdFirmwareBrowse")->click();
    // The option is offered because both chosen displays have type 164.
    EXPECT_TRUE(findNamed<QWidget>(&wizard, "chkUseExternalApp")->isVisible());
    (void)test::saveScreenshot(wizard, QStringLiteral("dlgFirmwareWizard-firmware"));
    findNamed<QPushButton>(&wizard, "cmdNext")->click();
    EXPECT_EQ(wizard.model().page(), 5);
    findNamed<QPushButton>(&wizard, "cmdFinish")->click();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].sFirmFile, "/fw/NEW.BIN");
    EXPECT_FALSE(runs[0].bJustReset);

    FirmwareRun run;
    run.sDisplays = "Rz4,Other";
    // Succeeds for Rz4 alone, so row 1, Other, ends as failed with the status text appended.
    dlgDispUpdater list(run, [](const FirmwareRun&, DisplayDatabaseClass& d) {
        return DispUpdaterModel::JobOutcome{d.DisplayName() == "Rz4", false, "Closing Connection"};
    });
    // Registered before exec, which blocks until the window closes. The handler waits for the
    // Close button, which is enabled once the list has run, and its click lets exec return.
    test::whenShown("dlgDispUpdater", [](QWidget* w) {
        auto* close = findNamed<QPushButton>(w, "cmdClose");
        ASSERT_TRUE(lumi::test::eventually([&] { return close->isEnabled(); }))
            << "close->isEnabled()";
        (void)test::saveScreenshot(*w, QStringLiteral("dlgDispUpdater"));
        close->click();
    });
    list.exec();
    EXPECT_EQ(list.model().rows().cell(1, 1), "FAILED - Closing Connection");

    // Escape and the close box while the list runs: the window stays to the end.
    bool hiddenWhileRunning = false;
    dlgDispUpdater running(run, [&](const FirmwareRun&, DisplayDatabaseClass&) {
        if (QWidget* w = QApplication::activeModalWidget()) {
            QTest::keyClick(w, Qt::Key_Escape);
            w->close();
            // Two displays run, so the flag is accumulated: a window hidden during the first job
            // is not forgotten in the second.
            hiddenWhileRunning = hiddenWhileRunning || !w->isVisible();
        }
        return DispUpdaterModel::JobOutcome{true, false, ""};
    });
    test::whenShown("dlgDispUpdater", [](QWidget* w) {
        auto* close = findNamed<QPushButton>(w, "cmdClose");
        ASSERT_TRUE(lumi::test::eventually([&] { return close->isEnabled(); }))
            << "close->isEnabled()";
        close->click();
    });
    running.exec();
    EXPECT_FALSE(hiddenWhileRunning);

    // The job window of a display that is not in the list.
    DisplayDatabaseClass none;
    dlgHandleSignOption job;
    // Only the address is handed over, so the database must outlive the job window; being declared
    // first, it is destroyed last.
    job.job().dDisp = &none;
    EXPECT_FALSE(job.ProcessOptions());
    EXPECT_EQ(job.LastStatus(), "Unable to open connection to display!");
    (void)test::saveScreenshot(job.grab().toImage(), QStringLiteral("dlgHandleSignOption"));
}

// By keys alone: each page starts on its first control (or the button that
// goes on), and Next, Back and Finish have access keys.
TEST(FirmwareWindows, WizardByKeysThroughItsPages) {
    // Catches message boxes, which would otherwise take the focus and the keys away from the
    // wizard.
    ScopedScriptedMessageBoxes boxes;
    writeDisplays();
    SetRegValue("LumicueLite", "RecentDisplay", "LastOpened", "");
    std::vector<FirmwareRun> runs;
    dlgFirmwareWizard wizard(
        {[] { return std::string("Other"); },
         [](const std::string&, const std::string&) { return std::optional<std::string>(); },
         [&](const FirmwareRun& r) { runs.push_back(r); }});
    wizard.show();
    // Qt reports a focus widget only while one of its windows is active, so the focus checks below
    // depend on this.
    QApplication::setActiveWindow(&wizard);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
    auto focus = [] {
        QWidget* f = QApplication::focusWidget();
        return f ? f->objectName() : QStringLiteral("-");
    };
    // Where the keys go: the focused control, else the window.
    auto target = [&]() -> QWidget* {
        QWidget* f = QApplication::focusWidget();
        return f ? f : &wizard;
    };
    // Focus and page changes may need the event loop to run, so each state is polled for up to ten
    // seconds instead of being checked once.
    EXPECT_TRUE(test::eventually([&] { return focus() == QStringLiteral("cmdNext"); },
                                 std::chrono::seconds(10)));
    QTest::keyClick(target(), Qt::Key_Return);
    ASSERT_TRUE(
        test::eventually([&] { return wizard.model().page() == 2; }, std::chrono::seconds(10)));
    EXPECT_TRUE(test::eventually([&] { return focus() == QStringLiteral("optJustResetDisplays"); },
                                 std::chrono::seconds(10)));
    QTest::keyClick(target(), Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(
        test::eventually([&] { return wizard.model().page() == 3; }, std::chrono::seconds(10)));
    EXPECT_TRUE(test::eventually([&] { return focus() == QStringLiteral("lstvDisplays"); },
                                 std::chrono::seconds(10)));
    // Alt+C asks for displays, and the callback answers with Other, which gives one row.
    QTest::keyClick(target(), Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(test::eventually([&] { return wizard.model().rows().size() == size_t{1}; },
                                 std::chrono::seconds(10)));
    // Going back to page 2 and forward again must keep the chosen display, otherwise Finish could
    // not be used at the end.
    QTest::keyClick(target(), Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(
        test::eventually([&] { return wizard.model().page() == 2; }, std::chrono::seconds(10)));
    QTest::keyClick(target(), Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(
        test::eventually([&] { return wizard.model().page() == 3; }, std::chrono::seconds(10)));
    QTest::keyClick(target(), Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(
        test::eventually([&] { return wizard.model().page() == 5; },
                         std::chrono::seconds(10)));  // only resetting: the firmware page is passed
    EXPECT_TRUE(test::eventually([&] { return focus() == QStringLiteral("cmdFinish"); },
                                 std::chrono::seconds(10)));
    QTest::keyClick(target(), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(
        test::eventually([&] { return runs.size() == size_t{1}; }, std::chrono::seconds(10)));
    EXPECT_TRUE(runs[0].bJustReset);
    EXPECT_EQ(runs[0].sDisplays, "Other");
    const auto faults = lumi::test::accessKeyFaults(wizard);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST(FirmwareModule, TheHostOpensTheWizardByItsProgId) {
    nyxPluginMaster host;
    ASSERT_TRUE(host.RegisterPlugin(LUMI_FIRMWARE_MODULE));
    QString title;
    // The title is copied while the window exists, and closing the window lets the start call
    // below return.
    test::whenShown("dlgFirmwareWizard", [&](QWidget* w) {
        title = w->windowTitle();
        w->close();
    });
    host.ExecuteMainStart("nyxFirmwarePlugin.nyxFirmwareUtil");
    EXPECT_EQ(title, "Firmware Update Wizard");
}

}  // namespace
