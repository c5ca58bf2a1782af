/*
 * Runs the file manager window on the stack, so StartPlugin returns after the user has closed it.
 */
#include "plugins/nyxFileManagement/nyxFileManagerPLG.h"

#include "plugins/nyxFileManagement/dlgFileManager.h"

namespace lumi {

nyxFileManagerPLG::nyxFileManagerPLG() : PluginShell(plugins::ShellLibrary::FileManager) {}

void nyxFileManagerPLG::StartPlugin(QObject*& /*bActive*/) {
    dlgFileManager window;
    window.exec();
}

}  // namespace lumi
