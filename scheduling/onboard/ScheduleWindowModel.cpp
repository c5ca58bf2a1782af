/*
 * Keeps the chooser, the list rows and the selected row in step with the schedule store. Changes
 * of display, database or entry end in RefreshScheduleList, which sets the store's display and
 * rebuilds the rows from it. Row numbers count from 1 and equal the store's entry indexes, so
 * commands pass the selected row straight to the store.
 */
#include "scheduling/onboard/ScheduleWindowModel.h"

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/SharedRoutines.h"
#include "platform/Text.h"
#include "scheduling/onboard/ScheduleListCells.h"
#include "scheduling/onboard/clsScheduleAccess.h"
#include "scheduling/onboard/nyxOnBoardSched.h"

namespace lumi::onboard {

ScheduleWindowModel::ScheduleWindowModel(clsScheduleAccess& store, DisplayDatabaseClass& displays,
                                         clsOnBoardSettings& settings)
    : store_(store), displays_(displays), settings_(settings) {}

void ScheduleWindowModel::load(const std::string& sDisplay) {
    FillDisplayList();
    if (!sDisplay.empty()) SelectDisplayByName(sDisplay);
    RefreshScheduleList();
}

// Leaves the rows alone; a caller has to refresh them afterwards, as load does.
void ScheduleWindowModel::FillDisplayList() {
    chooser_.assign(1, kAllDisplays);
    for (int16_t i = 1; i <= displays_.TotalDisplays(); ++i) {
        // DisplayType and DisplayName take no index: they answer for the display number set here,
        // so this call must come first.
        displays_.CurrentDisplayNumber(i);
        if (IsSignRZ4(static_cast<int16_t>(Val(displays_.DisplayType()))))
            chooser_.push_back(displays_.DisplayName());
    }
    chosen_ = 0;
}

// The first match wins; a name that is not in the chooser leaves the choice as it was.
void ScheduleWindowModel::SelectDisplayByName(const std::string& name) {
    for (size_t i = 0; i < chooser_.size(); ++i) {
        if (toUpper(chooser_[i]) == toUpper(name)) {
            chosen_ = static_cast<int>(i);
            return;
        }
    }
}

void ScheduleWindowModel::chooseEntry(int index) {
    if (index < 0 || index >= static_cast<int>(chooser_.size())) return;
    chosen_ = index;
    RefreshScheduleList();
}

// Not const: with nothing chosen (-1) it also moves the choice to entry 0, all displays.
std::string ScheduleWindowModel::GetSelectedDisplay() {
    if (chosen_ < 0) {
        if (!chooser_.empty()) chosen_ = 0;
        return {};
    }
    if (chosen_ == 0) return {};
    return chooser_[static_cast<size_t>(chosen_)];
}

bool ScheduleWindowModel::activate() {
    const std::string path = settings_.DisplayDatabase();
    if (!path.empty() && fileExists(path)) {
        store_.DisplayDatabaseLocation(path);
        return true;
    }
    (void)MsgBox(
        "You do not currently have a database selected! Please choose a database to work with.",
        vbCritical, "Database Not Chosen");
    return false;
}

// Reads the rows anew but leaves iSelectedEntry_ as clicked. After a click on row 5, a refill with
// 2 rows selects row 2, and a later one with 6 rows selects row 5 again.
void ScheduleWindowModel::RefreshScheduleList() {
    if (store_.DisplayDatabaseLocation() != settings_.DisplayDatabase())
        store_.DisplayDatabaseLocation(settings_.DisplayDatabase());
    // The display must be set before the entries are counted, since count and indexes are those of
    // the store's current view.
    store_.CurrentDisplay(GetSelectedDisplay());
    rows_.clear();
    const int16_t count = store_.TotalScheduleEntries();
    for (int16_t i = 1; i <= count; ++i) rows_.push_back(rowCells(store_, i));
    selectedRow_ = rowToSelect(iSelectedEntry_, count);
}

void ScheduleWindowModel::clickRow(int row) {
    if (row < 1 || row > static_cast<int>(rows_.size())) return;
    iSelectedEntry_ = static_cast<int16_t>(row);
    selectedRow_ = row;
}

void ScheduleWindowModel::rightClickRow(int row) {
    // With 4 rows, a right click on row 0 or 9 becomes row 4; with no rows it becomes 0 and clears
    // the selection.
    if (row < 1 || row > static_cast<int>(rows_.size())) row = static_cast<int>(rows_.size());
    if (row == 0) {
        selectedRow_ = 0;
        return;
    }
    clickRow(row);
}

void ScheduleWindowModel::CancelEntry() {
    if (selectedRow_ < 1) return;
    if (!store_.Cancel(static_cast<int16_t>(selectedRow_)))
        (void)MsgBox(store_.errorText(), vbExclamation);
    // Refills after a failure too, so the list shows what the store really holds.
    RefreshScheduleList();
}

void ScheduleWindowModel::DeleteEntry() {
    if (selectedRow_ < 1) return;
    if (MsgBox("Are you sure you want to delete this entry?", vbYesNo, "Confirm Entry Deletion") ==
        vbYes) {
        if (!store_.Remove(static_cast<int16_t>(selectedRow_)))
            (void)MsgBox(store_.errorText(), vbExclamation);
    }
    RefreshScheduleList();
}

std::string ScheduleWindowModel::selectedPlayfile() const {
    return selectedRow_ > 0 ? store_.PlayfileName(static_cast<int16_t>(selectedRow_))
                            : std::string();
}

std::string ScheduleWindowModel::selectedTarget() const {
    return selectedRow_ > 0 ? store_.TargetDisplay(static_cast<int16_t>(selectedRow_))
                            : std::string();
}

// Unlike activate, this does not look whether the database file exists.
bool ScheduleWindowModel::followSettings() {
    if (store_.DisplayDatabaseLocation() == settings_.DisplayDatabase()) return false;
    store_.DisplayDatabaseLocation(settings_.DisplayDatabase());
    RefreshScheduleList();
    return true;
}

}  // namespace lumi::onboard
