// Directory records (CMD 8).

#include <algorithm>
#include <utility>

#include "platform/Error.h"
#include "transmission/protocol/DirEntry.h"
#include "transmission/protocol/WireBytes.h"
#include "transmission/protocol/classDIR_ALL.h"
#include "transmission/protocol/classDIR_FILE.h"
#include "transmission/protocol/classDIR_FIRST.h"
#include "transmission/protocol/classDIR_NEXT.h"

namespace lumi {

namespace {
constexpr std::size_t kEntrySize = 30;
// An indexed entry is accepted only with its frame tail behind it, so classDIR_ALL asks for 33
// bytes where the other records ask for 30.
constexpr std::size_t kFrameTail = 3;  // DLE, ETX and the check byte
}  // namespace

bool readDirEntry(std::string_view data, DirEntry& entry) {
    if (data.size() < kEntrySize) return false;
    wire::Reader r(data);
    entry.stat = r.byte(0);
    entry.page = r.byte(1);
    entry.lp = r.int16(2);
    entry.offset = r.int16(4);
    // The name takes offsets 6 to 18 with its NULs kept, so the size starts at 19. Each caller
    // trims the name in its own way, or not at all.
    entry.fname = r.raw(6, 13);
    entry.size = r.int32(19);
    entry.hour = r.byte(23);
    entry.min = r.byte(24);
    entry.sec = r.byte(25);
    entry.mon = r.byte(26);
    entry.mday = r.byte(27);
    entry.year = r.byte(28);
    entry.Reserved1 = r.byte(29);
    return true;
}

bool DirEntryRecord::readEntry(std::string_view data) {
    DirEntry e;
    if (!readDirEntry(data, e)) return false;
    assign(e);
    return true;
}

bool classDIR_FIRST::GetDataFromString(std::string_view sData) { return readEntry(sData); }

bool classDIR_NEXT::GetDataFromString(std::string_view sData) { return readEntry(sData); }

bool classDIR_FILE::GetDataFromString(std::string_view sData) {
    DirEntry e;
    if (!readDirEntry(sData, e)) {
        // A short answer still returns true: the caller learns of the failure from CMDFailed_, and
        // the earlier entry is kept.
        CMDFailed_ = true;
        return true;
    }
    // Every NUL is removed, not only the trailing ones: A, NUL, B becomes AB, where the cut in
    // classDIR_ALL would leave A.
    e.fname.erase(std::remove(e.fname.begin(), e.fname.end(), '\0'), e.fname.end());
    assign(e);
    CMDFailed_ = false;
    return true;
}

void classDIR_ALL::num_entries(std::int16_t count) {
    numEntries_ = count;
    if (count > 0) entries_.resize(static_cast<std::size_t>(count));
}

const DirEntry& classDIR_ALL::entry(std::int16_t EntryNum) const {
    return entryAt(entries_, EntryNum, 1);
}

DirEntry& classDIR_ALL::entry(std::int16_t EntryNum) { return entryAt(entries_, EntryNum, 1); }

bool classDIR_ALL::GetDataFromString(std::int16_t EntryNum, std::string_view sData) {
    if (sData.size() < kEntrySize + kFrameTail) return false;
    // Entries are numbered from 1. An unknown number gives false here, so the throwing entry()
    // below is reached only with a valid one.
    if (EntryNum < 1 || static_cast<std::size_t>(EntryNum) > entries_.size()) return false;
    DirEntry e;
    static_cast<void>(readDirEntry(sData, e));  // the size was checked above
    e.fname = wire::cutAtNul(e.fname);
    entry(EntryNum) = std::move(e);
    return true;
}

}  // namespace lumi
