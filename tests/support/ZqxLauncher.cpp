#include "tests/support/ZqxLauncher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/support/Eventually.h"

extern char** environ;

namespace lumi::test {

namespace {

// Starts a program found on the path (or by its path) with its output
// dropped; its errors go to `errors` (dropped when `quiet`). It inherits no
// descriptor of the test beyond those three: a player left running by a test
// that aborted must not hold the test runner's output pipe open.
pid_t spawn(std::vector<std::string> args, bool quiet, const std::string& errors = {}) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    if (quiet || errors.empty())
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_addopen(&fa, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    posix_spawn_file_actions_addclosefrom_np(&fa, 3);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

void end(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

// Players that a reset restarted through the launcher run on beside the
// one started here: found by their folder argument and ended as well, so
// none outlives the test holding its output open.
void endRestarted(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    const std::string wanted = folder.string();
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // A process may end while it is looked at (its files then fail to
        // read with an error, which a stream would throw): plain reads.
        std::string cmd;
        if (const int fd = ::open((entry.path() / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
            fd >= 0) {
            char buf[4096];
            ssize_t n = 0;
            while ((n = ::read(fd, buf, sizeof buf)) > 0)
                cmd.append(buf, static_cast<std::size_t>(n));
            ::close(fd);
        }
        std::vector<std::string> args;
        for (std::size_t at = 0; at < cmd.size();) {
            const std::size_t end = cmd.find('\0', at);
            args.push_back(cmd.substr(at, end == std::string::npos ? end : end - at));
            at = end == std::string::npos ? cmd.size() : end + 1;
        }
        for (std::size_t k = 0; k + 1 < args.size(); ++k)
            if (args[k] == "--folder" && args[k + 1] == wanted) {
                found.push_back(static_cast<pid_t>(std::stol(name)));
                break;
            }
    }
    for (pid_t pid : found) ::kill(pid, SIGTERM);
    for (pid_t pid : found) {
        for (int i = 0; i < 100 && ::kill(pid, 0) == 0; ++i) {
            (void)::waitpid(pid, nullptr, WNOHANG);  // reaps it when it is a child
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (::kill(pid, 0) == 0) ::kill(pid, SIGKILL);
    }
}

std::filesystem::path beside(const std::filesystem::path& folder, const char* suffix) {
    return folder.parent_path() / (folder.filename().string() + suffix);
}

}  // namespace

ZqxLauncher::ZqxLauncher(const std::string& program, const std::filesystem::path& folder,
                         Options options)
    : folder_(folder), serial_(options.serial && options.playerDevice.empty()) {
    namespace fs = std::filesystem;
    using std::chrono::seconds;
    fs::create_directories(folder);
    std::string playerDevice = options.playerDevice.empty() ? "none" : options.playerDevice;
    if (serial_) {
        const std::string a = beside(folder, ".zqx-tty").string();
        const std::string b = beside(folder, ".host-tty").string();
        socat_ = spawn({"socat", "pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b}, true);
        if (!eventually([&] { return fs::exists(a) && fs::exists(b); }, seconds(60))) return;
        playerDevice = a;
        hostDevice_ = b;
    }
    const std::string readyFile = beside(folder, ".ready").string();
    fs::remove(readyFile);
    std::vector<std::string> args = {program,        "--headless", "--folder", folder.string(),
                                     "--port",       "0",          "--bind",   "127.0.0.1",
                                     "--ready-file", readyFile};
    bool serialGiven = false;
    for (const auto& e : options.extra) serialGiven = serialGiven || e == "--serial";
    if (!serialGiven) {
        args.push_back("--serial");
        args.push_back(playerDevice);
    }
    args.insert(args.end(), options.extra.begin(), options.extra.end());
    errorFile_ = beside(folder, ".stderr").string();
    zqx_ = spawn(args, false, errorFile_);
    // Readiness: the program writes its ready line to the file once it listens.
    eventually(
        [&] {
            std::ifstream in(readyFile);
            std::string line;
            if (std::getline(in, line) && line.rfind("ZQX ready", 0) == 0) {
                line_ = line;
                port_ = std::atoi(line.c_str() + line.find("tcp=") + 4);
                return true;
            }
            return !running();
        },
        seconds(60));
}

ZqxLauncher::~ZqxLauncher() {
    end(zqx_);
    if (!folder_.empty()) endRestarted(folder_);
    end(socat_);
    // What the player wrote to its error output, shown with the test's own.
    std::ifstream errors(errorFile_);
    const std::string text((std::istreambuf_iterator<char>(errors)),
                           std::istreambuf_iterator<char>());
    if (!text.empty()) std::fprintf(stderr, "%s", text.c_str());
}

bool ZqxLauncher::running() const {
    if (zqx_ <= 0) return false;
    int status = 0;
    return ::waitpid(zqx_, &status, WNOHANG) == 0;
}

long ZqxLauncher::rssKb() const {
    std::ifstream in("/proc/" + std::to_string(zqx_) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

}  // namespace lumi::test
