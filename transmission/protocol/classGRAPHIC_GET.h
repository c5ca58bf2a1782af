#pragma once

// A block record of the same form as the following-block record; no command
// uses it.

#include <cstdint>
#include <string>

#include "transmission/protocol/BlockStore.h"

namespace lumi {

class classGRAPHIC_GET : public BlockStore {
  public:
    // `blocknum` as two bytes, low byte first, then the first FileBlockSize()
    // bytes of that block. Throws VbError(9) for a block outside the store.
    std::string GetStringFromData(std::int16_t blocknum) const;

    // Throw VbError(9) for a block outside the store.
    std::string Data(std::int16_t blocknum) const { return block(blocknum); }
    void Data(std::int16_t blocknum, std::string data) { setBlock(blocknum, std::move(data)); }
};

}  // namespace lumi
