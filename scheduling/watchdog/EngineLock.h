#pragma once

// The scheduler engine's single-instance lock: a lock file in the user's
// runtime folder that the running engine holds. The watchdog reads it to tell
// whether an engine runs, whether or not it shows a window.

#include <QLockFile>
#include <memory>
#include <string>

namespace lumi::engine {

// "L3_Display_Scheduler.lock" in the runtime folder (XDG_RUNTIME_DIR, else a
// private temporary folder).
std::string engineLockPath();

class EngineLock {
  public:
    explicit EngineLock(const std::string& path = engineLockPath());
    // True when this is the only engine (the lock is held until destruction).
    [[nodiscard]] bool acquire();

  private:
    std::string path_;
    std::unique_ptr<QLockFile> lock_;
};

// True when a live process holds the lock at `path`.
bool engineLockHeld(const std::string& path = engineLockPath());

}  // namespace lumi::engine
