#pragma once

// The PC display player (program ZQX) as a real peer: started headless in a
// folder of its own on a free loopback port, optionally on one end of a
// linked pair of pseudo-terminals whose other end the host opens.

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace lumi::test {

class ZqxPeer {
  public:
    // `serial`: also give the player a serial line over linked terminals;
    // `playerDevice` instead names a terminal the player opens as it is.
    ZqxPeer(const std::filesystem::path& folder, bool serial, const std::string& playerDevice = {});
    ~ZqxPeer();
    bool ready() const { return port_ != 0 && (!serial_ || !hostDevice_.empty()); }
    int port() const { return port_; }
    // The terminal the host opens when `serial` was asked for.
    const std::string& hostDevice() const { return hostDevice_; }
    const std::filesystem::path& folder() const { return folder_; }

  private:
    std::filesystem::path folder_;
    bool serial_;
    pid_t zqx_ = -1;
    pid_t socat_ = -1;
    int port_ = 0;
    std::string hostDevice_;
};

}  // namespace lumi::test
