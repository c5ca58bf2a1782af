#pragma once

// Rules of the time entry: reading a time text, filling and composing the
// hour, minute, second and AM/PM texts, and one spinner step of a field.

#include <optional>
#include <string>
#include <string_view>

namespace lumi {

struct TimeOfDay {
    int hour = 0, minute = 0, second = 0;
    bool operator==(const TimeOfDay&) const = default;
};

// Reads "h:mm", "h:mm:ss", either with " AM"/" PM" (any case), or "h AM";
// blanks around the text are allowed. nullopt when the text is no time.
std::optional<TimeOfDay> parseTimeText(std::string_view text);

// The four field texts of the control.
struct TimeTexts {
    std::string hour = "03", minute = "18", second = "00", ampm = "AM";
    bool operator==(const TimeTexts&) const = default;
};

// A number with at least two digits ("0#").
std::string twoDigits(int n);

// The field texts for a time: the designator from the 24-hour hour in both
// modes; the hour 0..23 in 24-hour mode, 1..12 in 12-hour mode.
TimeTexts timeTexts(const TimeOfDay& t, bool military);

// "hh:mm", then ":ss" when `showSecond`, then " AM"/" PM" in 12-hour mode;
// the texts as the fields hold them.
std::string composeTime(const TimeTexts& f, bool showSecond, bool military);

enum TimeField { kHourField = 0, kMinuteField = 1, kSecondField = 2, kAmPmField = 3 };

// The text of `field` after one spinner step up or down from `text`.
std::string stepTimeField(TimeField field, bool up, bool military, std::string_view text);

// Layout units: 37 (12-hour with seconds), 28 (12-hour), 26 (24-hour with
// seconds) or 17 (24-hour).
int timeUnitCount(bool military, bool showSecond);

}  // namespace lumi
