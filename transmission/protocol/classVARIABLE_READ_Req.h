#pragma once

// Reads one variable (CMD 9 FNC 0).

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classVARIABLE_READ_Req {
    LUMI_RECORD_FIELD(std::int16_t, variable_num)

  public:
    // The data bytes of the request, one char per byte.
    // Throws VbError(5) when a one-byte field is outside 0 to 255.
    std::string GetStringFromData() const;
};

}  // namespace lumi
