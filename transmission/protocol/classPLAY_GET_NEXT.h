#pragma once

// Play-order entries read back from a display (replies of CMD 7 FNC 3 and 4),
// one entry per reply.

#include <cstdint>
#include <string>
#include <string_view>

#include "transmission/protocol/PlayOrderEntries.h"

namespace lumi {

class classPLAY_GET_NEXT : public PlayOrderEntries {
  public:
    // Fills entry `EntryNum` from the reply's data bytes (a count of two bytes,
    // then one entry). An input of fewer than 23 characters, or an entry
    // outside the arrays, leaves the record unchanged and gives false.
    [[nodiscard]] bool GetDataFromString(std::int16_t EntryNum, std::string_view sData);

    using PlayOrderEntries::delay;
    void delay(std::int16_t EntryNum, std::int32_t value) { entry(EntryNum).delay = value; }

    bool operator==(const classPLAY_GET_NEXT&) const = default;
};

}  // namespace lumi
