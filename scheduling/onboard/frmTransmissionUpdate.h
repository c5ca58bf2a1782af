#pragma once

// "OnBoard Schedule Transmission Update Interface": the step trees of the
// chosen displays, the log and the status panels of UploadTree, the drive
// panel of a card export, and the runs (DisplayUpload, CardExport) started on
// the first activation.

#include <QDialog>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace lumi {
class DisplayDatabaseClass;
class classPFConstructor;
class nyxDispTrans;
class nyxPluginMaster;
}  // namespace lumi

namespace lumi::onboard {

class clsScheduleAccess;
class DisplayUpload;
class UploadTree;

class frmTransmissionUpdate : public QDialog {
    Q_OBJECT

  public:
    explicit frmTransmissionUpdate(QWidget* parent = nullptr);
    ~frmTransmissionUpdate() override;

    clsScheduleAccess* obSchedule = nullptr;
    DisplayDatabaseClass* obDisplays = nullptr;
    std::string obChosenDisplays;
    void SendToCF(bool on) { bSendToCF_ = on; }

    UploadTree& tree() { return *tree_; }
    // Writes the log to "OnBoardLog.txt" in the program folder; false (after
    // saying so) when a line could not be written.
    bool SaveUploadLog();
    void UploadToDisplay(const std::string& display);
    // The drive panel's OK: the card export into the chosen folder.
    void exportToCard();
    // Shows the drive panel on `folder`; `why`, when given, says above it why
    // it opens on another folder than the one used last.
    void showDrivePanel(const std::string& folder, const std::string& why = {});

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void load();
    void firstActivation();
    // The drive panel on the folder used last (only when usable, on the first
    // activation); on another folder, saying why, when that one is gone.
    void offerDrivePanel(bool onlyWhenUsable);
    void refresh();
    void addLogLine(const std::string& text);

    std::unique_ptr<UploadTree> tree_;
    std::unique_ptr<nyxDispTrans> nyxDispTrans1_;
    std::unique_ptr<classPFConstructor> nyxPFConverter1_;
    nyxPluginMaster* nyxPluginMaster1_ = nullptr;
    std::unique_ptr<DisplayUpload> displayRun_;
    std::unique_ptr<DisplayDatabaseClass> ownDisplays_;
    bool bSendToCF_ = false;
    bool bFirstActivation_ = false;
    bool loaded_ = false;
    bool cardBusy_ = false;
    std::string selected_;

    QPushButton* cmdAbort_;
    QPushButton* cmdClose_;
    QTabWidget* SSTab1_;
    QTreeWidget* tvTransmissionStatus_;
    QListWidget* lstTransmissionDetails_;
    QLabel* lblSaveToFile_;
    QLabel* panels_[3];
    QWidget* picChooseDestination_;
    QLabel* lblWhy_;
    QComboBox* lstDrives_;
    QLineEdit* Dir1_;
    QPushButton* cmdBrowse_;
    QCheckBox* chkDefaultFolder_;
    QMenu* mnuPopup_;
};

// The removable media a card export may write to: ready, writable, neither
// optical nor in memory.
std::vector<std::string> usableDrives();
bool IsDriveUsable(const std::string& path);
// The card root of a chosen folder: with "Use Default Folders" the mount
// point of the removable medium holding it, else (and on a disk of this
// computer) the folder; always ending in a separator.
std::string cardRoot(const std::string& folder, bool defaultFolders);
// Whether the card layout may be written at `root`: never at the root of a
// disk of this computer; a folder that does not exist once the user says Yes
// and it could be made (else the reason is said); into a folder holding
// other things once the user says Yes.
bool CardTargetAccepted(const std::string& root);

}  // namespace lumi::onboard
