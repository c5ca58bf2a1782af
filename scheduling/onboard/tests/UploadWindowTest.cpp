/*
 * Runs the real upload window against a launched player program on the local machine and checks
 * when it may be closed. Each test puts one playfile entry for Lobby into a fresh schedule
 * database and points the display list at the player's port. Showing the window starts the run,
 * and a fast timer watches the step tree and tries to close the window during the file transfer.
 * One test goes on to the finished window, its log and its drive panel; the other hands the window
 * to the shared closing checks.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <fstream>

#include "OnBoardFixtures.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "scheduling/onboard/DisplayUpload.h"
#include "scheduling/onboard/UploadTree.h"
#include "scheduling/onboard/clsScheduleAccess.h"
#include "scheduling/onboard/frmTransmissionUpdate.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ZqxLauncher.h"

using namespace lumi;
using namespace lumi::onboard;
namespace fs = std::filesystem;

TEST(UploadWindow, RunsOnFirstShowingRefusesToCloseMidRunAndSavesItsLog) {
    for (auto [k, v] : {std::pair{"MessageResponseTime", "3000"}, std::pair{"TransmitRetry", "2"},
                        std::pair{"ConnectTimeOut", "3000"}, std::pair{"BufferedXmit", "False"},
                        std::pair{"SearchFileRZ4", "Default"}})
        SetRegValue("Lumicue3", "Settings", k, v);
    // Locals are destroyed in reverse order, so the launcher and the store are gone before this
    // folder is removed under them.
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    lumi::test::ZqxLauncher zqx(ZQX_PROGRAM, fs::path(base) / "player",
                                lumi::test::ZqxLauncher::Options{});
    ASSERT_TRUE(zqx.ready());
    ScopedScriptedMessageBoxes boxes;
    clsScheduleAccess store;
    store.DisplayDatabaseLocation(onboard::test::freshScheduleDatabase(joinPath(base, "db")));
    const std::string a = joinPath(base, "Window.LQ3");
    onboard::test::writePlayfile(a, {"UPLOAD", "", "TEST"});
    // The dates run from yesterday to five days ahead, so the entry stays current if midnight
    // passes during the test.
    onboard::test::addEntry(store, {"Lobby", a, nowDate() - 1, nowDate() + 5, kPatternWeekly, 127});
    DisplayDatabaseClass displays;
    for (const char* name : {"Office", "Lobby"}) {
        // The setters below name no display and act on the one made current here, so this has to
        // come first.
        displays.CurrentDisplayNumber(displays.AddNewDisplay(name));
        // 164 lies in the range 160 to 169 that IsSignRZ4 accepts and 12 outside it; the single
        // top-level item expected after the run rests on this difference.
        displays.DisplayType(std::string(name) == "Lobby" ? "164" : "12");
        displays.DisplayIDs("1");
        displays.ConnectionMethod(2);
        displays.IPAddress("127.0.0.1");
        displays.CommPort(std::to_string(zqx.port()));
    }

    // Gets bare pointers to store and displays, so it is declared after them and destroyed before
    // them.
    frmTransmissionUpdate w;
    w.obSchedule = &store;
    w.obDisplays = &displays;
    w.obChosenDisplays = "Office,Lobby";
    bool refused = false;
    // Mid-run (the run lets events through): the window will not close.
    auto* probe = new QTimer(&w);
    probe->setInterval(2);
    QObject::connect(probe, &QTimer::timeout, [&] {
        const StepNode* send = w.tree().find(addressKey("Lobby", "1") + "TRANSFERFILES");
        if (!send || send->picture != NodePicture::Sign || refused) return;
        lumi::test::saveScreenshot(w, "onboard-upload-mid-run");
        w.close();
        refused = w.isVisible();
        probe->stop();
    });
    // Started before show(), since showing is all that sets the run going and the transfer could
    // otherwise pass unobserved.
    probe->start();
    w.show();
    ASSERT_TRUE(onboard::test::eventuallyTrue(
        [&] {
            return w.tree().find("Lobby") &&
                   w.tree().find("Lobby")->picture == NodePicture::Success;
        },
        20000));
    EXPECT_TRUE(refused);
    ASSERT_FALSE(boxes->shown().empty());
    EXPECT_EQ(boxes->shown()[0].prompt,
              "Transmission in Progress\r\nPlease wait process to be completed or abort it");
    // Controls are looked up by object name; if one is renamed in the window, findChild returns
    // null here.
    auto* tree = w.findChild<QTreeWidget*>("tvTransmissionStatus");
    ASSERT_EQ(tree->topLevelItemCount(), 1);  // Office is of another family
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Lobby");
    EXPECT_TRUE(w.findChild<QPushButton*>("cmdClose")->isEnabled());
    EXPECT_FALSE(w.findChild<QPushButton*>("cmdAbort")->isEnabled());
    lumi::test::saveScreenshot(w, "onboard-upload-after-run");

    // isVisible() is true only when the parents are visible too, so the label's page must be the
    // current one before the check.
    w.findChild<QTabWidget*>("SSTab1")->setCurrentIndex(1);
    EXPECT_TRUE(w.findChild<QLabel*>("lblSaveToFile")->isVisible());
    // Drops the refusal message, so that back() below can only come from saving the log.
    boxes->clear();
    ASSERT_TRUE(w.SaveUploadLog());
    const std::string logFile = joinPath(GetAppPath(), "OnBoardLog.txt");
    EXPECT_EQ(boxes->shown().back().prompt, "File " + logFile + " Created.");
    // Read as binary, because text mode on Windows would turn \r\n into \n. getline cuts at the \n
    // and leaves the \r as the last character, which the check on first.back() looks for.
    std::ifstream in(logFile, std::ios::binary);
    std::string first;
    std::getline(in, first);
    EXPECT_NE(first.find(" - "), std::string::npos);
    EXPECT_EQ(first.back(), '\r');
    lumi::test::saveScreenshot(w, "onboard-upload-log");

    w.showDrivePanel(base);
    EXPECT_TRUE(w.findChild<QWidget*>("picChooseDestination")->isVisible());
    w.findChild<QCheckBox*>("chkDefaultFolder")->setChecked(false);
    w.findChild<QTabWidget*>("SSTab1")->setCurrentIndex(0);
    lumi::test::saveScreenshot(w, "onboard-upload-drive-panel");
    w.findChild<QPushButton*>("cmdCancel")->click();
    EXPECT_FALSE(w.isVisible());
}

// Escape and the close box take one way: mid-run both are refused with the
// same message and the window stays until the run has ended.
TEST(UploadWindow, ClosingMidRunTakesOneWay) {
    for (auto [k, v] : {std::pair{"MessageResponseTime", "3000"}, std::pair{"TransmitRetry", "2"},
                        std::pair{"ConnectTimeOut", "3000"}, std::pair{"BufferedXmit", "False"},
                        std::pair{"SearchFileRZ4", "Default"}})
        SetRegValue("Lumicue3", "Settings", k, v);
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    lumi::test::ZqxLauncher zqx(ZQX_PROGRAM, fs::path(base) / "player",
                                lumi::test::ZqxLauncher::Options{});
    ASSERT_TRUE(zqx.ready());
    clsScheduleAccess store;
    store.DisplayDatabaseLocation(onboard::test::freshScheduleDatabase(joinPath(base, "db")));
    const std::string a = joinPath(base, "Window.LQ3");
    onboard::test::writePlayfile(a, {"UPLOAD", "", "TEST"});
    onboard::test::addEntry(store, {"Lobby", a, nowDate() - 1, nowDate() + 5, kPatternWeekly, 127});
    DisplayDatabaseClass displays;
    displays.CurrentDisplayNumber(displays.AddNewDisplay("Lobby"));
    displays.DisplayType("164");
    displays.DisplayIDs("1");
    displays.ConnectionMethod(2);
    displays.IPAddress("127.0.0.1");
    displays.CommPort(std::to_string(zqx.port()));

    const auto done = [](frmTransmissionUpdate& w) {
        return w.tree().find("Lobby") && w.tree().find("Lobby")->picture == NodePicture::Success;
    };
    lumi::test::CloseCase upload{
        "frmTransmissionUpdate",
        [&] {
            // Built anew on each call over the same store and displays, which therefore have to
            // outlive the windows made here.
            auto w = std::make_unique<frmTransmissionUpdate>();
            w->obSchedule = &store;
            w->obDisplays = &displays;
            w->obChosenDisplays = "Lobby";
            return std::unique_ptr<QDialog>(std::move(w));
        },
        [done](QDialog& w) {
            return std::string(done(static_cast<frmTransmissionUpdate&>(w)) ? "sent" : "not sent");
        },
        "", "sent"};
    upload.whileRunning = [done](QDialog& d, const std::function<void()>& closeNow) {
        auto& w = static_cast<frmTransmissionUpdate&>(d);
        // A child of the window, so it is deleted with it and no tick can use the captured
        // reference w afterwards.
        auto* probe = new QTimer(&w);
        probe->setInterval(2);
        QObject::connect(probe, &QTimer::timeout, [&w, probe, closeNow] {
            const StepNode* send = w.tree().find(addressKey("Lobby", "1") + "TRANSFERFILES");
            if (!send || send->picture != NodePicture::Sign) return;
            // Stopped before closing, so a tick that arrives while the refusal is being handled
            // cannot ask a second time.
            probe->stop();
            closeNow();
        });
        probe->start();
        w.show();
        EXPECT_TRUE(onboard::test::eventuallyTrue([&] { return done(w); }, 60000));
    };
    const lumi::test::CloseOutcome byEscape =
        lumi::test::closeBy(upload, lumi::test::CloseWay::Escape);
    EXPECT_TRUE(byEscape.stillOpen);
    // Comparing the whole list fails on a second message too, not only on a wrong text.
    EXPECT_EQ(byEscape.questions,
              std::vector<std::string>{
                  "Transmission in Progress\r\nPlease wait process to be completed or abort it"});
    lumi::test::expectOneWayOut(upload);
}
