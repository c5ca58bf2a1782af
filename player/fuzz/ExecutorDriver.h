#pragma once

// Drives the command executor with well-framed requests: a player without
// transports on a manual clock, fed request frames (each followed by the
// host's ACK) straight into its link buffer. Commands that never return
// (the setup console, the download run) are left out.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Clock.h"
#include "player/Player.h"
#include "transmission/protocol/ByteRoutines.h"
#include "transmission/protocol/TransHelpers.h"

namespace lumi::player {

// The record form of a scroll message's data: row, column, length, mode, text.
inline std::string scrollRecord(int row, int col, int len, const std::string& text) {
    return std::string{static_cast<char>(row), static_cast<char>(col), static_cast<char>(len),
                       '\0'} +
           text;
}

class ExecutorDriver {
  public:
    explicit ExecutorDriver(const std::filesystem::path& folder) {
        PlayerOptions o;
        o.folder = folder;
        o.headless = true;
        o.serialDevice = "none";
        o.clock = &clock_;
        player_ = std::make_unique<Player>(o);
        (void)player_->start();
    }
    Player& player() { return *player_; }

    // Queues one request; false for the commands left out.
    bool queue(std::uint8_t cmd, std::uint8_t fnc, const std::string& data, std::uint16_t tn) {
        if (cmd == 0 && (fnc == 170 || fnc == 171)) return false;
        std::string body{'\x01',
                         '\x00',
                         static_cast<char>(cmd),
                         '\x00',
                         static_cast<char>(tn & 0xFF),
                         static_cast<char>(tn >> 8),
                         static_cast<char>(fnc)};
        body += data;
        std::string frame = "\x10\x02" + StuffDle(body) + "\x10\x03";
        frame += static_cast<char>(CalcBCC(body, false));
        frame += "\x10\x06";
        player_->linkBuffer().append(reinterpret_cast<const std::uint8_t*>(frame.data()),
                                     frame.size());
        return true;
    }
    // Serves what was queued, and plays on for `ms` of the manual clock.
    void run(int ms) {
        const auto until = clock_.steadyNow() + std::chrono::milliseconds(ms);
        for (int guard = 0; guard < 10000; ++guard) {
            player_->step(std::chrono::milliseconds(50));
            if (!player_->linkBuffer().hasUnread() && clock_.steadyNow() >= until) break;
        }
    }

  private:
    ManualClock clock_;
    std::unique_ptr<Player> player_;
};

}  // namespace lumi::player
