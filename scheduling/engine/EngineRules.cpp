/*
 * Holds the rules of the schedule as functions that keep no state between calls: whether an entry
 * plays at a given moment, when the engine should look again, and how local and remote lists are
 * merged. The tests work on local calendar fields rather than elapsed time, so the day and
 * time-of-day helpers at the top carry most of the logic. isDue and nextCheckTime must agree on
 * recurrence and windows, which is why both go through dayTestHolds and inWindow. The rest turns
 * entries into status and time texts and parses dates, names and comma-separated records from
 * outside.
 */
#include "scheduling/engine/EngineRules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <istream>

#include "platform/DateTime.h"
#include "platform/Text.h"

namespace lumi::engine {

namespace {

using std::chrono::duration_cast;
using std::chrono::seconds;

struct Parts {
    // parts() fills these by position, so the order of the fields must match its initialiser.
    int year, month, day, hour, minute, second, weekday;  // weekday 1 = Sunday
};

Parts parts(DbTime t) {
    const std::tm tm = localTime(t);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,    tm.tm_hour,
            tm.tm_min,         tm.tm_sec,     tm.tm_wday + 1};
}

// Days since 30 December 1899 of a civil date.
long long serialDay(int y, int m, int d) {
    // Days from 1970-01-01 (Howard Hinnant's algorithm), then shifted.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to get the floor.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // Months count from March, which puts the leap day at the end of the year: March gives 0 days
    // before it, April (153 + 2) / 5 = 31.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For the first day of 1970, y is 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 +
    // 135080 - 719468 is 0, and the shift makes it 25569.
    return era * 146097 + doe - 719468 + 25569;
}

long long dateOf(DbTime t) {
    const Parts p = parts(t);
    return serialDay(p.year, p.month, p.day);
}
int secondsOfDay(DbTime t) {
    const Parts p = parts(t);
    return p.hour * 3600 + p.minute * 60 + p.second;
}
// The time of day of `tod` on the date of `day`.
DbTime atTimeOfDay(DbTime day, DbTime tod) {
    const Parts d = parts(day);
    const Parts h = parts(tod);
    return localTimePoint(d.year, d.month, d.day, h.hour, h.minute, h.second);
}

// Rounds half to even, as the runtime's rounding does.
long long r(double x) { return std::llround(std::nearbyint(x)); }

bool cancelled(const PlayFileEntry& e) { return e.userAction == sched::kCanceled; }
bool failed(const PlayFileEntry& e) { return e.userAction == sched::kXmitError; }

bool servedBy(const SignListRow& d, const EngineIdentity& who) {
    return d.enabled == sched::kEnabled && iequals(d.displayManager, who.engineName);
}

}  // namespace

