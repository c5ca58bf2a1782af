#pragma once

// The player's clock: the suite's clock plus an offset that the host's "set
// time" command changes (the computer's own clock is never touched), and the
// clock and date fields that replies and live texts use.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace lumi::player {

// A local date and time; the 16-byte record of the settings and schedule is
// eight u16 in the order year, month, wday, day, hour, minute, second, ms.
struct LocalTime {
    int year = 1980, month = 1, wday = 0, day = 1, hour = 0, minute = 0, second = 0, ms = 0;

    std::array<std::uint8_t, 16> record() const;
    static LocalTime fromRecord(const std::uint8_t* p);
};

class PlayerClock {
  public:
    LocalTime now() const;
    std::chrono::system_clock::time_point nowPoint() const;
    // Makes now() read the given local time from this moment on.
    void set(const LocalTime& t);
    long long offsetSeconds() const { return offset_.load(); }

    static LocalTime toLocal(std::chrono::system_clock::time_point p);

  private:
    std::atomic<long long> offset_{0};
};

bool IsLeapYear(int year);
int DaysInMonth(int month, int year);
// Seconds of the date and time since the start of 1980.
std::uint32_t SecondsSince1980(const LocalTime& t);

// 12-hour "9:05" for mode 0, else 24-hour "0905".
std::string FormatTimeField(const LocalTime& t, int mode);
// Date texts of the codes '1'..'9'; empty for other codes.
std::string FormatDateField(const LocalTime& t, char code);

// Time left to the end of the year: [0] seconds, [1] minutes, [2] hours,
// [3] days of the month, [4] months, [5] always 0; daysInYear.
struct Countdown {
    std::array<std::uint8_t, 6> f{};
    std::uint32_t daysInYear = 0;
};
Countdown ComputeCountdown(const LocalTime& t);
std::string FormatCountdownField(const Countdown& c, char code, int value);
std::string FormatTemperatureField(int value, char unit);
// A live field of coded text: 'T' and 'H' the time, 'D' the date, 'C' and 'F'
// the temperatures given, 'N' the countdown; `fmt` the field's format code.
std::string FormatLiveField(const LocalTime& t, char kind, char fmt, int tempC, int tempF);

}  // namespace lumi::player
