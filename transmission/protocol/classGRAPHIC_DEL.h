#pragma once

// Deletes a file on a display (CMD 2 FNC 1).

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classGRAPHIC_DEL {
    LUMI_RECORD_FIELD(std::string, FileName)

  public:
    // Upper-cases `FileName` (the field keeps that form) and returns it padded
    // with NULs to 13 bytes. Throws VbError(5) for a name longer than 13.
    std::string GetStringFromData();
};

}  // namespace lumi
