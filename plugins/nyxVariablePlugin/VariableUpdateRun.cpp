/*
 * Updates displays one after another on the thread that calls it. HandleAction turns the two comma
 * lists into status rows and delays with matching indexes, then run wraps one pass over the rows,
 * and pass hands rows whose turn has come to serve, which opens, sends and closes. Sending pumps
 * the event loop, so buttons and timer ticks can arrive in the middle of a pass; they set flags or
 * return early while passing_ is true. Rows still waiting switch on the schedule ticks, and
 * failures start the retry countdown, both of which lead back into run.
 */
#include "plugins/nyxVariablePlugin/VariableUpdateRun.h"

#include <QCoreApplication>
#include <cmath>
#include <cstdio>

#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"
#include "platform/RegAccess.h"
#include "plugins/nyxVariablePlugin/clsVarUpdater.h"
#include "plugins/shared/NodeWalk.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/link/DisplayConnection.h"

namespace lumi {

using namespace std::chrono;
using plugins::kFailed;
using plugins::kNotUpdated;
using plugins::kRowBlack;
using plugins::kRowBlue;
using plugins::kRowRed;
using plugins::kScheduled;
using plugins::kUpdated;
using plugins::kUpdating;

namespace {

// Pads to five digits so that text order matches number order for 0 to 99999: 90 gives "00090" and
// -5 gives "-00005".
std::string fiveDigits(long long v) {
    // The magnitude unsigned: -v overflows for the smallest value.
    const unsigned long long m = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : v;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%05llu", v < 0 ? "-" : "", m);
    return buf;
}

// Whole minutes since the epoch, rounded down. duration_cast rounds toward zero, so a time before
// the epoch with a remainder needs one less: -90 s casts to -1 and becomes -2.
long long minuteOf(system_clock::time_point t) {
    return duration_cast<minutes>(t.time_since_epoch()).count() -
           (t.time_since_epoch() < system_clock::duration::zero() &&
                    duration_cast<minutes>(t.time_since_epoch()) != t.time_since_epoch()
                ? 1
                : 0);
}

}  // namespace

// Empty text gives one empty part, and a trailing separator gives an empty last part, so positions
// in two parallel lists stay aligned.
std::vector<std::string> SplitText(const std::string& text, char sep) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        const size_t next = text.find(sep, at);
        out.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return out;
}

// 90 gives h = 1 and 90 - 60 = 30, so "in 1h. 30min."; 45 leaves the hours out.
std::string TimeLeftText(long long m) {
    if (m <= 0) return "Now";
    std::string out = "in ";
    const long long h = m / 60;
    if (h > 0) out += std::to_string(h) + "h. ";
    return out + std::to_string(m - 60 * h) + "min.";
}

// Zero days, hours and minutes are left out, but the seconds stay: 3661 gives "1 Hour(s) 1 Min. 1
// Sec. ".
std::string RetryLabelText(long long seconds) {
    const long long days = seconds / 86400, hours = seconds % 86400 / 3600,
                    mins = seconds % 3600 / 60, secs = seconds % 60;
    std::string out = "Retrying Failed Connections in ";
    if (days > 0) out += std::to_string(days) + " Day(s) ";
    if (hours > 0) out += std::to_string(hours) + " Hour(s) ";
    if (mins > 0) out += std::to_string(mins) + " Min. ";
    return out + std::to_string(secs) + " Sec. ";
}

VariableUpdateRun::VariableUpdateRun(const VariableEdition& edition, nyxDispTrans& control,
                                     nyxPluginMaster* host, VariableLinkHolder* links)
    : edition_(edition), control_(control), host_(host), links_(links) {}

// The run is stored before the signal goes out, because the signal carries the newest entry of the
// report.
void VariableUpdateRun::append(const std::string& text, RtfColor colour) {
    report_.append(text, colour, 10);
    emit appended(report_.runs().back());
}

void VariableUpdateRun::setStatus(const std::string& text, int percent) {
    status_ = text;
    progress_ = percent;
    notify();
}

// One setPending allows one start; a second call without it does nothing. start_ is the zero point
// from which dueOf counts the delays.
void VariableUpdateRun::HandleAction() {
    if (!pending_) return;
    pending_ = false;
    start_ = clock().now();
    const auto names = SplitText(strDisplays);
    const auto delays = SplitText(strDelay);
    rows_.clear();
    delays_.clear();
    for (size_t i = 0; i < names.size(); ++i) {
        // A delay list shorter than the name list is read as empty text for the remaining
        // displays.
        const std::string delay = i < delays.size() ? delays[i] : std::string();
        const long long d = static_cast<long long>(Val(delay));
        delays_.push_back(d);
        if (d > 0)
            rows_.add(names[i], kScheduled, {TimeLeftText(d), fiveDigits(d)});
        else
            rows_.add(names[i], kNotUpdated, {"Now", fiveDigits(d)});
    }
    run(false);
    saveEnabled_ = true;
    notify();
}

