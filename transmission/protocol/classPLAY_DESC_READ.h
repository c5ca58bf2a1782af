#pragma once

// Play-order description read back (reply of CMD 7 FNC 14).

#include <cstdint>
#include <string>
#include <string_view>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classPLAY_DESC_READ {
    LUMI_RECORD_FIELD(std::string, descriptor)

  public:
    // `descriptor` becomes the first 256 characters of the reply's data, NULs
    // kept. An empty input leaves the record unchanged and gives false.
    [[nodiscard]] bool GetDataFromString(std::string_view sData);

    bool operator==(const classPLAY_DESC_READ&) const = default;
};

}  // namespace lumi
