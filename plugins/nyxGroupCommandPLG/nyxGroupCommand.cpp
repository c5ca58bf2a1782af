#include "plugins/nyxGroupCommandPLG/nyxGroupCommand.h"

#include "core/settings/SettingsInfoClass.h"
#include "plugins/nyxGroupCommandPLG/dlgGroupCommand.h"

namespace lumi {

namespace {

SettingsInfoClass& librarySettings() {
    static SettingsInfoClass settings;
    return settings;
}

}  // namespace

const plugin::PluginTexts& groupTexts() {
    static const plugin::PluginTexts texts{QStringLiteral("nyxGroupCommandPLG.nyxGroupCommand"),
                                           QString::fromLatin1(kGroupDescription),
                                           QStringLiteral("Group Command")};
    return texts;
}

nyxGroupCommand::nyxGroupCommand() : PluginBase(kGroupProject, groupTexts()) {
    librarySettings().GetSettingsFromDisk("LumicueLite.ini");
}

void nyxGroupCommand::StartPlugin(QObject*& /*bActive*/) { (void)ShowGroupCommand(); }

void nyxGroupCommand::StartFrameFeature(QObject*& /*fMyFrm*/) { (void)ShowGroupCommand(); }

void nyxGroupCommand::StartPreTransmit(QObject*& /*nyxObject*/, QObject*& /*pFile*/) {}

QString nyxGroupCommand::ShowGroupCommand() {
    dlgGroupCommand window;
    window.LoadData();
    window.exec();
    return QStringLiteral("True");
}

}  // namespace lumi