// Fields may lie outside their range, because mktime carries them over: day 0 is the last day of
// the previous month. Callers use this to step over month ends. The -1 for daylight saving lets
// the library decide which offset applies on that date.
DbTime localTimePoint(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// Steps by calendar days instead of 24-hour spans, so the wall-clock time stays the same across a
// daylight-saving change. The fraction of a second, which the calendar fields cannot hold, is
// taken off first and added back.
DbTime calendarDaysBefore(DbTime t, int days) {
    const std::tm tm = localTime(t);
    const auto sub = t - std::chrono::time_point_cast<std::chrono::seconds>(t);
    return localTimePoint(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday - days, tm.tm_hour,
                          tm.tm_min, tm.tm_sec) +
           sub;
}

// Counts changes of the minute on the clock, not full minutes: 10:00:59 to 10:01:00 gives 1,
// 10:00:00 to 10:00:59 gives 0. The result is negative when `to` is earlier.
long long minuteBoundaries(DbTime from, DbTime to) {
    const auto m = [](DbTime t) {
        const Parts p = parts(t);
        return serialDay(p.year, p.month, p.day) * 1440 + p.hour * 60 + p.minute;
    };
    return m(to) - m(from);
}

// These codes mean one unbroken span from start to stop; other codes repeat a daily window between
// the two dates.
bool isOnceCode(int code) { return code == 0 || code == 2048; }

bool dayTestHolds(int code, DbTime start, DbTime t) {
    const Parts pt = parts(t);
    const Parts ps = parts(start);
    if (code == 1) return true;
    // Every other day counted from the start date, so that the first day plays.
    if (code == 2) return ((dateOf(t) - dateOf(start)) % 2) == 0;
    // Day of the month; a start on the 31st holds only in months that have one. When this or the
    // yearly test fails, the code falls to the weekday test, where 512 and 1024 have no weekday
    // bit and so give false.
    if (code == 512 && pt.day == ps.day) return true;
    if (code == 1024 && pt.day == ps.day && pt.month == ps.month) return true;
    // Weekday bits count in any code above 2 (the remote import stores 516, 2052).
    if (code > 2) return (code & (1 << (pt.weekday + 1))) != 0;
    return false;
}

// Start is inclusive and stop exclusive, so entries that meet at 10:00 do not overlap. An entry
// lacking either time never holds.
bool inWindow(const PlayFileEntry& e, DbTime t) {
    if (!e.startTime || !e.stopTime) return false;
    if (isOnceCode(e.reoccuranceCode)) return *e.startTime <= t && t < *e.stopTime;
    const long long d = dateOf(t);
    // For recurring entries the date range includes the stop date, and the time of day is tested
    // separately. From 09:00 on the first to 17:00 on the fifth therefore means 09:00 to 17:00 on
    // each matching day; the daily window does not cross midnight.
    if (dateOf(*e.startTime) > d || d > dateOf(*e.stopTime)) return false;
    const int s = secondsOfDay(t);
    if (secondsOfDay(*e.startTime) > s || s >= secondsOfDay(*e.stopTime)) return false;
    return dayTestHolds(e.reoccuranceCode, *e.startTime, t);
}

bool isDue(const ScheduledEntry& s, DbTime t, const EngineIdentity& who) {
    const PlayFileEntry& e = s.entry;
    if (!servedBy(s.display, who) || cancelled(e)) return false;
    if (failed(e)) {
        if (!e.registerTime) return false;
        // The register time is on the database's clock, so its lead is taken off before comparing
        // with t. With a retry delay of 5, a failure registered at 10:00 is held back at 10:04 and
        // may play again at 10:05. The absolute value treats a time after t the same way.
        const long long n = std::llabs(minuteBoundaries(*e.registerTime - who.databaseAhead, t));
        if (static_cast<double>(n) < who.xmitRetry) return false;
    }
    return inWindow(e, t);
}

// Finds the next moment worth looking at today, in three passes over the entries: starts, stops,
// then retries. `tag` is the time already chosen, and each pass may set or replace it. The result
// is empty when no tag came in and no pass finds anything.
std::optional<DbTime> nextCheckTime(const std::vector<ScheduledEntry>& entries, DbTime t,
                                    std::optional<DbTime> tag, const EngineIdentity& who) {
    const long long today = dateOf(t);
    const int nowTod = secondsOfDay(t);
    // Today's bounds, so that a once-entry needs no calendar of its own.
    const Parts tp = parts(t);
    const DbTime dayStart = localTimePoint(tp.year, tp.month, tp.day);
    // Built from calendar fields, so the day ends at local midnight even when it has 23 or 25
    // hours.
    const DbTime dayEnd = localTimePoint(tp.year, tp.month, tp.day + 1);
    const auto isToday = [&](DbTime x) { return dayStart <= x && x < dayEnd; };
    // Reads registerTime unchecked, so callers must test it first. The delay may be a fraction of
    // a minute: 1.5 becomes 90 seconds.
    const auto retryAt = [&](const PlayFileEntry& e) {
        return *e.registerTime - who.databaseAhead +
               duration_cast<seconds>(std::chrono::duration<double, std::ratio<60>>(who.xmitRetry));
    };
    // Queries 1 and 2 leave out cancelled entries and failed ones unless their
    // Register_Time lies more than the retry delay after t.
    const auto candidate = [&](const PlayFileEntry& e) {
        if (cancelled(e)) return false;
        if (failed(e))
            return e.registerTime && static_cast<double>(minuteBoundaries(
                                         t, *e.registerTime - who.databaseAhead)) > who.xmitRetry;
        return true;
    };

    // 1. Next start today.
    std::optional<DbTime> start;
    for (const auto& s : entries) {
        const PlayFileEntry& e = s.entry;
        if (!servedBy(s.display, who) || !candidate(e) || !e.startTime || !e.stopTime) continue;
        std::optional<DbTime> at;
        if (isOnceCode(e.reoccuranceCode)) {
            if (*e.startTime > t && isToday(*e.startTime) && *e.stopTime > t) at = *e.startTime;
        } else if (dateOf(*e.startTime) <= today && today <= dateOf(*e.stopTime) &&
                   secondsOfDay(*e.startTime) > nowTod &&
                   dayTestHolds(e.reoccuranceCode, *e.startTime, t)) {
            // A recurring entry keeps the date of its first day, so its start must be moved to
            // today: at 08:00, one that began last week at 09:00 gives today's 09:00.
            at = atTimeOfDay(t, *e.startTime);
        }
        if (at && (!start || *at < *start)) start = at;
    }
    // A tag handed in by the caller wins over any start found here.
    if (start && !tag) tag = start;

    // 2. Next stop (before the time already chosen, when there is one).
    std::optional<DbTime> stop;
    for (const auto& s : entries) {
        const PlayFileEntry& e = s.entry;
        if (!servedBy(s.display, who) || !candidate(e) || !e.startTime || !e.stopTime) continue;
        std::optional<DbTime> at;
        if (isOnceCode(e.reoccuranceCode)) {
            // A stop counts only if it comes before the tag: with a tag of 11:00, a stop at 10:00
            // is taken and one at 12:00 is not. This is why the tag can be replaced without
            // another comparison after the loop.
            if (*e.stopTime > t && isToday(*e.stopTime) && (!tag || *e.stopTime < *tag))
                at = *e.stopTime;
        } else if (dateOf(*e.stopTime) >= today && secondsOfDay(*e.stopTime) > nowTod &&
                   dayTestHolds(e.reoccuranceCode, *e.startTime, t)) {
            const DbTime today_stop = atTimeOfDay(t, *e.stopTime);
            if (!tag || today_stop < *tag) at = today_stop;
        }
        if (at && (!stop || *at < *stop)) stop = at;
    }
    if (stop) tag = stop;

    // 3. Next retry of a failed entry that lies in its window.
    const PlayFileEntry* first = nullptr;
    for (const auto& s : entries) {
        const PlayFileEntry& e = s.entry;
        if (!servedBy(s.display, who) || !failed(e) || !e.registerTime || !inWindow(e, t)) continue;
        if (tag && isOnceCode(e.reoccuranceCode) && !(retryAt(e) < *tag)) continue;
        // The same delay is added to every entry, so the earliest register time also gives the
        // earliest retry.
        if (!first || *e.registerTime < *first->registerTime) first = &e;
    }
    if (first) tag = retryAt(*first);
    return tag;
}

// Merges two lists while keeping the order within each. Distribution 1 repeats the shorter list, 2
// spreads it through the longer one, and other values alternate until one runs out. If either list
// is empty the result is empty, not the other list.
std::vector<std::string> combineLists(const std::vector<std::string>& local,
                                      const std::vector<std::string>& remote, int startOption,
                                      int distribution) {
    const int L = static_cast<int>(local.size());
    const int R = static_cast<int>(remote.size());
    std::vector<std::string> out;
    if (L == 0 || R == 0) return out;
    const bool repeat = distribution == 1;
    const bool spread = distribution == 2;
    const bool remoteFirst =
        startOption == 0 || (startOption == 2 && R < L) || (startOption == 3 && R > L);
    // How many items of one list go with one of the other, with halves rounded to even: 5 to 2
    // gives 2. For 7 local and 3 remote, rLR is 2 and rRL is 0.
    const long long rLR = r(static_cast<double>(L) / R);
    const long long rRL = r(static_cast<double>(R) / L);
    int i = 0, j = 0, n = 0;
    long long k = 0;
    const std::size_t limit = 2 * static_cast<std::size_t>(std::max(L, R));
    const auto placeRemote = [&] {
        if (j >= R) return;
        // k counts items placed since the last one of the shorter list. It restarts here when
        // remote items are the sparse ones, and in placeLocal when local ones are.
        k = rLR > 1 ? 0 : k + 1;
        out.push_back(remote[j]);
        ++j;
        ++n;
    };
    const auto placeLocal = [&] {
        k = rRL > 1 ? 0 : k + 1;
        out.push_back(local[i]);
        ++i;
        ++n;
    };
    const auto remoteStep = [&] {
        // When spreading 7 local over 3 remote, a remote item waits until two local ones have
        // passed: R1 L1 L2 R2 L3 L4 R3 L5 L6 L7. The test on n lets the first item in without
        // waiting.
        if (rLR < 2 || !spread || n == 0 || i == L || rLR <= k) placeRemote();
    };
    while ((i < L || j < R) && out.size() < limit) {
        // A list starts over only if the rest of the other is long enough for a whole pass. With 3
        // local and 7 remote, the local list runs twice and R7 stands alone at the end, 13 items
        // in all.
        if (i >= L && repeat && R - j >= L) i = 0;
        if (j >= R && repeat && L - i >= R) j = 0;
        if (remoteFirst) remoteStep();
        if (i < L && (rRL < 2 || !spread || n == 0 || j == R || rRL <= k)) placeLocal();
        if (!remoteFirst) remoteStep();
    }
    return out;
}

CombineSamples combineSamples(int startOption, int distribution) {
    const auto msgs = [](const char* kind, int from, int to) {
        std::vector<std::string> v;
        for (int i = from; i <= to; ++i)
            v.push_back(std::string(kind) + " Msg " + std::to_string(i));
        return v;
    };
    const auto cat = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> v;
        for (auto& p : parts) v.insert(v.end(), p.begin(), p.end());
        // 13 is the longest sample, 7 messages plus 3 repeated twice; shorter ones are padded with
        // empty lines so that all have the same length.
        v.resize(13);
        return v;
    };
    if (distribution == 3)  // in their scheduled order
        return {cat({msgs("Remote", 1, 2), msgs("Local", 1, 3), msgs("Remote", 3, 7)}),
                cat({msgs("Local", 1, 3), msgs("Remote", 1, 3), msgs("Local", 4, 7)})};
    return {
        cat({combineLists(msgs("Local", 1, 3), msgs("Remote", 1, 7), startOption, distribution)}),
        cat({combineLists(msgs("Local", 1, 7), msgs("Remote", 1, 3), startOption, distribution)})};
}

