#pragma once

// Display test to run (CMD 0 FNC 6).

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classDIAG_TEST {
    LUMI_RECORD_FIELD(std::int16_t, testcode)
    LUMI_RECORD_FIELD(std::int16_t, row)
    LUMI_RECORD_FIELD(std::int16_t, col)

  public:
    // The data bytes of the request, one char per byte.
    // Throws VbError(5) when a one-byte field is outside 0 to 255, VbError(6) for a
    // negative row or col.
    std::string GetStringFromData() const;
};

}  // namespace lumi
