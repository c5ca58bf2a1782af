#pragma once

// The entries of a play-order record: arrays indexed 0 to num_entries, of
// which 1 to num_entries are the play order.

#include <cstdint>
#include <string>
#include <vector>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class PlayOrderEntries {
  public:
    std::int16_t num_entries() const { return numEntries_; }
    // Resizes the entries to 0..count, keeping those that fit; throws
    // VbError(9) for a negative count.
    void num_entries(std::int16_t count);

    // Each throws VbError(9) for an index outside 0..num_entries (any index
    // before num_entries was first set).
    LUMI_ENTRY_FIELD(std::string, FileName, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, prefix, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, suffix, std::int16_t)
    std::int32_t delay(std::int16_t EntryNum) const { return entry(EntryNum).delay; }

    bool operator==(const PlayOrderEntries&) const = default;

  protected:
    struct Entry {
        std::string FileName;
        std::int32_t delay = 0;
        std::int16_t prefix = 0;
        std::int16_t suffix = 0;
        bool operator==(const Entry&) const = default;
    };
    bool hasEntry(std::int16_t EntryNum) const {
        return EntryNum >= 0 && static_cast<std::size_t>(EntryNum) < entries_.size();
    }
    const Entry& entry(std::int16_t EntryNum) const;
    Entry& entry(std::int16_t EntryNum);

    // The count (two bytes) and entries 1..num_entries of 21 bytes each. Throws
    // VbError(5) for a name longer than 13 characters.
    std::string encode() const;

  private:
    std::int16_t numEntries_ = 0;
    std::vector<Entry> entries_;
};

}  // namespace lumi
