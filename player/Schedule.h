#pragma once

// The uploaded schedule "PLAY/schedule.dat" as a table of play orders with
// date ranges, time windows, recurrences and priorities; the due test and
// the due list of the highest priority. Pure: the caller gives the time.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "player/draw/PlayerClock.h"

namespace lumi::player {

struct ScheduleEntry {
    std::string name;  // upper case, at most 12 characters
    LocalTime start;
    LocalTime stop;  // year/month 0xFFFF: no stop date; hour 0xFFFF: no stop time
    int month = 0, day = 0;
    std::uint16_t weekdays = 0;
    int priority = 0, repeatCheck = 2, kind = 0;
    bool hasStopDate() const { return stop.year != 0xFFFF; }
    bool hasStopTime() const { return stop.hour != 0xFFFF; }
};

inline constexpr std::size_t kScheduleFileRoom = 12600;
inline constexpr std::size_t kScheduleEntries = 100;

// 0 empty/rejected, 1 name only, 2 bad dates or no times, 3+ accepted.
int ParseScheduleLine(ScheduleEntry& e, std::string_view line);

class Schedule {
  public:
    // Rebuilds the table from the file's text (empty: the default alone).
    void build(std::string_view text, const LocalTime& now);
    static bool IsEntryDue(const ScheduleEntry& e, const LocalTime& now);
    void SelectDueEntries(const LocalTime& now);

    // The periodic check: reload after 300 s, rebuild about every 6 s.
    // `load` returns the file's text.
    bool CheckSchedule(bool force, const LocalTime& now, const std::function<std::string()>& load);
    void StartSchedule(const LocalTime& now, const std::function<std::string()>& load);

    std::vector<ScheduleEntry> table;
    std::vector<std::uint8_t> due;
    std::size_t turn = 0;
    int duePriority = 0;
    bool started = false, built = false;

  private:
    std::uint32_t lastRead_ = 0, nextBuild_ = 0;
};

}  // namespace lumi::player
