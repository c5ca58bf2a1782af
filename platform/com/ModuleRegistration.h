#pragma once

// Self-registration of a module: its registration entry point runs on a
// worker thread while the caller waits a bounded time. A registration still
// running when the wait ends keeps going; its module stays loaded.

#include <QString>
#include <chrono>
#include <vector>

namespace lumi::com {

enum class RegistrationResult {
    Registered,    // the entry point returned kComOk within the wait
    LoadFailed,    // the file is no loadable library
    NoEntryPoint,  // the library exports no ComModule
    Failed,        // the entry point reported failure or threw
    TimedOut,      // the wait ended first
};

struct RegistrationOutcome {
    RegistrationResult result = RegistrationResult::LoadFailed;
    long code = 0;  // the entry point's result, when it returned in time
    QString error;
};

// Runs DllRegisterServer (DllUnregisterServer when `unregister`) of the module
// at `path`, waiting at most `wait`.
RegistrationOutcome runSelfRegistration(const QString& path, bool unregister,
                                        std::chrono::milliseconds wait);

// One module of a folder and how its registration went.
struct FolderRegistration {
    QString path;
    RegistrationOutcome outcome;
};

// Runs the registration (or unregistration) of every component module in the
// folder (not its sub-folders), in name order; libraries that are no
// component module (no Qt plug-in of this suite's interface) are passed over.
std::vector<FolderRegistration> registerFolder(const QString& folder, bool unregister,
                                               std::chrono::milliseconds waitEach);
// True when the file is a Qt plug-in that declares itself a component module
// (read from its metadata without loading it).
bool isComponentModule(const QString& path);

// Number of registrations still running after their wait ended.
int pendingRegistrations();
// Blocks until every such registration has ended (process shut-down, tests);
// false when `limit` passed first.
[[nodiscard]] bool waitForPendingRegistrations(std::chrono::milliseconds limit);

}  // namespace lumi::com
