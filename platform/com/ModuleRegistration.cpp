/*
 * Runs a module's registration entry point on a detached thread and waits for it with a limit.
 * Each call shares a Run with its worker for the result, while one process-wide Pending counts the
 * workers that have not finished. A worker publishes its result first and lowers the count
 * afterwards, so waitForPendingRegistrations also covers workers whose caller has given up.
 * registerFolder applies this to the component modules of a folder, one after the other.
 */
#include "platform/com/ModuleRegistration.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/com/ClassRegistry.h"

namespace lumi::com {
namespace {

struct Pending {
    std::mutex m;
    std::condition_variable cv;
    int running = 0;
};
Pending& pending() {
    static auto* p = new Pending;  // detached threads may still use it at exit
    return *p;
}

// Result of one registration, guarded by m. Caller and worker own it jointly, because a caller
// that times out leaves while the worker still has to write here.
struct Run {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    bool threw = false;
    long code = kComFail;
};

}  // namespace

RegistrationOutcome runSelfRegistration(const QString& file, bool unregister,
                                        std::chrono::milliseconds wait) {
    RegistrationOutcome out;
    const QString path = QFileInfo(file).absoluteFilePath();  // what the registry will name
    bool loaded = false;
    ComModule* module = loadModule(path, &out.error, &loaded);
    if (!module) {
        // `loaded` tells a library that opened but offers no module from a file that did not open
        // at all.
        out.result = loaded ? RegistrationResult::NoEntryPoint : RegistrationResult::LoadFailed;
        return out;
    }
    auto run = std::make_shared<Run>();
    auto& p = pending();
    {
        std::lock_guard l(p.m);
        // Counted before the thread starts, so the worker's decrement cannot come first. If the
        // thread cannot be created, the handler below takes the count back.
        ++p.running;
    }
    try {
        // Captures copies only: the worker may outlive this call, so a reference to a local would
        // dangle.
        std::thread([run, module, path, unregister] {
            long code = kComFail;
            bool threw = false;
            try {
                code = unregister ? module->DllUnregisterServer(path)
                                  : module->DllRegisterServer(path);
            } catch (...) {
                threw = true;
            }
            {
                std::lock_guard l(run->m);
                run->done = true;
                run->threw = threw;
                run->code = code;
            }
            run->cv.notify_all();
            auto& pp = pending();
            {
                std::lock_guard l(pp.m);
                --pp.running;
            }
            pp.cv.notify_all();
        }).detach();
    } catch (const std::system_error& e) {
        {
            std::lock_guard l(p.m);
            --p.running;
        }
        out.result = RegistrationResult::NoEntryPoint;
        out.error = QString::fromLocal8Bit(e.what());
        return out;
    }
    std::unique_lock l(run->m);
    // The predicate covers a worker that finished before the wait began as well as spurious
    // wake-ups. The lock stays held afterwards, which protects the reads of code and threw below.
    if (!run->cv.wait_for(l, wait, [&] { return run->done; })) {
        out.result = RegistrationResult::TimedOut;
        out.error = QStringLiteral("the registration did not end in time");
        return out;
    }
    out.code = run->code;
    if (run->threw || run->code != kComOk) {
        out.result = RegistrationResult::Failed;
        out.error = run->threw ? QStringLiteral("the registration threw")
                               : QStringLiteral("the registration reported failure");
        return out;
    }
    out.result = RegistrationResult::Registered;
    return out;
}

bool isComponentModule(const QString& path) {
    // Goes by the file name's suffix, so files such as readme.txt are turned away without being
    // opened.
    if (!QLibrary::isLibrary(path)) return false;
    const QJsonObject meta = QPluginLoader(path).metaData();
    return meta.value(QStringLiteral("IID")).toString() == QStringLiteral(LUMI_COM_MODULE_IID);
}

std::vector<FolderRegistration> registerFolder(const QString& folder, bool unregister,
                                               std::chrono::milliseconds waitEach) {
    std::vector<FolderRegistration> out;
    const QDir dir(folder);
    const auto files = dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString path = file.absoluteFilePath();
        if (!isComponentModule(path)) continue;
        // A failure does not stop the loop; its outcome is listed with the others. The waits add
        // up: three modules with a limit of 10 seconds each may take 30 seconds. After a timeout
        // the next module starts while the earlier one is still running.
        out.push_back({path, runSelfRegistration(path, unregister, waitEach)});
    }
    return out;
}

int pendingRegistrations() {
    auto& p = pending();
    std::lock_guard l(p.m);
    return p.running;
}

bool waitForPendingRegistrations(std::chrono::milliseconds limit) {
    auto& p = pending();
    std::unique_lock l(p.m);
    // Returns at once when nothing is running. A registration started during the wait counts too,
    // since the condition looks at the shared total.
    return p.cv.wait_for(l, limit, [&] { return p.running == 0; });
}

}  // namespace lumi::com
