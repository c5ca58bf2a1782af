/*
 * Supplies the identity, catalogue texts and class table of each plug-in library from one static
 * table. The enum value picks a row, and the ProgID, the texts, the PluginShell constructor and
 * the module's class entries are all derived from it, so a name is changed in one place.
 */
#include "plugins/shared/PluginShell.h"

namespace lumi::plugins {

const ShellIdentity& shellIdentity(ShellLibrary library) {
    // Rows are found by position, so they must stay in the order of ShellLibrary; a new enum value
    // needs its row at the same place.
    static const ShellIdentity kIdentities[] = {
        {"nyxVariablePlugin", "nyxVariables", "Insert and Update Data Variables on Display",
         "Variable"},
        {"nyxXJQVariablePlugin", "nyxXJQVariables",
         "Insert and Update Data Variables in the Display. XJQ Version", "Variable Access/XJQ"},
        {"nyxCounterPlugin", "nyxCounterPlg", "This allows access to Counters!", "Counter Access!"},
        {"nyxGroupCommandPLG", "nyxGroupCommand", "Set multiple display to a group in RS-485 comm.",
         "Group Command"},
        {"nyxFileManagement", "nyxFileManagerPLG", "Display File Manager", "Display File Manager"},
        {"nyxFirmwarePlugin", "nyxFirmwareUtil", "Reset and Clear Display and also Load Firmware!",
         "Reset & Clear/Load Firmware"},
        {"KVPCommsTest", "KVPCommsTest", "To test if a port is valid!", "Serial Port Tester",
         "KVPCommsTestPlg.KVPCommsTest"},
    };
    return kIdentities[static_cast<int>(library)];
}

QString shellProgId(ShellLibrary library) {
    const ShellIdentity& id = shellIdentity(library);
    if (id.progId) return QString::fromLatin1(id.progId);
    // For the counters this gives "nyxCounterPlugin.nyxCounterPlg".
    return QString::fromLatin1(id.project) + QLatin1Char('.') + QString::fromLatin1(id.className);
}

plugin::PluginTexts shellTexts(ShellLibrary library) {
    const ShellIdentity& id = shellIdentity(library);
    return {shellProgId(library), QString::fromLatin1(id.description),
            QString::fromLatin1(id.descriptiveName)};
}

// The base is built before library_, so its arguments use the parameter and free functions, not
// the member.
PluginShell::PluginShell(ShellLibrary library, QObject* parent)
    : PluginBase(QString::fromLatin1(shellIdentity(library).project), shellTexts(library), 0,
                 parent),
      library_(library) {}

void PluginShell::StartFrameFeature(QObject*& fMyFrm) { (void)fMyFrm; }

void PluginShell::StartPreTransmit(QObject*& nyxObject, QObject*& pFile) {
    (void)nyxObject;
    (void)pFile;
}

// The catalogue factory captures the project and library by value, because it runs after this
// function has returned. The plug-in entry carries an explicit ProgID only when the identity has
// its own; otherwise that field is an empty string.
std::vector<com::ModuleClasses::Entry> shellClasses(ShellLibrary library,
                                                    com::ModuleClasses::Factory createPlugin) {
    const QString project = QString::fromLatin1(shellIdentity(library).project);
    return {{QStringLiteral("PluginData"),
             [library, project] {
                 return new plugin::PluginCatalogue(project, {shellTexts(library)});
             }},
            {QString::fromLatin1(shellIdentity(library).className),
             std::move(createPlugin),
             {},
             shellIdentity(library).progId ? shellProgId(library) : QString()}};
}

}  // namespace lumi::plugins
