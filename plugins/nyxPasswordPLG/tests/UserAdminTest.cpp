/*
 * Exercises UserAdmin without any window and checks each command twice: in the model, through its
 * rows and fields, and in the store, through keys, values and real login verdicts. The fixture
 * deletes the store's key and loads, so every test begins with "Administrator" at user position 1
 * and "Guest" at group position 1. Records added by a test follow from position 2. Several tests
 * change a record in steps, each relying on the name the step before left behind, so their order
 * matters.
 */
#include <gtest/gtest.h>

#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "pluginhost/users/EncodePassword.h"
#include "pluginhost/users/LoginRules.h"
#include "pluginhost/users/PasswordHash.h"
#include "pluginhost/users/UserStore.h"
#include "plugins/nyxPasswordPLG/UserAdmin.h"

using namespace lumi;

namespace {

class UserAdminTest : public testing::Test {
  protected:
    void SetUp() override {
        (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex");
        setPasswordHashCost({1, 8192});
        // Loading after the delete is what creates the default user and group; a test that writes
        // to the store directly has to load again.
        admin.load();
    }
    void TearDown() override { setPasswordHashCost(defaultPasswordHashCost()); }

    // Uses the password as its own confirmation, so the result passes that check; tests of a
    // mismatch fill in the fields by hand.
    static UserFields user(const std::string& name, const std::string& password, bool administrator,
                           const std::string& group = "Guest") {
        return {name, name + " Full", password, password, administrator, group};
    }
    // Asks the store, not the model. Names that differ only in letter case find the same key.
    static bool keyExists(const std::string& base, const std::string& name) {
        return RegistryStore::instance().keyExists(HKEY_LOCAL_MACHINE,
                                                   base + std::string("\\") + name);
    }
    // Goes through the login rules and so depends on what was stored, not on the model in `admin`.
    static bool accepted(const std::string& name, const std::string& password,
                         bool mustBeAdmin = false) {
        return VerifyLogin(name, password, mustBeAdmin) == LoginVerdict::Accepted;
    }

    UserAdmin admin;
};

TEST_F(UserAdminTest, AnEmptyStoreGetsTheAdministratorAndGuest) {
    const auto users = admin.userRows();
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].userName, "Administrator");
    EXPECT_EQ(users[0].group, "Full Privileges");
    const auto groups = admin.groupRows();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].groupName, "Guest");
    EXPECT_TRUE(keyExists(kUsersKey, "Administrator"));
    EXPECT_TRUE(keyExists(kGroupsKey, "Guest"));
    // The key really exists by now, so this is the store's own list and would look the same from
    // the fallback.
    EXPECT_EQ(UserAdmin::groupChoices(), std::vector<std::string>{"Guest"});
}

TEST_F(UserAdminTest, UserDialogChecks) {
    ASSERT_TRUE(admin.addUser(user("Ann", "pw", false)));
    // "Ann" stands at position 2. The case with editing = 2 skips that row and passes, while the
    // same name with -1 is refused as a duplicate.
    struct Case {
        UserFields fields;
        int16_t editing;
        const char* title;  // nullptr: passes
    } cases[] = {
        {user("", "x", false), -1, "Password Validation"},
        {{"Bob", "", "Secret", "SECRET", false, "Guest"}, -1, nullptr},
        {{"Bob", "", "Secret", "Secrets", false, "Guest"}, -1, "Password Confirmation"},
        {user("Ann", "", false), -1, "Password Validation"},
        {user("ANN", "", false), -1, "Password Validation"},  // store keys ignore case
        {user("Ann", "", false), 2, nullptr},                 // its own name, editing it
        {user("Bob", "", false), -1, nullptr},                // an empty password passes
    };
    for (const Case& c : cases) {
        // checkUser walks the model to compare names, so the position is compared around each
        // call, for refusals and passes alike.
        const int16_t before = admin.users().Index();
        const auto refusal = admin.checkUser(c.fields, c.editing);
        EXPECT_EQ(admin.users().Index(), before);
        if (c.title) {
            ASSERT_TRUE(refusal) << c.fields.userName;
            EXPECT_EQ(refusal->title, c.title);
            EXPECT_EQ(refusal->style, vbCritical);
        } else {
            EXPECT_FALSE(refusal) << c.fields.userName << ": " << refusal->prompt;
        }
    }
    EXPECT_EQ(admin.checkUser(user("ann", "", false), -1)->prompt,
              "User Name already exists.\r\nPlease choose a different username");
}

