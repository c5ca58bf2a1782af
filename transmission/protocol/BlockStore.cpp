/*
 * Keeps block texts in a map by number and builds the wire form of one block. The count must be
 * set first, since every block access goes through check(). A valid number without an entry reads
 * as empty, while an invalid one throws.
 */
#include "transmission/protocol/BlockStore.h"

#include <algorithm>

#include "platform/Error.h"
#include "transmission/protocol/FileBlockSize.h"
#include "transmission/protocol/WireBytes.h"

namespace lumi {

std::int16_t BlockStore::TotalBlocks() const {
    if (total_ > 32767 || total_ < -32768) throw VbError(kErrOverflow);
    return static_cast<std::int16_t>(total_);
}

void BlockStore::TotalBlocksEx(std::int32_t count) {
    if (count < -1) throw VbError(kErrSubscript);
    total_ = count;
    sized_ = true;
    // With a count of 3, blocks 0 to 4 stay and those from 5 up are erased.
    blocks_.erase(blocks_.upper_bound(count + 1), blocks_.end());
}

void BlockStore::check(std::int32_t number) const {
    if (!sized_ || number < 0 || number > total_ + 1) throw VbError(kErrSubscript);
}

const std::string& BlockStore::block(std::int32_t number) const {
    // Static because a reference to it is returned and must outlive the call.
    static const std::string empty;
    check(number);
    const auto it = blocks_.find(number);
    return it == blocks_.end() ? empty : it->second;
}

std::string BlockStore::takeBlock(std::int32_t number) {
    check(number);
    const auto it = blocks_.find(number);
    if (it == blocks_.end()) return {};
    std::string data = std::move(it->second);
    blocks_.erase(it);
    return data;
}

void BlockStore::setBlock(std::int32_t number, std::string data) {
    check(number);
    blocks_[number] = std::move(data);
}

std::string BlockStore::blockString(std::int32_t wireNumber, std::int32_t dataBlock) const {
    std::string out;
    blockString(wireNumber, dataBlock, out);
    return out;
}

void BlockStore::blockString(std::int32_t wireNumber, std::int32_t dataBlock,
                             std::string& out) const {
    const std::string& data = block(dataBlock);
    out.clear();
    // Number 258 goes out as 02h 01h.
    out += static_cast<char>(wireNumber & 0xFF);
    out += static_cast<char>((wireNumber >> 8) & 0xFF);
    // A negative block size is raised to 0 before the cast, which would otherwise turn it into a
    // huge length.
    const std::size_t take = std::min<std::size_t>(
        data.size(), static_cast<std::size_t>(std::max<int>(FileBlockSize(), 0)));
    out.append(data, 0, take);
}

}  // namespace lumi
