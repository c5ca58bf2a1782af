/*
 * Keeps a local clock that can be set apart from the computer's, and turns its readings into the
 * short texts shown in live fields and replies. A reading starts at the suite's clock, gains the
 * stored offset in seconds and is split into local calendar fields; setting the clock changes only
 * that offset. The formatters are pure functions of the broken-down time they are given, so one
 * reading can feed several fields consistently. FormatLiveField picks the formatter from a kind
 * letter.
 */
#include "player/draw/PlayerClock.h"

#include <cstdio>
#include <ctime>

#include "platform/Clock.h"
#include "platform/Text.h"
#include "player/draw/LeBytes.h"

namespace lumi::player {

namespace {
const char* const kMonths[12] = {"January",   "February", "March",    "April",
                                 "May",       "June",     "July",     "August",
                                 "September", "October",  "November", "December"};
const char* const kDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                              "Thursday", "Friday", "Saturday"};
// Lengths for a common year: code that reads February here must add the leap day itself.
const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace

// The weekday stands before the day of the month, so this order must match fromRecord or saved
// times are misread.
std::array<std::uint8_t, 16> LocalTime::record() const {
    std::array<std::uint8_t, 16> r{};
    const int v[8] = {year, month, wday, day, hour, minute, second, ms};
    for (int i = 0; i < 8; ++i) putU16(&r[2 * i], static_cast<std::uint32_t>(v[i]));
    return r;
}

// Nothing is range-checked here, so a month or weekday outside its range can reach the formatters,
// which guard their table lookups.
LocalTime LocalTime::fromRecord(const std::uint8_t* p) {
    LocalTime t;
    t.year = getU16(p);
    t.month = getU16(p + 2);
    t.wday = getU16(p + 4);
    t.day = getU16(p + 6);
    t.hour = getU16(p + 8);
    t.minute = getU16(p + 10);
    t.second = getU16(p + 12);
    t.ms = getU16(p + 14);
    return t;
}

LocalTime PlayerClock::toLocal(std::chrono::system_clock::time_point p) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(p);
    std::tm tm{};
    // localtime_r fills the caller's own tm, so threads reading the clock together don't share a
    // static buffer.
    localtime_r(&tt, &tm);
    LocalTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.wday = tm.tm_wday;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(p.time_since_epoch()).count() % 1000;
    // The remainder keeps the sign of the count, so a time before 1970 would give negative
    // milliseconds: -250 becomes 750.
    t.ms = static_cast<int>(ms < 0 ? ms + 1000 : ms);
    return t;
}

std::chrono::system_clock::time_point PlayerClock::nowPoint() const {
    return clock().now() + std::chrono::seconds(offset_.load());
}

LocalTime PlayerClock::now() const { return toLocal(nowPoint()); }

// Works in whole seconds: the milliseconds and weekday passed in are ignored.
void PlayerClock::set(const LocalTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    // -1 lets mktime decide whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    const std::time_t wanted = std::mktime(&tm);
    // A time that mktime can't represent leaves the previous offset in force.
    if (wanted == static_cast<std::time_t>(-1)) return;
    // Measured against the suite's clock without the offset, so repeated calls replace the offset
    // instead of adding up. With the clock at 1000 and 4600 wanted, the offset is 3600 however
    // often it is set.
    const std::time_t base = std::chrono::system_clock::to_time_t(clock().now());
    offset_.store(static_cast<long long>(wanted) - static_cast<long long>(base));
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int month, int year) {
    // Keeps a bad month from indexing outside the table.
    if (month < 1 || month > 12) return 30;
    return month == 2 && IsLeapYear(year) ? 29 : kMonthDays[month - 1];
}

std::uint32_t SecondsSince1980(const LocalTime& t) {
    std::uint32_t days = static_cast<std::uint32_t>(t.day);
    // Adds the full months before this one, with the leap day of t.year; the second bound stops a
    // month above 12 from adding more than a year.
    for (int m = 1; m < t.month && m <= 12; ++m)
        days += static_cast<std::uint32_t>(DaysInMonth(m, t.year));
    for (int y = 1980; y < t.year; ++y) days += IsLeapYear(y) ? 366 : 365;
    return ((days * 24 + static_cast<std::uint32_t>(t.hour)) * 60 +
            static_cast<std::uint32_t>(t.minute)) *
               60 +
           static_cast<std::uint32_t>(t.second);
}

std::string FormatTimeField(const LocalTime& t, int mode) {
    char buf[32];
    if (mode == 0) {
        // Midnight and noon both read 12, with no morning or afternoon mark: 0:05 gives "12:05"
        // and 13:05 gives "1:05".
        int h = t.hour;
        if (h == 0)
            h = 12;
        else if (h > 12)
            h -= 12;
        std::snprintf(buf, sizeof buf, "%d:%02d", h, t.minute);
    } else {
        std::snprintf(buf, sizeof buf, "%02d%02d", t.hour, t.minute);
    }
    return buf;
}

