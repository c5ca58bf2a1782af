/*
 * Keeps the master schedule's grid in memory and carries out the commands on it. Load() opens the
 * database and fills the chooser, and FillGrid() then queries with the current display, view and
 * author filter and rebuilds the rows. Commands take a row range, read ids and display names back
 * out of the grid's cells, change the database and refill. The timer refills only when the
 * database reports that a change was taken up.
 */
#include "scheduling/pcscheduler/MasterScheduleModel.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "scheduling/pcscheduler/DatabaseMod.h"
#include "scheduling/pcscheduler/HeaderTimes.h"
#include "scheduling/pcscheduler/RecurrenceCode.h"
#include "scheduling/pcscheduler/clsHeaderType.h"
#include "scheduling/pcscheduler/clsSettingsInfo.h"

namespace lumi::pcsched {

namespace {
const char* const kCancelRequested = "Cancel Requested";
const char* const kProcessing = "Processing...";
const char* const kDisplaying = "Displaying";

GridRow gridHeaderRow() {
    return {"",           "Display",   "ID",     "File",       "Date Created / Modified",
            "Start Date", "Stop Date", "Status", "Recur Code", ""};
}
}  // namespace

// The order of the tests decides the word. An entry still on display past its stop time reads
// "Displaying", not "Expired", and a cancelled one reads "Cancel Requested" until it is off the
// display. The sent time separates "Expired" from "Expired / Not Played".
std::string statusWord(const ScheduledEntry& e, DbTime now) {
    const PlayFileEntry& p = e.entry;
    const bool canceled = p.userAction == sched::kCanceled;
    const bool expired = p.stopTime && *p.stopTime < now;
    if (canceled && p.onDisplay) return kCancelRequested;
    if (canceled && e.display.scheduleChanged) return kProcessing;
    if (canceled) return sched::kCanceled;
    if (p.userAction == sched::kXmitError) return sched::kXmitError;
    if (p.onDisplay) return kDisplaying;
    if (expired && p.sentTime) return "Expired";
    if (expired) return "Expired / Not Played";
    if (e.display.scheduleChanged) return kProcessing;
    return sched::kQueued;
}

std::string displayStatusText(bool instantMessage, const std::string& dmStatus,
                              const std::string& message) {
    if (instantMessage) return "Instant Message " + message;
    if (!dmStatus.empty()) return "Display Manager " + dmStatus;
    return "Playing ";
}

// Row 2, column 3 of ten columns gives 2 * 10 + 3 - 1 = 22.
int32_t faIndex(int16_t row, int16_t col, int16_t columns) {
    return static_cast<int32_t>(row) * columns + col - 1;
}

// One pass gathers facts about the whole selection, and the items follow from them. One
// "Displaying" row beside a queued one blocks Delete, leaves Cancel enabled and marks Edit as
// active. An empty selection counts as header only and disables everything.
PopupState popupFor(const std::vector<std::pair<int, std::string>>& rowsAndStatus) {
    bool anyActive = false, anyCancelRequested = false, allCancelled = true, headerOnly = true;
    for (const auto& [row, status] : rowsAndStatus) {
        if (row > 0) headerOnly = false;
        if (status == kDisplaying || status == kCancelRequested) anyActive = true;
        if (status == kCancelRequested) anyCancelRequested = true;
        if (status != kCancelRequested && status != sched::kCanceled) allCancelled = false;
    }
    PopupState p;
    p.deleteEnabled = !(anyActive || headerOnly);
    p.editEnabled = !(anyCancelRequested || headerOnly);
    p.editActive = p.editEnabled && anyActive;
    p.cancelEnabled = !(allCancelled || headerOnly);
    p.activateEnabled = !headerOnly;
    return p;
}

MasterScheduleModel::MasterScheduleModel() : rows_{gridHeaderRow()} {}
MasterScheduleModel::~MasterScheduleModel() = default;

bool MasterScheduleModel::Load() {
    // chooser_ and statusTexts_ run in parallel, with index 0 standing for all displays and having
    // no status text, so an entry added to one needs one in the other.
    chooser_ = {kAllDisplays};
    statusTexts_ = {""};
    loaded_ = false;
    std::string error;
    db_ = openSchedulerDatabaseQuietly(&error);
    if (!db_) {
        // A location that does not exist shows the open error itself; one that exists but did not
        // open is reported as not being a scheduler database.
        if (!DatabaseLocation::exists(DatabaseLocation::effectiveLocation(settings().AdminPath)))
            MsgBox(error, vbInformation, "Bad Data base - Current dataset now closed");
        else
            MsgBox("This database is not a LumiCue Scheduler Database.Please choose a new one.",
                   vbCritical, "Error");
        return false;
    }
    auto displays = db_->userDisplays(settings().UserName);
    if (!displays.ok()) {
        MsgBox(displays.error());
        return false;
    }
    // An empty list is no failure: the load goes on with only the all-displays choice.
    if (displays->empty()) MsgBox("No records");
    for (const UserDisplayRow& r : *displays) {
        chooser_.push_back(r.displayId);
        statusTexts_.push_back(
            displayStatusText(r.dmStatus == "Instant Message", r.dmStatus, r.instantMessage));
    }
    // Must come before chooseDisplay(), which fills the grid only once this is set.
    loaded_ = true;
    chooseDisplay(0);
    return true;
}

std::string MasterScheduleModel::statusBoxText() const {
    if (!loaded_) return "Load Error";
    return statusTexts_[static_cast<size_t>(chosen_)];
}

std::optional<std::string> MasterScheduleModel::chosenDisplay() const {
    // Index 0 gives nullopt, which leaves the query without a display filter.
    if (chosen_ <= 0) return std::nullopt;
    return chooser_[static_cast<size_t>(chosen_)];
}

void MasterScheduleModel::chooseDisplay(int index) {
    if (index < 0 || index >= static_cast<int>(chooser_.size())) return;
    chosen_ = index;
    if (loaded_) (void)FillGrid();
}

void MasterScheduleModel::setView(ScheduleView v) {
    view_ = v;
    (void)FillGrid();
}

void MasterScheduleModel::showAllUsers() {
    showAllUsers_ = true;
    (void)FillGrid();
}

void MasterScheduleModel::onlyLocalUsers() { showAllUsers_ = false; }

bool MasterScheduleModel::FillGrid() {
    if (!db_) {
        MsgBox("Error with recordset retrieval", vbCritical, "Error");
        return false;
    }
    ScheduleQuery q;
    // Without an author set, the query covers the entries of all users.
    if (!showAllUsers_) q.author = settings().UserName;
    q.displayName = chosenDisplay();
    q.view = view_;
    auto entries = db_->scheduleView(q);
    if (!entries.ok()) {
        MsgBox("Error with recordset retrieval", vbCritical, "Error");
        return false;
    }
    // The old rows are replaced only after the query has succeeded, so a failed refill leaves the
    // previous grid in place.
    rows_.assign(1, gridHeaderRow());
    rows_.reserve(entries->size() + 1);
    // Read once, so that every row is judged expired or not against the same moment.
    const DbTime now = clock().now();
    for (const ScheduledEntry& e : *entries) {
        const PlayFileEntry& p = e.entry;
        GridRow r;
        r[1] = p.displayName;
        r[2] = std::to_string(p.id);
        r[3] = p.fileName;
        // A missing time leaves its cell empty, and mnuEdit_Click() relies on that cell not
        // parsing.
        if (p.dateCreated) r[4] = gridTimeText(*p.dateCreated);
        if (p.startTime) r[5] = gridTimeText(*p.startTime);
        if (p.stopTime) r[6] = gridTimeText(*p.stopTime);
        r[7] = statusWord(e, now);
        r[8] = GetCodeDesc(static_cast<int16_t>(p.reoccuranceCode));
        // The numeric code is kept beside its description because the editor is handed this text,
        // not the words.
        r[9] = std::to_string(p.reoccuranceCode);
        rows_.push_back(std::move(r));
    }
    // With one display chosen, its status text is renewed as well. The first entry already carries
    // the display's row; without entries the row is looked up, and a failed lookup leaves the text
    // empty.
    if (auto name = chosenDisplay()) {
        std::string text;
        if (!entries->empty()) {
            const SignListRow& s = entries->front().display;
            text = displayStatusText(s.imOnDisplay, s.dmStatus, s.instantMessage);
        } else if (auto row = db_->display(*name); row.ok() && *row) {
            const SignListRow& s = **row;
            text = displayStatusText(s.dmStatus == "Instant Message", s.dmStatus, s.instantMessage);
        }
        statusTexts_[static_cast<size_t>(chosen_)] = text;
    }
    return true;
}

// The two rows may come in either order, as a selection can be dragged upwards; indexes outside
// the grid are skipped.
PopupState MasterScheduleModel::popup(int row, int rowSel) const {
    std::vector<std::pair<int, std::string>> sel;
    const int last = static_cast<int>(rows_.size()) - 1;
    for (int i = std::min(row, rowSel); i <= std::max(row, rowSel); ++i)
        if (i >= 0 && i <= last) sel.emplace_back(i, rows_[static_cast<size_t>(i)][7]);
    return popupFor(sel);
}

// Starts at row 1 to leave out the header, so rows 4 and 0 give the ids of rows 1 to 4. The id
// cell was written from a number in FillGrid(), which is why it can be converted back unchecked.
std::vector<std::int64_t> MasterScheduleModel::selectedIds(int row, int rowSel) const {
    std::vector<std::int64_t> ids;
    const int last = static_cast<int>(rows_.size()) - 1;
    for (int i = std::max(1, std::min(row, rowSel)); i <= std::min(last, std::max(row, rowSel));
         ++i)
        ids.push_back(std::stoll(rows_[static_cast<size_t>(i)][2]));
    return ids;
}

std::vector<std::string> MasterScheduleModel::selectedDisplays(int row, int rowSel) const {
    std::vector<std::string> names;
    const int last = static_cast<int>(rows_.size()) - 1;
    for (int i = std::max(1, std::min(row, rowSel)); i <= std::min(last, std::max(row, rowSel));
         ++i) {
        const std::string& n = rows_[static_cast<size_t>(i)][1];
        // Each display is named once, in grid order, however many of its entries are selected.
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    }
    return names;
}

void MasterScheduleModel::ChangeStatus(const std::string& strStatus, int row, int rowSel) {
    if (!db_) return;
    const auto ids = selectedIds(row, rowSel);
    // The displays checked for a pending operation are the chosen one or, with all displays shown,
    // those of the selected rows.
    const auto guard = chosenDisplay() ? std::vector<std::string>{*chosenDisplay()}
                                       : selectedDisplays(row, rowSel);
    auto done = db_->setEntriesStatusUnlessAwaiting(ids, strStatus, guard);
    if (!done.ok())
        MsgBox("The status of the selected entries could not be changed." + std::string("\r\n") +
                   done.error(),
               vbCritical, "Schedule Delete");
    else if (!*done)
        MsgBox("Please wait until the Scheduler has completed previous operation...");
    (void)FillGrid();
}

void MasterScheduleModel::DeleteSchedule(int row, int rowSel) {
    if (!db_) return;
    DbStatus s = db_->deleteEntries(selectedIds(row, rowSel));
    if (!s.ok())
        MsgBox("The selected entries could not be deleted." + std::string("\r\n") + s.text(),
               vbCritical, "Schedule Delete");
    (void)FillGrid();
}

// Only the cancellation uses the whole range; editing takes the single row. Cancelling returns
// false because no editor ran, so the user has to choose Edit again afterwards.
bool MasterScheduleModel::mnuEdit_Click(bool activeTag, int row, int rowSel) {
    if (activeTag) {
        if (MsgBox("Playfile must be cancelled prior to edit it.\r\nDo you want to cancel it now?",
                   vbYesNo, "Cancel Confirmation") == vbYes)
            ChangeStatus(sched::kCanceled, row, rowSel);
        return false;
    }
    if (row < 1 || row >= static_cast<int>(rows_.size()) || !editor_) return false;
    // A copy, so that the texts given to the editor stay valid if the grid is refilled while it is
    // open.
    const GridRow r = rows_[static_cast<size_t>(row)];
    clsHeaderType header;
    // Grid times carry seconds and header times do not: "04/04/2005 09:22:05 PM" becomes
    // "04/04/2005 09:22 PM". An empty cell leaves the header's field as it was constructed.
    if (auto stop = parseHeaderTime(r[6])) header.Stop_Time = headerTimeText(*stop);
    if (auto start = parseHeaderTime(r[5])) header.Start_Time = headerTimeText(*start);
    editor_(r[3], r[1], header, r[9]);
    checkSoon();
    return true;
}

bool MasterScheduleModel::timerTick() {
    // Back to the normal pace first, so the short wait set by checkSoon() lasts for one tick even
    // when this one does nothing.
    interval_ = 5000;
    if (!db_) return false;
    auto taken = db_->anyChangeTakenUp(chosenDisplay());
    // A failed check is passed over without a message, since it would otherwise repeat at every
    // tick.
    if (!taken.ok() || !*taken) return false;
    return FillGrid();
}

// From column 0, a scroll to 1 jumps on to 3; from 3, a scroll back to 2 jumps to 0. Columns from
// 3 on are left alone, so the result depends on scrolledTo() being called after each scroll.
int MasterScheduleModel::scrollTarget(int leftCol) const {
    constexpr int kBlock = 3;  // hidden column, "Display", "ID"
    if (leftCol >= kBlock || leftCol == lastLeftCol_) return leftCol;
    return leftCol > lastLeftCol_ ? kBlock : 0;
}

}  // namespace lumi::pcsched
