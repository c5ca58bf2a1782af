#pragma once

// The directory entry of one named file (reply of CMD 8 FNC 3).

#include <string_view>

#include "transmission/protocol/DirEntry.h"
#include "transmission/protocol/RecordField.h"

namespace lumi {

class classDIR_FILE : public DirEntryRecord {
    LUMI_RECORD_FIELD(bool, CMDFailed)

  public:
    // Fewer than 30 bytes set CMDFailed and change nothing else; otherwise
    // CMDFailed is cleared and the entry read, `fname` with every NUL removed.
    // Returns true in both cases.
    [[nodiscard]] bool GetDataFromString(std::string_view sData);

    bool operator==(const classDIR_FILE&) const = default;
};

}  // namespace lumi
