#pragma once

// Groups for which a display acts as master (CMD 0 FNC 20).

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classDIAG_GROUP_MASTERS {
    LUMI_RECORD_FIELD(std::int16_t, broadcast_id)
    LUMI_RECORD_FIELD(std::string, group_ids)

  public:
    // `broadcast_id`, then `group_ids` padded with NULs to at least 10 bytes;
    // the padded list is stored back into `group_ids`.
    // Throws VbError(5) when broadcast_id is outside 0 to 255.
    std::string GetStringFromData();
};

}  // namespace lumi
