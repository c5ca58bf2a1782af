// The scheduler engine: the daily play-counter report.

#include <fstream>

#include "platform/DateTime.h"
#include "platform/Text.h"
#include "scheduling/engine/EngineLog.h"
#include "scheduling/engine/EngineRules.h"
#include "scheduling/engine/SchedulerEngine.h"
#include "scheduling/engine/SchedulerEngineShared.h"

namespace lumi::engine {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using detail::errorNumber;
using detail::fileIn;
using detail::now;
using detail::retryDelay;

// The date in the name is the day before the call: on 3 March 2024 this gives EOD030224.CSV.
std::string SchedulerEngine::dailyReportName() const {
    return "EOD" + reportDate(calendarDaysBefore(now(), 1)) + ".CSV";
}

// Returns true once the file stands under its final name, whatever the counter reset gives. With
// no entries to report, an empty file is still written.
bool SchedulerEngine::WriteDailyPlayCounterReport() {
    const DbTime at = now();
    const auto rows = db_.reportEntries(settings_.DMName, calendarDaysBefore(at, 1));
    if (!rows.ok()) {
        LogEvent(rows.error() + "[" + errorNumber(rows.status()) +
                     "] when preparing for daily report - t.n.e.",
                 1);
        return false;
    }
    std::string text;
    // Collected along with the text, so that the reset touches only entries whose counts went into
    // this report.
    std::vector<std::int64_t> ids;
    for (const auto& s : *rows) {
        const PlayFileEntry& e = s.entry;
        text += e.fileName + "," + reportStatusText(e, at) + "," + e.displayName + "," +
                reportTime(e.startTime) + "," + reportTime(e.stopTime) + "," +
                std::to_string(e.playCounter) + "\r\n";
        ids.push_back(e.id);
    }
    // Whole or absent: written aside, then renamed; counters reset only then.
    const fs::path target = fs::path(remoteFolder()) / dailyReportName();
    // In the target's own folder, so that the rename stays on one file system.
    const fs::path temp = fs::path(target.string() + ".part");
    {
        // Binary mode keeps each "\r\n" as built; text mode on Windows would add a second "\r".
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        // Closing flushes the buffer, so a full disk shows in the stream state before the rename.
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    if (!check(db_.resetPlayCounters(ids))) return true;
    return true;
}

}  // namespace lumi::engine
