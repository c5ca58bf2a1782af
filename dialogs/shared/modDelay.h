#pragma once

#include <cstdint>

namespace lumi {

// Waits the given seconds while the process's windows stay responsive (the
// idle hook runs between polls). 0 or less returns at once. A count whose
// milliseconds do not fit 32 bits throws VbError(6).
void WaitSeconds(int32_t seconds);

}  // namespace lumi