TEST_F(UserAdminTest, GroupDialogChecks) {
    GroupFields f;
    f.groupName = "Full Privileges";
    EXPECT_EQ(admin.checkGroup(f, -1)->prompt,
              "Reserved Group.\r\nPlease choose a different group name");
    f.groupName = "GUEST";
    EXPECT_EQ(admin.checkGroup(f, -1)->prompt,
              "Group already exists.\r\nPlease choose a different group name");
    // Position 1 is skipped as the group being edited, so "GUEST" does not clash with itself.
    EXPECT_FALSE(admin.checkGroup(f, 1));  // Guest itself
    f.groupName = "";
    const auto empty = admin.checkGroup(f, -1);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->prompt, "Invalid Group Name");
    EXPECT_EQ(empty->title, "Group Validation");
}

// Store keys ignore letter case, so the reserved name is refused in any case:
// a stored group "full PRIVILEGES" would narrow the administrators' group.
TEST_F(UserAdminTest, TheReservedGroupInAnyLetterCase) {
    for (const char* name :
         {"Full Privileges", "full privileges", "FULL PRIVILEGES", "full PRIVILEGES"}) {
        GroupFields f;
        f.groupName = name;
        const auto refusal = admin.checkGroup(f, -1);
        ASSERT_TRUE(refusal) << name;
        EXPECT_EQ(refusal->prompt, "Reserved Group.\r\nPlease choose a different group name");
        std::string error;
        // Called without heeding the refusal above, to show that the command itself also turns the
        // name down.
        EXPECT_FALSE(admin.addGroup(f, &error)) << name;
        EXPECT_FALSE(keyExists(kGroupsKey, name)) << name;
    }
    // No such group was stored: the administrators keep every privilege.
    SetRegValue("LumicueLite", "Password", "MainApp", "1");
    // Stands in for a login by an administrator: the decision below is made for the group recorded
    // here.
    RecordCurrentPrivilegeGroup(kFullPrivilegesGroup);
    LoginRequest request;
    request.privilege = PrivAdvancedOptions;
    request.showMessage = false;
    EXPECT_TRUE(DecideLogin(request, nullptr).succeed);
    // The recorded group and the protection value live outside the fixture object, so both are put
    // back by hand.
    ResetCurrentPrivilegeGroup();
    SetRegValue("LumicueLite", "Password", "MainApp", "0");
}

TEST_F(UserAdminTest, NewUsersAreStoredHashedAndLogIn) {
    ASSERT_TRUE(admin.addUser(user("Ann", "Tulip7", false)));
    EXPECT_EQ(ReadUserValue("Ann", "EncType", "String"), kEncHashed);
    const std::string stored = ReadUserValue("Ann", "Pwd", "Array");
    // The typed text must not appear anywhere in the stored value.
    EXPECT_EQ(stored.find("Tulip7"), std::string::npos);
    EXPECT_TRUE(isTypedPasswordHash(stored));
    EXPECT_TRUE(accepted("Ann", "tulip7"));
    // Same user and password as the line before; only the demand for an administrator makes the
    // difference.
    EXPECT_FALSE(accepted("Ann", "tulip7", true));
    EXPECT_EQ(admin.userRows().back().group, "Guest");
}

