/*
 * Sends counter settings to a list of displays, one display after another, and keeps the state
 * that a window paints from. SetPending stores the work, Activate takes it over and starts pass,
 * and pass opens, sends and closes once per chosen row; ReTransmit does the same for a single row.
 * Opening fills displayIds_, which SendToIDs then walks, so a send belongs between the open and
 * the close. Changes to rows, caption, progress and the Close lock are reported through notify.
 */
#include "plugins/nyxCounterPlugin/CounterUpdate.h"

#include "dialogs/choosers/dlgMultipleDisplays.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "plugins/nyxCounterPlugin/clsCounterUpdater.h"
#include "plugins/shared/NodeWalk.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/link/DisplayConnection.h"

namespace lumi {

namespace {

using plugins::kFailed;
using plugins::kNotUpdated;
using plugins::kUpdated;
using plugins::kUpdating;

// A network display is reached on its record's port.
// Opened at the display's first node, as the transmit windows do: node 0 is no display.
const ConnectionRules kCounterConnection{NetworkConnect, true, true, true};

}  // namespace

CounterUpdate::CounterUpdate(nyxDispTrans& control)
    : control_(control), rows_({"Display Name", "Update Status"}) {
    chooseDisplays = [] { return clsGetMultipleDisplays().GetMultipleDisplays(); };
}

void CounterUpdate::SetPending(Action action, clsCounterInfo& settings) {
    settings_ = &settings;
    pending_ = action;
}

void CounterUpdate::Activate() {
    if (pending_ < 1) return;
    last_ = pending_;
    // Cleared before the pass starts, so a second activation, even one that arrives during the
    // pass, finds nothing to do. last_ keeps the action for ReTransmit.
    pending_ = NoAction;
    pass(last_);
}

void CounterUpdate::setCaption(std::string text) {
    caption_ = std::move(text);
    notify();
}

void CounterUpdate::setProgress(int value) {
    // A value past the bar's range keeps the bar where it was.
    if (value >= 0 && value <= progressMax_) progressValue_ = value;
    notify();
}

// The bar counts rows from one: with three displays, row 0 moves it to 1 of 3 as soon as its
// status turns to updating, and the final status leaves it there.
void CounterUpdate::SetRowStatus(int i, const std::string& text, bool success) {
    rows_.setStatus(i, text, success ? plugins::kRowGreen : plugins::kRowRed);
    setProgress(i + 1);
}

void CounterUpdate::pass(Action action) {
    const std::string answer = chooseDisplays ? chooseDisplays() : std::string();
    // A cancelled choice leaves the rows and the caption of an earlier pass as they were.
    if (answer.empty()) return;
    rows_.clear();
    for (const std::string& name : split(answer, ',')) rows_.add(name, kNotUpdated);
    closeEnabled_ = false;
    progressMax_ = rows_.size();
    progressValue_ = 0;
    if (action == Define) setCaption("Updating Counter Definitions");
    if (action == Control) setCaption("Updating Counter Control");
    notify();
    for (int i = 0; i < rows_.size(); ++i) {
        SetRowStatus(i, kUpdating, true);
        bool ok = OpenDisplayConnection(rows_.row(i).tag);
        if (ok) {
            if (action == Define) {
                ok = SendToIDs(true);
            } else if (action == Control) {
                ok = SendToIDs(false);
            } else {
                // Both sends run before their results are joined, so refused definitions do not
                // keep the control settings from going out.
                const bool defined = SendToIDs(true);
                const bool controlled = SendToIDs(false);
                ok = defined && controlled;
            }
        }
        // Reached after a failed open as well, so every row ends with a close before the next one
        // opens.
        CloseDisplayConnection();
        SetRowStatus(i, ok ? kUpdated : kFailed, ok);
    }
    closeEnabled_ = true;
    notify();
}

void CounterUpdate::ReTransmit(int row) {
    closeEnabled_ = false;
    progressMax_ = 3;
    notify();
    // Row -1, a row past the end or a row with an empty tag sends nothing; only the Close lock
    // goes on and off.
    if (row >= 0 && row < rows_.size() && !rows_.row(row).tag.empty()) {
        SetRowStatus(row, kUpdating, true);
        // SetRowStatus has just placed the bar by row number (row 1 gives 2), so the step count of
        // this resend is set again here.
        setProgress(1);
        bool ok = OpenDisplayConnection(rows_.row(row).tag);
        setProgress(2);
        if (ok) {
            if (last_ == DefineAndControl) {
                ok = SendToIDs(false) && SendToIDs(true);
            } else if (last_ == Define) {
                ok = SendToIDs(true);
            } else if (last_ == Control) {
                ok = SendToIDs(false);
            } else {
                ok = false;
            }
        }
        CloseDisplayConnection();
        setProgress(3);
        SetRowStatus(row, ok ? kUpdated : kFailed, ok);
    }
    closeEnabled_ = true;
    notify();
}

bool CounterUpdate::OpenDisplayConnection(const std::string& name) {
    setCaption("Preparing to Open Connection to Display!");
    std::string failure;
    const bool ok =
        plugins::OpenNamedDisplay(control_, name, kCounterConnection, displayIds_, failure);
    setCaption(ok ? "Connection Open" : "Connection Problem");
    return ok;
}

void CounterUpdate::CloseDisplayConnection() {
    setCaption("Closing Connection");
    control_.CloseConnectionToDisplay();
}

// Needs displayIds_ from the last open and settings_ from SetPending. Rows exist only after a
// pass, and a pass needs SetPending, so a resend finds settings_ set; the caller's object must
// still be alive then.
bool CounterUpdate::SendToIDs(bool definitions) {
    clsCounterUpdater updater;
    updater.TransControl = &control_;
    updater.NumberOfCounters = 16;
    // A failure inside the settings or the control fails this display only.
    return trapped("CounterUpdate.SendToIDs", false, [&] {
        return plugins::WalkNodes(
            displayIds_,
            [&](int16_t a) {
                return plugins::SlavesAt(control_, a, plugins::MasterTest::IsMaster);
            },
            [&](int16_t node) {
                return definitions ? updater.UpdateCounterDataOnDisplay(node, *settings_)
                                   : updater.UpdateCounterAttributesOnDisplay(node, *settings_);
            });
    });
}

}  // namespace lumi
