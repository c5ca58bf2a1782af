#pragma once

// Scrolling options (CMD 0 FNC 23).

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classDIAG_SCROLL_OPTIONS {
    LUMI_RECORD_FIELD(std::int16_t, scrollclear)
    LUMI_RECORD_FIELD(std::int16_t, scrollrepeat)
    LUMI_RECORD_FIELD(std::string, scrolltrailer)

  public:
    // Two one-byte fields, then `scrolltrailer` padded with NULs to at least 32.
    // Throws VbError(5) when a one-byte field is outside 0 to 255.
    std::string GetStringFromData() const;
};

}  // namespace lumi
