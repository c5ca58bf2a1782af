// The copy aside of an in-place save and the lock of a shared file, tried as
// a teammate who wants in would: what he plants under the copy's or the
// lock's name, a copy left for a file yet to be made, a stale copy, a second
// name in another folder, a folder link on the way, a lock only its maker
// may open. Two real users (root's children that become them).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/AppendFile.h"
#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/FileLock.h"
#include "platform/IniFile.h"
#include "tests/support/TeamFolder.h"
#include "tests/support/TestEnvironment.h"

namespace copy_aside_test {

using namespace lumi;
using lumi::test::exitCodeWithin;
using lumi::test::kAnna;
using lumi::test::kBert;
using lumi::test::kCarl;
using lumi::test::kTeamGroup;
using lumi::test::startAsUser;
using lumi::test::TeamFolder;
using lumi::test::TeamUser;
namespace fs = std::filesystem;

constexpr int kHang = 20;  // seconds after which a save or lock hangs

std::string iniText(int keys, const std::string& tag) {
    std::string t = "[Displays]\r\n";
    for (int i = 0; i < keys; ++i)
        t += "Display" + std::to_string(i) + "=" + tag + " sign " + std::to_string(i) + "\r\n";
    return t;
}

const std::string kOld = iniText(120, "old");
const std::string kNew = iniText(80, "NEW");
const std::string kBerts = "[Displays]\r\nDisplay0=Bert was here\r\n";

struct Outcome {
    int code;  // the child's exit code; -2 when it hung
    std::string text;
};

// Runs `body` as the user in a child, which writes its text to a pipe; its
// code and the text. The child is killed when it hangs.
Outcome runAs(const TeamUser& u, const std::function<bool(std::string&)>& body) {
    int out[2];
    if (::pipe(out) != 0) return {-1, "pipe"};
    const pid_t pid = startAsUser(u, [&] {
        ::close(out[0]);
        std::string text;
        const bool ok = body(text);
        if (::write(out[1], text.data(), text.size()) < 0) return 3;
        return ok ? 0 : 1;
    });
    ::close(out[1]);
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    const int code = exitCodeWithin(pid, kHang);
    std::string text;
    char buf[512];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    return {code, text};
}

fs::path makeFile(const fs::path& p, const std::string& bytes, uid_t uid, gid_t gid, mode_t mode) {
    test::writeBytes(p, bytes);
    TeamFolder::give(p, uid, gid);
    ::chmod(p.c_str(), mode);
    return p;
}

struct stat statOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st;
}

// Starts a save of `bytes` to `file` as the user that stops at `at`, and
// kills it there; false when it ended without stopping.
bool killSaveAt(const TeamUser& u, const fs::path& file, const std::string& bytes, const char* at) {
    const pid_t pid = startAsUser(u, [&] {
        ::setenv("LUMI_TEST_SAVE_STOP", at, 1);
        return saveFileAtomically(file, bytes) ? 0 : 1;
    });
    int status = 0;
    if (::waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status)) return false;
    ::kill(pid, SIGKILL);
    return ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status);
}

// Anna's lock, change of one key and whole save of `file`, the steps of
// every writer of the suite, each checked against what the file held before
// it: nothing else gets in.
void annasSteps(const fs::path& file, int round) {
    const std::string before = test::readBytes(file);
    const Outcome lock = runAs(kAnna, [&](std::string& why) {
        FileLock l = FileLock::forFile(file, true);
        why = l.why();
        return l.ok();
    });
    ASSERT_NE(lock.code, -2) << "Anna's lock hung, round " << round;
    EXPECT_EQ(lock.code, 0) << lock.text;
    EXPECT_EQ(test::readBytes(file), before) << "the lock changed the file, round " << round;
    const Outcome key = runAs(kAnna, [&](std::string&) {
        return WritePrivateProfileString("Displays", "Anna", std::to_string(round), file);
    });
    ASSERT_NE(key.code, -2) << "Anna's key change hung, round " << round;
    EXPECT_EQ(key.code, 0) << "round " << round;
    IniFile expected;
    expected.loadFromString(before);
    expected.set("Displays", "Anna", std::to_string(round));
    EXPECT_EQ(test::readBytes(file), expected.toString()) << "round " << round;
    const std::string whole = "[Displays]\r\nAnna=" + std::to_string(round) + "\r\n";
    const Outcome save =
        runAs(kAnna, [&](std::string& why) { return saveFileAtomically(file, whole, &why); });
    ASSERT_NE(save.code, -2) << "Anna's save hung, round " << round;
    EXPECT_EQ(save.code, 0) << "round " << round << ": " << save.text;
    EXPECT_EQ(test::readBytes(file), whole) << "round " << round;
}

