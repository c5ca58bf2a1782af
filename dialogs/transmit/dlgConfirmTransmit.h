#pragma once

// "Confirm Transmit": a display on scheduler mode; transmit anyway, add the
// playfile to its schedule instead, or skip it.

#include <QDialog>

#include "dialogs/transmit/modConfirm.h"

class QLabel;
class QPushButton;

namespace lumi {

class dlgConfirmTransmit : public QDialog {
    Q_OBJECT
  public:
    dlgConfirmTransmit(ConfirmDialogModel& model, QWidget* parent = nullptr);
    // Shows the model's question modally; its answer (2 when closed).
    static int Ask(ConfirmDialogModel& model);

  private:
    ConfirmDialogModel& model_;
};

}  // namespace lumi
