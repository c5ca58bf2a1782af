#pragma once

// The firmware job window: the display, the node and the status of one
// FirmwareJob, which starts when the window is first shown and hides the
// window when it ends. The window hosts the job's transmission control and
// the device-server finder.

#include <QDialog>
#include <memory>

#include "plugins/nyxFirmwarePlugin/FirmwareJob.h"

class QLabel;

namespace lumi {

class nyxDispTrans;
class nyxLANBoxFinder2;

class dlgHandleSignOption : public QDialog {
  public:
    explicit dlgHandleSignOption(QWidget* parent = nullptr);
    ~dlgHandleSignOption() override;

    FirmwareJob& job() { return *job_; }
    // Shows the window modally; true when the job succeeded uncancelled.
    bool ProcessOptions();
    std::string LastStatus() const { return job_->LastStatus(); }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void refresh();

    std::unique_ptr<nyxDispTrans> nyxDispTrans1_;
    nyxLANBoxFinder2* FindXPort_;
    std::unique_ptr<FirmwareJob> job_;
    bool activated_ = false;
    bool done_ = false;
    QLabel *lblDisplayName_, *lblID_, *lblStatus_;
};

}  // namespace lumi
