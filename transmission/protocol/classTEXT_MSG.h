#pragma once

// Text placed on a display (CMD 1 FNC 0): row, column, mode, the text and a NUL.

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classTEXT_MSG {
    LUMI_RECORD_FIELD(std::int16_t, row)
    LUMI_RECORD_FIELD(std::int16_t, col)
    LUMI_RECORD_FIELD(std::int16_t, mode)
    LUMI_RECORD_FIELD(std::string, msg)

  public:
    // The data bytes of the request, one char per byte.
    // Throws VbError(5) when a one-byte field is outside 0 to 255.
    std::string GetStringFromData() const;
};

}  // namespace lumi
