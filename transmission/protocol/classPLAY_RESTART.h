#pragma once

// Restarts play (CMD 7 FNC 5).

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classPLAY_RESTART {
    LUMI_RECORD_FIELD(std::int16_t, loopctr)

  public:
    // The data bytes of the request, one char per byte.
    // Throws VbError(5) when a one-byte field is outside 0 to 255.
    std::string GetStringFromData() const;
};

}  // namespace lumi
