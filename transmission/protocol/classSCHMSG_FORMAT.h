#pragma once

// Scheduled message format (CMD 5 FNC 5): format code, line count, the
// `maxlen` text as it is, reserved byte.

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classSCHMSG_FORMAT {
    LUMI_RECORD_FIELD(std::int16_t, format_code)
    LUMI_RECORD_FIELD(std::int16_t, num_lines)
    LUMI_RECORD_FIELD(std::string, maxlen)
    LUMI_RECORD_FIELD(std::int16_t, reserved)

  public:
    // The data bytes of the request, one char per byte.
    // Throws VbError(5) when a one-byte field is outside 0 to 255.
    std::string GetStringFromData() const;
};

}  // namespace lumi
