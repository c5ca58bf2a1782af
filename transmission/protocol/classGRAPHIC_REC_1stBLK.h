#pragma once

// First block of a file transfer (CMD 2 FNC 0): 25 bytes of block number,
// file name, size and time stamp.

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classGRAPHIC_REC_1stBLK {
    LUMI_RECORD_FIELD(std::int16_t, blk_num)
    LUMI_RECORD_FIELD(std::string, FileName)
    LUMI_RECORD_FIELD(std::int32_t, size)
    LUMI_RECORD_FIELD(std::int16_t, hour)
    LUMI_RECORD_FIELD(std::int16_t, min)
    LUMI_RECORD_FIELD(std::int16_t, sec)
    LUMI_RECORD_FIELD(std::int16_t, mon)
    LUMI_RECORD_FIELD(std::int16_t, mday)
    LUMI_RECORD_FIELD(std::int16_t, year)

  public:
    // Upper-cases `FileName` (the field keeps that form) and returns the 25
    // data bytes. Throws VbError(5) when a one-byte field is outside 0 to 255
    // or the name is longer than 13 characters.
    std::string GetStringFromData();
};

}  // namespace lumi
