#pragma once

// Brightness schedule (CMD 0 FNC 14): a default level and up to `Num_Periods`
// periods, each with start, stop and level. Periods are numbered from 1.

#include <cstdint>
#include <string>
#include <vector>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classDIAG_BRIGHTNESS_SCHEDULE {
    LUMI_RECORD_FIELD(std::int16_t, default_brightness)

  public:
    std::int16_t Num_Periods() const { return numPeriods_; }
    // Stores the count and resizes the periods to 1..count (1..1 for a count of
    // 0 or less), keeping those that still fit.
    void Num_Periods(std::int16_t count);

    // Each throws VbError(9) for a period outside the arrays (any period before
    // Num_Periods was first set).
    LUMI_ENTRY_FIELD(std::int16_t, brightness_level, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, start_hour, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, start_min, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, stop_hour, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, stop_min, std::int16_t)

    // 3 + 5 x Num_Periods bytes. Throws VbError(5) for a one-byte field outside
    // 0 to 255, VbError(6) for a negative Num_Periods, VbError(9) when a period
    // to send lies outside the arrays.
    std::string GetStringFromData() const;

  private:
    struct Period {
        std::int16_t brightness_level = 0;
        std::int16_t start_hour = 0;
        std::int16_t start_min = 0;
        std::int16_t stop_hour = 0;
        std::int16_t stop_min = 0;
    };
    const Period& entry(std::int16_t PeriodNum) const;
    Period& entry(std::int16_t PeriodNum);

    std::int16_t numPeriods_ = 0;
    std::vector<Period> periods_;  // periods_[0] is period 1
};

}  // namespace lumi
