// Play-order records (CMD 7).

#include <utility>

#include "platform/Error.h"
#include "transmission/protocol/PlayOrderEntries.h"
#include "transmission/protocol/WireBytes.h"
#include "transmission/protocol/classPLAY_DESC_READ.h"
#include "transmission/protocol/classPLAY_DESC_WRITE.h"
#include "transmission/protocol/classPLAY_GET_NEXT.h"
#include "transmission/protocol/classPLAY_POLL.h"
#include "transmission/protocol/classPLAY_RESTART.h"

namespace lumi {

namespace {
constexpr std::size_t kNameWidth = 13;
constexpr std::size_t kDescriptorWidth = 256;
}  // namespace

void PlayOrderEntries::num_entries(std::int16_t count) {
    if (count < 0) throw VbError(kErrSubscript);
    numEntries_ = count;
    // One more than the count, because index 0 exists beside the play order: a count of 3 gives
    // indexes 0 to 3.
    entries_.resize(static_cast<std::size_t>(count) + 1);
}

const PlayOrderEntries::Entry& PlayOrderEntries::entry(std::int16_t EntryNum) const {
    return entryAt(entries_, EntryNum, 0);
}

PlayOrderEntries::Entry& PlayOrderEntries::entry(std::int16_t EntryNum) {
    return entryAt(entries_, EntryNum, 0);
}

std::string PlayOrderEntries::encode() const {
    std::string out;
    wire::putLoHi(out, numEntries_);
    // Entry 0 is never sent. Three entries make 2 + 3 * 21 = 65 bytes.
    for (std::int16_t i = 1; i <= numEntries_; ++i) {
        const Entry& e = entry(i);
        wire::putFixedName(out, e.FileName, kNameWidth);
        wire::putLong(out, e.delay);
        wire::putLoHi(out, e.prefix);
        wire::putLoHi(out, e.suffix);
    }
    return out;
}

bool classPLAY_GET_NEXT::GetDataFromString(std::int16_t EntryNum, std::string_view sData) {
    if (sData.size() < 23) return false;
    // Tested here so that an unknown index gives false, as entry() would throw for it. Index 0
    // passes once a count has been set.
    if (!hasEntry(EntryNum)) return false;
    wire::Reader r(sData);
    Entry& e = entry(EntryNum);
    // The first two bytes are skipped. The rest has the layout of an encoded entry: name at 2 to
    // 14, delay at 15, prefix at 19, suffix at 21.
    e.FileName = r.cut(2, kNameWidth);
    e.delay = r.int32(15);
    e.prefix = r.int16(19);
    e.suffix = r.int16(21);
    return true;
}

std::string classPLAY_RESTART::GetStringFromData() const { return wire::byteString(loopctr_); }

bool classPLAY_POLL::GetDataFromString(std::string_view sData) {
    // Offsets 0 to 3 are read, so at least four bytes are needed.
    if (sData.size() <= 3) return false;
    wire::Reader r(sData);
    play_loaded_ = r.byte(0);
    playing_ = r.byte(1);
    default_loaded_ = r.byte(2);
    default_enabled_ = r.byte(3);
    return true;
}

std::string classPLAY_DESC_WRITE::GetStringFromData() const {
    std::string out;
    // Cut before padding, so a descriptor of 300 characters gives its first 256 and a short one is
    // filled up.
    wire::putPadded(out, std::string_view(descriptor_).substr(0, kDescriptorWidth),
                    kDescriptorWidth);
    return out;
}

bool classPLAY_DESC_READ::GetDataFromString(std::string_view sData) {
    // An empty answer keeps the old descriptor.
    if (sData.empty()) return false;
    descriptor_ = std::string(sData.substr(0, kDescriptorWidth));
    return true;
}

}  // namespace lumi
