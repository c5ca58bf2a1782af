#pragma once

// The editor's start: one running copy, the splash, the settings, the main
// window loaded hidden, the login when password protection is on, the user's
// group published for the other programs, then LoadKrep. The steps are
// injected so that tests run the sequence without windows.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLockFile;

namespace lumi::editor {

// One running editor per user: a lock file in the runtime folder.
class SingleInstance {
  public:
    // `folder` empty: the user's runtime folder (XDG_RUNTIME_DIR, else a
    // private temporary folder).
    explicit SingleInstance(const std::string& folder = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    // True when this is the only copy (the lock is held until destruction).
    [[nodiscard]] bool acquire();
    std::string lockPath() const { return path_; }

  private:
    std::string path_;
    std::unique_ptr<QLockFile> lock_;
};

struct StartupServices {
    std::function<bool()> onlyCopy;  // the single-instance test
    std::function<void()> showSplash;
    std::function<void(std::chrono::milliseconds)> wait;
    std::function<void()> initSettings;
    std::function<void()> loadMainWindow;  // loaded, hidden
    std::function<void()> closeSplash;
    // The login dialog; the user's group, or nullopt when cancelled or failed.
    std::function<std::optional<std::string>()> login;
    std::function<void()> closeMainWindow;
    std::function<void()> loadKrep;
};

enum class StartupOutcome { AlreadyRunning, LoginFailed, Started };

StartupOutcome RunStartup(const StartupServices& services);

// What the editor's end leaves for the other programs: the current group
// back to "Guest".
void EndOfRun();

}  // namespace lumi::editor
