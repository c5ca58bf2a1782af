#include <gtest/gtest.h>

#include "pluginhost/users/PluginPassword.h"
#include "pluginhost/users/tests/UsersTestSupport.h"

namespace {

using namespace lumi;

class PluginPasswordTest : public lumi::test::UserStoreTest {};

TEST_F(PluginPasswordTest, TheDefaultAppliesWhileNoneIsStored) {
    EXPECT_EQ(GetPassword(), "");
    EXPECT_TRUE(IsPasswordCorrect("KLIMFOTY"));
    EXPECT_TRUE(IsPasswordCorrect("klimfoty"));
    EXPECT_FALSE(IsPasswordCorrect("klimfot"));
    SetRegValue("LumicueLite", "PluginCTL", "DefaultPluginPassword", "installer");
    EXPECT_FALSE(IsPasswordCorrect("klimfoty"));
    EXPECT_TRUE(IsPasswordCorrect("Installer"));
}

TEST_F(PluginPasswordTest, ChangedPasswordsAreStoredAsHashes) {
    EXPECT_FALSE(ChangePassword("wrong", "New1"));
    EXPECT_EQ(GetPassword(), "");
    EXPECT_TRUE(ChangePassword("klimfoty", "MiXed"));
    EXPECT_TRUE(isPasswordHash(GetPassword()));
    EXPECT_EQ(GetPassword().find("MIXED"), std::string::npos);
    EXPECT_TRUE(IsPasswordCorrect("mixed"));
    EXPECT_FALSE(IsPasswordCorrect("klimfoty"));
    EXPECT_TRUE(ChangePassword("MIXED", ""));
    EXPECT_TRUE(IsPasswordCorrect(""));
    EXPECT_FALSE(IsPasswordCorrect("mixed"));
}

TEST_F(PluginPasswordTest, APlainStoredPasswordIsHashedAtTheFirstCorrectCheck) {
    SetRegValue("LumicueLite", "PluginCTL", "PWD", "OldPlain");
    EXPECT_FALSE(IsPasswordCorrect("oldplai"));
    EXPECT_EQ(GetPassword(), "OldPlain");
    EXPECT_TRUE(IsPasswordCorrect("oldplain"));
    EXPECT_TRUE(isPasswordHash(GetPassword()));
    EXPECT_TRUE(IsPasswordCorrect("OLDPLAIN"));
}

TEST_F(PluginPasswordTest, SectionsKeepTheirOwnPasswords) {
    EXPECT_TRUE(ChangePassword("klimfoty", "words", "BadWords"));
    EXPECT_TRUE(IsPasswordCorrect("klimfoty"));
    EXPECT_TRUE(IsPasswordCorrect("WORDS", "BadWords"));
}

}  // namespace