TEST_F(UserAdminTest, RenamingAUserMovesItsKeyAndKeepsItsPassword) {
    ASSERT_TRUE(admin.addUser(user("Ann", "Tulip7", false)));
    // Starts as the opposite of the expected answer, so the check proves that userForEdit wrote
    // it.
    bool mayBeOrdinary = false;
    auto f = admin.userForEdit("Ann", &mayBeOrdinary);
    ASSERT_TRUE(f);
    EXPECT_TRUE(mayBeOrdinary);
    // The fields carry the placeholder into editUser, which therefore keeps the stored hash and
    // only moves it to the new key.
    EXPECT_EQ(f->password, kPasswordPlaceholder);
    f->userName = "Anna";
    ASSERT_TRUE(admin.editUser("Ann", *f));
    // The rename writes "Anna" first and then removes "Ann"; both halves are checked, and the
    // login must follow.
    EXPECT_FALSE(keyExists(kUsersKey, "Ann"));
    EXPECT_TRUE(keyExists(kUsersKey, "Anna"));
    EXPECT_TRUE(accepted("Anna", "Tulip7"));
    EXPECT_FALSE(accepted("Ann", "Tulip7"));

    // Only letter case changes: the one key stays.
    f = admin.userForEdit("Anna", nullptr);
    f->userName = "ANNA";
    ASSERT_TRUE(admin.editUser("Anna", *f));
    // The lookup ignores case, so this would fail if the key were deleted after the save, as it is
    // in a real rename.
    EXPECT_TRUE(keyExists(kUsersKey, "ANNA"));
    EXPECT_TRUE(accepted("anna", "tulip7"));

    // A new password typed in small letters.
    f = admin.userForEdit("ANNA", nullptr);
    // Replacing the placeholder is what makes editUser hash a new password; from then on the old
    // one is refused.
    f->password = f->confirmPassword = "rose";
    ASSERT_TRUE(admin.editUser("ANNA", *f));
    EXPECT_TRUE(accepted("ANNA", "ROSE"));
    EXPECT_FALSE(accepted("ANNA", "Tulip7"));
}

TEST_F(UserAdminTest, AnOldDigestPasswordSurvivesAnEditAndARename) {
    WriteUserString("Old", "FullName", "Old Timer");
    WriteUserBinary("Old", "Pwd", "5" + EncodePassword("APPLE"));
    WriteUserString("Old", "Type", "0");
    WriteUserString("Old", "Group", "Guest");
    // The fixture loaded before these values were written, so without a second load the model
    // would not know this user.
    admin.load();
    auto f = admin.userForEdit("Old", nullptr);
    ASSERT_TRUE(f);
    f->userName = "Older";
    f->fullName = "Older Timer";
    // The password still holds the placeholder, so the value in its older format is carried to the
    // new key and must go on working.
    ASSERT_TRUE(admin.editUser("Old", *f));
    EXPECT_TRUE(accepted("Older", "apple"));
    EXPECT_EQ(ReadUserValue("Older", "FullName", "String"), "Older Timer");
}

TEST_F(UserAdminTest, TheLastAdministratorStays) {
    // Starts as true so that the false below has to come from the call.
    bool mayBeOrdinary = true;
    ASSERT_TRUE(admin.userForEdit("Administrator", &mayBeOrdinary));
    EXPECT_FALSE(mayBeOrdinary);
    const auto refusal = admin.deleteUserRefusal("Administrator");
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->prompt, "There must be at least one Administrator");
    EXPECT_EQ(refusal->title, "Delete Validation");

    // With a second administrator both restrictions on the first one fall away: it may be deleted
    // and may become an ordinary user.
    ASSERT_TRUE(admin.addUser(user("Boss", "x", true, "Full Privileges")));
    EXPECT_FALSE(admin.deleteUserRefusal("Administrator"));
    ASSERT_TRUE(admin.userForEdit("Administrator", &mayBeOrdinary));
    EXPECT_TRUE(mayBeOrdinary);
    admin.deleteUser("Administrator");
    EXPECT_FALSE(keyExists(kUsersKey, "Administrator"));
    // Now the second one is the last, which shows that the rule counts administrators and does not
    // look at the name.
    EXPECT_TRUE(admin.deleteUserRefusal("Boss"));
}

