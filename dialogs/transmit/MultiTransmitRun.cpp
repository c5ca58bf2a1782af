/*
 * Sends one playfile to a list of displays in turn, keeps a status row for each and repeats the
 * failed ones after a countdown. Prepare must come first: it splits the names, builds the rows and
 * asks about each usable display, after which TransmitToMultipleDisplay works through the rows. A
 * row's status text doubles as its state, so a repeat pass passes over what is already sent,
 * scheduled or skipped. The display database has one current display, which position sets and the
 * calls after it read. Windows follow the run through signals and the public flags.
 */
#include "dialogs/transmit/MultiTransmitRun.h"

#include <QScopeGuard>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "dialogs/shared/modSignCodes.h"
#include "dialogs/transmit/TransmitRules.h"
#include "platform/Error.h"
#include "platform/Numbers.h"
#include "platform/RegAccess.h"
#include "platform/qt/QtText.h"

namespace lumi {

namespace {

// These texts are compared as well as shown: TransmitToMultipleDisplay decides by them which rows
// to pass over, so every status it tests must be set from these constants.
const char* const kNotAttempted = "Not Attempted";
const char* const kInProgress = "In Progress";
const char* const kTransmitted = "Transmitted";
const char* const kFailed = "FAILED";
const char* const kCancelled = "Cancelled";
const char* const kScheduled = "Scheduled by User";
const char* const kSkipped = "Skipped by User";

// Empty text gives no names at all, but blanks between commas are kept: "A,,B" gives "A", "" and
// "B". Names are not trimmed.
std::vector<std::string> splitNames(const std::string& text) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = text.find(',', at);
        out.push_back(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return out;
}

// A setting read and written back at once, so that it exists once read.
int readBack(const char* name, const char* def) {
    const std::string v = GetRegValue("Lumicue3", "MultipleTransmission", name, def);
    SetRegValue("Lumicue3", "MultipleTransmission", name, v);
    // The text goes back as it was read; only the returned number is converted.
    return toInt16(toDouble(v, true));
}

}  // namespace

// Ticks once a second, which is why the retry countdown can be kept as a plain number of seconds.
QtRetryTimer::QtRetryTimer() {
    timer_.setInterval(1000);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        trappedVoid("timerRetry", [&] {
            if (onTick_) onTick_();
        });
    });
}

// Replaces the earlier callback, and starting a QTimer that is already running begins its interval
// afresh.
void QtRetryTimer::start(std::function<void()> onTick) {
    onTick_ = std::move(onTick);
    timer_.start();
}

MultiTransmitRun::MultiTransmitRun(DisplayDatabaseClass& displays, RetryTimer& timer,
                                   TransmitOneDisplay transmit, ConfirmDisplay confirm,
                                   ScheduleOffer schedule, QObject* parent)
    : QObject(parent),
      displays_(displays),
      timer_(timer),
      transmit_(std::move(transmit)),
      confirm_(std::move(confirm)),
      schedule_(std::move(schedule)) {}

void MultiTransmitRun::addLog(const std::string& text, std::int32_t colour) {
    log_.add(text, colour, false);
    emit logLine(toQString(text), colour);
}

void MultiTransmitRun::setRow(int row, const std::string& status, const std::string& icon) {
    rows_[row].status = status;
    rows_[row].icon = icon;
    emit rowChanged(row);
}

// Makes the named display current and returns an empty string when it can be used, or else the
// reason it cannot. Later calls such as DisplayName or FillConnectionInfo read whichever display
// was set here, so this must run before them for each name.
std::string MultiTransmitRun::position(const std::string& name) {
    const std::int16_t n = displays_.FindDisplayByName(name);
    displays_.CurrentDisplayNumber(n);
    if (n < 1) return "Display \"" + name + "\" is not in the display list";
    const auto method = displays_.ConnectionMethod();
    if (method < 1 || method > 3) return "Display \"" + name + "\" has no valid connection method";
    return {};
}

// Works once per object; a second call returns false and changes nothing. The playfile pointer is
// kept for later passes and retries, so it must stay valid that long. Rows are built before the
// questions are asked because the answers are written into them.
bool MultiTransmitRun::Prepare(const std::string& displayString, FrameInfoClass* playfile) {
    if (started_) return false;
    started_ = true;
    iRetryNumber_ = 0;
    playfile_ = playfile;
    names_ = splitNames(displayString);
    fillRows();
    CheckAllDisplay();
    return true;
}

