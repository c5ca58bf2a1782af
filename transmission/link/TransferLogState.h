#pragma once

// Values the engine shares with the file transfer, kept once per thread.

#include <cstdint>

namespace lumi {

// 0 normal; once a file transfer by name has started, 1 when the debug log
// is on and 2 when it is off (then most data lines are not logged and the
// engine uses CachedResponseTime).
std::int16_t& TransferLogMode();
// The reply wait in milliseconds cached when that transfer started.
std::int16_t& CachedResponseTime();

}  // namespace lumi
