/*
 * Stamps messages and sends them to the log file, to a list in memory and, when echo is on, to
 * stderr. Formatted messages pass through logf into write, where all output happens. One mutex
 * guards the file handle, the switches, the time source and the list. It is not recursive, so a
 * method must not call write while holding it.
 */
#include "player/PlayerLog.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/Clock.h"

namespace lumi::player {

PlayerLog::~PlayerLog() {
    if (file_) std::fclose(file_);
}

bool PlayerLog::open(const std::filesystem::path& folder) {
    std::error_code ec;
    const auto log = folder / "ZQX_log.txt";
    if (std::filesystem::exists(log, ec)) {
        // Written before the lock below is taken, because write takes the same mutex. On a first
        // open no file exists yet, so these lines miss the new log.
        write("Copying ZQX_log.txt to ZQX_prev_log.txt");
        std::filesystem::copy_file(log, folder / "ZQX_prev_log.txt",
                                   std::filesystem::copy_options::overwrite_existing, ec);
        write(ec ? "   CopyFile failed ( Error=" + std::to_string(ec.value()) + " )"
                 : "   CopyFile succeeded");
    }
    std::lock_guard lock(m_);
    if (file_) std::fclose(file_);
    // Truncates the log even when the copy above failed.
    file_ = std::fopen(log.c_str(), "wb");
    return file_ != nullptr;
}

void PlayerLog::setEnabled(bool on) {
    std::lock_guard lock(m_);
    enabled_ = on;
}

void PlayerLog::setEcho(bool on) {
    std::lock_guard lock(m_);
    echo_ = on;
}

void PlayerLog::setTimeSource(std::function<std::chrono::system_clock::time_point()> now) {
    std::lock_guard lock(m_);
    now_ = std::move(now);
}

void PlayerLog::logf(const char* fmt, ...) {
    char line[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    write(line);
}

void PlayerLog::write(const std::string& text) {
    std::string body = text.substr(0, 255);
    std::chrono::system_clock::time_point now;
    {
        std::lock_guard lock(m_);
        // The time source runs under the mutex, so it must not log itself or it would deadlock.
        now = now_ ? now_() : clock().now();
    }
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    // The plain localtime shares one result among threads; this variant fills our own.
    localtime_r(&t, &tm);
    const int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000);
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "%02d/%02d/%04d %02d:%02d:%02d.%03d %04ld ", tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, ms < 0 ? 0 : ms,
                  static_cast<long>(::syscall(SYS_gettid)) % 10000);
    // The mutex was free during formatting, so two threads' lines can land in a different order
    // than their times.
    std::lock_guard lock(m_);
    // A disabled log drops the line from memory too, so recent and contains do not see it.
    if (!enabled_) return;
    recent_.push_back(body);
    if (recent_.size() > 2000) recent_.pop_front();
    const std::string full = prefix + body + "\r\n";
    if (file_) {
        std::fwrite(full.data(), 1, full.size(), file_);
        // Flushed line by line, so that a crash of the program does not lose the last messages.
        std::fflush(file_);
    }
    if (echo_) std::fwrite(full.data(), 1, full.size(), stderr);
}

std::vector<std::string> PlayerLog::recent() const {
    std::lock_guard lock(m_);
    return {recent_.begin(), recent_.end()};
}

bool PlayerLog::contains(const std::string& text) const {
    std::lock_guard lock(m_);
    for (const auto& l : recent_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace lumi::player
