/*
 * Tests the plug-in administration password: the default that holds until one is stored, the move
 * from plain text to hashes, separate passwords per section, and refusal when the settings file is
 * damaged or cannot be written. The file tests edit the store on disk directly and run failing
 * writes in a child process, so the limit never touches the test program itself.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "pluginhost/users/PluginPassword.h"
#include "pluginhost/users/tests/UsersTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace lumi;

class PluginPasswordTest : public lumi::test::UserStoreTest {};

TEST_F(PluginPasswordTest, TheDefaultAppliesWhileNoneIsStored) {
    EXPECT_EQ(GetPassword(), "");
    EXPECT_TRUE(IsPasswordCorrect("KLIMFOTY"));
    EXPECT_TRUE(IsPasswordCorrect("klimfoty"));
    EXPECT_FALSE(IsPasswordCorrect("klimfot"));
    // A stored default takes the place of the built-in one, which must then be refused.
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
    // An empty password is a real choice: once stored, it must not fall back to the default.
    EXPECT_TRUE(ChangePassword("MIXED", ""));
    EXPECT_TRUE(IsPasswordCorrect(""));
    EXPECT_FALSE(IsPasswordCorrect("mixed"));
}

TEST_F(PluginPasswordTest, APlainStoredPasswordIsHashedAtTheFirstCorrectCheck) {
    SetRegValue("LumicueLite", "PluginCTL", "PWD", "OldPlain");
    EXPECT_FALSE(IsPasswordCorrect("oldplai"));
    // A failed check leaves the plain text alone; only the correct one below may replace it by a
    // hash.
    EXPECT_EQ(GetPassword(), "OldPlain");
    EXPECT_TRUE(IsPasswordCorrect("oldplain"));
    EXPECT_TRUE(isPasswordHash(GetPassword()));
    EXPECT_TRUE(IsPasswordCorrect("OLDPLAIN"));
}

TEST_F(PluginPasswordTest, SectionsKeepTheirOwnPasswords) {
    // The section starts from the default too, and changing it leaves the main password as it was.
    EXPECT_TRUE(ChangePassword("klimfoty", "words", "BadWords"));
    EXPECT_TRUE(IsPasswordCorrect("klimfoty"));
    EXPECT_TRUE(IsPasswordCorrect("WORDS", "BadWords"));
}

// ---- a settings store that cannot be read or written ----

namespace fs = std::filesystem;

fs::path passwordStoreFile() { return RegistryStore::instance().folder() / "HKLM.reg"; }

// Runs `body` in a child process whose files may not grow past `limit` bytes
// (a write past it fails, as on a full disk); the child's exit code.
int runPasswordWithFileLimit(rlim_t limit, const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        // A body that hangs is killed after 60 seconds; death by a signal is not a normal exit, so
        // the caller gets -1.
        alarm(60);
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the
        // process. The limit is set after the fork because an ordinary process cannot raise a
        // lowered hard limit again.
        rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        _exit(body());
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class DamagedStore : public PluginPasswordTest {
  protected:
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(passwordStoreFile(), ec);
        // The whole file goes back before the base class cleans up, so that step does not meet a
        // damaged store.
        if (!saved_.empty()) test::writeBytes(passwordStoreFile(), saved_);
        PluginPasswordTest::TearDown();
    }
    void keepStore() { saved_ = test::readBytes(passwordStoreFile()); }
    std::string saved_;
};

// The administrator set a password of their own; then the store file is
// damaged: the default password must not open the administration.
TEST_F(DamagedStore, TheCheckFailsClosedAndSaysWhy) {
    ASSERT_TRUE(ChangePassword("klimfoty", "Own1"));
    // Each section has its own password, so this one is still changed with the default although
    // the main one is already "Own1".
    ASSERT_TRUE(ChangePassword("klimfoty", "Words1", "BadWords"));
    keepStore();
    const std::string whole = test::readBytes(passwordStoreFile());
    test::writeBytes(passwordStoreFile(), whole.substr(0, whole.size() / 2));
    // "NeverSet" has no password of its own, so in a readable store "klimfoty" would open it. With
    // half a file nobody can tell whether one was set, and the default must be refused as well.
    for (const char* section : {kPluginPasswordSection, "BadWords", "NeverSet"}) {
        for (const char* typed : {"klimfoty", "Own1", "Words1", ""}) {
            std::string error;
            EXPECT_FALSE(IsPasswordCorrect(typed, section, &error)) << section << " " << typed;
            EXPECT_NE(error.find("damaged"), std::string::npos) << error;
            EXPECT_NE(error.find("HKLM.reg"), std::string::npos) << error;
        }
    }
    std::string error;
    EXPECT_FALSE(ChangePassword("Own1", "Other", kPluginPasswordSection, &error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    // The damaged file is left for repair; once it is whole the password works again.
    EXPECT_EQ(test::readBytes(passwordStoreFile()), whole.substr(0, whole.size() / 2));
    test::writeBytes(passwordStoreFile(), whole);
    // The variable still holds the damage message from the failed change, so an empty text
    // afterwards proves that the check clears it.
    EXPECT_TRUE(IsPasswordCorrect("own1", kPluginPasswordSection, &error)) << error;
    EXPECT_TRUE(error.empty());
    // A plain wrong password gives no error text; that is how a caller tells it from an unreadable
    // store.
    EXPECT_FALSE(IsPasswordCorrect("klimfoty", kPluginPasswordSection, &error));
    EXPECT_TRUE(error.empty()) << error;
}

// A change that cannot be written (a full disk) is reported and the old
// password stays.
TEST_F(DamagedStore, AChangeThatCannotBeWrittenIsReported) {
    ASSERT_TRUE(ChangePassword("klimfoty", "Old1"));
    keepStore();
    // One byte is too little for any store file, so each save in the child must fail. The exit
    // code names the check that went wrong.
    const int rc = runPasswordWithFileLimit(1, [] {
        std::string error;
        if (ChangePassword("Old1", "New1", kPluginPasswordSection, &error)) return 1;
        if (error.find("could not be saved") == std::string::npos) return 2;
        if (SavePassword("New2")) return 3;
        return 0;
    });
    EXPECT_EQ(rc, 0);
    // Compared byte by byte: a failed save may not leave even a partly written file.
    EXPECT_EQ(test::readBytes(passwordStoreFile()), saved_);
    EXPECT_TRUE(IsPasswordCorrect("Old1"));
    EXPECT_FALSE(IsPasswordCorrect("New1"));
}

}  // namespace
