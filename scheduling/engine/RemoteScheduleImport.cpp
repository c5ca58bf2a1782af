// The scheduler engine: the remote schedule import and the purge.

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/DateTime.h"
#include "platform/FileRoutines.h"
#include "platform/RegAccess.h"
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

// Runs on each load tick, 10 seconds apart, and handles the two files independently. A file seen
// with 1000 bytes, then 4000, then 4000 again with the same time is imported at the third tick, so
// one still being copied is not read half-written.
void SchedulerEngine::ImportRemoteSchedules() {
    for (const bool second : {false, true}) {
        const std::string name = second ? "SCHEDULE2.CSV" : "SCHEDULE.CSV";
        const auto file = fileIn(remoteFolder(), name);
        if (!file) {
            // Forgotten once gone, so that a later file of the same name has to hold still for a
            // tick of its own.
            remoteSeen_.erase(name);
            continue;
        }
        // Taken once its size and time held since the previous tick.
        struct stat st {};
        if (::stat(file->c_str(), &st) != 0) continue;
        // The time is kept in nanoseconds: a rewrite of equal size within the same second still
        // counts as a change where the file system records it.
        const auto seen = std::make_pair(
            static_cast<std::uintmax_t>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec);
        const auto it = remoteSeen_.find(name);
        if (it == remoteSeen_.end() || it->second != seen) {
            remoteSeen_[name] = seen;
            continue;
        }
        // Erased before the import: a file that could not be opened counts as new at the next tick
        // and is tried again at the one after.
        remoteSeen_.erase(name);
        importFile(file->string(), second);
    }
}

