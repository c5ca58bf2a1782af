#pragma once

#include <cstdint>

namespace lumi {

// The next instance debug number of this thread: 1, 2, 3, ...
int32_t GetNextClassDebugID();

}  // namespace lumi
