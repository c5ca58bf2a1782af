/*
 * Keeps a second copy from starting and runs the start-up steps in a fixed order. An unset step is
 * skipped, but with password protection on an unset login counts as a failed one. The privilege
 * group is recorded after the login has succeeded and before loadKrep runs; a failed login and the
 * end of the run both reset it.
 */
#include "editor/StartupSequence.h"

#include <QLockFile>
#include <QStandardPaths>
#include <filesystem>

#include "platform/Paths.h"
#include "pluginhost/users/LoginRules.h"

namespace lumi::editor {

SingleInstance::SingleInstance(const std::string& folder) {
    std::filesystem::path dir(folder);
    if (dir.empty()) {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        dir = runtime.isEmpty() ? privateTempFolder("lumicue-runtime")
                                : std::filesystem::path(runtime.toStdString());
    }
    path_ = (dir / "Lumicue_4.lock").string();
}

// Defined here because unique_ptr needs the complete QLockFile type to delete it.
SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() {
    // A repeated call must not try to lock the file this object already holds.
    if (lock_) return true;
    auto lock = std::make_unique<QLockFile>(QString::fromStdString(path_));
    // Never stale by age while its copy runs; the lock of a copy that died
    // is taken over (QLockFile checks the process).
    lock->setStaleLockTime(0);
    // A timeout of 0 gives the answer at once instead of waiting for the other copy.
    if (!lock->tryLock(0)) return false;
    lock_ = std::move(lock);
    return true;
}

StartupOutcome RunStartup(const StartupServices& s) {
    if (s.onlyCopy && !s.onlyCopy()) return StartupOutcome::AlreadyRunning;
    if (s.showSplash) s.showSplash();
    if (s.wait) s.wait(std::chrono::milliseconds(1600));
    if (s.initSettings) s.initSettings();
    if (s.loadMainWindow) s.loadMainWindow();
    if (s.closeSplash) s.closeSplash();
    std::string group = "Guest";
    if (PasswordProtectionOn()) {
        std::optional<std::string> g = s.login ? s.login() : std::nullopt;
        if (!g) {
            // A failed login leaves no privileged group behind.
            ResetCurrentPrivilegeGroup();
            if (s.closeMainWindow) s.closeMainWindow();
            return StartupOutcome::LoginFailed;
        }
        group = *g;
    }
    RecordCurrentPrivilegeGroup(group);
    if (s.loadKrep) s.loadKrep();
    return StartupOutcome::Started;
}

void EndOfRun() { ResetCurrentPrivilegeGroup(); }

}  // namespace lumi::editor
