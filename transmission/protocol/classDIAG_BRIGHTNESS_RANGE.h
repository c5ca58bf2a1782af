#pragma once

// Lowest and highest levels the light sensor may choose (CMD 0 FNC 13).

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classDIAG_BRIGHTNESS_RANGE {
    LUMI_RECORD_FIELD(std::int16_t, low_level)
    LUMI_RECORD_FIELD(std::int16_t, hi_level)

  public:
    // The data bytes of the request, one char per byte.
    // Throws VbError(5) when a one-byte field is outside 0 to 255.
    std::string GetStringFromData() const;
};

}  // namespace lumi
