#include "dialogs/transmit/modSetDisplay.h"

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/Error.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"
#include "transmission/control/nyxDispTrans.h"

namespace lumi {

std::optional<std::pair<int, int>> ParseTimeOfDay(const std::string& text) {
    // A record that never had its times set holds none: its default, midnight.
    const std::string t = trim(text).empty() ? std::string("12:00 AM") : toUpper(trim(text));
    int hour = 0, minute = 0;
    char rest[8] = {};
    const int n = std::sscanf(t.c_str(), "%d:%d %7s", &hour, &minute, rest);
    if (n < 2 || minute < 0 || minute > 59) return std::nullopt;
    const std::string suffix = rest;
    if (suffix == "AM" || suffix == "PM") {
        if (hour < 1 || hour > 12) return std::nullopt;
        hour %= 12;
        if (suffix == "PM") hour += 12;
    } else if (!suffix.empty() || hour < 0 || hour > 23) {
        return std::nullopt;
    }
    return std::pair{hour, minute};
}

std::optional<DisplayOptionRecords> BuildDisplayOptionRecords(DisplayDatabaseClass& disp) {
    DisplayOptionRecords r;
    const std::int16_t level = disp.BrightnessLevel();
    r.brightness.dimlevel(level);
    r.range.hi_level(disp.LightSensorMaximum());
    r.range.low_level(disp.LightSensorMinimum());
    r.sensor = disp.LightSensorInstalled();
    if (level == 21) {
        r.schedule.default_brightness(disp.BrightnessScheduleDefaultBrightness());
        r.schedule.Num_Periods(4);
        for (std::int16_t k = 1; k <= 4; ++k) {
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
        if (buffered) SetRegValue("Lumicue3", "Settings", "BufferedXmit", "False");
        return ctl.SetDisplayToCurrentTime(r.timeAdjust) &&
               ctl.SetDisplayTempAdjust(r.calibration) && ctl.SetDisplayScrollSpeed(r.speed) &&
               ctl.SetDisplayDST(r.dst);
    });
}

}  // namespace lumi
