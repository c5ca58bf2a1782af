#pragma once

// The installed plug-in list and the installation of plug-in libraries.
// The list lives in the registry (HKEY_LOCAL_MACHINE
// "Software\Vornex\LumicueLite\Plugins": "TotalPlugins", "Plugin<n>",
// "PluginLoaded<n>", all texts), so every host in every program sees one
// list. Each change is one read-change-write under the store's lock, so two
// programs changing the list at once lose nothing. ProgIDs compare without
// regard to case. A "TotalPlugins" that is no whole number counts the
// entries up to the highest "Plugin<n>" present, so no entry is overwritten.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "pluginhost/clsPluginInfo.h"

namespace lumi {

// Self-registration, then the library's catalogue entries are appended. True
// when at least one entry was appended. Shows the messages of RegisterServer.
// A library in a shared temporary folder is first copied into the program
// folder's "plugins" folder, and the copy is registered.
[[nodiscard]] bool InstallPluginFile(const std::string& path);

// One module of a folder installation and what became of it.
struct FolderInstall {
    std::string path;
    bool registered = false;           // its classes are in the class registry
    std::string error;                 // why not, when not registered
    std::vector<std::string> plugins;  // the ProgIDs of its catalogue now listed
};

// Installs every component module of `folder` (not its sub-folders), in name
// order, without message boxes: its classes registered as lumiregsvr does, and
// for a plug-in library the classes of its catalogue appended to the list,
// loaded, unless listed already. A module that breaks the module rules is not
// registered and carries the reason. Running it again changes nothing.
std::vector<FolderInstall> InstallPluginFolder(const std::string& folder);

// Runs the library's registration entry point on a worker thread and waits
// for it (see setRegistrationWait). Shows "Failure loading control DLL",
// "Process failed in obtaining entry point or creating thread." or, when the
// registration reports failure or does not end in time, "Process failed in
// signaled state or time-out."; false then.
[[nodiscard]] bool RegisterServer(const std::string& path, bool registerIt = true);

// How long RegisterServer waits (10 seconds unless changed).
void setRegistrationWait(std::chrono::milliseconds wait);
std::chrono::milliseconds registrationWait();

// The project name of a library file: its file name in capitals without
// ".DLL" (every occurrence) and without a closing ".SO".
std::string ProjectNameOfFile(const std::string& path);

// Creates the catalogue "<project>.PluginData" and appends every plug-in
// class it names that can be created and is not listed yet.
[[nodiscard]] bool AddPluginEntries(const std::string& projectName);
// Appends the ProgIDs not yet listed, in one locked change; true when any was appended.
[[nodiscard]] bool AppendPluginEntries(const std::vector<std::string>& progIds);

// Number of the first entry with that ProgID; -1 when none (or empty name).
int16_t FindPlugin(const std::string& progId);
// Removes every entry with that ProgID; the entries above move down with
// their loaded flags and the places emptied at the top hold empty texts.
void RemovePluginEntries(const std::string& progId);
std::unique_ptr<clsPluginInfo> ReadPluginsInfo();
std::unique_ptr<clsPluginInfo> ReadLoadedPluginsInfo();
[[nodiscard]] bool IsPluginLoaded(const std::string& progId);
void SetPluginLoaded(const std::string& progId, bool load);
// Appends the description of one plug-in (the ProgID is the text up to its
// first blank) when its class can be created.
[[nodiscard]] bool AddPluginInfo(const std::string& entry, clsPluginInfo& info);

}  // namespace lumi