struct Plant {
    const char* name;
    // Made by Bert under `at`; `secret` is a private file of Anna's.
    std::function<void(const fs::path& at, const fs::path& secret)> make;
    // Made by root, as on a system that lets anyone link another's file.
    bool asRoot = false;
};

const Plant kPlants[] = {
    {"AFileWithHisText", [](const fs::path& at, const fs::path&) { test::writeBytes(at, kBerts); }},
    {"APipe",
     [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }},
    {"ALinkToAnnasPrivateFile",
     [](const fs::path& at, const fs::path& secret) { fs::create_symlink(secret, at); }},
    {"ALinkRound", [](const fs::path& at, const fs::path&) { fs::create_symlink(at, at); }},
    {"AFolder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }},
    {"AHardLinkToAnnasPrivateFile",
     [](const fs::path& at, const fs::path& secret) {
         ASSERT_EQ(::link(secret.c_str(), at.c_str()), 0) << std::strerror(errno);
     },
     true},
};

struct PlantCase {
    Plant plant;
    bool sticky;
};

void PrintTo(const PlantCase& c, std::ostream* os) {
    *os << c.plant.name << (c.sticky ? " (sticky)" : "");
}

class PlantedCopyAside : public ::testing::TestWithParam<PlantCase> {};

// Bert may read but not write Anna's settings. What he plants under the
// name of a copy aside is never put into her file, hangs none of her locks
// or saves, and stops none; her file keeps its owner and mode.
TEST_P(PlantedCopyAside, NeverGetsIntoTheFileNorStopsItsSaves) {
    LUMI_NEED_TEAM_FOLDER();
    TeamFolder folder(GetParam().sticky);
    const fs::path file = makeFile(folder.team() / "Signs.ini", kOld, kAnna.uid, kTeamGroup, 0640);
    // A second name keeps every save of hers in place.
    fs::create_hard_link(file, folder.team() / "second.ini");
    const fs::path secret =
        makeFile(folder.home(kAnna) / "private.ini", "Anna's own", kAnna.uid, kAnna.gid, 0644);
    const fs::path aside = folder.team() / ".Signs.ini.restore";
    if (GetParam().plant.asRoot) {
        GetParam().plant.make(aside, secret);
    } else {
        const Outcome planted = runAs(kBert, [&](std::string&) {
            GetParam().plant.make(aside, secret);
            return !::testing::Test::HasFailure();
        });
        ASSERT_EQ(planted.code, 0);
    }

    for (int round = 1; round <= 3; ++round) annasSteps(file, round);
    const struct stat st = statOf(file);
    EXPECT_EQ(st.st_uid, kAnna.uid);
    EXPECT_EQ(st.st_gid, kTeamGroup);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_nlink, 2u);
    EXPECT_EQ(test::readBytes(secret), "Anna's own");
    // A reader's lock neither hangs nor takes the plant in.
    const Outcome bert = runAs(kBert, [&](std::string&) {
        FileLock lock = FileLock::forFile(file, false);
        return lock.ok();
    });
    EXPECT_EQ(bert.code, 0);
    EXPECT_EQ(test::readBytes(file), "[Displays]\r\nAnna=3\r\n");
}

std::vector<PlantCase> plantCases() {
    std::vector<PlantCase> cases;
    for (const Plant& p : kPlants)
        for (bool sticky : {false, true}) cases.push_back({p, sticky});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Plants, PlantedCopyAside, ::testing::ValuesIn(plantCases()),
                         [](const auto& info) {
                             return std::string(info.param.plant.name) +
                                    (info.param.sticky ? "Sticky" : "");
                         });

