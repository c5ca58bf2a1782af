#pragma once

// One display of the display list, as DisplayDatabaseClass keeps it and as the
// display file stores it (48 lines a record).

#include <array>
#include <cstdint>
#include <string>

namespace lumi {

// One of the four brightness schedule periods of a display.
struct BrightnessScheduleEntry {
    std::string StartTime;  // time of day as text ("8:00 AM")
    std::string StopTime;
    int16_t Level = 0;  // 0 to 10, or 11 for the light sensor
};

// Texts are Windows-1252 bytes; flags are plain bool. A new record has every
// text empty, every number 0 and every flag false.
struct DisplayRecord {
    std::string DisplayName;
    int16_t DisplayType = 0;
    int16_t DisplayHeight = 0;
    int16_t DisplayWidth = 0;
    bool IsDisplayColor = false;
    std::string DefaultColor;
    std::string ColorsSupported;  // "True" or "False"
    bool SwitchOperated = false;
    bool TempProbeInstalled = false;
    std::string DisplayIDs;  // "1" or "1,2,5"
    bool DaylightSavingsTime = false;
    int32_t ScrollPauseDelay = 0;
    int16_t TempProbeAdjust = 0;
    int16_t TimeZoneAdjustment = 0;  // hours
    int16_t ScrollingTextSpeed = 0;  // 1 fast, 2 medium, 3 slow
    bool ResetOnGetParameters = false;
    int16_t BrightnessLevel = 0;
    int16_t LightSensorMinimum = 0;
    int16_t LightSensorMaximum = 0;
    std::string PhoneNumber;
    std::string IPAddress;
    std::string CommPort;
    std::string BaudRate;
    int16_t ConnectionMethod = 0;  // 1 direct, 2 network, 3 modem
    bool LightSensorInstalled = false;
    int32_t FrameSize = 0;
    int16_t Switch1 = 0;
    int16_t Switch2 = 0;
    int16_t BlinkRateShow = 0;
    int16_t BlinkRateClear = 0;
    std::string AppDesc;
    std::string BlinkBehavior;
    std::string BlinkTimes;
    std::string Reserved1;
    std::string Reserved2;
    std::array<BrightnessScheduleEntry, 4> BrightnessSchedules{};
    int16_t BrightnessScheduleDefaultBrightness = 0;

    bool operator==(const DisplayRecord&) const = default;
};

inline bool operator==(const BrightnessScheduleEntry& a, const BrightnessScheduleEntry& b) {
    return a.StartTime == b.StartTime && a.StopTime == b.StopTime && a.Level == b.Level;
}

}  // namespace lumi
