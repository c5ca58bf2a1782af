#include "plugins/nyxFileManagement/nyxFileManagerPLG.h"

#include "plugins/nyxFileManagement/dlgFileManager.h"

namespace lumi {

const plugin::PluginTexts& fileManagerTexts() {
    static const plugin::PluginTexts texts{QStringLiteral("nyxFileManagement.nyxFileManagerPLG"),
                                           QStringLiteral("Display File Manager"),
                                           QStringLiteral("Display File Manager")};
    return texts;
}

nyxFileManagerPLG::nyxFileManagerPLG() : PluginBase(kFileManagementProject, fileManagerTexts()) {}

void nyxFileManagerPLG::StartPlugin(QObject*& /*bActive*/) {
    dlgFileManager window;
    window.exec();
}

void nyxFileManagerPLG::StartFrameFeature(QObject*& /*fMyFrm*/) {}

void nyxFileManagerPLG::StartPreTransmit(QObject*& /*nyxObject*/, QObject*& /*pFile*/) {}

}  // namespace lumi