// A pipe, a link or a folder planted under the lock's name: Anna's lock and
// save neither hang nor take it, and say why.
TEST(PlantedLock, APlantedLockIsRefusedWithItsReasonAndNeverWaitedOn) {
    LUMI_NEED_TEAM_FOLDER();
    for (const Plant& plant : kPlants) {
        if (std::string(plant.name) == "AFileWithHisText" || plant.asRoot) continue;
        SCOPED_TRACE(plant.name);
        TeamFolder folder(true);
        const fs::path file =
            makeFile(folder.team() / "Signs.ini", kOld, kAnna.uid, kTeamGroup, 0640);
        const fs::path secret =
            makeFile(folder.home(kAnna) / "private.ini", "Anna's own", kAnna.uid, kAnna.gid, 0600);
        const Outcome planted = runAs(kBert, [&](std::string&) {
            plant.make(folder.team() / "Signs.ini.lock", secret);
            return true;
        });
        ASSERT_EQ(planted.code, 0);
        const Outcome anna = runAs(kAnna, [&](std::string& why) {
            FileLock lock = FileLock::forFile(file, true);
            why = lock.why();
            return lock.ok();
        });
        EXPECT_EQ(anna.code, 1) << "the planted lock was taken";
        EXPECT_NE(anna.text.find("cannot lock " + (folder.team() / "Signs.ini.lock").string()),
                  std::string::npos)
            << anna.text;
        EXPECT_EQ(test::readBytes(secret), "Anna's own");
        EXPECT_EQ(statOf(secret).st_mode & 07777, 0600u);
    }
}

// A lock file Bert made while he could still write the file, which he may
// now only read: he could hold it for ever, so Anna does not take it.
TEST(PlantedLock, TheLockOfAUserWhoMayNotWriteTheFileIsRefused) {
    LUMI_NEED_TEAM_FOLDER();
    TeamFolder folder(true);
    const fs::path file = makeFile(folder.team() / "Signs.ini", kOld, kAnna.uid, kTeamGroup, 0640);
    makeFile(folder.team() / "Signs.ini.lock", "", kBert.uid, kTeamGroup, 0666);
    const Outcome anna = runAs(kAnna, [&](std::string& why) {
        FileLock lock = FileLock::forFile(file, true);
        why = lock.why();
        return lock.ok();
    });
    EXPECT_EQ(anna.code, 1);
    EXPECT_NE(anna.text.find("belongs to a user who may not write"), std::string::npos)
        << anna.text;
    // Once he may write the file, his lock serves.
    ::chmod(file.c_str(), 0660);
    const Outcome again = runAs(kAnna, [&](std::string& why) {
        FileLock lock = FileLock::forFile(file, true);
        why = lock.why();
        return lock.ok();
    });
    EXPECT_EQ(again.code, 0) << again.text;
}

// A copy Bert planted for Anna's store before it exists never takes its
// place: her new owner-only store is hers and 0600, and after a save that
// failed there is no file under the name.
TEST(PlantedCopyAside, ACopyForAFileYetToBeMadeNeverTakesItsPlace) {
    LUMI_NEED_TEAM_FOLDER();
    for (bool sticky : {false, true}) {
        SCOPED_TRACE(sticky ? "sticky" : "not sticky");
        TeamFolder folder(sticky);
        const fs::path store = folder.team() / "HKCU.reg";
        const Outcome planted = runAs(kBert, [&](std::string&) {
            test::writeBytes(folder.team() / ".HKCU.reg.restore", kBerts);
            return ::chmod((folder.team() / ".HKCU.reg.restore").c_str(), 0666) == 0;
        });
        ASSERT_EQ(planted.code, 0);
        // A save that fails (the disk full) leaves no file at all.
        const Outcome full = runAs(kAnna, [&](std::string&) {
            if (!test::limitFileSize(1024)) return false;
            FileLock lock = FileLock::forFile(store, true);
            return !saveFileAtomically(store, std::string(4096, 's'), nullptr, true);
        });
        EXPECT_EQ(full.code, 0);
        EXPECT_FALSE(fs::exists(fs::symlink_status(store))) << "the name was left to Bert's copy";

        const Outcome anna = runAs(kAnna, [&](std::string& why) {
            FileLock lock = FileLock::forFile(store, true);
            return saveFileAtomically(store, "Anna's store", &why, true);
        });
        ASSERT_EQ(anna.code, 0) << anna.text;
        EXPECT_EQ(test::readBytes(store), "Anna's store");
        const struct stat st = statOf(store);
        EXPECT_EQ(st.st_uid, kAnna.uid);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        // A lock at the next start puts nothing over it.
        const Outcome later = runAs(kAnna, [&](std::string&) {
            FileLock lock = FileLock::forFile(store, false);
            return lock.ok();
        });
        EXPECT_EQ(later.code, 0);
        EXPECT_EQ(test::readBytes(store), "Anna's store");
    }
}

