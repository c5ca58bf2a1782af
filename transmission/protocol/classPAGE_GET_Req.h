#pragma once

// Request for a page of paged text (no command sends it).

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classPAGE_GET_Req {
    LUMI_RECORD_FIELD(std::int16_t, pagenum)

  public:
    // The data bytes of the request, one char per byte.
    // Throws VbError(5) when a one-byte field is outside 0 to 255.
    std::string GetStringFromData() const;
};

}  // namespace lumi
