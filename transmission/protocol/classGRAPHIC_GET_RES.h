#pragma once

// One block of a file read back from a display.

#include <cstdint>
#include <string>
#include <string_view>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classGRAPHIC_GET_RES {
    LUMI_RECORD_FIELD(std::string, FileData)
    LUMI_RECORD_FIELD(std::int16_t, blocknum)

  public:
    // Takes the reply's data bytes: more than 12 give the block number (bytes 0
    // and 1, signed, low byte first) and the block (the rest), and true; a
    // shorter input leaves the record unchanged and gives false.
    [[nodiscard]] bool SetDataByStr(std::string_view sData);

    bool operator==(const classGRAPHIC_GET_RES&) const = default;
};

}  // namespace lumi
