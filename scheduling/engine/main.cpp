// L3_Display_Scheduler: the scheduler engine, a tray program that sends the
// due playfiles of its displays.

#include <QApplication>
#include <QFileDialog>

#include "platform/qt/QtText.h"
#include "platform/widgets/QtPlatform.h"
#include "scheduling/engine/EngineLog.h"
#include "scheduling/engine/EngineWindows.h"
#include "scheduling/engine/SchedulerEngine.h"
#include "scheduling/watchdog/EngineLock.h"

int main(int argc, char** argv) {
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
    EngineHooks hooks;
    // The program's hooks, with the database chooser added.
    {
        const auto tray = [&program](TrayIcon icon, bool on) {
            program.tray().setIcon(static_cast<int>(icon), on);
        };
        hooks.tray = tray;
        hooks.stateChanged = [&program] {
            if (program.mainWindow() && program.mainWindow()->isVisible()) program.mainWindow()->refresh();
        };
        hooks.quit = [] { QApplication::quit(); };
        hooks.chooseDatabase = [] {
            return lumi::fromQString(
                QFileDialog::getOpenFileName(nullptr, {}, {}, "DataBase (*.mdb);;*.mdb"));
        };
    }
    engine.setHooks(hooks);
    if (!engine.start()) return 0;
    program.showAtStart();
    if (engine.ended()) return 0;
    return app.exec();
}
