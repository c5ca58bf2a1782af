/*
 * Waits on a condition that is never met, so the time limit ends the wait.
 */
#include "dialogs/shared/modDelay.h"

#include <chrono>
#include <limits>

#include "platform/Error.h"
#include "platform/Wait.h"

namespace lumi {

void WaitSeconds(int32_t seconds) {
    if (seconds <= 0) return;
    const int64_t ms = int64_t{seconds} * 1000;
    // 2147483 seconds still fit, 2147484 do not.
    if (ms > std::numeric_limits<int32_t>::max()) throw VbError(kErrOverflow);
    waitUntil([] { return false; }, std::chrono::milliseconds(ms));
}

}  // namespace lumi
