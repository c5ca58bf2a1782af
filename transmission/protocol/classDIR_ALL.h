#pragma once

// A display's whole directory, one entry per reply of CMD 8 FNC 0 and FNC 1.
// Entries are numbered from 1.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "transmission/protocol/DirEntry.h"
#include "transmission/protocol/RecordField.h"

namespace lumi {

class classDIR_ALL {
  public:
    // Fills entry `EntryNum` from the reply's data bytes, `fname` cut at its
    // first NUL. Fewer than 33 characters (an entry and the frame's closing
    // three bytes), or an entry outside the arrays, leave the record unchanged
    // and give false.
    [[nodiscard]] bool GetDataFromString(std::int16_t EntryNum, std::string_view sData);

    std::int16_t num_entries() const { return numEntries_; }
    // Stores the count; a count above 0 resizes the entries to 1..count,
    // keeping those that fit.
    void num_entries(std::int16_t count);

    // Each throws VbError(9) for an entry outside the arrays.
    LUMI_ENTRY_FIELD(std::int16_t, offset, std::int16_t)
    LUMI_ENTRY_FIELD(std::string, fname, std::int16_t)
    LUMI_ENTRY_FIELD(std::int32_t, size, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, stat, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, page, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, lp, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, hour, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, min, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, sec, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, mon, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, mday, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, year, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, Reserved1, std::int16_t)

    bool operator==(const classDIR_ALL&) const = default;

  private:
    const DirEntry& entry(std::int16_t EntryNum) const;
    DirEntry& entry(std::int16_t EntryNum);

    std::int16_t numEntries_ = 0;
    std::vector<DirEntry> entries_;  // entries_[0] is entry 1
};

}  // namespace lumi
