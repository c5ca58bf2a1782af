#pragma once

// "OnBoard Scheduler": the entries of one display (or all) over
// ScheduleWindowModel, with the commands that add, edit, cancel, delete,
// upload, preview and show details. StartPlugin shows it modally.

#include <QDialog>
#include <array>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolButton;
class QTreeWidget;

namespace lumi {
class DisplayDatabaseClass;
}

namespace lumi::onboard {

class clsScheduleAccess;
class ScheduleWindowModel;

class frmCurrentSchedule : public QDialog {
    Q_OBJECT

  public:
    explicit frmCurrentSchedule(QWidget* parent = nullptr);
    ~frmCurrentSchedule() override;

    clsScheduleAccess* obMasterSchedule = nullptr;
    std::string sDisplay;
    // Read from the display file when not set before showing.
    DisplayDatabaseClass* obDisplays = nullptr;

    ScheduleWindowModel* model() { return model_.get(); }

    // Commands.
    void AddNewEntry();
    void EditEntry();
    void CancelEntry();
    void DeleteEntry();
    void UploadToDisplay();
    void UploadToCompactFlash();
    void ShowPlayfileDetails();
    void PreviewEntryPlayfile();
    void PreviewAtTime();
    void ShowOptions();
    // The popup as the right button opens it at `row` (0: below the rows);
    // not shown, for callers that look at it.
    QMenu* preparePopup(int row);

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void load();
    void refresh();
    // A window this one opened has closed.
    void childClosed();
    void run(const char* where, void (frmCurrentSchedule::*command)());
    void doAddNewEntry();
    void doEditEntry();
    void doCancelEntry();
    void doDeleteEntry();
    void doUploadToDisplay();
    void doUploadToCompactFlash();
    void doShowPlayfileDetails();
    void doPreviewEntryPlayfile();
    void doPreviewAtTime();
    void doShowOptions();

    std::unique_ptr<ScheduleWindowModel> model_;
    std::unique_ptr<DisplayDatabaseClass> ownDisplays_;
    bool loaded_ = false;
    bool syncing_ = false;
    std::vector<std::array<std::string, 9>> shownRows_;  // what the list shows

    QComboBox* cmbDisplayList_;
    QTreeWidget* lstScheduleData_;
    QLabel* txtNoDisplaysHere_;
    QToolButton* cmdEditEntry_;
    QToolButton* cmdRemove_;
    QToolButton* cmdUploadCF_;
    QMenu* popup_;
    QAction* popDelete_;
    QAction* popEdit_;
    QAction* popDetails_;
    QAction* popPreview_;
};

}  // namespace lumi::onboard