std::string FormatDateField(const LocalTime& t, char code) {
    char buf[64];
    // A month or weekday out of range falls back to the first name.
    const char* month = kMonths[(t.month >= 1 && t.month <= 12) ? t.month - 1 : 0];
    const char* day = kDays[(t.wday >= 0 && t.wday <= 6) ? t.wday : 0];
    std::string s;
    switch (code) {
        case '1':
            std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", t.month, t.day, t.year % 100);
            return buf;
        case '2':
        case '6':
            std::snprintf(buf, sizeof buf, "%s %02d, %04d", month, t.day, t.year);
            s = buf;
            break;
        case '3':
        case '7':
            std::snprintf(buf, sizeof buf, "%s, %s %02d, %04d", day, month, t.day, t.year);
            s = buf;
            break;
        case '4':
        case '8':
            std::snprintf(buf, sizeof buf, "%.3s %02d", month, t.day);
            s = buf;
            break;
        case '5':
        case '9':
            s = day;
            break;
        default:
            return {};
    }
    // Codes '6' to '9' repeat the layouts of '2' to '5' in capitals; other characters have already
    // returned, so a plain comparison is enough.
    return code >= '6' ? toUpper(s) : s;
}

Countdown ComputeCountdown(const LocalTime& t) {
    Countdown c;
    const int secs = t.second == 0 ? 0 : 60 - t.second;
    // Each started smaller unit borrows one from the next larger: on 30 December at 22:15:20 this
    // gives 40 seconds, 44 minutes, 1 hour and 1 day.
    int mins = 60 - t.minute - (secs > 0 ? 1 : 0);
    if (mins == 60) mins = 0;
    int hours = 24 - t.hour - ((mins > 0 || secs > 0 || t.hour == 23) ? 1 : 0);
    if (hours == 24) hours = 0;
    const int dim = DaysInMonth(t.month, t.year);
    // At exact midnight nothing is borrowed, so today still counts as a whole day.
    const int daysMonth = dim - t.day + ((secs == 0 && mins == 0 && hours == 0) ? 1 : 0);
    c.f[0] = static_cast<std::uint8_t>(secs);
    c.f[1] = static_cast<std::uint8_t>(mins);
    c.f[2] = static_cast<std::uint8_t>(hours);
    c.f[3] = static_cast<std::uint8_t>(daysMonth);
    c.f[4] = static_cast<std::uint8_t>(12 - t.month);
    c.f[5] = 0;
    int total = daysMonth;
    for (int m = t.month + 1; m <= 12; ++m) total += kMonthDays[m - 1];
    // The loop adds February from the common-year table only when it lies ahead, which is in
    // January; in February itself DaysInMonth has already counted the 29th.
    if (t.month == 1 && IsLeapYear(t.year)) total += 1;
    c.daysInYear = static_cast<std::uint32_t>(total);
    return c;
}

std::string FormatCountdownField(const Countdown& c, char code, int value) {
    int v = value;
    // Digits become 0 to 9 while other characters keep their own value; whatever matches no case
    // prints the value passed in.
    switch ((code >= '0' && code <= '9') ? code - '0' : code) {
        case 0:
            v = static_cast<int>(c.daysInYear);
            break;
        case 1:
            v = c.f[5];
            break;
        case 2:
            v = c.f[4];
            break;
        case 3:
            v = c.f[3];
            break;
        case 4:
            v = c.f[2];
            break;
        case 5:
            v = c.f[1];
            break;
        case 6:
            v = c.f[0];
            break;
        default:
            break;
    }
    if (v < 0) v = 0;
    // Limits the text to four digits.
    v %= 10000;
    return std::to_string(v);
}

std::string FormatTemperatureField(int value, char unit) {
    // -9999 marks a missing reading and prints without a unit.
    if (value == -9999) return "XX";
    std::string s;
    if (value < 0) {
        s += '-';
        value = -value;
    }
    // Leading zeros are dropped but inner ones stay: 105 keeps its 0 because the hundreds digit is
    // set, and -5 prints as a sign and one digit.
    const int hundreds = (value / 100) % 10, tens = (value / 10) % 10, units = value % 10;
    if (hundreds) s += static_cast<char>('0' + hundreds);
    if (hundreds || tens) s += static_cast<char>('0' + tens);
    s += static_cast<char>('0' + units);
    s += '\x7F';
    s += unit == 'C' ? 'C' : 'F';
    return s;
}

// The format code matters only for 'D' and 'N'; both temperatures come from the caller and are not
// converted into each other.
std::string FormatLiveField(const LocalTime& t, char kind, char fmt, int tempC, int tempF) {
    switch (kind) {
        case 'T':
            return FormatTimeField(t, 0);
        case 'H':
            return FormatTimeField(t, 1);
        case 'D':
            return FormatDateField(t, fmt);
        case 'C':
            return FormatTemperatureField(tempC, 'C');
        case 'F':
            return FormatTemperatureField(tempF, 'F');
        case 'N':
            return FormatCountdownField(ComputeCountdown(t), fmt, 0);
        default:
            return {};
    }
}

}  // namespace lumi::player
