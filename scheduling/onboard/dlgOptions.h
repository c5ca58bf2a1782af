#pragma once

// The Options dialog: which schedule database the scheduler uses. The caller
// sets obOptions and shows it modally; "Done" stores the path in obOptions
// and the registry, any other close stores nothing.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace lumi::onboard {

class clsOnBoardSettings;

class dlgOptions : public QDialog {
    Q_OBJECT

  public:
    explicit dlgOptions(QWidget* parent = nullptr);

    clsOnBoardSettings* obOptions = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void cmdChange_Click();
    void cmdDone_Click();

    QTabWidget* SSTab1_;
    QLabel* lblDatabase_;
    QLineEdit* txtDatabase_;
    QPushButton* cmdChange_;
    QPushButton* cmdDone_;
    bool loaded_ = false;
};

}  // namespace lumi::onboard
