/*
 * Decides whether the main window may stay open and when a new schedule may be started, asking for
 * an enabled display through the hooks and checking again after each request.
 */
#include "scheduling/pcscheduler/MainSchedulerModel.h"

#include "platform/MessageBox.h"
#include "scheduling/pcscheduler/DatabaseMod.h"

namespace lumi::pcsched {

bool MainSchedulerModel::firstActivation() {
    if (activated_) return true;
    // Set before the hooks run, so an activation arriving while a dialog is open returns at once
    // instead of asking twice.
    activated_ = true;
    if (!IsSchedulerDatabaseSet()) hooks_.chooseDatabase();
    if (HasEnabledDisplay()) return true;
    MsgBox(
        "There are no displays set to work on Scheduler Mode,\r\nPlease take a moment to enable "
        "at least one display to work on Scheduler Mode");
    hooks_.showDisplayTable();
    if (HasEnabledDisplay()) return true;
    MsgBox("No Display was setup to work in Scheduler Mode! Quitting.", vbCritical,
           "No Display Set");
    return false;
}

void MainSchedulerModel::scheduleAPlayfile() {
    if (!HasEnabledDisplay()) {
        MsgBox(
            "There are no displays set to Schedule Mode,\r\nPlease take a moment to enable at "
            "least one display to work on Schedule Mode");
        hooks_.showDisplayTable();
        if (!HasEnabledDisplay()) return;
    }
    hooks_.scheduleNew();
}

}  // namespace lumi::pcsched
