#pragma once

// The firmware update list: one job per display in turn, each row's status
// ("Not Updated", "Updating", "Updated", "Cancelled", "FAILED" with the job's
// last text), a cancelled job ending the run, and "Retry!" for one row.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plugins/nyxFirmwarePlugin/FirmwareWizardModel.h"
#include "plugins/shared/UpdateStatus.h"

namespace lumi {

class DisplayDatabaseClass;

class DispUpdaterModel {
  public:
    static constexpr const char* kCancelled = "Cancelled";
    static constexpr std::int32_t kLightGreen = 100 + 255 * 256 + 100 * 65536;

    // What one job ended with.
    struct JobOutcome {
        bool ok = false;         // ProcessOptions
        bool cancelled = false;  // the job's bCancelled
        std::string last;        // LastStatus
    };
    // Runs one job modally (the job window) for the display the list is
    // positioned on.
    using JobRunner = std::function<JobOutcome(const FirmwareRun&, DisplayDatabaseClass&)>;

    DispUpdaterModel(FirmwareRun run, JobRunner runJob);
    ~DispUpdaterModel();

    plugins::StatusRows& rows() { return rows_; }
    const plugins::StatusRows& rows() const { return rows_; }
    bool closeEnabled() const { return closeEnabled_; }

    void Form_Load();
    void UpdateAllDisplays();
    void UpdateOneDisplay(int row);
    void SetDisplayStatus(int row, const std::string& key, bool success, const std::string& detail);
    // "Retry!" on the selected row (from 0); nothing while the run goes.
    void mnuPopupRetry_Click(int row);

  private:
    FirmwareRun run_;
    JobRunner runJob_;
    plugins::StatusRows rows_;
    std::vector<std::string> sDisplayNames_;
    std::unique_ptr<DisplayDatabaseClass> list_;
    bool bCancelAll_ = false;
    bool closeEnabled_ = true;
};

}  // namespace lumi