// Turns each record (file, start, stop, code and, in the second layout, a destination) into queue
// entries through RegisterRemoteEntry. A bad record is refused by itself and the rest are still
// loaded. The file is deleted at the end even if records were refused; only a failed open leaves
// it in place.
void SchedulerEngine::importFile(const std::string& path, bool withDestination) {
    const std::string label = withDestination ? "Schedule2.CSV" : "Schedule.CSV";
    DisplayDatabaseClass list;
    // Only the "N-" destinations look into this list, so the plain layout does without it.
    if (withDestination) (void)loadDisplays(list);
    LogEvent(std::string(withDestination ? "Schedule2.CSV" : "Schedule.CSV") + " Found ", 4);
    Delay(500);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        LogEvent("Error Opening Remote Schedule File [" + std::to_string(errno) + "]", 1);
        return;
    }
    // Read a line at a time. Each refusal text is logged for its first record
    // and counted after that; past a few texts the rest are only counted.
    struct Refusal {
        std::string text;
        int level = 2;
        long count = 0;
    };
    constexpr std::size_t kRefusalTexts = 20;
    std::vector<Refusal> refused;
    long unlisted = 0;
    // With 25 different texts the first 20 are logged and kept, and the other 5 only raise
    // `unlisted`. A kept text met three times is logged at once and again at the end with "3
    // records in all". This bounds what a large broken file can add to the log.
    const auto refuse = [&refused, &unlisted](const std::string& text, int level) {
        auto it = std::find_if(refused.begin(), refused.end(),
                               [&text](const Refusal& r) { return r.text == text; });
        if (it != refused.end()) {
            ++it->count;
        } else if (refused.size() < kRefusalTexts) {
            LogEvent(text, level);
            refused.push_back({text, level, 1});
        } else {
            ++unlisted;
        }
    };
    // This is a minimum: further fields on a line are ignored.
    const std::size_t fields = withDestination ? 5 : 4;
    constexpr std::size_t kLineLimit = 64 * 1024;
    int count = 0;
    std::string line;
    bool tooLong = false;
    while (readBoundedLine(in, line, kLineLimit, tooLong)) {
        if (tooLong) {
            refuse("Data Validation Error on " + label, 2);
            continue;
        }
        const auto records = readListRecords(line);
        // A line that yields no record is passed over without counting as a refusal.
        if (records.empty()) continue;
        const auto& rec = records.front();
        if (rec.size() < fields) {
            refuse("Data Validation Error on " + label, 2);
            continue;
        }
        // Tested before the name is used for any lookup on disk.
        if (remoteNameLeavesFolder(rec[0])) {
            refuse("File " + rec[0] + " on " + label + " refused: outside the folder", 2);
            continue;
        }
        std::string file = rec[0];
        // A name with a wildcard skips both lookups and so ends as "Not Found"; a record names a
        // single file.
        const bool wild = file.find_first_of("*?") != std::string::npos;
        std::optional<fs::path> found = wild ? std::nullopt : findFile(file);
        // The name is tried as written first, then its last part in the remote folder. Only the
        // second way replaces `file` by the full path; otherwise the entry keeps the name from the
        // record.
        if (!wild && !(found && fs::is_regular_file(*found))) {
            found = fileIn(remoteFolder(), GetFileNameFromString(toLocalPath(file)));
            if (found) file = found->string();
        }
        if (!found || !fs::is_regular_file(*found)) {
            refuse("File " + rec[0] + " on " + label + " Not Found ", 2);
            continue;
        }
        const auto start = parseRemoteDate(rec[1]);
        const auto stop = parseRemoteDate(rec[2]);
        char* end = nullptr;
        const long code = std::strtol(rec[3].c_str(), &end, 10);
        // The whole field must be a number that fits 16 bits: "12a" stops at the "a" and "40000"
        // is out of range, so both are refused. The empty test is needed because strtol leaves
        // `end` on the terminator there too.
        const bool codeOk =
            !rec[3].empty() && end && *end == '\0' && code >= -32768 && code <= 32767;
        if (!start || !stop || !codeOk) {
            refuse("Data Validation Error on " + label, 2);
            continue;
        }
        const int c = static_cast<int>(code);
        // An empty destination stands for every enabled display.
        if (!withDestination) {
            count += RegisterRemoteEntry("", file, *start, *stop, c);
            continue;
        }
        const std::string dest = rec[4];
        // A destination is a two-character prefix and at least one more character, so "G-" alone
        // is refused. The prefixes are case-sensitive: "g-Lobby" falls through to the last branch.
        if (dest.empty()) {
            count += RegisterRemoteEntry("", file, *start, *stop, c);
        } else if (dest.size() < 3) {
            refuse("Destination [" + dest + "] Invalid on Schedule2.CSV", 2);
        } else if (dest.rfind("G-", 0) == 0) {
            const std::string group = dest.substr(2);
            // A group is kept in the settings as a count and numbered members: for "G-Lobby" with
            // a count of 2, the keys read are "Lobby- 1" and "Lobby- 2", space included. A count
            // that is not a number reads as 0.
            const int total =
                std::atoi(GetRegValue("Lumicue3", "MultipleLocationName", group, "0").c_str());
            if (total <= 0) refuse("No Displays found for [" + dest + "]", 2);
            for (int i = 1; i <= total; ++i) {
                const std::string display = GetRegValue("Lumicue3", "MultipleLocationData",
                                                        group + "- " + std::to_string(i), "");
                const int k = RegisterRemoteEntry(display, file, *start, *stop, c);
                if (k > 0)
                    count += k;
                else
                    refuse("Destination [" + display +
                               "] Found but Display have not been enabled for PC-Scheduler",
                           2);
            }
        } else if (dest.rfind("D-", 0) == 0) {
            const std::string display = dest.substr(2);
            const int k = RegisterRemoteEntry(display, file, *start, *stop, c);
            if (k > 0)
                count += k;
            else
                refuse("Display [" + display + "] have not been enabled for PC-Scheduler", 2);
        } else if (dest.rfind("N-", 0) == 0) {
            const std::string node = trim(dest.substr(2));
            // Does not stop at the first match, since several displays may carry the same node.
            for (int i = 1; i <= list.TotalDisplays(); ++i) {
                list.CurrentDisplayNumber(static_cast<std::int16_t>(i));
                if (trim(list.DisplayIDs()) != node) continue;
                const std::string display = list.DisplayName();
                const int k = RegisterRemoteEntry(display, file, *start, *stop, c);
                if (k > 0)
                    count += k;
                else
                    refuse("Display [" + display + "] at Node Destination [" + dest +
                               "] Found but have not been enabled for PC-Scheduler",
                           2);
            }
        } else {
            refuse("Destination [" + dest + "] Invalid on Schedule2.CSV", 2);
        }
    }
    in.close();
    // A text met once was already logged in full, so only repeated ones get a total.
    for (const Refusal& r : refused)
        if (r.count > 1)
            LogEvent(r.text + " - " + std::to_string(r.count) + " records in all", r.level);
    if (unlisted > 0) LogEvent(std::to_string(unlisted) + " more records refused on " + label, 2);
    // Counts queued entries, not lines: one record that reaches three displays adds 3.
    LogEvent("Schedule File Processed " + std::to_string(count) + " Records Loaded", 4);
    std::error_code ec;
    fs::remove(path, ec);
}

// Queues one entry per enabled display that matches `destination`, ignoring case, and returns how
// many. 0 means that none matched or that the database refused, which check() handles.
int SchedulerEngine::RegisterRemoteEntry(const std::string& destination, const std::string& file,
                                         DbTime start, DbTime stop, int code) {
    const auto rows = db_.enabledDisplays();
    if (!check(rows.status())) return 0;
    std::vector<NewScheduleEntry> entries;
    for (const auto& d : *rows) {
        if (!destination.empty() && !iequals(d.displayId, destination)) continue;
        NewScheduleEntry e;
        e.fileName = file;
        e.displayName = d.displayId;
        e.author = sched::kRemoteAuthor;
        e.startTime = start;
        e.stopTime = stop;
        e.reoccuranceCode = code;
        // Code -1 queues the entry as canceled; the other codes queue it for sending.
        e.userAction = code == -1 ? sched::kCanceled : sched::kQueued;
        entries.push_back(std::move(e));
    }
    if (entries.empty()) return 0;
    // The entries go in with a single call, and a refusal makes the whole record count as 0.
    if (!check(db_.queueEntries(entries, QueueMode::OverwriteFirst).status())) return 0;
    return static_cast<int>(entries.size());
}

// The limit lies 24 * 30 = 720 hours back. The load tick calls this right after the import, so a
// record imported with an older stop time falls under the purge in the same tick.
void SchedulerEngine::PurgeOldScheduleEntries() {
    (void)db_.purgeEntriesEndedBefore(now() - std::chrono::hours(24 * 30));
}

}  // namespace lumi::engine
