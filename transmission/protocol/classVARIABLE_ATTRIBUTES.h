#pragma once

// Colour, blink and inverse of several variables (CMD 9 FNC 4) or cells
// (CMD 10 FNC 4). Entries are numbered from 1; index 0 exists but is not sent.

#include <cstdint>
#include <string>
#include <vector>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classVARIABLE_ATTRIBUTES {
  public:
    // `num_vars` as one byte, then X, color, blink, inverse of each entry, one
    // byte each. Throws VbError(5) for a value outside 0 to 255.
    std::string GetStringFromData() const;

    std::int16_t num_vars() const { return numVars_; }
    // Resizes the entries to 0..count; throws VbError(9) for a negative count.
    void num_vars(std::int16_t count);

    // Each throws VbError(9) for an entry outside 0..num_vars.
    LUMI_ENTRY_FIELD(std::int16_t, X, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, color, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, blink, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, inverse, std::int16_t)

  private:
    struct Entry {
        std::int16_t X = 0;
        std::int16_t color = 0;
        std::int16_t blink = 0;
        std::int16_t inverse = 0;
    };
    const Entry& entry(std::int16_t index) const;
    Entry& entry(std::int16_t index);

    std::int16_t numVars_ = 0;
    std::vector<Entry> entries_;
};

}  // namespace lumi
