#pragma once

// One counter read back (reply of CMD 11 FNC 0): the 16 bytes of a definition,
// the current value and the attributes (24 bytes).

#include <cstdint>
#include <string>
#include <string_view>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classCOUNTER_READ_Res {
    LUMI_RECORD_FIELD(std::int16_t, counter_num)
    LUMI_RECORD_FIELD(std::int16_t, operation)
    LUMI_RECORD_FIELD(std::int16_t, frequency)
    LUMI_RECORD_FIELD(std::int16_t, clear_mode)
    LUMI_RECORD_FIELD(std::int16_t, incdec_value)
    LUMI_RECORD_FIELD(std::int16_t, format_mode)
    LUMI_RECORD_FIELD(std::int16_t, autoreload)
    LUMI_RECORD_FIELD(std::int32_t, start_value)
    LUMI_RECORD_FIELD(std::int32_t, stop_value)
    LUMI_RECORD_FIELD(std::int32_t, current_value)
    LUMI_RECORD_FIELD(std::int16_t, Status)
    LUMI_RECORD_FIELD(std::int16_t, color)
    LUMI_RECORD_FIELD(std::int16_t, blink)
    LUMI_RECORD_FIELD(std::int16_t, inverse)

  public:
    // Takes the reply's data bytes; fewer than 24 leave the record unchanged
    // and give false.
    [[nodiscard]] bool GetDataFromString(std::string_view sData);

    bool operator==(const classCOUNTER_READ_Res&) const = default;
};

}  // namespace lumi
