#pragma once

// Peers for the player's tests: the player running in-process on its own
// thread, the ZQX program as a child process, a raw TCP client and the host
// end of a pseudo-terminal pair, and a reader that splits the player's
// output into handshakes and reply frames.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "player/Player.h"
#include "tests/support/ZqxLauncher.h"

namespace lumi::player::test {

// "10 02 FF" -> bytes; hex() the other way ("10 02 FF").
std::string bytes(const std::string& hex);
std::string hex(const std::string& b);

// A request frame as a host sends it (SRC 00h).
std::string request(std::uint8_t dst, std::uint8_t cmd, std::uint8_t fnc, std::uint16_t tn,
                    const std::string& data = {}, bool newMode = false);
// A reply frame as the player must send it.
std::string replyFrame(std::uint8_t node, std::uint8_t code, std::uint16_t tn, std::uint8_t fnc,
                       const std::string& data = {}, bool newMode = false);

// The file's bytes, or empty when it cannot be read (for polling loops).
std::string fileOrEmpty(const std::filesystem::path& p);

// Settings files for a player, written before it starts: the defaults with
// `change` applied; false when they could not be saved.
[[nodiscard]] bool writeSettings(const std::filesystem::path& folder,
                                 const std::function<void(WorkingSettings&)>& change);

// A headless player in `folder` on a free loopback port, without serial line.
PlayerOptions tcpOptions(const std::filesystem::path& folder);

// Runs a Player on its own thread until destroyed.
class RunningPlayer {
  public:
    explicit RunningPlayer(PlayerOptions o, const std::function<void(Player&)>& beforeStart = {});
    ~RunningPlayer();
    Player& player() { return *player_; }
    // Runs `fn` on the player's thread and waits for it.
    void onPlayerThread(const std::function<void(Player&)>& fn);

  private:
    std::unique_ptr<Player> player_;
    std::atomic<bool> stop_{false};
    std::mutex m_;
    std::function<void(Player&)> job_;
    std::atomic<bool> jobDone_{false};
    std::thread thread_;
};

// The ZQX program in a child process, started headless on a free port (the
// shared launcher with the program this test build made).
class ZqxProcess : public ::lumi::test::ZqxLauncher {
  public:
    ZqxProcess(const std::filesystem::path& folder, const std::vector<std::string>& extra = {});
};

// A byte link to the player: TCP client or the host end of a pty.
class RawLink {
  public:
    // `from`: the loopback address the client connects from ("127.0.0.5").
    static std::unique_ptr<RawLink> tcp(int port, const std::string& from = {});
    // A pty pair: the player opens slavePath(); this end stays here.
    static std::unique_ptr<RawLink> pty();
    ~RawLink();
    const std::string& slavePath() const { return slave_; }
    bool isOpen() const { return fd_ >= 0; }

    bool send(const std::string& b);
    // Reads until `done(bytes so far)` holds or `ms` passes.
    std::string readUntil(const std::function<bool(const std::string&)>& done, int ms = 3000);
    // Reads whatever arrives within `ms`.
    std::string readFor(int ms);
    // True when the peer closed the connection (read returns 0 or an error) within `ms`.
    bool closedWithin(int ms);

    // Sends a request; returns every byte up to and including the reply
    // frame (or only the handshake when `expectReply` is false); acknowledges
    // the reply with DLE ACK.
    std::string exchange(const std::string& frame, bool expectReply = true, int ms = 3000);
    // The reply frame within exchange()'s output, or empty.
    static std::string replyOf(const std::string& out);

  private:
    int fd_ = -1;
    std::string slave_;
};

// True when the bytes hold a handshake and a complete reply frame.
bool hasReply(const std::string& b);

}  // namespace lumi::player::test
