#pragma once

// Self-registration of a module: its registration entry point runs on a
// worker thread while the caller waits a bounded time. A registration still
// running when the wait ends keeps going; its module stays loaded.

#include <QString>
#include <chrono>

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

// Number of registrations still running after their wait ended.
int pendingRegistrations();
// Blocks until every such registration has ended (process shut-down, tests);
// false when `limit` passed first.
[[nodiscard]] bool waitForPendingRegistrations(std::chrono::milliseconds limit);

}  // namespace lumi::com
