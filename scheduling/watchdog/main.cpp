// SchedulerWatchdog: keeps the scheduler engine running. Finds the engine
// program near its own (FindEngineNear) and, every 15
// seconds on the suite's clock, starts it detached unless an engine holds
// its single-instance lock.

#include <QCoreApplication>
#include <QProcess>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/Clock.h"
#include "scheduling/watchdog/EngineLock.h"
#include "scheduling/watchdog/Watchdog.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(
                "usage: SchedulerWatchdog\n"
                "Finds L3_Display_Scheduler below this program's folder (else beside that\n"
                "folder, as in the build tree) and starts it every 15 seconds unless an engine\n"
                "runs.\n",
                stdout);
            return 0;
        }
    QCoreApplication app(argc, argv);
    namespace fs = std::filesystem;
    // The folder of this program as it was started (a link keeps its folder).
    const fs::path self = fs::absolute(fs::path(argv[0]));
    lumi::watchdog::Found found;
    (void)lumi::watchdog::FindEngineNear(self.parent_path().string(), found);
    while (true) {
        if (!lumi::engine::engineLockHeld() && !found.path.empty()) {
            // A failed start is not reported; the next round tries again.
            if (QProcess::startDetached(QString::fromStdString(found.path), {},
                                        QString::fromStdString(found.folder))) {
                std::printf("started %s\n", found.path.c_str());
                std::fflush(stdout);
            }
        }
        lumi::clock().sleepFor(std::chrono::milliseconds(15000));
    }
}
