#pragma once

// Waits that keep windows alive. Where the system waits in a polling loop
// that lets window messages run, it calls doEvents(); windowed programs set
// the idle hook to process pending events (see QtPlatform.h), programs without
// windows leave it empty. Waits sleep between polls through the suite's clock,
// so a test with a ManualClock does not really wait.

#include <chrono>
#include <functional>

namespace lumi {

void setIdleHook(std::function<void()> hook);
// Runs the idle hook once (DoEvents).
void doEvents();

// Polls `done` until it is true or `timeout` has passed on the suite's clock,
// running the idle hook and sleeping `poll` between polls. True when `done`
// became true.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
               std::chrono::milliseconds poll = std::chrono::milliseconds(10));

// Waits `ms` milliseconds while keeping windows alive.
void waitMilliseconds(int ms);

}  // namespace lumi
