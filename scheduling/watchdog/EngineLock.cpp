/*
 * Guards the engine's single instance with a lock file and answers, from another process, whether
 * a live engine holds it. Both sides default to the same path, so they meet only when they see the
 * same runtime folder. The query never takes the lock: it reads the process id stored in the file
 * and asks the system about that process.
 */
#include "scheduling/watchdog/EngineLock.h"

#include <signal.h>

#include <QStandardPaths>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Paths.h"

namespace lumi::engine {

std::string engineLockPath() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const std::filesystem::path dir = runtime.isEmpty()
                                          ? privateTempFolder("lumicue-runtime")
                                          : std::filesystem::path(runtime.toStdString());
    return (dir / "L3_Display_Scheduler.lock").string();
}

EngineLock::EngineLock(const std::string& path) : path_(path) {}

bool EngineLock::acquire() {
    if (lock_) return true;
    auto lock = std::make_unique<QLockFile>(QString::fromStdString(path_));
    // Never stale by age while its engine runs; a dead engine's lock is taken over.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) return false;
    // Kept only after success, so a set lock_ means the lock is held and a failed call can simply
    // be repeated.
    lock_ = std::move(lock);
    return true;
}

bool engineLockHeld(const std::string& path) {
    QLockFile probe(QString::fromStdString(path));
    qint64 pid = 0;
    QString host, app;
    if (!probe.getLockInfo(&pid, &host, &app) || pid <= 0) return false;
    // Signal 0 delivers nothing and only tests for the process; EPERM means it exists but belongs
    // to another user.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
    // A process that ended but was not yet collected holds nothing.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // The program name stands in parentheses and may hold spaces or ')' itself, so the state
    // letter is counted from the last ')': in "12 (a) b) Z 1" it is the Z two places on.
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

}  // namespace lumi::engine
