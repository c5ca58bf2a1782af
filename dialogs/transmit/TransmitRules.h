#pragma once

// The small rules of a transmission: node addresses, the processor grid of a
// display, the regions converted per processor, the rule that finds a file
// already current on a display, batching, the time-left estimate and the
// status texts. Plain functions and one small class; no I/O.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "transmission/link/DisplayConnection.h"
#include "transmission/protocol/ProtocolFrame.h"

namespace lumi {

// Log and label colours (red in the lowest byte).
constexpr std::int32_t kColourBlack = 0;
constexpr std::int32_t kColourRed = 255;
constexpr std::int32_t kColourBlue = 16711680;
constexpr std::int32_t kColourOlive = 128 + (128 << 8) + (64 << 16);

// The processor grid that switch word 4 describes.
struct CpuGrid {
    std::int16_t rowMax = 0;
    std::int16_t colMax = 0;
    int processors() const { return (rowMax + 1) * (colMax + 1); }
};
CpuGrid CpuGridOf(std::int16_t sw4);

// The group address of a processor grid whose first processor has `first`.
std::int16_t GroupAddressFor(std::int16_t first);

// The part of the picture one processor shows.
struct Region {
    std::int16_t xStart = 0, yStart = 0, xStop = 0, yStop = 0;
    bool operator==(const Region&) const = default;
};
Region ProcessorRegion(int pixelsWide, int pixelsHigh, CpuGrid grid, int row, int col);

// True when the firmware description asks for the new check mode.
bool WantsNewBcc(const std::string& appDesc);

// A display's directory entry as the current-file rule reads it.
struct DisplayFileEntry {
    std::string name;
    std::int32_t size = 0;
    int year = 0;  // two digits
    int mon = 0, mday = 0, hour = 0, min = 0, sec = 0;
};
// The rule for a file already current on a display: same name (letter case
// ignored), same size, same year and a stamp at most 2 s away or within 1 s
// of 1 to 8 whole hours away.
bool IsEntryCurrent(const DisplayFileEntry& entry, const std::string& displayName,
                    std::int64_t localSize, std::chrono::system_clock::time_point stamp);
// Only the year rule: two-digit display years below 80 are 20xx.
int FourDigitYear(int twoDigitYear);

// The name a display knows a local file by: the upper-cased file-name part of
// its 8.3 short path.
std::string DisplayFileName(const std::string& path);

// The file block size for a display's firmware description: 16000 for the
// PC display player ("ZQX"), 1000 otherwise.
int BlockSizeFor(const std::string& appDesc);
// A file goes into the transfer buffer when it fits one block with its framing.
bool FitsBatch(std::int64_t fileSize, int blockSize);
// Packets a file of `fileSize` bytes counts for in the estimate.
std::int64_t PacketsFor(std::int64_t fileSize, int blockSize);

// "Est.Time Left: 1h 6m 40s".
std::string EstimateText(std::int64_t remainingSeconds);
// "Packet Number 2 of 3   Sent: 2 KB of 2 KB".
std::string FileTransferText(std::int32_t packet, std::int32_t total, std::int32_t bytesSent,
                             std::int32_t totalBytes);
// The failure label's text: the text with the last response codes unless the
// status is a success or the last reply was plain OK.
std::string FailureStatusText(const std::string& text, bool success, std::int16_t cmd,
                              const std::string& cmdName, std::int16_t fnc,
                              const std::string& fncName);

// The time-left estimate over the last ten intervals, on the suite's
// monotonic clock.
class TimeLeftEstimator {
  public:
    void restartInterval();
    void start();
    void stop() { active_ = false; }
    bool active() const { return active_; }
    void addExpected(std::int64_t packets) { expected_ += packets; }
    void resetExpected() { expected_ = 0; }
    std::int64_t expected() const { return expected_; }
    std::int64_t sent() const { return sent_; }
    void packetSent();
    // One timer tick: the new label text, or nothing while inactive or before
    // the first packet.
    std::optional<std::string> tick();
    // The seconds left as the last tick computed them.
    std::int64_t remaining() const { return remaining_; }

  private:
    bool active_ = false;
    std::int64_t expected_ = 0;
    std::int64_t sent_ = 0;
    std::int64_t intervalPackets_ = 0;
    std::int64_t remaining_ = 0;
    std::chrono::steady_clock::time_point intervalStart_{};
    std::deque<double> lengths_;
    std::deque<std::int64_t> counts_;
};

}  // namespace lumi
