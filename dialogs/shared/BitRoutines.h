#pragma once

#include <cstdint>

namespace lumi {

// value divided by 2 to the power count, truncated toward zero (-5 by 1
// gives -2). Counts 0 to 30; 31 or more throws VbError(6).
int32_t ShiftRight(int32_t value, uint8_t count);

}  // namespace lumi
