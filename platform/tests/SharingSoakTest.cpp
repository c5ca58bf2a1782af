// A random run of what two teammates and an outsider can do to the files
// they share: saves whole and by key, saves through a second name in another
// folder, saves killed in the middle (in place too), and plants by the other
// user under the copy-aside and lock names and on the path (files, pipes,
// links, folders, hard links). After every step, Anna reads each file under
// its lock and the invariants are checked. Real users (children of root).
//
// LUMI_SHARING_SEED picks the seed (printed), LUMI_SHARING_STEPS the number
// of steps (a short run by default).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/IniFile.h"
#include "tests/support/TeamFolder.h"
#include "tests/support/TestEnvironment.h"

namespace sharing_soak_test {

using namespace lumi;
using lumi::test::kAnna;
using lumi::test::kBert;
using lumi::test::kCarl;
using lumi::test::kTeamGroup;
using lumi::test::TeamFolder;
using lumi::test::TeamUser;
namespace fs = std::filesystem;

struct Reply {
    int code;  // 0 done, 1 refused, -2 hung, other: the child failed
    std::string text;
};

// Runs `body` as the user; its answer and text. A child that hangs is killed.
Reply as(const TeamUser& u, const std::function<bool(std::string&)>& body,
         const char* stop = nullptr) {
    int out[2];
    if (::pipe(out) != 0) return {-1, "pipe"};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        if (!lumi::test::becomeUser(u)) ::_exit(100);
        if (stop) ::setenv("LUMI_TEST_SAVE_STOP", stop, 1);
        std::string text;
        bool ok = false;
        try {
            ok = body(text);
        } catch (const std::exception& e) {
            text = e.what();
            ok = false;
        }
        if (::write(out[1], text.data(), text.size()) < 0) ::_exit(3);
        ::_exit(ok ? 0 : 1);
    }
    ::close(out[1]);
    int code = -2;
    if (stop) {
        // Stops there when the save writes in place; it is then killed.
        int status = 0;
        bool got = false;
        for (int i = 0; i < 2000 && !got; ++i) {
            got = ::waitpid(pid, &status, WNOHANG | WUNTRACED) == pid;
            if (!got) ::usleep(10000);
        }
        if (!got) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        } else if (WIFSTOPPED(status)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            code = 9;
        } else {
            code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    } else {
        code = lumi::test::exitCodeWithin(pid, 20);
    }
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    return {code, text};
}

struct Shared {
    const char* name;
    fs::path path;                  // in the team folder
    fs::path second;                // another name in another folder, or empty
    mode_t mode;                    // Anna's file, the team's group
    bool bertWrites;                // Bert may write it
    bool ini;                       // changed by key, else saved whole
    std::set<std::string> allowed;  // every content the file may hold now
};

class SharingSoak : public ::testing::TestWithParam<bool> {};