// The order of the tests decides: a cancelled entry still on display reads "Cancel Requested", not
// "Displaying", and the stop time matters only once cancel, failure and display are ruled out.
std::string reportStatusText(const PlayFileEntry& e, DbTime now) {
    if (cancelled(e)) return e.onDisplay ? "Cancel Requested" : e.userAction;
    if (failed(e)) return sched::kXmitError;
    if (e.onDisplay) return "Displaying";
    if (e.stopTime && *e.stopTime < now) return e.sentTime ? "Expired" : "Expired / Not Played";
    return sched::kQueued;
}

// Same order of tests as reportStatusText, but other words past the stop time: a sent entry is
// "Played" here and "Expired" there, so "Expired" here means it was not sent.
std::string gridStatusText(const PlayFileEntry& e, DbTime now) {
    if (cancelled(e)) return e.onDisplay ? "Cancel Requested" : e.userAction;
    if (failed(e)) return sched::kXmitError;
    if (e.onDisplay) return "Displaying";
    if (e.stopTime && *e.stopTime < now) return e.sentTime ? "Played" : "Expired";
    return sched::kQueued;
}

std::string reportTime(std::optional<DbTime> t) {
    return t ? formatDate(localTime(*t), "mm/dd/yyyy hh:nn:ss AM/PM") : std::string();
}
std::string gridTime(std::optional<DbTime> t) {
    return t ? formatDate(localTime(*t), "mm/dd/yyyy hh:nn:ssAM/PM") : std::string();
}
std::string longTime(DbTime t) { return formatDate(localTime(t), "h:nn:ss AM/PM"); }
std::string reportDate(DbTime t) { return formatDate(localTime(t), "mmddyy"); }

