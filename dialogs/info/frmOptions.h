#pragma once

#include <QDialog>

namespace lumi {

class DisplayDatabaseClass;

class frmOptions : public QDialog {
    Q_OBJECT
  public:
    explicit frmOptions(DisplayDatabaseClass& disp, QWidget* parent = nullptr);
    bool Saved() const { return saved_; }

  private:
    DisplayDatabaseClass& disp_;
    bool saved_ = false;
};

}  // namespace lumi
