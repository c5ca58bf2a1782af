/*
 * Drives the login, password and plug-in manager dialogs as a user would, by filling boxes and
 * clicking buttons found by object name. Each test starts from the store that the fixture
 * prepares, and then checks the dialog's result, the message boxes that were recorded and what the
 * store holds afterwards. Modal dialogs are operated from a timer that fires inside their own
 * event loop. Two tests damage or block the store on purpose and undo that before they check the
 * outcome.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/RegAccess.h"
#include "pluginhost/clsLogin.h"
#include "pluginhost/dlgChangePwd.h"
#include "pluginhost/dlgLoadPlugins.h"
#include "pluginhost/frmLogin.h"
#include "pluginhost/tests/PluginHostTestSupport.h"
#include "pluginhost/users/PluginPassword.h"
#include "pluginhost/users/UserStore.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace lumi;

// Gives each test one ordinary user, Ann, with a plain stored password and a group that has
// privileges. The tests for hashing, letter case and the administrator rule all build on this
// user.
class LoginDialog : public lumi::test::PluginHostTest {
  protected:
    void SetUp() override {
        // The base class goes first, as the records below are written to the store of the test
        // environment.
        PluginHostTest::SetUp();
        clsUsers users;
        users.InsertUser("Ann");
        users.Password("Secret1");
        users.PwdSize(kPwdSizePlain);
        users.UserType(0);
        users.Group("Staff");
        ASSERT_TRUE(SaveCurrentUser(users));
        WriteGroupString("Staff", "Privileges", "11111111111");
    }

    // Static, so that the timer and factory lambdas can use it without a fixture object. A failed
    // ASSERT leaves just this helper: the test is marked as failed but goes on.
    static void type(QWidget& w, const char* box, const QString& text) {
        auto* edit = w.findChild<QLineEdit*>(box);
        ASSERT_NE(edit, nullptr) << box;
        edit->setText(text);
    }
    static void press(QWidget& w, const char* button) {
        auto* b = w.findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

TEST_F(LoginDialog, AcceptsAUserOfTheStore) {
    frmLogin form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "Login");
    // SetUp stored a single user, which makes one subkey.
    EXPECT_EQ(form.CountKey(kUsersKey), 1);
    // Name and password are typed in lower case against the stored "Ann" and "Secret1": neither
    // check depends on letter case.
    type(form, "txtUserName", "ann");
    type(form, "txtPassword", "secret1");
    EXPECT_EQ(form.findChild<QLineEdit*>("txtPassword")->echoMode(), QLineEdit::Password);
    lumi::test::screenshot(form, "login");
    press(form, "cmdOK");
    EXPECT_TRUE(form.LoginSucceeded);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(LoginDialog, StaysOpenAfterARefusal) {
    frmLogin form;
    form.show();
    // The name box is still empty at this press, which brings the first of the two messages; the
    // second comes from a known name with a wrong password.
    press(form, "cmdOK");
    type(form, "txtUserName", "Ann");
    type(form, "txtPassword", "wrong");
    press(form, "cmdOK");
    EXPECT_EQ(prompts(), (std::vector<std::string>{"Invalid User Name, try again!",
                                                   "Invalid Password, try again!"}));
    EXPECT_EQ(boxes->shown()[1].title, "Login");
    EXPECT_EQ(boxes->shown()[1].style, vbOKOnly);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.LoginSucceeded);
    // The refused password stays selected, ready to be typed over.
    EXPECT_EQ(form.findChild<QLineEdit*>("txtPassword")->selectedText(), "wrong");
    // The password is now right, so the refusal comes from the administrator rule alone: Ann's
    // user type is 0.
    form.bMustBeAdmin = true;
    type(form, "txtPassword", "Secret1");
    press(form, "cmdOK");
    EXPECT_FALSE(form.LoginSucceeded);
    press(form, "cmdCancel");
    EXPECT_FALSE(form.isVisible());
}

// What is typed reaches the password check whole: characters that
// Windows-1252 lacks are not all taken for "?".
TEST_F(LoginDialog, TypedPasswordsKeepEveryCharacter) {
    // Ann's password is six question marks, and six letters that Windows-1252 lacks are typed. If
    // the text were converted on the way, each letter would become "?" and the login would wrongly
    // pass.
    WriteUserBinary("Ann", "Pwd", hashPasswordIgnoringCase("??????"));
    WriteUserString("Ann", "EncType", kEncHashed);
    frmLogin form;
    form.show();
    type(form, "txtUserName", "Ann");
    type(form, "txtPassword", QStringLiteral("ЖЖЖЖЖЖ"));
    press(form, "cmdOK");
    EXPECT_FALSE(form.LoginSucceeded);

    clsUsers users;
    users.InsertUser("Ivan");
    // The reverse case: the stored password itself has six Cyrillic letters. Both wrong entries
    // are six characters long as well, so a lossy conversion would make all three equal.
    users.Password(hashTypedPassword("пароль"));
    users.PwdSize(kPwdSizeHashed);
    ASSERT_TRUE(SaveCurrentUser(users));
    type(form, "txtUserName", "Ivan");
    for (const QString& wrong : {QStringLiteral("ЖЖЖЖЖЖ"), QStringLiteral("??????")}) {
        type(form, "txtPassword", wrong);
        press(form, "cmdOK");
        EXPECT_FALSE(form.LoginSucceeded);
    }
    type(form, "txtPassword", QStringLiteral("пароль"));
    press(form, "cmdOK");
    EXPECT_TRUE(form.LoginSucceeded);
}

TEST_F(LoginDialog, AStoreThatCannotBeReadRefusesWithAMessage) {
    const std::filesystem::path file = RegistryStore::instance().folder() / "HKLM.reg";
    const std::string whole = lumi::test::readBytes(file);
    // Half of the file is cut off, so the store exists but cannot be read as a whole.
    lumi::test::writeBytes(file, whole.substr(0, whole.size() / 2));
    frmLogin form;
    form.show();
    type(form, "txtUserName", "Administrator");
    type(form, "txtPassword", "klimfoty");
    press(form, "cmdOK");
    // The result is saved and the file restored before the first check, so a failing ASSERT cannot
    // leave a damaged store behind.
    const bool succeeded = form.LoginSucceeded;
    lumi::test::writeBytes(file, whole);
    EXPECT_FALSE(succeeded);
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_NE(boxes->shown()[0].prompt.find("cannot be read"), std::string::npos);
    EXPECT_NE(boxes->shown()[0].prompt.find("HKLM.reg"), std::string::npos);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(LoginDialog, TheCheckShowsTheDialogWhenALoginIsDemanded) {
    SetRegValue("LumicueLite", "Password", "MainApp", "1");
    clsLogin login;
    login.Privilege(PrivTransmit);
    login.MustLogin(true);
    // Scheduled before LogIn, which does not return while the dialog is open. The timer fires in
    // the dialog's event loop, where the form is the active modal widget.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<frmLogin*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        type(*form, "txtUserName", "ANN");
        type(*form, "txtPassword", "SECRET1");
        press(*form, "cmdOK");
    });
    login.LogIn();
    EXPECT_TRUE(login.LoginSucceed());
    EXPECT_EQ(login.GroupName(), "Staff");
    // SetUp stored the password as plain text; after the successful login the record is marked as
    // hashed.
    EXPECT_EQ(ReadUserValue("Ann", "EncType", "String"), kEncHashed);

    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<frmLogin*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        press(*form, "cmdCancel");
    });
    // A cancelled second login clears the success but keeps the group name of the first one.
    login.LogIn();
    EXPECT_FALSE(login.LoginSucceed());
    EXPECT_EQ(login.GroupName(), "Staff");
}

TEST_F(LoginDialog, ChangingThePluginPassword) {
    dlgChangePwd dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Change Password");
    type(dialog, "txtOldPassword", "klimfoty");
    type(dialog, "txtNewPassword", "New");
    // Differs from the new password in letter case alone. The confirmation is compared exactly,
    // although the old password typed in capitals further down is accepted.
    type(dialog, "txtConfirmPassword", "NEW");
    lumi::test::screenshot(dialog, "change-password");
    press(dialog, "cmdChange");
    type(dialog, "txtOldPassword", "wrong");
    type(dialog, "txtConfirmPassword", "New");
    press(dialog, "cmdChange");
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown()[0].title, "Password confirmation error");
    EXPECT_EQ(boxes->shown()[0].prompt, "Passwords do not match");
    EXPECT_EQ(boxes->shown()[1].title, "Password error");
    // The dialog passes vbCritical + vbOKOnly; vbOKOnly is 0, so the sum equals vbCritical.
    EXPECT_EQ(boxes->shown()[1].style, vbCritical);
    EXPECT_TRUE(dialog.isVisible());
    // Neither refusal wrote anything to the store.
    EXPECT_EQ(GetPassword(), "");
    type(dialog, "txtOldPassword", "KLIMFOTY");
    press(dialog, "cmdChange");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(IsPasswordCorrect("new"));
    // What is stored is a hash and not the typed text.
    EXPECT_TRUE(isPasswordHash(GetPassword()));
}

// A change the store cannot take (a full disk, stood in for by a file-size
// limit) is reported and the dialog stays open with the old password kept.
TEST_F(LoginDialog, APasswordChangeThatCannotBeWrittenKeepsTheDialogOpen) {
    dlgChangePwd dialog;
    dialog.show();
    type(dialog, "txtOldPassword", "klimfoty");
    type(dialog, "txtNewPassword", "New");
    type(dialog, "txtConfirmPassword", "New");
    {
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        // A write beyond the file-size limit raises SIGXFSZ, which ends the process by default.
        // With the signal ignored the write fails with an error instead, and the dialog can report
        // it.
        const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        // Just the soft limit drops, to 1 byte. The hard limit stays as it was, because a process
        // without special rights could not raise it again. Limit and handler are put back right
        // after the press, before the checks and their output.
        rlimit full{1, old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &full);
        press(dialog, "cmdChange");
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, oldHandler);
    }
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "Password error");
    EXPECT_NE(boxes->shown()[0].prompt.find("could not be saved"), std::string::npos)
        << boxes->shown()[0].prompt;
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(GetPassword(), "");
    EXPECT_TRUE(IsPasswordCorrect("klimfoty"));
    // Nothing is typed again: the same entries succeed once the limit is gone, which shows that
    // the dialog kept them.
    press(dialog, "cmdChange");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(IsPasswordCorrect("new"));
}

// The host's windows: Escape and the close box leave what Cancel leaves (no
// login, the stored password unchanged, no plug-in loaded or unloaded).
TEST_F(LoginDialog, EscapeAndTheCloseBoxDoWhatCancelDoes) {
    // Each case gives a window's name, a function that builds it, one that reads the resulting
    // state as text, the name of its Cancel button and the state expected after leaving.
    const std::vector<lumi::test::CloseCase> windows{
        {"frmLogin",
         [] {
             auto w = std::make_unique<frmLogin>();
             // Valid entries are filled in on purpose: a way out that acted like OK would log in
             // and give "login=1".
             type(*w, "txtUserName", "ann");
             type(*w, "txtPassword", "secret1");
             return std::unique_ptr<QDialog>(std::move(w));
         },
         [](QDialog& w) {
             return "login=" + std::to_string(static_cast<frmLogin&>(w).LoginSucceeded);
         },
         "cmdCancel", "login=0"},
        {"dlgChangePwd",
         [] {
             auto w = std::make_unique<dlgChangePwd>();
             type(*w, "txtOldPassword", "");
             type(*w, "txtNewPassword", "Other2");
             type(*w, "txtConfirmPassword", "Other2");
             return std::unique_ptr<QDialog>(std::move(w));
         },
         [](QDialog&) { return "password=" + GetPassword(); }, "CancelButton",
         "password=" + GetPassword()},
        {"dlgLoadPlugins", [] { return std::unique_ptr<QDialog>(new dlgLoadPlugins); },
         [](QDialog& w) {
             // The state is the number of listed plug-ins.
             return "plug-ins=" +
                    std::to_string(static_cast<dlgLoadPlugins&>(w).model().items().size());
         },
         ""},
    };
    for (const lumi::test::CloseCase& c : windows) lumi::test::expectOneWayOut(c);
}

}  // namespace
