#pragma once

// Request for one block of a file stored on a display (15 bytes).

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classGRAPHIC_GET_REQ {
    LUMI_RECORD_FIELD(std::string, FileName)
    LUMI_RECORD_FIELD(std::int16_t, BlockNumber)

  public:
    // When `BlockNumber` equals `blocknum` (the file's last block number) it
    // becomes 0; `FileName` becomes its first 13 characters in upper case. Both
    // changes are kept. Returns BlockNumber, low byte first, and the name padded
    // with NULs to 13 bytes.
    std::string GetStringFromData(std::int16_t blocknum);
};

}  // namespace lumi