TEST_F(UserAdminTest, GroupsAreMadeRenamedAndDeleted) {
    GroupFields staff;
    staff.groupName = "Staff";
    staff.allowed[1] = true;   // Transmit
    staff.allowed[10] = true;  // Change Extended Settings!
    ASSERT_TRUE(admin.addGroup(staff));
    // The stored digits do not follow the list order: list positions 1 and 10 come out as the last
    // two of the eleven.
    EXPECT_EQ(ReadGroupValue("Staff", "Privileges", "String"), "00000000011");
    ASSERT_TRUE(admin.addUser(user("Ann", "pw", false, "Staff")));

    // Renaming moves the users along; their next login keeps its privileges.
    auto f = admin.groupForEdit("Staff");
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->allowed[1]);
    f->groupName = "Crew";
    ASSERT_TRUE(admin.editGroup("Staff", *f));
    EXPECT_FALSE(keyExists(kGroupsKey, "Staff"));
    // Read from the store, because the move has to reach the users' records and not just the
    // model.
    EXPECT_EQ(ReadUserValue("Ann", "Group", "String"), "Crew");
    EXPECT_EQ(UserGroup("Ann"), "Crew");

    // Only letter case changes: the one key stays.
    f = admin.groupForEdit("Crew");
    f->groupName = "CREW";
    ASSERT_TRUE(admin.editGroup("Crew", *f));
    EXPECT_TRUE(keyExists(kGroupsKey, "CREW"));
    // A change of case is passed on to the users as well, although the group's key stays the same.
    EXPECT_EQ(ReadUserValue("Ann", "Group", "String"), "CREW");
    // Goes back to the earlier spelling, which the deletion further down uses.
    f->groupName = "Crew";
    ASSERT_TRUE(admin.editGroup("CREW", *f));

    // Guest can be renamed; its key leaves the store.
    auto guest = admin.groupForEdit("Guest");
    guest->groupName = "Visitors";
    ASSERT_TRUE(admin.editGroup("Guest", *guest));
    EXPECT_FALSE(keyExists(kGroupsKey, "Guest"));

    // Deleting leaves the users' group values.
    EXPECT_FALSE(admin.deleteGroupRefusal("Crew"));
    // "Visitors" is then the only group left, so its refusal below comes from the count.
    admin.deleteGroup("Crew");
    EXPECT_FALSE(keyExists(kGroupsKey, "Crew"));
    EXPECT_EQ(ReadUserValue("Ann", "Group", "String"), "Crew");
    // One group left.
    EXPECT_EQ(admin.deleteGroupRefusal("Visitors")->prompt, "There must be at least one Group");
}

TEST_F(UserAdminTest, GuestIsNeverDeleted) {
    // A second group is needed: with "Guest" alone the count would refuse first, with a different
    // message.
    GroupFields other;
    other.groupName = "Other";
    ASSERT_TRUE(admin.addGroup(other));
    const auto refusal = admin.deleteGroupRefusal("Guest");
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->prompt,
              "This group is used when no password authentication is required\r\n"
              "Change the privileges by Editing this group;\r\n"
              "or select the 'Enable Password Protection for the Main Application' check box");
}

TEST_F(UserAdminTest, ProtectionSwitch) {
    // Nothing has been written yet, so this checks that a missing value means off.
    EXPECT_FALSE(UserAdmin::protection());
    EXPECT_TRUE(UserAdmin::setProtection(true));
    EXPECT_EQ(GetRegValue("LumicueLite", "Password", "MainApp", ""), "1");
    EXPECT_TRUE(PasswordProtectionOn());
    EXPECT_TRUE(UserAdmin::setProtection(false));
    EXPECT_EQ(GetRegValue("LumicueLite", "Password", "MainApp", ""), "0");
}

}  // namespace
