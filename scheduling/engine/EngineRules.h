#pragma once

// The engine's rules as plain functions: when an entry is due, when the next
// pass has to run, how the remote and local lists are merged, and the status
// texts of the daily report and the master schedule. Times are local wall
// clock times.

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scheduling/database/SchedulerRecords.h"

namespace lumi::engine {

// Minute boundaries between two times (later minus earlier, signed).
long long minuteBoundaries(DbTime from, DbTime to);

// The day test of a recurring code at `t` (codes 1, 2, weekday bits, 512, 1024).
bool dayTestHolds(int code, DbTime start, DbTime t);
// True for the codes that run once (0, 2048).
bool isOnceCode(int code);
// The entry lies in its window at `t` (once: start <= t < stop; recurring:
// dates, times of day and the day test).
bool inWindow(const PlayFileEntry& e, DbTime t);

struct EngineIdentity {
    std::string engineName;
    double xmitRetry = 5;  // minutes, at least 1
    // How far the database's clock, which stamps Register_Time, runs ahead
    // of the clock `t` is read from (negative: behind).
    std::chrono::seconds databaseAhead{0};
};

// The due rule: the display is enabled and served by this engine, the entry
// is not cancelled, a failed entry has waited its retry delay, and it lies in
// its window.
bool isDue(const ScheduledEntry& s, DbTime t, const EngineIdentity& who);

// The next check time after a pass at `t` over the engine's entries. `tag`
// holds a time set earlier in the pass (a failed send), else nullopt.
std::optional<DbTime> nextCheckTime(const std::vector<ScheduledEntry>& entries, DbTime t,
                                    std::optional<DbTime> tag, const EngineIdentity& who);

// The remote and local lists merged into one play order.
std::vector<std::string> combineLists(const std::vector<std::string>& local,
                                      const std::vector<std::string>& remote, int startOption,
                                      int distribution);

// The two samples of the options window (13 captions each, empty beyond the
// end): Sample 1 with 7 remote and 3 local messages, Sample 2 with 3 and 7.
struct CombineSamples {
    std::vector<std::string> sample1, sample2;
};
CombineSamples combineSamples(int startOption, int distribution);

// Status texts of an entry in the daily report and in the master schedule.
std::string reportStatusText(const PlayFileEntry& e, DbTime now);
std::string gridStatusText(const PlayFileEntry& e, DbTime now);

// "mm/dd/yyyy hh:nn:ss AMPM" and "mm/dd/yyyy hh:nn:ssAMPM".
std::string reportTime(std::optional<DbTime> t);
std::string gridTime(std::optional<DbTime> t);
// The long time form of the windows ("h:nn:ss AMPM").
std::string longTime(DbTime t);
// "mmddyy" of a date.
std::string reportDate(DbTime t);

// A remote file's date and time in the fixed forms: month/day/year with an
// optional time (hh:nn[:ss], optional AM/PM), or ISO yyyy-mm-dd[ |T]hh:nn[:ss].
// Years outside kRemoteYearFirst..kRemoteYearLast (what the clock holds) are
// refused.
std::optional<DbTime> parseRemoteDate(const std::string& text);
inline constexpr int kRemoteYearFirst = 1678;
inline constexpr int kRemoteYearLast = 2261;

// True when a relative playfile name climbs out of its folder ("..").
bool remoteNameLeavesFolder(std::string_view name);

// One line of `in` without its '\n', at most `limit` bytes kept (`tooLong`
// tells that more were skipped); false at the end of the input.
bool readBoundedLine(std::istream& in, std::string& line, std::size_t limit, bool& tooLong);

// The records of a remote schedule file: one a line, fields separated by
// commas, a field in double quotes may hold commas, leading blanks skipped.
// Blank lines give no record.
std::vector<std::vector<std::string>> readListRecords(std::string_view bytes);

// A local date and time as a clock time. A time in a skipped hour (the
// spring change) is the same distance past the change; a repeated hour gives
// its first instance.
DbTime localTimePoint(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// The same local time of day `days` calendar days before `t` (not days * 24
// hours, which shifts by an hour across a daylight-saving change).
DbTime calendarDaysBefore(DbTime t, int days);

}  // namespace lumi::engine
