#pragma once

// A page of paged text read back (no command reads it): bytes 0 to 2 and
// `delay` at 3 and 4, low byte first.

#include <cstdint>
#include <string>
#include <string_view>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classPAGE_GET_Resp {
    LUMI_RECORD_FIELD(std::int16_t, page_num)
    LUMI_RECORD_FIELD(std::int16_t, prefix_mode)
    LUMI_RECORD_FIELD(std::int16_t, suffix_mode)
    LUMI_RECORD_FIELD(std::int16_t, delay)

  public:
    // Fills the record from the reply's data bytes.
    // A reply too short for the layout leaves the record unchanged and gives false.
    [[nodiscard]] bool GetDataFromString(std::string_view sData);

    bool operator==(const classPAGE_GET_Resp&) const = default;
};

}  // namespace lumi
