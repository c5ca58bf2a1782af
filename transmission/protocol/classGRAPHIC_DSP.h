#pragma once

// Shows a file in a rectangle of a display (CMD 2 FNC 2).

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classGRAPHIC_DSP {
    LUMI_RECORD_FIELD(std::string, FileName)
    LUMI_RECORD_FIELD(std::int16_t, left)
    LUMI_RECORD_FIELD(std::int16_t, top)
    LUMI_RECORD_FIELD(std::int16_t, right)
    LUMI_RECORD_FIELD(std::int16_t, bot)

  public:
    // Upper-cases `FileName` (the field keeps that form) and returns it padded
    // to 13 bytes, then the rectangle. Throws VbError(5) for a name longer than
    // 13 or a one-byte field outside 0 to 255.
    std::string GetStringFromData();
};

}  // namespace lumi
