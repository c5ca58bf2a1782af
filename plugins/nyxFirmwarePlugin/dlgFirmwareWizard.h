#pragma once

// "Firmware Update Wizard": five pages beside a navigation picture with one
// node per page, over FirmwareWizardModel.

#include <QDialog>

#include "plugins/nyxFirmwarePlugin/FirmwareWizardModel.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;

namespace lumi {

class dlgFirmwareWizard : public QDialog {
  public:
    // `services` replaces the window's own chooser, file dialog and update
    // list where given (tests).
    explicit dlgFirmwareWizard(FirmwareWizardModel::Services services = {},
                               QWidget* parent = nullptr);
    FirmwareWizardModel& model() { return model_; }
    void refresh();
    // The node under a point of the navigation picture, 0 for none.
    int nodeAt(const QPoint& at) const;

  private:
    void run(const char* where, const std::function<void()>& body);

    FirmwareWizardModel model_;
    QStackedWidget* tabs_;
    int shownPage_ = 0;  // the page the focus was placed on
    QWidget* picNavTree_;
    QRadioButton *optJustResetDisplays_, *opLoadFirmware_;
    QTreeWidget* lstvDisplays_;
    QLabel *lblSignMismatchWarning_, *lblFirmwareFileNotification_, *lblFinishLoadFirmware_;
    QWidget* picFirmwareFileSect_;
    QLineEdit* txtFirmwareFilename_;
    QCheckBox* chkUseExternalApp_;
    QPushButton *cmdBack_, *cmdNext_, *cmdFinish_;
};

}  // namespace lumi
