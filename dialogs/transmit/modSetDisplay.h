#pragma once

// The options a display record keeps, sent to a display over a link the
// caller opened: brightness (level, sensor range or schedule), clock, probe
// calibration, scroll speed and daylight saving.

#include <cstdint>
#include <optional>
#include <utility>

#include "transmission/protocol/classDIAG_BRIGHTNESS.h"
#include "transmission/protocol/classDIAG_BRIGHTNESS_RANGE.h"
#include "transmission/protocol/classDIAG_BRIGHTNESS_SCHEDULE.h"
#include "transmission/protocol/classDIAG_TEMP_CALIBRATION.h"
#include "transmission/protocol/classTEXT_SCRSPEED.h"

namespace lumi {

class nyxDispTrans;
class DisplayDatabaseClass;

// The message records filled from the current display of a record.
struct DisplayOptionRecords {
    classDIAG_BRIGHTNESS brightness;
    classDIAG_BRIGHTNESS_RANGE range;
    classDIAG_BRIGHTNESS_SCHEDULE schedule;
    classDIAG_TEMP_CALIBRATION calibration;
    classTEXT_SCRSPEED speed;
    std::int16_t timeAdjust = 0;
    bool dst = false;
    bool sensor = false;  // a light sensor is fitted
};

// A time of day in every form a display record holds: "6:30 PM", "12:00 AM",
// "18:30", "08:00:00", or a date-time such as "4/8/2005 8:00:00 AM" (its time
// of day); empty reads as midnight. Hour and minute; nullopt when it cannot
// be read.
std::optional<std::pair<int, int>> ParseTimeOfDay(const std::string& text);

// Fills the records; nullopt when a schedule time cannot be read. Leaves the
// record's CurrentBrightnessScheduleNumber at 4 when it builds a schedule.
std::optional<DisplayOptionRecords> BuildDisplayOptionRecords(DisplayDatabaseClass& disp);

// Sends the options to the control's DestinationNode. With "BufferedXmit"
// "True" one combined request first; otherwise (or when it is refused) one
// command per option, and a refused combined request followed by an accepted
// brightness command writes "BufferedXmit" "False". True when accepted.
[[nodiscard]] bool ApplyDisplayOptions(nyxDispTrans& ctl, DisplayDatabaseClass& disp);

}  // namespace lumi
