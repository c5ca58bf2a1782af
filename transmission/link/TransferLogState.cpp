/*
 * Each function returns a reference to its own thread_local, so a value set on one thread is not
 * seen by another.
 */
#include "transmission/link/TransferLogState.h"

namespace lumi {

std::int16_t& TransferLogMode() {
    thread_local std::int16_t mode = 0;
    return mode;
}

std::int16_t& CachedResponseTime() {
    thread_local std::int16_t ms = 5000;
    return ms;
}

}  // namespace lumi
