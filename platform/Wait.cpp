/*
 * Waits by polling: each round runs the idle hook, tests the condition and sleeps for the poll
 * interval, or for the time left if that is shorter.
 */
#include "platform/Wait.h"

#include <mutex>

#include "platform/Clock.h"

namespace lumi {
namespace {
std::mutex g_hookMutex;
std::function<void()> g_hook;
}  // namespace

void setIdleHook(std::function<void()> hook) {
    std::lock_guard l(g_hookMutex);
    g_hook = std::move(hook);
}

void doEvents() {
    std::function<void()> hook;
    {
        std::lock_guard l(g_hookMutex);
        // The hook runs from a copy, after the lock is released, so it may call doEvents or
        // setIdleHook itself without deadlock.
        hook = g_hook;
    }
    if (hook) hook();
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
               std::chrono::milliseconds poll) {
    auto& c = clock();
    const auto deadline = c.steadyNow() + timeout;
    while (true) {
        doEvents();
        // Tested before the deadline, so even a zero timeout gets one test.
        if (done()) return true;
        auto now = c.steadyNow();
        if (now >= deadline) return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        c.sleepFor(std::min(poll, left));
    }
}

void waitMilliseconds(int ms) {
    waitUntil([] { return false; }, std::chrono::milliseconds(ms));
}

}  // namespace lumi
