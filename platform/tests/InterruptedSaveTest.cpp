// A save that writes a file in place (to keep its second name, group or
// attributes) killed at any step: the next save and the next holder of the
// file's lock find the old bytes whole, and the sweep never deletes them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/IniFile.h"
#include "tests/support/Eventually.h"
#include "tests/support/TeamFolder.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace lumi;
namespace fs = std::filesystem;

// An ini text of `keys` keys whose values carry `tag`, after `lead`.
std::string iniText(int keys, const std::string& tag, const std::string& lead = "") {
    std::string t = lead + "[Displays]\r\n";
    for (int i = 0; i < keys; ++i)
        t += "Display" + std::to_string(i) + "=" + tag + " sign number " + std::to_string(i) +
             "\r\n";
    return t;
}

const std::string kOld = iniText(120, "old");  // about 3 KB
// Shorter, so that a torn file keeps an old tail; differs from the first byte.
const std::string kNew = iniText(80, "NEW", "; saved again\r\n");

struct Stop {
    const char* name;
    const char* at;  // the step LUMI_TEST_SAVE_STOP names
};

void PrintTo(const Stop& s, std::ostream* os) { *os << s.name; }

// Starts a save of `bytes` to `file` in a process of its own (as `user` when
// given) that stops at `at`; returns once it has stopped there, then kills it.
// False when it ended without stopping.
bool killSaveAt(const fs::path& file, const std::string& bytes, const char* at,
                const test::TeamUser* user = nullptr) {
    auto body = [&] {
        ::setenv("LUMI_TEST_SAVE_STOP", at, 1);
        return saveFileAtomically(file, bytes) ? 0 : 1;
    };
    const pid_t pid = user ? test::startAsUser(*user, body) : ::fork();
    if (pid < 0) return false;
    if (pid == 0) ::_exit(body());
    int status = 0;
    if (::waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status)) return false;
    ::kill(pid, SIGKILL);
    return ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status);
}

// Every leftover of the killed save two minutes old, as the sweep takes them.
void ageLeftovers(const fs::path& dir) {
    const struct timespec old[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string()[0] == '.')
            ::utimensat(AT_FDCWD, e.path().c_str(), old, AT_SYMLINK_NOFOLLOW);
}

std::vector<std::string> leftovers(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n[0] == '.' && n.find(".lock") == std::string::npos) names.push_back(n);
    }
    return names;
}

ino_t inodeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_ino;
}

class KilledInPlaceSave : public ::testing::TestWithParam<Stop> {
  protected:
    void SetUp() override {
        dir_ = test::makeTempDir("killed-save");
        file_ = dir_ / "Signs.ini";
        test::writeBytes(file_, kOld);
        // A second name keeps the save in place.
        fs::create_hard_link(file_, dir_ / "second.ini");
        inode_ = inodeOf(file_);
        ASSERT_TRUE(killSaveAt(file_, kNew, GetParam().at))
            << "the save did not stop at " << GetParam().at;
        ageLeftovers(dir_);
    }

    fs::path dir_, file_;
    ino_t inode_ = 0;
};

// The next read-change-write under the file's lock starts from the old bytes
// and keeps every old key; nothing is left beside the file.
TEST_P(KilledInPlaceSave, TheNextChangeUnderTheLockStartsFromTheOldBytes) {
    {
        FileLock lock = FileLock::forFile(file_, true);
        ASSERT_TRUE(lock.ok());
        EXPECT_EQ(test::readBytes(file_), kOld);
    }
    ASSERT_TRUE(WritePrivateProfileString("Displays", "Added", "1", file_));
    IniFile expected;
    expected.loadFromString(kOld);
    expected.set("Displays", "Added", "1");
    EXPECT_EQ(test::readBytes(file_), expected.toString());
    EXPECT_EQ(test::readBytes(dir_ / "second.ini"), expected.toString());
    EXPECT_EQ(inodeOf(file_), inode_);
    EXPECT_TRUE(leftovers(dir_).empty()) << leftovers(dir_).front();
}

// The same through the file's second name in the same folder.
TEST_P(KilledInPlaceSave, TheNextChangeThroughTheSecondNameStartsFromTheOldBytes) {
    const fs::path second = dir_ / "second.ini";
    ASSERT_TRUE(WritePrivateProfileString("Displays", "Added", "1", second));
    IniFile expected;
    expected.loadFromString(kOld);
    expected.set("Displays", "Added", "1");
    EXPECT_EQ(test::readBytes(file_), expected.toString());
    EXPECT_EQ(inodeOf(second), inode_);
    // Only a temporary file of the other name, not yet the copy aside, waits
    // for that name's sweep.
    for (const std::string& name : leftovers(dir_))
        EXPECT_EQ(name.find(".restore"), std::string::npos) << name;
}

