#pragma once

// The one wait of the tests: polls a condition until it holds or the limit
// passes (pending Qt events are processed between polls when there is an
// application object). Never a fixed sleep in a test.

#include <chrono>
#include <functional>

namespace lumi::test {

// True as soon as `done` holds; false when it still does not after `limit`.
// `every` is the pause between polls (longer for a condition that asks a peer).
bool eventually(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(60),
                std::chrono::milliseconds every = std::chrono::milliseconds(2));

}  // namespace lumi::test
