/*
 * Wraps a MainSchedulerModel in a dialog whose event() override starts the model's first
 * activation; callers get the model through model() for reading only.
 */
#pragma once

// "PC-Scheduler Plugin Interface": the plug-in's main window.

#include <QDialog>

#include "scheduling/pcscheduler/MainSchedulerModel.h"

namespace lumi::pcsched {

class dlgMainScheduler : public QDialog {
    Q_OBJECT

  public:
    explicit dlgMainScheduler(QWidget* parent = nullptr);
    const MainSchedulerModel& model() const { return model_; }

  protected:
    bool event(QEvent* e) override;

  private:
    void viewMasterSchedule();
    MainSchedulerModel model_;
};

}  // namespace lumi::pcsched
