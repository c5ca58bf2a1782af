#pragma once

// Soft switches standing in for the display's hardware switches (CMD 0 FNC 16).

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classDIAG_SOFT_SWITCHES {
    LUMI_RECORD_FIELD(std::int16_t, modebyte)
    LUMI_RECORD_FIELD(std::int16_t, switch1byte)
    LUMI_RECORD_FIELD(std::int16_t, switch2byte)
    LUMI_RECORD_FIELD(std::int16_t, switch3byte)
    LUMI_RECORD_FIELD(std::int16_t, switch4byte)
    LUMI_RECORD_FIELD(std::int16_t, switch5byte)

  public:
    // The data bytes of the request, one char per byte.
    // Throws VbError(5) when a one-byte field is outside 0 to 255.
    std::string GetStringFromData() const;
};

}  // namespace lumi