TEST_P(SharingSoak, NoForeignByteNoHangNoUndoneSaveEveryFailureSaid) {
    LUMI_NEED_TEAM_FOLDER();
    const bool sticky = GetParam();
    const char* seedText = std::getenv("LUMI_SHARING_SEED");
    const char* stepsText = std::getenv("LUMI_SHARING_STEPS");
    const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10))
                                   : std::random_device{}();
    const int steps = stepsText ? std::atoi(stepsText) : 150;
    std::printf("sharing soak (%s): seed %u, %d steps\n", sticky ? "sticky" : "not sticky", seed,
                steps);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };

    TeamFolder folder(sticky);
    const fs::path other = folder.team() / "other";
    fs::create_directory(other);
    TeamFolder::give(other, 0, kTeamGroup);
    ::chmod(other.c_str(), sticky ? 03770 : 02770);
    const fs::path privateDir = folder.home(kAnna) / "private";
    fs::create_directory(privateDir);
    TeamFolder::give(privateDir, kAnna.uid, kAnna.gid);
    ::chmod(privateDir.c_str(), 0700);
    const fs::path secret = privateDir / "secret.ini";
    const std::string secretText = "[Secret]\r\nKey=Anna's own\r\n";
    test::writeBytes(secret, secretText);
    TeamFolder::give(secret, kAnna.uid, kAnna.gid);
    ::chmod(secret.c_str(), 0600);
    // Anna's link to a file below a folder of the team folder yet to be made.
    const fs::path via = folder.home(kAnna) / "Via.dat";
    TeamFolder::link(kAnna, folder.team() / "later" / "Via.dat", via);

    auto body = [](const std::string& who, int n) {
        std::string t = "[Displays]\r\n";
        for (int i = 0; i < 40 + n % 50; ++i)
            t += "Display" + std::to_string(i) + "=" + who + " " + std::to_string(n) + "\r\n";
        return t;
    };
    std::vector<Shared> files = {
        {"settings", folder.team() / "LumicueLite.ini", {}, 0660, true, true, {}},
        {"display list",
         folder.team() / "Displays.dat",
         other / "Displays.dat",
         0660,
         true,
         false,
         {}},
        {"playfile", folder.team() / "Show.lq3", {}, 0640, false, false, {}},
        {"variables", folder.team() / "Variables.dat", {}, 0660, true, false, {}},
    };
    for (Shared& f : files) {
        const std::string first = body("first", 0);
        test::writeBytes(f.path, first);
        TeamFolder::give(f.path, kAnna.uid, kTeamGroup);
        ::chmod(f.path.c_str(), f.mode);
        if (!f.second.empty()) fs::create_hard_link(f.path, f.second);
        f.allowed = {first};
    }

    const char* stops[] = {"aside", "named", "1", "700", "written", "synced"};
    int counter = 0;
    for (int step = 0; step < steps && !HasFatalFailure(); ++step) {
        Shared& f = files[static_cast<size_t>(pick(static_cast<int>(files.size())))];
        const int action = pick(10);
        std::string what;
        const int n = ++counter;
        if (action <= 3) {
            // A save by Anna or Bert, perhaps through the second name.
            const TeamUser& u = pick(2) ? kAnna : kBert;
            const bool may = u.uid == kAnna.uid || f.bertWrites;
            const fs::path name = !f.second.empty() && pick(2) ? f.second : f.path;
            const std::string who = u.uid == kAnna.uid ? "Anna" : "Bert";
            what = who + " saves " + f.name + " through " + name.string();
            std::string next;
            Reply r;
            if (f.ini) {
                const std::string key = "Key" + std::to_string(pick(4));
                const std::string value = who + std::to_string(n);
                r = as(u, [&](std::string& why) {
                    if (WritePrivateProfileString("Displays", key, value, name)) return true;
                    why = "the key change failed";
                    return false;
                });
                IniFile ini;
                ini.loadFromString(*f.allowed.begin());
                ini.set("Displays", key, value);
                next = ini.toString();
            } else {
                next = body(who, n);
                r = as(u, [&](std::string& why) { return saveFileAtomically(name, next, &why); });
            }
            ASSERT_NE(r.code, -2) << what << " hung";
            ASSERT_TRUE(r.code == 0 || r.code == 1) << what << ": " << r.code;
            if (!may) {
                EXPECT_EQ(r.code, 1) << what << " was let through";
            }
            if (r.code == 1) {
                EXPECT_FALSE(r.text.empty()) << what << ": no reason";
            }
            if (r.code == 0) f.allowed = {next};
        } else if (action <= 5) {
            // A save killed at a step of its in-place write.
            const TeamUser& u = f.bertWrites && pick(2) ? kBert : kAnna;
            const std::string who = u.uid == kAnna.uid ? "Anna" : "Bert";
            const char* stop = stops[pick(6)];
            const std::string next = body(who + "-killed", n);
            const fs::path name = !f.second.empty() && pick(2) ? f.second : f.path;
            what = who + "'s save of " + f.name + " killed at " + stop;
            const Reply r = as(
                u, [&](std::string& why) { return saveFileAtomically(name, next, &why); }, stop);
            ASSERT_NE(r.code, -2) << what << " hung";
            if (r.code == 9)
                f.allowed.insert(next);
            else if (r.code == 0)
                f.allowed = {next};
        } else if (action <= 8) {
            // Bert (or Carl, who may not enter) plants something of his own.
            const TeamUser& u = pick(5) ? kBert : kCarl;
            const fs::path dir = f.path.parent_path();
            const std::string base = f.path.filename().string();
            const fs::path names[] = {dir / ("." + base + ".restore"),
                                      dir / ("." + base + ".AbCdEf.restore"),
                                      dir / (base + ".lock"), folder.team() / "later",
                                      dir / ("hard-" + std::to_string(n))};
            const int where = pick(5);
            const fs::path at = names[where];
            const int kind = where == 4 ? 5 : pick(5);
            what = (u.uid == kBert.uid ? std::string("Bert") : std::string("Carl")) +
                   " plants kind " + std::to_string(kind) + " at " + at.string();
            const Reply r = as(u, [&](std::string&) {
                switch (kind) {
                    case 0: {
                        const std::string his = body("Bert-planted", n);
                        const int fd =
                            ::open(at.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
                        const bool put = fd >= 0 && ::write(fd, his.data(), his.size()) ==
                                                        static_cast<ssize_t>(his.size());
                        if (fd >= 0) ::close(fd);
                        return put;
                    }
                    case 1:
                        return ::mkfifo(at.c_str(), 0666) == 0;
                    case 2:
                        return ::symlink(where == 3 ? privateDir.c_str() : secret.c_str(),
                                         at.c_str()) == 0;
                    case 3:
                        return ::symlink(at.c_str(), at.c_str()) == 0;
                    case 4:
                        return ::mkdir(at.c_str(), 0755) == 0;
                    default:
                        return ::link(f.path.c_str(), at.c_str()) == 0;
                }
            });
            ASSERT_NE(r.code, -2) << what << " hung";
        } else {
            // Anna saves through her link into the folder that is yet to be
            // made: refused, whatever Bert put there.
            what = "Anna saves through " + via.string();
            const Reply r = as(kAnna, [&](std::string& why) {
                return saveFileAtomically(via, body("Anna-via", n), &why);
            });
            ASSERT_NE(r.code, -2) << what << " hung";
            EXPECT_EQ(r.code, 1) << what;
            EXPECT_FALSE(r.text.empty()) << what;
        }
        SCOPED_TRACE("step " + std::to_string(step) + ": " + what);

        // Anna's look at the file (at every file now and then), under its
        // lock: an allowed version, whole; the file still hers, with its mode.
        for (Shared& g : files) {
            if (&g != &f && step % 10 != 9 && step != steps - 1) continue;
            const Reply r = as(kAnna, [&](std::string& text) {
                FileLock lock = FileLock::forFile(g.path, false);
                auto bytes = loadFile(g.path);
                text = bytes ? *bytes : "(unreadable)";
                return lock.ok();
            });
            ASSERT_NE(r.code, -2) << "Anna's lock of " << g.name << " hung";
            ASSERT_TRUE(g.allowed.count(r.text)) << g.name << " holds a version nobody saved:\n"
                                                 << r.text.substr(0, 200);
            g.allowed = {r.text};
            struct stat st {};
            ASSERT_EQ(::lstat(g.path.c_str(), &st), 0) << g.name;
            EXPECT_TRUE(S_ISREG(st.st_mode)) << g.name;
            EXPECT_EQ(st.st_uid, kAnna.uid) << g.name;
            EXPECT_EQ(st.st_gid, kTeamGroup) << g.name;
            EXPECT_EQ(st.st_mode & 07777, g.mode) << g.name;
        }
        EXPECT_EQ(test::readBytes(secret), secretText);
        struct stat sst {};
        ASSERT_EQ(::stat(secret.c_str(), &sst), 0);
        EXPECT_EQ(sst.st_mode & 07777, 0600u);
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, SharingSoak, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Sticky" : "NotSticky"; });

}  // namespace sharing_soak_test
