#pragma once

// The outer shell every live-data plug-in library shares: its catalogue
// texts, the plug-in class with the members the host calls (neutral answers
// where the library offers nothing) and the class table of its module.

#include <vector>

#include "platform/com/ComModule.h"
#include "pluginhost/PluginContract.h"

namespace lumi::plugins {

enum class ShellLibrary {
    Variables,     // nyxVariablePlugin
    XJQVariables,  // nyxXJQVariablePlugin, the customer edition
    Counters,      // nyxCounterPlugin
    GroupCommand,  // nyxGroupCommandPLG
    FileManager,   // nyxFileManagement
    Firmware,      // nyxFirmwarePlugin
    PortTester,    // KVPCommsTest
};

struct ShellIdentity {
    const char* project;    // the library's file name
    const char* className;  // its plug-in class
    const char* description;
    const char* descriptiveName;
    // The plug-in's whole ProgID when it is not project + "." + class (a
    // class registered under an older library's name); nullptr otherwise.
    const char* progId = nullptr;
};

const ShellIdentity& shellIdentity(ShellLibrary library);
// The plug-in's ProgID: the identity's own, else project + "." + class.
QString shellProgId(ShellLibrary library);
// The three catalogue texts, under shellProgId.
plugin::PluginTexts shellTexts(ShellLibrary library);

// The plug-in class of a shell library: StartFrameFeature and
// StartPreTransmit do nothing unless a library overrides them (without
// declaring them again as invokable).
class PluginShell : public plugin::PluginBase {
    Q_OBJECT

  public:
    explicit PluginShell(ShellLibrary library, QObject* parent = nullptr);

    Q_INVOKABLE virtual void StartFrameFeature(QObject*& fMyFrm);
    Q_INVOKABLE virtual void StartPreTransmit(QObject*& nyxObject, QObject*& pFile);

    ShellLibrary library() const { return library_; }

  private:
    ShellLibrary library_;
};

// A module's class table: "PluginData" (the catalogue of the one plug-in) and
// the plug-in class, made by `createPlugin`.
std::vector<com::ModuleClasses::Entry> shellClasses(ShellLibrary library,
                                                    com::ModuleClasses::Factory createPlugin);

}  // namespace lumi::plugins
