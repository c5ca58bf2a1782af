#pragma once

// Firmware version of a display (reply of CMD 0 FNC 5).

#include <cstdint>
#include <string>
#include <string_view>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classDIAG_VERSION {
    LUMI_RECORD_FIELD(std::int16_t, version)

  public:
    // Takes the whole unstuffed reply frame; the version is its tenth byte.
    // A frame without one leaves the record unchanged and gives false.
    [[nodiscard]] bool SetDataByStr(std::string_view InfoStr);

    bool operator==(const classDIAG_VERSION&) const = default;
};

}  // namespace lumi