namespace {
// A small scanner over one date text.
struct Scan {
    // Only a view: the scanned text must outlive the scanner.
    std::string_view s;
    std::size_t i = 0;
    void blanks() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    }
    bool eat(char c) {
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    // 1..maxDigits digits; -1 when none.
    int number(int minDigits, int maxDigits) {
        int v = 0, n = 0;
        // Stops after maxDigits, leaving further digits for the next step to reject. Digits read
        // stay consumed even when there are too few and the result is -1.
        while (i < s.size() && n < maxDigits && s[i] >= '0' && s[i] <= '9') {
            v = v * 10 + (s[i] - '0');
            ++i;
            ++n;
        }
        return n >= minDigits ? v : -1;
    }
    bool end() {
        blanks();
        return i == s.size();
    }
};
}  // namespace

// Accepts month/day/year, with an optional AM or PM after the time, and year-month-day, with a T
// or blanks before the time. A date without a time means midnight; anything malformed, out of
// range or left over gives no value.
std::optional<DbTime> parseRemoteDate(const std::string& text) {
    Scan sc{text};
    sc.blanks();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    const std::size_t first = sc.i;
    const int a = sc.number(1, 4);
    if (a < 0) return std::nullopt;
    // Exactly four leading digits mean the year comes first; fewer are taken as a month.
    const bool iso = sc.i - first == 4;
    if (!iso) {
        mo = a;
        if (!sc.eat('/') || (d = sc.number(1, 2)) < 0 || !sc.eat('/') || (y = sc.number(4, 4)) < 0)
            return std::nullopt;
    } else {
        y = a;
        if (!sc.eat('-') || (mo = sc.number(1, 2)) < 0 || !sc.eat('-') || (d = sc.number(1, 2)) < 0)
            return std::nullopt;
    }
    bool pm = false, ampm = false;
    if (!sc.end()) {
        if (iso && !sc.eat('T')) sc.blanks();
        if (!iso) sc.blanks();
        if ((h = sc.number(1, 2)) < 0 || !sc.eat(':') || (mi = sc.number(2, 2)) < 0)
            return std::nullopt;
        // Seconds may be left out, but a second colon must be followed by two digits.
        if (sc.eat(':') && (se = sc.number(2, 2)) < 0) return std::nullopt;
        sc.blanks();
        if (!iso && sc.i + 2 <= text.size()) {
            const char c0 = static_cast<char>(std::toupper(static_cast<unsigned char>(text[sc.i])));
            const char c1 =
                static_cast<char>(std::toupper(static_cast<unsigned char>(text[sc.i + 1])));
            if ((c0 == 'A' || c0 == 'P') && c1 == 'M') {
                ampm = true;
                pm = c0 == 'P';
                sc.i += 2;
            }
        }
        if (!sc.end()) return std::nullopt;
    }
    if (ampm) {
        if (h < 1 || h > 12) return std::nullopt;
        // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13.
        h = (h % 12) + (pm ? 12 : 0);
    }
    // February allows 29 here; the leap-year test below turns it down in other years. Both run
    // before localTimePoint, which would quietly carry 30 February into March.
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] || h > 23 || mi > 59 || se > 59)
        return std::nullopt;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (mo == 2 && d == 29 && !leap) return std::nullopt;
    if (y < kRemoteYearFirst || y > kRemoteYearLast) return std::nullopt;
    return localTimePoint(y, mo, d, h, mi, se);
}

