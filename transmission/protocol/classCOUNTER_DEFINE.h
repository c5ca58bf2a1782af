#pragma once

// Defines a counter (CMD 11 FNC 1): 16 bytes.

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classCOUNTER_DEFINE {
    LUMI_RECORD_FIELD(std::int16_t, counter_num)
    LUMI_RECORD_FIELD(std::int16_t, operation)
    LUMI_RECORD_FIELD(std::int16_t, frequency)
    LUMI_RECORD_FIELD(std::int16_t, clear_mode)
    LUMI_RECORD_FIELD(std::int16_t, incdec_value)
    LUMI_RECORD_FIELD(std::int16_t, format_mode)
    LUMI_RECORD_FIELD(std::int16_t, autoreload)
    LUMI_RECORD_FIELD(std::int32_t, start_value)
    LUMI_RECORD_FIELD(std::int32_t, stop_value)

  public:
    // The data bytes of the request, one char per byte.
    // Throws VbError(5) when a one-byte field is outside 0 to 255. `incdec_value`
    // goes as two bytes and the two Longs as four, low byte first.
    std::string GetStringFromData() const;
};

}  // namespace lumi
