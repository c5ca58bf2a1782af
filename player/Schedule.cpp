/*
 * Turns comma-separated schedule text into a table of timed entries and picks those due at a given
 * local time. StartSchedule has to come first: it builds the table, and CheckSchedule returns
 * false until that has happened. Repeated CheckSchedule calls then reread the text through the
 * caller's loader and refresh the due list, each at its own pace. The due list holds indices into
 * the table, so a rebuilt table needs a new selection before those indices are used.
 */
#include "player/Schedule.h"

#include "platform/Text.h"
#include "player/draw/PlaySequence.h"

namespace lumi::player {

namespace {

// Reads exactly n digits starting at `at`; a short string or another character fails and leaves a
// partial value in v.
bool digits(std::string_view s, std::size_t at, std::size_t n, int& v) {
    v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    return true;
}

// The separator decides the order: 03/04/2024 is March 4, 03.04.2024 is April 3. The target is
// written only once all checks have passed.
bool parseDate(std::string_view s, LocalTime& t) {
    if (s.size() != 10) return false;
    int a = 0, b = 0, y = 0;
    if (!digits(s, 0, 2, a) || !digits(s, 3, 2, b) || !digits(s, 6, 4, y)) return false;
    int day = 0, month = 0;
    if (s[2] == '/' && s[5] == '/') {
        month = a;
        day = b;
    } else if (s[2] == '.' && s[5] == '.') {
        day = a;
        month = b;
    } else {
        return false;
    }
    if (day < 1 || day > 32 || month < 1 || month > 12 || y < 80) return false;
    t.year = y;
    t.month = month;
    t.day = day;
    return true;
}

// Malformed times leave the line in the table with no such time.
bool parseTime(std::string_view s, LocalTime& t) {
    int h = 0, m = 0, sec = 0;
    bool ok = false;
    if (s.size() == 4)
        ok = digits(s, 0, 2, h) && digits(s, 2, 2, m);
    else if (s.size() == 5)
        ok = s[2] == ':' && digits(s, 0, 2, h) && digits(s, 3, 2, m);
    else if (s.size() == 8)
        ok = s[2] == ':' && (s[5] == ':' || s[5] == '.') && digits(s, 0, 2, h) &&
             digits(s, 3, 2, m) && digits(s, 6, 2, sec);
    if (!ok || h > 23 || m > 59 || sec > 59) return false;
    t.hour = h;
    t.minute = m;
    t.second = sec;
    return true;
}

// Takes the field at pos, cut to max characters before blanks are trimmed, so leading blanks use
// up room. After the last field pos becomes size + 1, while a trailing comma leaves it at size;
// that is how an empty last field differs from none at all.
std::string field(std::string_view line, std::size_t& pos, std::size_t max, bool& any) {
    any = pos <= line.size();
    if (!any) return {};
    const auto comma = line.find(',', pos);
    const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
    std::string f(line.substr(pos, std::min(end - pos, max)));
    pos = comma == std::string_view::npos ? line.size() + 1 : comma + 1;
    return TrimBlanks(toUpper(f));
}

int timeOfDay(const LocalTime& t) { return t.hour * 3600 + t.minute * 60 + t.second; }

}  // namespace

// Returns 3 plus the number of options for a usable line. Lower results reject it: 1 without
// dates, 2 for a bad date or missing times, 0 for an empty name or a bad option. The entry may be
// partly filled even then.
int ParseScheduleLine(ScheduleEntry& e, std::string_view line) {
    e = ScheduleEntry{};
    std::size_t pos = 0;
    bool any = false;
    e.name = field(line, pos, 12, any);
    if (e.name.empty()) return 0;
    const std::string dates = field(line, pos, 31, any);
    if (!any || dates.empty()) return 1;
    const auto dash = dates.find('-');
    if (!parseDate(TrimBlanks(dates.substr(0, dash)), e.start)) return 2;
    // 0xFFFF marks a stop that was not given; a dash with nothing after it keeps it too.
    e.stop.year = e.stop.month = 0xFFFF;
    if (dash != std::string::npos) {
        const std::string stop = TrimBlanks(dates.substr(dash + 1, 15));
        if (!stop.empty() && !parseDate(stop, e.stop)) return 2;
    }
    const bool timesPresent = pos <= line.size();
    const std::string times = field(line, pos, 31, any);
    if (!timesPresent || times.empty()) return 2;
    e.start.hour = e.start.minute = e.start.second = 0;
    e.stop.hour = e.stop.minute = e.stop.second = 0xFFFF;
    const auto tdash = times.find('-');
    LocalTime st = e.start;
    // A malformed start time leaves midnight in place, and a malformed stop time below leaves the
    // entry without one.
    if (parseTime(TrimBlanks(times.substr(0, tdash)), st)) e.start = st;
    if (tdash != std::string::npos) {
        LocalTime sp;
        if (parseTime(TrimBlanks(times.substr(tdash + 1)), sp)) {
            e.stop.hour = sp.hour;
            e.stop.minute = sp.minute;
            e.stop.second = sp.second;
        }
    }
    int options = 0;
    bool recurrence = false;
    while (pos <= line.size()) {
        const std::string o = field(line, pos, 15, any);
        if (o.empty()) return 0;
        if (o[0] == 'P') {
            // Any other P option is ignored but still counted, so it does not reject the line.
            if (o.size() == 2 && o[1] >= '0' && o[1] <= '9') e.priority = o[1] - '0';
        } else if (o[0] == 'R') {
            e.repeatCheck = o == "R1" ? 1 : o == "R3" ? 3 : 2;
        } else if (o[0] == 'D') {
            // D does not set `recurrence`, so a later W, M or Y may still replace it, whereas D
            // after one of those rejects the line.
            if (o.size() != 1 || recurrence) return 0;
            e.kind = 0;
        } else if (o[0] == 'W') {
            // Seven flags follow the colon, and flag k sets bit k: W:0100000 gives 2, which
            // IsEntryDue matches when wday is 1.
            if (o.size() != 9 || o[1] != ':' || recurrence) return 0;
            e.kind = 1;
            for (int k = 0; k < 7; ++k)
                if (o[2 + static_cast<std::size_t>(k)] != '0')
                    e.weekdays |= static_cast<std::uint16_t>(1 << k);
            recurrence = true;
        } else if (o[0] == 'M') {
            int d = 0;
            if (recurrence || o.size() < 2 || o.size() > 3 || !digits(o, 1, o.size() - 1, d) ||
                d < 1 || d > 31)
                return 0;
            e.kind = 2;
            e.day = d;
            recurrence = true;
        } else if (o[0] == 'Y') {
            // For Y12M25 the M is at index 3, leaving two digits for the month and two for the
            // day.
            const auto m = o.find('M');
            int mo = 0, d = 0;
            if (recurrence || m == std::string::npos || m < 2 || m > 3 || o.size() - m - 1 < 1 ||
                o.size() - m - 1 > 2 || !digits(o, 1, m - 1, mo) ||
                !digits(o, m + 1, o.size() - m - 1, d) || mo < 1 || mo > 12 || d < 1 || d > 31)
                return 0;
            e.kind = 3;
            e.month = mo;
            e.day = d;
            recurrence = true;
        } else {
            return 0;
        }
        ++options;
    }
    return 3 + options;
}

void Schedule::build(std::string_view text, const LocalTime& now) {
    table.clear();
    ScheduleEntry def;
    // Entry 0 goes in before the text is looked at, so empty or oversized text still leaves a
    // table with one entry. It also counts towards kScheduleEntries.
    def.name = "PLAYLIST.INI";
    def.start = now;
    def.stop.year = def.stop.month = 0xFFFF;
    def.stop.hour = def.stop.minute = def.stop.second = 0xFFFF;
    table.push_back(def);
    if (text.size() >= kScheduleFileRoom) return;
    long pos = 0;
    std::string line;
    while (table.size() < kScheduleEntries) {
        const long next = ReadTextLine(text, pos, line, 128);
        if (next < 0) break;
        pos = next;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        ScheduleEntry e;
        if (ParseScheduleLine(e, line) >= 3) table.push_back(e);
    }
}

// Kind 0 is due throughout the span from start to stop, its start time mattering only on the first
// day. The other kinds must also fall within the daily hours and on a matching day.
bool Schedule::IsEntryDue(const ScheduleEntry& e, const LocalTime& now) {
    const std::uint32_t n = SecondsSince1980(now);
    const std::uint32_t start = SecondsSince1980(e.start);
    std::uint32_t end = 0;
    if (!e.hasStopDate() && !e.hasStopTime()) {
        // With no stop at all the end is put one second past now, so only the start can exclude
        // the entry.
        end = n + 1;
    } else if (!e.hasStopDate()) {
        LocalTime s = now;
        s.hour = e.stop.hour;
        s.minute = e.stop.minute;
        s.second = e.stop.second;
        // Without a stop date the stop time is applied to today; the extra second lets the stop
        // second itself pass the span test.
        end = SecondsSince1980(s) + 1;
    } else if (!e.hasStopTime()) {
        return false;
    } else {
        end = SecondsSince1980(e.stop);
    }
    if (!(start <= n && n < end)) return false;
    if (e.kind == 0) return true;
    const int tod = timeOfDay(now);
    if (tod < timeOfDay(e.start)) return false;
    if (e.hasStopTime() && tod >= e.stop.hour * 3600 + e.stop.minute * 60 + e.stop.second)
        return false;
    switch (e.kind) {
        case 1:
            return (e.weekdays >> now.wday) & 1;
        case 2:
            return now.day == e.day;
        case 3:
            return now.month == e.month && now.day == e.day;
        default:
            return false;
    }
}

// Keeps only the highest priority among due entries, in table order. With priorities 0, 3, 3, 1
// all due, entry 0 is taken, dropped when entry 1 raises the level, and the result is entries 1
// and 2.
void Schedule::SelectDueEntries(const LocalTime& now) {
    due.clear();
    duePriority = 0;
    for (std::size_t i = 0; i < table.size() && due.size() < kScheduleEntries; ++i) {
        const auto& e = table[i];
        if (e.priority < duePriority || !IsEntryDue(e, now)) continue;
        if (e.priority > duePriority) {
            due.clear();
            duePriority = e.priority;
        }
        // The index must fit in eight bits, which limits kScheduleEntries to 256.
        due.push_back(static_cast<std::uint8_t>(i));
    }
}

void Schedule::StartSchedule(const LocalTime& now, const std::function<std::string()>& load) {
    due.clear();
    turn = 0;
    built = false;
    build(load ? load() : std::string(), now);
    lastRead_ = SecondsSince1980(now);
    nextBuild_ = lastRead_ + 6;
    started = true;
}

// Returns whether a selection has been made since StartSchedule, not whether this call made one.
bool Schedule::CheckSchedule(bool force, const LocalTime& now,
                             const std::function<std::string()>& load) {
    if (!started) return false;
    const std::uint32_t n = SecondsSince1980(now);
    // The distance is absolute, so a clock set back far enough also triggers the reread and the
    // selection.
    auto diff = [](std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; };
    if (diff(n, lastRead_) > 300 || force) {
        build(load ? load() : std::string(), now);
        lastRead_ = n;
        // Six seconds ahead exceeds the limit of 5 tested next, so a reread is followed by a
        // selection in the same call and the old indices are not kept for the new table.
        nextBuild_ = n + 6;
    }
    if (diff(nextBuild_, n) > 5 || force) {
        SelectDueEntries(now);
        built = true;
        // Counting restarts from now: after a selection at second 100, the next unforced one comes
        // at 106 or later.
        nextBuild_ = n;
    }
    return built;
}

}  // namespace lumi::player
