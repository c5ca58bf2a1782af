/*
 * Checks two routines that several classes lean on: the counter that hands out debug numbers, and
 * the search for a system folder. The counter is shared by the whole process, so the first test
 * compares numbers relative to the first object's. The folder tests steer the search through
 * environment variables, which `ScopedEnv` puts back when each test ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "core/settings/ClassIDGenerator.h"
#include "core/settings/MostRecentlyUsed.h"
#include "core/settings/SettingsInfoClass.h"
#include "core/settings/clsSystemDirectory.h"
#include "core/tests/DisplayDbTestSupport.h"

using namespace lumi;

namespace {

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
  public:
    // Only the pointer to the name is kept, so it must outlive the object, as a literal does. The
    // old value is copied, because `setenv` may overwrite what `getenv` returned.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

using SharedRoutines = lumi::test::DisplayDbTest;

}  // namespace

TEST_F(SharedRoutines, DebugNumbersCountAcrossClasses) {
    SettingsInfoClass a;
    MostRecentlyUsed b;
    SettingsInfoClass c;
    EXPECT_GT(a.ClassDebugID(), 0);
    EXPECT_EQ(b.ClassDebugID(), a.ClassDebugID() + 1);
    EXPECT_EQ(c.ClassDebugID(), a.ClassDebugID() + 2);
    EXPECT_EQ(GetNextClassDebugID(), a.ClassDebugID() + 3);
}

TEST(SystemFolder, DocumentsFromTheEnvironment) {
    auto docs = lumi::test::makeTempDir("docs");
    // The trailing slash must be gone from the result.
    ScopedEnv env("XDG_DOCUMENTS_DIR", docs.string() + "/");
    EXPECT_EQ(clsSystemDirectory::FindSystemFolder(5), docs.string());
    EXPECT_EQ(clsSystemDirectory::FindSystemFolder(12345), "");
}

TEST(SystemFolder, DocumentsFromTheUserDirsFile) {
    auto config = lumi::test::makeTempDir("config");
    lumi::test::writeBytes(
        config / "user-dirs.dirs",
        "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    // Set but empty counts as no answer, so the search goes on to the file, where `$HOME` is
    // replaced by the value set below.
    ScopedEnv noDocs("XDG_DOCUMENTS_DIR", "");
    ScopedEnv cfg("XDG_CONFIG_HOME", config.string());
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(clsSystemDirectory::FindSystemFolder(5), "/home/someone/Papers");
}