// Bert's in-place save of the team's file killed half-way; another program
// then replaces the file whole. The copy of the killed save is stale: the
// next lock and save leave the new file as it is.
TEST(StaleCopyAside, ACopyOfAFileSinceReplacedWholeIsNotPutBack) {
    LUMI_NEED_TEAM_FOLDER();
    TeamFolder folder;
    const fs::path file = makeFile(folder.team() / "Signs.ini", kOld, kAnna.uid, kTeamGroup, 0660);
    ASSERT_TRUE(killSaveAt(kBert, file, kNew, "1500"));
    // Anna's other program writes a new file and renames it over the name.
    const std::string replaced = iniText(30, "replaced");
    const Outcome other = runAs(kAnna, [&](std::string&) {
        const fs::path temp = folder.team() / "new.tmp";
        test::writeBytes(temp, replaced);
        ::chmod(temp.c_str(), 0660);
        return ::rename(temp.c_str(), file.c_str()) == 0;
    });
    ASSERT_EQ(other.code, 0);
    const Outcome anna = runAs(kAnna, [&](std::string& why) {
        FileLock lock = FileLock::forFile(file, true);
        why = lock.why();
        return lock.ok();
    });
    EXPECT_EQ(anna.code, 0) << anna.text;
    EXPECT_EQ(test::readBytes(file), replaced);
    const Outcome saved = runAs(kAnna, [&](std::string& why) {
        return WritePrivateProfileString("Displays", "Added", "1", file) || (why = "failed", false);
    });
    EXPECT_EQ(saved.code, 0) << saved.text;
    IniFile expected;
    expected.loadFromString(replaced);
    expected.set("Displays", "Added", "1");
    EXPECT_EQ(test::readBytes(file), expected.toString());
}

// The file has a second name in another folder. Bert's save through the
// first is killed half-way; Anna's save through the second puts the old
// bytes back and completes; nothing later undoes it, from either name.
TEST(StaleCopyAside, ASaveCompletedThroughASecondNameInAnotherFolderIsNotUndone) {
    LUMI_NEED_TEAM_FOLDER();
    TeamFolder folder;
    const fs::path file = makeFile(folder.team() / "Signs.ini", kOld, kAnna.uid, kTeamGroup, 0660);
    const fs::path other = folder.team() / "other";
    fs::create_directory(other);
    TeamFolder::give(other, kAnna.uid, kTeamGroup);
    ::chmod(other.c_str(), 02770);
    const fs::path second = other / "Signs.ini";
    fs::create_hard_link(file, second);
    ASSERT_TRUE(killSaveAt(kBert, file, kNew, "1500"));

    const Outcome anna = runAs(kAnna, [&](std::string& why) {
        if (!WritePrivateProfileString("Displays", "Added", "1", second)) {
            why = "the change through the second name failed";
            return false;
        }
        return true;
    });
    ASSERT_EQ(anna.code, 0) << anna.text;
    IniFile expected;
    expected.loadFromString(kOld);
    expected.set("Displays", "Added", "1");
    EXPECT_EQ(test::readBytes(second), expected.toString());
    for (const TeamUser& u : {kAnna, kBert}) {
        const Outcome lock = runAs(u, [&](std::string& why) {
            FileLock l = FileLock::forFile(file, true);
            why = l.why();
            return l.ok();
        });
        EXPECT_EQ(lock.code, 0) << lock.text;
        EXPECT_EQ(test::readBytes(file), expected.toString()) << "undone at " << u.uid << "'s lock";
    }
    const Outcome bert = runAs(kBert, [&](std::string& why) {
        return WritePrivateProfileString("Displays", "Bert", "2", file) || (why = "failed", false);
    });
    EXPECT_EQ(bert.code, 0) << bert.text;
    expected.set("Displays", "Bert", "2");
    EXPECT_EQ(test::readBytes(second), expected.toString());
}

