#pragma once

// The engine's settings in "dm.ini" (section "DisplayManager") in the program
// folder, read once at start and written back by the main window.

#include <cstdint>
#include <string>

namespace lumi::engine {

struct EngineSettings {
    std::int32_t TransInterval = 10;
    std::string AdminPath;
    bool EventTimer = false;
    bool StartMinimized = true;
    std::string DMName = "Lumicue3 Display Scheduler";
    double XmitRetry = 5;  // minutes; a value below 1 reads as 1
    bool SystemTray = true;
    bool SilentMode = false;
    bool LogEventEnabled = false;
    double LogSize = 1024;  // kilobytes
    bool CreateDailyReport = true;
    bool DisplayOnByDefault = false;
    std::int16_t CombineStartOption = 0;
    std::int16_t CombineDistribution = 0;
};

// The settings file: "dm.ini" in the program folder.
std::string engineIniFile();

// Registers "dm.ini" and reads every key with its default; a key present with
// an empty value reads as empty (DMName) or as the default (numbers, Booleans).
EngineSettings ReadEngineSettings();
// Writes the keys the engine keeps (never SilentMode, LogSize,
// DisplayOnByDefault) into the registered file.
void SaveEngineSettings(const EngineSettings& s);

// Writes key = value into the registered section of the registered ini file;
// nonzero on success. Without a registration: the ini error box and 0.
int PrivPutString(const std::string& key, const std::string& value);

}  // namespace lumi::engine
