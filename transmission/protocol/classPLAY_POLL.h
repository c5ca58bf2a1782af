#pragma once

// Play state (reply of CMD 7 FNC 10).

#include <cstdint>
#include <string>
#include <string_view>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classPLAY_POLL {
    LUMI_RECORD_FIELD(std::int16_t, play_loaded)
    LUMI_RECORD_FIELD(std::int16_t, playing)
    LUMI_RECORD_FIELD(std::int16_t, default_loaded)
    LUMI_RECORD_FIELD(std::int16_t, default_enabled)

  public:
    // Takes the reply's data bytes; bytes 0 to 3 fill the four fields. An input
    // of 3 characters or fewer leaves the record unchanged and gives false.
    [[nodiscard]] bool GetDataFromString(std::string_view sData);

    bool operator==(const classPLAY_POLL&) const = default;
};

}  // namespace lumi
