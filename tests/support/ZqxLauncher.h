#pragma once

// The PC display player (program ZQX) as a real peer of the tests: started
// headless in a folder of its own on a free loopback port, optionally with a
// serial line over a linked pair of pseudo-terminals whose other end the host
// opens. Ended when the launcher goes.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace lumi::test {

class ZqxLauncher {
  public:
    struct Options {
        // Give the player a serial line over linked terminals (socat).
        bool serial = false;
        // Instead a terminal the player opens as it is ("" for none).
        std::string playerDevice;
        // More arguments for the program (one "--serial" among them replaces
        // the line above).
        std::vector<std::string> extra;
    };

    // `program`: the ZQX program file (tests get it as ZQX_PROGRAM).
    ZqxLauncher(const std::string& program, const std::filesystem::path& folder, Options options);
    ~ZqxLauncher();
    ZqxLauncher(const ZqxLauncher&) = delete;
    ZqxLauncher& operator=(const ZqxLauncher&) = delete;

    // The player listens (and the host's terminal exists when asked for).
    bool ready() const { return port_ != 0 && (!serial_ || !hostDevice_.empty()); }
    int port() const { return port_; }
    // The player's ready line ("ZQX ready ... tcp=<port> ...").
    const std::string& readyLine() const { return line_; }
    // The terminal the host opens when a serial line was asked for.
    const std::string& hostDevice() const { return hostDevice_; }
    const std::filesystem::path& folder() const { return folder_; }
    bool running() const;
    // The player's process (to pause it with SIGSTOP, for example).
    pid_t pid() const { return zqx_; }
    // Resident set size in kB (from /proc); -1 when unknown.
    long rssKb() const;

  private:
    std::filesystem::path folder_;
    bool serial_ = false;
    pid_t zqx_ = -1;
    pid_t socat_ = -1;
    int port_ = 0;
    std::string line_;
    std::string errorFile_;
    std::string hostDevice_;
};

}  // namespace lumi::test
