// L3_Display_Scheduler: the scheduler engine, a tray program that sends the
// due playfiles of its displays.

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/widgets/GuardedApplication.h"
#include "platform/widgets/QtPlatform.h"
#include "scheduling/engine/EngineLog.h"
#include "scheduling/engine/EngineWindows.h"
#include "scheduling/engine/SchedulerEngine.h"
#include "scheduling/watchdog/EngineLock.h"

namespace {

// SIGTERM and SIGINT reach the event loop through a socket pair.
int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &c, 1);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(
                "usage: L3_Display_Scheduler [Qt options]\n"
                "Runs the scheduler engine in the tray: sends the due playfiles of the displays\n"
                "it serves, imports remote schedule files and writes the daily report. Its\n"
                "settings are in dm.ini in the program folder; the database is the setting\n"
                "LumicueLite/Database/AdminLocation.\n",
                stdout);
            return 0;
        }
    lumi::GuardedApplication app(argc, argv);
    QApplication::setApplicationName("L3_Display_Scheduler");
    QApplication::setQuitOnLastWindowClosed(false);
    lumi::installQtPlatform();
    using namespace lumi::engine;

    const std::string lockPath = engineLockPath();
    EngineLock lock(lockPath);
    if (!lock.acquire()) {
        LogEvent("application already running", 2);
        // The running engine shows its window; a window manager without a
        // tray has no other way back to it.
        if (showRunningEngine(otherStartsSocket(lockPath)))
            std::fputs("L3_Display_Scheduler: already running; its window is shown.\n", stderr);
        else
            std::fputs("L3_Display_Scheduler: already running.\n", stderr);
        return 0;
    }
    SchedulerEngine engine(makeTransmitFormLink());
    EngineProgram program(engine);
    (void)program.listenForOtherStarts(otherStartsSocket(lockPath));
    // Ended by the system: as from the tray menu, so the displays read "Turned OFF".
    std::unique_ptr<QSocketNotifier> stopNotifier;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        stopNotifier = std::make_unique<QSocketNotifier>(signalPipe[1], QSocketNotifier::Read);
        QObject::connect(stopNotifier.get(), &QSocketNotifier::activated, &engine, [&engine] {
            char c = 0;
            [[maybe_unused]] const ssize_t n = ::read(signalPipe[1], &c, 1);
            engine.requestExit();  // Main_exit ends the event loop
        });
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &sa, nullptr);
        ::sigaction(SIGINT, &sa, nullptr);
    }
    if (!engine.start()) return 0;
    program.showAtStart();
    if (engine.ended()) return 0;
    return app.exec();
}
