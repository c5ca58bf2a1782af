/*
 * Gathers the decisions, calculations and texts of a transmission, apart from the link and the
 * view. The free functions keep no state of their own. TimeLeftEstimator does: start() arms it,
 * packetSent() counts between ticks, and tick() turns the counts and the elapsed time into the
 * text for the label.
 */
#include "dialogs/transmit/TransmitRules.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <numeric>

#include "platform/Clock.h"
#include "platform/FileRoutines.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "transmission/protocol/FileNameRoutines.h"

namespace lumi {

// Both low bits must be set for a grid. Bits 2 to 4 then hold the highest row and bits 5 to 7 the
// highest column: 0x27 gives 1 and 1, which is two rows by two columns.
CpuGrid CpuGridOf(std::int16_t sw4) {
    CpuGrid g;
    if ((sw4 & 3) == 3) {
        g.rowMax = static_cast<std::int16_t>((sw4 & 0x1C) >> 2);
        g.colMax = static_cast<std::int16_t>((sw4 & 0xE0) >> 5);
    }
    return g;
}

// Keeps the result between 200 and 249 for IDs from 0 up. IDs 50 apart share an address: 7 and 57
// both give 207.
std::int16_t GroupAddressFor(std::int16_t first) {
    return static_cast<std::int16_t>(200 + first % 50);
}

// The grid stores highest indexes, hence the + 1. With 128 pixels and colMax 1, column 0 runs from
// 0 to 64 and column 1 from 64 to 128, so a stop equals the next start.
Region ProcessorRegion(int pixelsWide, int pixelsHigh, CpuGrid grid, int row, int col) {
    const double h = static_cast<double>(pixelsHigh) / (grid.rowMax + 1);
    const double w = static_cast<double>(pixelsWide) / (grid.colMax + 1);
    Region r;
    r.yStart = toInt16(h * row);
    r.xStart = toInt16(w * col);
    r.xStop = toInt16(w + r.xStart);
    r.yStop = toInt16(h + r.yStart);
    return r;
}

// Compares the first 11 characters, so text may follow them; a shorter description does not match.
bool WantsNewBcc(const std::string& appDesc) { return appDesc.compare(0, 11, "TARN V2.14B") == 0; }

// The century changes at 80: 79 becomes 2079 and 80 becomes 1980.
int FourDigitYear(int twoDigitYear) {
    return twoDigitYear < 80 ? 2000 + twoDigitYear : 1900 + twoDigitYear;
}

// Decides whether the display's copy matches the local file by name without regard to case, exact
// size, year and time stamp. A false answer covers a difference as well as a date that cannot be
// converted.
bool IsEntryCurrent(const DisplayFileEntry& entry, const std::string& displayName,
                    std::int64_t localSize, std::chrono::system_clock::time_point stamp) {
    if (toUpper(rtrim(entry.name)) != toUpper(displayName)) return false;
    if (entry.size != localSize) return false;
    const std::time_t local = std::chrono::system_clock::to_time_t(stamp);
    std::tm st{};
    localtime_r(&local, &st);
    const int year = FourDigitYear(entry.year);
    // The local years must agree first, so stamps seconds apart on either side of New Year count
    // as different.
    if (year != st.tm_year + 1900) return false;
    std::tm dt{};
    dt.tm_year = year - 1900;
    dt.tm_mon = entry.mon - 1;
    dt.tm_mday = entry.mday;
    dt.tm_hour = entry.hour;
    dt.tm_min = entry.min;
    dt.tm_sec = entry.sec;
    // Lets mktime work out whether daylight saving time applied on that date.
    dt.tm_isdst = -1;
    const std::time_t onDisplay = std::mktime(&dt);
    if (onDisplay == static_cast<std::time_t>(-1)) return false;
    const auto stampSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(stamp.time_since_epoch()).count();
    const std::int64_t distance = std::llabs(static_cast<std::int64_t>(onDisplay) - stampSeconds);
    if (distance <= 2) return true;
    // Accepts clocks that differ by one to eight whole hours, give or take a second: 7201 seconds
    // pass as two hours, 5400 do not.
    for (int hours = 1; hours <= 8; ++hours)
        if (std::llabs(distance - 3600LL * hours) <= 1) return true;
    return false;
}

std::string DisplayFileName(const std::string& path) {
    return toUpper(GetFileNameFromString(ShortPathName(path)));
}

int BlockSizeFor(const std::string& appDesc) { return appDesc.rfind("ZQX", 0) == 0 ? 16000 : 1000; }

// Leaves 46 bytes of the block free: with a block of 1000, a file of 954 bytes fits and one of 955
// does not.
bool FitsBatch(std::int64_t fileSize, int blockSize) { return fileSize + 46 <= blockSize; }

std::int64_t PacketsFor(std::int64_t fileSize, int blockSize) {
    return (fileSize + 999) / blockSize;
}

// Hours and minutes are left out when zero, seconds are not: 3725 gives "1h 2m 5s" and 3605 gives
// "1h 5s".
std::string EstimateText(std::int64_t remaining) {
    const std::int64_t h = remaining / 3600;
    const std::int64_t m = remaining / 60 - 60 * h;
    const std::int64_t s = remaining - 3600 * h - 60 * m;
    std::string text = "Est.Time Left: ";
    if (h > 0) text += std::to_string(h) + "h ";
    if (m > 0) text += std::to_string(m) + "m ";
    return text + std::to_string(s) + "s";
}

std::string FileTransferText(std::int32_t packet, std::int32_t total, std::int32_t bytesSent,
                             std::int32_t totalBytes) {
    const auto kb = [](std::int32_t bytes) {
        return std::to_string(static_cast<std::int64_t>(roundHalfEven(bytes / 1024.0)));
    };
    return "Packet Number " + std::to_string(packet) + " of " + std::to_string(total) +
           "   Sent: " + kb(bytesSent) + " KB of " + kb(totalBytes) + " KB";
}

std::string FailureStatusText(const std::string& text, bool success, std::int16_t cmd,
                              const std::string& cmdName, std::int16_t fnc,
                              const std::string& fncName) {
    // Codes are added only to a failure that has some to show; function 0 together with command 0
    // or 240 counts as none.
    if (success || ((cmd == 240 || cmd == 0) && fnc == 0)) return text;
    return text + " CMD:" + std::to_string(cmd) + "(" + cmdName + ") FNC:" + std::to_string(fnc) +
           "(" + fncName + ")";
}

void TimeLeftEstimator::restartInterval() { intervalStart_ = clock().steadyNow(); }

void TimeLeftEstimator::start() {
    restartInterval();
    sent_ = 0;
    active_ = true;
}

void TimeLeftEstimator::packetSent() {
    if (!active_) return;
    ++sent_;
    ++intervalPackets_;
}

// Averages over at most ten recent intervals. With lengths of 1 second each and 4, 0 and 2
// packets, a packet takes 3 / 6 = 0.5 seconds, so 100 outstanding packets give 50 seconds.
std::optional<std::string> TimeLeftEstimator::tick() {
    if (!active_ || sent_ < 1) return std::nullopt;
    const auto now = clock().steadyNow();
    const double length = std::chrono::duration<double>(now - intervalStart_).count();
    intervalStart_ = now;
    if (lengths_.size() >= 10) lengths_.pop_front();
    lengths_.push_back(length);
    if (counts_.size() >= 10) counts_.pop_front();
    // An interval without packets adds its length but no count, so a stall raises the time per
    // packet.
    if (intervalPackets_ > 0) counts_.push_back(intervalPackets_);
    intervalPackets_ = 0;
    const double lengthSum = std::accumulate(lengths_.begin(), lengths_.end(), 0.0);
    const auto packetSum = std::accumulate(counts_.begin(), counts_.end(), std::int64_t{0});
    // With no packets counted, the whole length stands for one packet, which avoids dividing by
    // zero.
    const double perPacket =
        packetSum == 0 ? lengthSum : lengthSum / static_cast<double>(packetSum);
    const std::int64_t left = expected_ - sent_;
    // More packets sent than expected gives 0 and not a negative time.
    remaining_ = left > 0 ? static_cast<std::int64_t>(roundHalfEven(left * perPacket)) : 0;
    return EstimateText(remaining_);
}

}  // namespace lumi
