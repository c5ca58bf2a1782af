#pragma once

// Clock to set on a display (CMD 0 FNC 0): hour, minute, second, day of month,
// month, year of the century and day of the week (0 = Sunday), one byte each.

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classDIAG_STIME {
    LUMI_RECORD_FIELD(std::int16_t, hour)
    LUMI_RECORD_FIELD(std::int16_t, min)
    LUMI_RECORD_FIELD(std::int16_t, sec)
    LUMI_RECORD_FIELD(std::int16_t, mday)
    LUMI_RECORD_FIELD(std::int16_t, mon)
    LUMI_RECORD_FIELD(std::int16_t, year)
    LUMI_RECORD_FIELD(std::int16_t, wday)

  public:
    // The data bytes of the request, one char per byte.
    // Throws VbError(5) when a one-byte field is outside 0 to 255.
    std::string ConvertDataIntoStr() const;
};

}  // namespace lumi
