// zqx-launcher: restarts the player after it ended, installing a verified
// upgrade first when asked.
//
//   zqx-launcher --pid PID --folder DIR [UPGRADE] -- PROGRAM [ARGS...]
//
// Waits for process PID to end (without polling), then with UPGRADE checks
// DIR/ZQX.new against the key in DIR/UPGRADE.KEY; a file that verifies
// replaces PROGRAM (the old one kept as PROGRAM.old), one that does not is
// deleted and PROGRAM stays. Then PROGRAM is started with its arguments.

#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "player/FirmwareLoader.h"

namespace fs = std::filesystem;

namespace {

void waitForEnd(pid_t pid) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return;  // already gone
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    ::close(fd);
}

bool install(const fs::path& folder, const fs::path& program) {
    const fs::path file = folder / "ZQX.new";
    const auto bytes = lumi::player::UpgradeProgram(file, lumi::player::ReadUpgradeKey(folder));
    std::error_code ec;
    if (!bytes) {
        std::fprintf(stderr, "zqx-launcher: %s does not verify; not installed\n", file.c_str());
        fs::remove(file, ec);
        return false;
    }
    const fs::path tmp = program.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
        if (!out.flush()) return false;
    }
    ::chmod(tmp.c_str(), 0755);
    fs::copy_file(program, program.string() + ".old", fs::copy_options::overwrite_existing, ec);
    fs::rename(tmp, program, ec);
    if (ec) return false;
    fs::remove(file, ec);
    return true;
}

}  // namespace

constexpr const char* kLauncherUsage =
    "usage: zqx-launcher --pid PID --folder DIR [UPGRADE] -- PROGRAM [ARGS...]\n"
    "Waits for process PID to end, installs a verified upgrade from DIR when UPGRADE\n"
    "is given, then starts PROGRAM.\n";

int main(int argc, char** argv) {
    pid_t pid = 0;
    fs::path folder;
    bool upgrade = false;
    std::vector<char*> cmd;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kLauncherUsage, stdout);
            return 0;
        }
        if (a == "--pid" && i + 1 < argc)
            pid = static_cast<pid_t>(std::atoi(argv[++i]));
        else if (a == "--folder" && i + 1 < argc)
            folder = argv[++i];
        else if (a == "UPGRADE")
            upgrade = true;
        else if (a == "--") {
            for (++i; i < argc; ++i) cmd.push_back(argv[i]);
        }
    }
    if (cmd.empty()) {
        std::fputs(kLauncherUsage, stderr);
        return 2;
    }
    cmd.push_back(nullptr);
    if (pid > 0) waitForEnd(pid);
    if (upgrade) install(folder, cmd[0]);
    ::execv(cmd[0], cmd.data());
    std::perror("zqx-launcher");
    return 1;
}
