/*
 * Drives the real administration window, its dialogs and the plug-in host from the outside, by
 * widget and action names, and checks the lists, the message boxes and the store. Dialogs block
 * their caller, so a test first registers with whenShown what to do in the dialog and then
 * triggers the action; the expectations after the trigger run once the dialog has closed. Message
 * box answers are likewise queued beforehand. Each test starts from a store whose key was deleted,
 * so the defaults "Administrator" and "Guest" are what it finds.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "platform/widgets/WindowKit.h"
#include "pluginhost/nyxPluginMaster.h"
#include "pluginhost/users/LoginRules.h"
#include "pluginhost/users/PasswordHash.h"
#include "pluginhost/users/UserStore.h"
#include "plugins/nyxPasswordPLG/AdminWindows.h"
#include "tests/support/AccessKeys.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WhenShown.h"

using namespace lumi;

namespace {

using lumi::test::whenShown;

constexpr const char* kProgId = "nyxPasswordPLG.nyxPassword";

// Finds the action by object name, so the tests do not depend on menu captions. A missing action
// is recorded as a failure and the test goes on.
void trigger(QWidget* window, const char* action) {
    for (QAction* a : window->findChildren<QAction*>()) {
        if (a->objectName() == QLatin1String(action)) {
            a->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no action " << action;
}

// Requires exactly one match in the first column. ASSERT leaves only this helper, so on a failure
// the calling test continues with the old selection.
void select(QTreeWidget* list, const QString& name) {
    const auto found = list->findItems(name, Qt::MatchExactly, 0);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    list->setCurrentItem(found[0]);
}

// Returns the texts from top to bottom, so comparisons with it check the order of the rows as well
// as their content.
QStringList column(QTreeWidget* list, int c) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(c);
    return out;
}

// Only presses OK; if the login is refused the form stays open, and the caller has to cancel it.
void login(QWidget* w, const char* user, const char* password) {
    findNamed<QLineEdit>(w, "txtUserName")->setText(QString::fromLatin1(user));
    findNamed<QLineEdit>(w, "txtPassword")->setText(QString::fromLatin1(password));
    findNamed<QPushButton>(w, "cmdOK")->click();
}

class PasswordPluginTest : public testing::Test {
  protected:
    void SetUp() override {
        (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex");
        // The hash cost is a setting outside the fixture, so TearDown puts the default back for
        // tests that run later in the same process.
        setPasswordHashCost({1, 8192});
    }
    void TearDown() override { setPasswordHashCost(defaultPasswordHashCost()); }
    // Stands in for the message boxes: answer() supplies the reply to a coming question, and
    // shown() keeps what was displayed.
    ScopedScriptedMessageBoxes boxes;
};

// The user and group windows, filled in and then left: Escape and the close
// box leave what Cancel leaves (nothing to add).
TEST_F(PasswordPluginTest, EscapeAndTheCloseBoxDoWhatCancelDoes) {
    // Shared with the factories below because the dialogs hold a reference to this window's
    // UserAdmin, which has to outlive them.
    auto owner = std::make_shared<dlgNewPluginPwd>();
    owner->LoadData();
    const std::vector<test::CloseCase> windows{
        {"dlgNewUser",
         [owner] {
             auto w = std::make_unique<dlgNewUser>(owner->admin(), -1);
             // The entries would pass every check behind OK, so "ok=0" can only come from the way
             // the dialog was left.
             findNamed<QLineEdit>(w.get(), "txtUserName")->setText("ann");
             findNamed<QLineEdit>(w.get(), "txtPassword")->setText("Tulip7");
             findNamed<QLineEdit>(w.get(), "txtConfirmPassword")->setText("Tulip7");
             return std::unique_ptr<QDialog>(std::move(w));
         },
         [](QDialog& w) { return "ok=" + std::to_string(static_cast<dlgNewUser&>(w).bOk); },
         "CancelButton", "ok=0"},
        {"dlgGroup",
         [owner] {
             auto w = std::make_unique<dlgGroup>(owner->admin(), -1);
             findNamed<QLineEdit>(w.get(), "txtGroupName")->setText("Staff");
             return std::unique_ptr<QDialog>(std::move(w));
         },
         [](QDialog& w) { return "ok=" + std::to_string(static_cast<dlgGroup&>(w).bOk); },
         "CancelButton", "ok=0"},
    };
    for (const test::CloseCase& c : windows) test::expectOneWayOut(c);
}

TEST_F(PasswordPluginTest, EveryMenuEntryHasItsOwnAccessKey) {
    // Needs no LoadData: the menus are checked, not the lists.
    dlgNewPluginPwd window;
    const auto faults = lumi::test::accessKeyFaults(window);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST_F(PasswordPluginTest, AdministratorManagesUsersAndGroups) {
    dlgNewPluginPwd window;
    window.LoadData();
    window.show();
    auto* users = findNamed<QTreeWidget>(&window, "lstUsers");
    auto* groups = findNamed<QTreeWidget>(&window, "lstGroups");
    EXPECT_EQ(column(users, 0), QStringList{"Administrator"});
    EXPECT_EQ(column(groups, 0), QStringList{"Guest"});

    // A new group, then a new user in it.
    whenShown("dlgGroup", [](QWidget* d) {
        findNamed<QLineEdit>(d, "txtGroupName")->setText("Staff");
        // Item 1 is "Transmit", as the list counts from 0. One privilege out of eleven is what
        // gives the summary "Limited Access" below.
        findNamed<QListWidget>(d, "lstPrivileges")->item(1)->setCheckState(Qt::Checked);
        test::saveScreenshot(*d, "dlgGroup");
        findNamed<QPushButton>(d, "OKButton")->click();
    });
    trigger(&window, "mnuNewGroup");
    EXPECT_EQ(column(groups, 0), (QStringList{"Guest", "Staff"}));
    EXPECT_EQ(column(groups, 1).last(), QStringLiteral("Limited Access"));

    whenShown("dlgNewUser", [](QWidget* d) {
        findNamed<QLineEdit>(d, "txtUserName")->setText("ann");
        findNamed<QLineEdit>(d, "txtFullName")->setText("Ann Smith");
        findNamed<QLineEdit>(d, "txtPassword")->setText("Tulip7");
        // Differs from the password in letter case only, which the confirmation check lets
        // through.
        findNamed<QLineEdit>(d, "txtConfirmPassword")->setText("tulip7");
        auto* group = findNamed<QComboBox>(d, "cmbGroup");
        group->setCurrentText("Staff");
        test::saveScreenshot(*d, "dlgNewUser");
        findNamed<QPushButton>(d, "OKButton")->click();
    });
    trigger(&window, "mnuNewUser");
    EXPECT_EQ(column(users, 0), (QStringList{"Administrator", "ann"}));
    EXPECT_EQ(column(users, 1).last(), QStringLiteral("Staff"));
    // A third spelling in capitals is accepted too: letter case plays no part in the login.
    EXPECT_EQ(VerifyLogin("ann", "TULIP7", false), LoginVerdict::Accepted);

    // A second "Ann" in other letter case is refused, then named apart.
    whenShown("dlgNewUser", [this](QWidget* d) {
        // Both password boxes stay empty and therefore match, so the check gets as far as the
        // duplicate name.
        findNamed<QLineEdit>(d, "txtUserName")->setText("ANN");
        findNamed<QPushButton>(d, "OKButton")->click();
        EXPECT_EQ(boxes->shown().back().prompt,
                  "User Name already exists.\r\nPlease choose a different username");
        // A refused OK keeps the dialog open for a correction; without the Cancel below, the
        // trigger would not return.
        EXPECT_TRUE(d->isVisible());
        findNamed<QPushButton>(d, "CancelButton")->click();
    });
    trigger(&window, "mnuNewUser");
    EXPECT_EQ(column(users, 0).size(), 2);

    // Rename the user: the login takes the new name only.
    select(users, "ann");
    whenShown("dlgNewUser", [](QWidget* d) {
        // The box shows eight characters of code 255. They are left alone here, so the rename
        // keeps the stored password and the login below works with the old one.
        EXPECT_EQ(findNamed<QLineEdit>(d, "txtPassword")->text(), QString(8, QChar(0xFF)));
        findNamed<QLineEdit>(d, "txtUserName")->setText("Annie");
        findNamed<QPushButton>(d, "OKButton")->click();
    });
    trigger(&window, "mnuProperties");
    EXPECT_EQ(column(users, 0), (QStringList{"Administrator", "Annie"}));
    EXPECT_EQ(VerifyLogin("Annie", "tulip7", false), LoginVerdict::Accepted);
    EXPECT_NE(VerifyLogin("ann", "tulip7", false), LoginVerdict::Accepted);

    // The administrator cannot become an ordinary user nor be deleted.
    select(users, "Administrator");
    whenShown("dlgNewUser", [](QWidget* d) {
        // This is the only administrator, since the other user is an ordinary one, so the choice
        // is locked.
        EXPECT_FALSE(findNamed<QRadioButton>(d, "optUser")->isEnabled());
        EXPECT_TRUE(findNamed<QRadioButton>(d, "optAdmin")->isChecked());
        EXPECT_EQ(findNamed<QComboBox>(d, "cmbGroup")->currentText(),
                  QStringLiteral("Full Privileges"));
        findNamed<QPushButton>(d, "CancelButton")->click();
    });
    trigger(&window, "mnuProperties");
    // The cancelled edit leaves the selection on "Administrator". The refusal is the last box
    // shown, so no question about deleting follows it.
    trigger(&window, "mnuDelete");
    EXPECT_EQ(boxes->shown().back().prompt, "There must be at least one Administrator");

    // Rename the group: its user follows.
    select(groups, "Staff");
    whenShown("dlgGroup", [](QWidget* d) {
        findNamed<QLineEdit>(d, "txtGroupName")->setText("Crew");
        findNamed<QPushButton>(d, "OKButton")->click();
    });
    trigger(&window, "mnuGroupPrivilege");
    EXPECT_EQ(column(groups, 0), (QStringList{"Guest", "Crew"}));
    // The window has to refresh the user list as well as the group list, because renaming a group
    // changes the users in it.
    EXPECT_EQ(column(users, 1).last(), QStringLiteral("Crew"));
    EXPECT_EQ(UserGroup("Annie"), "Crew");

    // Guest is kept; a user is deleted after the question.
    select(groups, "Guest");
    trigger(&window, "mnuGroupDelete");
    EXPECT_EQ(boxes->shown().back().title, "Delete Validation");
    select(users, "Annie");
    // Queued before the trigger, because the question is asked while the action is running.
    boxes->answer(vbYes);
    trigger(&window, "mnuDelete");
    EXPECT_EQ(boxes->shown().back().prompt, "Are you sure you want to delete user Annie");
    EXPECT_EQ(column(users, 0), QStringList{"Administrator"});

    // Nothing selected: the commands do nothing.
    users->setCurrentItem(nullptr);
    // No handler is registered for a dialog here, so one that opened by mistake would have nothing
    // to close it.
    trigger(&window, "mnuProperties");
    trigger(&window, "mnuDelete");

    test::saveScreenshot(window, "dlgNewPluginPwd");
}

TEST_F(PasswordPluginTest, ProtectionSwitchWaitsForOkOrExit) {
    // Written before LoadData, which takes the check box's state from the store.
    SetRegValue("LumicueLite", "Password", "MainApp", "1");
    dlgNewPluginPwd window;
    window.LoadData();
    window.show();
    auto* main = findNamed<QCheckBox>(&window, "chkMainApp");
    EXPECT_TRUE(main->isChecked());
    // Clears the box in the window only; the store keeps "1" until the question on leaving is
    // answered with Yes.
    main->click();
    boxes->answer(vbNo);
    window.mnuExit_Click();
    EXPECT_EQ(boxes->shown().back().title, "Save and exit");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(GetRegValue("LumicueLite", "Password", "MainApp", ""), "1");
    // The same window is shown again with its box still cleared, so this time Yes writes "0".
    window.show();
    boxes->answer(vbYes);
    window.mnuExit_Click();
    EXPECT_EQ(GetRegValue("LumicueLite", "Password", "MainApp", ""), "0");
    // Esc does not close it.
    window.show();
    // Sent to the main window, where Escape must do nothing, unlike in the user and group dialogs.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(PasswordPluginTest, ThroughTheHostOnlyAnAdministratorOpensTheWindow) {
    nyxPluginMaster host;
    ASSERT_TRUE(host.RegisterPlugin(LUMI_PASSWORD_MODULE));
    {
        // This UserAdmin is gone before the host starts; the new user reaches the login through
        // the store alone.
        UserAdmin admin;
        admin.load();
        ASSERT_TRUE(admin.addUser({"Clerk", "", "pw", "pw", false, "Guest"}));
    }
    bool opened = false;
    // Stays registered through both starts: it must not fire during the refused login and must
    // fire after the accepted one. QPointer turns null if the timer is deleted elsewhere, so the
    // delete further down is then harmless.
    QPointer<QTimer> watch = whenShown("dlgNewPluginPwd", [&](QWidget* w) {
        opened = true;
        findNamed<QPushButton>(w, "cmdOK")->click();
    });
    // An ordinary user is refused; the login is then cancelled.
    whenShown("frmLogin", [](QWidget* w) {
        // The right password is not enough, as the plug-in asks for an administrator. The form is
        // still there afterwards and has to be cancelled.
        login(w, "Clerk", "pw");
        findNamed<QPushButton>(w, "cmdCancel")->click();
    });
    host.ExecuteMainStart(kProgId);
    EXPECT_FALSE(opened);

    whenShown("frmLogin", [](QWidget* w) { login(w, "Administrator", "klimfoty"); });
    host.ExecuteMainStart(kProgId);
    EXPECT_TRUE(opened);
    delete watch.data();

    // StartFrameFeature asks for the login too.
    bool asked = false;
    // Cancelling is enough here: the test wants to know only that the login appears, not what
    // follows it.
    whenShown("frmLogin", [&](QWidget* w) {
        asked = true;
        findNamed<QPushButton>(w, "cmdCancel")->click();
    });
    QObject* frame = nullptr;
    host.ExecuteFrameMethod(kProgId, frame);
    EXPECT_TRUE(asked);
}

}  // namespace
