/*
 * Sends the group model's lists to the chosen displays, one link at a time, and keeps the rows,
 * caption and report a window shows. Activate starts a pending action once; pass asks for the
 * displays and, for each, opens the link, sends through SendToIDs, closes the link and records the
 * outcome. ReTransmit repeats the last action for one row. The steps share displayIds_, which
 * SendToIDs walks and so needs a preceding open, and failure_, which pass puts in the report.
 */
#include "plugins/nyxGroupCommandPLG/GroupUpdate.h"

#include <cstdio>

#include "dialogs/choosers/dlgMultipleDisplays.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "plugins/nyxGroupCommandPLG/clsGroupUpdater.h"
#include "plugins/shared/NodeWalk.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/link/DisplayConnection.h"

namespace lumi {

namespace {

using plugins::kFailed;
using plugins::kNotUpdated;
using plugins::kUpdated;
using plugins::kUpdating;

std::string joinGroups(const std::vector<int>& groups) {
    if (groups.empty()) return "none";
    std::string out;
    for (int g : groups) out += (out.empty() ? "" : ", ") + std::to_string(g);
    return out;
}

// Modem links without a speed, network links on the record's port, the
// first address negotiated on opening.
const ConnectionRules kGroupConnection{NetworkConnect, false, true, true};

}  // namespace

GroupUpdate::GroupUpdate(nyxDispTrans& control)
    : control_(control), rows_({"Display Name", "Update Status"}) {
    chooseDisplays = [] { return clsGetMultipleDisplays().GetMultipleDisplaysNoGroup(); };
}

// The hour folds to 12: 0 gives 12 AM, 12 gives 12 PM and 13 gives 01 PM. tm_mon counts from 0 and
// tm_year from 1900, hence the additions.
std::string GroupUpdate::ReportTime() {
    const std::tm t = localTime(clock().now());
    const int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    char text[40];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d %s", t.tm_mon + 1, t.tm_mday,
                  t.tm_year + 1900, hour12, t.tm_min, t.tm_sec, t.tm_hour < 12 ? "AM" : "PM");
    return text;
}

void GroupUpdate::Activate() {
    if (pending_ >= 1) {
        last_ = pending_;
        // Cleared before the pass runs, so an activation that arrives during it finds nothing to
        // start.
        pending_ = NoAction;
        pass(last_);
    }
    saveEnabled_ = true;
    notify();
}

void GroupUpdate::setCaption(std::string text) {
    caption_ = std::move(text);
    notify();
}

void GroupUpdate::AppendLog(const std::string& text, int32_t colour) {
    report_.append(text, static_cast<RtfColor>(colour), 10);
    if (!report_.empty()) notify(&report_.runs().back());
}

void GroupUpdate::SetRowStatus(int i, const std::string& text, bool success) {
    rows_.setStatus(i, text, success ? plugins::kRowBlue : plugins::kRowRed);
    notify();
}

void GroupUpdate::pass(Action action) {
    const std::string answer = chooseDisplays ? chooseDisplays() : std::string();
    // A cancelled choice leaves the earlier rows, caption and report as they were.
    if (answer.empty()) return;
    rows_.clear();
    for (const std::string& name : split(answer, ',')) rows_.add(name, kNotUpdated);
    closeEnabled_ = false;
    if (action == Groups) setCaption("Setting Display to Group ID");
    if (action == Masters) setCaption("Updating Variable Attributes");
    const char* heading = action == Groups    ? "Setting Display to Group ID on "
                          : action == Masters ? "Variables Attributes Updated on "
                                              : "Variables Data & Attributes Updated on ";
    AppendLog(heading + ReportTime() + "\r\n", plugins::kRowBlack);
    for (int i = 0; i < rows_.size(); ++i) {
        const std::string name = rows_.row(i).tag;
        // Emptied per display, so that a reason left by the previous one cannot appear under this
        // one.
        failure_.clear();
        SetRowStatus(i, kUpdating, true);
        bool ok = OpenDisplayConnection(name);
        if (ok) {
            if (action == Groups) {
                ok = SendToIDs(false);
            } else if (action == Masters) {
                ok = SendToIDs(true);
            } else {
                // Masters go first; if they fail, && skips the groups and the row fails.
                ok = SendToIDs(true) && SendToIDs(false);
            }
        }
        // Also runs after a failed open, before the outcome is recorded.
        CloseDisplayConnection();
        SetRowStatus(i, ok ? kUpdated : kFailed, ok);
        AppendLog("Location/Display=" + name + "\r\n", plugins::kRowBlack);
        AppendLog("Status= ", plugins::kRowBlack);
        if (ok)
            AppendLog("Updated\r\n", plugins::kRowGreen);
        else
            AppendLog("Failed " + failure_ + "\r\n", plugins::kRowRed);
        AppendLog("\r\n", plugins::kRowBlack);
    }
    closeEnabled_ = true;
    setCaption("Done");
}