// The passing_ test keeps a button or tick that arrives through the event loop from starting a
// pass inside another.
void VariableUpdateRun::run(bool fromButtonOrTimer) {
    if (passing_) return;
    if (fromButtonOrTimer) saveEnabled_ = false;
    cancelAll_ = false;
    retryOn_ = false;
    retryLabelVisible_ = stopRetryVisible_ = retryVisible_ = false;
    notify();
    const bool good = pass();
    if (!good) {
        retryVisible_ = true;
        // The retry button shows after failures either way, but the automatic countdown starts
        // only when the whole run was not canceled.
        if (!cancelAll_) {
            countdown_ = static_cast<long long>(
                Val(GetRegValue("Lumicue3", "VariablePlugin", "RetryInterval", "3600")));
            retryOn_ = true;
            retryLabelVisible_ = stopRetryVisible_ = true;
        }
    }
    if (fromButtonOrTimer) saveEnabled_ = true;
    notify();
    // A schedule tick that came during the pass is made up for here. The flag is cleared first
    // because SchedTick may start another pass, which can set it again.
    if (tickWaiting_) {
        tickWaiting_ = false;
        SchedTick();
    }
}

system_clock::time_point VariableUpdateRun::dueOf(int row) const {
    return start_ + minutes(delays_.at(static_cast<size_t>(row)));
}

// Counts minute boundaries rather than elapsed time: from 10:05:50 to 10:06:10 is 1, from 10:05:10
// to 10:05:50 is 0, which shows as "Now".
long long VariableUpdateRun::minutesTo(system_clock::time_point due) const {
    return minuteOf(due) - minuteOf(clock().now());
}

// The result turns false when serve reports a failed display; rows still waiting for their time do
// not affect it.
bool VariableUpdateRun::pass() {
    passing_ = true;
    closeEnabled_ = false;
    cancelEnabled_ = true;
    notify();
    const char* heading = mode_ == AllInfo    ? "Variables Data & Attributes Updated on "
                          : mode_ == DataOnly ? "Variables Data Updated on "
                                              : "Variables Attributes Updated on ";
    append(heading + formatDate(localTime(clock().now()), "mm/dd/yyyy hh:nn:ss AM/PM") + "\r\n");
    bool allGood = true, scheduledPending = false, endPass = false;
    for (int i = 0; i < rows_.size() && !endPass; ++i) {
        // Updated rows are passed over, so a retry does not send to them again.
        if (rows_.status(i) == kUpdated) continue;
        if (rows_.status(i) == kScheduled) {
            const auto due = dueOf(i);
            if (due < clock().now()) {
                // Leaving kScheduled is what lets the test below serve this row in the same pass.
                rows_.setStatus(i, kUpdating, rows_.row(i).colour);
                rows_.setCell(i, kNotes, "Now");
            } else {
                rows_.setCell(i, kNotes, TimeLeftText(minutesTo(due)));
                scheduledPending = true;
            }
        }
        if (rows_.status(i) != kScheduled) serve(i, allGood, scheduledPending, endPass);
    }
    closeEnabled_ = true;
    cancelEnabled_ = false;
    // Cleared before the "Done" notification, so its listeners already see the run as idle.
    passing_ = false;
    setStatus("Done", progress_);
    if (scheduledPending) schedOn_ = true;
    notify();
    return allGood;
}

