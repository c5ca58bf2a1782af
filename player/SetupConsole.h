#pragma once

// The technicians' setup console: a line dialogue over the link with
// one-letter commands that change the stored settings. It never returns to
// play: it ends by asking for a restart (command G or two idle minutes).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace lumi::player {

class PlayerSettings;

class SetupConsole {
  public:
    struct Io {
        std::function<int(int timeoutMs)> readByte;  // a byte, or -1 after the time-out
        std::function<void(std::string_view)> write;
        std::function<void(int ms)> sleep;
    };

    SetupConsole(PlayerSettings& settings, Io io, std::string appName)
        : s_(settings), io_(std::move(io)), app_(std::move(appName)) {}

    // Clears the variable files (command F).
    std::function<void()> clearVariables;
    // The idle time after which the console restarts the program.
    int idleMs = 120000;

    // Runs until a restart is asked for; then returns.
    void run();
    // Runs one command line (the letter and its arguments).
    void execute(const std::string& line);
    bool restartRequested() const { return restart_; }

  private:
    void banner();
    void print();
    void save();
    void reload();
    // 1 on, 0 off, -1 neither.
    int onOff(const std::string& line, std::uint8_t& work, int offset, const char* on,
              const char* off);
    void size(const std::string& line);
    void out(std::string_view t) { io_.write(t); }

    PlayerSettings& s_;
    Io io_;
    std::string app_;
    bool restart_ = false;
};

}  // namespace lumi::player
