#pragma once

// The following blocks of a file sent to a display (CMD 2 FNC 0).

#include <cstdint>
#include <string>

#include "transmission/protocol/BlockStore.h"

namespace lumi {

class classGRAPHIC_REC_FLWBLK : public BlockStore {
  public:
    // Throw VbError(9) for a block outside the store.
    std::string Data(std::int16_t block) const { return BlockStore::block(block); }
    void Data(std::int16_t block, std::string data) { setBlock(block, std::move(data)); }
    // Empties a block and hands back its data (its room can be used again).
    std::string TakeData(std::int16_t block) { return takeBlock(block); }
    std::string DataEx(std::int32_t block) const { return BlockStore::block(block); }
    void DataEx(std::int32_t block, std::string data) { setBlock(block, std::move(data)); }
    // Empties a block and hands back its data (its room can be used again).
    std::string TakeDataEx(std::int32_t block) { return takeBlock(block); }

    // The block number as handed (two bytes, low byte first; the caller hands
    // 0 for the last block), then the first FileBlockSize() bytes of the block.
    // Throws VbError(9) for a block outside the store.
    std::string GetStringFromData(std::int16_t block) const;
    // The same written into `out`, which keeps its room.
    void GetStringFromData(std::int16_t block, std::string& out) const;

    // As GetStringFromData; a block number n above FFFFh goes on the wire as
    // ((n - 10000h) mod FFFEh) + 2, so numbers run 1..FFFFh, then 2, 3, ...
    // The data always come from block n.
    std::string GetStringFromDataEx(std::int32_t block) const;
    // The same written into `out`, which keeps its room.
    void GetStringFromDataEx(std::int32_t block, std::string& out) const;
};

}  // namespace lumi
