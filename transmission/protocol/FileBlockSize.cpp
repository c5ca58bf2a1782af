/*
 * Holds one value per thread, 1000 until set; other threads keep theirs.
 */
#include "transmission/protocol/FileBlockSize.h"

namespace lumi {

namespace {
thread_local std::int16_t blockSize = 1000;
}

std::int16_t FileBlockSize() { return blockSize; }
void FileBlockSize(std::int16_t bytes) { blockSize = bytes; }

}  // namespace lumi
