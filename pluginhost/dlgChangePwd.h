#pragma once

// Changes the plug-in password after the old one is given.

#include <QDialog>
#include <string>

class QLineEdit;

namespace lumi {

class dlgChangePwd : public QDialog {
    Q_OBJECT

  public:
    // `section`: the settings section whose password is changed.
    explicit dlgChangePwd(std::string section = "PluginCTL", QWidget* parent = nullptr);

  private:
    void cmdChange_Click();

    std::string section_;
    QLineEdit* txtOldPassword_;
    QLineEdit* txtNewPassword_;
    QLineEdit* txtConfirmPassword_;
};

}  // namespace lumi
