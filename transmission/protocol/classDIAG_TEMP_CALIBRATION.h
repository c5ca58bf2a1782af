#pragma once

// Signed correction of the temperature probe (CMD 0 FNC 15).

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classDIAG_TEMP_CALIBRATION {
    LUMI_RECORD_FIELD(std::int16_t, calibration)

  public:
    // Two bytes, low byte first, in two's complement (-3 as FDh FFh).
    std::string GetStringFromData() const;
};

}  // namespace lumi