void VariableUpdateRun::serve(int i, bool& allGood, bool& scheduledPending, bool& endPass) {
    const std::string name = rows_.row(i).tag;
    // A single cancel lasts for one display, while cancelAll_ is reset by run.
    cancel_ = false;
    rows_.setStatus(i, kUpdating, kRowBlue);
    rows_.setCell(i, kNotes, "");
    std::string error;
    bool ok = openConnection(name, error);
    // With AllInfo the data goes first, and the attributes follow only if the data was sent. The
    // flags are tested again before each step because a button may have been pressed during the
    // previous one.
    if (!cancel_ && !cancelAll_ && ok && mode_ != AttributesOnly) ok = sendToNodes(true);
    if (!cancel_ && !cancelAll_ && ok && mode_ != DataOnly) ok = sendToNodes(false);
    setStatus("Closing Connection", 100);
    control_.CloseConnectionToDisplay();
    if (cancel_ || cancelAll_) {
        rows_.setStatus(i, kFailed, kRowRed);
        append("Location/Display=" + name + "\r\n");
        append("Status= ");
        append("User Canceled");
        endPass = true;
        return;
    }
    rows_.setStatus(i, ok ? kUpdated : kFailed, ok ? kRowBlue : kRowRed);
    append("Location/Display=" + name + "\r\n");
    append("Status= ");
    rows_.setCell(i, kNotes, "");
    if (ok) {
        append("Updated\r\n", plugins::kReportGreen);
    } else {
        // openConnection's own text comes first; node sends leave error empty, so the control's
        // last message is used for them.
        if (error.empty()) error = control_.LastErrorMessage();
        rows_.setCell(i, kNotes, error);
        append("Failed " + error + "\r\n", plugins::kReportRed);
        allGood = false;
    }
    append("\r\n");
    if (cancelAll_) {
        scheduledPending = false;
        endPass = true;
    }
}

// Also fills displayIds_, which sendToNodes walks, so it has to run before any sending.
bool VariableUpdateRun::openConnection(const std::string& name, std::string& error) {
    setStatus("Preparing to Open Connection to Display!", 0);
    ConnectionRules rules;
    rules.otherMethods = NetworkConnect;
    rules.modemBaudRate = false;
    const bool ok = plugins::OpenNamedDisplay(control_, name, rules, displayIds_, error);
    setStatus(ok ? "Connection Opened" : "Connection Problem", progress_);
    return ok;
}

bool VariableUpdateRun::sendToNodes(bool data) {
    clsVarUpdater updater(edition_);
    updater.nyxTransmitionCTL = &control_;
    updater.nyxPluginCTL = host_;
    updater.oleVarGrab = links_;
    updater.VarsToSend = cVarSPColl;
    // Runs inside the updater's signal and answers through the bCancel reference. processEvents is
    // what lets the cancel buttons work during a send; without it their flags would not change
    // until the send ended.
    auto progress = [this, data](std::int16_t& percent, bool& bCancel) {
        setStatus(data ? "Data Transmission" : "Attributes Transmission", percent);
        if (cancel_ || cancelAll_) {
            setStatus("Canceled", 0);
            bCancel = true;
        }
        QCoreApplication::processEvents();
    };
    connect(&updater, &clsVarUpdater::PercentCompleteData, this, progress);
    connect(&updater, &clsVarUpdater::PercentCompleteAtts, this, progress);
    return plugins::WalkNodes(
        displayIds_,
        [this](std::int16_t a) {
            return plugins::SlavesAt(control_, a, plugins::MasterTest::IsMasterAndMasterSlave);
        },
        [&](std::int16_t node) {
            std::int16_t dest = node;
            return data ? updater.UpdateVariableDataOnDisplay(dest)
                        : updater.UpdateVariableAttributesOnDisplay(dest);
        });
}

void VariableUpdateRun::Cancel() {
    control_.UserAbort();
    cancel_ = true;
}

void VariableUpdateRun::CancelAll() {
    control_.UserAbort();
    cancelAll_ = true;
}

void VariableUpdateRun::RetryFailedLocations() { run(true); }

// Leaves retryVisible_ alone, so failed displays can still be retried by hand.
void VariableUpdateRun::StopRetry() {
    retryOn_ = false;
    retryLabelVisible_ = stopRetryVisible_ = false;
    notify();
}

void VariableUpdateRun::RetryTick() {
    if (!retryOn_) return;
    if (passing_) return;
    // A pass that fails without a full cancel reloads countdown_, so the decrement below applies
    // to the new interval: 3600 becomes 3599.
    if (countdown_ == 0) run(true);
    --countdown_;
    retryLabel_ = RetryLabelText(countdown_);
    notify();
}

void VariableUpdateRun::SchedTick() {
    if (!schedOn_) return;
    if (passing_) {
        // Passes never overlap: the tick waits for the pass to end.
        tickWaiting_ = true;
        return;
    }
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_.status(i) == kUpdated) continue;
        const auto due = dueOf(i);
        if (due < clock().now() && rows_.status(i) == kScheduled) {
            // Switched off before the pass, which switches it on again if rows are still waiting.
            // That pass serves all rows that are due, so the loop stops here.
            schedOn_ = false;
            notify();
            run(true);
            return;
        }
        rows_.setCell(i, kNotes, TimeLeftText(minutesTo(due)));
    }
}

}  // namespace lumi