// A teammate's save of the owner's file leaves it hers, whether it is
// shared by its group or by an access list, in the team folder or in a
// folder of her own: she can still write it, and does.
TEST(TeamSaveOwner, ATeammatesSaveLeavesTheFileHers) {
    LUMI_NEED_TEAM_FOLDER();
    TeamFolder folder;
    struct Case {
        const char* name;
        fs::path file;
        TeamUser saver;
        bool accessList;
    };
    const fs::path annasOwn = folder.home(kAnna) / "registry";
    fs::create_directory(annasOwn);
    TeamFolder::give(annasOwn, kAnna.uid, kTeamGroup);
    ::chmod(annasOwn.c_str(), 02775);
    const Case cases[] = {
        {"group", folder.team() / "Settings.ini", kBert, false},
        {"her own folder", annasOwn / "HKLM.reg", kBert, false},
        {"access list", folder.team() / "Listed.ini", kBert, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeFile(c.file, "old", kAnna.uid, kTeamGroup, 0660);
        std::string acl;
        if (c.accessList) {
            // user:Carl:rw- beside the group's rw-: Carl, outside the team, may write it.
            std::string& a = acl;
            auto u32 = [&](uint32_t v) {
                for (int i = 0; i < 4; ++i) a += static_cast<char>(v >> (8 * i));
            };
            auto entry = [&](uint16_t tag, uint16_t perm, uint32_t id) {
                a += static_cast<char>(tag & 0xFF);
                a += static_cast<char>(tag >> 8);
                a += static_cast<char>(perm & 0xFF);
                a += static_cast<char>(perm >> 8);
                u32(id);
            };
            u32(2);
            entry(0x01, 6, 0xFFFFFFFFu);
            entry(0x02, 6, kCarl.uid);
            entry(0x04, 6, 0xFFFFFFFFu);
            entry(0x10, 6, 0xFFFFFFFFu);
            entry(0x20, 0, 0xFFFFFFFFu);
            if (::setxattr(c.file.c_str(), "system.posix_acl_access", a.data(), a.size(), 0) != 0)
                GTEST_SKIP() << "no access lists here: " << std::strerror(errno);
        }
        const fs::path link = folder.home(c.saver) / (std::string(c.name) + ".lnk");
        TeamFolder::link(c.saver, c.file, link);
        const Outcome his =
            runAs(c.saver, [&](std::string& why) { return saveFileAtomically(link, "his", &why); });
        ASSERT_EQ(his.code, 0) << his.text;
        EXPECT_EQ(test::readBytes(c.file), "his");
        EXPECT_EQ(statOf(c.file).st_uid, kAnna.uid);
        const Outcome hers = runAs(
            kAnna, [&](std::string& why) { return saveFileAtomically(c.file, "hers", &why); });
        EXPECT_EQ(hers.code, 0) << hers.text;
        EXPECT_EQ(test::readBytes(c.file), "hers");
        const Outcome again = runAs(
            c.saver, [&](std::string& why) { return saveFileAtomically(link, "his again", &why); });
        EXPECT_EQ(again.code, 0) << again.text;
        EXPECT_EQ(statOf(c.file).st_uid, kAnna.uid);
        if (c.accessList) {
            // Carl's entry stays beside Anna's ownership.
            std::string kept(256, '\0');
            const ssize_t n =
                ::getxattr(c.file.c_str(), "system.posix_acl_access", kept.data(), kept.size());
            EXPECT_EQ(kept.substr(0, n < 0 ? 0 : static_cast<size_t>(n)), acl);
        }
        for (const auto& e : fs::directory_iterator(c.file.parent_path()))
            EXPECT_EQ(e.path().filename().string().find(".restore"), std::string::npos) << e.path();
    }
}

// Bert puts a link of his own on the way, in place of a folder of the team
// folder, leading into a private folder of Anna's: her save through her own
// link does not follow it, nor does her lock, and the reason says so.
TEST(TeamPath, AFolderLinkATeammatePlantedOnTheWayIsNotFollowed) {
    LUMI_NEED_TEAM_FOLDER();
    TeamFolder folder;
    const fs::path privateDir = folder.home(kAnna) / "private";
    fs::create_directory(privateDir);
    TeamFolder::give(privateDir, kAnna.uid, kAnna.gid);
    ::chmod(privateDir.c_str(), 0700);
    const fs::path secret =
        makeFile(privateDir / "Signs.ini", "Anna's own", kAnna.uid, kAnna.gid, 0600);
    const fs::path shared = folder.team() / "shared";
    const Outcome planted = runAs(kBert, [&](std::string&) {
        fs::create_symlink(privateDir, shared);
        return true;
    });
    ASSERT_EQ(planted.code, 0);
    const fs::path mine = folder.home(kAnna) / "Signs.ini";
    TeamFolder::link(kAnna, shared / "Signs.ini", mine);

    const Outcome saved =
        runAs(kAnna, [&](std::string& why) { return saveFileAtomically(mine, "team text", &why); });
    EXPECT_EQ(saved.code, 1);
    EXPECT_NE(saved.text.find("the link " + shared.string() + " belongs to another user"),
              std::string::npos)
        << saved.text;
    EXPECT_EQ(test::readBytes(secret), "Anna's own");
    const Outcome locked = runAs(kAnna, [&](std::string&) {
        FileLock lock = FileLock::forFile(mine, true);
        return true;
    });
    EXPECT_EQ(locked.code, 0);
    EXPECT_FALSE(fs::exists(privateDir / "Signs.ini.lock"));

    // The same folder link made by root, the team folder's owner, is followed.
    TeamFolder::give(shared, 0, 0);
    const Outcome byRoot = runAs(kAnna, [&](std::string& why) {
        return saveFileAtomically(mine, "through root's link", &why);
    });
    EXPECT_EQ(byRoot.code, 0) << byRoot.text;
    EXPECT_EQ(test::readBytes(secret), "through root's link");
    EXPECT_TRUE(fs::is_symlink(mine));
}

// A lock that the release before made 0600, and one made while the file was
// still Anna's alone: her next lock gives it the file's group and bits, and
// Bert's save then takes it.
TEST(TeamLock, ALockOnlyItsMakerCanOpenHealsAtHerNextLock) {
    LUMI_NEED_TEAM_FOLDER();
    for (gid_t lockGroup : {kAnna.gid, kTeamGroup}) {
        TeamFolder folder;
        const fs::path file =
            makeFile(folder.team() / "Signs.ini", kOld, kAnna.uid, kTeamGroup, 0660);
        const fs::path lock =
            makeFile(folder.team() / "Signs.ini.lock", "", kAnna.uid, lockGroup, 0600);
        const Outcome before = runAs(kBert, [&](std::string& why) {
            FileLock l = FileLock::forFile(file, true);
            why = l.why();
            return l.ok();
        });
        EXPECT_EQ(before.code, 1) << "Bert took a lock he may not open";
        const Outcome anna = runAs(kAnna, [&](std::string& why) {
            FileLock l = FileLock::forFile(file, true);
            why = l.why();
            return l.ok();
        });
        ASSERT_EQ(anna.code, 0) << anna.text;
        const struct stat st = statOf(lock);
        EXPECT_EQ(st.st_gid, kTeamGroup);
        EXPECT_EQ(st.st_mode & 07777, 0660u);
        const Outcome bert = runAs(kBert, [&](std::string& why) {
            {
                FileLock l = FileLock::forFile(file, true);
                if (!l.ok()) {
                    why = l.why();
                    return false;
                }
            }
            return WritePrivateProfileString("Displays", "Bert", "1", file);
        });
        EXPECT_EQ(bert.code, 0) << bert.text;
    }
}

// A lock that cannot be made says why (the folder may not be written), not
// that the lock is missing.
TEST(TeamLock, ALockThatCannotBeMadeKeepsTheReason) {
    LUMI_NEED_TEAM_FOLDER();
    TeamFolder folder;
    const fs::path dir = folder.home(kAnna) / "shared";
    fs::create_directory(dir);
    TeamFolder::give(dir, kAnna.uid, kTeamGroup);
    ::chmod(dir.c_str(), 0755);
    const fs::path file = makeFile(dir / "Signs.ini", kOld, kAnna.uid, kTeamGroup, 0664);
    const Outcome bert = runAs(kBert, [&](std::string& why) {
        FileLock l = FileLock::forFile(file, true);
        why = std::to_string(l.error()) + " " + l.why();
        return l.ok();
    });
    EXPECT_EQ(bert.code, 1);
    EXPECT_EQ(bert.text.rfind(std::to_string(EACCES) + " ", 0), 0u) << bert.text;
    EXPECT_NE(bert.text.find(std::strerror(EACCES)), std::string::npos) << bert.text;
}

// On a read-only disk with no lock file yet, the lock says that the disk is
// read-only, not that the lock is missing. The disk: a read-only bind mount
// in a mount namespace of the child's own.
TEST(TeamLock, ALockOnAReadOnlyDiskKeepsTheReason) {
    const fs::path dir = test::makeTempDir("read-only-disk");
    const fs::path file = dir / "Signs.ini";
    test::writeBytes(file, kOld);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            ::_exit(77);
        FileLock lock = FileLock::forFile(file, true);
        const std::string why = lock.why();
        if (::write(out[1], why.data(), why.size()) < 0) ::_exit(3);
        ::_exit(!lock.ok() && lock.error() == EROFS ? 0 : 1);
    }
    ::close(out[1]);
    const int code = exitCodeWithin(pid, kHang);
    std::string why;
    char buf[512];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0) why.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    if (code == 77) GTEST_SKIP() << "no mount namespace here to make a read-only disk";
    EXPECT_EQ(code, 0) << why;
    EXPECT_NE(why.find(std::strerror(EROFS)), std::string::npos) << why;
}

