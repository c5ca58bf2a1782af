// LinkTester: every display command of the transmission control by hand.

#include <QApplication>
#include <cstdio>
#include <cstring>

#include "platform/widgets/GuardedApplication.h"
#include "platform/widgets/QtPlatform.h"
#include "tools/LinkTester/dlgTestChoice.h"

int main(int argc, char** argv) {
    // The scan for help runs before any application object is built, so the usage text prints and
    // the process ends with 0 even where no window system is available.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(
                "usage: LinkTester [Qt options]\n"
                "Opens the link tester: choose a panel, connect to a display (a serial\n"
                "port, a modem or a network address such as the player ZQX on its TCP\n"
                "port) and send every display command by hand.\n",
                stdout);
            return 0;
        }
    // Qt needs the application object before the first widget is built, so the chooser comes after
    // it.
    lumi::GuardedApplication app(argc, argv);
    QApplication::setApplicationName("LinkTester");
    lumi::installQtPlatform();
    lumi::linktester::dlgTestChoice choice;
    choice.show();
    return app.exec();
}
