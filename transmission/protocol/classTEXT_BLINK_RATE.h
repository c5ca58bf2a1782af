#pragma once

// Blink rate (CMD 1 FNC 14).

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classTEXT_BLINK_RATE {
    LUMI_RECORD_FIELD(std::int16_t, Value)

  public:
    // The data bytes of the request, one char per byte.
    // Throws VbError(5) when a one-byte field is outside 0 to 255.
    std::string GetStringFromData() const;
};

}  // namespace lumi
