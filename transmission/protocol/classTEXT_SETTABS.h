#pragma once

// Tab table (CMD 1 FNC 6): table number, the tab text and a NUL.

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classTEXT_SETTABS {
    LUMI_RECORD_FIELD(std::int16_t, table_num)
    LUMI_RECORD_FIELD(std::string, tabs)

  public:
    // The data bytes of the request, one char per byte.
    // Throws VbError(5) when a one-byte field is outside 0 to 255.
    std::string GetStringFromData() const;
};

}  // namespace lumi
