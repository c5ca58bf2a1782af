#pragma once

// Dates and times as the system formats them, with English month and day
// names whatever the user's locale.

#include <chrono>
#include <ctime>
#include <string>
#include <string_view>

namespace lumi {

// Broken-down local time of a clock time (the suite's clock by default).
std::tm localTime(std::chrono::system_clock::time_point t);
std::tm localNow();

// The runtime's Format with a date pattern: d dd ddd dddd, m mm mmm mmmm,
// yy yyyy, h hh, n nn (minutes), s ss, AM/PM am/pm A/P a/p (12-hour clock),
// and "m"/"mm" directly after an hour counting as minutes; '/' ':' '-' ' '
// and text in double quotes are literal. Also: y (day of the year), w
// (weekday, 1 = Sunday), ww (week of the year), q (quarter), ddddd
// (m/d/yyyy), dddddd (dddd, mmmm dd, yyyy), ttttt (h:nn:ss AM/PM) and \x (a
// literal x). Letters match in either case; AM/PM keeps the pattern's case.
std::string formatDate(const std::tm& t, std::string_view pattern);

// English names: "January".."December", "Sunday".."Saturday".
const char* monthName(int month1to12);
const char* dayName(int weekday0Sunday);

}  // namespace lumi