// Looks for a ".." step in a relative name, splitting at both kinds of slash. It does not resolve
// the path, so "a/../b" also gives true. A false result for an absolute name says nothing about
// where it points.
bool remoteNameLeavesFolder(std::string_view name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // a drive: absolute
    std::size_t at = 0;
    while (at <= name.size()) {
        std::size_t end = name.find_first_of("/\\", at);
        if (end == std::string_view::npos) end = name.size();
        if (trim(name.substr(at, end - at)) == "..") return true;
        at = end + 1;
    }
    return false;
}

// Reads one line but stores at most `limit` characters. The excess is still consumed, so the next
// call starts at the next line: with a limit of 3, "abcde" gives "abc" and tooLong. False means
// the input was already at its end; a last line without a newline still counts. Reading goes
// straight to the buffer, so the stream's own end flag is not set.
bool readBoundedLine(std::istream& in, std::string& line, std::size_t limit, bool& tooLong) {
    line.clear();
    tooLong = false;
    std::streambuf* sb = in.rdbuf();
    bool any = false;
    for (int c = sb->sbumpc(); c != std::char_traits<char>::eof(); c = sb->sbumpc()) {
        any = true;
        if (c == '\n') return true;
        if (line.size() < limit)
            line.push_back(static_cast<char>(c));
        else
            tooLong = true;
    }
    return any;
}

// Splits text into lines and lines into comma-separated fields, skipping blank lines. Records may
// differ in length, so callers must check the field count.
std::vector<std::vector<std::string>> readListRecords(std::string_view bytes) {
    std::vector<std::vector<std::string>> out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        std::vector<std::string> fields;
        std::size_t i = 0;
        while (true) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            std::string field;
            if (i < line.size() && line[i] == '"') {
                // Commas and blanks inside quotes are kept, as in "a, b". The next quote always
                // ends the field, so there is no escaped quote, and an unclosed one takes the rest
                // of the line.
                const std::size_t close = line.find('"', i + 1);
                const std::size_t stop = close == std::string_view::npos ? line.size() : close;
                field = std::string(line.substr(i + 1, stop - i - 1));
                i = stop == line.size() ? stop : stop + 1;
                while (i < line.size() && line[i] != ',') ++i;  // text after the quote is dropped
            } else {
                const std::size_t comma = line.find(',', i);
                const std::size_t stop = comma == std::string_view::npos ? line.size() : comma;
                field = rtrim(line.substr(i, stop - i));
                i = stop;
            }
            fields.push_back(std::move(field));
            // Checked before stepping over the comma, so a line ending in a comma yields one more,
            // empty field: "a," gives "a" and "".
            if (i >= line.size()) break;
            ++i;  // the comma
        }
        out.push_back(std::move(fields));
    }
    return out;
}

}  // namespace lumi::engine
