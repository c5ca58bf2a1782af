// The firmware job window closed while its job talks to a display that
// never answers: Escape and the close box ask what Cancel asks, cancel the
// job as Cancel does, and the window stays until the job has ended.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/RegAccess.h"
#include "platform/Wait.h"
#include "platform/widgets/WindowKit.h"
#include "plugins/nyxFirmwarePlugin/dlgDispUpdater.h"
#include "plugins/nyxFirmwarePlugin/dlgFirmwareWizard.h"
#include "plugins/nyxFirmwarePlugin/dlgHandleSignOption.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Eventually.h"
#include "tests/support/SilentTcpDisplay.h"

namespace lumi {
namespace {

using SilentDisplay = test::SilentTcpDisplay<DisplayDatabaseClass>;

test::CloseCase runningJob() {
    auto display = std::make_shared<std::unique_ptr<SilentDisplay>>();
    return {
        "dlgHandleSignOptionWhileRunning",
        [display] {
            test::useQuickLinkAndAnsweringWaits();
            *display = std::make_unique<SilentDisplay>();
            auto w = std::make_unique<dlgHandleSignOption>();
            w->job().dDisp = &(*display)->list;
            w->job().bJustResetSign = true;
            return std::unique_ptr<QDialog>(std::move(w));
        },
        [](QDialog& w) {
            FirmwareJob& job = static_cast<dlgHandleSignOption&>(w).job();
            return "cancelled=" + std::to_string(job.bCancelled) +
                   " succeeded=" + std::to_string(job.Succeeded());
        },
        "cmdCancel",
        "cancelled=1 succeeded=0",
        [display] {
            setIdleHook({});
            display->reset();
        },
        [](QDialog& w, const std::function<void()>& closeNow) {
            auto& window = static_cast<dlgHandleSignOption&>(w);
            // Closed from inside the job's waits, once it talks to the display.
            test::closeOnceReady(
                window, [&window] { return !window.job().LastStatus().empty(); }, closeNow);
            window.show();
            EXPECT_TRUE(test::eventually([&] {
                QCoreApplication::processEvents();
                return !window.isVisible();
            })) << "the job never ended";
        },
    };
}

TEST(FirmwareJobWindow, EscapeAndTheCloseBoxCancelAsCancelDoesAndTheWindowStays) {
    const test::CloseCase job = runningJob();
    const test::CloseOutcome byCancel = test::closeBy(job, test::CloseWay::Cancel);
    EXPECT_TRUE(byCancel.stillOpen);
    EXPECT_EQ(byCancel.questions, std::vector<std::string>{"Are you sure you want to cancel?"});
    test::expectOneWayOut(job);
}

// The wizard left on its way: no firmware run starts.
TEST(FirmwareWizardWindow, EscapeAndTheCloseBoxDoWhatCancelDoes) {
    auto runs = std::make_shared<int>(0);
    const test::CloseCase wizard{
        "dlgFirmwareWizard",
        [runs] {
            *runs = 0;
            auto w = std::make_unique<dlgFirmwareWizard>(
                FirmwareWizardModel::Services{[] { return std::string("Rz4,Rz4Com"); },
                                              [](const std::string&, const std::string&) {
                                                  return std::optional<std::string>("/fw/NEW.BIN");
                                              },
                                              [runs](const FirmwareRun&) { ++*runs; }});
            findNamed<QWidget>(w.get(), "opLoadFirmware")->setProperty("checked", true);
            findNamed<QPushButton>(w.get(), "cmdNext")->click();
            return std::unique_ptr<QDialog>(std::move(w));
        },
        [runs](QDialog&) { return "runs=" + std::to_string(*runs); }, "cmdCancel", "runs=0"};
    test::expectOneWayOut(wizard);
}

// The display list of a firmware run with nothing left to send: Escape and
// the close box close it as "Close" does, and no job runs.
TEST(FirmwareDisplayList, EscapeAndTheCloseBoxDoWhatCloseDoes) {
    auto jobs = std::make_shared<int>(0);
    const test::CloseCase list{"dlgDispUpdater",
                               [jobs] {
                                   *jobs = 0;
                                   FirmwareRun run;
                                   run.sDisplays = "";
                                   return std::make_unique<dlgDispUpdater>(
                                       run, [jobs](const FirmwareRun&, DisplayDatabaseClass&) {
                                           ++*jobs;
                                           return DispUpdaterModel::JobOutcome{true, false, ""};
                                       });
                               },
                               [jobs](QDialog&) { return "jobs=" + std::to_string(*jobs); },
                               "cmdClose", "jobs=0"};
    test::expectOneWayOut(list);
}

}  // namespace
}  // namespace lumi
