/*
 * Splits the run's comma-joined display names into status rows, then runs the injected job on one
 * display after another and writes each outcome into its row. Form_Load comes first, because it
 * fills the names, the rows and the display list that the other calls use. Row i and name i belong
 * together, and list_ has to be positioned on that display before UpdateOneDisplay hands it to the
 * job.
 */
#include "plugins/nyxFirmwarePlugin/DispUpdaterModel.h"

#include "core/displays/DisplayDatabaseClass.h"

namespace lumi {

DispUpdaterModel::DispUpdaterModel(FirmwareRun run, JobRunner runJob)
    : run_(std::move(run)),
      runJob_(std::move(runJob)),
      // The status key (the icon) lies beyond the two columns: the "Update
      // Status" column shows the key and a detail.
      rows_({"Display Name", "Update Status"}, 2),
      list_(std::make_unique<DisplayDatabaseClass>()) {}

DispUpdaterModel::~DispUpdaterModel() = default;

void DispUpdaterModel::Form_Load() {
    sDisplayNames_.clear();
    rows_.clear();
    if (!run_.sDisplays.empty()) {
        std::string part;
        // The added comma flushes the last name: "A,B" is read as "A,B," and gives "A" and "B". An
        // empty text is kept out above, since it would yield one nameless row.
        for (char c : run_.sDisplays + ",") {
            if (c == ',') {
                sDisplayNames_.push_back(part);
                part.clear();
            } else {
                part += c;
            }
        }
    }
    for (const std::string& name : sDisplayNames_)
        rows_.setCell(rows_.add(name, plugins::kNotUpdated), 1, plugins::kNotUpdated);
    std::string file = "Displays.dat";
    list_->RetrieveAllDisplayInfoFromDisk(file);
}

void DispUpdaterModel::UpdateAllDisplays() {
    closeEnabled_ = false;
    for (size_t i = 0; i < sDisplayNames_.size(); ++i) {
        list_->CurrentDisplayNumber(list_->FindDisplayByName(sDisplayNames_[i]));
        UpdateOneDisplay(static_cast<int>(i));
        if (bCancelAll_) break;
    }
    closeEnabled_ = true;
}

void DispUpdaterModel::UpdateOneDisplay(int row) {
    if (row < 0 || row >= rows_.size()) return;
    SetDisplayStatus(row, plugins::kUpdating, true, "");
    // With no runner set, the default outcome is neither ok nor cancelled, so the row ends as
    // failed with an empty detail.
    const JobOutcome outcome = runJob_ ? runJob_(run_, *list_) : JobOutcome{};
    if (outcome.ok) {
        SetDisplayStatus(row, plugins::kUpdated, true, "");
    } else if (outcome.cancelled) {
        SetDisplayStatus(row, kCancelled, false, "");
        bCancelAll_ = true;
    } else {
        SetDisplayStatus(row, plugins::kFailed, false, outcome.last);
    }
}

void DispUpdaterModel::SetDisplayStatus(int row, const std::string& key, bool success,
                                        const std::string& detail) {
    if (row < 0 || row >= rows_.size()) return;
    rows_.setStatus(row, key, success ? kLightGreen : plugins::kRowRed);
    rows_.setCell(row, 1, key + " - " + detail);
}

void DispUpdaterModel::mnuPopupRetry_Click(int row) {
    // closeEnabled_ is false while UpdateAllDisplays loops, so it doubles as the sign that a full
    // run is under way.
    if (!closeEnabled_ || row < 0 || row >= rows_.size()) return;
    list_->CurrentDisplayNumber(list_->FindDisplayByName(rows_.row(row).name));
    UpdateOneDisplay(row);
}

}  // namespace lumi
