#pragma once

// The login dialog: user name and password checked against the user store
// (VerifyLogin). OK stays open after a refusal, with its message; Cancel
// closes with LoginSucceeded False.

#include <QDialog>
#include <cstdint>
#include <string>

class QLineEdit;
class QPushButton;

namespace lumi {

class frmLogin : public QDialog {
    Q_OBJECT

  public:
    explicit frmLogin(QWidget* parent = nullptr);

    bool LoginSucceeded = false;  // result
    bool bMustBeAdmin = false;    // input: only an administrator may pass

    // Number of subkeys of HKEY_LOCAL_MACHINE\key; 0 when it cannot be opened.
    int16_t CountKey(const std::string& key) const;
    // The text of the user-name box.
    std::string userName() const;

  private:
    void cmdOK_Click();
    void cmdCancel_Click();

    QLineEdit* txtUserName_;
    QLineEdit* txtPassword_;
    QPushButton* cmdOK_;
    QPushButton* cmdCancel_;
};

}  // namespace lumi
