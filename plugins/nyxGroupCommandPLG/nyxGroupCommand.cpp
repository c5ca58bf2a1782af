/*
 * Opens the Group Command window modally from both plug-in entry points, which ignore the objects
 * they are given.
 */
#include "plugins/nyxGroupCommandPLG/nyxGroupCommand.h"

#include "core/settings/SettingsInfoClass.h"
#include "plugins/nyxGroupCommandPLG/dlgGroupCommand.h"

namespace lumi {

namespace {

// Built on first use and shared by all plug-in objects; each new one reads the file into it again.
SettingsInfoClass& librarySettings() {
    static SettingsInfoClass settings;
    return settings;
}

}  // namespace

nyxGroupCommand::nyxGroupCommand() : PluginShell(plugins::ShellLibrary::GroupCommand) {
    librarySettings().GetSettingsFromDisk("LumicueLite.ini");
}

void nyxGroupCommand::StartPlugin(QObject*& /*bActive*/) { (void)ShowGroupCommand(); }

void nyxGroupCommand::StartFrameFeature(QObject*& /*fMyFrm*/) { (void)ShowGroupCommand(); }

QString nyxGroupCommand::ShowGroupCommand() {
    dlgGroupCommand window;
    window.LoadData();
    window.exec();
    return QStringLiteral("True");
}

}  // namespace lumi
