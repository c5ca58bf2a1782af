#pragma once

// Number of file bytes per transfer block: 1000, or 16000 when the connected
// display is the PC display player. Kept once per thread; set when a link
// opens, read by the block records and the file transfers.

#include <cstdint>

namespace lumi {

std::int16_t FileBlockSize();
void FileBlockSize(std::int16_t bytes);

}  // namespace lumi