// Repeats the action Activate stored in last_. A row outside the list or with an empty name is
// skipped; with no earlier action the link is opened and closed and the row is marked failed.
void GroupUpdate::ReTransmit(int row) {
    closeEnabled_ = false;
    notify();
    if (row >= 0 && row < rows_.size() && !rows_.row(row).tag.empty()) {
        SetRowStatus(row, kUpdating, true);
        bool ok = OpenDisplayConnection(rows_.row(row).tag);
        if (ok) {
            if (last_ == MastersAndGroups) {
                ok = SendToIDs(false) && SendToIDs(true);
            } else if (last_ == Masters) {
                ok = SendToIDs(true);
            } else if (last_ == Groups) {
                ok = SendToIDs(false);
            } else {
                ok = false;
            }
        }
        CloseDisplayConnection();
        SetRowStatus(row, ok ? kUpdated : kFailed, ok);
    }
    closeEnabled_ = true;
    notify();
}

bool GroupUpdate::OpenDisplayConnection(const std::string& name) {
    setCaption("Preparing to Open Connection to Display!");
    const bool ok =
        plugins::OpenNamedDisplay(control_, name, kGroupConnection, displayIds_, failure_);
    setCaption(ok ? "Connection Open" : "Connection Problem");
    return ok;
}

void GroupUpdate::CloseDisplayConnection() {
    setCaption("Closing Connection");
    control_.CloseConnectionToDisplay();
}

// Sends one kind of list to the nodes of the open display. It returns true only if the walk
// succeeded, no number was out of byte range and no group was dropped. GroupInfo must be set.
bool GroupUpdate::SendToIDs(bool masters) {
    clsGroupUpdater updater;
    updater.TransControl = &control_;
    updater.GroupData = GroupInfo;
    std::string dropped;
    bool sendError = false;
    const bool sent = plugins::WalkNodes(
        displayIds_,
        [&](int16_t a) {
            return plugins::SlavesAt(control_, a, plugins::MasterTest::IsMasterAndMasterSlave);
        },
        [&](int16_t node) {
            std::string bytes;
            try {
                // Built here as well as in the updater: this catches a bad number before the
                // node's command is sent and gives TakenByDisplay its bytes.
                bytes = clsGroupUpdater::GroupBytes(*GroupInfo, node, masters);
            } catch (const VbError&) {
                // A group number that fits no byte fails this display only.
                sendError = true;
                return false;
            }
            const bool ok =
                masters ? updater.UpdateMasterOnDisplay(node) : updater.UpdateGroupOnDisplay(node);
            const clsGroupUpdater::Taken t = clsGroupUpdater::TakenByDisplay(bytes, masters);
            // With 201 and 251 in the group list of node 7 this adds "node 7 in 201, not 251". The
            // node's result stays ok, so a drop is not taken for a send error.
            if (ok && !t.dropped.empty())
                dropped += std::string(dropped.empty() ? "" : "; ") + "node " +
                           std::to_string(node) + " " + (masters ? "master of " : "in ") +
                           joinGroups(t.kept) + ", not " + joinGroups(t.dropped);
            return ok;
        });
    // The number error is tested first: no command was sent for that node, so the control's last
    // message would not describe it.
    if (sendError)
        failure_ = "A group number outside 0 to 255 cannot be sent";
    else if (!sent)
        failure_ = control_.LastErrorMessage();
    else if (!dropped.empty())
        failure_ = "Groups not taken (a display takes groups 201 to 250, ten at most): " + dropped;
    return sent && !sendError && dropped.empty();
}

}  // namespace lumi
