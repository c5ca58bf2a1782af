#pragma once

// Next entry of a display's directory (reply of CMD 8 FNC 1).

#include <string_view>

#include "transmission/protocol/DirEntry.h"

namespace lumi {

class classDIR_NEXT : public DirEntryRecord {
  public:
    // Fills the record from the reply's data bytes; `fname` keeps its 13
    // characters, NUL padding included. Fewer than 30 bytes leave the record
    // unchanged and give false.
    [[nodiscard]] bool GetDataFromString(std::string_view sData);

    bool operator==(const classDIR_NEXT&) const = default;
};

}  // namespace lumi
