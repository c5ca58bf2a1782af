/*
 * Turns a broken-down time into text by walking a pattern from left to right. Each step takes a
 * quoted text, an escaped character, an AM/PM marker or a run of one letter, appends its text and
 * moves past what it used. Two things reach beyond a single step: whether the pattern holds a
 * marker at all, which is settled before the walk, and whether an hour came last, which decides
 * between month and minutes.
 */
#include "platform/DateTime.h"

#include <cstdio>

#include "platform/Clock.h"
#include "platform/Text.h"

namespace lumi {

namespace {

const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};
const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                             "Thursday", "Friday", "Saturday"};

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Pads with zeros to at least the width and never cuts: 7 at width 2 gives "07", 123 stays "123".
std::string number(int v, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, v);
    return buf;
}

// The length of the run of `c` (either case) at `i`.
size_t runOf(std::string_view p, size_t i, char c) {
    size_t n = 0;
    while (i + n < p.size() && lower(p[i + n]) == c) ++n;
    return n;
}

// Needs i <= p.size(), since the subtraction is unsigned; both callers test i against the size
// first.
bool matchesAt(std::string_view p, size_t i, std::string_view what) {
    return p.size() - i >= what.size() && iequals(p.substr(i, what.size()), what);
}

// True when the pattern has an AM/PM marker, which makes hours count 1..12.
bool twelveHour(std::string_view p) {
    // Quoted and escaped text is passed over just as formatDate does it, so a literal "am/pm" in
    // quotes does not switch the hours to 12.
    bool quoted = false;
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] == '"') quoted = !quoted;
        if (quoted) continue;
        if (p[i] == '\\') {
            // Together with the loop's own step this skips the escaped character, so an escaped
            // quote opens no quotation.
            ++i;
            continue;
        }
        if (matchesAt(p, i, "am/pm") || matchesAt(p, i, "a/p") || matchesAt(p, i, "ampm"))
            return true;
    }
    return false;
}

// Midnight and noon both give 12; 13 gives 1.
int hour12(int h) { return h % 12 == 0 ? 12 : h % 12; }

}  // namespace

const char* monthName(int month1to12) {
    // A month out of range gives an empty string, not null, so the result can be appended
    // unchecked.
    return month1to12 >= 1 && month1to12 <= 12 ? kMonths[month1to12 - 1] : "";
}

const char* dayName(int weekday0Sunday) {
    return weekday0Sunday >= 0 && weekday0Sunday <= 6 ? kDays[weekday0Sunday] : "";
}

std::tm localTime(std::chrono::system_clock::time_point t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    // localtime_r fills this local struct, where localtime would hand out a buffer shared by the
    // whole process.
    std::tm out{};
    localtime_r(&tt, &out);
    return out;
}

std::tm localNow() { return localTime(clock().now()); }

