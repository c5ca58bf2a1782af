#pragma once

// "Display Control": the firmware update list over DispUpdaterModel; the run
// starts when the window is first shown; right click offers "Retry!".

#include <QDialog>

#include "plugins/nyxFirmwarePlugin/DispUpdaterModel.h"

class QMenu;
class QPushButton;
class QTreeWidget;

namespace lumi {

class dlgDispUpdater : public QDialog {
  public:
    // `runJob`: the job window's run (tests give their own).
    dlgDispUpdater(const FirmwareRun& run, DispUpdaterModel::JobRunner runJob = {},
                   QWidget* parent = nullptr);
    DispUpdaterModel& model() { return model_; }
    // The job window's run.
    static DispUpdaterModel::JobOutcome runJobWindow(const FirmwareRun& run,
                                                     DisplayDatabaseClass& list, QWidget* owner);

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void refresh();

    DispUpdaterModel model_;
    bool activated_ = false;
    QTreeWidget* lstvDisplayStatus_;
    QPushButton* cmdClose_;
    QMenu* mnuPopup_;
};

}  // namespace lumi
