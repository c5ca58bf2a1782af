/*
 * Lets the user replace the password kept for one settings section. The constructor builds three
 * masked boxes and two buttons; Change runs cmdChange_Click, which compares the two new entries
 * and leaves the check of the old password and the writing to ChangePassword. A successful change
 * closes the dialog as accepted, while each refusal shows a message and leaves it open for another
 * try.
 */
#include "pluginhost/dlgChangePwd.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "platform/MessageBox.h"
#include "platform/qt/QtText.h"
#include "pluginhost/users/PluginPassword.h"

namespace lumi {
namespace {
// The mask character 42 is the asterisk. The tests find the boxes by object name, so a rename here
// breaks them. `parent` owns the box and deletes it.
QLineEdit* passwordBox(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    box->setMinimumWidth(180);
    return box;
}
}  // namespace

dlgChangePwd::dlgChangePwd(std::string section, QWidget* parent)
    : QDialog(parent), section_(std::move(section)) {
    setObjectName(QStringLiteral("dlgChangePwd"));
    setWindowTitle(QStringLiteral("Change Password"));
    txtOldPassword_ = passwordBox(this, "txtOldPassword");
    txtNewPassword_ = passwordBox(this, "txtNewPassword");
    txtConfirmPassword_ = passwordBox(this, "txtConfirmPassword");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Old Password:"), txtOldPassword_);
    form->addRow(QStringLiteral("New Password:"), txtNewPassword_);
    form->addRow(QStringLiteral("Confirm Password:"), txtConfirmPassword_);
    auto* cmdChange = new QPushButton(QStringLiteral("Change"), this);
    cmdChange->setObjectName(QStringLiteral("cmdChange"));
    cmdChange->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdChange);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(cmdChange, &QPushButton::clicked, this, &dlgChangePwd::cmdChange_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void dlgChangePwd::cmdChange_Click() {
    // The comparison is exact: "New" against "NEW" stops here, before ChangePassword is called.
    if (txtNewPassword_->text() != txtConfirmPassword_->text()) {
        MsgBox("Passwords do not match", vbCritical + vbOKOnly, "Password confirmation error");
        return;
    }
    // A false answer has two causes, and `error` tells them apart: text in it means the store
    // failed, an empty one that the old password was refused. That is why it is tested before the
    // last message.
    std::string error;
    if (ChangePassword(txtOldPassword_->text().toStdString(), txtNewPassword_->text().toStdString(),
                       section_, &error)) {
        accept();
        return;
    }
    // The store could not be read or written: the dialog stays with what was typed.
    if (!error.empty()) {
        MsgBox(error, vbCritical + vbOKOnly, "Password error");
        return;
    }
    MsgBox("The old password does not match the stored password.", vbCritical + vbOKOnly,
           "Password error");
}

}  // namespace lumi
