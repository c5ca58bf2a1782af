/*
 * Counts separately in each thread, so two threads can return equal numbers.
 */
#include "core/settings/ClassIDGenerator.h"

namespace lumi {

int32_t GetNextClassDebugID() {
    thread_local int32_t counter = 0;
    return ++counter;
}

}  // namespace lumi
