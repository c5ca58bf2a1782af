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

// <base>/team (root, the team's group, rwxrws---: new files take the group)
// and <base>/<user> (the user's, rwxr-xr-x), removed with the object.
class TeamFolder {
  public:
    TeamFolder() {
        std::string templ = (std::filesystem::temp_directory_path() / "lumi-team-XXXXXX").string();
        if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
        base_ = templ;
        ::chmod(base_.c_str(), 0755);
        std::filesystem::create_directory(team());
        if (::chown(team().c_str(), 0, kTeamGroup) != 0 || ::chmod(team().c_str(), 02770) != 0)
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
// code (100 when the user could not be taken).
inline pid_t startAsUser(const TeamUser& u, const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (!becomeUser(u)) ::_exit(100);
    ::_exit(body());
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

// The exit code of the child, or -1 when it did not end by itself.
inline int exitCodeOf(pid_t pid) {
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace lumi::test
