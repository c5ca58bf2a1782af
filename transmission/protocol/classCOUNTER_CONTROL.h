#pragma once

// Controls a counter (CMD 11 FNC 2): number, status, colour, blink, inverse.

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classCOUNTER_CONTROL {
    LUMI_RECORD_FIELD(std::int16_t, counter_num)
    LUMI_RECORD_FIELD(std::int16_t, Status)
    LUMI_RECORD_FIELD(std::int16_t, color)
    LUMI_RECORD_FIELD(std::int16_t, blink)
    LUMI_RECORD_FIELD(std::int16_t, inverse)

  public:
    // The data bytes of the request, one char per byte.
    // Throws VbError(5) when a one-byte field is outside 0 to 255.
    std::string GetStringFromData() const;
};

}  // namespace lumi
