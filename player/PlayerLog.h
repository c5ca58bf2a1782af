#pragma once

// The player log "ZQX_log.txt": one line per message, prefixed with the local
// time and the calling thread's number, CR LF at the end. Safe to call from
// every thread; each call formats into its own buffer. The last lines are
// also kept in memory for tests.

#include <chrono>
#include <cstdarg>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace lumi::player {

class PlayerLog {
  public:
    PlayerLog() = default;
    ~PlayerLog();
    PlayerLog(const PlayerLog&) = delete;
    PlayerLog& operator=(const PlayerLog&) = delete;

    // Copies an old log to "ZQX_prev_log.txt" and creates the log anew.
    // False when the file cannot be created (lines then reach memory only).
    bool open(const std::filesystem::path& folder);
    void setEnabled(bool on);
    // Lines also go to stderr when set (the program's --verbose).
    void setEcho(bool on);
    // Where the line prefix takes its time from (the player's own clock).
    void setTimeSource(std::function<std::chrono::system_clock::time_point()> now);

    // printf-style; the text is cut at 255 characters.
    void logf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void write(const std::string& text);

    // Lines written so far (the last 2000), without prefix.
    std::vector<std::string> recent() const;
    bool contains(const std::string& text) const;

  private:
    mutable std::mutex m_;
    std::FILE* file_ = nullptr;
    bool enabled_ = true;
    bool echo_ = false;
    std::deque<std::string> recent_;
    std::function<std::chrono::system_clock::time_point()> now_;
};

}  // namespace lumi::player
