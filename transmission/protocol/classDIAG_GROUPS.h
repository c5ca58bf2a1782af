#pragma once

// Group addresses a display belongs to (CMD 0 FNC 4), one byte each.

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classDIAG_GROUPS {
    LUMI_RECORD_FIELD(std::string, groups)

  public:
    // `groups` padded with NULs to at least 10 bytes; never shortened.
    std::string GetStringFromData() const;
};

}  // namespace lumi
