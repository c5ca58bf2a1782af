#pragma once

// One cell read back (reply of CMD 10 FNC 0): colour, blink, inverse and the
// text up to its first NUL.

#include <cstdint>
#include <string>
#include <string_view>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classCELL_READ_Res {
    LUMI_RECORD_FIELD(std::int16_t, color)
    LUMI_RECORD_FIELD(std::int16_t, blink)
    LUMI_RECORD_FIELD(std::int16_t, inverse)
    LUMI_RECORD_FIELD(std::string, cell_variable)

  public:
    // Takes the reply's data bytes; fewer than 3 leave the record unchanged and
    // give false.
    [[nodiscard]] bool GetDataFromString(std::string_view sData);

    bool operator==(const classCELL_READ_Res&) const = default;
};

}  // namespace lumi
