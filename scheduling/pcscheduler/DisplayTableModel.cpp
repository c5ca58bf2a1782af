/*
 * Holds the display table as rows of text under a fixed header row. firstActivation has to come
 * first, as it opens the connection that the fill and the switch use; without it both answer
 * false. Header clicks sort the rows in memory, while a switch is written to the database and the
 * table then read again.
 */
#include "scheduling/pcscheduler/DisplayTableModel.h"

#include <algorithm>
#include <cstdlib>

#include "platform/MessageBox.h"
#include "scheduling/pcscheduler/DatabaseMod.h"

namespace lumi::pcsched {

namespace {
// The column order is shared with the fill and with code that reads by index: 1 is the name, 2 the
// type, 10 the enabled state.
DisplayRow displayHeaderRow() {
    return {"Status",        "Display Name", "Display Type", "Display Height",
            "Display Width", "Display ID",   "CommPort",     "IPAddress",
            "Baud_Rate",     "Telephone",    "Enabled"};
}

// Numbers compare as numbers, other texts as texts.
bool lessCell(const std::string& a, const std::string& b) {
    char* ea = nullptr;
    char* eb = nullptr;
    const double x = std::strtod(a.c_str(), &ea);
    const double y = std::strtod(b.c_str(), &eb);
    // An empty text converts nothing yet also ends at the terminator, so it needs its own test to
    // count as text. "9" comes before "10" as numbers, while "12a" is text.
    const bool na = !a.empty() && *ea == '\0';
    const bool nb = !b.empty() && *eb == '\0';
    if (na && nb) return x < y;
    // Numbers come before texts, which keeps the order consistent in a mixed column.
    if (na != nb) return na;
    return a < b;
}
}  // namespace

bool IsSignRZ4(int16_t iSignType) { return iSignType >= 160 && iSignType <= 169; }

DisplayTableModel::DisplayTableModel() : rows_{displayHeaderRow()} {}
DisplayTableModel::~DisplayTableModel() = default;

bool DisplayTableModel::firstActivation() {
    db_ = openSchedulerDatabase();
    if (!db_) return false;
    (void)SaveChanges();
    // Filled whatever SaveChanges answered, so an unreadable display file still leaves the stored
    // rows to show.
    return FillGridWithDatabaseValues();
}

bool DisplayTableModel::FillGridWithDatabaseValues() {
    if (!db_) return false;
    auto signs = db_->displays();
    if (!signs.ok()) {
        MsgBox("The display table could not be read." + std::string("\r\n") + signs.error(),
               vbCritical, "Display Management");
        return false;
    }
    std::vector<DisplayRow> rows{displayHeaderRow()};
    for (const SignListRow& s : *signs)
        rows.push_back({"Loaded", s.displayId, s.displayType, std::to_string(s.displayHeight),
                        std::to_string(s.displayWidth), s.displayAddress, s.commPort, s.ipAddress,
                        s.baudRate, s.telephone, s.enabled});
    rows_ = std::move(rows);
    return true;
}

void DisplayTableModel::headerClicked(int col) {
    if (col < 0 || col >= kDisplayColumns) return;
    // From the start values -1 and 2, clicks on columns 3, 3, 3 and 5 give 1, 2, 1 and 1.
    lastSort_ = col == lastCol_ && lastSort_ == 1 ? 2 : 1;
    lastCol_ = col;
    sortRows();
}

void DisplayTableModel::sortRows() {
    const auto col = static_cast<size_t>(lastCol_);
    const bool ascending = lastSort_ == 1;
    // Starts at row 1 to leave the header in place. Descending swaps the arguments, since negating
    // the result would call equal cells less than each other and break the sort's rule.
    std::stable_sort(rows_.begin() + 1, rows_.end(), [&](const DisplayRow& a, const DisplayRow& b) {
        return ascending ? lessCell(a[col], b[col]) : lessCell(b[col], a[col]);
    });
}

bool DisplayTableModel::UpdateDisplayInfo(const std::string& sDisplayName, bool bEnabled) {
    if (!db_) return false;
    DbStatus s = db_->setDisplayEnabled(sDisplayName, bEnabled);
    if (!s.ok()) {
        MsgBox("The display (" + sDisplayName + ") could not be switched." + "\r\n" + s.text(),
               vbCritical, "Display Management");
        return false;
    }
    return true;
}

void DisplayTableModel::switchDisplay(int row, const SwitchDialog& dialog) {
    if (row < 1 || row >= static_cast<int>(rows_.size())) return;
    const DisplayRow r = rows_[static_cast<size_t>(row)];
    const bool enabled = rowEnabled(r);
    if (!enabled) {
        char* end = nullptr;
        const long type = std::strtol(r[2].c_str(), &end, 10);
        const bool numeric = !r[2].empty() && *end == '\0';
        if (numeric && IsSignRZ4(static_cast<int16_t>(type)) &&
            MsgBox("This display supports On Board Scheduling available under On-Board "
                   "Scheduling Plug-In.\r\nDo you still want to use PC Scheduler?",
                   vbYesNo, "") == vbNo)
            return;
    }
    const auto choice = dialog(r[1], enabled);
    if (!choice) return;
    if (UpdateDisplayInfo(r[1], *choice)) (void)FillGridWithDatabaseValues();
}

}  // namespace lumi::pcsched
