#pragma once

// Diagnostics and settings of a display (CMD 0). Setters return whether the
// display answered F0h; under rule B a broadcast counts as sent.

#include <cstdint>
#include <string>

#include "transmission/control/CommandRoutineBase.h"
#include "transmission/protocol/classDIAG_BRIGHTNESS.h"
#include "transmission/protocol/classDIAG_BRIGHTNESS_RANGE.h"
#include "transmission/protocol/classDIAG_BRIGHTNESS_SCHEDULE.h"
#include "transmission/protocol/classDIAG_GROUPS.h"
#include "transmission/protocol/classDIAG_GROUP_MASTERS.h"
#include "transmission/protocol/classDIAG_GTIME.h"
#include "transmission/protocol/classDIAG_HWTEMP.h"
#include "transmission/protocol/classDIAG_PIXEL_CONTROL.h"
#include "transmission/protocol/classDIAG_SCROLL_OPTIONS.h"
#include "transmission/protocol/classDIAG_SIGNTYPE.h"
#include "transmission/protocol/classDIAG_SOFT_SWITCHES.h"
#include "transmission/protocol/classDIAG_STATS.h"
#include "transmission/protocol/classDIAG_STIME.h"
#include "transmission/protocol/classDIAG_TEMP_CALIBRATION.h"
#include "transmission/protocol/classDIAG_TEST.h"
#include "transmission/protocol/classDIAG_VERSION.h"

namespace lumi {

class classrDiagTransRoutines : public CommandRoutineBase {
  public:
    [[nodiscard]] bool SetSignTime(const classDIAG_STIME& tInfo);              // FNC 0, rule B
    classDIAG_GTIME GetSignTime();                                             // FNC 1
    classDIAG_SIGNTYPE GetSignType();                                          // FNC 2
    [[nodiscard]] bool SetSignBrightness(const classDIAG_BRIGHTNESS& bLevel);  // FNC 3, rule B
    [[nodiscard]] bool SetSignGroups(const classDIAG_GROUPS& gGroups);         // FNC 4, rule A
    classDIAG_VERSION GetSignVersion();                                        // FNC 5
    [[nodiscard]] bool SetSignTest(const classDIAG_TEST& tTest);               // FNC 6, rule A
    [[nodiscard]] bool SetSignScan(bool ScanOn);                               // FNC 8 / 7, rule A
    [[nodiscard]] bool SetSignBrightnessRange(
        const classDIAG_BRIGHTNESS_RANGE& bRange);  // FNC 13, rule B
    [[nodiscard]] bool SetSignBrightnessSchedule(
        const classDIAG_BRIGHTNESS_SCHEDULE& bSched);  // FNC 14, rule B
    [[nodiscard]] bool SetSignTempAdjust(
        const classDIAG_TEMP_CALIBRATION& tTempCal);  // FNC 15, rule B
    [[nodiscard]] bool SetSignSoftSwitches(
        const classDIAG_SOFT_SWITCHES& sSwitches);                            // FNC 16, rule A
    [[nodiscard]] bool SetSignDST(bool DSTEnabled);                           // FNC 17 / 18, rule B
    [[nodiscard]] bool SetSignHWTemp(const classDIAG_HWTEMP& hTemp);          // FNC 19, rule A
    [[nodiscard]] bool SetSignGroupMaster(classDIAG_GROUP_MASTERS& gMaster);  // FNC 20, rule A
    classDIAG_STATS GetSignStats();                                           // FNC 21
    [[nodiscard]] bool ClearSign_RXTX_Counts();                               // FNC 22, rule A
    [[nodiscard]] bool SetSignScrollOptions(
        const classDIAG_SCROLL_OPTIONS& sOptions);  // FNC 23, rule A
    [[nodiscard]] bool SetSignPixel_Control(
        const classDIAG_PIXEL_CONTROL& pControl);           // FNC 24, rule A
    [[nodiscard]] bool SetSignDefault(bool EnableDefault);  // FNC 30 / 31, rule A
    // Up to 32 bytes of the reply from its tenth byte, NULs kept; empty when
    // no reply came.
    std::string GetSerialNumber();  // FNC 41
    std::string GetDisplayName();   // FNC 43
    // The text becomes its first 32 characters in upper case (the caller sees
    // the change) and goes with one NUL; True when a good reply came.
    [[nodiscard]] bool SetSerialNumber(std::string& strSerialNum);   // FNC 219
    [[nodiscard]] bool SetDisplayName(std::string& strDisplayName);  // FNC 42
    // 2 when the display accepts the new check mode, 1 when it refused, 0
    // when no usable answer came.
    std::int16_t SetBCCMode();  // FNC 44
    // Sent without awaiting any answer: True when written.
    [[nodiscard]] bool ResetSign();           // FNC 170
    [[nodiscard]] bool PrepareForDownload();  // FNC 171

  private:
    [[nodiscard]] bool ruleA(std::uint8_t fnc, const std::string& data, std::int16_t len = 12);
    [[nodiscard]] bool ruleB(std::uint8_t fnc, const std::string& data, std::int16_t len = 12);
    [[nodiscard]] bool setText(std::uint8_t fnc, std::string& text);
    std::string getText(std::uint8_t fnc);
};

}  // namespace lumi