// A save that sweeps the stale leftovers and then fails its own write leaves
// the old bytes, not the killed save's torn ones.
TEST_P(KilledInPlaceSave, ASaveThatFailsAfterTheSweepLeavesTheOldBytes) {
    const pid_t pid = test::startWithFileSizeLimit(
        8192, [&] { return saveFileAtomically(file_, std::string(20000, 'x')) ? 1 : 0; });
    EXPECT_EQ(test::exitCodeOf(pid), 0) << "a save beyond the file size limit was reported done";
    EXPECT_EQ(test::readBytes(file_), kOld);
    EXPECT_EQ(inodeOf(file_), inode_);

    std::string error;
    ASSERT_TRUE(saveFileAtomically(file_, "after", &error)) << error;
    EXPECT_EQ(test::readBytes(dir_ / "second.ini"), "after");
    EXPECT_TRUE(leftovers(dir_).empty()) << leftovers(dir_).front();
}

INSTANTIATE_TEST_SUITE_P(Steps, KilledInPlaceSave,
                         ::testing::Values(Stop{"OldBytesCopiedNotYetNamed", "aside"},
                                           Stop{"CopyNamedNoByteWritten", "named"},
                                           Stop{"OneByteWritten", "1"}, Stop{"HalfWritten", "1500"},
                                           Stop{"AllWrittenNotCutToSize", "written"},
                                           Stop{"WrittenAndOnDisk", "synced"}),
                         [](const auto& info) { return std::string(info.param.name); });

// True when the process waits for a file lock.
bool waitsForALock(pid_t pid) {
    std::ifstream locks("/proc/locks");
    std::string line;
    const std::string who = " " + std::to_string(pid) + " ";
    while (std::getline(locks, line))
        if (line.find("-> FLOCK") != std::string::npos && line.find(who) != std::string::npos)
            return true;
    return false;
}

// A copy aside whose saver still runs is not taken: a restore waits for the
// saver, which then ends its save as it would have.
TEST(InterruptedSave, ACopyAsideOfARunningSaveIsLeftToIt) {
    const fs::path dir = test::makeTempDir("running-save");
    const fs::path file = dir / "Signs.ini";
    test::writeBytes(file, kOld);
    fs::create_hard_link(file, dir / "second.ini");
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
        ::setenv("LUMI_TEST_SAVE_STOP", "1500", 1);
        ::_exit(saveFileAtomically(file, kNew) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(saver, &status, WUNTRACED), saver);
    ASSERT_TRUE(WIFSTOPPED(status));
    const pid_t restorer = ::fork();
    ASSERT_GE(restorer, 0);
    if (restorer == 0) ::_exit(restoreInterruptedSave(file) ? 0 : 1);
    const bool waited = test::eventually([&] { return waitsForALock(restorer); });
    ::kill(saver, SIGCONT);
    EXPECT_TRUE(waited) << "the restore did not wait for the running save";
    EXPECT_EQ(test::exitCodeOf(saver), 0);
    EXPECT_EQ(test::exitCodeOf(restorer), 0);
    EXPECT_EQ(test::readBytes(file), kNew);
    EXPECT_TRUE(leftovers(dir).empty()) << leftovers(dir).front();
}

// A teammate killed while saving the team's file in place: another teammate,
// a different user, puts the old bytes back before changing the file.
TEST(InterruptedSave, ATeammateRestoresTheFileAnotherTeammateLeftTorn) {
    ASSERT_EQ(::geteuid(), 0u) << "other users need root";
    using test::kAnna;
    using test::kBert;
    test::TeamFolder folder;
    const fs::path file = folder.team() / "Signs.ini";
    test::writeBytes(file, kOld);
    test::TeamFolder::give(file, kAnna.uid, test::kTeamGroup);
    ::chmod(file.c_str(), 0660);
    fs::create_hard_link(file, folder.team() / "second.ini");
    const ino_t inode = inodeOf(file);

    ASSERT_TRUE(killSaveAt(file, kNew, "1500", &kBert));
    const pid_t anna = test::startAsUser(
        kAnna, [&] { return WritePrivateProfileString("Displays", "Added", "1", file) ? 0 : 1; });
    EXPECT_EQ(test::exitCodeOf(anna), 0);
    IniFile expected;
    expected.loadFromString(kOld);
    expected.set("Displays", "Added", "1");
    EXPECT_EQ(test::readBytes(file), expected.toString());
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, inode);
    EXPECT_EQ(st.st_uid, kAnna.uid);
    EXPECT_EQ(st.st_gid, test::kTeamGroup);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_TRUE(leftovers(folder.team()).empty()) << leftovers(folder.team()).front();
}

}  // namespace
