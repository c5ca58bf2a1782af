#pragma once

// One 30-byte directory entry of a display: slot state, page, lp, offset,
// file name (13), size (4), time stamp (6) and a reserved byte.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "transmission/protocol/RecordField.h"

namespace lumi {

struct DirEntry {
    std::int16_t stat = 0;
    std::int16_t page = 0;
    std::int16_t lp = 0;
    std::int16_t offset = 0;
    std::string fname;  // the 13 bytes as received
    std::int32_t size = 0;
    std::int16_t hour = 0;
    std::int16_t min = 0;
    std::int16_t sec = 0;
    std::int16_t mon = 0;
    std::int16_t mday = 0;
    std::int16_t year = 0;
    std::int16_t Reserved1 = 0;

    bool operator==(const DirEntry&) const = default;
};

// Reads an entry from the start of `data`; false when it holds fewer than 30
// bytes (`entry` is then unchanged).
[[nodiscard]] bool readDirEntry(std::string_view data, DirEntry& entry);

// The fields of one directory entry as record properties, over one DirEntry.
#define LUMI_DIR_ENTRY_FIELD(Type, name)      \
    Type name() const { return entry_.name; } \
    void name(Type value) { entry_.name = std::move(value); }

class DirEntryRecord {
  public:
    LUMI_DIR_ENTRY_FIELD(std::int16_t, stat)
    LUMI_DIR_ENTRY_FIELD(std::int16_t, page)
    LUMI_DIR_ENTRY_FIELD(std::int16_t, lp)
    LUMI_DIR_ENTRY_FIELD(std::int16_t, offset)
    LUMI_DIR_ENTRY_FIELD(std::string, fname)
    LUMI_DIR_ENTRY_FIELD(std::int32_t, size)
    LUMI_DIR_ENTRY_FIELD(std::int16_t, hour)
    LUMI_DIR_ENTRY_FIELD(std::int16_t, min)
    LUMI_DIR_ENTRY_FIELD(std::int16_t, sec)
    LUMI_DIR_ENTRY_FIELD(std::int16_t, mon)
    LUMI_DIR_ENTRY_FIELD(std::int16_t, mday)
    LUMI_DIR_ENTRY_FIELD(std::int16_t, year)
    LUMI_DIR_ENTRY_FIELD(std::int16_t, Reserved1)

    bool operator==(const DirEntryRecord&) const = default;

  protected:
    void assign(const DirEntry& e) { entry_ = e; }
    // Reads a whole entry; false, and nothing changed, for fewer than 30 bytes.
    [[nodiscard]] bool readEntry(std::string_view data);

  private:
    DirEntry entry_;
};

#undef LUMI_DIR_ENTRY_FIELD

}  // namespace lumi
