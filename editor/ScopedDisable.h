#pragma once

// Switches something off for the length of a scope and on again when the
// scope ends, also when what runs in between throws: the main window or a
// document disabled around a modal window, the busy state of a refresh.

#include <functional>
#include <utility>

namespace lumi::editor {

class ScopedDisable {
  public:
    // `set(false)` now, `set(true)` at the end; an empty function does nothing.
    explicit ScopedDisable(std::function<void(bool enabled)> set) : set_(std::move(set)) {
        if (set_) set_(false);
    }
    ~ScopedDisable() {
        if (set_) set_(true);
    }
    ScopedDisable(const ScopedDisable&) = delete;
    ScopedDisable& operator=(const ScopedDisable&) = delete;

  private:
    std::function<void(bool enabled)> set_;
};

}  // namespace lumi::editor
