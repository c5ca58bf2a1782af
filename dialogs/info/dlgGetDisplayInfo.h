#pragma once

#include <QDialog>

namespace lumi {

class DisplayDatabaseClass;

class dlgGetDisplayInfo : public QDialog {
    Q_OBJECT
  public:
    explicit dlgGetDisplayInfo(DisplayDatabaseClass& disp, QWidget* parent = nullptr);
    bool UpdateDisplayData = false;

  private:
    DisplayDatabaseClass& disp_;
};

}  // namespace lumi
