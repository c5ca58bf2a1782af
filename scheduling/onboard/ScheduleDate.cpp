/*
 * Converts between a day-count Date and its calendar fields, and between Date and stored text.
 * makeDate and splitDate do the arithmetic by way of day numbers counted from 1970-01-01, and the
 * other functions are built on these two. splitDate rounds to whole seconds, so whatever passes
 * through it loses smaller fractions.
 */
#include "scheduling/onboard/ScheduleDate.h"

#include <cmath>
#include <cstdio>

#include "platform/DateTime.h"

namespace lumi::onboard {

namespace {

// Days from 1970-01-01 of a civil date, and back (proleptic Gregorian).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day at the end of the year and keeps the
    // month lengths before it regular. January and February therefore belong to the year before.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// This is -25569, the distance from 1970-01-01 to day 0 of a Date. makeDate subtracts it and
// splitDate adds it back.
const long long kEpochOffset = daysFromCivil(1899, 12, 30);

}  // namespace

Date makeDate(int year, int month, int day, int hour, int minute, int second) {
    // Months outside 1..12 and days past the month roll over, as DateSerial does.
    long long y = year + (month - 1) / 12;
    int m = (month - 1) % 12;
    // The remainder keeps the sign of its operand: month 0 gives -1, which becomes 11, December,
    // of the year before.
    if (m < 0) {
        m += 12;
        --y;
    }
    const long long days =
        daysFromCivil(y, static_cast<unsigned>(m + 1), 1) + (day - 1) - kEpochOffset;
    // For 06:00 this is 0.25, so 29 December 1899 at 06:00, day -1, is stored as -1.25.
    const double frac = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    // Before the epoch the fraction still counts forward from the day's start.
    return days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
}

DateParts splitDate(Date d) {
    DateParts p;
    long long dayNo = static_cast<long long>(std::trunc(d));
    // The absolute value undoes the sign makeDate gives the fraction before the epoch. Rounding to
    // the nearest second absorbs the small errors of binary fractions.
    long long secs = std::llround(std::fabs(d - std::trunc(d)) * 86400.0);
    if (secs >= 86400) {
        secs = 0;
        dayNo += d < 0 ? -1 : 1;
    }
    civilFromDays(dayNo + kEpochOffset, p.year, p.month, p.day);
    p.hour = static_cast<int>(secs / 3600);
    p.minute = static_cast<int>(secs / 60 % 60);
    p.second = static_cast<int>(secs % 60);
    const long long w = (dayNo + kEpochOffset + 4) % 7;  // 1970-01-01 was a Thursday
    p.weekday = static_cast<int>((w + 7) % 7) + 1;
    return p;
}

Date dayOf(Date d) {
    const DateParts p = splitDate(d);
    return makeDate(p.year, p.month, p.day);
}

// splitDate rounds to seconds before the seconds are dropped, so a time stored a hair below 10:15
// still counts as 10:15 and not as 10:14.
Date combineDayAndMinute(Date dateFrom, Date timeFrom) {
    const DateParts day = splitDate(dateFrom);
    const DateParts time = splitDate(timeFrom);
    return makeDate(day.year, day.month, day.day, time.hour, time.minute);
}

Date minuteOf(Date d) { return combineDayAndMinute(d, d); }

// Steps back one day from the first of the next month; for December, month 13 rolls over to
// January of the next year.
int daysInMonth(int year, int month) { return splitDate(makeDate(year, month + 1, 1) - 1.0).day; }

Date nowDate() {
    const std::tm t = localNow();
    return makeDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

std::string toStoredText(Date d) {
    const DateParts p = splitDate(d);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                  p.minute, p.second);
    return buf;
}

bool fromStoredText(const std::string& text, Date& out) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char sep = ' ';
    int n = std::sscanf(text.c_str(), "%d-%d-%d%c%d:%d:%d", &y, &mo, &d, &sep, &h, &mi, &s);
    // Three fields are a plain date, six add hours and minutes, and seven add seconds. Four or
    // five mean the time is cut short and are refused.
    if (n < 3 || (n > 3 && n < 6) || (n >= 4 && sep != ' ' && sep != 'T')) return false;
    // The month is checked before daysInMonth uses it. Without the day check 2023-02-29 would roll
    // over to 1 March; `out` is written only once every check has passed.
    if (mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo) || h > 23 || mi > 59 || s > 59 ||
        h < 0 || mi < 0 || s < 0)
        return false;
    out = makeDate(y, mo, d, h, mi, s);
    return true;
}

}  // namespace lumi::onboard
