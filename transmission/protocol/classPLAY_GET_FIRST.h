#pragma once

// Fields of one play-order entry; nothing builds or parses it.

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classPLAY_GET_FIRST {
    LUMI_RECORD_FIELD(std::int16_t, num_entries)
    LUMI_RECORD_FIELD(std::string, FileName)
    LUMI_RECORD_FIELD(std::int32_t, delay)
    LUMI_RECORD_FIELD(std::int16_t, prefix)
    LUMI_RECORD_FIELD(std::int16_t, suffix)
};

}  // namespace lumi
