#pragma once

// Entries appended to a display's play order (CMD 7 FNC 2).

#include <cstdint>
#include <string>

#include "transmission/protocol/PlayOrderEntries.h"

namespace lumi {

class classPLAY_ORDER_APP : public PlayOrderEntries {
  public:
    // The count as two bytes, then 21 bytes per entry 1..num_entries: name
    // NUL padded to 13, delay (4), prefix (2), suffix (2), all low byte first.
    // Throws VbError(5) for a name longer than 13 characters.
    std::string GetStringFromData() const { return encode(); }

    using PlayOrderEntries::delay;
    // Stores -1 for any negative delay.
    void delay(std::int16_t EntryNum, std::int32_t value) {
        entry(EntryNum).delay = value < 0 ? -1 : value;
    }
};

}  // namespace lumi
