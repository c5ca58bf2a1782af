/*
 * Runs the display player as a child process and learns its TCP port from a ready file. When a
 * serial line is wanted and no device is named, socat first creates two linked pseudo-terminals,
 * one for the player and one for the host. The constructor waits for each stage in turn, and the
 * destructor ends whatever was started.
 */
#include "transmission/control/tests/ZqxPeer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

extern char** environ;

namespace lumi::test {

namespace {

// Looks the program up on PATH and discards its output. Returns -1 when the start fails; otherwise
// the caller must pass the number to end(), which also collects the child.
pid_t spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

void end(pid_t& pid) {
    // The guard matters: kill() with -1 or 0 would signal a whole set of processes.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// Polls done() about every 20 ms until it returns true or the limit passes. The steady clock keeps
// changes of the system time from altering the wait.
template <class F>
bool within(std::chrono::seconds limit, F&& done) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

ZqxPeer::ZqxPeer(const std::filesystem::path& folder, bool serial, const std::string& device)
    : folder_(folder), serial_(serial) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    std::string playerDevice = device.empty() ? "none" : device;
    if (serial && device.empty()) {
        const std::string a =
            (folder.parent_path() / (folder.filename().string() + ".zqx-tty")).string();
        const std::string b =
            (folder.parent_path() / (folder.filename().string() + ".host-tty")).string();
        socat_ = spawn({"socat", "pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
        // If either terminal fails to appear in 10 seconds, the player is not started and
        // hostDevice_ is not set.
        if (!within(std::chrono::seconds(10), [&] { return fs::exists(a) && fs::exists(b); }))
            return;
        playerDevice = a;
        hostDevice_ = b;
    }
    const std::string readyFile =
        (folder.parent_path() / (folder.filename().string() + ".ready")).string();
    // A ready file left from an earlier run would be accepted at once and yield an old port.
    fs::remove(readyFile);
    zqx_ = spawn({ZQX_PROGRAM, "--headless", "--folder", folder.string(), "--port", "0", "--bind",
                  "127.0.0.1", "--serial", playerDevice, "--ready-file", readyFile});
    within(std::chrono::seconds(20), [&] {
        std::ifstream in(readyFile);
        std::string line;
        if (!std::getline(in, line) || line.rfind("ZQX ready", 0) != 0) return false;
        // A line "ZQX ready tcp=40123" gives port 40123; atoi() stops at the first character that
        // is not a digit.
        port_ = std::atoi(line.c_str() + line.find("tcp=") + 4);
        return true;
    });
}

ZqxPeer::~ZqxPeer() {
    // The player ends first, while socat still keeps up the terminal it uses.
    end(zqx_);
    end(socat_);
}

}  // namespace lumi::test
