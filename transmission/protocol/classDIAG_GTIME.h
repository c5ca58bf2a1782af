#pragma once

// Clock read back from a display (reply of CMD 0 FNC 1).

#include <cstdint>
#include <string>
#include <string_view>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classDIAG_GTIME {
    LUMI_RECORD_FIELD(std::int16_t, hour)
    LUMI_RECORD_FIELD(std::int16_t, min)
    LUMI_RECORD_FIELD(std::int16_t, sec)
    LUMI_RECORD_FIELD(std::int16_t, mday)
    LUMI_RECORD_FIELD(std::int16_t, mon)
    LUMI_RECORD_FIELD(std::int16_t, year)
    LUMI_RECORD_FIELD(std::int16_t, wday)

  public:
    // Takes exactly 7 bytes (the reply's data bytes); any other length leaves
    // the record unchanged and gives false.
    [[nodiscard]] bool SetDataByStr(std::string_view InfoStr);

    bool operator==(const classDIAG_GTIME&) const = default;
};

}  // namespace lumi
