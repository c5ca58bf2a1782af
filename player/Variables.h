#pragma once

// Twenty text variables (256-byte records), 160 cells (64-byte records) and
// sixteen counters (24-byte records), each table mirrored whole in a file of
// the VARIABLE folder; the link commands on them, the counters' clock steps
// and the live-field texts.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumi::player {

struct LocalTime;

class Variables {
  public:
    static constexpr int kTexts = 20, kTextSize = 256, kCells = 160, kCellSize = 64, kCounters = 16,
                         kCounterSize = 24;

    explicit Variables(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Reads the three files; a file of the wrong size is replaced by zeros.
    int LoadVariableFiles();
    // Zeroes every table and writes the three files; false when one failed.
    [[nodiscard]] bool ResetVariableFiles();
    [[nodiscard]] bool saveTexts() const;
    [[nodiscard]] bool saveCells() const;
    [[nodiscard]] bool saveCounters() const;

    std::uint8_t* text(int n) { return &texts_[static_cast<std::size_t>((n - 1) * kTextSize)]; }
    std::uint8_t* cell(int n) { return &cells_[static_cast<std::size_t>(n * kCellSize)]; }
    std::uint8_t* counter(int n) {
        return &counters_[static_cast<std::size_t>((n - 1) * kCounterSize)];
    }

    void clearTexts() { texts_.assign(texts_.size(), 0); }
    void clearCells() { cells_.assign(cells_.size(), 0); }
    void clearCounters() { counters_.assign(counters_.size(), 0); }

    void ControlCounter(int index, int colour, int blink, int command, int inverse);
    void StepCounter(std::uint8_t* c, unsigned n);
    // Steps the running counters by the time that passed since the last
    // call: `seconds` is a steady count of seconds (Unix time), `now` the
    // local time of the same moment (its date counts the days). The
    // one-argument form counts the local time's own seconds.
    void UpdateCounters(const LocalTime& now, std::int64_t seconds);
    void UpdateCounters(const LocalTime& now);
    void ResetCountersToStart();

    // Live-field texts (code position semantics reduced to numbers).
    std::string textField(int n) const;
    std::string counterField(int n) const;

    // The cell field n (0..161): a cell's text, 160 the dimmer text, 161 the
    // brightness text; nullopt (nothing drawn) above 161.
    struct Meter {
        bool enabled = false;
        int lastSample = 0, level = 0;
    };
    std::optional<std::string> cellField(int n, const Meter& meter, int dimlevel,
                                         bool autodim) const;

  private:
    std::filesystem::path folder_;
    std::vector<std::uint8_t> texts_ = std::vector<std::uint8_t>(kTexts * kTextSize);
    std::vector<std::uint8_t> cells_ = std::vector<std::uint8_t>(kCells * kCellSize);
    std::vector<std::uint8_t> counters_ = std::vector<std::uint8_t>(kCounters * kCounterSize);
    std::int64_t lastSeconds_ = -1, lastDay_ = -1;  // of the last update; -1 none
};

}  // namespace lumi::player