std::string formatDate(const std::tm& t, std::string_view p) {
    // The marker mostly stands after the hour, so the whole pattern is searched before the first
    // hour is written: "h am/pm" at 13 gives "1 pm".
    const bool ampm = twelveHour(p);
    const int hour = ampm ? hour12(t.tm_hour) : t.tm_hour;
    // tm_mon counts from 0 and tm_year from 1900.
    const int month = t.tm_mon + 1;
    const int year = t.tm_year + 1900;
    std::string out;
    bool afterHour = false;  // "m" right after an hour means minutes
    size_t i = 0;
    while (i < p.size()) {
        char c = p[i];
        char lc = lower(c);
        if (c == '"') {
            size_t end = p.find('"', i + 1);
            // A quote left open takes the rest of the pattern as literal text; i then passes the
            // end and the loop stops.
            if (end == std::string_view::npos) end = p.size();
            out += p.substr(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == '\\') {
            // A backslash at the very end has nothing to escape and writes nothing.
            if (i + 1 < p.size()) out += p[i + 1];
            i += 2;
            continue;
        }
        // The markers are tried before the single letters, or the "m" in them would be read as a
        // month.
        if (matchesAt(p, i, "am/pm")) {
            std::string m = t.tm_hour < 12 ? "AM" : "PM";
            // The case of the marker's first letter decides for both letters.
            out += c == 'a' || c == 'p' ? toLower(m) : m;
            i += 5;
            continue;
        }
        if (matchesAt(p, i, "a/p")) {
            char m = t.tm_hour < 12 ? 'A' : 'P';
            out += c == 'a' || c == 'p' ? lower(m) : m;
            i += 3;
            continue;
        }
        if (matchesAt(p, i, "ampm")) {
            out += t.tm_hour < 12 ? "AM" : "PM";
            i += 4;
            continue;
        }
        size_t n = 0;
        switch (lc) {
            case 'd':
                // The whole run is used up at once, so six or more letters give one long date.
                n = runOf(p, i, 'd');
                if (n == 1)
                    out += std::to_string(t.tm_mday);
                else if (n == 2)
                    out += number(t.tm_mday, 2);
                else if (n == 3)
                    out += std::string(dayName(t.tm_wday)).substr(0, 3);
                else if (n == 4)
                    out += dayName(t.tm_wday);
                else if (n == 5)
                    out += std::to_string(month) + "/" + std::to_string(t.tm_mday) + "/" +
                           number(year, 4);
                else
                    out += std::string(dayName(t.tm_wday)) + ", " + monthName(month) + " " +
                           number(t.tm_mday, 2) + ", " + number(year, 4);
                afterHour = false;
                break;
            case 'm':
                n = runOf(p, i, 'm');
                // Only "m" and "mm" can be minutes; "mmm" after an hour is still the month's short
                // name.
                if (afterHour && n <= 2) {
                    out += n == 1 ? std::to_string(t.tm_min) : number(t.tm_min, 2);
                } else if (n == 1) {
                    out += std::to_string(month);
                } else if (n == 2) {
                    out += number(month, 2);
                } else if (n == 3) {
                    out += std::string(monthName(month)).substr(0, 3);
                } else {
                    out += monthName(month);
                }
                afterHour = false;
                break;
            case 'y':
                n = runOf(p, i, 'y');
                // tm_yday counts from 0, so January 1 prints as 1. Two or three letters give the
                // last two digits, 2005 as "05".
                if (n == 1)
                    out += std::to_string(t.tm_yday + 1);
                else if (n <= 3)
                    out += number(year % 100, 2);
                else
                    out += number(year, 4);
                afterHour = false;
                break;
            case 'h':
                n = runOf(p, i, 'h');
                out += n == 1 ? std::to_string(hour) : number(hour, 2);
                // Only two letters are used up at a time, so "hhh" at 9 o'clock gives "09" and
                // then "9".
                n = std::min<size_t>(n, 2);
                afterHour = true;
                break;
            case 'n':
                n = std::min<size_t>(runOf(p, i, 'n'), 2);
                out += n == 1 ? std::to_string(t.tm_min) : number(t.tm_min, 2);
                afterHour = false;
                break;
            case 's':
                n = std::min<size_t>(runOf(p, i, 's'), 2);
                out += n == 1 ? std::to_string(t.tm_sec) : number(t.tm_sec, 2);
                afterHour = false;
                break;
            case 'w':
                n = std::min<size_t>(runOf(p, i, 'w'), 2);
                if (n == 1) {
                    out += std::to_string(t.tm_wday + 1);
                } else {  // week of the year; week 1 holds January 1, weeks start on Sunday
                    // Steps back from today's weekday to that of January 1 (0 = Sunday); adding 7
                    // brings a negative remainder back into 0..6. For Wednesday, January 10: 3 - 9
                    // % 7 = 1, a Monday, and then (9 + 1) / 7 + 1 = week 2.
                    int jan1 = ((t.tm_wday - t.tm_yday % 7) % 7 + 7) % 7;
                    out += std::to_string((t.tm_yday + jan1) / 7 + 1);
                }
                afterHour = false;
                break;
            case 'q':
                n = 1;
                // tm_mon is 4 in May, and 4 / 3 + 1 gives quarter 2.
                out += std::to_string(t.tm_mon / 3 + 1);
                afterHour = false;
                break;
            case 't':
                // Exactly five letters make the time, on the 12-hour clock even without a marker
                // in the pattern. A run of another length gives up its first letter as a literal.
                if (runOf(p, i, 't') == 5) {
                    n = 5;
                    out += std::to_string(hour12(t.tm_hour)) + ":" + number(t.tm_min, 2) + ":" +
                           number(t.tm_sec, 2) + (t.tm_hour < 12 ? " AM" : " PM");
                    afterHour = false;
                    break;
                }
                [[fallthrough]];
            default:
                // afterHour is left as it was, so the ':' in "h:mm" does not keep "mm" from being
                // minutes.
                n = 1;
                out += c;  // separators and other characters stand for themselves
                break;
        }
        // n is at least 1 in every case, which keeps the loop moving.
        i += n;
    }
    return out;
}

}  // namespace lumi
