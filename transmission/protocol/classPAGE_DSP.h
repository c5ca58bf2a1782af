#pragma once

// Shows a page of paged text (CMD 6 FNC 3).

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classPAGE_DSP {
    LUMI_RECORD_FIELD(std::int16_t, page_num)
    LUMI_RECORD_FIELD(std::int16_t, prefix_mode)
    LUMI_RECORD_FIELD(std::int16_t, suffix_mode)
    LUMI_RECORD_FIELD(std::int16_t, delay)

  public:
    // The data bytes of the request, one char per byte.
    // Throws VbError(5) when a one-byte field is outside 0 to 255; `delay` goes
    // as two bytes, low byte first.
    std::string GetStringFromData() const;
};

}  // namespace lumi
