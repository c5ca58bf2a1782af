#pragma once

// Default message (CMD 4 FNC 0): number, the text and a NUL.

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classDEFMSG_MSG {
    LUMI_RECORD_FIELD(std::int16_t, msg_num)
    LUMI_RECORD_FIELD(std::string, msg)

  public:
    // The data bytes of the request, one char per byte.
    // Throws VbError(5) when a one-byte field is outside 0 to 255.
    std::string GetStringFromData() const;
};

}  // namespace lumi
