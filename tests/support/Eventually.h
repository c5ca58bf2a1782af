#pragma once

// The one wait of the tests: polls a condition until it holds or the limit
// passes (pending Qt events are processed between polls when there is an
// application object). Never a fixed sleep in a test.

#include <chrono>
#include <functional>

namespace lumi::test {

// True as soon as `done` holds; false when it still does not after `limit`.
bool eventually(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::milliseconds(3000));

}  // namespace lumi::test
