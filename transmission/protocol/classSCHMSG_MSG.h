#pragma once

// Scheduled message (CMD 5 FNC 0): eleven one-byte fields, then the text
// (no closing NUL).

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classSCHMSG_MSG {
    LUMI_RECORD_FIELD(std::int16_t, msg_num)
    LUMI_RECORD_FIELD(std::int16_t, prefix_mode)
    LUMI_RECORD_FIELD(std::int16_t, suffix_mode)
    LUMI_RECORD_FIELD(std::int16_t, start_hr)
    LUMI_RECORD_FIELD(std::int16_t, start_min)
    LUMI_RECORD_FIELD(std::int16_t, stop_hr)
    LUMI_RECORD_FIELD(std::int16_t, stop_min)
    LUMI_RECORD_FIELD(std::int16_t, month)
    LUMI_RECORD_FIELD(std::int16_t, mday)
    LUMI_RECORD_FIELD(std::int16_t, year)
    LUMI_RECORD_FIELD(std::int16_t, msg_format)
    LUMI_RECORD_FIELD(std::string, msg)

  public:
    // The data bytes of the request, one char per byte.
    // Throws VbError(5) when a one-byte field is outside 0 to 255.
    std::string GetStringFromData() const;
};

}  // namespace lumi
