// The user store when its file is damaged, missing or foreign; passwords typed
// with characters Windows-1252 lacks; changes cut off half way; names that
// differ only in letter case.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/Error.h"
#include "platform/Text.h"
#include "pluginhost/users/EncodePassword.h"
#include "pluginhost/users/LoginRules.h"
#include "pluginhost/users/PasswordScrambler.h"
#include "pluginhost/users/tests/UsersTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace lumi;
namespace fs = std::filesystem;

constexpr auto kIn = LoginVerdict::Accepted;
constexpr auto kOut = LoginVerdict::InvalidPassword;
constexpr auto kNoStore = LoginVerdict::StoreUnreadable;

fs::path storeFile() { return RegistryStore::instance().folder() / "HKLM.reg"; }

// Runs `body` in a child process whose files may not grow past `limit`
// bytes (a write past it fails, as on a full disk); the child's exit code.
int runWithFileLimit(rlim_t limit, const std::function<int()>& body) {
    // The body runs in a forked copy because the limit holds for the whole process and would also
    // break the parent's own writes.
    pid_t pid = fork();
    if (pid == 0) {
        // Bounds a hanging body; the kill is not a normal exit, so it comes back as -1 and no test
        // mistakes it for a pass.
        alarm(60);
        ::signal(SIGXFSZ, SIG_IGN);
        // SIGXFSZ is ignored at this point, so a write that crosses the limit fails with an error
        // the store can report.
        rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        _exit(body());
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class StoreSafety : public lumi::test::UserStoreTest {
  protected:
    void TearDown() override {
        std::error_code ec;
        // remove_all also clears the folder that one case puts in the file's place, and the error
        // code keeps a missing file from throwing.
        fs::remove_all(storeFile(), ec);
        // saved_ is filled only by storeWithAnn(); tests that never call it just lose the file.
        if (!saved_.empty()) test::writeBytes(storeFile(), saved_);
        UserStoreTest::TearDown();
    }
    // A store whose one user "Ann" has the password "Secret1" (Enc2).
    std::string storeWithAnn() {
        addUser("Ann", "Enc2", ScrambleText("Secret1", "ANN"), "1", "Full Privileges");
        protection(true);
        // Also arms TearDown, which writes these bytes back after a test has damaged the file.
        saved_ = test::readBytes(storeFile());
        return saved_;
    }
    std::string saved_;
};

// ---- stores that cannot be read ----

struct StoreCase {
    const char* name;
    // Turns the file (whole: a store holding "Ann") into the case.
    std::function<void(const fs::path& file, const std::string& whole)> make;
    LoginVerdict builtInAdministrator;
    LoginVerdict realUser;
    // False for the whole store, where Ann's accepted login upgrades her password form and so
    // rewrites the file.
    bool leftAsMade;  // the file is afterwards exactly as the case made it
};

class StoreFiles : public StoreSafety, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(StoreFiles, LoginDecisionAndWhatIsLeft) {
    const StoreCase& c = GetParam();
    const std::string whole = storeWithAnn();
    c.make(storeFile(), whole);
    std::error_code ec;
    // What the case made is recorded before any login, because the logins are what might change
    // it.
    const bool wasThere = fs::exists(storeFile(), ec);
    const bool wasFolder = fs::is_directory(storeFile(), ec);
    const std::string made = wasThere && !wasFolder ? test::readBytes(storeFile()) : "";

    std::string reason;
    // The administrator goes first: Ann's accepted login may rewrite the file, and the reason
    // should come from the state the case made.
    EXPECT_EQ(VerifyLogin("Administrator", "klimfoty", false, &reason), c.builtInAdministrator);
    EXPECT_EQ(VerifyLogin("Ann", "Secret1", false), c.realUser);
    // An unreadable store must be told apart from an empty one. Reading it as empty would let the
    // built-in administrator in with the default password.
    if (c.realUser == kNoStore) {
        EXPECT_NE(reason.find("HKLM.reg"), std::string::npos) << reason;
        // The privilege check refuses too, with a message, instead of reading
        // protection as off.
        auto admin = [](bool) -> std::optional<std::string> { return std::string("Ann"); };
        // No login is demanded here, so this request would succeed if unreadable protection
        // counted as off.
        EXPECT_FALSE(DecideLogin({PrivAddDisplay, false, false, true}, admin).succeed);
        EXPECT_FALSE(DecideLogin({PrivNone, true, false, true}, admin).succeed);
        EXPECT_FALSE(DecideLogin({PrivNone, false, true, false}, admin).succeed);
        ASSERT_FALSE(boxes->shown().empty());
        EXPECT_NE(boxes->shown().back().prompt.find("cannot be read"), std::string::npos);
        // Opening the administration models writes no built-in administrator.
        clsUsers users;
        EXPECT_FALSE(LoadUserModel(users));
        EXPECT_EQ(users.UserCount(), 0);
    }
    if (c.leftAsMade) {
        EXPECT_EQ(fs::exists(storeFile(), ec), wasThere);
        EXPECT_EQ(fs::is_directory(storeFile(), ec), wasFolder);
        if (wasThere && !wasFolder) {
            EXPECT_EQ(test::readBytes(storeFile()), made);
        }
    }
    // A damaged file must stay where it is and not be set aside under a ".corrupt" name, since the
    // next login would then find no store and accept the default password.
    for (auto& e : fs::directory_iterator(storeFile().parent_path()))
        EXPECT_EQ(e.path().filename().string().find(".corrupt"), std::string::npos) << e.path();
}

// A size past the end, such as the npos of a search that finds nothing, keeps the whole text.
void cutTo(const fs::path& file, const std::string& whole, size_t size) {
    test::writeBytes(file, whole.substr(0, std::min(size, whole.size())));
}

// The table separates "no users" from "cannot tell". A missing file or a deleted users key lets
// the built-in administrator in, while an empty, cut, garbled, replaced or foreign file refuses
// everybody. Only the whole store accepts Ann.
INSTANTIATE_TEST_SUITE_P(Cases, StoreFiles,
                         ::testing::Values(StoreCase{"Whole",
                                                     [](const fs::path&, const std::string&) {},
                                                     kOut, kIn, false},
                                           StoreCase{"Missing",
                                                     [](const fs::path& f, const std::string&) {
                                                         fs::remove(f);
                                                     },
                                                     kIn, kOut, true},
                                           StoreCase{"ReadWithoutUsers",
                                                     [](const fs::path&, const std::string&) {
                                                         (void)RegistryStore::instance().deleteKey(
                                                             HKEY_LOCAL_MACHINE, kUsersKey);
                                                     },
                                                     kIn, kOut, true},
                                           StoreCase{"EmptyFile",
                                                     [](const fs::path& f, const std::string& w) {
                                                         cutTo(f, w, 0);
                                                     },
                                                     kNoStore, kNoStore, true},
                                           StoreCase{"CutInTheHeader",
                                                     [](const fs::path& f, const std::string& w) {
                                                         cutTo(f, w, 10);
                                                     },
                                                     kNoStore, kNoStore, true},
                                           StoreCase{"CutAfterTheHeader",
                                                     [](const fs::path& f, const std::string& w) {
                                                         cutTo(f, w, 19);
                                                     },
                                                     kNoStore, kNoStore, true},
                                           StoreCase{"CutInTheMiddle",
                                                     [](const fs::path& f, const std::string& w) {
                                                         cutTo(f, w, w.size() / 2);
                                                     },
                                                     kNoStore, kNoStore, true},
                                           StoreCase{"CutBeforeTheCount",
                                                     [](const fs::path& f, const std::string& w) {
                                                         // Searching from the back finds the closing "END "
                                                         // even if the same letters occur earlier in a value.
                                                         cutTo(f, w, w.rfind("END "));
                                                     },
                                                     kNoStore, kNoStore, true},
                                           StoreCase{"LastByteMissing",
                                                     [](const fs::path& f, const std::string& w) {
                                                         // The smallest possible cut: all the records are
                                                         // still there, but the file no longer counts as
                                                         // complete.
                                                         cutTo(f, w, w.size() - 1);
                                                     },
                                                     kNoStore, kNoStore, true},
                                           StoreCase{"Garbage",
                                                     [](const fs::path& f, const std::string&) {
                                                         test::writeBytes(f,
                                                                          std::string(300, '\xA7'));
                                                     },
                                                     kNoStore, kNoStore, true},
                                           StoreCase{
                                               "FolderInItsPlace",
                                               [](const fs::path& f, const std::string&) {
                                                   // The file has to go first, because a folder cannot
                                                   // be created over it.
                                                   fs::remove(f);
                                                   fs::create_directory(f);
                                               },
                                               kNoStore, kNoStore, true},
                                           StoreCase{"OwnedByAnotherUser",
                                                     [](const fs::path& f, const std::string&) {
                                                         // Changing the owner needs root rights, so the case
                                                         // fails here without them. The bytes stay whole; the
                                                         // foreign owner alone makes the store refuse.
                                                         ASSERT_EQ(::chown(f.c_str(), 65534, 65534),
                                                                   0);  // nobody
                                                     },
                                                     kNoStore, kNoStore, true}),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- typed passwords ----

TEST_F(StoreSafety, PasswordsOutsideWindows1252NeitherCollideNorBreakOldForms) {
    clsUsers users;
    users.InsertUser("Ivan");
    users.Password(hashTypedPassword("пароль"));
    // Marks the password as already hashed. With kPwdSizePlain, as further down, the model carries
    // plain text and the save does the hashing.
    users.PwdSize(kPwdSizeHashed);
    users.UserType(1);
    ASSERT_TRUE(SaveCurrentUser(users));
    EXPECT_EQ(VerifyLogin("Ivan", "пароль", false), kIn);
    EXPECT_EQ(VerifyLogin("Ivan", "ЖЖЖЖЖЖ", false), kOut);
    EXPECT_EQ(VerifyLogin("Ivan", "??????", false), kOut);

    // Text that fits Windows-1252 keeps matching the older forms, in any case.
    addUser("Zoe", "Enc2", ScrambleText(utf8ToCp1252("Grüße"), "ZOE"), "0", "Staff");
    // The leading 4 is the password's length in Windows-1252, where É is a single byte; in UTF-8
    // the word would take 5.
    addUser("Ula", "", "4" + EncodePassword(utf8ToCp1252("CAFÉ")), "0", "Staff");
    addUser("Eli", kEncHashed, hashPasswordIgnoringCase(utf8ToCp1252("Été")), "0", "Staff");
    for (auto [user, typed] : {std::pair{"Zoe", "GRÜßE"}, {"Ula", "café"}, {"Eli", "été"}}) {
        EXPECT_EQ(VerifyLogin(user, typed, false), kIn) << user;
        // Eli already had a hash, but an older one over Windows-1252 bytes, so it is replaced by
        // the typed form as well.
        EXPECT_TRUE(isTypedPasswordHash(ReadUserValue(user, "Pwd", "Array"))) << user;
        EXPECT_EQ(VerifyLogin(user, typed, false), kIn) << user;  // after the upgrade
    }

    // An older hash of a text that lost its characters to "?" no longer
    // passes for other text outside Windows-1252.
    addUser("Old", kEncHashed, hashPasswordIgnoringCase("??????"), "0", "Staff");
    // The refused text is tried first, while the older hash is still in place; the accepted login
    // after it may replace the hash.
    EXPECT_EQ(VerifyLogin("Old", "пароль", false), kOut);
    EXPECT_EQ(VerifyLogin("Old", "??????", false), kIn);

    // The typed form hashes UTF-8 bytes: Windows-1252 text whose bytes spell
    // the UTF-8 of another password does not pass for it.
    users.InsertUser("Amy");
    users.Password(hashTypedPassword("é"));
    users.PwdSize(kPwdSizeHashed);
    ASSERT_TRUE(SaveCurrentUser(users));
    EXPECT_EQ(VerifyLogin("Amy", "É", false), kIn);
    // The bytes C3 A9 are "é" in UTF-8 but "Ã©" in Windows-1252. Typing "Ã©" must not open an
    // account whose password is "é".
    EXPECT_EQ(VerifyLogin("Amy", cp1252ToUtf8("\xC3\xA9"), false), kOut);

    // The built-in administrator's password follows the same rules.
    (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE, kUsersKey);
    // With the users key gone, the built-in administrator is judged against this value.
    SetRegValue("LumicueLite", "Password", "DefaultAdminPassword", "??????");
    EXPECT_EQ(VerifyLogin("Administrator", "пароль", false), kOut);
    EXPECT_EQ(VerifyLogin("Administrator", "??????", false), kIn);
}

// ---- changes cut off half way ----

TEST_F(StoreSafety, AnInterruptedFormUpgradeNeverLocksAUserOut) {
    const std::string before = storeWithAnn();
    auto login = [] { return VerifyLogin("Ann", "Secret1", false) == A ? 0 : 1; };
    // Where the write fails, the login still passes and the failure is reported.
    std::function<int()> cutLogin = [&] {
        // Zero needs both: the login passes although its upgrade could not be written, and the
        // last error report mentions the older form.
        return login() == 0 &&
                       ErrorReport::lastReport().find("older stored form") != std::string::npos
                   ? 0
                   : 1;
    };
    // A run without a limit shows that the upgrade works and leaves the finished file, whose size
    // sets the limits below.
    ASSERT_EQ(runWithFileLimit(RLIM_INFINITY, login), 0);
    ASSERT_TRUE(isTypedPasswordHash(ReadUserValue("Ann", "Pwd", "Array")));
    const auto upgraded = static_cast<rlim_t>(fs::file_size(storeFile()));
    // Goes from 48 bytes short of the full size to 1 short, so the write breaks at each point near
    // its end. For a file of 1000 bytes the limits run from 952 to 999.
    for (rlim_t limit = upgraded - 48; limit < upgraded; ++limit) {
        // Each round needs the old form again, because the unlimited login that closes the round
        // upgrades it.
        test::writeBytes(storeFile(), before);
        EXPECT_EQ(runWithFileLimit(limit, cutLogin), 0) << limit;
        // Read before the login below, which runs without a limit and changes the form.
        EXPECT_EQ(ReadUserValue("Ann", "EncType", "String"), "Enc2") << limit;
        EXPECT_EQ(VerifyLogin("Ann", "Secret1", false), kIn) << limit;
    }
}

TEST_F(StoreSafety, SavingAUserIsOneChangeAndReportsItsFailure) {
    const std::string before = storeWithAnn();
    auto save = [] {
        clsUsers users;
        users.InsertUser("Ann");
        users.FullName("Ann Newname");
        users.Password("Changed9");
        users.PwdSize(kPwdSizePlain);
        users.UserType(0);
        users.Group("Staff");
        StoreResult r = SaveCurrentUser(users);
        // 0 is saved, 1 is refused with a reason, and 2 is refused without one, which the loop
        // treats as a failure of the test.
        return r ? 0 : r.error.empty() ? 2 : 1;
    };
    ASSERT_EQ(runWithFileLimit(RLIM_INFINITY, save), 0);
    const auto saved = static_cast<rlim_t>(fs::file_size(storeFile()));
    int failures = 0;
    // Takes every third limit in the last 200 bytes, 67 in all, so the write is cut at many places
    // without trying each one.
    for (rlim_t limit = saved - 200; limit < saved; limit += 3) {
        test::writeBytes(storeFile(), before);
        const int rc = runWithFileLimit(limit, save);
        ASSERT_TRUE(rc == 0 || rc == 1) << limit;
        failures += rc == 1;
        // The full name tells which record is in the file; the checks below then expect all other
        // values from the same side. A mix, such as the new group with the old password, would
        // mean the save was not one change.
        const bool old = ReadUserValue("Ann", "FullName", "String") == "Ann Full";
        // The reported result must agree with the file: a failure means the old record, a success
        // the new one.
        EXPECT_EQ(rc == 1, old) << limit;
        EXPECT_EQ(ReadUserValue("Ann", "Group", "String"), old ? "Full Privileges" : "Staff");
        EXPECT_EQ(ReadUserValue("Ann", "Type", "String"), old ? "1" : "0");
        EXPECT_EQ(ReadUserValue("Ann", "EncType", "String"), old ? "Enc2" : kEncHashed);
        EXPECT_EQ(VerifyLogin("Ann", old ? "Secret1" : "Changed9", false), kIn) << limit;
    }
    // If no limit had stopped a save, the loop would have shown nothing about failures.
    EXPECT_GT(failures, 0);
}

// ---- names that differ only in letter case ----

TEST_F(StoreSafety, ANewNameThatDiffersOnlyInLetterCaseIsRefused) {
    storeWithAnn();
    clsUsers users;
    users.InsertUser("ANN");
    users.Password("other");
    users.PwdSize(kPwdSizePlain);
    users.Group("Staff");
    StoreResult r = SaveCurrentUser(users);
    EXPECT_FALSE(r);
    // The message quotes the name as it is stored, so the user can see which entry is in the way.
    EXPECT_NE(r.error.find("\"Ann\""), std::string::npos) << r.error;
    EXPECT_EQ(VerifyLogin("Ann", "Secret1", false), kIn);
    EXPECT_EQ(VerifyLogin("Ann", "other", false), kOut);
    EXPECT_EQ(ReadUserValue("Ann", "Group", "String"), "Full Privileges");
    // The refused name may not leave a second entry behind.
    EXPECT_EQ(CountKey(kUsersKey), 1);
    // Only the name changes; the cursor is still on the same record, so its password and group now
    // replace Ann's.
    users.UserName("Ann");  // the same name saves
    EXPECT_TRUE(SaveCurrentUser(users));
    EXPECT_EQ(VerifyLogin("Ann", "other", false), kIn);

    addGroup("Staff", "11110000000");
    clsGroups groups;
    // A new group starts with all privileges off, so a save that slipped through would turn the
    // four ones of "Staff" into zeros.
    groups.InsertGroup("STAFF");
    EXPECT_FALSE(SaveCurrentGroup(groups));
    EXPECT_EQ(ReadGroupValue("Staff", "Privileges", "String"), "11110000000");
    groups.GroupName("Staff");
    EXPECT_TRUE(SaveCurrentGroup(groups));
    // Under the exact name the save goes through, and the eleven cleared flags replace the old
    // string.
    EXPECT_EQ(ReadGroupValue("Staff", "Privileges", "String"), "00000000000");
}

}  // namespace
