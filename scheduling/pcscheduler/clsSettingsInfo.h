#pragma once

// The schedule editor's one settings object: the scheduler database's
// location ("LumicueLite"/"Database"/"AdminLocation") and the fixed user
// name under which it records entries and display rights.

#include <string>

namespace lumi::pcsched {

class clsSettingsInfo {
  public:
    clsSettingsInfo();   // reads AdminPath
    ~clsSettingsInfo();  // writes AdminPath back

    std::string AdminPath;
    std::string UserName;  // "Lumicue3SchedulerUserNYX"

    void WriteINISettings() const;
    // Reads AdminPath again (tests, after changing the setting).
    void reload();
};

// The library's instance, made on first use.
clsSettingsInfo& settings();

}  // namespace lumi::pcsched
