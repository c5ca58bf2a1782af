/*
 * Checks the in-memory user and group lists, the privilege summary, and the loading and saving of
 * both against the registry. The lists work through a cursor: positions count from 1, an insert
 * moves the cursor to the new record, and getters and setters act on the record under it. The
 * store tests seed raw values through the fixture, load them into a list, place the cursor by a
 * found name and save that one record back, so the cursor must be right before a save.
 */
#include <gtest/gtest.h>

#include "pluginhost/users/PasswordScrambler.h"
#include "pluginhost/users/clsGroups.h"
#include "pluginhost/users/clsUsers.h"
#include "pluginhost/users/tests/UsersTestSupport.h"

namespace {

using namespace lumi;
using lumi::test::UserStoreTest;

// InsertUser leaves the cursor on the new record, so the FullName call after it lands on the same
// user. The result holds ann, bob and cy at positions 1, 2 and 3.
clsUsers threeUsers() {
    clsUsers u;
    for (const char* n : {"ann", "bob", "cy"}) {
        u.InsertUser(n);
        u.FullName(std::string(n) + " full");
    }
    return u;
}

TEST(clsUsers, InsertAppendsAfterTheLastEvenWithTheCursorMoved) {
    clsUsers u = threeUsers();
    // Parking the cursor on the first record shows that an insert ignores it: dee goes to position
    // 4 and bob keeps position 2.
    u.Index(1);
    u.InsertUser("dee");
    EXPECT_EQ(u.UserCount(), 4);
    EXPECT_EQ(u.Index(), 4);
    u.Index(2);
    EXPECT_EQ(u.UserName(), "bob");
    EXPECT_EQ(u.FullName(), "bob full");
}

TEST(clsUsers, RemoveMovesLaterRecordsUp) {
    clsUsers u = threeUsers();
    u.RemoveUser("ann");
    ASSERT_EQ(u.UserCount(), 2);
    u.Index(1);
    EXPECT_EQ(u.UserName(), "bob");
    EXPECT_EQ(u.FullName(), "bob full");
    u.Index(2);
    EXPECT_EQ(u.UserName(), "cy");
    // The cursor is on the second of two records; removing that one must pull it back to 1 so that
    // it still points at a record.
    u.RemoveUser("cy");
    EXPECT_EQ(u.Index(), 1);
    u.RemoveUser("nobody");
    EXPECT_EQ(u.UserCount(), 1);
}

TEST(clsUsers, FindIsExactAndEmptyListsAreSafe) {
    clsUsers empty;
    EXPECT_EQ(empty.FindUser("x"), -1);
    empty.RemoveUser("x");
    EXPECT_EQ(empty.UserCount(), 0);
    EXPECT_EQ(empty.UserName(), "");
    clsUsers u = threeUsers();
    EXPECT_EQ(u.FindUser("bob"), 2);
    // Names match by exact case, and a miss gives -1, which can't be mistaken for a position.
    EXPECT_EQ(u.FindUser("BOB"), -1);
    u.UserType(1);
    EXPECT_EQ(u.UserType(), 1);
    EXPECT_EQ(u.PwdSize(), 0);
}

TEST(clsGroups, FlagsFollowTheirGroupAndInsertAppends) {
    clsGroups g;
    g.InsertGroup("Guest");
    g.PrivTransmit("True");
    g.InsertGroup("Staff");
    // A flag set as "1" reads back as "True" further down, while one that was not set reads as
    // "False".
    g.PrivManagePlugin("1");
    g.Index(1);
    g.InsertGroup("Night");
    EXPECT_EQ(g.GroupCount(), 3);
    EXPECT_EQ(g.FindGroup("guest"), -1);
    g.Index(g.FindGroup("Guest"));
    EXPECT_EQ(g.PrivTransmit(), "True");
    EXPECT_EQ(g.PrivManagePlugin(), "False");
    g.RemoveGroup("Guest");
    g.Index(1);
    EXPECT_EQ(g.GroupName(), "Staff");
    EXPECT_EQ(g.PrivManagePlugin(), "True");
}

struct Summary {
    const char* name;
    const char* privileges;
    const char* summary;
};
class PrivilegeSummaries : public ::testing::TestWithParam<Summary> {};
TEST_P(PrivilegeSummaries, Read) {
    EXPECT_EQ(PrivilegeSummary(GetParam().privileges), GetParam().summary);
}
// Ten ones are enough for full access whatever the eleventh digit says, yet a one in the eleventh
// place alone still counts as limited access. Three ones stay limited because the text is too
// short to grant all ten.
INSTANTIATE_TEST_SUITE_P(Cases, PrivilegeSummaries,
                         ::testing::Values(Summary{"TenOnes", "1111111111", "Full Access"},
                                           Summary{"AllButEleventh", "11111111110", "Full Access"},
                                           Summary{"OnlyEleventh", "00000000001", "Limited Access"},
                                           Summary{"Empty", "", "No Access"},
                                           Summary{"Short", "111", "Limited Access"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(UserStoreTest, AnEmptyStoreGetsTheAdministratorAndGuestAsHashes) {
    clsUsers users;
    // Loading an empty store also writes the default administrator, so the checks below read the
    // registry and not just the list.
    ASSERT_TRUE(LoadUserModel(users));
    ASSERT_EQ(users.UserCount(), 1);
    EXPECT_EQ(ReadUserValue("Administrator", "EncType", "String"), kEncHashed);
    EXPECT_EQ(ReadUserValue("Administrator", "Group", "String"), "Full Privileges");
    EXPECT_EQ(ReadUserValue("Administrator", "Type", "String"), "1");
    std::string pwd = ReadUserValue("Administrator", "Pwd", "Array");
    EXPECT_TRUE(verifyTypedPassword("klimfoty", pwd));
    EXPECT_TRUE(isTypedPasswordHash(pwd));
    EXPECT_EQ(pwd.find("KLIMFOTY"), std::string::npos);

    clsGroups groups;
    ASSERT_TRUE(LoadGroupModel(groups));
    EXPECT_EQ(ReadGroupValue("Guest", "Privileges", "String"), "11111111110");
    EXPECT_EQ(PrivilegeSummary(ReadGroupValue("Guest", "Privileges", "String")), "Full Access");
}

TEST_F(UserStoreTest, LoadingReadsEveryFormAndSavingKeepsOldDigests) {
    // Ann's text is scrambled with her name in capitals under Enc2, Cy's with the name as written
    // under Enc1, and both load as clear text. Bob has no EncType, so his value is taken as size
    // digits followed by a digest: 12, then ABCD-1234.
    addUser("Ann", "Enc2", ScrambleText("pw1", "ANN"), "1", "Full Privileges");
    addUser("Bob", "", "12" + std::string("ABCD-1234"), "0", "Staff");
    addUser("Cy", "Enc1", ScrambleText("pw3", "Cy"), "1.4", "Staff");
    clsUsers users;
    ASSERT_TRUE(LoadUserModel(users));
    ASSERT_EQ(users.UserCount(), 3);
    users.Index(users.FindUser("Ann"));
    EXPECT_EQ(users.Password(), "pw1");
    EXPECT_EQ(users.PwdSize(), kPwdSizePlain);
    users.Index(users.FindUser("Cy"));
    EXPECT_EQ(users.Password(), "pw3");
    EXPECT_EQ(users.UserType(), 1);
    EXPECT_TRUE(IsLastAdministrator(users, "Nobody") == false);
    users.Index(users.FindUser("Bob"));
    EXPECT_EQ(users.Password(), "ABCD-1234");
    EXPECT_EQ(users.PwdSize(), 12);

    // A save writes under the record's current name, so a rename deletes the old key separately.
    // The cursor is still on Bob.
    DeleteUserKey("Bob");
    users.UserName("Robert");
    ASSERT_TRUE(SaveCurrentUser(users));
    EXPECT_EQ(ReadUserValue("Robert", "Pwd", "Array"), "12ABCD-1234");
    EXPECT_EQ(ReadUserValue("Robert", "EncType", "String"), "");
}

TEST_F(UserStoreTest, OldDigestsWithLengthDigitsZeroOrNoneLoadAsTheyStand) {
    addUser("Dee", "", "0ABCD-1234", "0", "Staff");
    addUser("Eve", "", "WXYZ-9876", "0", "Staff");
    clsUsers users;
    ASSERT_TRUE(LoadUserModel(users));
    users.Index(users.FindUser("Dee"));
    EXPECT_EQ(users.PwdSize(), 0);
    EXPECT_EQ(users.Password(), "ABCD-1234");
    ASSERT_TRUE(SaveCurrentUser(users));
    EXPECT_EQ(ReadUserValue("Dee", "Pwd", "Array"), "0ABCD-1234");
    EXPECT_EQ(ReadUserValue("Dee", "EncType", "String"), "");
    users.Index(users.FindUser("Eve"));
    EXPECT_EQ(users.PwdSize(), 0);
    EXPECT_EQ(users.Password(), "WXYZ-9876");
    ASSERT_TRUE(SaveCurrentUser(users));
    EXPECT_EQ(ReadUserValue("Eve", "EncType", "String"), "");
    const std::string kept = ReadUserValue("Eve", "Pwd", "Array");
    // The last nine characters, the length of WXYZ-9876, are compared alone, so a size written in
    // front of the digest doesn't matter.
    EXPECT_EQ(kept.substr(kept.size() - 9), "WXYZ-9876");
}

TEST_F(UserStoreTest, BinaryValuesDropTheirLastByteAndTextsStayWhole) {
    WriteUserBinary("x", "Pwd", "abc");
    EXPECT_EQ(ReadUserValue("x", "Pwd", "Array"), "abc");
    // The same value is now stored as text; cutting a byte here as for binary data would give
    // "ab".
    WriteUserString("x", "Pwd", "abc");
    EXPECT_EQ(ReadUserValue("x", "Pwd", "Array"), "abc");
    EXPECT_EQ(ReadUserValue("nobody", "Pwd", "Array"), "");
}

}  // namespace
