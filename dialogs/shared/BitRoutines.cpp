/*
 * Replaces a right shift by a signed division, which rounds toward zero.
 */
#include "dialogs/shared/BitRoutines.h"

#include "platform/Error.h"

namespace lumi {

int32_t ShiftRight(int32_t value, uint8_t count) {
    if (count >= 31) throw VbError(kErrOverflow);
    return value / (int32_t{1} << count);
}

}  // namespace lumi
