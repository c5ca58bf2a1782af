#pragma once

// Play-order entries as they travel through the clipboard and drag and drop:
// records separated by the byte 05, each the byte 01, "PO-", then file name,
// delay, entry code and exit code joined by the byte 02. On the clipboard
// the bytes go under kPlayOrderMimeType, with the file names as plain text
// beside them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumi {

inline constexpr const char* kPlayOrderMimeType = "application/x-lumicue-playorder";

struct PlayOrderEntry {
    std::string FileName;
    std::int32_t delay = 0;
    std::int16_t prefix = 0;
    std::int16_t suffix = 0;
    bool operator==(const PlayOrderEntry&) const = default;
};

// One entry's record.
std::string PlayOrderEntryText(const PlayOrderEntry& entry);
// Records joined by the byte 05.
std::string PlayOrderText(const std::vector<PlayOrderEntry>& entries);
// Longer than 4 characters and beginning with the byte 01 and "PO-".
bool IsPlayOrderText(const std::string& text);

// One record read back: an entry; nullopt for a record of fewer than four
// fields (it inserts nothing); `bad` for a field that is no number of its
// range (reading stops there).
struct PlayOrderRecord {
    std::optional<PlayOrderEntry> entry;
    bool bad = false;
};
std::vector<PlayOrderRecord> ReadPlayOrderText(const std::string& text);

// The plain text beside the records: the file names, one a line.
std::string PlayOrderPlainText(const std::string& text);

}  // namespace lumi
