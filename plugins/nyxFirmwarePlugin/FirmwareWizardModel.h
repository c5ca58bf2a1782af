#pragma once

// The firmware wizard's state over a WizardNavigator: the job (reset only, or
// reset and load firmware), the displays, the firmware file and the outside
// downloader; the board family from the first display; the page gates; the
// settings the outside downloader reads; the hand-over to the update list.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plugins/nyxFirmwarePlugin/WizardNavigator.h"

namespace lumi {

class DisplayDatabaseClass;

// What the update list gets.
struct FirmwareRun {
    bool bIsRZ4 = false;
    bool bJustReset = true;
    std::string sFirmFile;
    std::string sDisplays;
    bool bUseExternalApp = false;
};

class FirmwareWizardModel {
  public:
    struct DisplayRow {
        std::string name, type, port, baud, phone;
    };
    struct Services {
        // The multi-display chooser without groups: names joined by ",".
        std::function<std::string()> chooseDisplays;
        // The firmware file dialog: (start folder, filter) -> the path, or
        // nullopt when cancelled.
        std::function<std::optional<std::string>(const std::string&, const std::string&)> browse;
        // Runs the update list.
        std::function<void(const FirmwareRun&)> runUpdates;
    };

    explicit FirmwareWizardModel(Services services);

    // ---- state ---------------------------------------------------------------
    bool optJustResetDisplays = true;  // else opLoadFirmware
    bool chkUseExternalApp = false;
    const std::string& txtFirmwareFilename() const { return firmwareFile_; }
    const std::vector<DisplayRow>& rows() const { return rows_; }
    const std::string& displayList() const { return displayList_; }
    int page() const { return nav_.current(); }
    WizardNavigator::Buttons buttons() const { return nav_.buttons(); }
    bool mismatchWarning() const { return mismatch_; }
    bool firmwarePanelShown() const { return !optJustResetDisplays; }
    bool externalAppShown() const { return rz4_; }
    std::string notification() const;

    // ---- operations ------------------------------------------------------------
    void Form_Load();
    void ShowWizardPage(int page);
    void RefreshWizardPage() { ShowWizardPage(nav_.current()); }
    bool CanEnterWizardPage(int page);
    bool CheckSignTypeMismatch();
    bool IsRZ4Selection() const;
    void cmdNext_Click();
    void cmdBack_Click();
    // False (the computer beeps) when the node may not be entered.
    bool NavTreeHitTest(int node);
    void ChooseFirmwareDisplays();
    void cmdFirmwareBrowse_Click();
    void cmdFinish_Click();
    void WriteSerialDownloaderSettings();

    // The store key of the outside downloader's settings (per user).
    static std::string DownloaderKey();

  private:
    void UpdateWizardButtons(int page);
    void UpdateFirmwareSection() { (void)CheckSignTypeMismatch(); }
    void addRow(DisplayDatabaseClass& list, const std::string& name);
    static std::string ProgramFolder();

    Services services_;
    WizardNavigator nav_;
    std::vector<DisplayRow> rows_;
    std::string displayList_;
    std::string firmwareFile_;
    bool mismatch_ = false;
    bool rz4_ = false;
};

}  // namespace lumi
