#pragma once

// Several variables written at once (CMD 9 FNC 3). Entries are numbered from 1.

#include <cstdint>
#include <string>
#include <vector>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classVARIABLE_MULTIWRITE {
  public:
    // `num_vars` as one byte, then per entry X (1), Length (2, low byte first)
    // and the text as it is. Throws VbError(5) when num_vars or an X is
    // outside 0 to 255.
    std::string GetStringFromData() const;

    std::int16_t num_vars() const { return numVars_; }
    // Resizes the entries to 1..count; throws VbError(9) for a count below 1.
    void num_vars(std::int16_t count);

    // Each throws VbError(9) for an entry outside 1..num_vars.
    LUMI_ENTRY_FIELD(std::int16_t, X, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, Length, std::int16_t)
    LUMI_ENTRY_FIELD(std::string, variable, std::int16_t)

  private:
    struct Entry {
        std::int16_t X = 0;
        std::int16_t Length = 0;
        std::string variable;
    };
    const Entry& entry(std::int16_t index) const;
    Entry& entry(std::int16_t index);

    std::int16_t numVars_ = 0;
    std::vector<Entry> entries_;  // entries_[0] is entry 1
};

}  // namespace lumi
