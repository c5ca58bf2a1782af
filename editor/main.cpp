// Lumicue_4: the editor.

#include <QApplication>
#include <cstdio>
#include <cstring>

#include "editor/EditorProgram.h"
#include "platform/widgets/GuardedApplication.h"
#include "platform/widgets/QtPlatform.h"

// Prints the usage text when help is asked for; otherwise it builds the application object, names
// it, installs the Qt platform layer and leaves the rest to runEditor, whose result becomes the
// exit code.
int main(int argc, char** argv) {
    // Scanned before the application object exists, so help needs no display.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(
                "usage: Lumicue_4 [Qt options] [PLAYFILE.LQ3]...\n"
                "Starts the editor (one copy per user). Each argument ending in LQ3 names a\n"
                "playfile to open; the display to work with is chosen next.\n",
                stdout);
            return 0;
        }
    lumi::GuardedApplication app(argc, argv);
    QApplication::setApplicationName("Lumicue_4");
    lumi::installQtPlatform();
    return lumi::editor::runEditor(argc, argv);
}
