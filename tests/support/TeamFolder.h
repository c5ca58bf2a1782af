#pragma once

// Two real users sharing files: a team folder of a group both belong to,
// and a program folder of each user's own. Needs root (to make the files of
// other users and to become them); the users exist by number only. Also a
// process whose disk fills up at a given file size.

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumi::test {

struct TeamUser {
    uid_t uid;
    gid_t gid;    // the user's own group
    bool inTeam;  // the team's group among the user's groups
};

inline constexpr gid_t kTeamGroup = 5300;
inline constexpr TeamUser kAnna{4401, 4401, true};
inline constexpr TeamUser kBert{4402, 4402, true};
inline constexpr TeamUser kCarl{4403, 4403, false};  // not in the team

// True when every user may pass through each folder of `dir` (and `dir`).
inline bool everyoneReaches(const std::filesystem::path& dir) {
    std::filesystem::path p = std::filesystem::absolute(dir);
    for (;;) {
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
        if (p == p.root_path()) return true;
        p = p.parent_path();
    }
}

// A folder for team folders that every test user can reach: the temporary
// folder when it is, else /tmp, /var/tmp or /dev/shm. Empty, with the reason
// in *why, when none is.
inline std::filesystem::path reachableTempFolder(std::string* why = nullptr) {
    std::error_code ec;
    std::vector<std::filesystem::path> candidates;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (!ec) candidates.push_back(temp);
    for (const char* p : {"/tmp", "/var/tmp", "/dev/shm"}) candidates.emplace_back(p);
    std::string tried;
    for (const std::filesystem::path& c : candidates) {
        if (everyoneReaches(c) && ::access(c.c_str(), W_OK) == 0) return c;
        tried += (tried.empty() ? "" : ", ") + c.string();
    }
    if (why) *why = "no temporary folder every test user can reach (tried " + tried + ")";
    return {};
}

// Skips the test, with the reason, when no team folder can be made.
#define LUMI_NEED_TEAM_FOLDER()                                                           \
    do {                                                                                  \
        if (::geteuid() != 0) GTEST_SKIP() << "two users need root";                      \
        std::string lumiWhy;                                                              \
        if (::lumi::test::reachableTempFolder(&lumiWhy).empty()) GTEST_SKIP() << lumiWhy; \
    } while (false)

// <base>/team (root, the team's group, rwxrws---: new files take the group;
// with `sticky` also the sticky bit: only a file's owner may remove it) and
// <base>/<user> (the user's, rwxr-xr-x), removed with the object. <base>
// lies where every user can reach it; when no such folder is, the
// constructor throws with the reason (LUMI_NEED_TEAM_FOLDER skips first).
class TeamFolder {
  public:
    explicit TeamFolder(bool sticky = false) {
        std::string why;
        const std::filesystem::path under = reachableTempFolder(&why);
        if (under.empty()) throw std::runtime_error(why);
        std::string templ = (under / "lumi-team-XXXXXX").string();
        if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
        base_ = templ;
        ::chmod(base_.c_str(), 0755);
        std::filesystem::create_directory(team());
        if (::chown(team().c_str(), 0, kTeamGroup) != 0 ||
            ::chmod(team().c_str(), sticky ? 03770 : 02770) != 0)
            throw std::runtime_error("cannot make the team folder");
    }
    ~TeamFolder() {
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
    }
    TeamFolder(const TeamFolder&) = delete;
    TeamFolder& operator=(const TeamFolder&) = delete;

    std::filesystem::path team() const { return base_ / "team"; }
    // The user's own folder, made on first use.
    std::filesystem::path home(const TeamUser& u) const {
        const std::filesystem::path dir = base_ / std::to_string(u.uid);
        if (!std::filesystem::exists(dir)) {
            std::filesystem::create_directory(dir);
            if (::chown(dir.c_str(), u.uid, u.gid) != 0) throw std::runtime_error("chown");
            ::chmod(dir.c_str(), 0755);
        }
        return dir;
    }
    // Gives `p` (a file, folder or link) to the user.
    static void give(const std::filesystem::path& p, uid_t uid, gid_t gid) {
        if (::lchown(p.c_str(), uid, gid) != 0) throw std::runtime_error("lchown " + p.string());
    }
    // `link` in the user's folder, the user's own, leading to `to`.
    static void link(const TeamUser& u, const std::filesystem::path& to,
                     const std::filesystem::path& link) {
        std::filesystem::create_directories(link.parent_path());
        std::filesystem::create_symlink(to, link);
        give(link, u.uid, u.gid);
    }

  private:
    std::filesystem::path base_;
};

// Becomes the user (its groups, group and user) in this process; false when
// the system refused.
inline bool becomeUser(const TeamUser& u) {
    std::vector<gid_t> groups{u.gid};
    if (u.inTeam) groups.push_back(kTeamGroup);
    return ::setgroups(groups.size(), groups.data()) == 0 && ::setgid(u.gid) == 0 &&
           ::setuid(u.uid) == 0 && ::geteuid() == u.uid;
}

// Runs `body` in a forked child as the user; its result is the child's exit
// code (100 when the user could not be taken, 102 when `body` threw).
inline pid_t startAsUser(const TeamUser& u, const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (!becomeUser(u)) ::_exit(100);
    // Nothing thrown leaves the child: it would run the parent's tests on.
    try {
        ::_exit(body());
    } catch (...) {
        ::_exit(102);
    }
}

// From now on this process may write no file beyond `limit` bytes, as if
// the disk filled up at that size; false when the limit could not be set.
inline bool limitFileSize(rlim_t limit) {
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit small { limit, limit };
    return ::setrlimit(RLIMIT_FSIZE, &small) == 0;
}

// Runs `body` in a forked child under limitFileSize(limit); its result is
// the child's exit code (100 when the limit could not be set).
inline pid_t startWithFileSizeLimit(rlim_t limit, const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (!limitFileSize(limit)) ::_exit(100);
    ::_exit(body());
}

// The exit code of the child; -2 (the child killed) when it has not ended
// within `seconds`, as a save or lock that hangs.
inline int exitCodeWithin(pid_t pid, int seconds) {
    int status = 0;
    for (int i = 0; i < seconds * 100; ++i) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0) return -1;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -2;
}

// The exit code of the child, or -1 when it did not end by itself.
inline int exitCodeOf(pid_t pid) {
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace lumi::test
