#pragma once

// Default message orientation (CMD 4 FNC 1).

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classDEFMSG_HORZVERT {
    LUMI_RECORD_FIELD(std::int16_t, horz)

  public:
    // The data bytes of the request, one char per byte.
    // Throws VbError(5) when a one-byte field is outside 0 to 255.
    std::string GetStringFromData() const;
};

}  // namespace lumi
