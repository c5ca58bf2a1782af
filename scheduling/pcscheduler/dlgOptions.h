#pragma once

// "Options": shows and changes the scheduler database's location.

#include <QDialog>

class QLineEdit;

namespace lumi::pcsched {

class dlgOptions : public QDialog {
    Q_OBJECT

  public:
    explicit dlgOptions(QWidget* parent = nullptr);

  private:
    QLineEdit* txtSchedulerDatabase_ = nullptr;
};

}  // namespace lumi::pcsched
