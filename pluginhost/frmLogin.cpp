/*
 * Asks for a user name and password and lets VerifyLogin judge them. The caller sets bMustBeAdmin
 * before the dialog runs and reads LoginSucceeded afterwards. OK closes the dialog just for an
 * accepted login; the other verdicts show a message and return to the open form, so the user can
 * try again until Cancel.
 */
#include "pluginhost/frmLogin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/MessageBox.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/CenterForm.h"
#include "pluginhost/users/LoginRules.h"
#include "pluginhost/users/UserStore.h"

namespace lumi {

frmLogin::frmLogin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    // The flags are spelled out so that the title bar carries a close button and no others; the
    // fixed-size hint has an effect on Windows, and the layout's size constraint below fixes the
    // size elsewhere too.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    auto* lblUserName = new QLabel(QStringLiteral("&User Name:"), this);
    lblUserName->setObjectName(QStringLiteral("lblLabels0"));
    txtUserName_ = new QLineEdit(this);
    txtUserName_->setObjectName(QStringLiteral("txtUserName"));
    // The buddy makes the & in the label work: Alt+U moves to this box, and Alt+P to the password
    // box.
    lblUserName->setBuddy(txtUserName_);
    auto* lblPassword = new QLabel(QStringLiteral("&Password:"), this);
    lblPassword->setObjectName(QStringLiteral("lblLabels1"));
    txtPassword_ = new QLineEdit(this);
    txtPassword_->setObjectName(QStringLiteral("txtPassword"));
    txtPassword_->setEchoMode(QLineEdit::Password);
    txtPassword_->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    lblPassword->setBuddy(txtPassword_);

    cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setDefault(true);
    cmdCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(lblUserName, 0, 0);
    grid->addWidget(txtUserName_, 0, 1);
    grid->addWidget(lblPassword, 1, 0);
    grid->addWidget(txtPassword_, 1, 1);
    grid->setColumnMinimumWidth(1, 200);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOK_, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);
    // The size is settled before centring, so that the position is worked out from the final size.
    adjustSize();
    CenterForm(*this);
}

// The lumi:: prefix is needed: without it the name would find this member, which would call itself
// without end.
int16_t frmLogin::CountKey(const std::string& key) const { return lumi::CountKey(key); }

std::string frmLogin::userName() const { return fromQString(txtUserName_->text()); }

// Both fields are read afresh at each press, so a corrected entry is judged without reopening the
// form. `reason` is used for an unreadable store alone, where it goes into the message.
void frmLogin::cmdOK_Click() {
    std::string reason;
    switch (VerifyLogin(userName(), txtPassword_->text().toStdString(), bMustBeAdmin, &reason)) {
        case LoginVerdict::Accepted:
            LoginSucceeded = true;
            accept();
            return;
        case LoginVerdict::InvalidUserName:
            LoginSucceeded = false;
            MsgBox("Invalid User Name, try again!", vbOKOnly, "Login");
            return;
        case LoginVerdict::StoreUnreadable:
            LoginSucceeded = false;
            MsgBox(StoreUnreadableMessage(reason), vbCritical + vbOKOnly, "Login");
            return;
        case LoginVerdict::InvalidPassword:
            MsgBox("Invalid Password, try again!", vbOKOnly, "Login");
            // The refused password is selected, so the next key typed replaces it.
            txtPassword_->setFocus();
            txtPassword_->selectAll();
            return;
    }
}

void frmLogin::cmdCancel_Click() {
    LoginSucceeded = false;
    reject();
}

}  // namespace lumi