// A name missing from the database still gets a row with blank details, so that row k and name k
// stay together.
void MultiTransmitRun::fillRows() {
    rows_.clear();
    for (const auto& name : names_) {
        Row r;
        r.name = name;
        r.status = kNotAttempted;
        r.icon = "No Status";
        const std::int16_t n = displays_.FindDisplayByName(name);
        displays_.CurrentDisplayNumber(n);
        if (n >= 1) {
            r.type = SignTypeName(toInt16(Val(displays_.DisplayType())));
            r.height = std::to_string(displays_.DisplayHeight());
            r.width = std::to_string(displays_.DisplayWidth());
            r.method = DisplayDatabaseClass::TranslateConnectionMethodToString(
                displays_.ConnectionMethod());
            r.info = displays_.GetConnectionInfoInString();
        }
        rows_.push_back(std::move(r));
    }
    // Sent only once the table is complete, so a listener that reads any row finds it there.
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) emit rowChanged(i);
}

// Displays that cannot be used are not asked about; they stay "Not Attempted" and the transmit
// pass fails them with the reason.
void MultiTransmitRun::CheckAllDisplay() {
    for (int k = 0; k < static_cast<int>(names_.size()); ++k) {
        if (!position(names_[k]).empty()) continue;
        const std::string name = displays_.DisplayName();
        int flags = 5;
        if (playfile_ && playfile_->CurrentFileName() != "Document 1") flags += 2;
        // Answer 7 leads to the schedule offer and 2 skips the display. Any other answer,
        // including the 6 used when there is no confirm callback, leaves the row "Not Attempted",
        // so it will be sent.
        const int answer = confirm_ ? confirm_(name, flags, playfile_) : 6;
        if (answer == 7) {
            // No value, from the callback or for want of one, leaves the row to be sent; true
            // marks it scheduled and false skipped.
            const auto scheduled = schedule_ ? schedule_(name, playfile_) : std::nullopt;
            if (scheduled) {
                if (*scheduled)
                    setRow(k, kScheduled, "Scheduled");
                else
                    setRow(k, kSkipped, "Skipped");
            }
        } else if (answer == 2) {
            setRow(k, kSkipped, "Skipped");
        }
    }
}

// Describes the current display, so position must have accepted it first.
classCONNECTION_METHOD MultiTransmitRun::FillConnectionInfo() {
    ConnectionRules rules;
    rules.otherMethods = DirectConnect;
    const classCONNECTION_METHOD m = ConnectionFromDisplay(displays_, rules);
    const std::string name = displays_.DisplayName();
    switch (m.HowToConnect()) {
        case ModemConnect:
            addLog("Connecting to " + name + " - Phone " + displays_.PhoneNumber(), kColourBlue);
            break;
        case NetworkConnect:
            addLog("Connecting to " + name + " - IP Address " + displays_.IPAddress(), kColourBlue);
            break;
        case DirectConnect:
            addLog("Connecting to " + name + " - Comm Port " + displays_.CommPort(), kColourBlue);
            break;
    }
    return m;
}

// Runs the first pass and every repeat. Rows not yet sent, scheduled or skipped are attempted,
// including those that failed or were cancelled before. If one fails and retries remain, it starts
// the countdown that leads back here through onTick.
void MultiTransmitRun::TransmitToMultipleDisplay() {
    ++running_;
    // The guard lowers the count on every way out, an exception included.
    const auto ended = qScopeGuard([this] { --running_; });
    retryButtonVisible = stopButtonVisible = retryLabelVisible = false;
    // Stopped before sending so that an old countdown cannot start a second pass while this one
    // runs.
    timer_.stop();
    emit controlsChanged();
    int successes = 0, attempts = 0;
    bool failed = false;
    bool dontRunPlugin = false;
    for (int k = 0; k < static_cast<int>(rows_.size()); ++k) {
        const std::string state = rows_[k].status;
        const std::string name = names_[k];
        if (state == kTransmitted || state == kScheduled || state == kSkipped) {
            // Displays sent in an earlier pass count again, so the summary covers the whole run:
            // if one of three fails it says 2 out of 3, and after a good retry 3 out of 3.
            // Scheduled and skipped displays count in neither number.
            if (state == kTransmitted) {
                ++attempts;
                ++successes;
            }
            addLog(name + " " + state, kColourOlive);
        } else {
            ++attempts;
            rows_[k].error.clear();
            selectedRow = k;
            const std::string unusable = position(name);
            if (!unusable.empty()) {
                // Nothing is sent to a display that cannot be reached.
                rows_[k].error = unusable;
                setRow(k, kFailed, "FAILED");
                addLog("Transmission to " + name + " Failed - " + unusable, kColourRed);
                failed = true;
            } else {
                const auto conn = FillConnectionInfo();
                setRow(k, kInProgress, "Updating");
                const SingleOutcome out =
                    transmit_(conn, displays_, playfile_, dontRunPlugin, 1, true);
                if (out.cancelled) {
                    setRow(k, kCancelled, "Cancelled");
                    addLog("Transmission to " + name + " Canceled  ", kColourRed);
                    // A cancel ends the pass and leaves the later rows as they are. It does not
                    // set the failed flag, so a cancel alone starts no retry.
                    break;
                }
                if (out.success) {
                    setRow(k, kTransmitted, "Updated");
                    ++successes;
                    addLog("Transmission to " + name + " Successful", kColourBlue);
                } else {
                    rows_[k].error = out.failureText;
                    setRow(k, kFailed, "FAILED");
                    addLog("Transmission to " + name + " Failed - " + out.failureText, kColourRed);
                    failed = true;
                }
                // Set after the first display that was actually tried, so later displays of this
                // pass get true. Unusable displays do not count as tried.
                dontRunPlugin = true;
            }
        }
        addLog("", kColourBlue);
    }
    addLog(
        std::to_string(successes) + " out of " + std::to_string(attempts) + " downloads successful",
        kColourBlue);
    if (failed) {
        iRetryMax_ = readBack("RetryMax", "10");
        // The number goes up when a countdown starts, not when the retry runs. With a maximum of
        // 2, the first pass sets 1, a failed first retry sets 2, and after a failed second retry
        // no further countdown starts.
        if (iRetryNumber_ < iRetryMax_) {
            ++iRetryNumber_;
            retryButtonVisible = stopButtonVisible = true;
            iRetryCountdown_ = readBack("RetryInterval", "30");
            // A negative interval would never count down to a retry.
            if (iRetryCountdown_ < 0) iRetryCountdown_ = 30;
            timer_.start([this] { onTick(); });
            retryLabelVisible = true;
        }
    }
    logMenuEnabled = true;
    emit controlsChanged();
}

