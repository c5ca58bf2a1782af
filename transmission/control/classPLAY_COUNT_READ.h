#pragma once

// The play counter of a display (reply data of CMD 7 FNC 17).

#include <cstdint>
#include <string_view>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classPLAY_COUNT_READ {
    LUMI_RECORD_FIELD(std::int32_t, PlayCounter)

  public:
    // PlayCounter = the first two bytes, low byte first (0 to 65535). Returns
    // 0; fewer than two bytes leave the record unchanged and return -1.
    std::int16_t GetDataFromString(std::string_view sData) {
        if (sData.size() < 2) return -1;
        PlayCounter(static_cast<unsigned char>(sData[0]) | (static_cast<unsigned char>(sData[1]) << 8));
        return 0;
    }
};

}  // namespace lumi
