/*
 * Checks the login rules against a store holding accounts in several password forms. VerifyLogin
 * judges a typed name and password; DecideLogin adds the protection setting, the current group and
 * a login dialog, which the tests replace by a callback that returns a user name or nothing. The
 * steps share the stored values, so a password form upgraded or a group recorded by one call is
 * what the next call reads.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "platform/Text.h"
#include "pluginhost/users/EncodePassword.h"
#include "pluginhost/users/LoginRules.h"
#include "pluginhost/users/PasswordScrambler.h"
#include "pluginhost/users/tests/UsersTestSupport.h"

namespace {

using namespace lumi;

class LoginStore : public lumi::test::UserStoreTest {
  protected:
    void SetUp() override {
        UserStoreTest::SetUp();
        // The scrambling key is the name in capitals for Enc2 and the name as stored for Enc1,
        // which is why "aNN" can log in as Ann while "CY" cannot log in as Cy.
        addUser("Ann", "Enc2", ScrambleText("Secret1", "ANN"), "1", "Full Privileges");
        addUser("Cy", "Enc1", ScrambleText("pw3", "Cy"), "0", "Staff");
        // With no EncType, the stored text is the password's length followed by the digest of its
        // upper-case form: 12 for LONGPASSWORD, 4 for ABCD. The types "1.4" and "abc" are there
        // for the administrator checks.
        addUser("Bob", "", "12" + EncodePassword("LONGPASSWORD"), "1.4", "Staff");
        addUser("Dee", "", "4" + EncodePassword("ABCD"), "abc", "Staff");
        addUser("Eve", kEncHashed, hashPasswordIgnoringCase("EvePw"), "0", "Staff");
        // No group "Nowhere" is ever added, so Gus belongs to a group that has no stored
        // privileges.
        addUser("Gus", "Enc2", ScrambleText("gus", "GUS"), "0", "Nowhere");
        // Ten ones, while other tests store eleven digits: the string ends before the privilege
        // PrivAdvancedOptions asks for.
        addGroup("Staff", "1111111111");
        addGroup("Blank", "");
    }
};

struct Typed {
    const char* name;
    const char* user;
    const char* password;
    bool mustBeAdmin;
    LoginVerdict verdict;
};

// SetUp writes the users again before each case, so an account whose form was upgraded by an
// accepted login does not carry over to the next one.
class VerifyLogins : public LoginStore, public ::testing::WithParamInterface<Typed> {};

TEST_P(VerifyLogins, Decide) {
    const Typed& t = GetParam();
    EXPECT_EQ(VerifyLogin(t.user, t.password, t.mustBeAdmin), t.verdict);
}

constexpr auto A = LoginVerdict::Accepted;
constexpr auto P = LoginVerdict::InvalidPassword;
constexpr auto U = LoginVerdict::InvalidUserName;

// An unknown user gets the same verdict as a wrong password; only an empty name is told apart.
// When an administrator is needed, type "1.4" counts as 1 and passes, while "0" and "abc" are
// refused even with the right password. The built-in administrator is refused here because the
// store has users.
INSTANTIATE_TEST_SUITE_P(
    Cases, VerifyLogins,
    ::testing::Values(Typed{"Enc2AnyNameCase", "aNN", "secret1", false, A},
                      Typed{"Enc2WrongPassword", "Ann", "Secret2", false, P},
                      Typed{"Enc1NameAsStored", "Cy", "PW3", false, A},
                      Typed{"Enc1NameInOtherCase", "CY", "pw3", false, P},
                      Typed{"OldDigestShort", "Dee", "abcd", false, A},
                      Typed{"OldDigestLongPassword", "Bob", "longpassword", false, A},
                      Typed{"OldDigestWrong", "Bob", "longpassworx", false, P},
                      Typed{"HashedForm", "Eve", "EVEPW", false, A},
                      Typed{"HashedWrong", "Eve", "evepx", false, P},
                      Typed{"UnknownUser", "Zed", "", false, P},
                      Typed{"EmptyUserName", "", "x", false, U},
                      Typed{"AdminNeededTypeZero", "Cy", "pw3", true, P},
                      Typed{"AdminNeededTypeOnePointFour", "Bob", "LONGPASSWORD", true, A},
                      Typed{"AdminNeededTypeText", "Dee", "ABCD", true, P},
                      Typed{"BuiltInAdministratorWhileUsersExist", "Administrator", "KLIMFOTY",
                            false, P}),
    [](const auto& i) { return std::string(i.param.name); });

class EmptyStore : public lumi::test::UserStoreTest {};

// The built-in administrator logs in without a group, so a check for a particular privilege fails.
// It passes when no privilege is asked for, or when an administrator is demanded, even for
// PrivAdvancedOptions.
TEST_F(EmptyStore, TheBuiltInAdministratorHasNoGroup) {
    protection(true);
    auto admin = [](bool) -> std::optional<std::string> { return std::string("Administrator"); };
    LoginDecision withPrivilege = DecideLogin({PrivAddDisplay, true, false, true}, admin);
    EXPECT_FALSE(withPrivilege.succeed);
    EXPECT_EQ(withPrivilege.groupName.value_or("<none>"), "");
    EXPECT_TRUE(DecideLogin({PrivNone, true, false, true}, admin).succeed);
    EXPECT_TRUE(DecideLogin({PrivAdvancedOptions, false, true, true}, admin).succeed);
    // Messages were allowed in all three calls, yet a refusal that follows a login shows no box.
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(EmptyStore, OnlyTheBuiltInAdministratorPasses) {
    EXPECT_EQ(VerifyLogin("administrator", "klimfoty", true), A);
    EXPECT_EQ(VerifyLogin("Admin", "klimfoty", false), P);
    // With no users stored, an empty name is a wrong password and not an invalid user name, unlike
    // in the table above.
    EXPECT_EQ(VerifyLogin("", "klimfoty", false), P);
    // A stored default replaces the built-in password instead of adding a second one, so the old
    // text must stop working.
    SetRegValue("LumicueLite", "Password", "DefaultAdminPassword", "Other");
    EXPECT_EQ(VerifyLogin("Administrator", "klimfoty", false), P);
    EXPECT_EQ(VerifyLogin("Administrator", "OTHER", false), A);
    // The default may also be stored as a hash, and letter case is still ignored.
    SetRegValue("LumicueLite", "Password", "DefaultAdminPassword",
                hashPasswordIgnoringCase("third"));
    EXPECT_EQ(VerifyLogin("Administrator", "Third", false), A);
}

// Each account logs in twice: the first login is checked against the old form and replaces it, the
// second has only the hash to go by.
TEST_F(LoginStore, OldFormsAreStoredAsHashesAfterTheFirstLogin) {
    for (auto [user, password] :
         {std::pair{"Ann", "Secret1"}, {"Cy", "pw3"}, {"Bob", "longpassword"}}) {
        ASSERT_EQ(VerifyLogin(user, password, false), A) << user;
        EXPECT_EQ(ReadUserValue(user, "EncType", "String"), kEncHashed) << user;
        std::string stored = ReadUserValue(user, "Pwd", "Array");
        EXPECT_TRUE(isPasswordHash(stored));
        EXPECT_EQ(stored.find(password), std::string::npos);
        // The hash must not be the scrambled text in disguise: undoing the scrambling with the
        // Enc2 key may not bring the password back.
        EXPECT_NE(UnscrambleText(stored, toUpper(user)), password);
        EXPECT_EQ(VerifyLogin(user, password, false), A) << user;
        EXPECT_EQ(VerifyLogin(user, "wrong", false), P) << user;
    }
    // The upgrade changes the password values and keeps the rest of the record.
    EXPECT_EQ(ReadUserValue("Cy", "Group", "String"), "Staff");
    // A refused login must not rewrite anything, or a wrong password would be stored as the new
    // one.
    EXPECT_EQ(VerifyLogin("Gus", "wrong", false), P);
    EXPECT_EQ(ReadUserValue("Gus", "EncType", "String"), "Enc2");
}

// One row of the privilege table: the stored settings, the request, what the dialog answers, and
// the expected decision with its visible effects.
struct Check {
    const char* name;
    const char* mainApp;      // nullptr: not stored
    const char* currentPriv;  // nullptr: not stored
    Privileges privilege;
    bool mustLogin, mustBeAdmin, showMessage;
    const char* dialogUser;  // nullptr: the dialog is cancelled
    bool succeed;
    const char* group;  // nullptr: not decided
    bool dialogShown, messageShown;
};

class PrivilegeChecks : public LoginStore, public ::testing::WithParamInterface<Check> {};

TEST_P(PrivilegeChecks, Decide) {
    const Check& c = GetParam();
    if (c.mainApp) SetRegValue("LumicueLite", "Password", "MainApp", c.mainApp);
    // A row with nullptr here leaves the current group unrecorded, and those rows expect "Guest".
    if (c.currentPriv) RecordCurrentPrivilegeGroup(c.currentPriv);
    bool shown = false, asAdmin = false;
    // Stands in for the login dialog. It notes that it was called and with which flag, so the test
    // can tell a decision made without a login from one made after it.
    auto dialog = [&](bool mustBeAdmin) -> std::optional<std::string> {
        shown = true;
        asAdmin = mustBeAdmin;
        return c.dialogUser ? std::optional<std::string>(c.dialogUser) : std::nullopt;
    };
    LoginDecision d = DecideLogin({c.privilege, c.mustLogin, c.mustBeAdmin, c.showMessage}, dialog);
    EXPECT_EQ(d.succeed, c.succeed);
    // A cancelled dialog must leave the group unset, which differs from the empty group of a user
    // who has none.
    if (c.group) {
        EXPECT_EQ(d.groupName.value_or("<none>"), c.group);
    } else {
        EXPECT_FALSE(d.groupName);
    }
    EXPECT_EQ(shown, c.dialogShown);
    if (shown) {
        EXPECT_EQ(asAdmin, c.mustBeAdmin);
    }
    EXPECT_EQ(!boxes->shown().empty(), c.messageShown);
    if (c.messageShown) {
        EXPECT_EQ(boxes->shown()[0].title, "Restricted Area");
        EXPECT_EQ(boxes->shown()[0].style, vbExclamation);
    }
}

// Protection is on for "1", " 1", "01" and "1.0", and off when the value is absent, "0", "2" or
// "yes". Off means success as "Guest" without a dialog, even if a login was asked for, unless an
// administrator is required. An existing group with an empty string passes, while a missing group
// fails unless the privilege is PrivNone. The message box belongs to refusals without a dialog,
// and only when showMessage is set.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrivilegeChecks,
    ::testing::Values(Check{"OffAbsent", nullptr, "Staff", PrivAdvancedOptions, true, false, true,
                            "Cy", true, "Guest", false, false},
                      Check{"OffTwo", "2", "Staff", PrivAdvancedOptions, false, false, true,
                            nullptr, true, "Guest", false, false},
                      Check{"OffText", "yes", nullptr, PrivTransmit, true, false, true, nullptr,
                            true, "Guest", false, false},
                      Check{"OnLeadingBlank", " 1", "Staff", PrivTransmit, false, false, true,
                            nullptr, true, "Staff", false, false},
                      Check{"OnZeroOne", "01", "Staff", PrivAdvancedOptions, false, false, true,
                            nullptr, false, "Staff", false, true},
                      Check{"OnOnePointZero", "1.0", "Staff", PrivAdvancedOptions, false, false,
                            false, nullptr, false, "Staff", false, false},
                      Check{"OnEmptyString", "1", "Blank", PrivManagePlugin, false, false, true,
                            nullptr, true, "Blank", false, false},
                      Check{"OnMissingGroup", "1", "Nowhere", PrivManagePlugin, false, false, true,
                            nullptr, false, "Nowhere", false, true},
                      Check{"OnNoCurrentNoGuestKey", "1", nullptr, PrivTransmit, false, false, true,
                            nullptr, false, "Guest", false, true},
                      Check{"OnMissingGroupNoPrivilege", "1", "Nowhere", PrivNone, false, false,
                            true, nullptr, true, "Nowhere", false, false},
                      Check{"OnFullPrivilegesNoKey", "1", "Full Privileges", PrivAdvancedOptions,
                            false, false, true, nullptr, true, "Full Privileges", false, false},
                      Check{"OnLoginFullPrivileges", "1", nullptr, PrivManagePlugin, true, false,
                            true, "ann", true, "Full Privileges", true, false},
                      Check{"OnLoginStaffEleventh", "1", nullptr, PrivAdvancedOptions, true, false,
                            true, "cy", false, "Staff", true, false},
                      Check{"OnLoginStaffTenth", "1", nullptr, PrivTransmit, true, false, true,
                            "cy", true, "Staff", true, false},
                      Check{"OnLoginMissingGroup", "1", nullptr, PrivAddDisplay, true, false, true,
                            "Gus", false, "Nowhere", true, false},
                      Check{"OnLoginBlankGroup", "1", nullptr, PrivAddDisplay, true, false, true,
                            "Nobody", false, "", true, false},
                      Check{"OnLoginCancelled", "1", nullptr, PrivAddDisplay, true, false, true,
                            nullptr, false, nullptr, true, false},
                      Check{"AdminWithProtectionOff", "0", nullptr, PrivAdvancedOptions, false,
                            true, true, "Bob", true, "Staff", true, false},
                      Check{"AdminCancelled", "0", nullptr, PrivNone, false, true, true, nullptr,
                            false, nullptr, true, false}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(LoginStore, FullPrivilegesStoredAsAGroupIsReadByItsStringWithoutALogin) {
    // Eleven zeros stored under the special name show which source decides: the string when the
    // current group is used, the name itself when a user logs in.
    addGroup("Full Privileges", "00000000000");
    protection(true);
    RecordCurrentPrivilegeGroup("Full Privileges");
    auto none = [](bool) -> std::optional<std::string> { return std::nullopt; };
    EXPECT_FALSE(DecideLogin({PrivTransmit, false, false, false}, none).succeed);
    auto ann = [](bool) -> std::optional<std::string> { return std::string("Ann"); };
    EXPECT_TRUE(DecideLogin({PrivTransmit, true, false, false}, ann).succeed);

    // Only the exact name passes every check: in small letters it is a group
    // like any other, read by its string.
    addGroup("full privileges", "00000000000");
    // Lou's group differs from the special name only in letter case, so the zeros stored for it
    // must count even after a login.
    addUser("Lou", kEncHashed, hashPasswordIgnoringCase("LouPw"), "0", "full privileges");
    auto lou = [](bool) -> std::optional<std::string> { return std::string("Lou"); };
    const LoginDecision byLogin = DecideLogin({PrivTransmit, true, false, false}, lou);
    EXPECT_EQ(byLogin.groupName.value_or("<none>"), "full privileges");
    EXPECT_FALSE(byLogin.succeed);
    RecordCurrentPrivilegeGroup("full privileges");
    EXPECT_FALSE(DecideLogin({PrivTransmit, false, false, false}, none).succeed);
    // Same user, same request, other string: the result flips, so the earlier refusal came from
    // the string and not from the login.
    addGroup("full privileges", "11111111111");
    EXPECT_TRUE(DecideLogin({PrivTransmit, true, false, false}, lou).succeed);
}

TEST_F(LoginStore, TheCurrentGroupGoesBackToGuest) {
    RecordCurrentPrivilegeGroup("Staff");
    EXPECT_EQ(CurrentPrivilegeGroup(), "Staff");
    ResetCurrentPrivilegeGroup();
    EXPECT_EQ(CurrentPrivilegeGroup(), "Guest");
}

TEST_F(LoginStore, AGroupRecordedByAProcessThatEndedIsNotInherited) {
    // The child records the group under its own process and ends; the parent then reads a value
    // whose owner is gone.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RecordCurrentPrivilegeGroup("Staff");  // a run that ends without putting it back
        // _exit leaves at once, so the child neither goes on with the remaining tests nor runs the
        // exit handlers it copied from the parent.
        _exit(0);
    }
    int status = 0;
    // Waiting first makes sure the owner has really ended before the group is read.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The raw value is still there, so the "Guest" below comes from checking the owner and not
    // from an erased entry.
    EXPECT_EQ(GetRegValue("Lumicue", "Password", "CurrentPriv", ""), "Staff");
    EXPECT_EQ(CurrentPrivilegeGroup(), "Guest");
    // Recorded without a process (an older store): taken as it stands.
    SetRegValue("Lumicue", "Password", "CurrentPrivOwner", "");
    EXPECT_EQ(CurrentPrivilegeGroup(), "Staff");
}

}  // namespace
