#pragma once

// The numbered block texts of a file transfer record: block numbers 0 to the
// count + 1 once a count has been set. Only blocks that were written are kept.

#include <cstdint>
#include <map>
#include <string>

namespace lumi {

class BlockStore {
  public:
    // The count as an Integer; throws VbError(6) when it is above 32767.
    std::int16_t TotalBlocks() const;
    // Stores the count and drops blocks above count + 1; throws VbError(9) for
    // a count below -1.
    void TotalBlocks(std::int16_t count) { TotalBlocksEx(count); }
    std::int32_t TotalBlocksEx() const { return total_; }
    void TotalBlocksEx(std::int32_t count);

  protected:
    // Throw VbError(9) for a block number outside 0 to count + 1, or before a
    // count was set.
    const std::string& block(std::int32_t number) const;
    void setBlock(std::int32_t number, std::string data);
    // Empties block `number` and hands back what it held.
    std::string takeBlock(std::int32_t number);
    // Block number (two bytes, low byte first) and the first FileBlockSize()
    // bytes of block `dataBlock`.
    std::string blockString(std::int32_t wireNumber, std::int32_t dataBlock) const;
    // The same written into `out`, which keeps its room.
    void blockString(std::int32_t wireNumber, std::int32_t dataBlock, std::string& out) const;

  private:
    void check(std::int32_t number) const;

    std::int32_t total_ = 0;
    bool sized_ = false;
    std::map<std::int32_t, std::string> blocks_;
};

}  // namespace lumi
