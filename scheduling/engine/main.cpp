// L3_Display_Scheduler: the scheduler engine, a tray program that sends the
// due playfiles of its displays.

#include <QApplication>
#include <cstdio>
#include <cstring>

#include "platform/widgets/QtPlatform.h"
#include "scheduling/engine/EngineLog.h"
#include "scheduling/engine/EngineWindows.h"
#include "scheduling/engine/SchedulerEngine.h"
#include "scheduling/watchdog/EngineLock.h"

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
    QApplication app(argc, argv);
    QApplication::setApplicationName("L3_Display_Scheduler");
    QApplication::setQuitOnLastWindowClosed(false);
    lumi::installQtPlatform();
    using namespace lumi::engine;

    EngineLock lock;
    if (!lock.acquire()) {
        LogEvent("application already running", 2);
        return 0;
    }
    SchedulerEngine engine(makeTransmitFormLink());
    EngineProgram program(engine);
    if (!engine.start()) return 0;
    program.showAtStart();
    if (engine.ended()) return 0;
    return app.exec();
}