// The error log in a team folder: a link Bert planted in its place, leading
// to a private file of Anna's, takes none of her reports, and a pipe there
// holds none of them up.
TEST(TeamLog, AReportGoesThroughNoPlantedLinkAndWaitsOnNoPipe) {
    LUMI_NEED_TEAM_FOLDER();
    TeamFolder folder(true);
    const fs::path log = folder.team() / "errors.log";
    const fs::path secret =
        makeFile(folder.home(kAnna) / "private.txt", "Anna's own", kAnna.uid, kAnna.gid, 0600);
    const struct {
        const char* name;
        std::function<bool()> plant;
    } plants[] = {
        {"link", [&] { return ::symlink(secret.c_str(), log.c_str()) == 0; }},
        {"pipe", [&] { return ::mkfifo(log.c_str(), 0666) == 0; }},
    };
    for (const auto& p : plants) {
        SCOPED_TRACE(p.name);
        fs::remove(log);
        ASSERT_EQ(runAs(kBert, [&](std::string&) { return p.plant(); }).code, 0);
        const Outcome anna = runAs(kAnna, [&](std::string&) {
            ErrorReport::setErrorLogFile(log.string());
            ErrorReport::report("Test", 1, "a report of Anna's");
            std::string why;
            const int fd = openForAppend(log, 0600, &why);
            if (fd >= 0) ::close(fd);
            return fd < 0 && !why.empty();
        });
        EXPECT_EQ(anna.code, 0);
        EXPECT_EQ(test::readBytes(secret), "Anna's own");
    }
    fs::remove(log);
    const Outcome own = runAs(kAnna, [&](std::string&) {
        ErrorReport::setErrorLogFile(log.string());
        ErrorReport::report("Test", 1, "a report of Anna's");
        return true;
    });
    EXPECT_EQ(own.code, 0);
    EXPECT_NE(test::readBytes(log).find("a report of Anna's"), std::string::npos);
}

}  // namespace copy_aside_test
