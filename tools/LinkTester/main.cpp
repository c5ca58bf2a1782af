// LinkTester: every display command of the transmission control by hand.

#include <QApplication>

#include "platform/widgets/QtPlatform.h"
#include "tools/LinkTester/dlgTestChoice.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("LinkTester");
    lumi::installQtPlatform();
    lumi::linktester::dlgTestChoice choice;
    choice.show();
    return app.exec();
}