// Called once a second. An interval of 30 shows 29 on the first tick and 0 on the thirtieth; the
// next tick starts the retry. If that pass fails and sets a new countdown, the code below goes
// straight on with it.
void MultiTransmitRun::onTick() {
    if (iRetryCountdown_ == 0) {
        addLog("\r\n", kColourBlue);
        addLog("Retrying all failed locations automaticaly", kColourBlue);
        addLog("\r\n", kColourBlue);
        logVisible = false;
        logMenuEnabled = false;
        TransmitToMultipleDisplay();
    }
    --iRetryCountdown_;
    retryLabel = "Retry " + std::to_string(iRetryNumber_) + " out of " +
                 std::to_string(iRetryMax_) + ".  Retrying Failed Connections in " +
                 std::to_string(iRetryCountdown_) + " sec.";
    emit controlsChanged();
}

// Does not stop the countdown itself, since TransmitToMultipleDisplay does so first. Failed
// displays go through the same retry count as in an automatic retry.
void MultiTransmitRun::RetryButton() {
    addLog("\r\n", kColourBlue);
    addLog("Retrying all failed locations by user request", kColourBlue);
    addLog("\r\n", kColourBlue);
    logVisible = false;
    logMenuEnabled = false;
    TransmitToMultipleDisplay();
}

// Ends the countdown but leaves the retry button as it is, so the user can still repeat the failed
// displays by hand.
void MultiTransmitRun::StopRetryButton() {
    addLog("\r\n", kColourBlue);
    addLog("Retrying all failed locations CANCELED by User", kColourRed);
    addLog("\r\n", kColourBlue);
    timer_.stop();
    retryLabelVisible = false;
    stopButtonVisible = false;
    emit controlsChanged();
}

// Sends to one display again, outside the retry cycle: it starts no countdown and logs no result.
// The name picks the display and the row only receives the status, so the caller must pass a pair
// that belongs together. The OK button is disabled while the send runs.
void MultiTransmitRun::ReTransmitDisplay(const std::string& name, int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    ++running_;
    const auto ended = qScopeGuard([this] { --running_; });
    okEnabled = false;
    emit controlsChanged();
    const std::string unusable = position(name);
    if (!unusable.empty()) {
        rows_[row].error = unusable;
        setRow(row, kFailed, "FAILED");
    } else {
        const auto conn = FillConnectionInfo();
        setRow(row, kInProgress, "Updating");
        FrameInfoClass* pf = playfile_;
        const SingleOutcome out = transmit_(conn, displays_, pf, false, 0, false);
        if (out.cancelled)
            setRow(row, kCancelled, "Cancelled");
        else
            setRow(row, out.success ? kTransmitted : kFailed, out.success ? "Updated" : "FAILED");
    }
    okEnabled = true;
    emit controlsChanged();
}

}  // namespace lumi
