#pragma once

// Writes one cell (CMD 10 FNC 1): number, the text and a NUL.

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classCELL_WRITE {
    LUMI_RECORD_FIELD(std::int16_t, cell_num)
    LUMI_RECORD_FIELD(std::string, cell_variable)

  public:
    // The data bytes of the request, one char per byte.
    // Throws VbError(5) when a one-byte field is outside 0 to 255.
    std::string GetStringFromData() const;
};

}  // namespace lumi
