/*
 * Lets an administrator edit users and groups through one Qt window that owns a UserAdmin and
 * lends it, read-only, to a user dialog and a group dialog. A dialog can look into the models
 * through that reference but has no way to change them; what was entered comes back through bOk
 * and fields(). LoadData has to run before the window is shown, as the plug-in class does, because
 * the models start empty.
 */
#pragma once

// The password plug-in's windows: the user and group administration window
// and its user and group dialogs, thin over UserAdmin.

#include <QDialog>

#include "plugins/nyxPasswordPLG/UserAdmin.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QRadioButton;
class QTreeWidget;

namespace lumi {

inline constexpr const char* kPasswordTitle = "nyxPasswordPLG";
inline constexpr const char* kPasswordDescription = "To password protect lumicue.";

class dlgNewUser : public QDialog {
  public:
    // iUserIndex is the model position of the user being edited, counted from 1, or -1 for a new
    // one; UserAdmin::checkUser takes the same convention.
    dlgNewUser(const UserAdmin& admin, int16_t iUserIndex, QWidget* parent = nullptr);

    // Stays false when the dialog is left by Cancel, Escape or the close box, so test it before
    // using fields().
    bool bOk = false;
    // Fills the fields; `mayBeOrdinary` false disables "Ordinary User".
    void fill(const UserFields& f, bool mayBeOrdinary);
    UserFields fields() const;

  private:
    void OKButton_Click();
    void chooseAdministrator(bool on);

    // A reference, not a copy: the UserAdmin must outlive the dialog.
    const UserAdmin& admin_;
    int16_t index_;
    QLineEdit* txtUserName_;
    QLineEdit* txtFullName_;
    QLineEdit* txtPassword_;
    QLineEdit* txtConfirmPassword_;
    QCheckBox* chkShowPwd_;
    QRadioButton* optUser_;
    QRadioButton* optAdmin_;
    QComboBox* cmbGroup_;
};

class dlgGroup : public QDialog {
  public:
    dlgGroup(const UserAdmin& admin, int16_t iGroupIndex, QWidget* parent = nullptr);

    bool bOk = false;
    void fill(const GroupFields& f);
    GroupFields fields() const;

  private:
    void OKButton_Click();

    const UserAdmin& admin_;
    int16_t index_;
    QLineEdit* txtGroupName_;
    QListWidget* lstPrivileges_;
};

class dlgNewPluginPwd : public QDialog {
  public:
    explicit dlgNewPluginPwd(QWidget* parent = nullptr);

    void LoadData();
    [[nodiscard]] bool SaveData();

    const UserAdmin& admin() const { return admin_; }

    void mnuNewUser_Click();
    void mnuProperties_Click();
    void mnuDelete_Click();
    void mnuNewGroup_Click();
    void mnuGroupPrivilege_Click();
    void mnuGroupDelete_Click();
    void mnuExit_Click();
    void cmdOK_Click();

  protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape must not close this window, unlike the two dialogs, where it acts as Cancel.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void fillLists();
    static void showMessage(const AdminMessage& m);
    void reportStore(const std::string& error) const;

    UserAdmin admin_;
    QTreeWidget* lstUsers_;
    QTreeWidget* lstGroups_;
    QCheckBox* chkMainApp_;
    QMenu* mnuUser_;
    QMenu* mnuGroup_;
};

}  // namespace lumi
