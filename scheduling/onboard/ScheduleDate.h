#pragma once

// Dates of the schedule entries: days since 30 December 1899, the time of day
// as the fraction (the stored date/time columns hold them this way).

#include <string>

namespace lumi::onboard {

using Date = double;

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
    int weekday = 7;  // 1 = Sunday .. 7 = Saturday
};

Date makeDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
DateParts splitDate(Date d);

// The date's day (midnight) and its time of day rounded to whole seconds.
Date dayOf(Date d);
// The day of `dateFrom` at the hour and minute of `timeFrom`, seconds 0.
Date combineDayAndMinute(Date dateFrom, Date timeFrom);
// The moment cut to the minute it falls in.
Date minuteOf(Date d);

int daysInMonth(int year, int month);

// The suite clock's local date and time.
Date nowDate();

// "yyyy-mm-dd hh:mm:ss", as the database keeps it.
std::string toStoredText(Date d);
// Stored text ("yyyy-mm-dd", optionally " hh:mm[:ss]" or "Thh:mm[:ss]"); false when unreadable.
[[nodiscard]] bool fromStoredText(const std::string& text, Date& out);

}  // namespace lumi::onboard
