#pragma once

// Play-order description to store (CMD 7 FNC 13).

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classPLAY_DESC_WRITE {
    LUMI_RECORD_FIELD(std::string, descriptor)

  public:
    // `descriptor` in exactly 256 bytes: NUL padded, a longer text cut.
    std::string GetStringFromData() const;
};

}  // namespace lumi
