#pragma once

// Brightness level to use (CMD 0 FNC 3).

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classDIAG_BRIGHTNESS {
    LUMI_RECORD_FIELD(std::int16_t, dimlevel)

  public:
    // The data bytes of the request, one char per byte.
    // Throws VbError(5) when a one-byte field is outside 0 to 255.
    std::string GetStringFromData() const;
};

}  // namespace lumi
