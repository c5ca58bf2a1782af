#pragma once

// Frequency setting of the hardware temperature probe (CMD 0 FNC 19).

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classDIAG_HWTEMP {
    LUMI_RECORD_FIELD(std::int16_t, hwfrequency)

  public:
    // Two bytes, low byte first. Throws VbError(6) for a negative value.
    std::string GetStringFromData() const;
};

}  // namespace lumi
