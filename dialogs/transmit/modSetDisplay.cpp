/*
 * Turns a display's stored options into records and sends them to its controller.
 * BuildDisplayOptionRecords reads everything first, so a time that ParseTimeOfDay rejects stops
 * ApplyDisplayOptions before anything is sent. The options then go out in one combined request if
 * the registry setting asks for it, or else, or if that is refused, one by one.
 */
#include "dialogs/transmit/modSetDisplay.h"

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/Error.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"
#include "transmission/control/nyxDispTrans.h"

namespace lumi {

namespace {

// Reads a whole number of one to four digits at `i`; nullopt when none.
std::optional<int> digitsAt(const std::string& t, std::size_t& i) {
    // Four digits at most keep the value within 9999. A fifth is left at `i` for the caller to
    // stumble on.
    const std::size_t from = i;
    int v = 0;
    while (i < t.size() && i - from < 4 && t[i] >= '0' && t[i] <= '9') v = v * 10 + (t[i++] - '0');
    if (i == from) return std::nullopt;
    return v;
}

bool isDateText(const std::string& d) {
    // "4/8/2005", "04-08-2005" or "2005-04-08": three numbers and two separators.
    std::size_t i = 0;
    // Only the shape is checked, so "99/99/9999" passes too. That is enough to tell a date from a
    // time.
    for (int part = 0; part < 3; ++part) {
        if (!digitsAt(d, i)) return false;
        if (part < 2) {
            if (i >= d.size() || (d[i] != '/' && d[i] != '-' && d[i] != '.')) return false;
            ++i;
        }
    }
    return i == d.size();
}

}  // namespace

// "8:05 pm" gives 20 and 5, and "20:05" the same. Seconds are checked but not returned.
std::optional<std::pair<int, int>> ParseTimeOfDay(const std::string& text) {
    // Upper case lets "pm" and a small "t" match below. "8:00 AM" also has a space, but "8:00" is
    // no date, so that text stays whole.
    std::string t = toUpper(trim(text));
    // A record that never had its times set holds none: its default, midnight.
    if (t.empty()) return std::pair{0, 0};
    // A date-time ("4/8/2005 8:00:00 AM", "2005-04-08T08:00:00"): its time of day.
    if (const std::size_t cut = t.find_first_of(" T");
        cut != std::string::npos && isDateText(t.substr(0, cut)))
        t = trim(t.substr(cut + 1));
    std::size_t i = 0;
    const auto hour = digitsAt(t, i);
    if (!hour || i >= t.size() || t[i] != ':') return std::nullopt;
    ++i;
    const std::size_t minuteFrom = i;
    const auto minute = digitsAt(t, i);
    // digitsAt would take up to four digits, so the length is checked here: "8:5" is five past,
    // "8:005" is refused.
    if (!minute || i - minuteFrom > 2 || *minute > 59) return std::nullopt;
    if (i < t.size() && t[i] == ':') {
        ++i;
        const std::size_t secondFrom = i;
        const auto second = digitsAt(t, i);
        if (!second || i - secondFrom > 2 || *second > 59) return std::nullopt;
    }
    const std::string suffix = trim(t.substr(i));
    int h = *hour;
    if (suffix == "AM" || suffix == "PM" || suffix == "A" || suffix == "P") {
        if (h < 1 || h > 12) return std::nullopt;
        // Brings 12 down to 0 before the PM half is added: 12 AM is hour 0, 12 PM is 12 and 1 PM
        // is 13.
        h %= 12;
        if (suffix[0] == 'P') h += 12;
    } else if (!suffix.empty() || h > 23) {
        return std::nullopt;
    }
    return std::pair{h, *minute};
}

std::optional<DisplayOptionRecords> BuildDisplayOptionRecords(DisplayDatabaseClass& disp) {
    DisplayOptionRecords r;
    const std::int16_t level = disp.BrightnessLevel();
    r.brightness.dimlevel(level);
    r.range.hi_level(disp.LightSensorMaximum());
    r.range.low_level(disp.LightSensorMinimum());
    r.sensor = disp.LightSensorInstalled();
    // Level 21 selects the four-period schedule; any other level is sent as a fixed brightness.
    if (level == 21) {
        r.schedule.default_brightness(disp.BrightnessScheduleDefaultBrightness());
        r.schedule.Num_Periods(4);
        for (std::int16_t k = 1; k <= 4; ++k) {
            // Selects the period that the following getters read, so it must come before them.
            disp.CurrentBrightnessScheduleNumber(k);
            const auto start = ParseTimeOfDay(disp.BrightnessScheduleXStartTime());
            const auto stop = ParseTimeOfDay(disp.BrightnessScheduleXStopTime());
            if (!start || !stop) return std::nullopt;
            r.schedule.start_hour(k, static_cast<std::int16_t>(start->first));
            r.schedule.start_min(k, static_cast<std::int16_t>(start->second));
            r.schedule.stop_hour(k, static_cast<std::int16_t>(stop->first));
            r.schedule.stop_min(k, static_cast<std::int16_t>(stop->second));
            r.schedule.brightness_level(k, disp.BrightnessScheduleXBrightnessLevel());
        }
    } else {
        r.schedule.default_brightness(level);
        // Zero periods is how ApplyDisplayOptions later recognises a fixed level.
        r.schedule.Num_Periods(0);
    }
    r.calibration.calibration(disp.TempProbeAdjust());
    r.speed.speed(disp.ScrollingTextSpeed());
    r.timeAdjust = disp.TimeZoneAdjustment();
    r.dst = disp.DaylightSavingsTime();
    return r;
}

bool ApplyDisplayOptions(nyxDispTrans& ctl, DisplayDatabaseClass& disp) {
    return trapped("ApplyDisplayOptions", false, [&] {
        auto records = BuildDisplayOptionRecords(disp);
        if (!records) return false;
        auto& r = *records;
        const bool buffered =
            GetRegValue("Lumicue3", "Settings", "BufferedXmit", "False") == "True";
        if (buffered) {
            // The combined request gets a copy, so the separate requests still start from the
            // schedule as built.
            auto schedule = r.schedule;
            if (ctl.SetDisplayInfo(r.timeAdjust, r.brightness, r.range, schedule, r.calibration,
                                   r.dst, r.speed))
                return true;
        }
        bool ok;
        if (r.schedule.Num_Periods() != 0) {
            ok = ctl.SetDisplayBrightnessSchedule(r.schedule);
        } else {
            // The sensor range goes ahead of the level, as in the combined request.
            ok = (!r.sensor || ctl.SetDisplayBrightnessRange(r.range)) &&
                 ctl.SetDisplayBrightness(r.brightness);
        }
        if (!ok) return false;
        // Reached only after the combined request was refused and a brightness request accepted.
        // Later calls then go straight to separate requests; if both fail, the setting stays.
        if (buffered) SetRegValue("Lumicue3", "Settings", "BufferedXmit", "False");
        // The chain stops at the first refusal. Options sent before it stay in force, and the
        // result is false.
        return ctl.SetDisplayToCurrentTime(r.timeAdjust) &&
               ctl.SetDisplayTempAdjust(r.calibration) && ctl.SetDisplayScrollSpeed(r.speed) &&
               ctl.SetDisplayDST(r.dst);
    });
}

}  // namespace lumi
